/*
 * Queues player inputs with push_back and hands at most one to its target per StartOfFrame. Each
 * step tells the watcher the frame began, drops presses whose button is gone, then takes the front
 * entry, acts on it, and reports to the watcher and the caller's callback.
 */
#include "platform/ui/player_input.h"

#include <utility>

#include "platform/core/scene_object.h"

namespace vd {

void PlayerInput::Press(Button& button, std::function<void(bool)> done) {
  PlayerAction action;
  action.kind = PlayerAction::Kind::Press;
  action.path = button.object().path();
  queue_.push_back(Waiting{std::move(action), button.RefAs<Button>(), std::move(done)});
}

void PlayerInput::SetKey(Key key, bool down) {
  PlayerAction action;
  action.kind = PlayerAction::Kind::Key;
  action.key = key;
  action.down = down;
  queue_.push_back(Waiting{std::move(action), {}, {}});
}

void PlayerInput::SeeTouch() {
  PlayerAction action;
  action.kind = PlayerAction::Kind::TouchSeen;
  queue_.push_back(Waiting{std::move(action), {}, {}});
}

void PlayerInput::StartOfFrame() {
  if (watcher_ != nullptr)
    watcher_->FrameStarts(engine_);
  // A press of a button gone by now is no input: the next one takes its turn.
  while (!queue_.empty() && queue_.front().action.kind == PlayerAction::Kind::Press &&
         queue_.front().button.get() == nullptr) {
    // The callback runs while its entry is still at the front; one that queues more input only
    // appends, so pop_front still removes this entry.
    if (queue_.front().done)
      queue_.front().done(false);
    queue_.pop_front();
  }
  if (queue_.empty())
    return;
  // Taken off the queue before acting, so handlers that queue input or read waiting() no longer
  // see it.
  Waiting next = std::move(queue_.front());
  queue_.pop_front();
  bool did = true;
  switch (next.action.kind) {
    case PlayerAction::Kind::Press:
      did = next.button.get()->Press();
      break;
    case PlayerAction::Kind::Key:
      engine_.Service<Input>().SetKey(next.action.key, next.action.down);
      break;
    case PlayerAction::Kind::TouchSeen:
      engine_.Service<Input>().SetTouchSeen();
      break;
  }
  if (watcher_ != nullptr)
    watcher_->Took(engine_, next.action);
  if (next.done)
    next.done(did);
}

}  // namespace vd
