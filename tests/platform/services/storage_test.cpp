/*
 * Exercises Storage against a real file system: atomic writes, reads, deletes, tidying of leftover
 * temporaries and the lock on the data folder. A write goes to a temporary beside the target,
 * syncs it, renames it over the target and then syncs the folder; injected write and sync faults
 * stop it at chosen points. Tests then compare the target's bytes and the folder's full list of
 * names, so a damaged save or a forgotten temporary shows up. Helpers that bypass Storage play the
 * outside world, and a forked process plays a second instance holding the lock. Cases that need a
 * mount or a read-only folder are skipped where the system refuses one.
 */
#include "platform/services/storage.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/hostile_files.h"
#include "support/read_only_folder.h"
#include "support/scratch_dir.h"
#include "support/tmpfs_mount.h"

namespace vd {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Writes without Storage, to stand for a change made by someone else. Unlike an atomic write it
// truncates in place and follows a link at the path.
void WriteRaw(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

// Independent of Storage::ReadFile, and it follows links. A path that cannot be opened gives an
// empty string.
std::string ReadRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists one level, hidden names and folders included. Comparing the whole set catches an
// unexpected file, not just the absence of an expected one.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Bigger than the writer's chunk, so a write takes several write(2) calls.
constexpr std::size_t kLargeSize = 3 * 1024 * 1024 + 17;

// Fills 3145745 bytes with a pattern that starts 0, 131, 11 and repeats every 251 bytes. As 251 is
// prime, the pattern does not line up with chunks sized in powers of two, so a lost or swapped
// chunk changes the content.
std::string LargeContent() {
  std::string content(kLargeSize, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>(i * 131 % 251);
  }
  return content;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    echo_ = Log::echo();
    Log::SetEcho(false);
  }
  void TearDown() override { Log::SetEcho(echo_); }

  test::ScratchDir scratch_;
  // Only the path is set here; the folder is not created, so tests can check who creates it or put
  // something else in its place.
  fs::path data_dir_ = scratch_.path() / "data";
  Storage storage_{data_dir_};
  LogCapture log_;

 private:
  bool echo_ = true;
};

// Sets or unsets a variable for one scope, then puts the old value back.
class ScopedEnv {
 public:
  // Keeps the name as a bare pointer, so the caller must pass a string that outlives the object,
  // such as a literal.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // Copied into a string because the pointer from getenv may no longer be valid once the
      // variable is changed.
      old_ = old;
    }
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // An empty optional removes the variable, while an empty string sets it to empty. The two are
  // different inputs to the code under test, and the old state is restored just as exactly.
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDirTest, PrefersAbsoluteXdgDataHomeOverHome) {
  struct Case {
    std::optional<std::string> xdg;
    fs::path expected;
  };
  const Case cases[] = {
      {"/srv/data", "/srv/data/vorlan-drive"},
      {std::nullopt, "/home/racer/.local/share/vorlan-drive"},
      {"", "/home/racer/.local/share/vorlan-drive"},
      {"relative/data", "/home/racer/.local/share/vorlan-drive"},
  };
  const ScopedEnv home("HOME", "/home/racer");
  for (const Case& c : cases) {
    // Built anew in each round, so its destructor puts the old value back before the next case
    // sets its own.
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DefaultDataDir("vorlan-drive"), c.expected)
        << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
  }
}

// The engine's storage: --data-dir over the named folder under the data home, and no folder at
// all when the options name neither (never the data home itself).
TEST(DefaultDataDirTest, TheEngineOptionsPickTheFolder) {
  const ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  struct Case {
    fs::path data_dir;
    std::string data_folder;
    fs::path expected;
  };
  // A given data_dir is used as it stands, with no folder name added: /no/such/given stays the
  // same whether or not data_folder is set.
  const Case cases[] = {
      {"", "other-game", "/srv/data/other-game"},
      {"/no/such/given", "other-game", "/no/such/given"},
      {"/no/such/given", "", "/no/such/given"},
  };
  for (const Case& c : cases) {
    EngineOptions options;
    options.data_dir = c.data_dir;
    options.data_folder = c.data_folder;
    Engine engine(options);
    EXPECT_EQ(engine.Service<Storage>().data_dir(), c.expected) << c.data_folder;
  }
  for (const char* folder : {"", "..", "../other-game"}) {
    EngineOptions options;
    options.data_folder = folder;
    Engine engine(options);
    // The engine itself is built without complaint; the bad folder name is refused when the
    // storage is first asked for. The names with ".." would lead to the data home's parent or to a
    // sibling of the data home.
    EXPECT_THROW(engine.Service<Storage>(), std::invalid_argument) << folder;
  }
}

