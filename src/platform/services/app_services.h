// services/: what the game asks of the device and the world outside it: the data folder and its
// atomic writes, the settings store, SHA-256, these application services, the simulated ad
// service and the daily reward calendar.
//
// Application services: opening an address, the application identifier, the platform query and
// the screen-sleep setting. Reached as engine.Service<AppServices>(); quitting is the engine's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/uri.h"

namespace vd {

class AppServices : public EngineService {
 public:
  // From the engine's options.
  explicit AppServices(Engine& engine)
      : AppServices(engine.options().platform, engine.options().application_id) {}
  AppServices(PlatformKind platform, std::string application_id)
      : platform_(platform), application_id_(std::move(application_id)) {}

  // Headless: an info line naming the address. A window hands it to the desktop's opener (set by
  // the backend), which must never pass it through a shell. Either way the address goes as
  // AddressAsUri makes it; one it refuses is a warning line and is not opened.
  void OpenAddress(std::string_view address);
  void SetAddressOpener(std::function<void(std::string_view)> opener) {
    opener_ = std::move(opener);
  }

  const std::string& application_id() const { return application_id_; }
  void SetApplicationId(std::string id) { application_id_ = std::move(id); }
  PlatformKind platform() const { return platform_; }
  bool IsAndroid() const { return platform_ == PlatformKind::Android; }

  void SetScreenNeverSleeps(bool never_sleeps) { screen_never_sleeps_ = never_sleeps; }
  bool screen_never_sleeps() const { return screen_never_sleeps_; }

 private:
  PlatformKind platform_;
  std::string application_id_;
  std::function<void(std::string_view)> opener_;
  bool screen_never_sleeps_ = false;
};

}  // namespace vd
