#include "platform/services/storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/content/build_settings.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

namespace vd {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempPrefix = ".";
constexpr std::string_view kTempSuffix = ".tmp";
// Kept well under what a single write(2) may transfer on Linux.
constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

std::string ErrorText(int error_number) {
  return std::error_code(error_number, std::system_category()).message();
}

IoResult Success() {
  return IoResult{true, {}};
}

IoResult Failure(std::string_view what, const fs::path& path, std::string_view reason) {
  std::string text(what);
  text += ' ';
  text += path.string();
  text += ": ";
  text += reason;
  return IoResult{false, std::move(text)};
}

// Owns a file descriptor so every early return closes it.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor on: it is no longer closed here.
  void Release() { fd_ = -1; }
  // 0 or the errno of a failed close. Linux frees the descriptor even when close reports EINTR,
  // so it is never retried.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return (result == 0 || errno == EINTR) ? 0 : errno;
  }

 private:
  int fd_;
};

int OpenRetrying(const fs::path& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int FsyncRetrying(int fd) {
  int result = -1;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0 or the errno of the failed step. Some filesystems cannot sync a folder; that is reported too.
int SyncFolder(const fs::path& folder) {
  FileHandle dir(OpenRetrying(folder, O_RDONLY | O_DIRECTORY));
  if (!dir.valid()) {
    return errno;
  }
  if (const int error = FsyncRetrying(dir.get()); error != 0) {
    return error;
  }
  return dir.Close();
}

fs::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  // No home at all (a stripped-down container): fall back to the working folder.
  return ".";
}

// The process id the lock's holder wrote in the lock file, or 0.
long HolderOf(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0)
    return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 && end != text ? pid : 0;
}

bool IsOurTemporaryName(const std::string& name) {
  return name.size() > kTempPrefix.size() + kTempSuffix.size() && name.starts_with(kTempPrefix) &&
         name.ends_with(kTempSuffix);
}

fs::path DataDirOf(const EngineOptions& options) {
  if (!options.data_dir.empty()) {
    return options.data_dir;
  }
  // Without a name the folder would be the data home itself, shared with every program; a name
  // that is not one folder would reach outside it.
  if (!IsFolderName(options.data_folder)) {
    throw std::invalid_argument("the engine's options name no data folder, and \"" +
                                options.data_folder + "\" is not one folder's name");
  }
  return DefaultDataDir(options.data_folder);
}

}  // namespace

fs::path DefaultDataDir(std::string_view folder) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    // Relative values are invalid for XDG variables and must be ignored.
    if (fs::path xdg_path(xdg); xdg_path.is_absolute()) {
      return xdg_path / folder;
    }
  }
  return HomeDir() / ".local" / "share" / folder;
}

Storage::Storage(fs::path data_dir) : data_dir_(std::move(data_dir)) {}

Storage::Storage(Engine& engine) : Storage(DataDirOf(engine.options())) {
  // Only the run that alone writes here may take what looks left over.
  if (LockFolder() == FolderLock::Held)
    RemoveLeftoverTemporaries();
}

Storage::~Storage() {
  if (lock_fd_ >= 0)
    ::close(lock_fd_);
}

