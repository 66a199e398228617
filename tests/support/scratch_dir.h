// A fresh folder per test under $VD_TEST_TMP (or the system temp folder), removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/core/scratch_dir.h"

namespace vd::test {

class ScratchDir {
 public:
  ScratchDir() : dir_("vd-test", Base()) {
    if (!dir_)
      throw std::runtime_error(dir_.error());
  }

  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  static std::filesystem::path Base() {
    const char* base = std::getenv("VD_TEST_TMP");
    return (base != nullptr && *base != '\0') ? std::filesystem::path(base)
                                              : std::filesystem::path();
  }

  vd::ScratchDir dir_;
};

}  // namespace vd::test
