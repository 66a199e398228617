// A process for the kill tests: started with its standard output read line by line, killed with
// SIGKILL at a moment of the test's choosing. The processes say what they have done one write(2)
// a line, so a whole line was said and a cut one was not.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/parse_number.h"

extern char** environ;

namespace vd::test {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv) : argv_(std::move(argv)) {
    int fds[2];
    if (argv_.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (std::string& arg : argv_)
      args.push_back(arg.data());
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    Kill();
    if (out_ >= 0)
      ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0 || status_; }

  // The next whole line; nothing at the end of the output. A line cut by the end is dropped.
  std::optional<std::string> NextLine() {
    while (true) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t n = out_ >= 0 ? ::read(out_, chunk, sizeof chunk) : 0;
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // SIGKILL (nothing when it has ended already), then every whole line it printed that was not
  // read yet.
  std::vector<std::string> KillAndDrain() {
    Kill();
    std::vector<std::string> lines;
    while (auto line = NextLine())
      lines.push_back(std::move(*line));
    return lines;
  }

  // After KillAndDrain: the exit code when the process had ended by itself before the kill.
  std::optional<int> exit_code() const {
    if (status_ && WIFEXITED(*status_))
      return WEXITSTATUS(*status_);
    return std::nullopt;
  }
  // After KillAndDrain: whether the kill ended it (not its own exit or another signal).
  bool killed() const { return status_ && WIFSIGNALED(*status_) && WTERMSIG(*status_) == SIGKILL; }

 private:
  void Kill() {
    if (pid_ <= 0)
      return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    pid_ = -1;
  }

  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  int out_ = -1;
  std::string buffer_;
};

// The number of kills a kill test makes: VD_KILL_TRIALS when it is a whole number above 0 (the
// scripts under tools/fuzz run thousands), else `fallback`.
inline int KillTrials(int fallback) {
  if (const char* text = std::getenv("VD_KILL_TRIALS")) {
    if (auto trials = ParseWhole<int>(text); trials && *trials > 0)
      return *trials;
  }
  return fallback;
}

}  // namespace vd::test
