// Writes the .glb files the repository keeps (support/model_files.h) under the source tree given,
// so that anyone can change and make them again:  vd_make_models SOURCE_ROOT
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/model_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vd_make_models SOURCE_ROOT\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const vd::test::KeptFile& file : vd::test::KeptModelFiles()) {
    const std::filesystem::path path = root / file.path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", file.path.c_str());
  }
  return 0;
}
