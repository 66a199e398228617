// Layout operations of the selection screens: anchors and pivots of a layout rectangle by named
// presets, used to pin the watch-ad button to a corner of its level button.
#pragma once

#include <array>
#include <string_view>

#include "platform/ui/ui.h"

namespace vorlan {

enum class AnchorPresets {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  BottomLeft,
  BottonCenter,
  BottomRight,
  BottomStretch,
  VertStretchLeft,
  VertStretchRight,
  VertStretchCenter,
  HorStretchTop,
  HorStretchMiddle,
  HorStretchBottom,
  StretchAll
};

constexpr std::array<std::string_view, 17> EnumMemberNames(AnchorPresets) {
  return {"TopLeft",           "TopCenter",     "TopRight",         "MiddleLeft",
          "MiddleCenter",      "MiddleRight",   "BottomLeft",       "BottonCenter",
          "BottomRight",       "BottomStretch", "VertStretchLeft",  "VertStretchRight",
          "VertStretchCenter", "HorStretchTop", "HorStretchMiddle", "HorStretchBottom",
          "StretchAll"};
}

enum class PivotPresets {
  TopLeft,
  TopCenter,
  TopRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

constexpr std::array<std::string_view, 9> EnumMemberNames(PivotPresets) {
  return {"TopLeft",     "TopCenter",  "TopRight",     "MiddleLeft", "MiddleCenter",
          "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"};
}

// Sets the anchored position to (offsetX, offsetY), then both anchors from the preset;
// BottomStretch and a value outside the presets leave the anchors as they are.
void SetAnchor(vd::LayoutRect& source, AnchorPresets allign, int offsetX = 0, int offsetY = 0);
// Sets the pivot from the preset; a value outside the presets changes nothing.
void SetPivot(vd::LayoutRect& source, PivotPresets preset);

}  // namespace vorlan
