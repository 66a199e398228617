// Key state: held keys, and the keys that went down or up in the current frame. Reached as
// engine.Service<Input>(); the window's backend and playtest scripts feed it.
#pragma once

#include <optional>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/named_enum.h"

namespace vd {

// Escape is also the back key of Android devices.
VD_NAMED_ENUM(Key, Escape, Return, Space, Up, Down, Left, Right, W, A, S, D, P, R, Q, E, Tab,
              Backspace, LeftShift, N, C, F)

class Input : public EngineService {
 public:
  Input() = default;
  explicit Input(Engine& /*engine*/) {}

  bool Held(Key key) const { return held_.contains(key); }
  bool Pressed(Key key) const { return pressed_.contains(key); }
  bool Released(Key key) const { return released_.contains(key); }

  void SetKey(Key key, bool down);
  // A finger has touched the screen in this run: touch controls show from then on.
  bool touch_seen() const { return touch_seen_; }
  void SetTouchSeen() { touch_seen_ = true; }
  // The keys that went down or up are forgotten at the end of each frame.
  void EndOfFrame() override;

 private:
  std::set<Key> held_;
  std::set<Key> pressed_;
  std::set<Key> released_;
  bool touch_seen_ = false;
};

}  // namespace vd
