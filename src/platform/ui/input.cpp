/*
 * Turns key reports into held state and per-frame edges; a repeated down adds no second press.
 */
#include "platform/ui/input.h"

namespace vd {

void Input::SetKey(Key key, bool down) {
  if (down) {
    if (held_.insert(key).second)
      pressed_.insert(key);
  } else if (held_.erase(key) > 0) {
    released_.insert(key);
  }
}

void Input::EndOfFrame() {
  pressed_.clear();
  released_.clear();
}

}  // namespace vd
