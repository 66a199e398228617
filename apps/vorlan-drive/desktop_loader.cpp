// Loads the window module beside the executable, only when a window is asked for: a headless run
// never maps SDL, OpenGL and the sound and display libraries they bring.
#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/desktop/desktop.h"

namespace vd {

std::unique_ptr<Desktop> OpenDesktop(Engine& engine, const std::filesystem::path& content_dir,
                                     const std::string& player_tag, std::string& why) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    why = "cannot find the executable's folder: " + ec.message();
    return nullptr;
  }
  const std::filesystem::path module = self.parent_path() / kDesktopModule;
  // Kept loaded until the process ends: the window's code runs until then.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = "cannot load the window module: " + std::string(error != nullptr ? error : "unknown");
    return nullptr;
  }
  auto open = reinterpret_cast<OpenDesktopEntry>(dlsym(handle, kOpenDesktopEntry));
  if (open == nullptr) {
    why = module.string() + " has no " + kOpenDesktopEntry;
    return nullptr;
  }
  return std::unique_ptr<Desktop>(open(engine, content_dir, player_tag, why));
}

}  // namespace vd
