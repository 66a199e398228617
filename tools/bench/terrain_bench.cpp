// What a level of roads and terrain costs to build headless: a 3 km road (kerbs, walls, markings)
// over a 512 x 512 terrain 2 km a side, from the objects' start to the first physics step with
// every collider made.
#include <cmath>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"
#include "platform/terrain/terrain.h"

namespace {

vd::EngineOptions BenchOptions() {
  vd::Log::SetEcho(false);
  vd::EngineOptions options;
  options.data_dir = std::filesystem::temp_directory_path() / "vd-bench";
  return options;
}

// A winding road of about `length` metres across the terrain, rising and falling with it.
std::vector<vd::RoadPoint> WindingRoad(float length) {
  std::vector<vd::RoadPoint> points;
  const int count = 31;
  for (int i = 0; i < count; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(count - 1);
    const float z = -750.0f + 1500.0f * u;
    const float x = 520.0f * std::sin(u * 2.0f * 3.14159265f * (length / 3000.0f) * 1.4f);
    const float y = 12.0f + 8.0f * std::sin(u * 9.0f);
    points.push_back(vd::RoadPoint{{x, y, z}, 10.0f, 6.0f * std::sin(u * 13.0f)});
  }
  return points;
}

void BM_BuildRoadAndTerrain(benchmark::State& state) {
  const std::vector<vd::RoadPoint> points = WindingRoad(3000.0f);
  double road_m = 0.0;
  for (auto _ : state) {
    vd::Engine engine(BenchOptions());
    auto& road = engine.CreateObject("Road").Add<vd::Road>();
    road.points = points;
    road.leftWall = road.rightWall = true;
    auto& terrain = engine.CreateObject("Ground").Add<vd::Terrain>();
    terrain.size = glm::vec2(2000.0f, 2000.0f);
    terrain.resolution = static_cast<int>(state.range(0));
    terrain.heightScale = 40.0f;
    terrain.noisePeriod = 400.0f;
    // The first frame starts both; the physics world makes their bodies before the next step.
    engine.Frame();
    engine.Service<vd::PhysicsWorld>().StepOnce();
    if (!road.built() || !terrain.built())
      state.SkipWithError(road.built() ? "no terrain" : "no road");
    else if (engine.Service<vd::PhysicsWorld>().body_count() < 2)
      state.SkipWithError("no bodies");
    road_m = road.length();
    benchmark::DoNotOptimize(terrain.grid());
  }
  state.counters["road_m"] = road_m;
}
BENCHMARK(BM_BuildRoadAndTerrain)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
