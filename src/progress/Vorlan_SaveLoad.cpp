#include "progress/Vorlan_SaveLoad.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/daily_calendar.h"
#include "platform/services/settings_store.h"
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
// The calendar's members, which files of earlier releases do not have.
constexpr std::string_view kCalendarMembers[] = {"dailyRewardsClaimed", "dailyRewardsDate"};

bool IsCalendarMember(std::string_view name) {
  return std::find(std::begin(kCalendarMembers), std::end(kCalendarMembers), name) !=
         std::end(kCalendarMembers);
}

// The best results per level, which files of earlier releases do not have either.
constexpr std::string_view kLevelRecordsMember = "levelRecords";

// Which members the text of a record holds: the files of earlier releases lacked the newer ones.
enum class RecordForm { BeforeCalendar, BeforeLevelRecords, Whole };

bool InForm(std::string_view name, RecordForm form) {
  if (form != RecordForm::Whole && name == kLevelRecordsMember)
    return false;
  return form != RecordForm::BeforeCalendar || !IsCalendarMember(name);
}

// Saves put off by SaveTogether: how deep, and whether one was asked for.
int held_saves = 0;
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

struct RecordText {
  std::string text;
  // Where the digest member's value (an empty string) sits in `text`.
  std::size_t digest_at = 0;
  std::size_t digest_size = 0;
};

// The record's text in the order of its description, `record`'s digest as it is or, with
// `empty_digest`, an empty one; the members of `form` only, for the text of an earlier release.
RecordText WriteRecord(const SaveData& record, RecordForm form, bool empty_digest = false) {
  vd::JsonWriter writer(kTextReserve);
  RecordText out;
  writer.BeginObject();
  for (const vd::FieldInfo& member : vd::TypeOf<SaveData>().fields) {
    if (!InForm(member.name, form))
      continue;
    writer.QuotedKey(member.quoted_key);
    const vd::JsonWriter::Mark mark = writer.Here();
    const bool digest = member.name == kDigestMember;
    if (digest && empty_digest)
      writer.String({});
    else
      member.write_text(&record, writer);
    if (digest) {
      out.digest_at = mark.size;
      out.digest_size = writer.text().size() - mark.size;
    }
  }
  writer.EndObject();
  out.text = writer.Take();
  return out;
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

std::string Vorlan_SaveLoad::BeforeCalendarJSON() {
  return WriteRecord(*SaveObjectCreator(), RecordForm::BeforeCalendar).text;
}

std::string Vorlan_SaveLoad::BeforeLevelRecordsJSON() {
  return WriteRecord(*SaveObjectCreator(), RecordForm::BeforeLevelRecords).text;
}

std::string Vorlan_SaveLoad::LegacySnapshotJSON() {
  const SaveData& live = *SaveData::Instance;
  return WriteRecord(SaveData(live.UnlockLevels, live.Coins, live.UnlockedPlayers, live.items),
                     RecordForm::BeforeCalendar)
      .text;
}

void Vorlan_SaveLoad::TakeCalendarFromSettings() {
  const vd::DailyClaimState kept =
      vd::SettingsDailyClaims(vd::Engine::Current().Service<vd::SettingsStore>()).Read();
  SaveData::Instance->dailyRewardsClaimed = kept.claimed;
  SaveData::Instance->dailyRewardsDate = kept.lastDate;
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
  if (held_saves > 0)
    return {true, {}};
  SaveData& live = *SaveData::Instance;
  // Written from the live record, its digest as empty: no snapshot to copy.
  RecordText record = WriteRecord(live, RecordForm::Whole, true);
  live.hashOfSaveData = vd::Sha256Hex(record.text);
  vd::JsonWriter digest_text(80);
  digest_text.String(live.hashOfSaveData);
  record.text.replace(record.digest_at, record.digest_size, digest_text.text());
  // Written through a temporary file and renamed, so an interrupted save leaves the old file
  // whole; a failed write leaves it too, and the game goes on with the record in memory.
  vd::IoResult written = Store().WriteFileAtomic(Store().PathOf(kSaveFile), record.text);
  if (!written) {
    vd::Log::Error(written.error);
    ReportUnsaved(written.error);
  }
  return written;
}

bool Vorlan_SaveLoad::SaveTogether(const std::function<void()>& changes) {
  struct Hold {
    Hold() { ++held_saves; }
    ~Hold() { --held_saves; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  {
    const Hold hold;
    if (changes)
      changes();
  }
  return SaveProgress().ok;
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
  bool before_records = false;  // with the calendar's members, without the level records
  if (auto text = Store().ReadFile(path)) {
    if (!vd::MergeRecordText(*text, *SaveData::Instance)) {
      const std::string& stored = SaveData::Instance->hashOfSaveData;
      intact = HashGenerator(SaveObjectJSON()) == stored;
      // A file of an earlier release: without the calendar's members, its digest over the rest
      // of the record or, before that, without the gems and the modes. It is taken, and
      // rewritten at once in the whole-record form, whose digest the earlier ones never equal:
      // an edit of the rewritten file fails them all.
      before_records = !intact && HashGenerator(BeforeLevelRecordsJSON()) == stored;
      older_form = !intact && !before_records &&
                   (HashGenerator(BeforeCalendarJSON()) == stored ||
                    HashGenerator(LegacySnapshotJSON()) == stored);
      if (!WithinBounds(*SaveData::Instance))
        intact = older_form = before_records = false;
    }
  }
  if (before_records) {
    vd::Log::Info("Save file of an earlier version, rewritten --> " + path);
    SaveProgress();
  } else if (older_form) {
    // The calendar's state was kept in the settings then; from now on it is in the record.
    TakeCalendarFromSettings();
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
