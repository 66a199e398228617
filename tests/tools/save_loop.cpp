// A test-only process that saves progress in a loop through the game's save file store, for the
// kill tests (tests/progress/save_kill_test.cpp). It starts as the game does (a new engine on the
// data folder, a new record, LoadProgress) and prints "loaded COINS", or "reset COINS" when the
// file was taken as modified; then each save raises the coins by one and prints "saved COINS"
// once SaveProgress has returned. A failed save prints "error TEXT" and ends with exit code 1.
//
//   vd_save_loop DATA_DIR [SAVES]      SAVES: stop after that many; default: until killed
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/parse_number.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_SaveLoad.h"

namespace {

// One write(2) a line: a line never splits in the pipe, and nothing waits in a buffer when the
// process is killed.
void Say(std::string line) {
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n <= 0)
      return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A record with something in every digested list, so that a save is more than a few bytes.
void FillWhenNew(vorlan::SaveData& record) {
  if (!record.items.empty())
    return;
  for (int i = 0; i < 64; ++i) {
    record.items.push_back({"Item " + std::to_string(i), i});
    if (i < 16)
      record.UnlockedPlayers.push_back(i);
  }
  record.UnlockLevels = 7;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<long> saves;
  if (argc == 3)
    saves = vd::ParseWhole<long>(argv[2]);
  if (argc < 2 || argc > 3 || (argc == 3 && (!saves || *saves < 0))) {
    Say("usage: vd_save_loop DATA_DIR [SAVES]");
    return 2;
  }
  vd::Log::SetEcho(false);
  vd::LogCapture log;
  vd::EngineOptions options;
  options.data_dir = argv[1];
  vd::Engine engine(options);

  using vorlan::SaveData;
  SaveData::Instance = std::make_shared<SaveData>();
  vorlan::Vorlan_SaveLoad::LoadProgress();
  const bool reset = log.Contains(vd::LogLevel::Warning, "Save file modification detected");
  Say((reset ? "reset " : "loaded ") + std::to_string(SaveData::Instance->Coins));
  FillWhenNew(*SaveData::Instance);

  for (long done = 0; !saves || done < *saves; ++done) {
    log.Clear();
    SaveData::Instance->AddCoins(1);
    vorlan::Vorlan_SaveLoad::SaveProgress();
    for (const vd::LogLine& line : log.lines()) {
      if (line.level == vd::LogLevel::Error) {
        Say("error " + line.text);
        return 1;
      }
    }
    Say("saved " + std::to_string(SaveData::Instance->Coins));
  }
  return 0;
}
