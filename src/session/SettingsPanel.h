// The settings panel of the menu and the pause panel (template UI/Settings Panel): sound and
// music volume (0..100, applied at once), shadows on or off (read by the window at start, so
// they change at the next start), the camera view (near or far), the touch layout (steering
// under the left thumb, or mirrored under the right) and auto-throttle; these three are applied
// at once, and by ApplyPlaySettings to a screen as its play starts. Every change goes to the
// settings store, as do ghosts on or off (from the next drive), so it survives a restart. The component sits on the template's root and finds
// its controls by name: "Open", "Panel", "Panel/Close", "Panel/Sound|Music/Slider|Value|Down|Up",
// "Panel/Shadows|Camera|Touch|Auto Throttle|Ghosts/Toggle" with its "Label".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vorlan {

inline constexpr std::string_view kShadowsKey = "shadows";
// Ghosts are kept and raced unless it is 0 (gameplay/GhostRun.h).
inline constexpr std::string_view kGhostsKey = "ghosts";
inline constexpr int kShadowsOn = 2;  // the window's default shadow map
inline constexpr int kVolumeStep = 10;
// 0 the near view, 1 the far one.
inline constexpr std::string_view kCameraViewKey = "cameraView";
// 0 steering under the left thumb, 1 the touch controls mirrored (steering under the right).
inline constexpr std::string_view kTouchLayoutKey = "touchLayout";
// 1 auto-throttle on as a run starts, 0 off (the default: the first level's tutorial asks the
// player to drive, and a car driving off by itself would run past it).
inline constexpr std::string_view kAutoThrottleKey = "autoThrottle";

// The loaded screens take the stored camera view (every following camera), touch layout (every
// touch panel) and auto-throttle (every auto-throttle control).
void ApplyPlaySettings(vd::Engine& engine);

class SettingsPanel : public vd::Component {
 public:
  void OnStarted() override;
  static void Describe(vd::Describer<SettingsPanel>& d);

  void SetShadows(bool on);
  bool shadows_on() const;
  void SetFarView(bool far);
  bool far_view() const;
  void SetMirroredTouch(bool mirrored);
  bool mirrored_touch() const;
  void SetAutoThrottle(bool on);
  bool auto_throttle() const;
  void SetGhosts(bool on);
  bool ghosts_on() const;

 private:
  void BindVolume(std::string_view row, std::string_view key);
  // A row's Toggle button flips `get` through `set`; its Label reads `on` or `off`.
  void BindToggle(std::string_view row, bool (SettingsPanel::*get)() const,
                  void (SettingsPanel::*set)(bool), const char* on, const char* off);
  void ShowToggles();

  struct Toggle {
    std::string row;
    bool (SettingsPanel::*get)() const;
    const char* on;
    const char* off;
  };
  std::vector<Toggle> toggles_;
};

}  // namespace vorlan
