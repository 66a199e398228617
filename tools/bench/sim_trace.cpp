// Prints where a seeded drive through the fixture's level 2 puts the vehicle, as hex floats, so
// that a change to the simulation can be checked to leave every bit of it alone
// (tools/bench/check-sim-trace compares it with sim_trace.expected).
//   vd_sim_trace [FRAMES]   (default 2040, a print every 60 frames)
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "level_drive.h"
#include "platform/core/scene_object.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 2040;
  vd::bench::LevelDrive drive(std::filesystem::temp_directory_path() / "vd-sim-trace");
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
