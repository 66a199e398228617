// Headless simulation of the fixture's level 2 with the vehicle driving (level_drive.h): the
// time of one frame, and the game seconds it simulates per second of the process's time. The
// level is started again every 2040 frames, while the car is still on the road.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "level_drive.h"

namespace {

constexpr int kFramesPerStart = 2040;

void BM_HeadlessLevel2(benchmark::State& state) {
  vd::bench::LevelDrive drive("/dev/shm/vd-bench-sim");
  if (!drive.Start()) {
    state.SkipWithError("level 2 did not start");
    return;
  }
  for (auto _ : state) {
    if (drive.frames_driven() == kFramesPerStart) {
      state.PauseTiming();
      if (!drive.Start()) {
        state.SkipWithError("level 2 did not start again");
        break;
      }
      state.ResumeTiming();
    }
    drive.Frame();
  }
  state.counters["game_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel2);

}  // namespace
