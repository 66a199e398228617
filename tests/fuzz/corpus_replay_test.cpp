// Every file of the fuzz corpora, the seeds and the kept findings, run once more through the fuzz
// targets' bodies, so the normal and the sanitizer test runs catch again what a fuzzer once found.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "targets.h"

namespace vd::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TargetNames() {
  std::vector<std::string> names;
  for (const Target& target : Targets())
    names.emplace_back(target.name);
  return names;
}

class CorpusReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplayTest, EveryFileIsHandledAsTheGameMust) {
  const Target* target = FindTarget(GetParam());
  ASSERT_NE(target, nullptr);
  const fs::path root = VD_FUZZ_DIR;
  std::vector<fs::path> files = FilesIn(root / "corpus" / GetParam());
  EXPECT_GE(files.size(), 5u) << "the seed corpus of " << GetParam() << " is missing or thin";
  for (fs::path& kept : FilesIn(root / "regressions" / GetParam()))
    files.push_back(std::move(kept));
  for (const fs::path& file : files) {
    EXPECT_EQ(target->run(ReadBytes(file)), "") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
}  // namespace vd::fuzz
