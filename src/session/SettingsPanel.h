// The settings panel of the menu and the pause panel (template UI/Settings Panel): sound and
// music volume (0..100, applied at once), shadows on or off (read by the window at start, so
// they change at the next start) and ghosts on or off (from the next drive). Every change goes to the settings store, so it survives a
// restart. The component sits on the template's root and finds its controls by name:
// "Open", "Panel", "Panel/Close", "Panel/Sound|Music/Slider|Value|Down|Up",
// "Panel/Shadows/Toggle" and "Panel/Ghosts/Toggle" with their "Label".
#pragma once

#include <string_view>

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

class SettingsPanel : public vd::Component {
 public:
  void OnStarted() override;
  static void Describe(vd::Describer<SettingsPanel>& d);


 private:
  void BindVolume(std::string_view row, std::string_view key);
  // "ROW/Toggle" switches the key between 0 and `on_value` (its value when unset), its "Label"
  // reading "On" or "Off".
  void BindToggle(std::string_view row, std::string_view key, int on_value);
};

}  // namespace vorlan
