// What the player is told when progress cannot be kept: a message box over whatever screen is
// shown ("/Progress Notice", its text in "Message"), closed by its OK button. Until closed it
// stays: a screen load takes it away and it comes back over the next screen. Made by code, never
// authored; the state it shows is the session's, for the whole run.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace vorlan {

class ProgressNotice : public vd::Component {
 public:
  static constexpr const char* kObjectName = "Progress Notice";

  // The first save of the run that did not land, once: "Your progress cannot be kept: " and the
  // reason (the path and the system's reason, or the other instance holding the data folder).
  // Later failures are in the log only.
  static void TellUnsaved(const std::string& reason);
  // `text` now, in place of whatever the box showed (a reset that could not be written).
  static void Show(std::string text);
  // Forgets what was told, as a new process would start (GameManager::ResetProcessState).
  static void Forget();

  // The OK button: the box goes and does not come back for what it showed.
  void Close();

  void OnDestroyed() override;
  static void Describe(vd::Describer<ProgressNotice>& d);
};

}  // namespace vorlan
