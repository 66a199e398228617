/*
 * Maps window points onto the letterboxed canvas, finds the buttons there and turns pointer and
 * focus events into presses. Hit testing and focus order share one walk of the scene tree, so both
 * see the same shown elements in the same order. The router remembers buttons as Refs between
 * events and hands each press to PlayerInput instead of running it on the spot.
 */
#include "platform/ui/input_routing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/player_input.h"

namespace vd {

// --- the canvas in the window ---

CanvasView CanvasView::Fit(int window_width, int window_height) {
  CanvasView view;
  // A size of zero or less counts as 1, which keeps the scale above 0 for the division in
  // ToCanvas.
  const float w = static_cast<float>(std::max(window_width, 1));
  const float h = static_cast<float>(std::max(window_height, 1));
  // The smaller ratio lets the canvas fit both ways; the length left over on the other axis is
  // halved into bars.
  view.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
  view.width = static_cast<int>(std::lround(kCanvasWidth * view.scale));
  view.height = static_cast<int>(std::lround(kCanvasHeight * view.scale));
  view.x = (std::max(window_width, 1) - view.width) / 2;
  view.y = (std::max(window_height, 1) - view.height) / 2;
  return view;
}

glm::vec2 CanvasView::ToCanvas(float window_x, float window_y, int window_height) const {
  // Mice count y downwards, the canvas upwards. The height must be the one given to Fit, or the
  // flip is off.
  const float from_bottom = static_cast<float>(window_height) - window_y;
  return {(window_x - static_cast<float>(x)) / scale,
          (from_bottom - static_cast<float>(y)) / scale};
}

glm::vec2 PointerOnCanvas(glm::vec2 pointer, glm::ivec2 window_units, glm::ivec2 drawable_pixels) {
  // With 1600 pixels over 800 units the factor is 2, so a pointer at 100 is pixel 200. Zero units
  // give 1 instead of a division by zero.
  const auto per_unit = [](int pixels, int units) {
    return units > 0 ? static_cast<float>(pixels) / static_cast<float>(units) : 1.0f;
  };
  const float sx = per_unit(drawable_pixels.x, window_units.x);
  const float sy = per_unit(drawable_pixels.y, window_units.y);
  return CanvasView::Fit(drawable_pixels.x, drawable_pixels.y)
      .ToCanvas(pointer.x * sx, pointer.y * sy, drawable_pixels.y);
}

// --- the UI tree ---

namespace {

void VisitUi(SceneObject& object, float alpha,
             const std::function<void(SceneObject&, const CanvasRect&, float)>& visit) {
  // Leaving here skips the children too, so hiding a parent hides its whole subtree.
  if (!object.shown())
    return;
  // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. A non-finite alpha counts as 1, since
  // clamp would let NaN through.
  if (const UIGroup* group = object.Get<UIGroup>())
    alpha *= std::clamp(std::isfinite(group->alpha) ? group->alpha : 1.0f, 0.0f, 1.0f);
  if (const LayoutRect* layout = object.Get<LayoutRect>())
    visit(object, layout->Rect(), alpha);
  // By index: a visitor never changes the tree, but stay safe against a child list that grows.
  for (std::size_t i = 0; i < object.children().size(); ++i)
    VisitUi(*object.children()[i], alpha, visit);
}

Ref<Button> RefTo(Button* button) {
  return button != nullptr ? button->RefAs<Button>() : Ref<Button>();
}

// Runs a button's press at an input step (the next free one), if it is still there then.
void PostPress(Engine& engine, Button& button) {
  engine.Service<PlayerInput>().Press(button);
}

}  // namespace

void ForEachUiElement(
    const Engine& engine,
    const std::function<void(SceneObject&, const CanvasRect&, float alpha)>& visit) {
  for (std::size_t i = 0; i < engine.roots().size(); ++i)
    VisitUi(*engine.roots()[i], 1.0f, visit);
}

bool Pressable(const Button& button, const SceneObject& object) {
  return button.interactable && UIGroup::AllowsInteraction(object);
}

Button* ButtonAt(const Engine& engine, glm::vec2 point) {
  if (!FullCanvas().Contains(point))
    return nullptr;
  Button* found = nullptr;
  // The walk runs to its end because a later hit replaces an earlier one. The cover test comes
  // before the button test, so a button with its own picture first hides what is beneath and then
  // takes the point.
  ForEachUiElement(engine, [&](SceneObject& object, const CanvasRect& rect, float alpha) {
    if (!rect.Contains(point))
      return;
    // Later in the drawing order is on top: a visible picture (a panel) that is not part of the
    // button found so far covers it.
    const Image* image = object.Get<Image>();
    if (image != nullptr && alpha * image->color.a > 0.0f && found != nullptr &&
        !found->object().IsAncestorOf(object) && &found->object() != &object)
      found = nullptr;
    Button* button = object.Get<Button>();
    if (button != nullptr && Pressable(*button, object))
      found = button;
  });
  return found;
}

std::vector<Button*> PressableButtons(const Engine& engine) {
  std::vector<Button*> found;
  ForEachUiElement(engine, [&](SceneObject& object, const CanvasRect&, float) {
    Button* button = object.Get<Button>();
    if (button != nullptr && Pressable(*button, object))
      found.push_back(button);
  });
  return found;
}

// --- the router ---

void UiInputRouter::PointerMoved(const Engine& engine, glm::vec2 point) {
  hovered_ = RefTo(ButtonAt(engine, point));
  controller_focus_ = false;
}

void UiInputRouter::PointerDown(const Engine& engine, glm::vec2 point) {
  pressed_ = RefTo(ButtonAt(engine, point));
}

void UiInputRouter::PointerUp(Engine& engine, glm::vec2 point) {
  // Tested afresh on release: a button covered or disabled since the press does not fire.
  Button* under = ButtonAt(engine, point);
  if (under != nullptr && under == pressed_.get())
    PostPress(engine, *under);
  pressed_ = Ref<Button>();
}

void UiInputRouter::MoveFocus(const Engine& engine, int by) {
  const std::vector<Button*> buttons = PressableButtons(engine);
  if (buttons.empty())
    return;
  const auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
  // A focused button that is no longer pressable is not found and counts as no focus. Starting at
  // -1, a step of 1 lands on 0; starting at 0, a step of -1 wraps to the last.
  int index = at == buttons.end() ? (by > 0 ? -1 : 0) : static_cast<int>(at - buttons.begin());
  const int n = static_cast<int>(buttons.size());
  // The remainder of a negative number is negative in C++, hence the added n: with 3 buttons, -1
  // becomes 2.
  index = ((index + by) % n + n) % n;
  focused_ = RefTo(buttons[static_cast<std::size_t>(index)]);
  controller_focus_ = true;
}

void UiInputRouter::PressFocused(Engine& engine) {
  if (Button* button = focused_.get())
    PostPress(engine, *button);
}

PointerLook UiInputRouter::look() const {
  PointerLook look;
  // Moving the pointer only clears the flag; the focus itself stays, and the next step continues
  // from it.
  look.hovered = controller_focus_ ? focused_.get() : hovered_.get();
  look.pressed = pressed_.get();
  return look;
}

}  // namespace vd
