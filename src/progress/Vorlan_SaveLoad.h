// The save file store: keeps the live progress record in "SavedGame.json" in the data folder,
// guarded by a SHA-256 digest of the record's whole text (the digest member empty). The digest
// catches accidental and casual edits; it is no security boundary, anyone can recompute it. Static
// operations; the file is its only state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/storage.h"
#include "progress/SaveData.h"

namespace vorlan {

class Vorlan_SaveLoad {
 public:
  // Writes the live record over the file (an atomic replace). A failure is an error line and is
  // reported for the player to see (ReportUnsaved); the record in memory stays as it is. While
  // SaveTogether runs, only notes that a save is due (and answers ok).
  static vd::IoResult SaveProgress();
  // Runs `changes` with the saves it asks for put off, then saves once: what it changes reaches
  // the file in one write or not at all. The result of that save; inside another SaveTogether,
  // true, the outer one saving.
  static bool SaveTogether(const std::function<void()>& changes);
  static void LoadProgress();
  // A new live record written over the file by the same atomic replace, never by deleting the
  // file first: a file that cannot be removed never brings the old progress back. Before the
  // write, `adopt` lets the registries take the new record's lists.
  static vd::IoResult StartNewGame(const std::function<void()>& adopt = {});
  static void DeleteProgress();
  // The record as digested: every member, the digest itself empty; shares the record's lists.
  static std::shared_ptr<SaveData> SaveObjectCreator();
  static std::string SaveObjectJSON();
  static std::string HashGenerator(const std::string& saveContent);

 private:
  // A new record saved in place of a damaged file, and the warning.
  static void ResetDamaged();
  // The texts earlier releases digested, neither with the calendar's members: the whole record,
  // and before that levels, coins, vehicles and items only.
  static std::string BeforeCalendarJSON();
  // The text of the release before the level records: every other member.
  static std::string BeforeLevelRecordsJSON();
  static std::string LegacySnapshotJSON();
  // The calendar's state of a file of an earlier release, from the settings where it was kept.
  static void TakeCalendarFromSettings();
  static std::string GetSavePath();
};

}  // namespace vorlan
