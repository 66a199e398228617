// Turns its object about its own +Y axis while shown, on game time: a vehicle on the selection
// screen's stand.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace vorlan {

class Turntable : public vd::Component {
 public:
  float degreesPerSecond = 30.0f;  // positive turns +Z towards +X, seen from above anticlockwise

  void OnFrame() override;
  static void Describe(vd::Describer<Turntable>& d);
};

}  // namespace vorlan
