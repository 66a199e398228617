/*
 * Translates keyboard scancodes into the game's keys, and held keys plus an optional controller
 * into one driving request. DriveInputOf keeps no state: it builds the request afresh on each
 * call, from the keys first and then the controller on top, so a released control simply no longer
 * counts.
 */
#include "platform/desktop/controls.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {

// Stick and trigger travel below this counts as rest.
constexpr float kDeadZone = 0.15f;

// Dividing by 32767 puts the lowest value, -32768, just past -1, hence the clamp. Travel is not
// rescaled after the dead zone: 4915 gives 0, while 4916 gives about 0.15 at once.
float Axis(Sint16 value) {
  const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  return std::abs(v) < kDeadZone ? 0.0f : v;
}

}  // namespace

// Scancodes name a key's position rather than its letter, so W A S D keep their places on other
// keyboard layouts. Several codes may share one Key, as Return and the keypad's Enter do.
std::optional<Key> KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_P:
      return Key::P;
    case SDL_SCANCODE_R:
      return Key::R;
    case SDL_SCANCODE_Q:
      return Key::Q;
    case SDL_SCANCODE_E:
      return Key::E;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_N:
      return Key::N;
    case SDL_SCANCODE_C:
      return Key::C;
    case SDL_SCANCODE_F:
      return Key::F;
    default:
      return std::nullopt;
  }
}

DriveInput DriveInputOf(const std::set<Key>& held, SDL_GameController* controller) {
  const auto down = [&](Key a, Key b) { return held.contains(a) || held.contains(b); };
  DriveInput want;
  // Opposite keys held together cancel to 0, and an arrow held along with its letter still counts
  // once.
  want.throttle = (down(Key::Up, Key::W) ? 1.0f : 0.0f) - (down(Key::Down, Key::S) ? 1.0f : 0.0f);
  want.steer = (down(Key::Right, Key::D) ? 1.0f : 0.0f) - (down(Key::Left, Key::A) ? 1.0f : 0.0f);
  want.brake = held.contains(Key::Space) ? 1.0f : 0.0f;
  want.handbrake = held.contains(Key::LeftShift);
  if (controller != nullptr) {
    // Negative readings are cut off, so that one trigger cannot act as the other.
    const float forward = std::max(
        Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), 0.0f);
    const float back = std::max(
        Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)), 0.0f);
    // Keys and triggers add up before the clamp: Up with a half-pulled right trigger is 1.5, cut
    // to 1, while Up with a full left trigger is 0.
    want.throttle = std::clamp(want.throttle + forward - back, -1.0f, 1.0f);
    want.steer = std::clamp(
        want.steer + Axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX)),
        -1.0f, 1.0f);
    // The buttons only switch things on, so a brake or handbrake held on the keyboard stays on
    // when the controller's button is up.
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_X) != 0)
      want.brake = 1.0f;
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_Y) != 0)
      want.handbrake = true;
  }
  return want;
}

}  // namespace vd
