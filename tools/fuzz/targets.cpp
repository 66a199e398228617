/*
 * Maps target names to their bodies and gives those bodies a scratch folder and a file writer.
 * Lookup scans a fixed table and returns null for an unknown name, which the caller must handle.
 * The folder is made on the first request and shared by later ones. A failed folder creation or
 * file write aborts, so it is not mistaken for a target's result.
 */
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "targets.h"

namespace vd::fuzz {
namespace fs = std::filesystem;
namespace {

fs::path ScratchBase() {
  for (const char* variable : {"VD_FUZZ_TMP", "VD_TEST_TMP"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
      return value;
  }
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec))
    return "/dev/shm";
  return fs::temp_directory_path();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
  std::abort();
}

class Scratch {
 public:
  Scratch() {
    const fs::path base = ScratchBase();
    std::error_code ec;
    fs::create_directories(base, ec);
    // mkdtemp replaces the X's in place, so afterwards the string holds the real path.
    std::string pattern = (base / "vd-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      Fail("cannot create a scratch folder from " + pattern);
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy's destructor would delete the folder while the other object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = {
      {"save_load", &FuzzSaveLoad},
      {"settings", &FuzzSettings},
      {"content", &FuzzContent},
      {"script", &FuzzScript},
      {"model", &FuzzModel},
  };
  return targets;
}

const Target* FindTarget(std::string_view name) {
  for (const Target& target : Targets()) {
    if (target.name == name)
      return &target;
  }
  return nullptr;
}

const fs::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
}

void WriteWhole(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also catches a late write failure.
  out.close();
  if (!out)
    Fail("cannot write " + path.string());
}

}  // namespace vd::fuzz
