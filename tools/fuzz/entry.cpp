// libFuzzer's entry point for one target, chosen at build time by VD_FUZZ_TARGET_NAME.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "targets.h"

namespace {

const vd::fuzz::Target& Chosen() {
  static const vd::fuzz::Target* target = vd::fuzz::FindTarget(VD_FUZZ_TARGET_NAME);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target %s\n", VD_FUZZ_TARGET_NAME);
    std::abort();
  }
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem =
      Chosen().run(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    // A wrong outcome is a finding like a crash: libFuzzer keeps the input when we abort.
    std::fprintf(stderr, "fuzz target %s: %s\n", VD_FUZZ_TARGET_NAME, problem.c_str());
    std::abort();
  }
  return 0;
}
