/*
 * Turns fingers on the canvas into held controls and sums those up as vehicle input. A finger
 * going down is matched to a control by TouchControlAt; the router then keeps a finger-to-control
 * map that moves and lifts update, and Drive reads that map afresh on each call. Auto-throttle
 * differs: its state lives in the control's held flag, which outlasts the finger. The map holds
 * Refs, so a control that is gone reads as null and is passed over.
 */
#include "platform/ui/touch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/input_routing.h"

namespace vd {

// --- the controls ---

void TouchControl::SetHeld(bool held) {
  // Without this return a repeated hold would save heldColor as the rest colour, and the control
  // would stay lit after its release.
  if (held == held_)
    return;
  Image* image = object().Get<Image>();
  // Saved at each hold rather than once, so a colour changed between holds is the one that comes
  // back.
  if (held && image != nullptr)
    rest_color_ = image->color;
  if (image != nullptr)
    image->color = held ? heldColor : rest_color_;
  held_ = held;
}

void TouchControl::Describe(Describer<TouchControl>& d) {
  d.name("TouchControl")
      .field("role", &TouchControl::role)
      .field("key", &TouchControl::key)
      .field("heldColor", &TouchControl::heldColor);
}

void TouchPanel::OnFrame() {
  const bool wanted = engine().options().platform == PlatformKind::Android ||
                      engine().Service<Input>().touch_seen();
  for (const auto& child : object().children()) {
    // Compares the child's own flag, not its visibility in the hierarchy, so SetShown is called
    // only on a real change.
    if (child->shown_self() != wanted)
      child->SetShown(wanted);
  }
}

void TouchPanel::SetMirrored(bool mirrored) {
  if (mirrored == mirrored_)
    return;
  mirrored_ = mirrored;
  const LayoutRect* own = object().Get<LayoutRect>();
  const CanvasRect area = own != nullptr ? own->Rect() : FullCanvas();
  const float middle = area.center().x;
  // The controls of each half move together to the other half, as a block: what was left of
  // what stays so (Left before Right), and mirroring twice puts every control back.
  struct Half {
    float min = 0.0f, max = 0.0f;
    bool any = false;
  } halves[2];
  // Every child is measured before one moves, because the shift needs the finished bounds of its
  // half.
  std::vector<std::pair<LayoutRect*, int>> moved;
  for (const auto& child : object().children()) {
    LayoutRect* rect = child->Get<LayoutRect>();
    if (rect == nullptr)
      continue;
    const CanvasRect at = rect->Rect();
    const int side = at.center().x < middle ? 0 : 1;
    Half& half = halves[side];
    half.min = half.any ? std::min(half.min, at.min.x) : at.min.x;
    half.max = half.any ? std::max(half.max, at.max().x) : at.max().x;
    half.any = true;
    moved.emplace_back(rect, side);
  }
  for (const auto& [rect, side] : moved) {
    const Half& half = halves[side];
    // Reflecting a block min..max about the middle gives 2 * middle - max .. 2 * middle - min, a
    // shift of 2 * middle - max - min. With the middle at 640, a block at 40..300 shifts by 940 to
    // 980..1240; mirrored again it shifts by -940, back to 40..300.
    rect->anchoredPosition.x += 2.0f * middle - half.max - half.min;
  }
}

void TouchPanel::Describe(Describer<TouchPanel>& d) { d.name("TouchPanel"); }

namespace {

bool IsWithin(const SceneObject& object, const SceneObject& ancestor) {
  // The walk starts at the object itself, so a control's own picture counts as part of it.
  for (const SceneObject* at = &object; at != nullptr; at = at->parent()) {
    if (at == &ancestor)
      return true;
  }
  return false;
}

}  // namespace

TouchControl* TouchControlAt(const Engine& engine, glm::vec2 point) {
  if (!FullCanvas().Contains(point))
    return nullptr;
  TouchControl* found = nullptr;
  ForEachUiElement(engine, [&](SceneObject& object, const CanvasRect& rect, float alpha) {
    if (!rect.Contains(point))
      return;
    // Later in the drawing order is on top: a button, or a visible picture (a panel) that is not
    // part of the control, takes the point.
    const Image* image = object.Get<Image>();
    const bool covers = (image != nullptr && alpha * image->color.a > 0.0f &&
                         (found == nullptr || !IsWithin(object, found->object()))) ||
                        (object.Get<Button>() != nullptr && Pressable(*object.Get<Button>(), object));
    // Cleared before the control check below, so an object with both a picture and a control
    // covers what lies under it and then becomes the find itself. A control that refuses
    // interaction but has a visible picture still blocks those beneath.
    if (covers)
      found = nullptr;
    if (TouchControl* control = object.Get<TouchControl>();
        control != nullptr && UIGroup::AllowsInteraction(object))
      found = control;
  });
  return found;
}

// --- the router ---

void TouchRouter::Hold(FingerId finger, TouchControl* control) {
  fingers_[finger] = control->RefAs<TouchControl>();
  control->SetHeld(true);
}

void TouchRouter::Release(FingerId finger) {
  const auto at = fingers_.find(finger);
  if (at == fingers_.end())
    return;
  TouchControl* control = at->second.get();
  // Erased before the search below, or this finger would count as still resting on the control.
  fingers_.erase(at);
  if (control == nullptr || control->role == TouchRole::AutoThrottle)
    return;
  // Another finger may still rest on it.
  const bool still = std::any_of(fingers_.begin(), fingers_.end(),
                                 [&](const auto& entry) { return entry.second.get() == control; });
  if (!still)
    control->SetHeld(false);
}

bool TouchRouter::FingerDown(const Engine& engine, FingerId finger, glm::vec2 point) {
  Release(finger);  // a finger that went down twice (a lost up) holds only its latest
  TouchControl* control = TouchControlAt(engine, point);
  if (control == nullptr)
    return false;
  if (control->role == TouchRole::AutoThrottle) {
    // tracked, so its lift is not taken as a click elsewhere
    fingers_[finger] = control->RefAs<TouchControl>();
    // Toggled through SetHeld directly, not Hold; Release leaves this role alone, so the state
    // stays after the finger lifts.
    control->SetHeld(!control->held());
    return true;
  }
  Hold(finger, control);
  return true;
}

bool TouchRouter::FingerMoved(const Engine& engine, FingerId finger, glm::vec2 point) {
  const auto at = fingers_.find(finger);
  if (at == fingers_.end())
    return false;
  TouchControl* now = at->second.get();
  if (now != nullptr && now->role == TouchRole::AutoThrottle)
    return true;  // a tap toggles; sliding off it changes nothing
  TouchControl* under = TouchControlAt(engine, point);
  // Also true when both are null: the finger slid about without reaching a control.
  if (under == now)
    return true;
  // This erases the finger's entry and makes `at` invalid, so both branches below must store the
  // finger again for its lift to be recognised in FingerUp.
  Release(finger);
  if (under != nullptr && under->role != TouchRole::AutoThrottle)
    Hold(finger, under);
  else
    fingers_[finger] = Ref<TouchControl>();  // still this router's finger, holding nothing
  return true;
}

bool TouchRouter::FingerUp(FingerId finger) {
  if (!fingers_.contains(finger))
    return false;
  Release(finger);
  return true;
}

bool TouchRouter::AutoThrottle(const Engine& engine) {
  for (const auto& root : engine.roots()) {
    for (const TouchControl* control : root->GetAllInChildren<TouchControl>(false)) {
      if (control->role == TouchRole::AutoThrottle && control->held())
        return true;
    }
  }
  return false;
}

TouchDrive TouchRouter::Drive(const Engine& engine) const {
  bool left = false, right = false, forward = false, back = false;
  TouchDrive drive;
  // Goes by fingers, not by held flags. A control hidden under a resting finger stops counting,
  // but its entry stays, so it counts again once shown.
  for (const auto& [finger, ref] : fingers_) {
    const TouchControl* control = ref.get();
    if (control == nullptr || !control->object().shown() ||
        !UIGroup::AllowsInteraction(control->object()))
      continue;
    switch (control->role) {
      case TouchRole::Left:
        left = true;
        break;
      case TouchRole::Right:
        right = true;
        break;
      case TouchRole::Throttle:
        forward = true;
        break;
      case TouchRole::Brake:
        back = true;
        break;
      case TouchRole::AutoThrottle:
        break;
      case TouchRole::Key:
        drive.keys.insert(control->key);
        break;
    }
  }
  const bool auto_on = AutoThrottle(engine);
  // Left and right together cancel out to 0.
  drive.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  // The brake wins over both the throttle control and auto-throttle: with all three on, the result
  // is -1.
  drive.throttle = back ? -1.0f : (forward || auto_on ? 1.0f : 0.0f);
  return drive;
}

}  // namespace vd
