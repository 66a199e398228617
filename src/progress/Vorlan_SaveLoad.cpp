#include "progress/Vorlan_SaveLoad.h"

#include <string_view>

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

// The file's text made from the digested snapshot's text, so the long lists are turned into text
// once a save. The two differ only in the gems and the modes (blank in the snapshot) and the
// digest (empty there); members sit one a line at two spaces and texts are escaped, so these
// lines cannot occur anywhere else. Empty when the snapshot's text is not laid out like that,
// and the caller converts the whole record instead.
std::string FileTextFromSnapshot(const std::string& snapshot, const SaveData& live) {
  constexpr std::string_view kBlankMembers = "\n  \"Gems\": 0,\n  \"modesData\": [],\n";
  constexpr std::string_view kEmptyDigest = ",\n  \"hashOfSaveData\": \"\"\n}";
  const std::size_t blank = snapshot.find(kBlankMembers);
  if (blank == std::string::npos || !snapshot.ends_with(kEmptyDigest))
    return {};
  vd::Json members = vd::Json::object();
  members["Gems"] = vd::Codec<int>::Write(live.Gems);
  members["modesData"] = vd::Codec<vd::List<Modes_Data>>::Write(live.modesData);
  // "{", then the two members a line each as they stand in the whole record, then "\n}".
  const std::string members_text = vd::ToJsonText(members);
  const std::string_view middle = std::string_view(snapshot).substr(
      blank + kBlankMembers.size(),
      snapshot.size() - kEmptyDigest.size() - blank - kBlankMembers.size());
  std::string file;
  file.reserve(snapshot.size() + members_text.size() + live.hashOfSaveData.size() + 32);
  file.append(snapshot, 0, blank);
  file.append(members_text, 1, members_text.size() - 3);
  file.append(",\n");
  file.append(middle);
  file.append(",\n  \"hashOfSaveData\": ");
  file.append(vd::ToJsonText(vd::Codec<std::string>::Write(live.hashOfSaveData)));
  file.append("\n}");
  return file;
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
  const std::string snapshot = SaveObjectJSON();
  live.hashOfSaveData = HashGenerator(snapshot);
  std::string text = FileTextFromSnapshot(snapshot, live);
  if (text.empty())
    text = vd::RecordToText(live);
  // Written through a temporary file and renamed, so an interrupted save leaves the old file
  // whole; a failed write leaves it too, and the game goes on with the record in memory.
  if (vd::IoResult written = Store().WriteFileAtomic(GetSavePath(), text); !written) {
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
