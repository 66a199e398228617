// Layout operations of the selection screens: anchors and pivots of a layout rectangle by named
// presets, used to pin the watch-ad button to a corner of its level button.
#pragma once

#include "platform/core/named_enum.h"
#include "platform/ui/ui.h"

namespace vorlan {

// Content spells BottomCenter "BottonCenter".
VD_NAMED_ENUM(AnchorPresets, TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight,
              BottomLeft, VD_AUTHORED_AS(BottomCenter, "BottonCenter"), BottomRight, BottomStretch,
              VertStretchLeft, VertStretchRight, VertStretchCenter, HorStretchTop, HorStretchMiddle,
              HorStretchBottom, StretchAll)

VD_NAMED_ENUM(PivotPresets, TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight,
              BottomLeft, BottomCenter, BottomRight)

// Sets the anchored position to (offsetX, offsetY), then both anchors from the preset;
// BottomStretch and a value outside the presets leave the anchors as they are.
void SetAnchor(vd::LayoutRect& source, AnchorPresets anchor, int offsetX = 0, int offsetY = 0);
// Sets the pivot from the preset; a value outside the presets changes nothing.
void SetPivot(vd::LayoutRect& source, PivotPresets preset);

}  // namespace vorlan
