/*
 * Checks that ReadRegularFile gives back the text of a regular file within the limit, and
 * otherwise a FileText that tests false and carries an error. The fixed cases cover the exact
 * limit, links, an empty file and a missing one. The parameterised suite plants the kinds listed
 * by test::HostileFiles() and compares the message of the same call. Both work inside a scratch
 * folder made for the test.
 */
#include "platform/core/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/hostile_files.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLimit = 1000;

void Write(const fs::path& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so a read that follows sees the whole
  // content. Opening truncates, so a second Write replaces the first.
  std::ofstream(path, std::ios::binary) << content;
}

TEST(ReadRegularFileTest, ReadsARegularFileUpToTheLimitAndThroughALink) {
  test::ScratchDir scratch;
  const fs::path file = scratch.path() / "file.json";
  const std::string content(kLimit, 'x');
  Write(file, content);
  fs::create_symlink(file, scratch.path() / "link.json");

  const FileText read = ReadRegularFile(file, kLimit);
  EXPECT_EQ(read.text, content) << "exactly the limit is still read";
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(ReadRegularFile(scratch.path() / "link.json", kLimit).text, content);

  // The same link was read just above, so the third argument alone causes this refusal.
  const FileText refused = ReadRegularFile(scratch.path() / "link.json", kLimit, FileLinks::Refuse);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, "cannot read " + (scratch.path() / "link.json").string() +
                               ": a symbolic link, not a regular file");

  Write(file, "");
  EXPECT_EQ(ReadRegularFile(file, kLimit).text, "") << "an empty file is a file";
  const FileText missing = ReadRegularFile(scratch.path() / "none", kLimit);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.reason, "No such file or directory");
}

class ReadRegularFileHostileTest : public ::testing::TestWithParam<test::HostileFile> {};

TEST_P(ReadRegularFileHostileTest, RefusedAtOnceNamingTheFileAndWhatItIs) {
  test::ScratchDir scratch;
  const fs::path path = scratch.path() / "thing";
  GetParam().plant(path, kLimit);
  const FileText read = ReadRegularFile(path, kLimit);
  EXPECT_FALSE(read);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test: the reason may run on after the listed text.
  EXPECT_EQ(read.error.rfind("cannot read " + path.string() + ": " + GetParam().reason, 0), 0)
      << read.error;
  EXPECT_EQ(read.error, "cannot read " + path.string() + ": " + read.reason);
  if (std::string(GetParam().name) == "Oversized") {
    EXPECT_EQ(read.reason, "larger than 1000 bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadRegularFileHostileTest,
                         ::testing::ValuesIn(test::HostileFiles()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vd
