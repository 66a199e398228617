// Headless simulation with the vehicle driving (level_drive.h), the fixture's level 2 beside the
// longest shipped level: the time of one frame, and the game seconds it simulates per second of
// the process's time. Each level is started again after its frames a start, while the car is
// still on the road.
#include <benchmark/benchmark.h>

#include "level_drive.h"

namespace {

void DriveLevel(benchmark::State& state, const vd::bench::DrivenLevel& level) {
  vd::bench::LevelDrive drive("/dev/shm/vd-bench-sim", level);
  if (!drive.Start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  for (auto _ : state) {
    if (drive.frames_driven() == level.frames_per_start) {
      state.PauseTiming();
      if (!drive.Start()) {
        state.SkipWithError("the level did not start again");
        break;
      }
      state.ResumeTiming();
    }
    drive.Frame();
  }
  state.counters["game_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}

void BM_HeadlessLevel2(benchmark::State& state) {
  DriveLevel(state, vd::bench::FixtureLevel2());
}
BENCHMARK(BM_HeadlessLevel2);

void BM_HeadlessLongestShippedLevel(benchmark::State& state) {
  DriveLevel(state, vd::bench::LongestShippedLevel());
}
BENCHMARK(BM_HeadlessLongestShippedLevel);

}  // namespace
