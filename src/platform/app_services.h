// Application services: opening an address, the application identifier, quitting, the platform
// query and the screen-sleep setting.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vd {

enum class PlatformKind { Desktop, Android };

class AppServices {
 public:
  AppServices(PlatformKind platform, std::string application_id)
      : platform_(platform), application_id_(std::move(application_id)) {}

  // Headless: an info line naming the address. A window hands it to the desktop's opener (set by
  // the backend), which must never pass it through a shell.
  void OpenAddress(std::string_view address);
  void SetAddressOpener(std::function<void(std::string_view)> opener) {
    opener_ = std::move(opener);
  }

  const std::string& application_id() const { return application_id_; }
  void SetApplicationId(std::string id) { application_id_ = std::move(id); }
  PlatformKind platform() const { return platform_; }
  bool IsAndroid() const { return platform_ == PlatformKind::Android; }

  // The run ends after the current frame; a non-zero code reports a failure (content errors).
  void Quit(int exit_code = 0) {
    quit_requested_ = true;
    if (exit_code_ == 0)
      exit_code_ = exit_code;
  }
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  void SetScreenNeverSleeps(bool never_sleeps) { screen_never_sleeps_ = never_sleeps; }
  bool screen_never_sleeps() const { return screen_never_sleeps_; }

 private:
  PlatformKind platform_;
  std::string application_id_;
  std::function<void(std::string_view)> opener_;
  bool quit_requested_ = false;
  int exit_code_ = 0;
  bool screen_never_sleeps_ = false;
};

}  // namespace vd
