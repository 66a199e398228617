/*
 * Plays the game at random through script lines and then checks that a fresh start can load what
 * was saved. Each round draws one action from what the current state allows, and every line is
 * written to the script before it is parsed and run, so the file can replay the session up to and
 * including the line that failed. The draws, the list of buttons last seen, the date and a key
 * still held are kept between rounds. The first failure text recorded ends the play. The save
 * check builds its own engine on the given data folder and reports through its returned text.
 */
#include "vorlan-drive/monkey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/content/build_settings.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/services/ads.h"
#include "platform/services/checked_content.h"
#include "platform/services/daily_calendar.h"
#include "platform/services/settings_store.h"
#include "platform/services/storage.h"
#include "platform/ui/input_routing.h"
#include "platform/ui/ui.h"
#include "session/GameManager.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

// The played vehicle's tag, as the playtest commands find it.
constexpr const char* kPlayerTag = "Player";
// The calendar's first date: fixed, so that a replay on another day claims the same days.
constexpr const char* kFirstDate = "2030-01-01";
// The operation of a button that ends the game; the monkey plays on instead.
constexpr const char* kExitOperation = "Exit";

// Mixes the run's seed so that the monkey's own draws are not the game's.
std::uint64_t MonkeySeed(std::uint64_t seed) {
  // Xor with a constant maps different run seeds to different monkey seeds, so no two runs are
  // merged here, and the same seed repeats the same draws.
  return seed ^ 0x6d6f6e6b65790000ULL;
}

// One exit entry among several is enough to rule the button out, whatever else its click does.
bool EndsTheGame(const vd::Button& button) {
  for (const vd::HookEntry& entry : button.onClick.entries) {
    if (entry.operation == kExitOperation)
      return true;
  }
  return false;
}

}  // namespace

// Works in two passes: it first collects the pressable buttons with the centres of their
// rectangles, then keeps those that a press at that centre would really hit. A button covered by a
// panel is therefore left out, and an empty result means that no button can be pressed now.
std::vector<std::string> ReachableButtons(const vd::Engine& engine) {
  std::vector<std::pair<vd::SceneObject*, glm::vec2>> found;
  vd::ForEachUiElement(engine, [&found](vd::SceneObject& object, const vd::CanvasRect& rect,
                                        float) {
    const vd::Button* button = object.Get<vd::Button>();
    if (button != nullptr && vd::Pressable(*button, object) && !EndsTheGame(*button))
      found.emplace_back(&object, rect.center());
  });
  std::vector<std::string> paths;
  for (const auto& [object, centre] : found) {
    const vd::Button* at = vd::ButtonAt(engine, centre);
    std::string path = object->path();
    // The path must also lead back to this same object. If two objects share a path, a click line
    // naming it would reach the one FindPath returns, so the other is dropped.
    if (at != nullptr && &at->object() == object && engine.FindPath(path) == object)
      paths.push_back(std::move(path));
  }
  return paths;
}

namespace {

// Null both when no object has the tag and when the tagged one is not shown, so callers can take
// non-null to mean that the player is at the wheel.
vd::SceneObject* PlayedVehicle(const vd::Engine& engine) {
  vd::SceneObject* vehicle = engine.FindByTag(kPlayerTag);
  return vehicle != nullptr && vehicle->shown() ? vehicle : nullptr;
}

template <class T, std::size_t N>
const T& Pick(vd::Random& random, const std::array<T, N>& items) {
  // Relies on Range leaving out its upper bound, since an index of N would be one past the end.
  return items[static_cast<std::size_t>(random.Range(0, static_cast<int>(N)))];
}

}  // namespace

Monkey::Monkey(MonkeyOptions options)
    : options_(std::move(options)), random_(MonkeySeed(options_.seed)) {}

int Monkey::Fail(std::ostream& out, const std::string& why) {
  out << "Monkey: FAIL: " << why << " (at line " << writer_.line() << " of "
      << options_.script.string() << "; replay: " << options_.replay << ")" << std::endl;
  return 1;
}

