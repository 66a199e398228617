// A level played headless with a fixed seed and the vehicle driving a fixed pattern of throttle
// and steering: the fixture game's level 2 (tests/content/gameplay), and the longest shipped level
// (content/: Endless level 1, a walled track of 270 m, the most objects of any level). The
// simulation benchmark and the traces that pin what a seeded run does drive them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace vd {
class SceneObject;
}

namespace vd::bench {

// Which level, and how its vehicle is driven.
struct DrivenLevel {
  std::filesystem::path content;
  std::string mode;
  int level = 1;
  // Frames a start is driven for, while the car is still on the road and the level not over.
  int frames_per_start = 0;
  void (*pattern)(int frame, float& throttle, float& steer, float& brake) = nullptr;
};
const DrivenLevel& FixtureLevel2();
const DrivenLevel& LongestShippedLevel();

class LevelDrive {
 public:
  // The data folder is made empty first and removed at the end.
  explicit LevelDrive(const std::filesystem::path& data_dir,
                      const DrivenLevel& level = FixtureLevel2(), std::uint64_t seed = 7);
  ~LevelDrive();
  LevelDrive(const LevelDrive&) = delete;
  LevelDrive& operator=(const LevelDrive&) = delete;

  // Loads the level afresh and runs the frames until the vehicle stands at its start. False (with
  // the reason on stderr) when the level or its vehicle is missing.
  bool Start();
  // One frame with the pattern's input for the frames driven so far.
  void Frame();
  int frames_driven() const { return frames_; }
  const DrivenLevel& level() const { return level_; }
  // The vehicle's root, as of the last Start.
  SceneObject* vehicle() const { return vehicle_; }
  Engine& engine() { return *engine_; }

 private:
  std::filesystem::path data_dir_;
  const DrivenLevel& level_;
  std::unique_ptr<Engine> engine_;
  SceneObject* vehicle_ = nullptr;
  int frames_ = 0;
};

}  // namespace vd::bench
