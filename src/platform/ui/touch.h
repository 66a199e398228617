// On-screen driving controls for touch screens: buttons that act while a finger rests on them
// (steer left or right, throttle, brake, or hold a key such as a game's fire key) and a toggle for
// auto-throttle, several fingers at once.
// The controls are UI elements of the content; the router below turns fingers on them into
// vehicle input, which the window adds to the keyboard's and the pad's.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/named_enum.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"

namespace vd {

class Engine;

// Left and Right steer, Throttle drives forwards, Brake slows and then reverses (as the Down key
// does); AutoThrottle switches the throttle on and off with a tap; Key holds the control's `key`
// as a keyboard would.
VD_NAMED_ENUM(TouchRole, Left, Right, Throttle, Brake, AutoThrottle, Key)

// A control a finger holds. While held (or, for AutoThrottle, switched on: its held state is
// whether auto-throttle is on, so a setting may switch it too) the object's Image takes
// `heldColor`.
class TouchControl : public Component {
 public:
  TouchRole role = TouchRole::Throttle;
  Key key = Key::Space;  // the key a Key control holds
  Color heldColor{1.0f, 1.0f, 1.0f, 0.8f};

  bool held() const { return held_; }
  void SetHeld(bool held);

  static void Describe(Describer<TouchControl>& d);

 private:
  bool held_ = false;
  Color rest_color_;
};

// Shows its object's children when the run behaves as on a phone or once a touch has been seen
// (Input::touch_seen), and hides them otherwise. Mirrored, the controls of each half of the
// panel trade sides as a block (steering under the right thumb), for a left-handed player.
class TouchPanel : public Component {
 public:
  void OnFrame() override;
  void SetMirrored(bool mirrored);
  bool mirrored() const { return mirrored_; }

  static void Describe(Describer<TouchPanel>& d);

 private:
  bool mirrored_ = false;
};

// What the held controls ask of the played vehicle, each -1..1 (brake 0..1).
struct TouchDrive {
  float throttle = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  std::set<Key> keys;  // held by Key controls
  friend bool operator==(const TouchDrive&, const TouchDrive&) = default;
};

// The top-most shown control a player may touch whose rectangle holds `point` (on the canvas),
// or null; a Button or a visible Image drawn above it (a panel, not a part of the control) takes
// the point instead.
TouchControl* TouchControlAt(const Engine& engine, glm::vec2 point);

// Fingers on the touch controls, by the window's finger id. A finger that goes down on a control
// holds it until it lifts; sliding onto another hold control moves the hold there. A finger that
// lands elsewhere is not taken (the caller routes it to the buttons).
class TouchRouter {
 public:
  using FingerId = std::int64_t;

  // True when the finger landed on a control and is now tracked here.
  bool FingerDown(const Engine& engine, FingerId finger, glm::vec2 point);
  // Only tracked fingers move; false for one that is not.
  bool FingerMoved(const Engine& engine, FingerId finger, glm::vec2 point);
  // True when the finger was tracked here.
  bool FingerUp(FingerId finger);

  // Whether a shown AutoThrottle control of `engine` is switched on.
  static bool AutoThrottle(const Engine& engine);
  // The held controls that are still shown and pressable; auto-throttle adds full throttle
  // unless the brake is held.
  TouchDrive Drive(const Engine& engine) const;

 private:
  void Hold(FingerId finger, TouchControl* control);
  void Release(FingerId finger);

  std::map<FingerId, Ref<TouchControl>> fingers_;
};

}  // namespace vd
