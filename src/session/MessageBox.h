// A message box: a text label whose parent object is the box (a store or rewards panel, the
// progress notice).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/ui/ui.h"

namespace vorlan {

// Puts `value` in the label and shows its box; an error line naming `owner` when no label is set.
void ShowInMessageBox(const vd::Ref<vd::TextLabel>& message, std::string_view owner,
                      const std::string& value);

}  // namespace vorlan
