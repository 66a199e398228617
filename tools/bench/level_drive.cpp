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
void Pattern(int frame, float& throttle, float& steer, float& brake) {
  throttle = 1.0f;
  steer = frame < 200 ? 1.0f : frame < 300 ? 0.0f : 0.4f;
  brake = (frame % 600) >= 580 ? 1.0f : 0.0f;
}

}  // namespace

LevelDrive::LevelDrive(const std::filesystem::path& data_dir, std::uint64_t seed)
    : data_dir_(data_dir) {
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
  for (const auto& error : engine_->Service<Content>().Open(VD_FIXTURE_CONTENT))
    std::cerr << error.Text() << '\n';
}

LevelDrive::~LevelDrive() {
  engine_.reset();
  vorlan::GameManager::ResetProcessState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

bool LevelDrive::Start() {
  vorlan::GameManager::Instance().CurrentMode = "Default";
  vorlan::GameManager::Instance().CurrentLevel = 2;
  if (!engine_->LoadScreen("GamePlay")) {
    std::cerr << "level drive: no GamePlay screen in " << VD_FIXTURE_CONTENT << '\n';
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
  Pattern(frames_, throttle, steer, brake);
  if (auto* controller = vehicle_->GetInChildren<VehicleController>())
    controller->SetInput(throttle, steer, brake);
  engine_->Frame();
  ++frames_;
}

}  // namespace vd::bench
