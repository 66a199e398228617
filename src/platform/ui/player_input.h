// The player's discrete inputs, from the window, a playtest script or any other player: button
// presses, key changes and the first touch of a touch screen. Each is taken in at a frame's input
// step, one a frame in the order given (two in the same frame wait their turn), so a recording of
// them (script/script_recorder.h) can say at which frame each came, and a script replays them at
// those frames: `click` and `key` each run one frame.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"

namespace vd {

// What one input was, as a recording writes it.
struct PlayerAction {
  enum class Kind { Press, Key, TouchSeen };
  Kind kind = Kind::Press;
  std::string path;  // Press: the button's object
  Key key = Key::Escape;
  bool down = false;
};

// Told of every frame and every input the game takes, in order.
class PlayerInputWatcher {
 public:
  virtual ~PlayerInputWatcher() = default;
  // At the start of each frame's input step, before its input is taken.
  virtual void FrameStarts(Engine& engine) = 0;
  // An input taken in this frame (at most one a frame).
  virtual void Took(Engine& engine, const PlayerAction& action) = 0;
};

class PlayerInput : public EngineService {
 public:
  explicit PlayerInput(Engine& engine) : engine_(engine) {}

  // Presses `button` at an input step, if it is still there then; `done` learns whether it did
  // anything (a hidden or not interactable button does not).
  void Press(Button& button, std::function<void(bool)> done = {});
  void SetKey(Key key, bool down);
  void SeeTouch();

  // Inputs given and not yet taken.
  std::size_t waiting() const { return queue_.size(); }

  // One watcher at a time (a recorder); null for none.
  void SetWatcher(PlayerInputWatcher* watcher) { watcher_ = watcher; }

  void StartOfFrame() override;

 private:
  struct Waiting {
    PlayerAction action;
    Ref<Button> button;
    std::function<void(bool)> done;
  };

  Engine& engine_;
  std::deque<Waiting> queue_;
  PlayerInputWatcher* watcher_ = nullptr;
};

}  // namespace vd
