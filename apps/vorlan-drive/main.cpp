// vorlan-drive: plays the game from the first screen of the build list, headless for now.
//
//   vorlan-drive --headless [--data-dir DIR] [--seed N] [--platform android|desktop]
//                [--script FILE|-] [--frames N] [--content DIR]
//
// Exit codes: 0 when the script ends or the game quits, 1 for a failed expectation, 2 for bad
// arguments, an unreadable script or a malformed line.
#include <charconv>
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
#include <variant>
#include <vector>

#include "gameplay/GameplayScript.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/parse_number.h"
#include "platform/core/random.h"
#include "platform/script/commands.h"
#include "platform/script/script.h"
#include "platform/script/script_runner.h"
#include "platform/services/ads.h"
#include "platform/services/app_services.h"
#include "platform/services/daily_calendar.h"
#include "platform/services/settings_store.h"
#include "session/GameScript.h"
#include "vorlan-drive/game_types.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vorlan-drive [--headless] [--data-dir DIR] [--seed N] [--platform android|desktop]\n"
    "                    [--script FILE|-] [--frames N] [--content DIR]\n";

struct Options {
  bool headless = false;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::uint64_t> seed;
  vd::PlatformKind platform = vd::PlatformKind::Desktop;
  std::optional<std::string> script;
  std::optional<int> frames;
  std::optional<std::filesystem::path> content;
  bool help = false;
};

// The options, or the reason they are refused.
std::variant<Options, std::string> ParseArguments(const std::vector<std::string_view>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size())
        return std::nullopt;
      return args[++i];
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--data-dir") {
      const auto dir = value();
      if (!dir || dir->empty())
        return "--data-dir needs a folder";
      options.data_dir = std::filesystem::path(*dir);
    } else if (arg == "--seed") {
      const auto text = value();
      if (!text)
        return "--seed needs a number";
      options.seed = vd::ParseWhole<std::uint64_t>(*text);
      if (!options.seed)
        return "--seed must be a whole number from 0 to 2^64-1, not " + std::string(*text);
    } else if (arg == "--platform") {
      const auto text = value();
      if (text == "android") {
        options.platform = vd::PlatformKind::Android;
      } else if (text == "desktop") {
        options.platform = vd::PlatformKind::Desktop;
      } else {
        return "--platform must be android or desktop";
      }
    } else if (arg == "--script") {
      const auto file = value();
      if (!file || file->empty())
        return "--script needs a file, or - for standard input";
      options.script = std::string(*file);
    } else if (arg == "--frames") {
      const auto text = value();
      if (!text)
        return "--frames needs a number";
      options.frames = vd::ParseWhole<int>(*text);
      if (!options.frames || *options.frames < 0) {
        return "--frames must be a whole number of 0 or more, not " + std::string(*text);
      }
    } else if (arg == "--content") {
      const auto dir = value();
      if (!dir || dir->empty())
        return "--content needs a folder";
      options.content = std::filesystem::path(*dir);
    } else {
      return "unknown argument " + std::string(arg);
    }
  }
  if (options.script && options.frames)
    return "--script and --frames cannot be used together";
  return options;
}

std::optional<std::string> ReadScript(const std::string& file) {
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
    if (std::cin.bad())
      return std::nullopt;
    return text.str();
  }
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored))
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  text << in.rdbuf();
  if (in.bad())
    return std::nullopt;
  return text.str();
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

// Where this executable lives, to find the content installed beside it.
std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    return self;
  return std::filesystem::absolute(argv0, ec);
}

int Play(const Options& options, const std::optional<vd::ParsedScript>& script,
         const std::filesystem::path& executable) {
  vd::EngineOptions engine_options;
  engine_options.seed = options.seed ? *options.seed : vd::Random::SeedFromClock();
  if (options.data_dir)
    engine_options.data_dir = *options.data_dir;
  engine_options.platform = options.platform;
  vd::Engine engine(engine_options);
  vd::OpenDataFolder(engine);
  vorlan::RegisterGameTypes();

  // The authored game; every error in it is listed before anything runs.
  const std::filesystem::path content_dir =
      options.content ? *options.content : vd::DefaultContentDir(executable, VD_SOURCE_CONTENT_DIR);
  if (options.content || std::filesystem::exists(content_dir / "build.json")) {
    auto& content = engine.Service<vd::Content>();
    auto errors = content.Open(content_dir);
    if (errors.empty())
      errors = content.Check();
    if (!errors.empty()) {
      for (const auto& error : errors)
        vd::Log::Error(error.Text());
      return 2;
    }
    // The build's identity, ad networks and daily rewards.
    const vd::BuildSettings& settings = content.settings();
    if (!settings.applicationId.empty())
      engine.Service<vd::AppServices>().SetApplicationId(settings.applicationId);
    engine.Service<vd::AdService>().Configure(settings);
    engine.Service<vd::DailyRewards>().Configure(settings);
  } else {
    vd::Log::Info("No content in " + content_dir.string() + "; running an empty screen");
    engine.RegisterScreen("Empty", [](vd::Engine&) {});
  }

  // Made before the first screen loads, so `expect log` sees the start-up lines too.
  std::optional<vd::ScriptRunner> runner;
  if (script) {
    runner.emplace(engine, std::cout);
    vd::RegisterAdScriptCommands(*runner);
    vd::RegisterDailyScriptCommands(*runner);
    vd::RegisterPhysicsScriptCommands(*runner, "Player");
    vorlan::RegisterGameScript(*runner);
    vorlan::RegisterGameplayScript(*runner);
  }
  if (!options.headless) {
    vd::Log::Info("The window is not available in this build; running headless");
  }
  if (!engine.LoadFirstScreen())
    return 2;
  if (engine.quit_requested())
    return engine.exit_code();

  if (runner)
    return runner->Run(script->commands);
  if (options.frames) {
    engine.RunFrames(*options.frames);
    return engine.exit_code();
  }
  RunPaced(engine);
  return engine.exit_code();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = ParseArguments(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "vorlan-drive: " << *error << '\n' << kUsage;
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }

  // Read and check the whole script first: a malformed one runs nothing.
  std::optional<vd::ParsedScript> script;
  if (options.script) {
    const auto text = ReadScript(*options.script);
    if (!text) {
      std::cerr << "vorlan-drive: cannot read the script " << *options.script << '\n';
      return 2;
    }
    script = vd::ParseScript(*text);
    if (script->error) {
      std::cout << "error: line " << script->error->line << ": " << script->error->message
                << std::endl;
      return 2;
    }
  }

  try {
    return Play(options, script, ExecutablePath(argv[0]));
  } catch (const std::exception& e) {
    std::cerr << "vorlan-drive: " << e.what() << '\n';
    return 1;
  }
}
