// vorlan-drive: plays the game from the first screen of the build list, in a window when there is
// a display (and --headless is not given), else headless. `vorlan-drive --help` lists the options.
//
// Exit codes: 0 when the script ends or the game quits, 1 for a failed expectation, 2 for bad
// arguments, an unreadable script or a malformed line, a screenshot that could not be taken, a
// headless run on a data folder another instance holds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/content/build_settings.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/parse_number.h"
#include "platform/core/random.h"
#include "platform/core/scratch_dir.h"
#include "platform/desktop/desktop.h"
#include "platform/script/script.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_runner.h"
#include "platform/services/ads.h"
#include "platform/services/checked_content.h"
#include "platform/services/daily_calendar.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "platform/ui/player_input.h"
#include "gameplay/LevelMap.h"
#include "vorlan-drive/content_check.h"
#include "vorlan-drive/game_types.h"
#include "vorlan-drive/level_par.h"
#include "vorlan-drive/monkey.h"
#include "vorlan-drive/script_commands.h"

namespace {

// Frames of the demo a play command runs when there is no display: 20 s of game time.
constexpr int kDemoFrames = 1200;

struct Options {
  bool headless = false;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::uint64_t> seed;
  vd::PlatformKind platform = vd::PlatformKind::Desktop;
  std::optional<std::string> script;
  std::optional<int> frames;
  std::optional<std::filesystem::path> content;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> record;
  bool demo = false;
  bool check_content = false;
  bool par = false;
  std::vector<std::string> map;  // MODE LEVEL FILE.png
  bool help_script = false;
  std::optional<double> monkey;  // minutes of game time
  std::optional<std::filesystem::path> monkey_script;
};

std::string ScriptHelp(const vd::ScriptGrammar& grammar) {
  std::string text =
      "\nPlaytest scripts (--script): one command a line; a line whose first non-space character "
      "is\n"
      "# is a comment. --help-script and README.md, section \"Playtest scripts\", describe each "
      "command:\n ";
  std::size_t column = 1;
  for (const std::string& name : grammar.Names()) {
    if (column + name.size() + 3 > 96) {
      text += "\n ";
      column = 1;
    }
    text += " " + name + ",";
    column += name.size() + 2;
  }
  text.pop_back();
  return text + "\n";
}

// For each argument that reads as an option the parser does not know, the nearest one it does:
// "\n--headles: did you mean --headless?".
std::string FlagSuggestions(const CLI::App& app) {
  std::vector<std::string> flags;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames())
      flags.push_back("--" + name);
  }
  std::string out;
  for (const std::string& argument : app.remaining()) {
    if (!argument.starts_with("-"))
      continue;
    const std::string flag = argument.substr(0, argument.find('='));
    if (const auto nearest = vd::NearestName(flag, flags))
      out += "\n" + flag + ": did you mean " + *nearest + "?";
  }
  return out;
}

