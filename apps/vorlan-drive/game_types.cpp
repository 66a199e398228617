#include "vorlan-drive/game_types.h"

#include "economy/Vorlan_AdsManager.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/audio/audio.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"
#include "platform/services/daily_calendar.h"
#include "platform/ui/ui.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "selection/Vorlan_LevelSelection.h"
#include "selection/Vorlan_ModeSelection.h"
#include "selection/Vorlan_PlayerSelection.h"
#include "session/AdRequests.h"
#include "session/GameManager.h"
#include "session/Vorlan_MainMenu.h"
#include "session/Vorlan_SplashScreen.h"
#include "tutorial/GameTutorial.h"
#include "tutorial/LevelInstruction.h"

namespace vorlan {

void RegisterGameTypes() {
  vd::RegisterUiTypes();
  vd::RegisterAudioTypes();
  vd::RegisterPhysicsTypes();
  vd::RegisterServiceTypes();

  auto& registry = vd::TypeRegistry::Global();
  registry.Register<Vorlan_ModeManager>();
  registry.Register<Vorlan_InventoryManager>();
  registry.Register<Vorlan_SplashScreen>();
  registry.Register<Vorlan_MainMenu>();
  registry.Register<Vorlan_ModeSelection>();
  registry.Register<Vorlan_LevelSelection>();
  registry.Register<Vorlan_PlayerSelection>();
  registry.Register<LevelInstruction>();
  registry.Register<GameTutorial>();
  registry.Register<Vorlan_GameController>();

  GameManager::ConnectProgress();
  ConnectAdRequests({&Vorlan_AdsManager::ShowInterstitial, &Vorlan_AdsManager::ShowBanner});
}

}  // namespace vorlan
