// A small tmpfs mounted over a test's folder for as long as the object lives: a disk that fills up
// at a known size, or turns read-only. Root ignores permission bits, so this is the only way to
// make a real refusal; where mounting is not allowed, mounted() is false and error() says why.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace vd::test {

class TmpfsMount {
 public:
  TmpfsMount(std::filesystem::path where, const char* size) : where_(std::move(where)) {
    std::filesystem::create_directories(where_);
    const std::string options = std::string("size=") + size;
    if (::mount("vd-test", where_.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_)
      ::umount2(where_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool SetReadOnly(bool read_only) {
    unsigned long flags = MS_REMOUNT;
    if (read_only)
      flags |= MS_RDONLY;
    if (::mount("vd-test", where_.c_str(), nullptr, flags, nullptr) != 0) {
      error_ = std::strerror(errno);
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace vd::test
