#include "session/SettingsPanel.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/audio_settings.h"
#include "platform/services/settings_store.h"

namespace vorlan {
namespace {

vd::SettingsStore& Store(vd::Component& component) {
  return component.engine().Service<vd::SettingsStore>();
}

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
  BindToggle("Panel/Shadows", kShadowsKey, kShadowsOn);
  BindToggle("Panel/Ghosts", kGhostsKey, 1);
}

void SettingsPanel::BindToggle(std::string_view row, std::string_view key, int on_value) {
  const std::string base(row);
  vd::TextLabel* found = Control<vd::TextLabel>(*this, base + "/Toggle/Label");
  const vd::Ref<vd::TextLabel> label =
      found != nullptr ? found->RefAs<vd::TextLabel>() : vd::Ref<vd::TextLabel>();
  vd::SettingsStore* store = &Store(*this);
  const std::string key_text(key);
  auto show = [label, store, key_text, on_value] {
    if (vd::TextLabel* text = label.get())
      text->SetText(store->GetInt(key_text, on_value) > 0 ? "On" : "Off");
  };
  show();
  if (auto* toggle = Control<vd::Button>(*this, base + "/Toggle"))
    toggle->onClick.AddListener([store, key_text, on_value, show] {
      store->SetInt(key_text, store->GetInt(key_text, on_value) > 0 ? 0 : on_value);
      show();
    });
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
  vd::SettingsStore* store = &Store(*this);
  const std::string key_text(key);
  auto show = [slider_ref, value_ref] {
    const vd::Slider* bar = slider_ref.get();
    if (vd::TextLabel* label = value_ref.get(); label != nullptr && bar != nullptr)
      label->SetText(std::to_string(static_cast<int>(std::lround(bar->value))));
  };
  slider->min = 0.0f;
  slider->max = 100.0f;
  slider->value = slider->Clamp(static_cast<float>(store->GetInt(key_text, 100)));
  show();
  slider->onValueChanged.AddListener([slider_ref, store, key_text, show] {
    const vd::Slider* bar = slider_ref.get();
    if (bar == nullptr)
      return;
    store->SetInt(key_text, static_cast<int>(std::lround(bar->value)));
    vd::ApplyAudioSettings(*store);
    show();
  });
  for (const auto& [name, step] : {std::pair{"/Down", -kVolumeStep}, std::pair{"/Up", kVolumeStep}}) {
    const int by = step;
    if (auto* button = Control<vd::Button>(*this, base + name))
      button->onClick.AddListener([slider_ref, by] {
        if (vd::Slider* bar = slider_ref.get())
          bar->SetValue(bar->value + static_cast<float>(by));
      });
  }
}

}  // namespace vorlan
