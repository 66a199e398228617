// Player settings: integers under text keys, kept in one JSON file in the data folder and
// rewritten (atomically) on every change.
//
// Any text is a safe key: keys only ever become JSON object keys, never paths. Keys should be
// UTF-8; invalid bytes are written as U+FFFD so the file stays valid JSON, which means such a key
// comes back altered after a restart.
//
// Loading never fails: a missing file is an empty store; an unreadable file, bad JSON or
// anything but an object gives a warning and an empty store; single entries that are not
// integers within int range are skipped with a warning naming the key, the rest still load.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "platform/services/storage.h"

namespace vd {

class SettingsStore : public EngineService {
 public:
  // Starts empty; call Load() before changing anything, or the next write drops what the file had.
  // `storage` must outlive the store.
  explicit SettingsStore(Storage& storage, std::string file_name = "settings.json");
  // engine.Service<SettingsStore>(): "settings.json" in the engine's storage, loaded.
  explicit SettingsStore(Engine& engine);

  // Replaces what is in memory with the file's content (see the notes at the top).
  void Load();

  bool HasKey(std::string_view key) const;
  int GetInt(std::string_view key, int default_value = 0) const;

  // Each of these changes memory first, then writes the whole file. When the write fails the
  // error is logged (naming the file), the change stays in memory for this session and the
  // file keeps its previous content.
  IoResult SetInt(std::string_view key, int value);
  // Several keys in one write: the file has all of them or none.
  IoResult SetInts(std::initializer_list<std::pair<std::string_view, int>> values);
  IoResult DeleteKey(std::string_view key);
  IoResult DeleteAll();

  const std::filesystem::path& path() const { return path_; }

 private:
  IoResult Save();

  Storage* storage_;
  std::filesystem::path path_;
  std::map<std::string, int, std::less<>> values_;
};

// Start-up: the data folder tidied (the leftovers of an interrupted write removed) and the
// settings read, before anything runs.
void OpenDataFolder(Engine& engine);

}  // namespace vd
