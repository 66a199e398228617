#include "progress/Vorlan_ModeManager.h"

#include <algorithm>
#include <string>

#include "platform/content/content.h"
#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/SessionStart.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {

namespace {

constexpr const char* kTemplate = "Runtime Prefabs/Vorlan_ModeManager";

}  // namespace

vd::Ref<Vorlan_ModeManager> Vorlan_ModeManager::Instance;

Vorlan_ModeManager* Vorlan_ModeManager::Ensure() {
  if (Vorlan_ModeManager* registry = Instance.get())
    return registry;
  auto* content = vd::Engine::Current().FindService<vd::Content>();
  if (content == nullptr || !content->is_open()) {
    vd::Log::Error(std::string("No content to instantiate ") + kTemplate + " from");
    return nullptr;
  }
  content->Instantiate(vd::TemplateRef{kTemplate});
  return Instance.get();
}

void ModeUnlockConditions::Describe(vd::Describer<ModeUnlockConditions>& d) {
  d.name("ModeUnlockConditions")
      .field("modeType", &ModeUnlockConditions::modeType)
      .field("levels", &ModeUnlockConditions::levels);
}

void GameModeHandler::Describe(vd::Describer<GameModeHandler>& d) {
  d.name("GameModeHandler")
      .field("modeType", &GameModeHandler::modeType)
      .field("totalLevels", &GameModeHandler::totalLevels)
      .min(0)
      .field("unlockConditions", &GameModeHandler::unlockConditions);
}

void Vorlan_ModeManager::Describe(vd::Describer<Vorlan_ModeManager>& d) {
  d.name("Vorlan_ModeManager")
      .field("resetData", &Vorlan_ModeManager::resetData)
      .field("gameModes", &Vorlan_ModeManager::gameModes)
      .op("CheckConditions", &Vorlan_ModeManager::CheckConditions)
      .op("UnlockMode", &Vorlan_ModeManager::UnlockMode);
}

void Vorlan_ModeManager::OnCreated() {
  if (Instance && Instance.get() != this) {
    engine().DestroyNow(object());
    return;
  }
  Instance = RefAs<Vorlan_ModeManager>();
  engine().SurviveScreenLoads(object());
  Initialize();
}

void Vorlan_ModeManager::Initialize() {
  StartSession();
  vd::List<Modes_Data>& list = SaveData::Instance->modesData;
  KeepToConfiguration(list);
  if (list.empty() || resetData) {
    list.clear();
    BuildEntries(list);
  }
  modesData = list;
  Evaluate(list);
}

// A mode's level count is the content's: a saved entry of a configured mode that claims more
// levels (the content lost some, or the file was made to say so) is cut down to the configured
// count, its open levels with it, since the screens build one button per level. Fewer saved
// levels than configured are kept, as the entry was made.
void Vorlan_ModeManager::KeepToConfiguration(vd::List<Modes_Data>& list) const {
  for (Modes_Data& entry : list) {
    for (const GameModeHandler& mode : gameModes) {
      if (vd::EnumName(mode.modeType) != entry.ModeName || entry.TotalLevels <= mode.totalLevels)
        continue;
      vd::Log::Warning("Mode " + entry.ModeName + ": " + std::to_string(entry.TotalLevels) +
                       " saved levels, the content has " + std::to_string(mode.totalLevels));
      entry.TotalLevels = mode.totalLevels;
      entry.unlockedLevels = std::clamp(entry.unlockedLevels, 1, std::max(mode.totalLevels, 1));
    }
  }
}

void Vorlan_ModeManager::BuildEntries(vd::List<Modes_Data>& list) {
  for (const GameModeHandler& mode : gameModes) {
    list.push_back(Modes_Data(std::string(vd::EnumName(mode.modeType)), mode.totalLevels, 1, true));
    vd::Log::Info("mode");
  }
  Vorlan_SaveLoad::SaveProgress();
}

void Vorlan_ModeManager::Evaluate(vd::List<Modes_Data>& list) {
  if (gameModes.empty()) {
    vd::Log::Error("No Modes Defined");
    return;
  }
  if (list.size() < gameModes.size()) {
    vd::Log::Error(
        "Modes Manager contains more modes than saved file (REMOVE EXTRA MODES OR TURN ON RESET "
        "DATA)");
    return;
  }
  CheckConditions();
}

