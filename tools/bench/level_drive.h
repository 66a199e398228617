// The fixture game's level 2 (tests/content/gameplay) played headless with a fixed seed and the
// vehicle driving a fixed pattern of throttle and steering: the simulation benchmark and the
// trace that pins what a seeded run does both drive it.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/core/engine.h"

namespace vd {
class SceneObject;
}

namespace vd::bench {

class LevelDrive {
 public:
  // The data folder is made empty first and removed at the end.
  explicit LevelDrive(const std::filesystem::path& data_dir, std::uint64_t seed = 7);
  ~LevelDrive();
  LevelDrive(const LevelDrive&) = delete;
  LevelDrive& operator=(const LevelDrive&) = delete;

  // Loads level 2 afresh and runs the frames until the vehicle stands at its start. False (with
  // the reason on stderr) when the level or its vehicle is missing.
  bool Start();
  // One frame with the pattern's input for the frames driven so far.
  void Frame();
  int frames_driven() const { return frames_; }
  // The vehicle's root, as of the last Start.
  SceneObject* vehicle() const { return vehicle_; }
  Engine& engine() { return *engine_; }

 private:
  std::filesystem::path data_dir_;
  std::unique_ptr<Engine> engine_;
  SceneObject* vehicle_ = nullptr;
  int frames_ = 0;
};

}  // namespace vd::bench
