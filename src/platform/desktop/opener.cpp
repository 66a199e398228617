/*
 * Checks an address, starts xdg-open on it, and leaves waiting for that process to a detached
 * thread. The result therefore says only that the opener started, not that the address was shown.
 */
#include "platform/desktop/opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/content/build_settings.h"
#include "platform/core/log.h"
#include "platform/services/app_services.h"

extern char** environ;

namespace vd {

bool OpenWithDesktop(std::string_view address) {
  if (!IsWebAddress(address) || !IsUriText(address)) {
    Log::Warning("Not opening " + std::string(address).substr(0, 200) +
                 ": only http and https addresses written as URIs are opened");
    return false;
  }
  // posix_spawnp takes argv as pointers to writable characters, so both texts live in local
  // strings.
  std::string program = "xdg-open";
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Warning("Cannot open " + argument + ": xdg-open did not start (" + std::strerror(error) +
                 ")");
    return false;
  }
  // Reaped off the frame loop: the opener may take its time.
  std::thread([pid] {
    // Without this wait the finished child would stay a zombie; a signal interrupting it only
    // restarts it.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace vd
