// The save file as the game loads it at start-up: a new engine on the data folder, a new record,
// LoadProgress. Beyond not crashing, the outcome must be one of the two the game allows: the file
// passed the digest test and the record it gave saves and loads back the same, or it was taken
// as modified and a whole new game is in memory and on disk.
#include <memory>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/services/storage.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"
#include "session/GameManager.h"
#include "targets.h"

namespace vd::fuzz {
namespace {

using vorlan::SaveData;
using vorlan::Vorlan_SaveLoad;

constexpr std::string_view kModified = "Save file modification detected, Resetting your progress !";
constexpr std::string_view kEarlierForm = "Save file of an earlier version, rewritten --> ";

// What a new game writes: a new record with its digest.
const std::string& NewGameText() {
  static const std::string text = [] {
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->hashOfSaveData =
        Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON());
    std::string made = RecordToText(*SaveData::Instance);
    SaveData::Instance.reset();
    return made;
  }();
  return text;
}

std::string CheckOutcome(const LogCapture& log, const std::filesystem::path& file,
                         std::string_view input, const Storage& storage) {
  const std::string success = "Game Load Successful --> " + file.string();
  const auto& lines = log.lines();
  if (lines.empty() || lines.back().level != LogLevel::Info || lines.back().text != success)
    return "the last log line is not \"" + success + "\"";
  if (log.Count(LogLevel::Info, "Game Load Successful") != 1 ||
      log.Contains("New Game Creation Successful")) {
    return "not exactly one success line, or a new-game line for an existing file";
  }
  for (const LogLine& line : lines) {
    if (line.level == LogLevel::Error)
      return "an error line: " + line.text;
  }
  const std::string record = RecordToText(*SaveData::Instance);
  const std::optional<std::string> on_disk = storage.ReadFile(file);
  if (!on_disk)
    return "no save file after the load";

  const int warnings = log.Count(LogLevel::Warning, kModified);
  if (warnings > 1)
    return "the modification warning came more than once";
  if (warnings == 1) {
    if (record != NewGameText())
      return "a reset left something but a new game in memory: " + record;
    if (*on_disk != NewGameText())
      return "a reset left something but a new game on disk: " + *on_disk;
    return {};
  }
  // Passed: the digest holds, the file was left alone (or, of the earlier digest form, rewritten
  // as the record), and saving the record gives a file that loads back to the same record.
  if (Vorlan_SaveLoad::HashGenerator(Vorlan_SaveLoad::SaveObjectJSON()) !=
      SaveData::Instance->hashOfSaveData) {
    return "a record that fails its digest was accepted";
  }
  if (log.Contains(LogLevel::Info, kEarlierForm)) {
    if (*on_disk != record)
      return "a file of the earlier form was not rewritten as the record";
  } else if (*on_disk != input) {
    return "a load without a reset changed the file";
  }
  SaveData reloaded;
  if (ReadError error = MergeRecordText(record, reloaded))
    return "the accepted record does not read back: " + *error;
  if (RecordToText(reloaded) != record)
    return "the accepted record reads back different: " + RecordToText(reloaded);
  return {};
}

}  // namespace

std::string FuzzSaveLoad(std::string_view input) {
  static const std::filesystem::path data = [] {
    Log::SetEcho(false);
    const std::filesystem::path folder = ScratchFolder() / "save";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  const std::filesystem::path file = data / "SavedGame.json";
  NewGameText();
  WriteWhole(file, input);

  vorlan::GameManager::ResetProcessState();
  std::string problem;
  {
    LogCapture log;
    EngineOptions options;
    options.data_dir = data;
    Engine engine(options);
    SaveData::Instance = std::make_shared<SaveData>();
    Vorlan_SaveLoad::LoadProgress();
    problem = CheckOutcome(log, file, input, engine.Service<vd::Storage>());
  }
  vorlan::GameManager::ResetProcessState();
  return problem;
}

}  // namespace vd::fuzz
