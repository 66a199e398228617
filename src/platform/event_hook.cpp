/*
 * Calls everything attached to an event: first the entries, which name a target object, a
 * component and an operation, then the listeners added from code. Entries are resolved by name at
 * each call, so a target that has gone or does not match gives an error line instead of a failed
 * call.
 */
#include "event_hook.h"

#include "log.h"
#include "scene_object.h"

namespace vd {

EventHook::ListenerId EventHook::AddListener(std::function<void()> listener) {
  // Ids keep rising and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  const ListenerId id = next_id_++;
  listeners_.push_back(Listener{id, std::move(listener)});
  return id;
}

void EventHook::RemoveListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void EventHook::RemoveAllListeners() {
  listeners_.clear();
}

void EventHook::Invoke() const {
  // Copies, so that a callback may add or remove callbacks of this hook without upsetting the walk.
  const std::vector<HookEntry> entries_now = entries;
  const std::vector<Listener> listeners_now = listeners_;
  // The result is ignored: one broken entry does not stop the rest.
  for (const HookEntry& entry : entries_now)
    InvokeHookEntry(entry);
  for (const Listener& listener : listeners_now) {
    if (listener.call)
      listener.call();
  }
}

bool InvokeHookEntry(const HookEntry& entry) {
  const std::string what = entry.component + "." + entry.operation;
  SceneObject* target = entry.target.get();
  if (target == nullptr) {
    Log::Error("Event hook " + what + ": its target object is gone");
    return false;
  }
  Component* component = target->GetByTypeName(entry.component);
  if (component == nullptr) {
    Log::Error("Event hook " + what + ": no " + entry.component + " on " + target->path());
    return false;
  }
  const OpInfo* op = component->type().FindOp(entry.operation);
  // Looked up before the call so that a refusal by Call can be reported with the kind of argument
  // the operation wants.
  if (op == nullptr) {
    Log::Error("Event hook " + what + ": " + entry.component + " has no operation " +
               entry.operation);
    return false;
  }
  if (!component->type().Call(*component, entry.operation, entry.argument)) {
    Log::Error("Event hook " + what + ": argument of kind " +
               std::string(ArgKindName(KindOf(entry.argument))) + " does not fit (wants " +
               std::string(ArgKindName(op->arg)) + ")");
    return false;
  }
  return true;
}

}  // namespace vd