// Returns false to stop the play. With failure_ set the run has failed; with failure_ empty the
// game has quit with exit code 0, which Run does not count as a failure.
bool Monkey::Do(vd::ScriptRunner& runner, const std::string& line) {
  writer_.Write(line);
  const vd::ParsedScript parsed = runner.commands().Parse(line);
  if (!parsed.ok()) {
    failure_ = "the monkey wrote a line the parser refuses: " + line + ": " + parsed.ErrorText();
    return false;
  }
  const int code = runner.Run(parsed.commands);
  // Only the first error is kept, as later ones may just follow from it. Clearing the log
  // afterwards ties each error to the line that caused it, and an error text takes precedence over
  // the exit code below.
  for (const vd::LogLine& logged : log_.lines()) {
    if (logged.level == vd::LogLevel::Error && failure_.empty())
      failure_ = "an error line: " + logged.text;
  }
  log_.Clear();
  if (code != 0 && failure_.empty()) {
    failure_ = runner.engine().quit_requested()
                   ? "the game ended with exit code " + std::to_string(code)
                   : "the line " + line + " ended with exit code " + std::to_string(code);
  }
  return failure_.empty() && !runner.engine().quit_requested();
}

std::string Monkey::NextAction(vd::ScriptRunner& runner) {
  vd::Engine& engine = runner.engine();
  // A rewarded video on screen is watched to its end or closed, as nothing else can be pressed.
  if (const auto* ads = engine.FindService<vd::AdService>(); ads && ads->rewarded_showing())
    return random_.Value01() < 0.6f ? "ad complete" : "ad close";

  const std::vector<std::string> buttons = ReachableButtons(engine);
  const bool driving = PlayedVehicle(engine) != nullptr;
  const bool running = engine.clock().time_scale() > 0.0;
  // Weights of what to do: press, drive, autodrive, a key, ads, the date.
  const float press = buttons.empty() ? 0.0f : (driving ? 1.5f : 6.0f);
  const float drive = driving ? 4.0f : 0.0f;
  bool has_target = false;
  // The dump is taken only with a vehicle in play and time running; otherwise has_target stays
  // false and autodrive gets no weight.
  if (driving && running) {
    const auto dump = runner.Dump();
    const auto arrow = dump.find("arrow");
    has_target = arrow != dump.end() && arrow->is_object() && arrow->contains("target") &&
                 !(*arrow)["target"].is_null();
  }
  const float autodrive = has_target ? 1.5f : 0.0f;
  const float key = 1.0f;
  const float ad = 0.4f;
  const float date = 0.15f;
  // The roll falls somewhere in the sum of the weights, and each branch below subtracts its own
  // until the roll goes negative. In a menu with buttons the sum is 6 + 1 + 0.4 + 0.15 = 7.55; a
  // draw of 0.9 gives 6.795, pressing leaves 0.795, drive and autodrive take nothing, and the key
  // brings it to -0.205 and is chosen. A zero weight cannot turn the roll negative, which keeps
  // the press branch from running with no buttons.
  float roll = random_.Value01() * (press + drive + autodrive + key + ad + date);

  if ((roll -= press) < 0.0f) {
    // Half the time one of the buttons that came up since the last look, as a player answers the
    // panel that just opened; else any, the ones pressed less often more likely, so that the run
    // goes everywhere rather than round the first panel it finds.
    std::vector<std::string> fresh;
    for (const std::string& path : buttons) {
      if (std::find(seen_.begin(), seen_.end(), path) == seen_.end())
        fresh.push_back(path);
    }
    // Replaced only after fresh has been built from the old list; the other way round nothing
    // would ever count as new.
    seen_ = buttons;
    const std::vector<std::string>& from =
        !fresh.empty() && random_.Value01() < 0.5f ? fresh : buttons;
    std::vector<float> weights;
    float total = 0.0f;
    for (const std::string& path : from) {
      // Buttons pressed 0, 1 and 3 times weigh 1, 0.5 and 0.25. With a total of 1.75, a draw of
      // 0.8 gives 1.4; taking off 1 leaves 0.4, taking off 0.5 goes below zero, and the second
      // button is chosen.
      weights.push_back(1.0f / static_cast<float>(1 + presses_[path]));
      total += weights.back();
    }
    float pick = random_.Value01() * total;
    std::size_t chosen = 0;
    // The bound on chosen lets the last button take whatever rounding leaves over, so the index
    // stays inside the list.
    while (chosen + 1 < from.size() && (pick -= weights[chosen]) >= 0.0f)
      ++chosen;
    ++presses_[from[chosen]];
    return *vd::ScriptLine({"click", from[chosen]});
  }
  // Updated without a press too, so that a button counts as new only in the first look that finds
  // it.
  seen_ = buttons;
  if ((roll -= drive) < 0.0f) {
    // Repeated values act as weights: full throttle has two chances in six, and the brake stays
    // off in three cases of four.
    static constexpr std::array<double, 6> kThrottle{1, 1, 0.5, 0, -0.5, -1};
    static constexpr std::array<double, 5> kSteer{-1, -0.5, 0, 0.5, 1};
    static constexpr std::array<double, 4> kBrake{0, 0, 0, 1};
    return "drive " + vd::ScriptNumber(Pick(random_, kThrottle)) + " " +
           vd::ScriptNumber(Pick(random_, kSteer)) + " " + vd::ScriptNumber(Pick(random_, kBrake));
  }
  if ((roll -= autodrive) < 0.0f)
    return "autodrive-next " + std::to_string(random_.Range(3, 25));
  if ((roll -= key) < 0.0f) {
    // The back key anywhere; in a run the pause, Nitro, camera and handbrake keys too.
    static constexpr std::array<const char*, 6> kDrivingKeys{"Escape", "P", "N", "C", "LeftShift",
                                                             "Space"};
    const char* pressed = driving ? Pick(random_, kDrivingKeys) : "Escape";
    // Run sends this release after the wait that follows, so the key is held for those frames.
    pending_ = std::string("key up ") + pressed;
    return std::string("key down ") + pressed;
  }
  if ((roll -= ad) < 0.0f) {
    static constexpr std::array<const char*, 2> kKinds{"interstitial", "rewarded"};
    static constexpr std::array<const char*, 3> kNetworks{"default", "second", "third"};
    static constexpr std::array<const char*, 3> kReady{"yes", "yes", "no"};
    return std::string("ad ready ") + Pick(random_, kKinds) + " " + Pick(random_, kNetworks) + " " +
           Pick(random_, kReady);
  }
  date_ += random_.Range(1, 3);
  return "daily date " + vd::FormatDate(date_);
}

