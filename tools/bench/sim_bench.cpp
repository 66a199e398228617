// Headless simulation with the vehicle driving (level_drive.h), the fixture's level 2 beside the
// longest shipped level: the time of one frame, and the game seconds it simulates per second of
// the process's time. Each level is started again after its frames a start, while the car is
// still on the road.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "level_drive.h"
#include "platform/physics/physics.h"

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

// The game's frame against the same world stepped bare (PhysicsWorld::MakeBareCopy, made from
// the level as it stands after each start), with the same input: a frame of the game, then a
// step of the bare world, in turn (`game_us`, `bare_us`, `ratio`); beside it the same world
// built as before the plain shapes (`wrapped_us`, `ratio_wrapped`).
void BM_HeadlessAgainstBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const vd::bench::DrivenLevel& level = vd::bench::LongestShippedLevel();
  vd::bench::LevelDrive drive("/dev/shm/vd-bench-sim", level);
  std::unique_ptr<vd::PhysicsWorld::BareCopy> bare;
  // The same world built as it was before the plain shapes (MakeBareCopy's `wrapped`).
  std::unique_ptr<vd::PhysicsWorld::BareCopy> wrapped;
  int bare_steps = 0;
  const auto start = [&] {
    if (!drive.Start())
      return false;
    bare = drive.engine().Service<vd::PhysicsWorld>().MakeBareCopy();
    wrapped = drive.engine().Service<vd::PhysicsWorld>().MakeBareCopy(false, true);
    bare_steps = 0;
    return true;
  };
  if (!start()) {
    state.SkipWithError("the level did not start");
    return;
  }
  Clock::duration game{};
  Clock::duration alone{};
  Clock::duration alone_wrapped{};
  for (auto _ : state) {
    if (drive.frames_driven() == level.frames_per_start) {
      state.PauseTiming();
      if (!start()) {
        state.SkipWithError("the level did not start again");
        break;
      }
      state.ResumeTiming();
    }
    auto from = Clock::now();
    drive.Frame();
    game += Clock::now() - from;
    // The bare car gets the input the game's car got this frame, through the same controls.
    from = Clock::now();
    bare->Step();
    alone += Clock::now() - from;
    from = Clock::now();
    wrapped->Step();
    alone_wrapped += Clock::now() - from;
    ++bare_steps;
  }
  const auto n = static_cast<double>(state.iterations());
  const double game_s = std::chrono::duration<double>(game).count();
  const double bare_s = std::chrono::duration<double>(alone).count();
  state.counters["game_us"] = game_s / n * 1e6;
  state.counters["bare_us"] = bare_s / n * 1e6;
  state.counters["ratio"] = bare_s > 0 ? game_s / bare_s : 0.0;
  const double wrapped_s = std::chrono::duration<double>(alone_wrapped).count();
  state.counters["wrapped_us"] = wrapped_s / n * 1e6;
  state.counters["ratio_wrapped"] = wrapped_s > 0 ? game_s / wrapped_s : 0.0;
}
BENCHMARK(BM_HeadlessAgainstBare);

}  // namespace
