/*
 * Enters component types of the progress, session, tutorial and gameplay folders in the global
 * type registry. The list is explicit: this call does not pick up a new type until it has a line
 * here.
 */
#include "session/GameTypes.h"

#include "gameplay/Vorlan_GameController.h"
#include "platform/reflection.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/Vorlan_SplashScreen.h"
#include "tutorial/GameTutorial.h"
#include "tutorial/LevelInstruction.h"

namespace vorlan {

void RegisterGameTypes() {
  auto& registry = vd::TypeRegistry::Global();
  registry.Register<Vorlan_ModeManager>();
  registry.Register<Vorlan_InventoryManager>();
  registry.Register<Vorlan_SplashScreen>();
  registry.Register<LevelInstruction>();
  registry.Register<GameTutorial>();
  registry.Register<Vorlan_GameController>();
}

}  // namespace vorlan
