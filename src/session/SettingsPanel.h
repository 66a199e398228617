// The settings panel of the menu and the pause panel (template UI/Settings Panel): sound and
// music volume (0..100, applied at once) and shadows on or off (read by the window at start, so
// they change at the next start). Every change goes to the settings store, so it survives a
// restart. The component sits on the template's root and finds its controls by name:
// "Open", "Panel", "Panel/Close", "Panel/Sound|Music/Slider|Value|Down|Up",
// "Panel/Shadows/Toggle" with its "Label".
#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui.h"

namespace vorlan {

inline constexpr std::string_view kShadowsKey = "shadows";
inline constexpr int kShadowsOn = 2;  // the window's default shadow map
inline constexpr int kVolumeStep = 10;

class SettingsPanel : public vd::Component {
 public:
  void OnStarted() override;
  static void Describe(vd::Describer<SettingsPanel>& d);

  void SetShadows(bool on);
  bool shadows_on() const;

 private:
  void BindVolume(std::string_view row, std::string_view key);
  void ShowShadows();
};

}  // namespace vorlan
