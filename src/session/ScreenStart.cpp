/*
 * Brings the engine and the session to a known state as a screen starts, and reads the Android
 * back key.
 */
#include "session/ScreenStart.h"

#include "platform/services/app_services.h"
#include "platform/ui/input.h"
#include "session/GameManager.h"

namespace vorlan {

void PrepareScreen(vd::Engine& engine) {
  engine.clock().SetTimeScale(1);
  engine.SetAudioPaused(false);
  GameManager::Instance().InitializeGame();
}

// True on every frame while the key stays down, so callers must bear repeats.
bool AndroidBackKeyHeld(vd::Engine& engine) {
  return engine.Service<vd::AppServices>().IsAndroid() &&
         engine.Service<vd::Input>().Held(vd::Key::Escape);
}

}  // namespace vorlan
