// The settings panel of the menu and the pause panel (template UI/Settings Panel): sound and
// music volume (0..100, applied at once), shadows on or off (read by the window at start, so
// they change at the next start) and the camera view, near or far (applied at once to every
// following camera, and by ApplyCameraView to a screen's cameras as it starts). Every change goes
// to the settings store, so it survives a restart. The component sits on the template's root and
// finds its controls by name: "Open", "Panel", "Panel/Close",
// "Panel/Sound|Music/Slider|Value|Down|Up", "Panel/Shadows|Camera/Toggle" with its "Label".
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
inline constexpr int kShadowsOn = 2;  // the window's default shadow map
inline constexpr int kVolumeStep = 10;
// 0 the near view, 1 the far one.
inline constexpr std::string_view kCameraViewKey = "cameraView";

// Every following camera of the loaded screens takes the stored camera view.
void ApplyCameraView(vd::Engine& engine);

class SettingsPanel : public vd::Component {
 public:
  void OnStarted() override;
  static void Describe(vd::Describer<SettingsPanel>& d);

  void SetShadows(bool on);
  bool shadows_on() const;
  void SetFarView(bool far);
  bool far_view() const;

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
