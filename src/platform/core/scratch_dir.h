// A private folder of its own (mode 0700, a name no other process can guess or pre-create),
// removed with everything in it when the owner goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace vd {

class ScratchDir {
 public:
  // Under `base` (the system temp folder when empty), named "<prefix>-XXXXXX". An empty path()
  // and a reason in error() when it cannot be made.
  explicit ScratchDir(std::string_view prefix, const std::filesystem::path& base = {});
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }
  // Keeps the folder after all (for a run whose files are wanted later) and gives its path.
  std::filesystem::path Keep() { return std::exchange(path_, {}); }
  explicit operator bool() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace vd
