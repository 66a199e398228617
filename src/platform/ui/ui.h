// ui/: UI elements and key state.
//
// UI elements are components like any other: labels, pictures, sliders and buttons live on scene
// objects, and a LayoutRect places them on the reference canvas. Headless runs draw nothing; the
// state here is what the window renderer, mouse hit-testing and the playtest script read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"

namespace vd {

class SceneObject;

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static void Describe(Describer<Color>& d);
  friend bool operator==(const Color&, const Color&) = default;
};

// Where a text label's lines sit in its rectangle, and to which side they line up.
VD_NAMED_ENUM(TextAlignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom,
              BottomRight)

// The point of the label's rectangle the text block is pinned to, as fractions of its size from
// the bottom-left corner (the same point of the text block sits there): Top is (0.5, 1).
glm::vec2 AlignmentPoint(TextAlignment alignment);

class TextLabel : public Component {
 public:
  std::string text;
  Color color;
  float size = 24.0f;
  TextAlignment alignment = TextAlignment::Center;
  // Drawn round the glyphs, `size` / 16 canvas px wide (at most 2.5), so the text reads over anything behind it
  // (a level, a picture); alpha 0 draws none.
  Color outline{0.0f, 0.0f, 0.0f, 0.85f};

  void SetText(std::string value) { text = std::move(value); }

  static void Describe(Describer<TextLabel>& d);
};

class Image : public Component {
 public:
  AssetPath picture;
  Color color;

  static void Describe(Describer<Image>& d);
};

// A picture made at run time (a minimap's map), drawn over its object's rectangle tinted by
// `color`: `width` × `height` pixels, rows from the top, 4 bytes (RGBA) a pixel.
class PixelImage : public Component {
 public:
  Color color;

  // False, and nothing changes, when `rgba` does not hold width × height pixels.
  bool SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  // New at every SetPixels and never the same for two images (0 before the first): what a
  // renderer keeps its copy of the pixels by.
  std::uint64_t revision() const { return revision_; }

  static void Describe(Describer<PixelImage>& d);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t revision_ = 0;
};

// A picture shown in part, as a bar that fills up. `fill` stays within 0..1: SetFill clamps, and a
// configured value out of range is clamped when the component is created.
class FillImage : public Component {
 public:
  AssetPath picture;
  Color color;
  float fill = 1.0f;

  void SetFill(float value) { fill = ClampFill(value); }
  // NaN counts as empty.
  static float ClampFill(float value);

  void OnCreated() override { fill = ClampFill(fill); }

  static void Describe(Describer<FillImage>& d);
};

// `value` stays between min and max. When min > max the two are taken the other way round, so a
// slider authored backwards still has a range. A configured value out of range is clamped when the
// component is created, without notifying.
class Slider : public Component {
 public:
  float min = 0.0f;
  float max = 1.0f;
  float value = 0.0f;
  // Runtime listeners, told after SetValue changed the value (read `value` for the new one).
  EventHook onValueChanged;

  void SetValue(float new_value);
  // NaN goes to the low end.
  float Clamp(float candidate) const;

  void OnCreated() override { value = Clamp(value); }

  static void Describe(Describer<Slider>& d);
};

class Button : public Component {
 public:
  bool interactable = true;
  EventHook onClick;
  // Sounded as it fires, on the sound channel; heard during the audio pause too (a pause panel's
  // buttons click). Empty: silent.
  AssetPath clickSound;

  // Presses it as a player would: fires onClick only when the button is shown in the hierarchy,
  // interactable, and no UIGroup on its object or an ancestor refuses interaction. Tells whether
  // it fired, so a scripted click that did nothing can be reported.
  bool Press();
  void Click() { Press(); }

  static void Describe(Describer<Button>& d);
};

class UIGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;

  // False when `object` or one of its ancestors carries a UIGroup that is not interactable.
  static bool AllowsInteraction(const SceneObject& object);

  static void Describe(Describer<UIGroup>& d);
};

// The reference canvas every layout is worked out on; the window scales it to fit.
inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

// A rectangle in canvas pixels, origin at the bottom-left corner.
struct CanvasRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  // Edges on the low side are inside, on the high side outside, so neighbours never both claim a
  // point.
  bool Contains(glm::vec2 point) const;
};

CanvasRect FullCanvas();

// Places a UI element relative to its parent's rectangle (the nearest ancestor object with a
// LayoutRect, else the whole canvas). The anchors mark two points of the parent as fractions of its
// size; `size` is added to the span between them, so with both anchors at one point it is the plain
// size and with stretched anchors it grows or shrinks the stretched area. `pivot` is the point of
// this rectangle, as fractions of its size, that sits at `anchoredPosition` from the anchors'
// reference point. Object placement (position, scale) plays no part.
class LayoutRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 size{100.0f, 100.0f};

  // This rectangle within `parent`.
  CanvasRect PlaceIn(const CanvasRect& parent) const;
  // This rectangle on the canvas, through the chain of LayoutRects above it.
  CanvasRect Rect() const;

  static void Describe(Describer<LayoutRect>& d);
};

// Lines up the shown children of its object in a grid, left to right and then downwards from the
// top-left corner of its rectangle, in tree order: each child's LayoutRect gets `cellSize` and its
// cell's place. Lists that content fills at run time (levels, modes, inventory) use it, so their
// entries never stack. `columns` 0: as many as fit the width of the object's rectangle.
class GridLayout : public Component {
 public:
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{10.0f, 10.0f};
  int columns = 0;

  // Places the children now; the engine also does it every frame (entries come and go).
  void Arrange();
  void OnStarted() override { Arrange(); }
  void OnFrame() override { Arrange(); }

  static void Describe(Describer<GridLayout>& d);
};

// Adds the UI element types to TypeRegistry::Global(), for content to name; calling it again
// changes nothing.
void RegisterUiTypes();

}  // namespace vd
