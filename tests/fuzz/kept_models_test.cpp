// The .glb files kept in the repository are what tests/support/model_files.h makes, so that they
// can be changed there and written again (vd_make_models) rather than edited as bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/model/model.h"
#include "support/model_files.h"

namespace vd::fuzz {
namespace {

TEST(KeptModelsTest, EveryKeptModelFileIsWhatItsGeneratorMakes) {
  for (const test::KeptFile& file : test::KeptModelFiles()) {
    std::ifstream in(std::filesystem::path(VD_SOURCE_DIR) / file.path, std::ios::binary);
    ASSERT_TRUE(in) << file.path << " is missing: run vd_make_models";
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(kept == file.bytes) << file.path << " differs from what vd_make_models writes";
  }
}

TEST(KeptModelsTest, TheModelSeedsHoldGoodAndBadFiles) {
  int good = 0;
  int bad = 0;
  for (const test::KeptFile& file : test::KeptModelFiles())
    (ReadModel(file.bytes, file.path) ? good : bad) += 1;
  EXPECT_GE(good, 2);
  EXPECT_GE(bad, 4);
}

}  // namespace
}  // namespace vd::fuzz