// The options, or the message to print and the exit code (0 for --help).
std::variant<Options, std::pair<std::string, int>> ParseArguments(
    int argc, char** argv, const vd::ScriptGrammar& grammar) {
  CLI::App app(
      "Vorlan Drive: plays the game from the first screen of the build list, in a "
      "1280x720 window when there is a display, else headless.",
      "vorlan-drive");
  app.footer(ScriptHelp(grammar));
  Options options;
  std::string data_dir, seed, platform = "desktop", script, frames, content, screenshot, record;
  app.add_flag("--headless", options.headless, "run without a window, on a fixed 1/60 s frame");
  auto* data_opt = app.add_option("--data-dir", data_dir,
                                  "the data folder for the save file and settings (default "
                                  "$XDG_DATA_HOME/NAME, else ~/.local/share/NAME, NAME being "
                                  "the content's dataFolder)")
                       ->type_name("DIR");
  auto* seed_opt = app.add_option("--seed", seed, "seed of the random numbers, for repeatable runs")
                       ->type_name("N");
  app.add_option("--platform", platform,
                 "behave as on a desktop or on an android phone (Escape is the back key)")
      ->type_name("android|desktop")
      ->check(CLI::IsMember({"android", "desktop"}));
  auto* script_opt = app.add_option("--script", script,
                                    "run the playtest script in FILE (- for standard input), "
                                    "then end")
                         ->type_name("FILE|-");
  auto* frames_opt = app.add_option("--frames", frames, "run N frames, then end")->type_name("N");
  auto* content_opt = app.add_option("--content", content,
                                     "the content folder (default: content beside the "
                                     "executable, then ../share/NAME/content for the "
                                     "executable's NAME, then the source tree's)")
                          ->type_name("DIR");
  auto* shot_opt = app.add_option("--screenshot", screenshot,
                                  "write what the window shows as a PNG after the script or "
                                  "the frames (window only)")
                       ->type_name("FILE");
  auto* record_opt = app.add_option("--record", record,
                                    "write what the player does to FILE as a playtest script "
                                    "that --script replays (in the window F9 also saves the "
                                    "drive so far in the data folder)")
                         ->type_name("FILE");
  auto* check_opt = app.add_flag("--check-content", options.check_content,
                                 "check every screen and template of the content folder, list "
                                 "what is wrong by file, object and field, then end (exit code "
                                 "1 on errors)");
  auto* par_opt = app.add_flag("--par", options.par,
                               "with --check-content: drive every level by autodrive headless "
                               "and print its time against the level's time limit (a limit "
                               "outside 1.2 to 1.6 times autodrive's time is a warning, a level "
                               "it does not win an error)");
  par_opt->needs(check_opt);
  auto* map_opt = app.add_option("--map", options.map,
                                 "write a top-down map of level LEVEL of mode MODE (roads, "
                                 "walls, objectives, spawn) to FILE.png, headless, then end")
                      ->type_name("MODE LEVEL FILE")
                      ->expected(3);
  map_opt->excludes(check_opt)->excludes(script_opt)->excludes(frames_opt)->excludes(shot_opt);
  std::string monkey, monkey_script;
  auto* monkey_opt = app.add_option("--monkey", monkey,
                                    "play at random, headless, for MINUTES of game time, writing "
                                    "each action to a playtest script that replays the run "
                                    "(exit code 1 on an error line, a stuck screen or a save "
                                    "that does not load)")
                         ->type_name("MINUTES");
  auto* monkey_script_opt =
      app.add_option("--monkey-script", monkey_script,
                     "with --monkey: the script it writes (default monkey-SEED.txt in the "
                     "temporary folder)")
          ->type_name("FILE");
  monkey_script_opt->needs(monkey_opt);
  monkey_opt->excludes(script_opt)->excludes(frames_opt)->excludes(shot_opt)->excludes(check_opt)
      ->excludes(map_opt);
  app.add_flag("--help-script", options.help_script,
               "print every playtest command with its arguments, then end");
  script_opt->excludes(frames_opt);
  check_opt->excludes(script_opt)->excludes(frames_opt)->excludes(shot_opt)->excludes(record_opt);
  map_opt->excludes(record_opt);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return std::pair{app.help(), 0};
  } catch (const CLI::ParseError& e) {
    return std::pair{
        std::string(e.what()) + FlagSuggestions(app) + "\nRun vorlan-drive --help for the options.",
        2};
  }
  if (options.help_script)
    return std::pair{grammar.Help(), 0};
  const auto refuse = [](std::string text) { return std::pair{std::move(text), 2}; };
  // A value that reads as an option is a forgotten value (`--data-dir --headless`), not a name.
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& value : option->results()) {
      if (option->get_expected_min() > 0 && value.starts_with("--")) {
        return refuse(option->get_name() + " needs a value, but the next argument is the option " +
                      value);
      }
    }
  }
  if (*data_opt) {
    if (data_dir.empty())
      return refuse("--data-dir needs a folder");
    options.data_dir = std::filesystem::path(data_dir);
  }
  if (*seed_opt) {
    options.seed = vd::ParseWhole<std::uint64_t>(seed);
    if (!options.seed)
      return refuse("--seed must be a whole number from 0 to 2^64-1, not " + seed);
  }
  options.platform = platform == "android" ? vd::PlatformKind::Android : vd::PlatformKind::Desktop;
  if (*script_opt) {
    if (script.empty())
      return refuse("--script needs a file, or - for standard input");
    options.script = script;
  }
  if (*frames_opt) {
    options.frames = vd::ParseWhole<int>(frames);
    if (!options.frames || *options.frames < 0)
      return refuse("--frames must be a whole number of 0 or more, not " + frames);
  }
  if (*monkey_opt) {
    const auto minutes = vd::ParseWhole<double>(monkey);
    if (!minutes || !std::isfinite(*minutes) || *minutes <= 0.0 || *minutes > 24 * 60.0)
      return refuse("--monkey must be a number of minutes above 0, at most a day, not " + monkey);
    options.monkey = *minutes;
    options.headless = true;
    if (*monkey_script_opt) {
      if (monkey_script.empty())
        return refuse("--monkey-script needs a file");
      options.monkey_script = std::filesystem::path(monkey_script);
    }
  }
  if (*content_opt) {
    if (content.empty())
      return refuse("--content needs a folder");
    options.content = std::filesystem::path(content);
  }
  if (*record_opt) {
    if (record.empty())
      return refuse("--record needs a file");
    options.record = std::filesystem::path(record);
  }
  if (*shot_opt) {
    if (screenshot.empty())
      return refuse("--screenshot needs a file");
    if (options.headless)
      return refuse("--screenshot needs the window: leave out --headless");
    options.screenshot = std::filesystem::path(screenshot);
  }
  return options;
}

