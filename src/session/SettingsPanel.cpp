/*
 * Binds the controls of a settings panel, found by path below the component's object, to integers
 * in the settings store. OnStarted attaches the open and close buttons, the volume rows and the
 * toggle rows, then writes the toggle labels. A change goes to the store first, and labels and
 * loaded screens take it from there. The listeners hold refs to the panel and its controls, and do
 * nothing once these are gone.
 */
#include "session/SettingsPanel.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/audio_settings.h"
#include "platform/services/settings_store.h"
#include "platform/ui/touch.h"
#include "platform/view/view.h"

namespace vorlan {
namespace {

vd::SettingsStore& Store(vd::Component& component) {
  return component.engine().Service<vd::SettingsStore>();
}

// Null when the child or its component is missing. The error is logged here, so callers just skip
// that control and the rest of the panel still works.
template <class T>
T* Control(vd::Component& owner, std::string_view path) {
  vd::SceneObject* found = owner.object().FindChild(path);
  T* control = found != nullptr ? found->Get<T>() : nullptr;
  if (control == nullptr)
    vd::Log::Error("SettingsPanel on " + owner.object().path() + ": no " + std::string(path) +
                   " with its " + vd::TypeOf<T>().name);
  return control;
}

}  // namespace

void SettingsPanel::Describe(vd::Describer<SettingsPanel>& d) {
  d.name("SettingsPanel");
}

void SettingsPanel::OnStarted() {
  vd::SceneObject* panel = object().FindChild("Panel");
  vd::Ref<vd::SceneObject> panel_ref = panel != nullptr ? panel->ref() : vd::Ref<vd::SceneObject>();
  if (auto* open = Control<vd::Button>(*this, "Open"))
    open->onClick.AddListener([panel_ref] {
      if (vd::SceneObject* shown = panel_ref.get())
        shown->SetShown(true);
    });
  if (auto* close = Control<vd::Button>(*this, "Panel/Close"))
    close->onClick.AddListener([panel_ref] {
      if (vd::SceneObject* shown = panel_ref.get())
        shown->SetShown(false);
    });
  BindVolume("Panel/Sound", vd::kSoundVolumeKey);
  BindVolume("Panel/Music", vd::kMusicVolumeKey);
  BindToggle("Panel/Shadows", &SettingsPanel::shadows_on, &SettingsPanel::SetShadows, "On", "Off");
  BindToggle("Panel/Camera", &SettingsPanel::far_view, &SettingsPanel::SetFarView, "Far", "Near");
  BindToggle("Panel/Touch", &SettingsPanel::mirrored_touch, &SettingsPanel::SetMirroredTouch,
             "Right", "Left");
  BindToggle("Panel/Auto Throttle", &SettingsPanel::auto_throttle, &SettingsPanel::SetAutoThrottle,
             "On", "Off");
  BindToggle("Panel/Ghosts", &SettingsPanel::ghosts_on, &SettingsPanel::SetGhosts, "On", "Off");
  // Has to follow the BindToggle calls, which fill the list it goes through.
  ShowToggles();
}

void SettingsPanel::BindToggle(std::string_view row, bool (SettingsPanel::*get)() const,
                               void (SettingsPanel::*set)(bool), const char* on,
                               const char* off) {
  const std::string base(row);
  // Recorded before the button is looked up, so a row without its button still has its label
  // written.
  toggles_.push_back(Toggle{base, get, on, off});
  const vd::Ref<SettingsPanel> self = RefAs<SettingsPanel>();
  if (auto* toggle = Control<vd::Button>(*this, base + "/Toggle"))
    toggle->onClick.AddListener([self, get, set] {
      if (SettingsPanel* me = self.get()) {
        (me->*set)(!(me->*get)());
        me->ShowToggles();
      }
    });
}

// Reads each state back through its getter, so a label shows what the store holds. A click on one
// row rewrites the labels of all of them.
void SettingsPanel::ShowToggles() {
  for (const Toggle& t : toggles_) {
    if (auto* label = Control<vd::TextLabel>(*this, t.row + "/Toggle/Label"))
      label->SetText((this->*t.get)() ? t.on : t.off);
  }
}

bool SettingsPanel::far_view() const {
  // Only a stored 1 means far; a missing key or another number reads as near.
  return engine().Service<vd::SettingsStore>().GetInt(kCameraViewKey, 0) == 1;
}

void SettingsPanel::SetFarView(bool far) {
  Store(*this).SetInt(kCameraViewKey, far ? 1 : 0);
  ApplyPlaySettings(engine());
}

bool SettingsPanel::mirrored_touch() const {
  return engine().Service<vd::SettingsStore>().GetInt(kTouchLayoutKey, 0) == 1;
}

void SettingsPanel::SetMirroredTouch(bool mirrored) {
  Store(*this).SetInt(kTouchLayoutKey, mirrored ? 1 : 0);
  ApplyPlaySettings(engine());
}

bool SettingsPanel::auto_throttle() const {
  return engine().Service<vd::SettingsStore>().GetInt(kAutoThrottleKey, 0) == 1;
}

void SettingsPanel::SetAutoThrottle(bool on) {
  Store(*this).SetInt(kAutoThrottleKey, on ? 1 : 0);
  ApplyPlaySettings(engine());
}

// Applies all three settings whichever one changed, so a new camera view also sets the
// auto-throttle controls back to their stored state. Objects that are hidden for now are included.
void ApplyPlaySettings(vd::Engine& engine) {
  const vd::SettingsStore& store = engine.Service<vd::SettingsStore>();
  const bool far = store.GetInt(kCameraViewKey, 0) == 1;
  const bool mirrored = store.GetInt(kTouchLayoutKey, 0) == 1;
  const bool automatic = store.GetInt(kAutoThrottleKey, 0) == 1;
  for (const auto& root : engine.roots()) {
    for (vd::Camera* camera : root->GetAllInChildren<vd::Camera>(true))
      camera->SetFarView(far);
    for (vd::TouchPanel* panel : root->GetAllInChildren<vd::TouchPanel>(true))
      panel->SetMirrored(mirrored);
    for (vd::TouchControl* control : root->GetAllInChildren<vd::TouchControl>(true)) {
      if (control->role == vd::TouchRole::AutoThrottle)
        control->SetHeld(automatic);
    }
  }
}

void SettingsPanel::BindVolume(std::string_view row, std::string_view key) {
  const std::string base(row);
  vd::Slider* slider = Control<vd::Slider>(*this, base + "/Slider");
  if (slider == nullptr)
    return;
  const vd::Ref<vd::Slider> slider_ref = slider->RefAs<vd::Slider>();
  vd::TextLabel* found_value = Control<vd::TextLabel>(*this, base + "/Value");
  const vd::Ref<vd::TextLabel> value_ref =
      found_value != nullptr ? found_value->RefAs<vd::TextLabel>() : vd::Ref<vd::TextLabel>();
  // The listener below keeps this plain pointer, so the store must outlive the slider.
  vd::SettingsStore* store = &Store(*this);
  const std::string key_text(key);
  auto show = [slider_ref, value_ref] {
    const vd::Slider* bar = slider_ref.get();
    if (vd::TextLabel* label = value_ref.get(); label != nullptr && bar != nullptr)
      label->SetText(std::to_string(static_cast<int>(std::lround(bar->value))));
  };
  // The range comes first because Clamp depends on it: a stored 130 starts at 100, as does a
  // missing key. The value is assigned before the listener is added, so opening the screen writes
  // nothing to the store.
  slider->min = 0.0f;
  slider->max = 100.0f;
  slider->value = slider->Clamp(static_cast<float>(store->GetInt(key_text, 100)));
  show();
  slider->onValueChanged.AddListener([slider_ref, store, key_text, show] {
    const vd::Slider* bar = slider_ref.get();
    if (bar == nullptr)
      return;
    // Rounded as in the label, so both agree: 62.5 is stored and shown as 63.
    store->SetInt(key_text, static_cast<int>(std::lround(bar->value)));
    // Takes its values from the store, so the new one must already be written.
    vd::ApplyAudioSettings(*store);
    show();
  });
  for (const auto& [name, step] : {std::pair{"/Down", -kVolumeStep}, std::pair{"/Up", kVolumeStep}}) {
    // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
    const int by = step;
    if (auto* button = Control<vd::Button>(*this, base + name))
      button->onClick.AddListener([slider_ref, by] {
        // The button only moves the slider; storing and applying are left to the listener above.
        // With a step of 10, Up at 75 asks for 85.
        if (vd::Slider* bar = slider_ref.get())
          bar->SetValue(bar->value + static_cast<float>(by));
      });
  }
}

bool SettingsPanel::shadows_on() const {
  // Anything above 0 counts as on, but SetShadows writes kShadowsOn: a stored 1 reads as on and
  // becomes 2 once switched off and on again.
  return engine().Service<vd::SettingsStore>().GetInt(kShadowsKey, kShadowsOn) > 0;
}

void SettingsPanel::SetShadows(bool on) {
  Store(*this).SetInt(kShadowsKey, on ? kShadowsOn : 0);
}

bool SettingsPanel::ghosts_on() const {
  // On when nothing is stored, unlike the camera, touch and throttle settings, which default to 0.
  return engine().Service<vd::SettingsStore>().GetInt(kGhostsKey, 1) > 0;
}

void SettingsPanel::SetGhosts(bool on) {
  Store(*this).SetInt(kGhostsKey, on ? 1 : 0);
}

}  // namespace vorlan
