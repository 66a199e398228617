/*
 * Keeps the one session object of the process, starts the saved progress once, and passes level
 * events on to the gameplay controller. Instance makes the object on first use; InitializeGame
 * then loads the record, and ConnectProgress lets the progress code start the session by itself.
 * TaskComplete and GameLoose change the session state before they look up the controller, so the
 * state changes even on a screen that has none.
 */
#include "session/GameManager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/DailyClaimRecord.h"
#include "progress/SaveData.h"
#include "progress/SessionStart.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/ProgressNotice.h"

namespace vorlan {
void GameManager::Describe(vd::Describer<GameManager>& d) {
  d.name("GameManager")
      .field("CurrentMode", &GameManager::CurrentMode)
      .field("Initialized", &GameManager::Initialized)
      .field("CurrentLevel", &GameManager::CurrentLevel)
      .field("CurrentPlayer", &GameManager::CurrentPlayer)
      .field("GameStatus", &GameManager::GameStatus)
      .field("Objectives", &GameManager::Objectives)
      .field("SessionAd", &GameManager::SessionAd)
      .field("EditorSession", &GameManager::EditorSession);
}

void LoadScene(Scenes scene) {
  vd::Engine::Current().LoadScreen(vd::EnumName(scene));
}

std::unique_ptr<GameManager>& GameManager::Slot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}

GameManager& GameManager::Instance() {
  auto& slot = Slot();
  if (!slot)
    slot = std::make_unique<GameManager>(Key());
  return *slot;
}

void GameManager::ConnectProgress() {
  SetSessionStart([] { Instance().InitializeGame(); });
  SetUnsavedReport(&ProgressNotice::TellUnsaved);
}

void GameManager::ResetProcessState() {
  // The next Instance call makes a new session with Initialized false, so the progress is loaded
  // again. A reference taken from Instance earlier is no longer valid after this.
  Slot().reset();
  SaveData::Instance.reset();
  Vorlan_ModeManager::Instance = {};
  Vorlan_InventoryManager::instance = {};
  ProgressNotice::Forget();
}

void GameManager::InitializeGame() {
  if (!Initialized) {
    // First, so that the start-up below, which asks for it again, loads nothing twice.
    Initialized = true;
    SaveData::Instance = std::make_shared<SaveData>();
    Vorlan_SaveLoad::LoadProgress();
  }
  // Also when a screen started the session without it (the vehicle screen as the first one).
  Vorlan_ModeManager::Ensure();
  // The calendar's state lives in the record, on this engine too when it is a new one.
  DailyClaimRecord::Install(vd::Engine::Current());
}

LevelController* GameManager::FindController() const {
  vd::SceneObject* object = vd::Engine::Current().FindByTag("GameController");
  if (object != nullptr) {
    for (const auto& component : object->components()) {
      // LevelController is a plain interface, so each component is tested by a cast; one that is
      // no longer alive is passed over.
      if (auto* controller = dynamic_cast<LevelController*>(component.get());
          controller != nullptr && component->alive()) {
        return controller;
      }
    }
  }
  vd::Log::Error("No gameplay controller: no object tagged GameController carries one");
  return nullptr;
}

void GameManager::TaskComplete() {
  // Stops at 0: a further call leaves the count alone but still asks the controller to check the
  // level.
  if (Objectives > 0)
    --Objectives;
  if (LevelController* controller = FindController())
    controller->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
  // The status is the guard. It becomes Lost before the controller is told, so a second call, even
  // one made from inside OnLevelCheck, ends here until the status is changed.
  if (LevelLost()) {
    vd::Log::Warning("Game loose being called multiple times !");
    return;
  }
  SetLevelStatus(LevelStatus::Lost);
  if (LevelController* controller = FindController())
    controller->OnLevelCheck(reasonIndex);
}

void GameManager::PauseTimer() {
  if (LevelController* controller = FindController())
    controller->SetTimerPaused(true);
}

void GameManager::ResumeTimer() {
  if (LevelController* controller = FindController())
    controller->SetTimerPaused(false);
}

}  // namespace vorlan