// Far above any playtest script.
constexpr std::size_t kMaxScriptFile = 16 * vd::kMebibyte;

// "-" is standard input; a file must be a regular one (vd::ReadRegularFile).
vd::FileText ReadScript(const std::string& file) {
  if (file == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    if (std::cin.bad())
      return vd::FileText{std::nullopt, "cannot read standard input", "cannot read"};
    return vd::FileText{text.str(), {}, {}};
  }
  return vd::ReadRegularFile(file, kMaxScriptFile);
}

// An error that ends the run: in the log (standard output) and on standard error, which is where
// a user who keeps only that (`2>err.txt`) looks.
void EndingError(std::string_view text) {
  vd::Log::Error(text);
  std::cerr << "vorlan-drive: " << text << std::endl;
}

// How the script is named in its error lines.
std::string ScriptName(const std::string& file) {
  return file == "-" ? "<stdin>" : file;
}

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int) {
  g_stop = 1;
}

// Frames paced to real time until the game quits or the process is asked to stop.
void RunPaced(vd::Engine& engine) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  using clock = std::chrono::steady_clock;
  const auto tick = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(engine.clock().frame_duration()));
  auto next = clock::now();
  while (g_stop == 0 && !engine.quit_requested()) {
    engine.Frame();
    next += tick;
    // After a long stall start afresh rather than racing through the missed frames.
    if (clock::now() - next > std::chrono::milliseconds(250))
      next = clock::now();
    std::this_thread::sleep_until(next);
  }
}

void SayDemoOver(const vd::Engine& engine) {
  std::cout << "Demo over on the screen " << engine.screen_name()
            << "; on a machine with a display the same command opens the window." << std::endl;
}

// The headless demo without a demo script: frames paced to real time for a while, naming each
// screen as it comes up.
void RunDemo(vd::Engine& engine) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  using clock = std::chrono::steady_clock;
  const auto tick = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(engine.clock().frame_duration()));
  std::string shown;
  auto next = clock::now();
  for (int i = 0; i < kDemoFrames && g_stop == 0 && !engine.quit_requested(); ++i) {
    if (engine.screen_name() != shown) {
      shown = engine.screen_name();
      std::cout << "Screen: " << shown << std::endl;
    }
    engine.Frame();
    next += tick;
    std::this_thread::sleep_until(next);
  }
  SayDemoOver(engine);
}

