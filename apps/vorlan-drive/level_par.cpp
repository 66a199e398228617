/*
 * Drives the levels of the gameplay screen headless and judges each time limit against the time
 * autodrive took. LoadLevel prepares one level in a fresh engine; DriveLevels calls it once to
 * learn the modes and then again for each level, turning the outcome into a printed line and at
 * most one fault. GameManager's state outlives an engine, so it is reset before each load and
 * again at the end.
 */
#include "vorlan-drive/level_par.h"

#include <utility>

#include <cstdio>
#include <system_error>

#include "gameplay/GameplayScript.h"
#include "gameplay/Vorlan_GameController.h"
#include "platform/core/engine.h"
#include "platform/core/named_enum.h"
#include "platform/services/settings_store.h"
#include "session/GameManager.h"
#include "tutorial/GameTutorial.h"

namespace vorlan {
namespace {

// How long autodrive gets beyond a level's limit (or at all, without one) before it gives up.
constexpr double kGraceSeconds = 30.0;
constexpr double kUntimedSeconds = 180.0;

// Formats one double, so the format must hold exactly one floating-point conversion: 1.5 with
// "%.2f" gives "1.50". Text beyond 31 characters is cut off, not written past the buffer.
std::string Figure(double value, const char* format = "%.1f") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// Deletes whatever data_dir holds, so it must be a scratch folder. The controller belongs to the
// loaded engine and is valid only until the next load or reset; it stays null when the screen or
// its controller is not found, which callers must test.
void LoadLevel(LoadedLevel& loaded, const std::filesystem::path& content_dir,
          const std::filesystem::path& data_dir, const std::string& mode, int level,
               std::vector<vd::ContentError>& errors, int player, std::uint64_t seed) {
  loaded.controller = nullptr;
  // The old engine goes before the shared state is reset and its data folder emptied; left to
  // emplace, it would still be alive during both.
  loaded.engine.reset();
  GameManager::ResetProcessState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir, ec);
  std::filesystem::create_directories(data_dir, ec);
  vd::EngineOptions options;
  options.data_dir = data_dir;
  options.seed = seed;
  vd::Engine& engine = loaded.engine.emplace(options);
  vd::OpenDataFolder(engine);
  auto& content = engine.Service<vd::Content>();
  for (vd::ContentError& error : content.Open(content_dir))
    errors.push_back(std::move(error));
  // Only a missing screen stops the load. Other content errors are handed to the caller and
  // loading goes on.
  if (!engine.ScreenPosition(kScreen))
    return;
  GameManager& session = GameManager::Instance();
  // Chosen before the screen loads, so that the level's set-up finds them in place.
  session.CurrentMode = mode;
  session.CurrentLevel = level;
  session.CurrentPlayer = player;
  engine.LoadScreen(kScreen);
  engine.Frame();  // built
  if (vd::SceneObject* holder = engine.FindByTag("GameController"))
    loaded.controller = holder->Get<Vorlan_GameController>();
  engine.Frame();  // set up
  engine.Frame();  // what set-up showed starts: the level's roads are built
}

// Each load appends what Open reports to the errors, so the content should pass the plain check
// first, as main requires before calling this.
ParReport DriveLevels(const std::filesystem::path& content_dir,
                      const std::filesystem::path& scratch) {
  ParReport report;
  const std::filesystem::path data_dir = scratch / "par-data";
  LoadedLevel loaded;
  // This load serves only to read the controller's list of modes and levels.
  LoadLevel(loaded, content_dir, data_dir, "Default", 1, report.errors);
  if (loaded.controller == nullptr) {
    report.errors.push_back(
        vd::ContentError{"build.json", "", "screens", "no screen GamePlay with a game controller"});
    return report;
  }
  // A copy, because the next LoadLevel destroys the engine that owns the controller.
  const std::vector<GameModesData> modes = loaded.controller->gameModes;
  for (std::size_t m = 0; m < modes.size(); ++m) {
    const std::string mode(vd::EnumName(modes[m].modeType));
    for (std::size_t l = 0; l < modes[m].levels.size(); ++l) {
      LevelPar par;
      par.mode = mode;
      // Levels count from 1 but the list from 0: level 2 is levels[1], which is how the fault's
      // field names it.
      par.level = static_cast<int>(l) + 1;
      LoadLevel(loaded, content_dir, data_dir, mode, par.level, report.errors);
      Vorlan_GameController* controller = loaded.controller;
      // Driving goes ahead only if the controller set up the level asked for, since the time would
      // otherwise be held against the wrong limit. A level passed over here gets no entry in the
      // report.
      if (controller == nullptr || controller->current_level() != par.level)
        continue;
      vd::Engine& engine = *loaded.engine;
      if (controller->timer_enabled())
        par.limit = controller->total_time();
      AutoDriveOptions options;
      // A level with a 60 s limit is driven for at most 90 s, one without a timer for 180 s.
      options.seconds = par.limit ? *par.limit + kGraceSeconds : kUntimedSeconds;
      // As a player would, each tutorial message is closed as soon as it shows.
      const AutoDriveRun run = AutoDrive(engine, options, [&engine] {
        for (const auto& root : engine.roots()) {
          for (GameTutorial* tutorial : root->GetAllInChildren<GameTutorial>()) {
            if (tutorial->waiting())
              tutorial->ShowInstruction(tutorial->expected());
          }
        }
        // The callback advances the engine itself, after closing the messages that were waiting.
        engine.Frame();
      });
      par.won = run.won;
      par.seconds = run.seconds;
      // The fault names the level's own field, which the content maps to the level's file.
      const std::string field = "Vorlan_GameController.gameModes[" + std::to_string(m) +
                                "].levels[" + std::to_string(l) + "]";
      // The message stays empty unless the drive fails, and that emptiness later decides between
      // reporting an error and checking the limit.
      vd::ContentError fault{engine.Service<vd::Content>().ScreenFile(kScreen),
                             controller->object().path(), field, ""};
      par.line = mode + " " + std::to_string(par.level) + ": autodrive ";
      if (!run.expected.empty()) {
        par.line += "cannot drive (" + run.expected + ": " + run.found + ")";
        fault.message = "autodrive cannot drive the level: expected " + run.expected + ", found " +
                        run.found;
      } else if (!run.won) {
        // An ended run that was not won is a loss; one that has not ended ran out of the seconds
        // allowed.
        const std::string how =
            (run.ended ? "lost after " : "did not finish in ") + Figure(run.seconds) + " s";
        par.line += how;
        fault.message = "autodrive does not win the level: it " + how;
      } else {
        par.line += Figure(run.seconds) + " s";
      }
      if (par.limit) {
        par.line += ", limit " + Figure(*par.limit, "%.0f") + " s";
        // The ratio is left out for a lost run, and a time of zero is never divided by.
        if (run.won && run.seconds > 0.0)
          par.line += " (" + Figure(*par.limit / run.seconds, "%.2f") + " x)";
      } else {
        par.line += ", no time limit";
      }
      if (!fault.message.empty()) {
        // Attributed before it is copied into the report, while the engine whose Content service
        // does it still exists.
        engine.Service<vd::Content>().Attribute(fault);
        report.errors.push_back(fault);
      } else if (par.limit) {
        // Reached only by a won level with a limit. A drive of 40 s allows about 48 to 64 s: a
        // limit of 60 s passes, while 70 s is warned of as 1.75 times.
        const double least = kParLeast * run.seconds;
        const double most = kParMost * run.seconds;
        if (*par.limit < least || *par.limit > most) {
          fault.field += ".Minutes";
          fault.message = "the time limit " + Figure(*par.limit, "%.0f") + " s is " +
                          Figure(*par.limit / run.seconds, "%.2f") + " times autodrive's " +
                          Figure(run.seconds) + " s; keep it between " + Figure(kParLeast) +
                          " and " + Figure(kParMost) + " times (" + Figure(least) + " to " +
                          Figure(most) + " s)";
          engine.Service<vd::Content>().Attribute(fault);
          report.warnings.push_back(fault);
        }
      }
      report.levels.push_back(std::move(par));
    }
  }
  // The same order as in LoadLevel: engine, shared state, then folder. Only par-data is removed;
  // the scratch folder around it is left to the caller.
  loaded.engine.reset();
  GameManager::ResetProcessState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir, ec);
  return report;
}

}  // namespace vorlan
