// The session's start-up, which loads the saved progress, sits above this folder. The mode
// registry and the inventory lookup ask for it through this seam when they are made before it
// has run; the session fills it in (GameManager::ConnectProgress).
#pragma once

#include <functional>

namespace vorlan {

void SetSessionStart(std::function<void()> start);
// Runs the session's start-up, which returns at once when the session has already started. An
// error line when nothing has been connected.
void StartSession();

}  // namespace vorlan