// Where this executable lives, to find the content installed beside it.
std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    return self;
  return std::filesystem::absolute(argv0, ec);
}

// Names the checker: this very build of the executable (a new one may check by new rules), on
// the platform it behaves as.
std::string CheckerStamp(const std::filesystem::path& executable, vd::PlatformKind platform) {
  std::error_code size_error, time_error;
  const auto size = std::filesystem::file_size(executable, size_error);
  const auto time = std::filesystem::last_write_time(executable, time_error);
  return executable.string() + " " + (size_error ? "?" : std::to_string(size)) + " bytes " +
         (time_error ? "?" : std::to_string(time.time_since_epoch().count())) +
         (platform == vd::PlatformKind::Android ? " android" : " desktop");
}

// The content folder the game plays: --content, else the one found beside the executable.
std::filesystem::path ContentDir(const Options& options, const std::filesystem::path& executable) {
  return options.content ? *options.content
                         : vd::DefaultContentDir(executable, VD_SOURCE_CONTENT_DIR);
}

// --check-content: every error and warning of the content folder, by file, object and field.
int CheckContentFolder(const Options& options, const std::filesystem::path& executable) {
  const std::filesystem::path content_dir = ContentDir(options, executable);
  vorlan::ContentReport report;
  {
    // Gone before the levels are driven, each by an engine of its own: one engine at a time.
    vd::Engine engine(vd::EngineOptions{});
    vorlan::RegisterGameTypes();
    report = vorlan::CheckContent(engine, content_dir);
  }
  for (const auto& error : report.errors)
    vd::Log::Error(error.Text());
  for (const auto& warning : report.warnings)
    vd::Log::Warning(warning.Text());
  std::size_t errors = report.errors.size();
  std::size_t warnings = report.warnings.size();
  if (options.par && report.errors.empty()) {
    const vd::ScratchDir scratch("vorlan-drive-par");
    if (!scratch) {
      std::cerr << "vorlan-drive: --par: " << scratch.error() << '\n';
      return 2;
    }
    // The levels' own log lines are the game's, not the check's.
    const bool echo = vd::Log::echo();
    vd::Log::SetEcho(false);
    const vorlan::ParReport par = vorlan::DriveLevels(content_dir, scratch.path());
    vd::Log::SetEcho(echo);
    for (const vorlan::LevelPar& level : par.levels)
      std::cout << "Par: " << level.line << std::endl;
    for (const auto& error : par.errors)
      vd::Log::Error(error.Text());
    for (const auto& warning : par.warnings)
      vd::Log::Warning(warning.Text());
    errors += par.errors.size();
    warnings += par.warnings.size();
  }
  std::cout << "Content check of " << content_dir.string() << ": " << errors << " errors, "
            << warnings << " warnings" << std::endl;
  return errors == 0 ? 0 : 1;
}

