// Things that stand where a file is read but are not files to read: each must fail at once with
// a reason naming what it is, never grow memory without end or wait.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vd::test {

struct HostileFile {
  const char* name;
  // What the refusal says about it.
  const char* reason;
  // Makes it at `path`; `limit` is the reader's size limit.
  void (*plant)(const std::filesystem::path& path, std::size_t limit);
};

inline void PrintTo(const HostileFile& file, std::ostream* out) {
  *out << file.name;
}

inline void PlantLinkToZero(const std::filesystem::path& path, std::size_t) {
  std::filesystem::create_symlink("/dev/zero", path);
}
inline void PlantFifo(const std::filesystem::path& path, std::size_t) {
  if (::mkfifo(path.c_str(), 0644) != 0)
    throw std::runtime_error("cannot make a named pipe at " + path.string());
}
inline void PlantFolder(const std::filesystem::path& path, std::size_t) {
  std::filesystem::create_directories(path);
}
// Sparse, so it costs no disk.
inline void PlantOversized(const std::filesystem::path& path, std::size_t limit) {
  { std::ofstream(path, std::ios::binary) << '{'; }
  std::filesystem::resize_file(path, limit + 1);
}

// A link to /dev/zero is read through where links are followed (and refused as a link
// elsewhere): the reason is then "a device".
inline std::vector<HostileFile> HostileFiles() {
  return {{"LinkToDevZero", "a device, not a regular file", PlantLinkToZero},
          {"NamedPipe", "a named pipe, not a regular file", PlantFifo},
          {"Folder", "a folder, not a regular file", PlantFolder},
          {"Oversized", "larger than ", PlantOversized}};
}

}  // namespace vd::test
