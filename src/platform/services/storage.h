// The persistent data folder (saved game, settings) and whole-file reads and writes in it.
// Nothing here throws: failures come back as IoResult or an error text naming the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/file_read.h"

namespace vd {

// $XDG_DATA_HOME/<folder> when that variable is an absolute path, otherwise
// $HOME/.local/share/<folder> (the home folder comes from the user database when HOME is unset or
// empty). `folder` is one safe folder name (IsFolderName of build_settings.h).
std::filesystem::path DefaultDataDir(std::string_view folder);

struct IoResult {
  bool ok = false;
  // Names the path and the system's reason, e.g. "cannot write /x/settings.json: No space left
  // on device". Empty when ok.
  std::string error;

  explicit operator bool() const { return ok; }
};

class Storage : public EngineService {
 public:
  // Test seam for failed writes. WriteFileAtomic consults it before each write(2) call (at most
  // 1 MiB each) and once more before syncing the file, passing how many bytes of the new content
  // are already written. Returning true fails that step as if the disk were full (ENOSPC), with
  // the usual clean-up. So `return true` fails before any byte lands, `return n >= data.size()`
  // fails with everything written but not yet synced, and thresholds between fail part-way.
  using WriteFault = std::function<bool(std::size_t bytes_written_so_far)>;

  // Test seam for the syncs of WriteFileAtomic, told of each sync just before it is made: File for
  // the temporary's data before the rename, then Folder for the folder after it, with the path
  // being synced. Returning true fails that sync as if the device had reported an I/O error (EIO).
  enum class SyncStep { File, Folder };
  using SyncFault = std::function<bool(SyncStep step, const std::filesystem::path& path)>;

  // A storage of `data_dir` that takes no lock (LockFolder does).
  // Test seam for deletes: told the path, returning true fails DeleteFile as if the file could
  // not be removed (EPERM).
  using DeleteFault = std::function<bool(const std::filesystem::path& path)>;

  explicit Storage(std::filesystem::path data_dir);
  // engine.Service<Storage>(): the folder of the engine's options (DefaultDataDir of its
  // data_folder when none is given), locked (LockFolder) and, when the lock is this run's, with
  // the leftovers of an interrupted write removed before anything writes. Throws
  // std::invalid_argument when they name neither, or a data_folder that is not one safe folder
  // name: there is no game's folder to fall back on.
  explicit Storage(Engine& engine);
  ~Storage() override;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  // data_dir / file_name.
  std::filesystem::path PathOf(std::string_view file_name) const;

  // Creates the data folder with its parents. Fails (clearly) when something that is not a
  // folder is already there.
  IoResult EnsureDataDir();

  // Far above any save or settings file; a bigger one is treated as unreadable.
  static constexpr std::size_t kMaxFileSize = 16 * kMebibyte;

  // The whole file, or nullopt with the reason in *error (when given). Only a regular file of at
  // most kMaxFileSize bytes is read (ReadRegularFile); a link, folder, device or named pipe at
  // `path` fails at once, like a file that cannot be read.
  std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                      std::string* error = nullptr) const;
  // True when anything is at `path`.
  bool Exists(const std::filesystem::path& path) const;

  // Replaces the file so that a crash or failure at any point leaves either the old content or
  // the new, never a mix: writes TemporaryOf(path) next to the target, syncs it, renames it over
  // the target and syncs the folder. Creates the target's folder when missing. On failure the
  // temporary is removed and the old file is untouched. A failed folder sync, after the rename,
  // leaves the new content in place and is a warning. Refused while another process holds the
  // data folder's lock (held_elsewhere()).
  // A write of the very bytes the file already holds does nothing and succeeds: this storage
  // remembers the bytes it last read from or wrote to each file, and when they are the bytes
  // asked for it reads the file to be sure (a read costs a fraction of a write and its syncs).
  IoResult WriteFileAtomic(const std::filesystem::path& path, std::string_view data);
  // ".<name>.<process id>.tmp" beside `path`: no two processes share a temporary.
  static std::filesystem::path TemporaryOf(const std::filesystem::path& path);

  // Removes the file. A file that is already gone counts as deleted. Refused like a write while
  // another process holds the data folder's lock.
  IoResult DeleteFile(const std::filesystem::path& path);

  // Removes the ".<name>[.<process id>].tmp" files a crash mid-write can leave directly in the
  // data folder. Meant for start-up, before anything writes, by the run that holds the folder's
  // lock: every other live run on the folder writes nothing, so no temporary there is in use. A
  // link of such a name is removed itself (never followed), a folder only when empty; a folder
  // with something in it stays, with a warning, and writes of its file then fail naming it.
  void RemoveLeftoverTemporaries();

  // The data folder's lock file, kept in the folder.
  static constexpr std::string_view kLockFile = ".lock";
  enum class FolderLock {
    Held,           // this run's: it alone writes in the folder
    HeldElsewhere,  // another live process's: this run writes nothing there
    Unavailable,    // not to be had (a read-only folder, a file in the way): writes go ahead
  };
  // Takes the folder's lock: an advisory lock (flock) on kLockFile, made with the folder when
  // missing, which the system lets go when the process ends however it ends, so a killed run
  // never blocks the next. The holder writes its process id in the file for the message another
  // run gives. Once taken it is kept until the storage goes; asked again, it answers the same.
  FolderLock LockFolder();
  bool held_elsewhere() const { return lock_ == FolderLock::HeldElsewhere; }
  // Why the lock is not this run's, naming the folder and the holder or the system's reason.
  // Empty while held or not yet asked for.
  const std::string& lock_problem() const { return lock_problem_; }

  // An empty function turns fault injection off.
  void SetWriteFault(WriteFault fault) { write_fault_ = std::move(fault); }
  void SetSyncFault(SyncFault fault) { sync_fault_ = std::move(fault); }
  void SetDeleteFault(DeleteFault fault) { delete_fault_ = std::move(fault); }

 private:
  // 0 or the errno of the failed sync; consults the sync seam first.
  int SyncTemporary(int fd, const std::filesystem::path& temp) const;
  int SyncFolderOf(const std::filesystem::path& folder) const;


  std::filesystem::path data_dir_;
  bool lock_asked_ = false;
  FolderLock lock_ = FolderLock::Unavailable;
  std::string lock_problem_;
  int lock_fd_ = -1;
  WriteFault write_fault_;
  SyncFault sync_fault_;
  DeleteFault delete_fault_;
  // The bytes this storage last read from or wrote to each file.
  mutable std::map<std::filesystem::path, std::string> held_;
};

}  // namespace vd
