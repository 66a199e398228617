/*
 * Reads a whole file into memory, refusing anything that is not a regular file or exceeds a byte
 * limit. The file is opened first and checked through its descriptor, then read until the end with
 * the limit enforced again, as its size may change meanwhile. Failures come back as text, not as
 * exceptions of its own.
 */
#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace vd {
namespace {

// Gives the reason twice: in a full line with the path, and bare for callers that word their own
// message.
FileText Refused(const std::filesystem::path& path, std::string_view reason) {
  return FileText{std::nullopt, "cannot read " + path.string() + ": " + std::string(reason),
                  std::string(reason)};
}

FileText RefusedErrno(const std::filesystem::path& path, int error_number) {
  return Refused(path, std::error_code(error_number, std::system_category()).message());
}

std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISFIFO(mode))
    return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  if (S_ISSOCK(mode))
    return "a socket";
  return "something else";
}

// Closes the file on each way out of ReadRegularFile. Copying is ruled out because two owners
// would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string TooLarge(std::size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// Empty for a regular file within the limit.
std::string ProblemOf(const struct stat& info, std::size_t limit) {
  if (!S_ISREG(info.st_mode))
    return std::string(KindOf(info.st_mode)) + ", not a regular file";
  if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > limit)
    return TooLarge(limit);
  return {};
}

}  // namespace

// Checks by path without opening. stat follows symbolic links, so a link to a regular file passes
// here, though ReadRegularFile with FileLinks::Refuse turns it down.
std::string RegularFileProblem(const std::filesystem::path& path, std::size_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return std::error_code(errno, std::system_category()).message();
  return ProblemOf(info, limit);
}

FileText ReadRegularFile(const std::filesystem::path& path, std::size_t limit, FileLinks links) {
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer. O_NOCTTY: a
  // terminal named here never becomes ours.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == FileLinks::Refuse)
    flags |= O_NOFOLLOW;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP && links == FileLinks::Refuse)
      return Refused(path, "a symbolic link, not a regular file");
    return RefusedErrno(path, errno);
  }
  const Descriptor file(fd);
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the one read even if the path
  // is replaced in between.
  if (::fstat(file.get(), &info) != 0)
    return RefusedErrno(path, errno);
  if (const std::string problem = ProblemOf(info, limit); !problem.empty())
    return Refused(path, problem);

  std::string content;
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t have = 0;
  // One byte past the limit tells a file that grew while it was read.
  while (true) {
    if (have == content.size()) {
      if (content.size() > limit)
        return Refused(path, TooLarge(limit));
      // With a limit of 10000 and a file of 5000 bytes, the full buffer grows to 10000, the next
      // read returns 0 and the text is cut back to 5000. If the file keeps growing, the buffer
      // goes to 10001, and filling that is refused. The 4096 gives an empty buffer room to start.
      content.resize(std::min(limit + 1, std::max<std::size_t>(content.size() * 2, 4096)));
    }
    const ssize_t n = ::read(file.get(), content.data() + have, content.size() - have);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return RefusedErrno(path, errno);
    }
    if (n == 0)
      break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit)
    return Refused(path, TooLarge(limit));
  content.resize(have);
  return FileText{std::move(content), {}, {}};
}

}  // namespace vd