TEST_F(StorageTest, WritesCreateTheFolderAndOverwriteWholly) {
  // Without this the test could not show that the first write creates the folder.
  ASSERT_FALSE(fs::exists(data_dir_));
  const fs::path target = storage_.PathOf("save.json");
  EXPECT_EQ(target, data_dir_ / "save.json");
  // Shrinking content after a large one shows the old tail is not left behind.
  const std::string contents[] = {"first", LargeContent(), std::string("\0\xff\n\"x", 5), ""};
  for (const std::string& content : contents) {
    const IoResult result = storage_.WriteFileAtomic(target, content);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
    // Starts with text in it to show that a successful read empties the out-parameter.
    std::string error = "stale";
    const std::optional<std::string> read = storage_.ReadFile(target, &error);
    // Matters for the last content: an empty file is a successful read of an empty string, not a
    // nullopt.
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(*read, content) << "after writing " << content.size() << " bytes";
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});
  }
  EXPECT_TRUE(storage_.Exists(target));
}

// The fault is called with the number of bytes written so far and makes the write fail by
// returning true.
struct FaultCase {
  const char* name;
  Storage::WriteFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class StorageFaultTest : public StorageTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StorageFaultTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
  const fs::path target = storage_.PathOf("save.json");
  ASSERT_TRUE(storage_.WriteFileAtomic(target, "old save"));

  storage_.SetWriteFault(GetParam().fault);
  // Large content is needed for two of the faults: one waits for 1048576 bytes, and another fires
  // only when the count equals kLargeSize.
  const IoResult result = storage_.WriteFileAtomic(target, LargeContent());
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
  // An injected write fault is reported as a full disk.
  EXPECT_NE(result.error.find(std::strerror(ENOSPC)), std::string::npos) << result.error;
  EXPECT_EQ(ReadRaw(target), "old save");
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});

  // Takes the fault away, to show that the same storage recovers and a failed write leaves nothing
  // that blocks the next one.
  storage_.SetWriteFault(nullptr);
  ASSERT_TRUE(storage_.WriteFileAtomic(target, "new save"));
  EXPECT_EQ(ReadRaw(target), "new save");
}

// With 3145745 bytes to write, PartWayThrough stops after at least 1048576. AfterLastByte works
// only if the hook is asked once more when the data is complete, the last moment a write fault can
// still save the old file.
INSTANTIATE_TEST_SUITE_P(
    Faults, StorageFaultTest,
    ::testing::Values(
        FaultCase{"BeforeFirstByte", [](std::size_t) { return true; }},
        FaultCase{"PartWayThrough", [](std::size_t written) { return written >= (1u << 20); }},
        FaultCase{"AfterLastByte", [](std::size_t written) { return written == kLargeSize; }}),
    [](const ::testing::TestParamInfo<FaultCase>& param_info) {
      return std::string(param_info.param.name);
    });

using SyncStep = Storage::SyncStep;

std::string StepName(SyncStep step) {
  return step == SyncStep::File ? "file" : "folder";
}

// What a file holds, named so that a failure message stays short with large content.
std::string Holds(const fs::path& path, const std::string& old_content,
                  const std::string& new_content) {
  // Follows links, so a dangling link would count as nothing too.
  if (!fs::exists(path)) {
    return "nothing";
  }
  const std::string content = ReadRaw(path);
  if (content == old_content) {
    return "the old content";
  }
  if (content == new_content) {
    return "the new content";
  }
  return std::to_string(content.size()) + " other bytes";
}

