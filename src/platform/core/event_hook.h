// Event hooks: an ordered list of callbacks. Persistent entries are authored with the content
// (target object, component type, operation, at most one argument) and bound by name through the
// reflection when invoked; runtime listeners are added by code. Invoking runs the persistent
// entries in order, then the listeners in the order they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/listener_list.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"

namespace vd {

class SceneObject;

struct HookEntry {
  Ref<SceneObject> target;
  std::string component;  // type name, as described
  std::string operation;
  HookArg argument;
};

class EventHook {
 public:
  using ListenerId = ListenerList<>::Id;

  std::vector<HookEntry> entries;

  ListenerId AddListener(std::function<void()> listener) {
    return listeners_.Add(std::move(listener));
  }
  void RemoveListener(ListenerId id) { listeners_.Remove(id); }
  void RemoveAllListeners() { listeners_.Clear(); }
  std::size_t listener_count() const { return listeners_.size(); }

  // An entry whose target is gone, whose component or operation cannot be found, or whose
  // argument does not fit is skipped with an error line; the rest still run. While the screen
  // unloads, an entry whose target went with it is skipped without one.
  void Invoke() const;

 private:
  ListenerList<> listeners_;
};

// Runs one persistent entry; false (with an error line) when it could not.
bool InvokeHookEntry(const HookEntry& entry);

// Authored as a list of entries:
//   [{"target": "Canvas/Menu", "component": "MainMenu", "operation": "Play", "argument": 2}]
// Reading checks that the target has a component of that type with that operation and that the
// argument fits it. Runtime listeners are not part of the text.
template <>
struct Codec<EventHook> {
  static Json Write(const EventHook& hook);
  static ReadError Read(const Json& json, EventHook& out, ReadContext* context);
};

}  // namespace vd
