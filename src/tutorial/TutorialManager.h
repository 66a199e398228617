// The tutorial sequencer: a tutorial is a list of steps placed in a screen, each a scene object
// with a step component that decides when the step is done. The manager shows the steps one at a
// time in list order and, after the last, counts the completed run in the settings store under
// the tutorial's name and fires its hook. Once the count reaches `frequency`, the manager hides
// itself whenever it is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_hook.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

namespace vorlan {

class TutorialManager;

// The base of every step. `order` and `manager` are set by the manager when a run starts.
class Tutorial : public vd::Component {
 public:
  int order = 0;
  vd::Ref<TutorialManager> manager;

  // Called by the manager every frame while this is the current step.
  virtual void CheckIfHappening() {}

  static void Describe(vd::Describer<Tutorial>& d);

 protected:
  // Reports the step done to its manager; an error line when it has none.
  void ReportCompleted();
};

// Done when `btn` is pressed, at any time after the step was first shown.
class ButtonTutorial : public Tutorial {
 public:
  vd::Ref<vd::Button> btn;

  void OnStarted() override;
  static void Describe(vd::Describer<ButtonTutorial>& d);

 private:
  void CompleteTutorial() { ReportCompleted(); }
};

// Done `showTime` seconds of game time after it became current.
class InstructionTutorial : public Tutorial {
 public:
  float showTime = 3.0f;

  void CheckIfHappening() override;
  // Hidden: a completion still pending is dropped, and the step schedules it again the next time
  // it is current (a run restarted in the same screen).
  void OnHidden() override;
  static void Describe(vd::Describer<InstructionTutorial>& d);

 private:
  void CompleteTutorial() { ReportCompleted(); }

  bool started = false;
};

class TutorialManager : public vd::Component {
 public:
  std::string tutorialName;  // the settings-store key of the completed-run count
  int frequency = 1;
  std::vector<vd::Ref<Tutorial>> tutorials;
  vd::EventHook afterEvent;

  // A step reports that it is done: the next one becomes current. Ignored after the run.
  void CompletedTutorial();
  void SetNextTutorial(int currentOrder);
  Tutorial* GetTutorialByOrder(int order) const;
  void CompletedAllTutorials();

  Tutorial* current_tutorial() const { return currentTutorial.get(); }
  bool completed() const { return tutorialsCompleted; }

  void OnShown() override;
  void OnFrame() override;
  static void Describe(vd::Describer<TutorialManager>& d);

 private:
  int StoredCount() const;

  vd::Ref<Tutorial> currentTutorial;
  bool tutorialsCompleted = false;
};

}  // namespace vorlan