// --map MODE LEVEL FILE: the level's map (gameplay/LevelMap.h) after its set-up, as a PNG.
int WriteMap(const Options& options, const std::filesystem::path& executable) {
  vd::Log::SetEcho(false);
  vorlan::RegisterGameTypes();
  const std::string& mode = options.map[0];
  const std::optional<int> level = vd::ParseWhole<int>(options.map[1]);
  const std::filesystem::path file = options.map[2];
  const std::filesystem::path content_dir = ContentDir(options, executable);
  if (!level || *level < 1) {
    std::cerr << "vorlan-drive: --map: LEVEL must be a whole number from 1, not " << options.map[1]
              << '\n';
    return 2;
  }
  const vd::ScratchDir scratch("vorlan-drive-map");
  if (!scratch) {
    std::cerr << "vorlan-drive: --map: " << scratch.error() << '\n';
    return 2;
  }
  std::vector<vd::ContentError> errors;
  vorlan::LoadedLevel loaded;
  vorlan::LoadLevel(loaded, content_dir, scratch.path() / "data", mode, *level, errors);
  int code = 0;
  std::string why;
  if (!errors.empty()) {
    for (const auto& error : errors)
      std::cerr << "vorlan-drive: " << error.Text() << '\n';
    code = 2;
  } else if (loaded.controller == nullptr || loaded.controller->current_level() != *level ||
             std::none_of(loaded.controller->gameModes.begin(), loaded.controller->gameModes.end(),
                          [&mode, &level](const vorlan::GameModesData& data) {
                            return vd::EnumName(data.modeType) == mode &&
                                   static_cast<std::size_t>(*level) <= data.levels.size();
                          })) {
    std::string modes;
    if (loaded.controller != nullptr) {
      for (const auto& data : loaded.controller->gameModes)
        modes += std::string(modes.empty() ? "" : ", ") + std::string(vd::EnumName(data.modeType)) +
                 " 1-" + std::to_string(data.levels.size());
    }
    std::cerr << "vorlan-drive: --map: no level " << options.map[1] << " of mode " << mode
              << (modes.empty() ? " (no gameplay screen)" : " (the levels: " + modes + ")") << '\n';
    code = 2;
  } else if (!vorlan::DrawLevelMap(*loaded.engine, *loaded.controller).WritePng(file, why)) {
    std::cerr << "vorlan-drive: --map: " << why << '\n';
    code = 2;
  } else {
    std::cout << "Map of " << mode << " level " << *level << " written to " << file.string()
              << std::endl;
  }
  loaded.engine.reset();
  return code;
}

// --monkey: the seed, a fresh data folder and the script's name, unless given; then the play and,
// after it, a second start that must load the save the run left.
int PlayMonkey(Options options, const vd::ScriptCommands& commands,
               const std::filesystem::path& executable);

// The recording a replay is held to: refused when it is another game's, warned of once when it
// was made with other content or another version of the game. False when refused.
bool CheckRecordingOrigin(const vd::RecordingRead& recording, const std::string& file,
                          const std::string& game, const std::string& digest) {
  const vd::RecordingHeader& header = recording.header;
  if (header.game != game) {
    vd::ReportScriptError(std::cout, &std::cerr, file, 2,
                          "a recording of the game " + vd::Printable(header.game) +
                              "; this content is the game " + game);
    return false;
  }
  std::string differs;
  if (header.content != digest)
    differs = "other content (digest " + header.content.substr(0, 12) + "..., this content's " +
              digest.substr(0, 12) + "...)";
  if (header.version != VD_VERSION) {
    differs += std::string(differs.empty() ? "" : " and ") + "version " +
               vd::Printable(header.version) + " (this is " + VD_VERSION + ")";
  }
  if (!differs.empty())
    vd::Log::Warning("The recording " + file + " was made with " + differs +
                     "; replaying it anyway, it may end elsewhere");
  return true;
}

// A replay that ran to its end is held to the recording's result: the dump line it ended with.
int CheckRecordingResult(const vd::RecordingRead& recording, const nlohmann::ordered_json& now) {
  if (!recording.result)
    return 0;
  const nlohmann::ordered_json& was = *recording.result;
  for (const auto& [key, value] : was.items()) {
    const auto found = now.find(key);
    const std::string have = found == now.end() ? "nothing" : found->dump();
    if (found == now.end() || *found != value) {
      std::cout << "FAIL: " << recording.result_line << ": the recorded end, " << key << " "
                << vd::Printable(value.dump()) << " / " << vd::Printable(have) << std::endl;
      return 1;
    }
  }
  vd::Log::Info("Replay: ended as recorded, at frame " + now.value("frame", nlohmann::ordered_json()).dump());
  return 0;
}

