/*
 * Creates a uniquely named folder on construction and deletes it with its contents on destruction,
 * a non-empty `path_` marking that there is one to delete.
 */
#include "platform/core/scratch_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vd {

ScratchDir::ScratchDir(std::string_view prefix, const std::filesystem::path& base) {
  std::error_code ec;
  const std::filesystem::path parent =
      base.empty() ? std::filesystem::temp_directory_path(ec) : base;
  if (ec) {
    error_ = "no temp folder: " + ec.message();
    return;
  }
  // This error is not read: if the parent is missing, mkdtemp fails below and gives the reason.
  std::filesystem::create_directories(parent, ec);
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp makes the folder itself, 0700, and fails rather than reuse one that exists.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot create a folder from " + pattern + ": " + std::strerror(errno);
    return;
  }
  // mkdtemp has replaced the Xs in place, so `pattern` now holds the real name.
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (path_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vd
