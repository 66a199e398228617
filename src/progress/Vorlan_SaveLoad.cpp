#include "progress/Vorlan_SaveLoad.h"

#include <algorithm>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/sha256.h"
#include "platform/services/storage.h"
#include "progress/SessionStart.h"

namespace vorlan {
namespace {

constexpr const char* kSaveFile = "SavedGame.json";

vd::Storage& Store() {
  return vd::Engine::Current().Service<vd::Storage>();
}

constexpr std::string_view kDigestMember = "hashOfSaveData";
// Most records fit, so the text grows in place.
constexpr std::size_t kTextReserve = 8192;

// The counts and indices of the file within what any content allows: level 1 open at least,
// vehicles numbered from 0, a mode's open levels within 1 and its level count (a mode of no
// levels still has level 1, as it is made). The mode registry holds the level counts to its
// configuration (Vorlan_ModeManager::Initialize); amounts beyond an int fail the reading itself.
bool WithinBounds(const SaveData& record) {
  if (record.UnlockLevels < 1)
    return false;
  for (const int vehicle : record.UnlockedPlayers) {
    if (vehicle < 0)
      return false;
  }
  for (const Modes_Data& mode : record.modesData) {
    if (mode.TotalLevels < 0 || mode.unlockedLevels < 1 ||
        mode.unlockedLevels > std::max(mode.TotalLevels, 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string Vorlan_SaveLoad::GetSavePath() {
  return Store().PathOf(kSaveFile).string();
}

std::shared_ptr<SaveData> Vorlan_SaveLoad::SaveObjectCreator() {
  auto snapshot = std::make_shared<SaveData>(*SaveData::Instance);
  snapshot->hashOfSaveData.clear();
  return snapshot;
}

std::string Vorlan_SaveLoad::LegacySnapshotJSON() {
  const SaveData& live = *SaveData::Instance;
  return vd::RecordToText(
      SaveData(live.UnlockLevels, live.Coins, live.UnlockedPlayers, live.items));
}

std::string Vorlan_SaveLoad::SaveObjectJSON() {
  return vd::RecordToText(*SaveObjectCreator());
}

std::string Vorlan_SaveLoad::HashGenerator(const std::string& saveContent) {
  return vd::Sha256Hex(saveContent);
}

// The record's text is written once, with the digest member empty; the digest of that text is
// then put in its place.
vd::IoResult Vorlan_SaveLoad::SaveProgress() {
  SaveData& live = *SaveData::Instance;
  const std::shared_ptr<SaveData> snapshot = SaveObjectCreator();
  vd::JsonWriter writer(kTextReserve);
  std::size_t digest_at = 0;
  std::size_t digest_size = 0;
  writer.BeginObject();
  for (const vd::FieldInfo& member : vd::TypeOf<SaveData>().fields) {
    writer.QuotedKey(member.quoted_key);
    const vd::JsonWriter::Mark mark = writer.Here();
    member.write_text(snapshot.get(), writer);
    if (member.name == kDigestMember) {
      digest_at = mark.size;
      digest_size = writer.text().size() - mark.size;
    }
  }
  writer.EndObject();
  live.hashOfSaveData = vd::Sha256Hex(writer.text());
  vd::JsonWriter digest_text(80);
  digest_text.String(live.hashOfSaveData);
  std::string text = writer.Take();
  text.replace(digest_at, digest_size, digest_text.text());
  // Written through a temporary file and renamed, so an interrupted save leaves the old file
  // whole; a failed write leaves it too, and the game goes on with the record in memory.
  vd::IoResult written = Store().WriteFileAtomic(Store().PathOf(kSaveFile), text);
  if (!written) {
    vd::Log::Error(written.error);
    ReportUnsaved(written.error);
  }
  return written;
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
  bool older_form = false;
  if (auto text = Store().ReadFile(path)) {
    if (!vd::MergeRecordText(*text, *SaveData::Instance)) {
      const std::string& stored = SaveData::Instance->hashOfSaveData;
      intact = HashGenerator(SaveObjectJSON()) == stored;
      // A file of an earlier release: its digest left out the gems and the modes. It is taken,
      // and rewritten at once in the whole-record form, whose digest the earlier one never
      // equals: an edit of the rewritten file fails both.
      older_form = !intact && HashGenerator(LegacySnapshotJSON()) == stored;
      if (!WithinBounds(*SaveData::Instance))
        intact = older_form = false;
    }
  }
  if (older_form) {
    vd::Log::Info("Save file of an earlier version, rewritten --> " + path);
    SaveProgress();
  } else if (!intact) {
    ResetDamaged();
  }
  vd::Log::Info("Game Load Successful --> " + path);
}

vd::IoResult Vorlan_SaveLoad::StartNewGame(const std::function<void()>& adopt) {
  SaveData::Instance = std::make_shared<SaveData>();
  vd::Log::Info("New Game Creation Successful --> " + GetSavePath());
  if (adopt)
    adopt();
  return SaveProgress();
}

void Vorlan_SaveLoad::ResetDamaged() {
  // Written over the damaged file, as every save is.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveProgress();
  vd::Log::Warning("Save file modification detected, Resetting your progress !");
}

void Vorlan_SaveLoad::DeleteProgress() {
  const std::string path = GetSavePath();
  if (!Store().Exists(path))
    return;
  if (vd::IoResult deleted = Store().DeleteFile(path); !deleted)
    vd::Log::Error(deleted.error);
}

}  // namespace vorlan
