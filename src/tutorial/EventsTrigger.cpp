/*
 * Ties two hooks to the showing and hiding of its object: OnShown starts a routine that waits
 * before firing, while OnHidden fires directly.
 */
#include "tutorial/EventsTrigger.h"

#include "platform/core/codec.h"

namespace vorlan {

void EventsTrigger::Describe(vd::Describer<EventsTrigger>& d) {
  d.name("EventsTrigger")
      .field("enableDelay", &EventsTrigger::enableDelay)
      .field("enableEvent", &EventsTrigger::enableEvent)
      .field("disableEvent", &EventsTrigger::disableEvent);
}

void EventsTrigger::OnShown() {
  StartRoutine(EnableDelayinvoke());
}

void EventsTrigger::OnHidden() {
  disableEvent.Invoke();
}

vd::Routine EventsTrigger::EnableDelayinvoke() {
  // The delay is read here, once per showing; a later change counts from the next showing.
  co_await vd::Seconds(enableDelay);
  enableEvent.Invoke();
}

}  // namespace vorlan