TEST_F(StorageTest, SyncsTheDataBeforeTheRenameAndTheFolderAfterIt) {
  const fs::path target = storage_.PathOf("save.json");
  // The name starts with a dot and carries the process id: process 42 writes save.json by way of
  // .save.json.42.tmp. Two processes therefore never share a temporary.
  const fs::path temp = Storage::TemporaryOf(target);
  EXPECT_EQ(temp, data_dir_ / (".save.json." + std::to_string(::getpid()) + ".tmp"));
  const std::string old_content = "old save";
  const std::string new_content = LargeContent();
  ASSERT_TRUE(storage_.WriteFileAtomic(target, old_content));

  std::vector<std::string> calls;
  // Looks at both files at the moment of each sync, which is how the order of the steps becomes
  // visible. After the write only the end state could be seen.
  storage_.SetSyncFault([&](SyncStep step, const fs::path& path) {
    calls.push_back(StepName(step) + " " + path.string() + ": target holds " +
                    Holds(target, old_content, new_content) + ", temporary holds " +
                    Holds(temp, old_content, new_content));
    // Lets the sync go ahead; true would make it fail.
    return false;
  });
  const IoResult result = storage_.WriteFileAtomic(target, new_content);
  ASSERT_TRUE(result) << result.error;
  // Matches the exact list, so an additional sync or a swapped order fails. If the rename came
  // before the file's sync, the first entry would find the new content in the target and no
  // temporary.
  EXPECT_THAT(calls, ElementsAre("file " + temp.string() +
                                     ": target holds the old content, temporary holds the new "
                                     "content",
                                 "folder " + data_dir_.string() +
                                     ": target holds the new content, temporary holds nothing"));
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});
}

TEST_F(StorageTest, AFailedSyncBeforeTheRenameFailsAndOneAfterItWarns) {
  struct Case {
    SyncStep failing;
    std::vector<std::string> attempted;  // the syncs asked for, in order
    bool ok;                             // what the write reports
    std::string left;                    // what the target holds afterwards
  };
  const Case cases[] = {
      // Before the rename: a failure; the old file stays and the temporary goes.
      {SyncStep::File, {"file"}, false, "old save"},
      // After the rename the new content is in place and the old cannot come back: a warning
      // naming the folder, and the write stands.
      {SyncStep::Folder, {"file", "folder"}, true, "new save"},
  };
  const fs::path target = storage_.PathOf("save.json");
  for (const Case& c : cases) {
    SCOPED_TRACE("failing the " + StepName(c.failing) + " sync");
    // The hook from the round before still refers to that round's attempted list, which no longer
    // exists, so it must go before the next write.
    storage_.SetSyncFault(nullptr);
    ASSERT_TRUE(storage_.WriteFileAtomic(target, "old save"));
    log_.Clear();

    std::vector<std::string> attempted;
    storage_.SetSyncFault([&](SyncStep step, const fs::path&) {
      attempted.push_back(StepName(step));
      // Fails just the step of this case. With File failing, no folder sync may follow, since
      // there was no rename to make durable.
      return step == c.failing;
    });
    const IoResult result = storage_.WriteFileAtomic(target, "new save");
    EXPECT_EQ(bool(result), c.ok) << result.error;
    if (c.ok) {
      // An injected sync fault is reported as EIO. The write still succeeds here, so the log is
      // the one place where the problem shows.
      EXPECT_TRUE(log_.Contains(LogLevel::Warning, "cannot sync folder " + data_dir_.string() +
                                                       " after writing " + target.string() + ": " +
                                                       std::strerror(EIO)));
    } else {
      EXPECT_NE(result.error.find("cannot write " + target.string() + ": " + std::strerror(EIO)),
                std::string::npos)
          << result.error;
    }
    EXPECT_EQ(attempted, c.attempted);
    EXPECT_EQ(ReadRaw(target), c.left);
    EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});
  }
}

