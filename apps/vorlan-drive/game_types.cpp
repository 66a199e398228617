#include "vorlan-drive/game_types.h"

#include "gameplay/Vorlan_GameController.h"
#include "platform/audio/audio.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"
#include "platform/services/daily_calendar.h"
#include "platform/ui/ui.h"
#include "platform/view/view.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/GameManager.h"
#include "session/Vorlan_SplashScreen.h"
#include "tutorial/GameTutorial.h"
#include "tutorial/LevelInstruction.h"

namespace vorlan {

void RegisterGameTypes() {
  vd::RegisterUiTypes();
  vd::RegisterAudioTypes();
  vd::RegisterPhysicsTypes();
  vd::RegisterServiceTypes();
  vd::RegisterViewTypes();

  auto& registry = vd::TypeRegistry::Global();
  registry.Register<Vorlan_ModeManager>();
  registry.Register<Vorlan_InventoryManager>();
  registry.Register<Vorlan_SplashScreen>();
  registry.Register<LevelInstruction>();
  registry.Register<GameTutorial>();
  registry.Register<Vorlan_GameController>();

  GameManager::ConnectProgress();
}

}  // namespace vorlan
