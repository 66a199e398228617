// A real folder this process cannot write in: its permission bits first (0555); where they do not
// stop the process (root ignores them, which a trial write shows), a read-only tmpfs over it. What
// `fill` puts in the folder is there before it turns read-only. When neither works, read_only()
// is false and skipped() says why, for the test to skip with; each route taken is printed.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "support/tmpfs_mount.h"

namespace vd::test {

class ReadOnlyFolder {
 public:
  ReadOnlyFolder(std::filesystem::path where,
                 const std::function<void(const std::filesystem::path&)>& fill)
      : where_(std::move(where)) {
    std::filesystem::create_directories(where_);
    fill(where_);
    if (::chmod(where_.c_str(), 0555) == 0 && !Writable()) {
      std::cout << "[ note ] " << where_.string() << " is read-only by its permission bits\n";
      read_only_ = true;
      return;
    }
    ::chmod(where_.c_str(), 0755);
    std::cout << "[ note ] permission bits do not stop this process (root?): a trial write in "
              << where_.string() << " worked; trying a read-only tmpfs\n";
    mount_ = std::make_unique<TmpfsMount>(where_, "1m");
    if (!mount_->mounted()) {
      skipped_ = "permission bits do not stop this process, and a tmpfs cannot be mounted: " +
                 mount_->error();
      return;
    }
    fill(where_);
    if (!mount_->SetReadOnly(true)) {
      skipped_ =
          "permission bits do not stop this process, and the tmpfs cannot be made "
          "read-only: " +
          mount_->error();
      return;
    }
    std::cout << "[ note ] " << where_.string() << " is a read-only tmpfs\n";
    read_only_ = true;
  }
  ~ReadOnlyFolder() {
    mount_.reset();
    ::chmod(where_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool read_only() const { return read_only_; }
  const std::string& skipped() const { return skipped_; }

 private:
  bool Writable() const {
    const std::filesystem::path probe = where_ / ".probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
      return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }

  std::filesystem::path where_;
  std::unique_ptr<TmpfsMount> mount_;
  bool read_only_ = false;
  std::string skipped_;
};

}  // namespace vd::test
