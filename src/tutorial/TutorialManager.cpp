/*
 * Runs a list of steps as a chain driven by their order numbers. OnShown numbers the steps and
 * opens order 0; OnFrame polls the current step; a finished step calls ReportCompleted, which
 * reaches CompletedTutorial on the manager and opens the following order. When no step carries the
 * requested order, CompletedAllTutorials stores the new run count and fires the hook. Steps hold
 * their manager by handle and the manager holds them the same way, so each lookup can come back
 * null.
 */
#include "tutorial/TutorialManager.h"

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/services/settings_store.h"

namespace vorlan {
namespace {

// Names the pending timer so that OnHidden can cancel the one CheckIfHappening scheduled.
constexpr const char* kCompleteTimer = "CompleteTutorial";

// The base's fields, described on a derived step.
template <class T>
vd::Describer<T>& StepFields(vd::Describer<T>& d) {
  // For a derived T, &T::order still has the base's type, int Tutorial::*, so the field types are
  // spelled out.
  return d.template field<int>("order", &T::order)
      .template field<vd::Ref<TutorialManager>>("manager", &T::manager);
}

}  // namespace

void Tutorial::Describe(vd::Describer<Tutorial>& d) {
  StepFields(d.name("Tutorial"));
}

void Tutorial::ReportCompleted() {
  if (TutorialManager* owner = manager.get())
    owner->CompletedTutorial();
  else
    vd::Log::Error("Tutorial: the step " + object().path() + " has no manager to report to");
}

void ButtonTutorial::Describe(vd::Describer<ButtonTutorial>& d) {
  StepFields(d.name("ButtonTutorial")).field("btn", &ButtonTutorial::btn);
}

void ButtonTutorial::OnStarted() {
  vd::Button* button = btn.get();
  if (button == nullptr) {
    vd::Log::Error("ButtonTutorial: the step " + object().path() + " has no btn");
    return;
  }
  // By handle: the button may outlive the step.
  button->onClick.AddListener([self = RefAs<ButtonTutorial>()] {
    if (ButtonTutorial* step = self.get())
      step->CompleteTutorial();
  });
}

void InstructionTutorial::Describe(vd::Describer<InstructionTutorial>& d) {
  StepFields(d.name("InstructionTutorial")).field("showTime", &InstructionTutorial::showTime);
}

void InstructionTutorial::CheckIfHappening() {
  // The manager calls this every frame while the step is current; without the flag each frame
  // would schedule another completion.
  if (started)
    return;
  After(
      showTime, [this] { CompleteTutorial(); }, kCompleteTimer);
  started = true;
}

// SetNextTutorial hides the step it leaves, so this also resets the step when the run moves on
// normally.
void InstructionTutorial::OnHidden() {
  CancelInvoke(kCompleteTimer);
  started = false;
}

void TutorialManager::Describe(vd::Describer<TutorialManager>& d) {
  d.name("TutorialManager")
      .field("tutorialName", &TutorialManager::tutorialName)
      .field("frequency", &TutorialManager::frequency)
      .field("tutorials", &TutorialManager::tutorials)
      .field("afterEvent", &TutorialManager::afterEvent)
      .op("CompletedTutorial", &TutorialManager::CompletedTutorial)
      .op("SetNextTutorial", &TutorialManager::SetNextTutorial)
      .op("CompletedAllTutorials", &TutorialManager::CompletedAllTutorials);
}

int TutorialManager::StoredCount() const {
  return engine().Service<vd::SettingsStore>().GetInt(tutorialName, 0);
}

void TutorialManager::OnShown() {
  // With frequency 1, a stored count of 0 lets the run start and a count of 1 hides the manager. A
  // frequency of 0 hides it even when nothing is stored.
  if (StoredCount() >= frequency) {
    object().SetShown(false);
    return;
  }
  tutorialsCompleted = false;
  // Must come before SetNextTutorial(0), which finds the first step by the order assigned here.
  for (std::size_t i = 0; i < tutorials.size(); ++i) {
    if (Tutorial* step = tutorials[i].get()) {
      step->manager = RefAs<TutorialManager>();
      step->order = static_cast<int>(i);
    }
  }
  SetNextTutorial(0);
}

void TutorialManager::OnFrame() {
  if (Tutorial* step = currentTutorial.get())
    step->CheckIfHappening();
}

void TutorialManager::CompletedTutorial() {
  if (tutorialsCompleted)
    return;
  Tutorial* step = currentTutorial.get();
  if (step == nullptr) {
    vd::Log::Error("TutorialManager: " + object().path() + " has no current step to move on from");
    return;
  }
  // Counted from the current step's order: finishing order 1 asks for order 2.
  SetNextTutorial(vd::SaturatingAdd(step->order, 1));
}

void TutorialManager::SetNextTutorial(int currentOrder) {
  if (Tutorial* step = currentTutorial.get())
    step->object().SetShown(false);
  // Cleared first, so that when no next step is found OnFrame has nothing left to poll.
  currentTutorial = nullptr;
  if (Tutorial* next = GetTutorialByOrder(currentOrder)) {
    // Made current before it is shown, so code that runs on showing already sees it as the current
    // step.
    currentTutorial = next->RefAs<Tutorial>();
    next->object().SetShown(true);
  } else {
    CompletedAllTutorials();
  }
}

Tutorial* TutorialManager::GetTutorialByOrder(int order) const {
  for (const vd::Ref<Tutorial>& ref : tutorials) {
    Tutorial* step = ref.get();
    if (step != nullptr && step->order == order)
      return step;
  }
  // Null ends the run, so an empty list counts as completed as soon as the manager is shown.
  return nullptr;
}

void TutorialManager::CompletedAllTutorials() {
  vd::Log::Info("You Have Completed All Tutorials");
  const int count = StoredCount();
  // A stored count below 1 becomes 1, so -4 gives 1 and 2 gives 3; at the top of int the count
  // stays put instead of overflowing.
  engine().Service<vd::SettingsStore>().SetInt(tutorialName,
                                               count < 1 ? 1 : vd::SaturatingAdd(count, 1));
  // Set before the hook fires, so a CompletedTutorial call made from the hook is ignored.
  tutorialsCompleted = true;
  afterEvent.Invoke();
}

}  // namespace vorlan