// A write of the bytes the file already holds makes no write and no sync; any other write, or
// one after the file changed behind the storage's back, is made.
TEST_F(StorageTest, AWriteOfTheBytesTheFileHoldsIsSkipped) {
  const fs::path target = storage_.PathOf("save.json");
  int writes = 0;
  int syncs = 0;
  // Installs counting hooks that never fail anything. Both storages in this test share the
  // counters.
  const auto count = [&](Storage& storage) {
    storage.SetWriteFault([&](std::size_t written) {
      // The write hook may run several times in one write, but the count is 0 only before the
      // first byte, so this adds one per write and not one per chunk.
      writes += written == 0 ? 1 : 0;
      return false;
    });
    storage.SetSyncFault([&](SyncStep, const fs::path&) {
      ++syncs;
      return false;
    });
  };
  count(storage_);
  struct Step {
    const char* what;
    std::function<void()> before;
    std::string bytes;
    int writes;  // made by this step
  };
  // The steps build on each other, each starting from the file the one before left. "save 2!!" and
  // "save two" both have eight bytes, so size alone cannot reveal that change. The replaced file
  // is a different file with equal bytes and is still skipped, so the content decides.
  const Step steps[] = {
      {"the first write", [] {}, "save one", 1},
      {"the same bytes again", [] {}, "save one", 0},
      {"other bytes", [] {}, "save two", 1},
      {"the same bytes after a read", [&] { ASSERT_TRUE(storage_.ReadFile(target)); }, "save two",
       0},
      {"changed behind the storage, same size",
       [&] { WriteRaw(target, "save 2!!"); }, "save two", 1},
      {"replaced behind the storage by the bytes it holds already",
       [&] {
         WriteRaw(data_dir_ / "other", "save two");
         fs::rename(data_dir_ / "other", target);
       },
       "save two", 0},
      {"deleted", [&] { ASSERT_TRUE(storage_.DeleteFile(target)); }, "save two", 1},
      {"removed behind the storage", [&] { fs::remove(target); }, "save two", 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    // Reset after the step's preparation, so only the write under test is counted.
    writes = syncs = 0;
    const IoResult result = storage_.WriteFileAtomic(target, step.bytes);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(writes, step.writes);
    // A write that is made syncs twice and a skipped one not at all.
    EXPECT_EQ(syncs, 2 * step.writes) << "the file's and the folder's";
    EXPECT_EQ(ReadRaw(target), step.bytes);
  }
  // Another storage of the folder (the next run) that read the file skips the same bytes too.
  Storage next(data_dir_);
  count(next);
  // The new storage has written nothing itself; what it knows of the file comes from this read.
  ASSERT_TRUE(next.ReadFile(target));
  writes = syncs = 0;
  EXPECT_TRUE(next.WriteFileAtomic(target, "save two"));
  EXPECT_EQ(writes + syncs, 0);
  EXPECT_TRUE(next.WriteFileAtomic(target, "save three"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(ReadRaw(target), "save three");
}

TEST_F(StorageTest, WriteUnderARegularFileFailsCleanly) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  const fs::path blocker = data_dir_ / "blocker";
  WriteRaw(blocker, "plain file");
  // The parent of this path is a regular file, so no temporary can be created beside the target.
  const fs::path target = blocker / "save.json";

  const IoResult result = storage_.WriteFileAtomic(target, "data");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
  EXPECT_EQ(ReadRaw(blocker), "plain file");
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"blocker"});
}

TEST_F(StorageTest, RenameOntoAFolderFailsAndRemovesTheTemporary) {
  // Everything up to the rename succeeds here, so the written temporary must be cleaned up.
  const fs::path target = storage_.PathOf("save.json");
  // The inner folder gives the target some content, which shows that it was not emptied to make
  // room for the file.
  fs::create_directories(target / "inside");

  const IoResult result = storage_.WriteFileAtomic(target, "data");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});
}

TEST_F(StorageTest, WriteOnReadOnlyFileSystemKeepsOldFile) {
  // Root ignores permission bits, so only a read-only mount makes a real refusal.
  vd::test::TmpfsMount mount(data_dir_, "1m");
  // Mounting needs rights that a test run may lack, so a refusal skips the test and does not fail
  // it.
  if (!mount.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.error();
  }
  const fs::path target = storage_.PathOf("save.json");
  ASSERT_TRUE(storage_.WriteFileAtomic(target, "old save"));
  if (!mount.SetReadOnly(true)) {
    GTEST_SKIP() << "cannot remount the tmpfs read-only: " << mount.error();
  }

  const IoResult result = storage_.WriteFileAtomic(target, "new save");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, "cannot write " + target.string() + ": " + std::strerror(EROFS));
  EXPECT_EQ(ReadRaw(target), "old save");
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"save.json"});
  // Deleting must report failure as well, because the file is still there.
  EXPECT_FALSE(storage_.DeleteFile(target));
}

