/*
 * Steps through the instruction list on two fields: nextMsg, true while a message waits, and x,
 * the number accepted next. OnStarted opens the first message, ShowInstruction accepts its number
 * and closes it, and ShowNextMsg waits, then opens the next message or reports the task. Numbers
 * count from 1 and indexes from 0, so the acknowledged number is also the index of the message
 * after it.
 */
#include "tutorial/GameTutorial.h"

#include <cstddef>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "session/GameManager.h"

namespace vorlan {
namespace {

constexpr double kNextMessageDelay = 3.0;  // seconds of game time between two messages

}  // namespace

void GameTutorial::Describe(vd::Describer<GameTutorial>& d) {
  d.name("GameTutorial")
      .field("Instruction", &GameTutorial::Instruction)
      .field("MsgPanel", &GameTutorial::MsgPanel)
      .op("ShowInstruction", &GameTutorial::ShowInstruction);
}

void GameTutorial::OnStarted() {
  if (!ShowMessage(0))
    return;
  nextMsg = true;
  // From 0 to 1: the message at index 0 is acknowledged as number 1.
  x += 1;
}

void GameTutorial::ShowInstruction(int count) {
  if (!nextMsg || count != x)
    return;
  // A count of 0 would wrap to the largest size_t here; the count < 1 test below rejects it before
  // the index is used.
  const std::size_t acknowledged = static_cast<std::size_t>(count) - 1;
  if (count < 1 || acknowledged >= Instruction.size()) {
    vd::Log::Error("GameTutorial: the acknowledged message " + std::to_string(count) + " (index " +
                   std::to_string(count - 1) + ") is outside Instruction, which has " +
                   std::to_string(Instruction.size()) + " entries");
    return;
  }
  x = count + 1;
  // The wait in ShowNextMsg runs on game time, so with the scale left at 0 the next message would
  // not come.
  engine().clock().SetTimeScale(1);
  if (vd::SceneObject* panel = MsgPanel.get())
    panel->SetShown(false);
  else
    vd::Log::Error("GameTutorial: MsgPanel is not set; there is no message panel to hide");
  if (vd::SceneObject* message = Instruction[acknowledged].get())
    message->SetShown(false);
  else
    vd::Log::Error("GameTutorial: Instruction entry " + std::to_string(acknowledged) +
                   " is not set; there is no message to hide");
  // x already names the next message, so this flag is what refuses that number until the message
  // is on screen. After the last one it stays false.
  nextMsg = false;
  StartRoutine(ShowNextMsg(count));
}

vd::Routine GameTutorial::ShowNextMsg(int acknowledged) {
  co_await vd::Seconds(kNextMessageDelay);
  const auto next = static_cast<std::size_t>(acknowledged);  // the index of the next message
  // With 3 entries, acknowledging number 3 gives index 3, equal to the size: the tutorial is done.
  // A larger index falls through to ShowMessage, which logs it, and no task is reported.
  if (next == Instruction.size()) {
    GameManager::Instance().TaskComplete();
    co_return;
  }
  if (!ShowMessage(next))
    co_return;
  nextMsg = true;
}

bool GameTutorial::ShowMessage(std::size_t index) {
  if (index >= Instruction.size()) {
    vd::Log::Error("GameTutorial: there is no Instruction entry " + std::to_string(index) +
                   " to show; Instruction has " + std::to_string(Instruction.size()) + " entries");
    return false;
  }
  if (vd::SceneObject* panel = MsgPanel.get())
    panel->SetShown(true);
  else
    vd::Log::Error("GameTutorial: MsgPanel is not set; there is no message panel to show");
  if (vd::SceneObject* message = Instruction[index].get())
    message->SetShown(true);
  else
    vd::Log::Error("GameTutorial: Instruction entry " + std::to_string(index) +
                   " is not set; there is no message to show");
  return true;
}

}  // namespace vorlan