int Play(const Options& options, const vd::ScriptCommands& commands,
         const std::optional<vd::ParsedScript>& script, const vd::RecordingRead& recording,
         const std::filesystem::path& executable) {
  // The content first: its settings.json names the game and so its data folder, which nothing
  // may touch before that name is known to be good. Read once: the content gets these settings.
  const std::filesystem::path content_dir = ContentDir(options, executable);
  const bool has_content = options.content || std::filesystem::exists(content_dir / "build.json");
  const vd::BuildSettingsLoad identity = has_content
                                             ? vd::LoadContentSettings(content_dir)
                                             : vd::BuildSettingsLoad{vd::BuildSettings{}, {}};
  if (!identity.ok()) {
    for (const auto& error : identity.errors)
      EndingError(error);
    return 2;
  }
  vd::EngineOptions engine_options;
  engine_options.seed = options.seed ? *options.seed : vd::Random::SeedFromClock();
  engine_options.platform = options.platform;
  // A replay runs on the recording's seed and platform.
  if (recording.recording) {
    if (options.seed && *options.seed != recording.header.seed) {
      EndingError("--seed " + std::to_string(*options.seed) + ": the recording " +
                  ScriptName(*options.script) + " was made with seed " +
                  std::to_string(recording.header.seed) + "; leave out --seed");
      return 2;
    }
    engine_options.seed = recording.header.seed;
    engine_options.platform = recording.header.platform == "android" ? vd::PlatformKind::Android
                                                                      : vd::PlatformKind::Desktop;
  }
  if (options.data_dir)
    engine_options.data_dir = *options.data_dir;
  vd::ApplyIdentity(*identity.settings, executable.filename().string(), engine_options);
  vd::Engine engine(engine_options);
  vd::OpenDataFolder(engine);
  vorlan::RegisterGameTypes();

  // The authored game; every error in it is listed before anything runs.
  if (has_content) {
    auto& content = engine.Service<vd::Content>();
    auto errors = content.Open(content_dir, *identity.settings);
    if (errors.empty()) {
      errors = vd::CheckContentOnce(content, engine.Service<vd::Storage>(),
                                    CheckerStamp(executable, options.platform))
                   .errors;
    }
    if (!errors.empty()) {
      for (const auto& error : errors)
        EndingError(error.Text());
      return 2;
    }
    // The build's ad networks and daily rewards.
    const vd::BuildSettings& settings = content.settings();
    engine.Service<vd::AdService>().Configure(settings);
    engine.Service<vd::DailyRewards>().Configure(settings);
    if (recording.recording && !CheckRecordingOrigin(recording, ScriptName(*options.script),
                                                     settings.applicationId,
                                                     vd::ContentDigest(content_dir)))
      return 2;
  } else {
    vd::Log::Info("No content in " + content_dir.string() + "; running an empty screen");
    engine.RegisterScreen("Empty", [](vd::Engine&) {});
  }

  // Made before the first screen loads, so `expect log` sees the start-up lines too.
  // It looks for the script's `expect log` texts from here on, however long the run.
  std::optional<vd::ScriptRunner> runner;
  const auto make_runner = [&runner, &engine, &commands](const vd::ParsedScript& parsed,
                                                         std::string name) {
    runner.emplace(engine, std::cout, commands);
    runner->WatchLog(parsed.commands);
    runner->EchoErrors(std::cerr, std::move(name));
  };
  if (script)
    make_runner(*script, ScriptName(*options.script));
  // A monkey run plays through the same runner, line by line.
  std::optional<vorlan::Monkey> monkey;
  if (options.monkey) {
    runner.emplace(engine, std::cout, commands);
    runner->EchoErrors(std::cerr, options.monkey_script->string());
    std::string replay = "vorlan-drive --headless --seed " + std::to_string(engine_options.seed);
    if (options.platform == vd::PlatformKind::Android)
      replay += " --platform android";
    replay += " --content " + content_dir.string() + " --data-dir EMPTY_FOLDER --script " +
              options.monkey_script->string();
    monkey.emplace(vorlan::MonkeyOptions{*options.monkey, engine_options.seed,
                                         *options.monkey_script, std::move(replay)});
  }
  // The window, when there is a display; made before the first screen so its sound and opener
  // serve it, and let go before the engine.
  std::unique_ptr<vd::Desktop> desktop;
  bool demo = false;
  if (!options.headless) {
    std::string why;
    desktop = vd::OpenDesktop(engine, content_dir, "Player", why);
    if (!desktop) {
      vd::Log::Info("The window is not available (" + why + "); running headless");
      // A player who just asked to play sees the game run for a while, then it ends.
      demo = !runner && !options.frames;
      if (demo)
        vd::Log::Info("Running a short headless demo of " + std::to_string(kDemoFrames / 60) +
                      " s; pass --headless to keep it running");
    }
  }
  // A content folder may bring its own demo, a playtest script (demo.txt) that plays a level.
  std::optional<vd::ParsedScript> demo_script;
  if (demo) {
    if (const auto text = ReadScript((content_dir / "demo.txt").string())) {
      demo_script = commands.Parse(*text.text);
      if (demo_script->error) {
        vd::Log::Warning("The demo script is malformed at line " +
                         std::to_string(demo_script->error->line) + ": " +
                         demo_script->ErrorText());
        demo_script.reset();
      } else {
        make_runner(*demo_script, (content_dir / "demo.txt").string());
      }
    }
  }
  // Another instance holds the data folder: in the window this one plays without saving and says
  // so on screen; headless no player would see that, so it does not start.
  if (const auto& storage = engine.Service<vd::Storage>(); !desktop && storage.held_elsewhere()) {
    EndingError("not starting headless: " + storage.lock_problem());
    return 2;
  }
  if (options.screenshot && !desktop) {
    EndingError("No screenshot: the window is not available");
    return 2;
  }
  if (runner && desktop) {
    runner->SetFrameDriver([&desktop](int count) { desktop->RunFixedFrames(count); });
    runner->Provide(desktop.get());
  }

  // What the player does, as a playtest script: to --record's file as it comes and, in the
  // window, kept for F9, which saves the drive so far in the data folder.
  std::ofstream record_file;
  std::optional<vd::ScriptRecorder> recorder;
  if (options.record || desktop) {
    if (options.record) {
      record_file.open(*options.record, std::ios::binary | std::ios::trunc);
      if (!record_file) {
        EndingError("--record: cannot write " + options.record->string());
        return 2;
      }
    }
    vd::RecordingHeader header;
    header.game = engine.options().application_id;
    header.version = VD_VERSION;
    header.content = vd::ContentDigest(content_dir);
    header.seed = engine_options.seed;
    header.platform = engine_options.platform == vd::PlatformKind::Android ? "android" : "desktop";
    recorder.emplace(header, "Player", options.record ? &record_file : nullptr);
    // The daily calendar goes by the date the drive was made on.
    recorder->Line(0, "daily date " + vd::FormatDate(engine.Service<vd::DailyClock>().Today()),
                   false);
    engine.Service<vd::PlayerInput>().SetWatcher(&*recorder);
  }
  if (desktop) {
    desktop->OnRecordKey([&engine, &recorder, &commands] {
      const std::string name = "Recording " + std::to_string(engine.clock().frame()) + ".txt";
      auto& storage = engine.Service<vd::Storage>();
      const std::filesystem::path path = storage.PathOf(name);
      const vd::IoResult written =
          storage.WriteFileAtomic(path, recorder->Text(engine, commands.Dump(engine)));
      if (written)
        vd::Log::Info("Recording of the drive so far: " + path.string() +
                      " (vorlan-drive --script FILE replays it)");
      else
        vd::Log::Error("Cannot save the recording: " + written.error);
    });
  }

  if (!engine.LoadFirstScreen())
    return 2;
  if (engine.quit_requested())
    return engine.exit_code();

  int code = 0;
  if (monkey) {
    code = monkey->Run(*runner, std::cout);
  } else if (runner) {
    code = runner->Run(script ? script->commands : demo_script->commands);
    if (demo_script)
      SayDemoOver(engine);
  } else if (options.frames) {
    if (desktop)
      desktop->RunFixedFrames(*options.frames);
    else
      engine.RunFrames(*options.frames);
    code = engine.exit_code();
  } else if (desktop) {
    desktop->RunUntilQuit();
    code = engine.exit_code();
  } else if (demo) {
    RunDemo(engine);
    code = engine.exit_code();
  } else {
    RunPaced(engine);
    code = engine.exit_code();
  }
  if (options.screenshot && !desktop->SaveScreenshot(*options.screenshot) && code == 0)
    code = 2;
  if (recorder) {
    engine.Service<vd::PlayerInput>().SetWatcher(nullptr);
    recorder->Finish(engine, commands.Dump(engine));
    if (options.record)
      vd::Log::Info("Recorded " + std::to_string(engine.clock().frame()) + " frames to " +
                    options.record->string());
  }
  if (code == 0 && recording.recording && !engine.quit_requested())
    code = CheckRecordingResult(recording, commands.Dump(engine));
  return code;
}