TEST_F(StorageTest, ReadFailuresGiveNulloptAndNameThePath) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  fs::create_directories(data_dir_ / "folder");
  for (const fs::path& path : {storage_.PathOf("missing.json"), data_dir_ / "folder"}) {
    std::string error;
    EXPECT_EQ(storage_.ReadFile(path, &error), std::nullopt) << path;
    EXPECT_NE(error.find("cannot read " + path.string() + ": "), std::string::npos) << error;
    EXPECT_EQ(storage_.ReadFile(path), std::nullopt) << "without an error out-parameter";
  }
  EXPECT_FALSE(storage_.Exists(storage_.PathOf("missing.json")));
}

TEST_F(StorageTest, DeleteRemovesFileAndToleratesMissingOne) {
  const fs::path target = storage_.PathOf("save.json");
  ASSERT_TRUE(storage_.WriteFileAtomic(target, "data"));
  EXPECT_TRUE(storage_.DeleteFile(target));
  EXPECT_FALSE(storage_.Exists(target));
  EXPECT_TRUE(storage_.DeleteFile(target)) << "already gone counts as deleted";

  fs::create_directories(data_dir_ / "folder");
  // This folder is empty, so std::filesystem::remove would take it away. DeleteFile has to refuse
  // a folder even then.
  const IoResult result = storage_.DeleteFile(data_dir_ / "folder");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find((data_dir_ / "folder").string()), std::string::npos) << result.error;
  EXPECT_TRUE(fs::is_directory(data_dir_ / "folder"));
}

TEST_F(StorageTest, EnsureDataDirCreatesParentsAndRejectsAFile) {
  Storage nested(scratch_.path() / "a" / "b" / "c");
  EXPECT_TRUE(nested.EnsureDataDir());
  EXPECT_TRUE(fs::is_directory(nested.data_dir()));
  EXPECT_TRUE(nested.EnsureDataDir()) << "an existing folder is fine";

  // The data folder itself was never created in this test; only the nested one was. A file can
  // therefore take its name.
  WriteRaw(data_dir_, "not a folder");
  const IoResult result = storage_.EnsureDataDir();
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(data_dir_.string()), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("not a folder"), std::string::npos) << result.error;
  EXPECT_EQ(ReadRaw(data_dir_), "not a folder");
}

TEST_F(StorageTest, RemovesOnlyOurLeftoverTemporaries) {
  storage_.RemoveLeftoverTemporaries();  // No data folder yet: nothing to do, no failure.
  ASSERT_TRUE(storage_.EnsureDataDir());
  for (const char* name :
       {".save.json.tmp", ".settings.json.tmp", "save.json", "notes.tmp", ".tmp", ".x.tmp.bak"}) {
    // A leftover's name starts with a dot, ends in .tmp and has something between. "notes.tmp"
    // lacks the dot, ".tmp" has nothing between, and ".x.tmp.bak" has another ending, so these
    // stay.
    WriteRaw(data_dir_ / name, "x");
  }
  // A folder of such a name with something in it is not ours to empty.
  fs::create_directories(data_dir_ / ".cache.tmp");
  WriteRaw(data_dir_ / ".cache.tmp" / "kept", "x");

  storage_.RemoveLeftoverTemporaries();
  EXPECT_EQ(Names(data_dir_),
            (std::set<std::string>{"save.json", "notes.tmp", ".tmp", ".x.tmp.bak", ".cache.tmp"}));
  EXPECT_TRUE(log_.Contains(LogLevel::Info, (data_dir_ / ".save.json.tmp").string()));
  // A matching folder is tried, but it is not empty, so it stays and a warning says so.
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "cannot remove leftover temporary folder " +
                                                   (data_dir_ / ".cache.tmp").string()));
  EXPECT_EQ(ReadRaw(data_dir_ / ".cache.tmp" / "kept"), "x");
}