// Returns 0 when the play ends without a failure, 1 when the game or a line failed, and 2 when the
// script could not be opened and nothing was played.
int Monkey::Run(vd::ScriptRunner& runner, std::ostream& out) {
  std::string why;
  if (!writer_.Open(options_.script,
                    {"Monkey play of vorlan-drive, seed " + std::to_string(options_.seed) + ", " +
                         vd::ScriptNumber(options_.minutes) + " min of game time",
                     "Replay: " + options_.replay},
                    why)) {
    out << "Monkey: " << why << std::endl;
    return 2;
  }
  out << "Monkey: seed " << options_.seed << ", writing " << options_.script.string() << std::endl;
  vd::Engine& engine = runner.engine();
  if (!log_.lines().empty()) {
    for (const vd::LogLine& logged : log_.lines()) {
      if (logged.level == vd::LogLevel::Error)
        return Fail(out, "an error line at the start: " + logged.text);
    }
    log_.Clear();
  }
  // Set before the first action, as NextAction only adds days to it. The date is also sent as the
  // script's first command, so a replay starts from the same day.
  date_ = *vd::ParseDate(kFirstDate);
  if (!Do(runner, std::string("daily date ") + kFirstDate))
    return Fail(out, failure_);

  const auto start = engine.clock().frame();
  // Counts 60 frames to the second: 2.5 minutes are 9000 frames. The limit is tested only between
  // rounds, so the last action and its wait may run past it.
  const auto end = start + static_cast<std::int64_t>(std::llround(options_.minutes * 3600.0));
  std::int64_t pressable_since = engine.clock().frame();
  std::string screen = engine.screen_name();
  // The frames on each screen, in the order first seen.
  std::vector<std::pair<std::string, std::int64_t>> screens;
  while (engine.clock().frame() < end) {
    const std::int64_t step_start = engine.clock().frame();
    const std::string action = NextAction(runner);
    if (!Do(runner, action))
      break;
    // A key is held for a few frames, as a finger does; the next action comes quickly in the
    // menus, later at the wheel.
    const int gap = random_.Range(1, !pending_.empty() ? 12 : PlayedVehicle(engine) ? 150 : 60);
    if (!Do(runner, "frames " + std::to_string(gap)))
      break;
    if (!pending_.empty()) {
      // Emptied as it is read; otherwise the next round would take the key as still held and
      // release it again.
      const std::string release = std::exchange(pending_, {});
      if (!Do(runner, release))
        break;
    }
    const std::int64_t now = engine.clock().frame();
    // The whole round is credited to the screen it began on, even if the action opened another
    // one, because screen is updated only further down.
    const auto at = std::find_if(screens.begin(), screens.end(), [&screen](const auto& entry) {
      return entry.first == screen;
    });
    (at == screens.end() ? screens.emplace_back(screen, 0) : *at).second += now - step_start;
    // A change of screen or a reachable button restarts the count. Being at the wheel does not by
    // itself, so a driving screen needs a button within the limit too.
    if (engine.screen_name() != screen || !ReachableButtons(engine).empty()) {
      screen = engine.screen_name();
      pressable_since = now;
    } else if (now - pressable_since >= kMonkeyStuckFrames) {
      failure_ = "30 s on the screen " + screen + " with nothing to press";
      break;
    }
  }
  if (failure_.empty())
    Do(runner, "dump");
  if (!failure_.empty())
    return Fail(out, failure_);
  out << "Monkey: played " << vd::ScriptNumber(static_cast<double>(engine.clock().frame() - start) /
                                               60.0)
      << " s of game time, " << writer_.line() << " lines, on the screens";
  // Whole-number division drops the rest, so 119 frames show as 1 s.
  for (const auto& [name, frames] : screens)
    out << ' ' << name << " (" << frames / 60 << " s)";
  out << std::endl;
  return 0;
}

