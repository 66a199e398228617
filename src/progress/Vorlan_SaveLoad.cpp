#include "progress/Vorlan_SaveLoad.h"

#include <algorithm>
#include <array>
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

// The members in which the digested snapshot (SaveObjectCreator) may differ from the record; it
// holds the others as they are. Naming one that it copies too costs only a second writing of it.
constexpr std::array<std::string_view, 3> kSnapshotDiffers = {"Gems", "modesData",
                                                              "hashOfSaveData"};
constexpr std::string_view kDigestMember = "hashOfSaveData";
// Most records fit, so the text grows in place.
constexpr std::size_t kTextReserve = 8192;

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

// The record's text is written once, member by member, and the digest of the snapshot's text is
// taken from it on the way: where the snapshot differs, its own member's text goes into the
// digest and then makes way for the record's. The digest member is written as the snapshot has
// it (empty) and filled in at the end.
void Vorlan_SaveLoad::SaveProgress() {
  SaveData& live = *SaveData::Instance;
  const std::shared_ptr<SaveData> snapshot = SaveObjectCreator();
  vd::JsonWriter writer(kTextReserve);
  vd::Sha256 digest;
  std::size_t digested = 0;  // the text before this is in the digest
  std::size_t digest_at = 0;
  std::size_t digest_size = 0;
  writer.BeginObject();
  for (const vd::FieldInfo& member : vd::TypeOf<SaveData>().fields) {
    writer.QuotedKey(member.quoted_key);
    if (std::ranges::find(kSnapshotDiffers, member.name) == kSnapshotDiffers.end()) {
      member.write_text(&live, writer);
      continue;
    }
    const vd::JsonWriter::Mark mark = writer.Here();
    member.write_text(snapshot.get(), writer);
    digest.Update(writer.text().substr(digested));
    if (member.name == kDigestMember) {
      digest_at = mark.size;
      digest_size = writer.text().size() - mark.size;
    } else {
      writer.Rewind(mark);
      member.write_text(&live, writer);
    }
    digested = writer.text().size();
  }
  writer.EndObject();
  digest.Update(writer.text().substr(digested));
  live.hashOfSaveData = digest.Hex();
  vd::JsonWriter digest_text(80);
  digest_text.String(live.hashOfSaveData);
  std::string text = writer.Take();
  text.replace(digest_at, digest_size, digest_text.text());
  // Written through a temporary file and renamed, so an interrupted save leaves the old file
  // whole; a failed write leaves it too, and the game goes on with the record in memory.
  if (vd::IoResult written = Store().WriteFileAtomic(Store().PathOf(kSaveFile), text); !written) {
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
