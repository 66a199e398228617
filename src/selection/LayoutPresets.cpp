/*
 * Turns named presets into rectangle coordinates and writes them into a layout rectangle. Two
 * lookup functions hold the tables and answer with an empty optional where a preset has no entry.
 * The two setters write only what a lookup gave, so a missing entry keeps the rectangle's old
 * value.
 */
#include "selection/LayoutPresets.h"

#include <optional>
#include <utility>

namespace vorlan {
namespace {

using Anchors = std::pair<glm::vec2, glm::vec2>;

// Each pair is anchorMin, then anchorMax, in fractions from (0, 0) at the bottom left to (1, 1) at
// the top right. A point preset has both equal; a stretch preset spans 0 to 1 along an axis, as
// HorStretchTop with (0, 1) and (1, 1) covers the whole width at the top edge.
std::optional<Anchors> AnchorsOf(AnchorPresets preset) {
  switch (preset) {
    case AnchorPresets::TopLeft:
      return Anchors{{0, 1}, {0, 1}};
    case AnchorPresets::TopCenter:
      return Anchors{{0.5f, 1}, {0.5f, 1}};
    case AnchorPresets::TopRight:
      return Anchors{{1, 1}, {1, 1}};
    case AnchorPresets::MiddleLeft:
      return Anchors{{0, 0.5f}, {0, 0.5f}};
    case AnchorPresets::MiddleCenter:
      return Anchors{{0.5f, 0.5f}, {0.5f, 0.5f}};
    case AnchorPresets::MiddleRight:
      return Anchors{{1, 0.5f}, {1, 0.5f}};
    case AnchorPresets::BottomLeft:
      return Anchors{{0, 0}, {0, 0}};
    case AnchorPresets::BottomCenter:
      return Anchors{{0.5f, 0}, {0.5f, 0}};
    case AnchorPresets::BottomRight:
      return Anchors{{1, 0}, {1, 0}};
    case AnchorPresets::BottomStretch:
      return std::nullopt;
    case AnchorPresets::VertStretchLeft:
      return Anchors{{0, 0}, {0, 1}};
    case AnchorPresets::VertStretchRight:
      return Anchors{{1, 0}, {1, 1}};
    case AnchorPresets::VertStretchCenter:
      return Anchors{{0.5f, 0}, {0.5f, 1}};
    case AnchorPresets::HorStretchTop:
      return Anchors{{0, 1}, {1, 1}};
    case AnchorPresets::HorStretchMiddle:
      return Anchors{{0, 0.5f}, {1, 0.5f}};
    case AnchorPresets::HorStretchBottom:
      return Anchors{{0, 0}, {1, 0}};
    case AnchorPresets::StretchAll:
      return Anchors{{0, 0}, {1, 1}};
  }
  return std::nullopt;
}

std::optional<glm::vec2> PivotOf(PivotPresets preset) {
  switch (preset) {
    case PivotPresets::TopLeft:
      return glm::vec2{0, 1};
    case PivotPresets::TopCenter:
      return glm::vec2{0.5f, 1};
    case PivotPresets::TopRight:
      return glm::vec2{1, 1};
    case PivotPresets::MiddleLeft:
      return glm::vec2{0, 0.5f};
    case PivotPresets::MiddleCenter:
      return glm::vec2{0.5f, 0.5f};
    case PivotPresets::MiddleRight:
      return glm::vec2{1, 0.5f};
    case PivotPresets::BottomLeft:
      return glm::vec2{0, 0};
    case PivotPresets::BottomCenter:
      return glm::vec2{0.5f, 0};
    case PivotPresets::BottomRight:
      return glm::vec2{1, 0};
  }
  return std::nullopt;
}

}  // namespace

// The position is written before the lookup, so it changes even when the anchors do not:
// BottomStretch with offsets 5 and 8 gives position (5, 8) and the old anchors.
void SetAnchor(vd::LayoutRect& source, AnchorPresets anchor, int offsetX, int offsetY) {
  source.anchoredPosition = {static_cast<float>(offsetX), static_cast<float>(offsetY)};
  if (const auto anchors = AnchorsOf(anchor)) {
    source.anchorMin = anchors->first;
    source.anchorMax = anchors->second;
  }
}

void SetPivot(vd::LayoutRect& source, PivotPresets preset) {
  if (const auto pivot = PivotOf(preset))
    source.pivot = *pivot;
}

}  // namespace vorlan