TEST_F(StorageTest, LeftoverLinksAndEmptyFoldersGoWithoutBeingFollowed) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  const fs::path outside = scratch_.path() / "outside.json";
  WriteRaw(outside, "someone else's");
  // Three kinds of link: to a file, to an endless device and to nothing. The last matters because
  // fs::exists follows links and reports a dangling one as missing.
  fs::create_symlink(outside, data_dir_ / ".settings.json.tmp");
  fs::create_symlink("/dev/zero", data_dir_ / ".save.json.tmp");
  fs::create_symlink(scratch_.path() / "nowhere", data_dir_ / ".other.json.tmp");
  fs::create_directories(data_dir_ / ".folder.json.tmp");

  storage_.RemoveLeftoverTemporaries();
  // The empty folder went too, unlike the filled .cache.tmp in the test above.
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{});
  EXPECT_EQ(ReadRaw(outside), "someone else's") << "the link's target is untouched";
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "removed leftover temporary folder " +
                                                (data_dir_ / ".folder.json.tmp").string()));
  EXPECT_TRUE(storage_.WriteFileAtomic(storage_.PathOf("settings.json"), "{}"));
  EXPECT_EQ(ReadRaw(storage_.PathOf("settings.json")), "{}");
}

TEST_F(StorageTest, ALinkOrFolderWhereTheTemporaryGoesIsNeverWrittenThrough) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  const fs::path outside = scratch_.path() / "outside.json";
  WriteRaw(outside, "someone else's");
  const fs::path target = storage_.PathOf("settings.json");
  const fs::path temp = Storage::TemporaryOf(target);
  // Made after the start's tidy-up: the write itself takes the link away.
  fs::create_symlink(outside, temp);
  // Had the write opened the link and followed it, "new" would have landed in outside.json.
  EXPECT_TRUE(storage_.WriteFileAtomic(target, "new"));
  EXPECT_EQ(ReadRaw(target), "new");
  EXPECT_EQ(ReadRaw(outside), "someone else's");
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{"settings.json"});

  // A link can simply be removed, but a folder with content cannot, so this write has to fail and
  // keep the earlier "new".
  fs::create_directories(temp / "inside");
  const IoResult blocked = storage_.WriteFileAtomic(target, "newer");
  EXPECT_FALSE(blocked);
  EXPECT_EQ(blocked.error,
            "cannot write " + target.string() + ": " + temp.string() + " is a folder in the way");
  EXPECT_EQ(ReadRaw(target), "new");
}

// --- the data folder's lock ---

// A process other than this one that holds the lock on `folder` until killed.
class OtherHolder {
 public:
  // Returns only after the child has reported whether it got the lock, so tests need no waiting of
  // their own. If the pipe or the fork fails, held() stays false.
  explicit OtherHolder(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0)
      return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // Created after the fork, so the lock belongs to the child alone and ends with it.
      Storage storage(folder);
      const char said = storage.LockFolder() == Storage::FolderLock::Held ? 'y' : 'n';
      // Uses _exit so that the child does not run the exit handlers and buffered output it
      // inherited from the test process.
      if (::write(ready[1], &said, 1) != 1)
        ::_exit(1);
      for (;;)
        ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    // Waits for the child's one byte. If the child dies before sending it, the read returns 0 and
    // held_ becomes false; that works because the parent has closed its own copy of the writing
    // end.
    held_ = pid_ > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
  }
  ~OtherHolder() { Kill(); }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }
  // SIGKILL: the process ends without letting go of anything itself.
  void Kill() {
    // Without this check a pid of -1 would make kill signal every process it is allowed to reach.
    // It also makes a second call harmless, such as the destructor's after an explicit Kill.
    if (pid_ <= 0)
      return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The child has been waited for, so its id may be given to another process and must not be
    // used again.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST_F(StorageTest, TheLockKeepsASecondStorageFromWritingOrDeleting) {
  const fs::path target = storage_.PathOf("save.json");
  // Both storages of this test live in one process, so the lock has to hold between two objects
  // and not just between two processes. That is also why the holder named below is this process.
  ASSERT_EQ(storage_.LockFolder(), Storage::FolderLock::Held) << storage_.lock_problem();
  // The lock file holds the owner's process id and a newline, which is where a refused instance
  // can learn whom to name.
  EXPECT_EQ(ReadRaw(data_dir_ / ".lock"), std::to_string(::getpid()) + "\n");
  ASSERT_TRUE(storage_.WriteFileAtomic(target, "the first's"));

  Storage second(data_dir_);
  ASSERT_EQ(second.LockFolder(), Storage::FolderLock::HeldElsewhere);
  EXPECT_TRUE(second.held_elsewhere());
  const std::string problem = "the data folder " + data_dir_.string() +
                              " is in use by another instance of the game (process " +
                              std::to_string(::getpid()) + ")";
  EXPECT_EQ(second.lock_problem(), problem);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, problem + "; this one keeps no progress"));
  const IoResult written = second.WriteFileAtomic(target, "the second's");
  EXPECT_FALSE(written);
  EXPECT_EQ(written.error, "cannot write " + target.string() + ": " + problem);
  const IoResult deleted = second.DeleteFile(target);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(deleted.error, "cannot delete " + target.string() + ": " + problem);
  EXPECT_EQ(ReadRaw(target), "the first's");
  // No temporary from the second storage: it was refused without leaving anything in the folder.
  EXPECT_EQ(Names(data_dir_), (std::set<std::string>{".lock", "save.json"}));
  // The holder goes on writing; asked again, each answers the same.
  EXPECT_TRUE(storage_.WriteFileAtomic(target, "the first's again"));
  // Asking again neither gives up the lock nor reports the holder as blocked by itself.
  EXPECT_EQ(storage_.LockFolder(), Storage::FolderLock::Held);
  EXPECT_EQ(second.LockFolder(), Storage::FolderLock::HeldElsewhere);
}

