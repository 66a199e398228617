#include "session/GameManager.h"

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/SaveData.h"
#include "progress/SessionStart.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_ModeManager.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

constexpr const char* kModeManagerTemplate = "Runtime Prefabs/Vorlan_ModeManager";

}  // namespace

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
}

void GameManager::ResetProcessState() {
  Slot().reset();
  SaveData::Instance.reset();
  Vorlan_ModeManager::Instance = {};
  Vorlan_InventoryManager::instance = {};
}

void GameManager::InitializeGame() {
  if (Initialized)
    return;
  // First, so that the start-up below, which asks for it again, returns at once.
  Initialized = true;
  SaveData::Instance = std::make_shared<SaveData>();
  Vorlan_SaveLoad::LoadProgress();
  if (Vorlan_ModeManager::Instance.gone()) {
    vd::Engine& engine = vd::Engine::Current();
    auto* content = engine.FindService<vd::Content>();
    if (content == nullptr || !content->is_open()) {
      vd::Log::Error(std::string("No content to instantiate ") + kModeManagerTemplate + " from");
      return;
    }
    content->Instantiate(vd::TemplateRef{kModeManagerTemplate});
  }
}

LevelController* GameManager::FindController() const {
  vd::SceneObject* object = vd::Engine::Current().FindByTag("GameController");
  if (object != nullptr) {
    for (const auto& component : object->components()) {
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
  if (Objectives > 0)
    --Objectives;
  if (LevelController* controller = FindController())
    controller->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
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
