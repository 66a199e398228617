/*
 * Holds the behaviour of the UI components: checked setters, button presses, and layout on the
 * reference canvas. Layout is worked out on demand: LayoutRect::Rect climbs to the nearest
 * ancestor with a LayoutRect, gets that one's rectangle the same way, and places itself within it,
 * so a changed field shows at the next call. GridLayout writes into its children's LayoutRects,
 * which then resolve by that same path. The Describe functions name the fields and operations for
 * reflection, and RegisterUiTypes enters the types in the global registry.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/scene_object.h"
#include "platform/ui/touch.h"

namespace vd {

void Color::Describe(Describer<Color>& d) {
  d.name("Color")
      .field("r", &Color::r)
      .field("g", &Color::g)
      .field("b", &Color::b)
      .field("a", &Color::a);
}

// Relies on the enum listing three columns per row, from the top row down. BottomRight is index 8,
// so column 2 and row 2, which gives (1, 0); Left is index 3, which gives (0, 0.5).
glm::vec2 AlignmentPoint(TextAlignment alignment) {
  const int index = static_cast<int>(alignment);
  const int column = index % 3;
  const int row = index / 3;  // 0 top, 1 middle, 2 bottom
  return {0.5f * static_cast<float>(column), 1.0f - 0.5f * static_cast<float>(row)};
}

void TextLabel::Describe(Describer<TextLabel>& d) {
  d.name("TextLabel")
      .field("text", &TextLabel::text)
      .field("color", &TextLabel::color)
      .field("size", &TextLabel::size)
      .field("alignment", &TextLabel::alignment)
      .field("outline", &TextLabel::outline)
      .op("SetText", &TextLabel::SetText);
}

bool PixelImage::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  // Negative sizes are refused first, since the cast to size_t would turn them into huge values.
  // Zero by zero with an empty buffer is accepted.
  if (width < 0 || height < 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    return false;
  // One counter shared by all images, raised before use, so the first revision is 1 and 0 stays
  // free to mean no pixels yet.
  static std::uint64_t last_revision = 0;
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  revision_ = ++last_revision;
  return true;
}

void PixelImage::Describe(Describer<PixelImage>& d) {
  d.name("PixelImage").field("color", &PixelImage::color);
}

void Image::Describe(Describer<Image>& d) {
  d.name("Image").field("picture", &Image::picture).field("color", &Image::color);
}

float FillImage::ClampFill(float value) {
  // std::clamp would pass NaN through, because every comparison with it is false.
  if (std::isnan(value))
    return 0.0f;
  return std::clamp(value, 0.0f, 1.0f);
}

void FillImage::Describe(Describer<FillImage>& d) {
  d.name("FillImage")
      .field("picture", &FillImage::picture)
      .field("color", &FillImage::color)
      .field("fill", &FillImage::fill)
      .range(0, 1)
      .op("SetFill", &FillImage::SetFill);
}

float Slider::Clamp(float candidate) const {
  // std::clamp needs low <= high, so the ends are sorted first: min 10 and max 0 give the range
  // 0..10.
  const float low = std::min(min, max);
  const float high = std::max(min, max);
  if (std::isnan(candidate))
    return low;
  return std::clamp(candidate, low, high);
}

void Slider::SetValue(float new_value) {
  const float clamped = Clamp(new_value);
  // An unchanged value does not notify, so a listener that sets the same value again does not
  // loop.
  if (clamped == value)
    return;
  value = clamped;
  onValueChanged.Invoke();
}

void Slider::Describe(Describer<Slider>& d) {
  d.name("Slider")
      .field("min", &Slider::min)
      .field("max", &Slider::max)
      .field("value", &Slider::value)
      .op("SetValue", &Slider::SetValue);
}

bool Button::Press() {
  if (!shown() || !interactable || !UIGroup::AllowsInteraction(object()))
    return false;
  // The sound has to start before onClick, since it reads this button's fields and its object's
  // path.
  if (!clickSound.file.empty()) {
    AudioPlay play;
    play.clip = clickSound.file;
    play.source_path = object().path();
    play.once = true;
    CurrentAudioBackend().Play(play);
  }
  // Nothing of this button is touched after the hook: a listener may destroy it.
  onClick.Invoke();
  return true;
}

void Button::Describe(Describer<Button>& d) {
  d.name("Button")
      .field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("clickSound", &Button::clickSound)
      .op("Click", &Button::Click);
}

bool UIGroup::AllowsInteraction(const SceneObject& object) {
  for (const SceneObject* at = &object; at != nullptr; at = at->parent()) {
    for (const auto& component : at->components()) {
      // A group that is no longer alive but still in the list must not block input.
      if (!component->alive())
        continue;
      const auto* group = dynamic_cast<const UIGroup*>(component.get());
      if (group != nullptr && !group->interactable)
        return false;
    }
  }
  return true;
}

void UIGroup::Describe(Describer<UIGroup>& d) {
  d.name("UIGroup").field("alpha", &UIGroup::alpha).field("interactable", &UIGroup::interactable);
}

bool CanvasRect::Contains(glm::vec2 point) const {
  const glm::vec2 high = max();
  return point.x >= min.x && point.y >= min.y && point.x < high.x && point.y < high.y;
}

CanvasRect FullCanvas() {
  return CanvasRect{{0.0f, 0.0f}, {kCanvasWidth, kCanvasHeight}};
}

CanvasRect LayoutRect::PlaceIn(const CanvasRect& parent) const {
  const glm::vec2 low_anchor = parent.min + anchorMin * parent.size;
  const glm::vec2 high_anchor = parent.min + anchorMax * parent.size;
  // Anchors (0, 0) and (1, 1) with size (-40, -40) on the 1280 by 720 canvas give an extent of
  // 1240 by 680. With a centred pivot and no offset, pivot_at is (640, 360) and the low corner
  // (20, 20): a margin of 20 all round.
  const glm::vec2 extent = (high_anchor - low_anchor) + size;
  // The pivot's reference point moves with the pivot between the two anchors, so stretched
  // anchors with a zero size and offset cover the span whatever the pivot.
  const glm::vec2 pivot_at = low_anchor + (high_anchor - low_anchor) * pivot + anchoredPosition;
  return CanvasRect{pivot_at - extent * pivot, extent};
}

CanvasRect LayoutRect::Rect() const {
  for (const SceneObject* at = object().parent(); at != nullptr; at = at->parent()) {
    // Ancestors without a LayoutRect are passed over; the first one that has it resolves its own
    // chain by recursion.
    if (const auto* parent_rect = at->Get<LayoutRect>())
      return PlaceIn(parent_rect->Rect());
  }
  return PlaceIn(FullCanvas());
}

void LayoutRect::Describe(Describer<LayoutRect>& d) {
  d.name("LayoutRect")
      .field("anchorMin", &LayoutRect::anchorMin)
      .field("anchorMax", &LayoutRect::anchorMax)
      .field("pivot", &LayoutRect::pivot)
      .field("anchoredPosition", &LayoutRect::anchoredPosition)
      .field("size", &LayoutRect::size);
}

void GridLayout::Arrange() {
  const float step_x = cellSize.x + spacing.x;
  int per_row = columns;
  if (per_row <= 0) {
    const LayoutRect* own = object().Get<LayoutRect>();
    const float width = own != nullptr ? own->Rect().size.x : kCanvasWidth;
    // One gap is added to the width because the last cell in a row needs none after it: width 430
    // with cells of 100 and gaps of 10 gives 440 / 110 = 4. The lower clamp keeps per_row at 1 or
    // more, as it divides below, and the upper one keeps the cast within int. A step that is zero,
    // negative or not finite falls back to one column.
    per_row = step_x > 0.0f && std::isfinite(step_x)
                  ? static_cast<int>(std::clamp((width + spacing.x) / step_x, 1.0f, 1000.0f))
                  : 1;
  }
  int index = 0;
  for (const auto& child : object().children()) {
    LayoutRect* rect = child->Get<LayoutRect>();
    // Skipped children do not advance the index, so the entries after a hidden one close up.
    if (rect == nullptr || !child->shown_self())
      continue;
    const int column = index % per_row;
    const int row = index / per_row;
    // Overwrites whatever anchors, pivot, size and offset the child had. With all three points at
    // the top-left corner and y pointing up, lower rows get negative offsets: at four per row and
    // steps of 110 both ways, index 5 is column 1, row 1, at (110, -110).
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.0f, 1.0f);
    rect->size = cellSize;
    rect->anchoredPosition = {static_cast<float>(column) * step_x,
                              -static_cast<float>(row) * (cellSize.y + spacing.y)};
    ++index;
  }
}

void GridLayout::Describe(Describer<GridLayout>& d) {
  d.name("GridLayout")
      .field("cellSize", &GridLayout::cellSize)
      .field("spacing", &GridLayout::spacing)
      .field("columns", &GridLayout::columns);
}

void RegisterUiTypes() {
  TypeRegistry& registry = TypeRegistry::Global();
  registry.Register<TextLabel>();
  registry.Register<Image>();
  registry.Register<PixelImage>();
  registry.Register<FillImage>();
  registry.Register<Slider>();
  registry.Register<Button>();
  registry.Register<LayoutRect>();
  registry.Register<UIGroup>();
  registry.Register<GridLayout>();
  // The touch components are registered here with the rest, which is why touch.h is included.
  registry.Register<TouchControl>();
  registry.Register<TouchPanel>();
}

}  // namespace vd
