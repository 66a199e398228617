/*
 * Checks that ScratchDir makes a private folder under a given parent, removes it with its content
 * on destruction unless Keep was called, and reports a failure through error(). The folders are
 * made inside a test::ScratchDir, a separate helper. Inner blocks end the lifetimes early so that
 * the disk can be looked at afterwards.
 */
#include "platform/core/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// The --par and --map runs keep a whole data folder here: another user must not be able to
// pre-create it, guess it or read it.
TEST(ScratchDirTest, IsPrivateUnguessableAndGoneWithItsOwner) {
  test::ScratchDir base;
  fs::path kept;
  {
    // Both get the same prefix and parent, so the difference in their paths must come from the
    // class.
    const ScratchDir one("run", base.path());
    const ScratchDir two("run", base.path());
    ASSERT_TRUE(one) << one.error();
    ASSERT_TRUE(two) << two.error();
    EXPECT_NE(one.path(), two.path());
    EXPECT_EQ(one.path().parent_path(), base.path());
    EXPECT_EQ(one.path().filename().string().rfind("run-", 0), 0u);

    // lstat does not follow links, so a link to a folder would fail the check below.
    struct stat info {};
    ASSERT_EQ(::lstat(one.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Nested content makes the removal prove that it is recursive.
    fs::create_directories(one.path() / "data" / "deep");
    std::ofstream(one.path() / "data" / "deep" / "save.json") << "{}";
    kept = one.path();
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::is_empty(base.path()));

  fs::path wanted;
  {
    ScratchDir dir("run", base.path());
    wanted = dir.Keep();
  }
  EXPECT_TRUE(fs::is_directory(wanted)) << "a kept folder stays for the replay";
}

TEST(ScratchDirTest, SaysWhyWhenItCannotBeMade) {
  test::ScratchDir base;
  std::ofstream(base.path() / "file") << "not a folder";
  const ScratchDir dir("run", base.path() / "file");
  EXPECT_FALSE(dir);
  EXPECT_TRUE(dir.path().empty());
  EXPECT_NE(dir.error().find((base.path() / "file").string()), std::string::npos) << dir.error();
}

}  // namespace
}  // namespace vd