// Returns an empty string when the save loads, else the reason it did not.
std::string CheckSaveLoads(const std::filesystem::path& content_dir,
                           const std::filesystem::path& data_dir) {
  const vd::BuildSettingsLoad identity = vd::LoadContentSettings(content_dir);
  if (!identity.ok())
    return "the content's settings do not load again";
  vd::EngineOptions options;
  options.data_dir = data_dir;
  vd::ApplyIdentity(*identity.settings, "vorlan-drive", options);
  // A start of a new process: nothing of the run's progress is kept in memory.
  GameManager::ResetProcessState();
  // Created before the engine so that lines logged during its construction are captured as well.
  vd::LogCapture log;
  vd::Engine engine(options);
  vd::OpenDataFolder(engine);
  RegisterGameTypes();
  auto& content = engine.Service<vd::Content>();
  if (!content.Open(content_dir, *identity.settings).empty())
    return "the content does not open again";
  engine.Service<vd::AdService>().Configure(content.settings());
  engine.Service<vd::DailyRewards>().Configure(content.settings());
  if (!engine.LoadFirstScreen())
    return "the first screen does not load again";
  // A few frames are run before the log is read, so that errors from the first updates count too,
  // not only those from loading.
  engine.RunFrames(10);
  for (const vd::LogLine& line : log.lines()) {
    if (line.level == vd::LogLevel::Error)
      return "the next start has an error line: " + line.text;
    // Other warnings are let through; only one that mentions the save file fails the check.
    if (line.level == vd::LogLevel::Warning && line.text.find("Save file") != std::string::npos)
      return "the save file does not load: " + line.text;
  }
  return {};
}

}  // namespace vorlan
