// How costs grow with the world, as series measured side by side in one run, each case with its
// ratio to the smallest one:
//   props     the longest shipped level with the car parked and 10 .. 5,000 extra static props
//             (solid boxes off the track), the game's frame beside the same world stepped bare
//             (PhysicsWorld::MakeBareCopy)
//   coins     the same with 10 .. 1,000 extra coins (the shipped pickup: a trigger under a
//             component), and `triggers` with plain trigger boxes
//   load      a generated screen of 25k .. 200k objects: the content check and the screen's load
//   road      a level of one road of 1, 3 and 10 km built: its geometry and the colliders made
//             for the first step
// Each case is measured in turn, a round over all cases at a time, three rounds; a case's figure
// is its median round (VD_GROWTH_ROUNDS sets another count).
//   vd_growth [props|coins|triggers|load|road ...]   (all when none is named)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "level_drive.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"
#include "vorlan-drive/content_check.h"
#include "vorlan-drive/game_types.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Rounds over a series: three, or VD_GROWTH_ROUNDS.
int Rounds() {
  const char* set = std::getenv("VD_GROWTH_ROUNDS");
  const int rounds = set != nullptr ? std::atoi(set) : 3;
  return rounds > 0 ? rounds : 3;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// One case's figures, a value per round each.
struct Figures {
  std::vector<double> main;  // what the ratio is taken of
  std::vector<double> beside;
};

void Park(int, float& throttle, float& steer, float& brake) {
  throttle = 0.0f;
  steer = 0.0f;
  brake = 1.0f;
}

const vd::bench::DrivenLevel& ParkedLevel() {
  static const vd::bench::DrivenLevel level = [] {
    vd::bench::DrivenLevel parked = vd::bench::LongestShippedLevel();
    parked.pattern = &Park;
    return parked;
  }();
  return level;
}

enum class Extra { Prop, Coin, Trigger };

// `count` extras on a grid beside the track (x from 60 m on, 4 m apart), where the car never goes,
// clear of the ground (a trigger on the ground would cost Bullet a contact test with it each step).
void AddExtras(vd::Engine& engine, Extra kind, int count) {
  auto& content = engine.Service<vd::Content>();
  for (int i = 0; i < count; ++i) {
    const glm::vec3 at(60.0f + 4.0f * static_cast<float>(i % 100), 1.0f,
                       4.0f * static_cast<float>(i / 100));
    if (kind == Extra::Coin) {
      if (vd::SceneObject* coin = content.Instantiate(vd::TemplateRef{"Props/Coin"}))
        coin->SetLocalPosition(at);
      continue;
    }
    vd::SceneObject& object = engine.CreateObject("Extra " + std::to_string(i));
    object.SetLocalPosition(at);
    auto& box = object.Add<vd::BoxCollider>();
    box.isTrigger = kind == Extra::Trigger;
  }
}

// The parked car's frame and the bare world's step, in nanoseconds, chunk by chunk in turn.
void MeasureParked(Extra kind, int count, Figures& figures) {
  vd::bench::LevelDrive drive("/dev/shm/vd-bench-growth", ParkedLevel());
  if (!drive.Start())
    return;
  AddExtras(drive.engine(), kind, count);
  for (int i = 0; i < 120; ++i)
    drive.Frame();
  auto bare = drive.engine().Service<vd::PhysicsWorld>().MakeBareCopy();
  constexpr int kChunk = 100;
  constexpr int kChunks = 20;
  Clock::duration game{};
  Clock::duration alone{};
  for (int chunk = 0; chunk < kChunks; ++chunk) {
    auto start = Clock::now();
    for (int i = 0; i < kChunk; ++i)
      drive.Frame();
    game += Clock::now() - start;
    start = Clock::now();
    for (int i = 0; i < kChunk; ++i)
      bare->Step();
    alone += Clock::now() - start;
  }
  figures.main.push_back(Seconds(game) / (kChunk * kChunks) * 1e9);
  figures.beside.push_back(Seconds(alone) / (kChunk * kChunks) * 1e9);
}

// A content folder whose one screen holds `count` objects, every one a root of the screen with a
// placement, every tenth with a solid box as well.
fs::path GeneratedScreen(int count) {
  const fs::path root = "/dev/shm/vd-bench-load";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "screens");
  std::ofstream(root / "build.json")
      << R"({"screens": [{"name": "Big", "file": "screens/Big.json"}]})";
  std::ofstream out(root / "screens" / "Big.json");
  out << "{\"objects\": [\n";
  for (int i = 0; i < count; ++i) {
    out << (i == 0 ? "" : ",\n") << "{\"name\": \"Box " << i << "\", \"position\": ["
        << i % 1000 << ", 0.5, " << i / 1000 << "]";
    if (i % 10 == 0)
      out << ", \"components\": [{\"type\": \"BoxCollider\"}]";
    out << "}";
  }
  out << "\n]}\n";
  return root;
}