int PlayMonkey(Options options, const vd::ScriptCommands& commands,
               const std::filesystem::path& executable) {
  if (!options.seed)
    options.seed = vd::Random::SeedFromClock();
  const std::string seed = std::to_string(*options.seed);
  if (!options.data_dir || !options.monkey_script) {
    // Kept after the run: the script and its data folder are what replays a failure.
    vd::ScratchDir made("vorlan-drive-monkey-" + seed);
    if (!made) {
      std::cerr << "vorlan-drive: --monkey: " << made.error() << '\n';
      return 2;
    }
    const std::filesystem::path scratch = made.Keep();
    if (!options.data_dir)
      options.data_dir = scratch / "data";
    if (!options.monkey_script)
      options.monkey_script = scratch / ("monkey-" + seed + ".txt");
  }
  const int code = Play(options, commands, std::nullopt, vd::RecordingRead{}, executable);
  if (code != 0)
    return code;
  const std::string why = vorlan::CheckSaveLoads(ContentDir(options, executable), *options.data_dir);
  if (!why.empty()) {
    std::cout << "Monkey: FAIL: " << why << " (the script: " << options.monkey_script->string()
              << ")" << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const vd::ScriptCommands commands = vorlan::GameScriptCommands();
  auto parsed = ParseArguments(argc, argv, commands.grammar());
  if (const auto* refusal = std::get_if<std::pair<std::string, int>>(&parsed)) {
    if (refusal->second == 0) {
      std::cout << refusal->first;
      return 0;
    }
    std::cerr << "vorlan-drive: " << refusal->first << '\n';
    return refusal->second;
  }
  const Options& options = std::get<Options>(parsed);

  // Read and check the whole script first: a malformed one runs nothing.
  std::optional<vd::ParsedScript> script;
  vd::RecordingRead recording;
  if (options.script) {
    const auto text = ReadScript(*options.script);
    if (!text) {
      std::cerr << "vorlan-drive: cannot read the script " << *options.script << ": "
                << text.reason << '\n';
      return 2;
    }
    script = commands.Parse(*text.text);
    if (script->error) {
      vd::ReportScriptError(std::cout, &std::cerr, ScriptName(*options.script), script->error->line,
                            script->ErrorText());
      return 2;
    }
    // A recording's header and result lines are comments to the parser, and read here.
    recording = vd::ReadRecording(*text.text);
    if (recording.error) {
      vd::ReportScriptError(std::cout, &std::cerr, ScriptName(*options.script),
                            recording.error->line, recording.error->message);
      return 2;
    }
  }

  try {
    if (options.check_content)
      return CheckContentFolder(options, ExecutablePath(argv[0]));
    if (!options.map.empty())
      return WriteMap(options, ExecutablePath(argv[0]));
    if (options.monkey)
      return PlayMonkey(options, commands, ExecutablePath(argv[0]));
    return Play(options, commands, script, recording, ExecutablePath(argv[0]));
  } catch (const std::exception& e) {
    std::cerr << "vorlan-drive: " << e.what() << '\n';
    return 1;
  }
}
