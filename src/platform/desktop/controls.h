// The window's keys and game controller in the game's terms: keys for the engine's Input, and what
// they ask of the played vehicle.
#pragma once

#include <optional>
#include <set>

#include <SDL.h>

#include "platform/ui/input.h"

namespace vd {

// The game's key for a key of the keyboard, if it has one.
std::optional<Key> KeyOf(SDL_Scancode code);

// What the player asks of the played vehicle.
struct DriveInput {
  float throttle = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  bool handbrake = false;
  friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

// The arrows or W A S D, Space (brake) and Left Shift (handbrake) among the `held` keys, with the
// controller's triggers, left stick, X (brake) and Y (handbrake) added when one is connected
// (`controller` may be null).
DriveInput DriveInputOf(const std::set<Key>& held, SDL_GameController* controller);

}  // namespace vd
