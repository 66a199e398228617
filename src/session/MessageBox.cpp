/*
 * Writes a text into a label and shows the label's parent as its box.
 */
#include "session/MessageBox.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace vorlan {

void ShowInMessageBox(const vd::Ref<vd::TextLabel>& message, std::string_view owner,
                      const std::string& value) {
  vd::TextLabel* label = message.get();
  if (label == nullptr) {
    vd::Log::Error(std::string(owner) + ": message is not set; the player does not see \"" + value +
                   "\"");
    return;
  }
  label->SetText(value);
  // A label without a parent has no box to show; its text is set all the same.
  if (vd::SceneObject* box = label->object().parent())
    box->SetShown(true);
}

}  // namespace vorlan
