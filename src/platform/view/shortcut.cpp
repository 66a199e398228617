/*
 * Lets a key stand in for a click: on the frame `key` goes down the object's Button is pressed,
 * and without a Button nothing happens.
 */
#include "platform/view/shortcut.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace vd {

void ButtonShortcut::OnFrame() {
  if (!engine().Service<Input>().Pressed(key))
    return;
  if (Button* button = object().Get<Button>())
    button->Press();
}

void ButtonShortcut::Describe(Describer<ButtonShortcut>& d) {
  d.name("ButtonShortcut").field("key", &ButtonShortcut::key);
}

}  // namespace vd
