// Prints where a seeded drive puts the vehicle, as hex floats, so that a change to the simulation
// can be checked to leave every bit of it alone (tools/bench/check-sim-trace compares it with
// sim_trace.expected for the fixture's level 2 and sim_trace_shipped.expected for the longest
// shipped level).
//   vd_sim_trace [fixture|shipped] [FRAMES]   (default fixture, the level's frames a start, a
//                                             print every 60 frames)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "level_drive.h"
#include "platform/core/scene_object.h"

int main(int argc, char** argv) {
  const bool shipped = argc > 1 && std::strcmp(argv[1], "shipped") == 0;
  if (argc > 1 && !shipped && std::strcmp(argv[1], "fixture") != 0) {
    std::fprintf(stderr, "usage: vd_sim_trace [fixture|shipped] [FRAMES]\n");
    return 2;
  }
  const vd::bench::DrivenLevel& level =
      shipped ? vd::bench::LongestShippedLevel() : vd::bench::FixtureLevel2();
  const int frames = argc > 2 ? std::atoi(argv[2]) : level.frames_per_start;
  // A data folder of this process's own: the trace runs as a test beside other builds' runs.
  vd::bench::LevelDrive drive(
      std::filesystem::temp_directory_path() / ("vd-sim-trace-" + std::to_string(getpid())), level);
  if (!drive.Start())
    return 2;
  for (int i = 1; i <= frames; ++i) {
    drive.Frame();
    if (i % 60 != 0 && i != frames)
      continue;
    const glm::vec3 p = drive.vehicle()->world_position();
    const glm::quat r = drive.vehicle()->world_rotation();
    std::printf("%5d p %a %a %a r %a %a %a %a\n", i, static_cast<double>(p.x),
                static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(r.w),
                static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z));
  }
  return 0;
}
