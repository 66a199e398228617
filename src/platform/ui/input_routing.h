// Where the player's pointer and game controller land on the UI: the reference canvas in a window
// of any size, the button under a point, and the focus the d-pad moves. Plain functions over the
// scene tree and its layout, so headless tests reach them; the window only forwards its events.
#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/ui/ui.h"

namespace vd {

class Engine;
class SceneObject;

// Where the reference canvas sits in a window of some size: letterboxed, centred, scaled, with
// black bars beside it on the long side.
struct CanvasView {
  int x = 0;  // window pixels, from the left
  int y = 0;  // window pixels, from the bottom
  int width = 0;
  int height = 0;
  float scale = 1.0f;  // window pixels per canvas pixel

  static CanvasView Fit(int window_width, int window_height);
  // A window point (pixels from the top-left, as mice report them) on the canvas; a point on a
  // bar lands outside FullCanvas().
  glm::vec2 ToCanvas(float window_x, float window_y, int window_height) const;
};

// A pointer position in window units on the canvas. The drawable may hold more pixels than the
// window has units (a dense screen); the canvas is fitted to the drawable.
glm::vec2 PointerOnCanvas(glm::vec2 pointer, glm::ivec2 window_units, glm::ivec2 drawable_pixels);

// Every shown UI element with a LayoutRect, in drawing order (tree order, parents first), with its
// rectangle and the opacity of the UI groups above it.
void ForEachUiElement(
    const Engine& engine,
    const std::function<void(SceneObject&, const CanvasRect&, float alpha)>& visit);

// A player may press `button` on `object` now (it is shown when visited): interactable, and no
// UI group above it refuses.
bool Pressable(const Button& button, const SceneObject& object);

// The top-most shown, pressable button whose rectangle holds `point`, or null; a visible Image
// drawn above it (a panel, not a part of the button) takes the point. Nothing off the canvas is
// shown, so a point there hits nothing.
Button* ButtonAt(const Engine& engine, glm::vec2 point);

// Every button a player could press now, in drawing order: the order the focus moves in.
std::vector<Button*> PressableButtons(const Engine& engine);

// How the pointer touches the UI this frame, for the buttons' looks.
struct PointerLook {
  const Button* hovered = nullptr;
  const Button* pressed = nullptr;
};

// The window's pointer and focus on the buttons. Mouse and touch: a button is pressed when the
// pointer goes down and back up on it. Game controller: the focus steps through the pressable
// buttons in drawing order, wrapping at either end, and presses the focused one. Presses run at
// the input step of the next frame, as every other input does.
class UiInputRouter {
 public:
  // `point`s are on the canvas (PointerOnCanvas).
  void PointerMoved(const Engine& engine, glm::vec2 point);
  void PointerDown(const Engine& engine, glm::vec2 point);
  void PointerUp(Engine& engine, glm::vec2 point);

  // `by` buttons on (negative: back); from no focus, forwards starts at the first, back at the
  // last. Nothing to press: the focus stays.
  void MoveFocus(const Engine& engine, int by);
  void PressFocused(Engine& engine);

  Button* focused() const { return focused_.get(); }
  // The hovered button is the focused one while the controller was used last.
  PointerLook look() const;

 private:
  Ref<Button> hovered_;
  Ref<Button> pressed_;
  Ref<Button> focused_;
  bool controller_focus_ = false;
};

}  // namespace vd