Storage::FolderLock Storage::LockFolder() {
  if (lock_asked_)
    return lock_;
  lock_asked_ = true;
  const auto unavailable = [this](const std::string& why) {
    lock_ = FolderLock::Unavailable;
    lock_problem_ = "cannot lock the data folder " + data_dir_.string() + ": " + why;
    Log::Warning(lock_problem_ + "; a second instance on it would not be stopped");
    return lock_;
  };
  if (IoResult made = EnsureDataDir(); !made)
    return unavailable(made.error);
  const fs::path path = PathOf(kLockFile);
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW;
  int fd = OpenRetrying(path, flags, 0644);
  if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0) {
    // A link is never locked through (no run locks one, so none is in use): the link goes.
    fd = OpenRetrying(path, flags, 0644);
  }
  const int open_error = errno;
  FileHandle file(fd);
  if (!file.valid())
    return unavailable(path.string() + ": " + ErrorText(open_error));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return unavailable(path.string() + " is not a regular file");
  int result = -1;
  do {
    result = ::flock(file.get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    if (const int error = errno; error != EWOULDBLOCK)
      return unavailable(path.string() + ": " + ErrorText(error));
    lock_ = FolderLock::HeldElsewhere;
    const long holder = HolderOf(file.get());
    lock_problem_ = "the data folder " + data_dir_.string() +
                    " is in use by another instance of the game" +
                    (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
    Log::Error(lock_problem_ + "; this one keeps no progress");
    return lock_;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(file.get(), 0) != 0 ||
      ::pwrite(file.get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    const int error = errno;
    Log::Warning("cannot write the process id in " + path.string() + ": " + ErrorText(error));
  }
  lock_ = FolderLock::Held;
  lock_problem_.clear();
  lock_fd_ = file.get();
  file.Release();
  return lock_;
}

fs::path Storage::TemporaryOf(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return folder / (std::string(kTempPrefix) + path.filename().string() + "." +
                   std::to_string(::getpid()) + std::string(kTempSuffix));
}

fs::path Storage::PathOf(std::string_view file_name) const {
  return data_dir_ / file_name;
}

IoResult Storage::EnsureDataDir() {
  std::error_code ec;
  const fs::file_status status = fs::status(data_dir_, ec);
  if (fs::is_directory(status)) {
    return Success();
  }
  if (fs::exists(status)) {
    return Failure("cannot create data folder", data_dir_,
                   "something that is not a folder is already there");
  }
  fs::create_directories(data_dir_, ec);
  if (ec) {
    return Failure("cannot create data folder", data_dir_, ec.message());
  }
  return Success();
}

std::optional<std::string> Storage::ReadFile(const fs::path& path, std::string* error) const {
  // A link is refused, not read through: every write replaces it by a plain file, so reading
  // through it would read one file and write another.
  FileText read = ReadRegularFile(path, kMaxFileSize, FileLinks::Refuse);
  if (error != nullptr) {
    *error = std::move(read.error);
  }
  if (read.text)
    held_[path] = *read.text;
  else
    held_.erase(path);
  return std::move(read.text);
}

bool Storage::Exists(const fs::path& path) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

IoResult Storage::WriteFileAtomic(const fs::path& path, std::string_view data) {
  const auto fail = [&](int error_number) {
    return Failure("cannot write", path, ErrorText(error_number));
  };
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") {
    return Failure("cannot write", path, "not a file name");
  }
  if (held_elsewhere()) {
    return Failure("cannot write", path, lock_problem_);
  }
  if (const auto known = held_.find(path); known != held_.end() && known->second == data) {
    const FileText now = ReadRegularFile(path, kMaxFileSize, FileLinks::Refuse);
    if (now.text == data)
      return Success();
  }
  // Whatever happens now, what the file holds is known again only once the write succeeds.
  held_.erase(path);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  const fs::file_status folder_status = fs::status(folder, ec);
  if (fs::exists(folder_status) && !fs::is_directory(folder_status)) {
    return Failure("cannot write", path, folder.string() + " is not a folder");
  }
  if (!fs::is_directory(folder_status)) {
    fs::create_directories(folder, ec);
    if (ec) {
      return Failure("cannot write", path, ec.message());
    }
  }

  const fs::path temp = TemporaryOf(path);
  const int temp_flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
  int temp_fd = OpenRetrying(temp, temp_flags, 0644);
  if (temp_fd < 0 && errno == ELOOP && ::unlink(temp.c_str()) == 0) {
    // A link where the temporary goes is never written through: the link itself goes.
    temp_fd = OpenRetrying(temp, temp_flags, 0644);
  }
  FileHandle file(temp_fd);
  if (!file.valid()) {
    if (errno == EISDIR) {
      return Failure("cannot write", path, temp.string() + " is a folder in the way");
    }
    return fail(errno);
  }
  // From here on every failure must also take the half-written temporary away.
  const auto fail_and_clean = [&](int error_number) {
    if (file.valid()) {
      file.Close();
    }
    ::unlink(temp.c_str());
    return fail(error_number);
  };
  const auto faulted = [&](std::size_t written) { return write_fault_ && write_fault_(written); };

  std::size_t written = 0;
  while (written < data.size()) {
    if (faulted(written)) {
      return fail_and_clean(ENOSPC);
    }
    const std::size_t chunk = std::min(data.size() - written, kMaxChunk);
    const ssize_t n = ::write(file.get(), data.data() + written, chunk);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail_and_clean(errno);
    }
    if (n == 0) {
      // write(2) only returns 0 for a non-empty buffer when the device takes nothing more.
      return fail_and_clean(ENOSPC);
    }
    written += static_cast<std::size_t>(n);
  }
  if (faulted(written)) {
    return fail_and_clean(ENOSPC);
  }
  if (const int error = SyncTemporary(file.get(), temp); error != 0) {
    return fail_and_clean(error);
  }
  if (const int error = file.Close(); error != 0) {
    return fail_and_clean(error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    return fail_and_clean(errno);
  }
  // The new content is in place now, so a failure here cannot bring the old file back; it
  // only means the rename might not survive a power cut. Worth a warning, not a failure.
  if (const int error = SyncFolderOf(folder); error != 0) {
    Log::Warning("cannot sync folder " + folder.string() + " after writing " + path.string() +
                 ": " + ErrorText(error));
  }
  held_[path].assign(data);
  return Success();
}

int Storage::SyncTemporary(int fd, const fs::path& temp) const {
  if (sync_fault_ && sync_fault_(SyncStep::File, temp)) {
    return EIO;
  }
  return FsyncRetrying(fd);
}

int Storage::SyncFolderOf(const fs::path& folder) const {
  if (sync_fault_ && sync_fault_(SyncStep::Folder, folder)) {
    return EIO;
  }
  return SyncFolder(folder);
}

IoResult Storage::DeleteFile(const fs::path& path) {
  if (held_elsewhere()) {
    return Failure("cannot delete", path, lock_problem_);
  }
  if (delete_fault_ && delete_fault_(path)) {
    return Failure("cannot delete", path, ErrorText(EPERM));
  }
  held_.erase(path);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Failure("cannot delete", path, ErrorText(errno));
  }
  return Success();
}

void Storage::RemoveLeftoverTemporaries() {
  std::error_code ec;
  fs::directory_iterator it(data_dir_, ec);
  if (ec) {
    // No data folder yet means nothing was ever written.
    return;
  }
  // Collected first: removing entries mid-iteration may make the iterator skip some.
  std::vector<fs::path> leftovers;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      break;
    }
    if (IsOurTemporaryName(it->path().filename().string())) {
      leftovers.push_back(it->path());
    }
  }
  for (const fs::path& leftover : leftovers) {
    // unlink removes a link itself, never what it points at; rmdir only an empty folder, so
    // nothing a person put in one is lost (WriteFileAtomic then names it as in the way).
    struct stat info {};
    const bool folder = ::lstat(leftover.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if ((folder ? ::rmdir(leftover.c_str()) : ::unlink(leftover.c_str())) == 0) {
      Log::Info(std::string("removed leftover temporary ") + (folder ? "folder " : "file ") +
                leftover.string());
    } else {
      Log::Warning(std::string("cannot remove leftover temporary ") +
                   (folder ? "folder " : "file ") + leftover.string() + ": " + ErrorText(errno));
    }
  }
}

}  // namespace vd
