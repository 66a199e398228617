// Where the executable finds its content when --content is not given: beside it, then in the
// install's share folder named after it, then the source tree's.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

class ContentDirTest : public ::testing::Test {
 protected:
  // The executables' folder of an install.
  ContentDirTest() { fs::create_directories(root_.path() / "bin"); }

  // A folder that holds a build list, as an installed content folder does.
  fs::path MakeContent(const fs::path& relative) {
    const fs::path folder = root_.path() / relative;
    fs::create_directories(folder);
    std::ofstream(folder / "build.json") << R"({"screens": []})";
    return folder;
  }

  test::ScratchDir root_;
  const fs::path source_ = "/source/content";
};

TEST_F(ContentDirTest, TheShareFolderIsNamedAfterTheExecutable) {
  const fs::path other = root_.path() / "bin" / "other-game";
  const fs::path drive = root_.path() / "bin" / "vorlan-drive";
  MakeContent("share/other-game/content");
  EXPECT_EQ(DefaultContentDir(other, source_), (root_.path() / "share/other-game/content"));
  // Another executable of the same install does not take the first one's content.
  EXPECT_EQ(DefaultContentDir(drive, source_), source_);

  // Content beside the executable comes first.
  MakeContent("bin/content");
  EXPECT_EQ(DefaultContentDir(other, source_), (root_.path() / "bin/content"));
  EXPECT_EQ(DefaultContentDir(drive, source_), (root_.path() / "bin/content"));
}

TEST_F(ContentDirTest, AFolderWithoutABuildListIsPassedOver) {
  fs::create_directories(root_.path() / "share/other-game/content");
  EXPECT_EQ(DefaultContentDir(root_.path() / "bin" / "other-game", source_), source_);
}

}  // namespace
}  // namespace vd