// Another process holds the folder: a start on it takes no temporary (one may be that process's
// save in flight), writes nothing, and names the holder. Once the holder is killed, its lock is
// no more: the next start holds the folder and clears what was left.
TEST_F(StorageTest, AStartOnAHeldFolderTouchesNothingAndAKilledHolderBlocksNoOne) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  OtherHolder other(data_dir_);
  ASSERT_TRUE(other.held());
  // One name carries the holder's process id and the other none. Both fit the leftover pattern, so
  // only the lock protects them during the first start.
  const std::vector<std::string> temporaries = {
      ".save.json." + std::to_string(other.pid()) + ".tmp", ".settings.json.tmp"};
  for (const std::string& name : temporaries)
    WriteRaw(data_dir_ / name, "in flight");
  EngineOptions options;
  options.data_dir = data_dir_;
  {
    Engine engine(options);
    // No call to LockFolder is made here: getting the service from the engine already tries for
    // the lock.
    Storage& second = engine.Service<Storage>();
    EXPECT_TRUE(second.held_elsewhere());
    EXPECT_EQ(second.lock_problem(), "the data folder " + data_dir_.string() +
                                         " is in use by another instance of the game (process " +
                                         std::to_string(other.pid()) + ")");
    EXPECT_FALSE(second.WriteFileAtomic(second.PathOf("save.json"), "x"));
    for (const std::string& name : temporaries)
      EXPECT_EQ(ReadRaw(data_dir_ / name), "in flight") << name;
  }

  // Kill also waits for the process to end, so its lock is gone before the next engine starts.
  other.Kill();
  // The first engine was destroyed at the end of its block, so this one starts on the folder
  // alone.
  Engine engine(options);
  Storage& next = engine.Service<Storage>();
  EXPECT_EQ(next.LockFolder(), Storage::FolderLock::Held) << next.lock_problem();
  EXPECT_EQ(Names(data_dir_), std::set<std::string>{".lock"}) << "the leftovers went";
  EXPECT_EQ(ReadRaw(data_dir_ / ".lock"), std::to_string(::getpid()) + "\n");
  EXPECT_TRUE(next.WriteFileAtomic(next.PathOf("save.json"), "x"));
}

