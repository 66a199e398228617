/*
 * Fills the global type registry with the platform's component types and then the game's, and
 * finally connects the session code to saved progress and to the ads manager. The platform's types
 * come in through one function per subsystem, while the game's are listed here class by class.
 * Callers run it before they open content, since content files name components by these types.
 */
#include "vorlan-drive/game_types.h"

#include "economy/ItemsHandler.h"
#include "economy/Vorlan_AdsManager.h"
#include "economy/Vorlan_OfferWall.h"
#include "economy/Vorlan_RewardedItems.h"
#include "economy/Vorlan_StoreManager.h"
#include "gameplay/ArrowPointer.h"
#include "gameplay/Minimap.h"
#include "gameplay/RunGoods.h"
#include "gameplay/GhostRun.h"
#include "gameplay/RunHud.h"
#include "gameplay/TaskManager.h"
#include "gameplay/VehicleSounds.h"
#include "gameplay/Vorlan_GameController.h"
#include "gameplay/WorldTriggers.h"
#include "platform/audio/audio.h"
#include "platform/core/reflection.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"
#include "platform/terrain/terrain.h"
#include "platform/services/daily_calendar.h"
#include "platform/ui/ui.h"
#include "platform/view/view.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "selection/Vorlan_LevelSelection.h"
#include "selection/Vorlan_ModeSelection.h"
#include "selection/Turntable.h"
#include "selection/Vorlan_PlayerSelection.h"
#include "session/AdRequests.h"
#include "session/GameManager.h"
#include "session/SettingsPanel.h"
#include "session/Vorlan_MainMenu.h"
#include "session/Vorlan_SplashScreen.h"
#include "tutorial/EventsTrigger.h"
#include "tutorial/GameTutorial.h"
#include "tutorial/InstantiateObject.h"
#include "tutorial/LevelInstruction.h"
#include "tutorial/TutorialManager.h"

namespace vorlan {

// Takes no engine because the registry belongs to the whole process. One call therefore serves the
// engines that follow: DriveLevels makes a new engine for each level without registering again.
void RegisterGameTypes() {
  vd::RegisterUiTypes();
  vd::RegisterAudioTypes();
  vd::RegisterPhysicsTypes();
  vd::RegisterServiceTypes();
  vd::RegisterViewTypes();
  vd::RegisterModelTypes();
  vd::RegisterRoadTypes();
  vd::RegisterTerrainTypes();

  // Held by reference, so the registrations land in the shared registry and not in a copy.
  // Register is given nothing but the class, so a new game component needs both its header above
  // and a line in this list.
  auto& registry = vd::TypeRegistry::Global();
  // progress
  registry.Register<Vorlan_ModeManager>();
  registry.Register<Vorlan_InventoryManager>();
  // session
  registry.Register<Vorlan_SplashScreen>();
  registry.Register<Vorlan_MainMenu>();
  // selection
  registry.Register<Vorlan_ModeSelection>();
  registry.Register<Vorlan_LevelSelection>();
  registry.Register<Vorlan_PlayerSelection>();
  registry.Register<Turntable>();
  // economy
  registry.Register<Vorlan_StoreManager>();
  registry.Register<Vorlan_RewardedItems>();
  registry.Register<Vorlan_OfferWall>();
  registry.Register<ItemsHandler>();
  // tutorial
  registry.Register<LevelInstruction>();
  registry.Register<GameTutorial>();
  registry.Register<TutorialManager>();
  registry.Register<Tutorial>();
  registry.Register<ButtonTutorial>();
  registry.Register<InstructionTutorial>();
  registry.Register<EventsTrigger>();
  registry.Register<InstantiateObject>();
  // gameplay
  registry.Register<Vorlan_GameController>();
  registry.Register<TaskManager>();
  registry.Register<Objective>();
  registry.Register<CheckPoint>();
  registry.Register<Bottom>();
  registry.Register<PlayerTrigger>();
  registry.Register<ArrowPointer>();
  registry.Register<RunGoods>();
  registry.Register<Minimap>();
  registry.Register<RunHud>();
  registry.Register<GhostRun>();
  registry.Register<SettingsPanel>();
  registry.Register<VehicleSounds>();

  // Done here, at the top, where the session and the progress code are both within reach.
  GameManager::ConnectProgress();
  // Passes the addresses of two functions and calls neither, so no ad is shown here. They are
  // matched by position, interstitial first and banner second, so the order must follow what
  // ConnectAdRequests expects.
  ConnectAdRequests({&Vorlan_AdsManager::ShowInterstitial, &Vorlan_AdsManager::ShowBanner});
}

}  // namespace vorlan
