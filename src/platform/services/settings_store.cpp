/*
 * Holds named int settings in memory and mirrors them to one JSON file. Reads are answered from
 * values_ alone; a change goes into values_ first, and Save then writes the whole map. After a
 * failed write memory is therefore ahead of the file until a later save succeeds. Save knows
 * nothing but values_, so entries that Load skipped are not in the next file written.
 */
#include "platform/services/settings_store.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/audio_settings.h"

namespace vd {
namespace {

// Plain (sorted) objects: the file lists its keys in order.
using SettingsJson = nlohmann::json;

// Keys may hold anything, newlines included; log them quoted and escaped.
std::string Quoted(std::string_view key) {
  // Without the replace handler, dump throws on a key that is not valid UTF-8.
  return SettingsJson(key).dump(-1, ' ', false, SettingsJson::error_handler_t::replace);
}

// The unsigned test comes first because is_number_integer() is true for unsigned numbers too, and
// one above the int64 range would not survive that conversion. 3000000000 is over 2147483647 and
// gives nothing, as does 1.0, which is a float.
std::optional<int> AsInt(const SettingsJson& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      return static_cast<int>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
      return static_cast<int>(number);
    }
  }
  return std::nullopt;
}

}  // namespace

// Only works out the path: the store stays empty until Load() is called, which the engine
// constructor does itself.
SettingsStore::SettingsStore(Storage& storage, std::string file_name)
    : storage_(&storage), path_(storage.PathOf(file_name)) {}

SettingsStore::SettingsStore(Engine& engine) : SettingsStore(engine.Service<Storage>()) {
  Load();
}

void SettingsStore::Load() {
  // Cleared before anything can fail, so each early return below leaves an empty store and GetInt
  // answers with its defaults.
  values_.clear();
  if (!storage_->Exists(path_)) {
    return;
  }
  std::string error;
  const std::optional<std::string> text = storage_->ReadFile(path_, &error);
  if (!text) {
    Log::Warning("settings: " + error + "; starting with default settings");
    return;
  }
  // No exceptions: bad JSON (invalid UTF-8 included) comes back as a discarded value.
  const SettingsJson root = SettingsJson::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    Log::Warning("settings: " + path_.string() +
                 " is not valid JSON; starting with default settings");
    return;
  }
  if (!root.is_object()) {
    Log::Warning("settings: " + path_.string() +
                 " does not hold a JSON object; starting with default settings");
    return;
  }
  for (const auto& [key, value] : root.items()) {
    if (const std::optional<int> number = AsInt(value)) {
      values_.emplace(key, *number);
    } else {
      Log::Warning("settings: skipping " + Quoted(key) + " in " + path_.string() +
                   ": not an integer within int range");
    }
  }
}

bool SettingsStore::HasKey(std::string_view key) const {
  return values_.contains(key);
}

int SettingsStore::GetInt(std::string_view key, int default_value) const {
  const auto it = values_.find(key);
  return it != values_.end() ? it->second : default_value;
}

IoResult SettingsStore::SetInt(std::string_view key, int value) {
  return SetInts({{key, value}});
}

// Memory takes all the values before the one write. A key given twice keeps its last value.
IoResult SettingsStore::SetInts(std::initializer_list<std::pair<std::string_view, int>> values) {
  for (const auto& [key, value] : values) {
    if (const auto it = values_.find(key); it != values_.end()) {
      it->second = value;
    } else {
      values_.emplace(std::string(key), value);
    }
  }
  return Save();
}

IoResult SettingsStore::DeleteKey(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  // Written even when nothing was removed, so a call after a failed write still catches up.
  return Save();
}

IoResult SettingsStore::DeleteAll() {
  values_.clear();
  // Leaves a file holding an empty object rather than removing the file.
  return Save();
}

IoResult SettingsStore::Save() {
  SettingsJson root = SettingsJson::object();
  for (const auto& [key, value] : values_) {
    root[key] = value;
  }
  std::string text = root.dump(2, ' ', false, SettingsJson::error_handler_t::replace);
  text += '\n';
  IoResult result = storage_->WriteFileAtomic(path_, text);
  if (!result) {
    Log::Error("settings: " + result.error + "; the change is kept only until the game closes");
  }
  return result;
}

void OpenDataFolder(Engine& engine) {
  engine.Service<Storage>();
  // The engine constructor of SettingsStore loads the file, so the stored values are in place when
  // the audio settings are applied.
  ApplyAudioSettings(engine.Service<SettingsStore>());
}

}  // namespace vd
