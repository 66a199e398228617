// Types a level's objective into the objective panel one character at a time, then shows the
// panel's OK button, or, with `fadeAfter` set, lets the panel (this object's parent) fade out on
// its own that many seconds later. The gameplay controller calls ShowObjective when it sets a
// level up.
//
// A character is one Unicode code point: our texts are UTF-8, and revealing them a code point at
// a time never shows half of a multi-byte sequence.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace vorlan {

class LevelInstruction : public vd::Component {
 public:
  float delay = 0.01f;  // seconds of scaled game time between two revealed characters
  vd::Ref<vd::SceneObject> okBtn;
  float fadeAfter = 0.0f;  // seconds the whole text stays before the panel fades; 0: wait for OK

  static constexpr float kFadeSeconds = 0.5f;

  // Takes the text label of this component's own object and reveals `objective` into it.
  void ShowObjective(std::string objective);

  static void Describe(vd::Describer<LevelInstruction>& d);

 private:
  // The reveal routine: one code point, then a wait of `delay`, until all are shown; then okBtn,
  // or the fade.
  vd::Routine ShowInstruction(std::string objective);

  vd::Ref<vd::TextLabel> objectiveText;
  vd::RoutineId reveal_ = 0;  // the last reveal started
};

}  // namespace vorlan
