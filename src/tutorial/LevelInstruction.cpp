#include "tutorial/LevelInstruction.h"

#include <cstddef>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vorlan {
namespace {

// The length in bytes of the UTF-8 code point that starts at `at`: the lead byte's length when
// the continuation bytes are all there, else the bytes up to the first one that does not fit
// (so a malformed text still advances and nothing valid is ever split).
std::size_t CodePointLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if ((lead & 0xE0U) == 0xC0U)
    length = 2;
  else if ((lead & 0xF0U) == 0xE0U)
    length = 3;
  else if ((lead & 0xF8U) == 0xF0U)
    length = 4;
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size() &&
         (static_cast<unsigned char>(text[at + taken]) & 0xC0U) == 0x80U)
    ++taken;
  return taken;
}

}  // namespace

void LevelInstruction::Describe(vd::Describer<LevelInstruction>& d) {
  d.name("LevelInstruction")
      .field("delay", &LevelInstruction::delay)
      .min(0)
      .field("okBtn", &LevelInstruction::okBtn)
      .field("fadeAfter", &LevelInstruction::fadeAfter)
      .min(0)
      .op("ShowObjective", &LevelInstruction::ShowObjective);
}

void LevelInstruction::ShowObjective(std::string objective) {
  vd::TextLabel* label = object().Get<vd::TextLabel>();
  if (label == nullptr) {
    vd::Log::Error("LevelInstruction: the object \"" + object().name() +
                   "\" has no text label to show the objective in");
    return;
  }
  objectiveText = label->RefAs<vd::TextLabel>();
  // One reveal at a time: a second one started over the first would interleave their characters.
  // (A stale id, of a reveal that has ended, is harmless.)
  StopRoutine(reveal_);
  reveal_ = StartRoutine(ShowInstruction(std::move(objective)));
}

vd::Routine LevelInstruction::ShowInstruction(std::string objective) {
  if (vd::TextLabel* label = objectiveText.get())
    label->SetText("");
  std::size_t at = 0;
  while (at < objective.size()) {
    vd::TextLabel* label = objectiveText.get();
    if (label == nullptr) {
      vd::Log::Error("LevelInstruction: the objective's text label is gone");
      co_return;
    }
    const std::size_t length = CodePointLength(objective, at);
    label->text.append(objective, at, length);
    at += length;
    co_await vd::Seconds(delay);
  }
  if (fadeAfter > 0.0f) {
    co_await vd::Seconds(fadeAfter);
    // The panel (this object's parent) and its image and text go from their alpha to nothing,
    // then it hides and both get their alpha back for the next time it is shown.
    vd::SceneObject* parent = object().parent();
    const vd::Ref<vd::SceneObject> panel = (parent != nullptr ? *parent : object()).ref();
    vd::Ref<vd::Image> image;
    if (vd::Image* found = panel->Get<vd::Image>())
      image = found->RefAs<vd::Image>();
    const float imageAlpha = image ? image->color.a : 0.0f;
    const float textAlpha = objectiveText ? objectiveText->color.a : 0.0f;
    for (double gone = 0.0; gone < kFadeSeconds; gone += engine().clock().delta()) {
      const auto left = static_cast<float>(1.0 - gone / kFadeSeconds);
      if (vd::Image* shown = image.get())
        shown->color.a = imageAlpha * left;
      if (vd::TextLabel* label = objectiveText.get())
        label->color.a = textAlpha * left;
      co_await vd::NextFrame();
    }
    if (vd::SceneObject* shown = panel.get())
      shown->SetShown(false);
    if (vd::Image* shown = image.get())
      shown->color.a = imageAlpha;
    if (vd::TextLabel* label = objectiveText.get())
      label->color.a = textAlpha;
    co_return;
  }
  if (vd::SceneObject* button = okBtn.get())
    button->SetShown(true);
  else
    vd::Log::Error("LevelInstruction: okBtn is not set; there is no OK button to show");
}

}  // namespace vorlan
