// Walks the player through a tutorial level: a message panel shows the first
// instruction when the component starts; a configured hook acknowledges each instruction by its
// number (from 1) through ShowInstruction, the panel closes, and 3 seconds of game time later the
// next one is shown. Three seconds after the last acknowledgement one completed task is reported
// through GameManager::TaskComplete().
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace vorlan {

class GameTutorial : public vd::Component {
 public:
  std::vector<vd::Ref<vd::SceneObject>> Instruction;  // the messages in order, authored hidden
  vd::Ref<vd::SceneObject> MsgPanel;

  // Acknowledges message number `count` (from 1); ignored unless that message is waiting.
  void ShowInstruction(int count);

  void OnStarted() override;
  static void Describe(vd::Describer<GameTutorial>& d);

  // For tests and the dump: a message is on screen waiting for its acknowledgement, and the
  // number the next acknowledgement must name.
  bool waiting() const { return nextMsg; }
  int expected() const { return x; }

 private:
  // ShowNextMsg(x) of the Part, its `x` (the acknowledged number) renamed to keep it apart from
  // the field: waits 3 s, then reports the task (after the last message) or shows the next one.
  vd::Routine ShowNextMsg(int acknowledged);
  // Shows MsgPanel and Instruction entry `index`; false (an error line, nothing shown) when the
  // entry is outside the list. A panel or entry that is not set is an error line only.
  bool ShowMessage(std::size_t index);

  bool nextMsg = false;
  int x = 0;
};

}  // namespace vorlan