std::string Vorlan_ModeManager::LockedMessage(const std::string& modeName) const {
  std::string wins;
  for (const GameModeHandler& mode : gameModes) {
    if (vd::EnumName(mode.modeType) != modeName)
      continue;
    for (const ModeUnlockConditions& condition : mode.unlockConditions) {
      if (!wins.empty())
        wins += " and ";
      wins += std::to_string(condition.levels) + (condition.levels == 1 ? " level of " : " levels of ") +
              std::string(vd::EnumName(condition.modeType));
    }
  }
  if (wins.empty())
    return modeName + " is not open yet";
  return "Win " + wins + " to open " + modeName;
}

void Vorlan_ModeManager::CheckConditions() {
  vd::List<Modes_Data>& list = SaveData::Instance->modesData;
  // Only positions that have an entry are evaluated: the list may be shorter than the
  // configuration after an initialisation error.
  const std::size_t count = std::min(gameModes.size(), list.size());
  for (std::size_t i = 0; i < count; ++i) {
    const GameModeHandler& mode = gameModes[i];
    if (!mode.unlockConditions.empty() && list[i].locked) {
      for (const ModeUnlockConditions& condition : mode.unlockConditions) {
        const std::string_view wanted = vd::EnumName(condition.modeType);
        for (std::size_t j = 0; j < list.size(); ++j) {
          list[i].locked = true;
          if (list[j].ModeName == wanted) {
            if (list[j].unlockedLevels - 1 >= condition.levels)
              list[i].locked = false;
            break;
          }
        }
      }
      if (!list[i].locked) {
        if (vd::SceneObject* holder = engine().FindByTag("GameController")) {
          if (vd::Component* controller = holder->GetByTypeName("Vorlan_GameController")) {
            controller->type().Call(*controller, "ShowAlertObject", static_cast<int>(i));
          }
        }
        vd::Log::Info("New Mode Unlocked  " + list[i].ModeName);
      }
    } else {
      list[i].locked = false;
    }
  }
  // One save for all the modes; one that would write what the file holds writes nothing.
  Vorlan_SaveLoad::SaveProgress();
}

void Vorlan_ModeManager::UnlockMode(const std::string& modeName) {
  const int index = GetMode_Index(modeName);
  if (index == -1) {
    vd::Log::Error("Mode not found");
  } else {
    modesData[static_cast<std::size_t>(index)].locked = false;
  }
  SaveModesData();
}

bool Vorlan_ModeManager::ChecklockMode(const std::string& modeName) {
  const int index = GetMode_Index(modeName);
  return index != -1 && modesData[static_cast<std::size_t>(index)].locked;
}

Modes_Data* Vorlan_ModeManager::GetMode_Data(const std::string& modeName) {
  modesData = SaveData::Instance->modesData;
  for (Modes_Data& entry : modesData) {
    if (entry.ModeName == modeName)
      return &entry;
  }
  return nullptr;
}

int Vorlan_ModeManager::GetMode_Index(const std::string& modeName) {
  modesData = SaveData::Instance->modesData;
  for (std::size_t i = 0; i < modesData.size(); ++i) {
    if (modesData[i].ModeName == modeName)
      return static_cast<int>(i);
  }
  return -1;
}

void Vorlan_ModeManager::UpdateUnlockLevels(const std::string& modeName, int unlckLevels) {
  modesData = SaveData::Instance->modesData;
  for (Modes_Data& entry : modesData) {
    if (entry.ModeName == modeName)
      entry.unlockedLevels = unlckLevels;
  }
  FollowMainRoad(modeName);
  SaveModesData();
}

// The record's unlocked-levels count (what vehicles bound to levels ask for) is the count of open
// levels of the first configured mode, the main road. It is raised with that mode's unlock and
// never lowered; a loaded record keeps the count it was saved with.
void Vorlan_ModeManager::FollowMainRoad(const std::string& modeName) {
  if (gameModes.empty() || modeName != vd::EnumName(gameModes.front().modeType))
    return;
  for (const Modes_Data& entry : modesData) {
    if (entry.ModeName == modeName) {
      SaveData& record = *SaveData::Instance;
      record.UnlockLevels = std::max(record.UnlockLevels, entry.unlockedLevels);
      return;
    }
  }
}

void Vorlan_ModeManager::SaveModesData() {
  SaveData::Instance->modesData = modesData;
  Vorlan_SaveLoad::SaveProgress();
}

void Vorlan_ModeManager::AdoptNewRecord() {
  vd::List<Modes_Data>& list = SaveData::Instance->modesData;
  list.clear();
  BuildEntries(list);
  modesData = list;
  Evaluate(list);
}

}  // namespace vorlan
