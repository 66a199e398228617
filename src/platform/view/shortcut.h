// A key that presses its object's Button, as a player's click would: P for pause, R to reset the
// car. Headless too: the key state comes from the window or from a script's `key down`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/input.h"

namespace vd {

class ButtonShortcut : public Component {
 public:
  Key key = Key::Return;

  // Presses the Button on this object in the frame the key goes down (only while shown, like
  // every press).
  void OnFrame() override;

  static void Describe(Describer<ButtonShortcut>& d);
};

}  // namespace vd
