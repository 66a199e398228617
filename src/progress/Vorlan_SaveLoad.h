// The save file store: keeps the live progress record in "SavedGame.json" in the data folder,
// guarded by a SHA-256 digest of a snapshot of the record. Static operations; the file is its only
// state.
#pragma once

#include <memory>
#include <string>

#include "progress/SaveData.h"

namespace vorlan {

class Vorlan_SaveLoad {
 public:
  static void SaveProgress();
  static void LoadProgress();
  static void DeleteProgress();
  static std::shared_ptr<SaveData> SaveObjectCreator();
  static std::string SaveObjectJSON();
  static std::string HashGenerator(const std::string& saveContent);

 private:
  static std::string GetSavePath();
};

}  // namespace vorlan
