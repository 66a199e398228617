#include "progress/Vorlan_SaveLoad.h"

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/sha256.h"
#include "platform/services/storage.h"

namespace vorlan {
namespace {

constexpr const char* kSaveFile = "SavedGame.json";

vd::Storage& Store() {
  return vd::Engine::Current().Service<vd::Storage>();
}

}  // namespace

std::string Vorlan_SaveLoad::GetSavePath() {
  return Store().PathOf(kSaveFile).string();
}

std::shared_ptr<SaveData> Vorlan_SaveLoad::SaveObjectCreator() {
  const SaveData& live = *SaveData::Instance;
  return std::make_shared<SaveData>(live.UnlockLevels, live.Coins, live.UnlockedPlayers,
                                    live.items);
}

std::string Vorlan_SaveLoad::SaveObjectJSON() {
  return vd::RecordToText(*SaveObjectCreator());
}

std::string Vorlan_SaveLoad::HashGenerator(const std::string& saveContent) {
  return vd::Sha256Hex(saveContent);
}

void Vorlan_SaveLoad::SaveProgress() {
  SaveData& live = *SaveData::Instance;
  live.hashOfSaveData = HashGenerator(SaveObjectJSON());
  // Written through a temporary file and renamed, so an interrupted save leaves the old file
  // whole; a failed write leaves it too, and the game goes on with the record in memory.
  if (vd::IoResult written = Store().WriteFileAtomic(GetSavePath(), vd::RecordToText(live));
      !written) {
    vd::Log::Error(written.error);
  }
}

void Vorlan_SaveLoad::LoadProgress() {
  const std::string path = GetSavePath();
  if (!Store().Exists(path)) {
    vd::Log::Info("New Game Creation Successful --> " + path);
    SaveProgress();
    return;
  }
  // A file that cannot be read or parsed as the record is treated like an edited one.
  bool intact = false;
  if (auto text = Store().ReadFile(path)) {
    if (!vd::MergeRecordText(*text, *SaveData::Instance)) {
      intact = HashGenerator(SaveObjectJSON()) == SaveData::Instance->hashOfSaveData;
    }
  }
  if (!intact) {
    SaveData::Instance = std::make_shared<SaveData>();
    DeleteProgress();
    SaveProgress();
    vd::Log::Warning("Save file modification detected, Resetting your progress !");
  }
  vd::Log::Info("Game Load Successful --> " + path);
}

void Vorlan_SaveLoad::DeleteProgress() {
  const std::string path = GetSavePath();
  if (!Store().Exists(path))
    return;
  if (vd::IoResult deleted = Store().DeleteFile(path); !deleted)
    vd::Log::Error(deleted.error);
}

}  // namespace vorlan
