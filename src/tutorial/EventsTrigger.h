// Fires one configured hook a fixed delay of game time after its object is shown, and another
// the moment it is hidden. Hiding it before the delay is over drops that showing's first hook.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace vorlan {

class EventsTrigger : public vd::Component {
 public:
  float enableDelay = 2.0f;  // seconds of scaled game time
  vd::EventHook enableEvent;
  vd::EventHook disableEvent;

  void OnShown() override;
  void OnHidden() override;
  static void Describe(vd::Describer<EventsTrigger>& d);

 private:
  vd::Routine EnableDelayinvoke();
};

}  // namespace vorlan
