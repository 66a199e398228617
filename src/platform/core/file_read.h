// Whole-file reads of what the game loads (saves, settings, content, scripts, pictures, sounds):
// only regular files, only up to a size stated per kind of file, never a wait. A link to a device,
// a named pipe or a folder fails at once with a text naming the file, instead of growing memory
// without end or blocking the start.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vd {

inline constexpr std::size_t kMebibyte = std::size_t{1} << 20;

struct FileText {
  // The whole file; nullopt when it could not be read.
  std::optional<std::string> text;
  // "cannot read PATH: REASON" when text is empty, otherwise empty.
  std::string error;
  // REASON alone, for messages that name the file their own way.
  std::string reason;

  explicit operator bool() const { return text.has_value(); }
};

// Whether a symbolic link as the file's last name is read through or refused.
enum class FileLinks { Follow, Refuse };

// The file's bytes when `path` is a regular file (a link to one too, with FileLinks::Follow) of at
// most `limit` bytes. Anything else is an error: no such file, a folder, a device, a named pipe,
// a socket, a file larger than the limit (also one that grows past it while being read). The file
// is opened without blocking and checked on the opened descriptor, so what is checked is what is
// read.
FileText ReadRegularFile(const std::filesystem::path& path, std::size_t limit,
                         FileLinks links = FileLinks::Follow);

// Empty when `path` is (or links to) a regular file of at most `limit` bytes, otherwise the
// reason ReadRegularFile would give. For checks that do not read the file; readers read with
// ReadRegularFile, which checks what it opened.
std::string RegularFileProblem(const std::filesystem::path& path, std::size_t limit);

}  // namespace vd
