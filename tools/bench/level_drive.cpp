#include "level_drive.h"

#include <iostream>
#include <system_error>

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/physics/vehicle.h"
#include "platform/services/settings_store.h"
#include "session/GameManager.h"
#include "vorlan-drive/game_types.h"

namespace vd::bench {
namespace {

// Full throttle: a hard turn for the first 200 frames, straight on for 100, then a gentle turn,
// with a short brake every ten seconds (each brake throws the circle off a little), so the wheels,
// the suspension and the triggers along the way all have work. The car leaves the road after
// about 2200 frames, so runs stop at 2040.
void CirclePattern(int frame, float& throttle, float& steer, float& brake) {
  throttle = 1.0f;
  steer = frame < 200 ? 1.0f : frame < 300 ? 0.0f : 0.4f;
  brake = (frame % 600) >= 580 ? 1.0f : 0.0f;
}

// Down the track: full throttle with a slow weave from side to side (a second each way), and a
// short brake every five seconds, past the obstacles along it; its first 120 m or so (the track
// is drawn from its segments by the run's seed) in the 720 frames of a run.
void TrackPattern(int frame, float& throttle, float& steer, float& brake) {
  throttle = 1.0f;
  steer = (frame / 60) % 2 == 0 ? 0.15f : -0.15f;
  brake = (frame % 300) >= 285 ? 1.0f : 0.0f;
}

}  // namespace

const DrivenLevel& FixtureLevel2() {
  static const DrivenLevel level{VD_FIXTURE_CONTENT, "Default", 2, 2040, CirclePattern};
  return level;
}

const DrivenLevel& LongestShippedLevel() {
  static const DrivenLevel level{VD_SHIPPED_CONTENT, "Endless", 1, 720, TrackPattern};
  return level;
}

LevelDrive::LevelDrive(const std::filesystem::path& data_dir, const DrivenLevel& level,
                       std::uint64_t seed)
    : data_dir_(data_dir), level_(level) {
  Log::SetEcho(false);
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
  vorlan::RegisterGameTypes();
  vorlan::GameManager::ResetProcessState();
  EngineOptions options;
  options.data_dir = data_dir_;
  options.seed = seed;
  engine_ = std::make_unique<Engine>(options);
  OpenDataFolder(*engine_);
  for (const auto& error : engine_->Service<Content>().Open(level_.content))
    std::cerr << error.Text() << '\n';
}

LevelDrive::~LevelDrive() {
  engine_.reset();
  vorlan::GameManager::ResetProcessState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

bool LevelDrive::Start() {
  vorlan::GameManager::Instance().CurrentMode = level_.mode;
  vorlan::GameManager::Instance().CurrentLevel = level_.level;
  if (!engine_->LoadScreen("GamePlay")) {
    std::cerr << "level drive: no GamePlay screen in " << level_.content << '\n';
    return false;
  }
  engine_->RunFrames(2);
  vehicle_ = nullptr;
  for (const auto& root : engine_->roots()) {
    if (root->shown() && root->tag() == "Player")
      vehicle_ = root.get();
  }
  if (vehicle_ == nullptr || vehicle_->GetInChildren<VehicleController>() == nullptr) {
    std::cerr << "level drive: no vehicle tagged Player with a VehicleController\n";
    return false;
  }
  frames_ = 0;
  return true;
}

void LevelDrive::Frame() {
  float throttle = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  level_.pattern(frames_, throttle, steer, brake);
  if (auto* controller = vehicle_->GetInChildren<VehicleController>())
    controller->SetInput(throttle, steer, brake);
  engine_->Frame();
  ++frames_;
}

}  // namespace vd::bench
