// The session, which starts the saved progress and shows the player what it must know, sits above
// this folder; these seams reach it, and the session fills them in (GameManager::ConnectProgress).
// The mode registry and the inventory lookup ask for the start-up when they are made before it has
// run; a save that could not be written is reported for the player to see.
#pragma once

#include <functional>
#include <string>

namespace vorlan {

void SetSessionStart(std::function<void()> start);
// Runs the session's start-up, which returns at once when the session has already started. An
// error line when nothing has been connected.
void StartSession();

void SetUnsavedReport(std::function<void(const std::string& reason)> report);
// A save did not land: `reason` names the file and why. Nothing when nothing is connected (the
// error line of the save is written anyway).
void ReportUnsaved(const std::string& reason);

}  // namespace vorlan