// Seconds to check the folder (every screen built and checked), and to load its screen.
void MeasureLoad(int count, Figures& figures) {
  const fs::path root = GeneratedScreen(count);
  double check = 0.0;
  double load = 0.0;
  {
    vd::EngineOptions options;
    options.data_dir = "/dev/shm/vd-bench-load-data";
    vd::Engine engine(options);
    const auto start = Clock::now();
    const auto report = vorlan::CheckContent(engine, root);
    check = Seconds(Clock::now() - start);
    if (!report.errors.empty())
      std::fprintf(stderr, "load: %s\n", report.errors.front().Text().c_str());
  }
  {
    vd::EngineOptions options;
    options.data_dir = "/dev/shm/vd-bench-load-data";
    vd::Engine engine(options);
    engine.Service<vd::Content>().Open(root);
    const auto start = Clock::now();
    engine.LoadScreen("Big");
    engine.RunFrames(1);
    load = Seconds(Clock::now() - start);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::remove_all("/dev/shm/vd-bench-load-data", ec);
  figures.main.push_back(check);
  figures.beside.push_back(load);
}

// Seconds to build a winding walled road of `metres` and step the world once (its colliders made).
void MeasureRoad(int metres, Figures& figures) {
  vd::EngineOptions options;
  options.data_dir = "/dev/shm/vd-bench-road-data";
  vd::Engine engine(options);
  auto& object = engine.CreateObject("Track");
  auto& road = object.Add<vd::Road>();
  road.leftWall = true;
  road.rightWall = true;
  // A point every 50 m, weaving 20 m to either side, rising and falling 3 m.
  for (int d = 0; d <= metres; d += 50) {
    const float z = static_cast<float>(d);
    road.points.push_back(
        vd::RoadPoint{glm::vec3(20.0f * std::sin(z / 150.0f), 3.0f * std::sin(z / 400.0f), z)});
  }
  engine.Service<vd::PhysicsWorld>();
  const auto start = Clock::now();
  road.Build();
  engine.Service<vd::PhysicsWorld>().StepOnce();
  const double built = Seconds(Clock::now() - start);
  figures.main.push_back(built);
  figures.beside.push_back(static_cast<double>(engine.Service<vd::PhysicsWorld>().body_count()));
}

struct Series {
  const char* name;
  const char* unit;        // of the case
  const char* main_name;   // of the figure the ratio is taken of
  const char* beside_name;
  std::vector<int> cases;
  std::function<void(int, Figures&)> measure;
  double main_scale;  // shown as main * scale
  double beside_scale;
  bool beside_ratio;  // main / beside printed too
};

void Run(const Series& series) {
  std::vector<Figures> figures(series.cases.size());
  for (int round = 0, rounds = Rounds(); round < rounds; ++round) {
    for (std::size_t i = 0; i < series.cases.size(); ++i)
      series.measure(series.cases[i], figures[i]);
  }
  std::printf("\n%s\n%10s %14s %14s %10s%s\n", series.name, series.unit, series.main_name,
              series.beside_name, "ratio", series.beside_ratio ? "  game/bare" : "");
  const double smallest = Median(figures.front().main);
  for (std::size_t i = 0; i < series.cases.size(); ++i) {
    const double main = Median(figures[i].main);
    const double beside = Median(figures[i].beside);
    std::printf("%10d %14.2f %14.2f %10.2f", series.cases[i], main * series.main_scale,
                beside * series.beside_scale, smallest > 0 ? main / smallest : 0.0);
    if (series.beside_ratio)
      std::printf("  %9.2f", beside > 0 ? main / beside : 0.0);
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  vd::Log::SetEcho(false);
  vorlan::RegisterGameTypes();
  const auto parked = [](Extra kind) {
    return [kind](int count, Figures& f) { MeasureParked(kind, count, f); };
  };
  const std::vector<Series> all = {
      {"props", "extra", "game_ns", "bare_ns", {10, 100, 1000, 5000}, parked(Extra::Prop), 1.0,
       1.0, true},
      {"coins", "extra", "game_ns", "bare_ns", {10, 100, 1000}, parked(Extra::Coin), 1.0, 1.0,
       true},
      {"triggers", "extra", "game_ns", "bare_ns", {10, 100, 1000}, parked(Extra::Trigger), 1.0,
       1.0, true},
      {"load", "objects", "check_ms", "load_ms", {25000, 50000, 100000, 200000}, MeasureLoad,
       1e3, 1e3, false},
      {"road", "metres", "build_ms", "bodies", {1000, 3000, 10000}, MeasureRoad, 1e3, 1.0, false},
  };
  for (const Series& series : all) {
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i)
      wanted = wanted || std::string(argv[i]) == series.name;
    if (wanted)
      Run(series);
  }
  return 0;
}
