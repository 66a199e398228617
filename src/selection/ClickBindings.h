// The click listeners a selection screen added to its entries' buttons, so that a rebuild can
// take them off again: after any number of rebuilds one click acts once.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/event_hook.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace vorlan {

class ClickBindings {
 public:
  ClickBindings() = default;
  ClickBindings(const ClickBindings&) = delete;
  ClickBindings& operator=(const ClickBindings&) = delete;
  ~ClickBindings() { Clear(); }

  void Add(vd::Button& button, std::function<void()> listener) {
    bindings_.emplace_back(button.RefAs<vd::Button>(),
                           button.onClick.AddListener(std::move(listener)));
  }
  // The lock mark ("lock status", with a Button) over a locked entry takes the entry's clicks and
  // answers them (what opens the entry); an entry whose mark has no Button takes none.
  void AddLockAnswer(vd::SceneObject& entry, std::function<void()> answer) {
    vd::SceneObject* lock = entry.FindChild("lock status");
    if (vd::Button* button = lock != nullptr ? lock->Get<vd::Button>() : nullptr)
      Add(*button, std::move(answer));
  }
  // Removes every listener added here from the buttons that are still there.
  void Clear() {
    for (const auto& [button, id] : bindings_) {
      if (vd::Button* live = button.get())
        live->onClick.RemoveListener(id);
    }
    bindings_.clear();
  }

 private:
  std::vector<std::pair<vd::Ref<vd::Button>, vd::EventHook::ListenerId>> bindings_;
};

}  // namespace vorlan