// A lock file that is not a plain file: a link goes (never locked through), anything else leaves
// the folder unlocked with a warning, and writes go ahead.
TEST_F(StorageTest, ALockFileThatIsNotAFile) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  const fs::path outside = scratch_.path() / "outside";
  WriteRaw(outside, "someone else's");
  const fs::path lock = data_dir_ / ".lock";
  fs::create_symlink(outside, lock);
  // The link is replaced by a real lock file. Following it would have written the process id into
  // outside, which the last check of this part rules out.
  EXPECT_EQ(storage_.LockFolder(), Storage::FolderLock::Held) << storage_.lock_problem();
  EXPECT_FALSE(fs::is_symlink(lock));
  EXPECT_EQ(ReadRaw(outside), "someone else's");

  // Uses another folder because storage_ now holds the lock on the first.
  Storage blocked(scratch_.path() / "other");
  ASSERT_TRUE(blocked.EnsureDataDir());
  // The inner folder keeps the thing in the way from being removed as an empty folder could be.
  fs::create_directories(blocked.PathOf(".lock") / "inside");
  // Unavailable means that no lock could be had, not that someone else has it. Unlike
  // HeldElsewhere it does not stop writes, as the last line shows.
  EXPECT_EQ(blocked.LockFolder(), Storage::FolderLock::Unavailable);
  EXPECT_EQ(blocked.lock_problem(), "cannot lock the data folder " + blocked.data_dir().string() +
                                        ": " + blocked.PathOf(".lock").string() + ": " +
                                        std::strerror(EISDIR));
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, blocked.lock_problem()));
  EXPECT_TRUE(blocked.WriteFileAtomic(blocked.PathOf("save.json"), "x"));
}

// A real read-only folder: no lock to be had, and every write fails naming the path and why.
TEST_F(StorageTest, AReadOnlyFolderHasNoLockAndRefusesWrites) {
  // The callback puts the old save in place, which could not be done once the folder is read-only.
  test::ReadOnlyFolder read_only(
      data_dir_, [](const fs::path& folder) { WriteRaw(folder / "save.json", "old"); });
  if (!read_only.read_only())
    GTEST_SKIP() << read_only.skipped();
  EXPECT_EQ(storage_.LockFolder(), Storage::FolderLock::Unavailable);
  // Shows that the refusal below comes from the folder itself and not from the lock.
  EXPECT_FALSE(storage_.held_elsewhere());
  const IoResult written = storage_.WriteFileAtomic(storage_.PathOf("save.json"), "new");
  EXPECT_FALSE(written);
  EXPECT_TRUE(
      written.error.starts_with("cannot write " + storage_.PathOf("save.json").string() + ": "))
      << written.error;
  EXPECT_EQ(ReadRaw(storage_.PathOf("save.json")), "old");
}

class StorageHostileReadTest : public StorageTest,
                               public ::testing::WithParamInterface<test::HostileFile> {};

TEST_P(StorageHostileReadTest, ReadFailsAtOnceNamingTheFile) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  const fs::path path = storage_.PathOf("save.json");
  GetParam().plant(path, Storage::kMaxFileSize);
  std::string error;
  EXPECT_EQ(storage_.ReadFile(path, &error), std::nullopt);
  // Links are refused in the data folder, whatever they point at.
  const std::string reason = std::string(GetParam().name) == "LinkToDevZero"
                                 ? "a symbolic link, not a regular file"
                                 : GetParam().reason;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // More text may follow the reason.
  EXPECT_EQ(error.rfind("cannot read " + path.string() + ": " + reason, 0), 0) << error;
  // Exists tells only that something has the name, not that it can be read, so a caller must still
  // handle a failed read.
  EXPECT_TRUE(storage_.Exists(path));
}

TEST_F(StorageTest, ALinkToAFileIsNotReadThrough) {
  ASSERT_TRUE(storage_.EnsureDataDir());
  WriteRaw(scratch_.path() / "real.json", "{}");
  // The target is a regular file that could be read, so being a link is the only ground for the
  // refusal.
  fs::create_symlink(scratch_.path() / "real.json", storage_.PathOf("save.json"));
  std::string error;
  EXPECT_EQ(storage_.ReadFile(storage_.PathOf("save.json"), &error), std::nullopt);
  EXPECT_NE(error.find("a symbolic link"), std::string::npos) << error;
}

// Runs the shared list of hostile files that the settings store's tests use too, so a kind added
// there is tried against both.
INSTANTIATE_TEST_SUITE_P(Kinds, StorageHostileReadTest, ::testing::ValuesIn(test::HostileFiles()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vd
