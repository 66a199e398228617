// A world on the gameplay fixture content (tests/content/gameplay), copied into the test's own
// content folder so that a test may change a file. Play() loads the gameplay screen for a mode,
// level and vehicle and lets a test adjust the controller before its set-up runs.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gameplay/Vorlan_GameController.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/services/ads.h"
#include "platform/ui/ui.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/GameManager.h"
#include "support/game_fixture.h"

namespace vorlan::test {

inline std::filesystem::path GameplayContentDir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "gameplay";
}

inline constexpr int kFramesPerSecond = 60;

class GameplayFixture : public vd::test::GameFixture {
 protected:
  using Configure = std::function<void(Vorlan_GameController&)>;

  GameplayFixture() {
    std::filesystem::copy(GameplayContentDir(), content_dir_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    StartGame();
  }

  // A fresh engine on the content, with an interstitial ready so that ad requests are seen.
  void StartGame() {
    StartEngine();
    vd::SetAudioBackend(nullptr);
    auto& ads = engine_->Service<vd::AdService>();
    ads.Initialize();
    ads.SetReady(vd::AdKind::Interstitial, vd::AdSource::Default, true);
  }

  // As the next run of the game: a new process on the same data folder, the seed drawn anew.
  void RestartGame() {
    engine_.reset();
    GameManager::ResetProcessState();
    StartGame();
  }

  // Loads the gameplay screen for `mode`, `level` and `player`; `configure` runs on the
  // controller after the screen is built and before it starts. Returns after the set-up frame.
  Vorlan_GameController& Play(const std::string& mode, int level, int player = 0,
                              const Configure& configure = {}) {
    GameManager& session = GameManager::Instance();
    session.CurrentMode = mode;
    session.CurrentLevel = level;
    session.CurrentPlayer = player;
    engine_->LoadScreen("GamePlay");
    engine_->Frame();  // the screen is built at the end of this frame
    Vorlan_GameController* controller = Controller();
    EXPECT_NE(controller, nullptr);
    if (configure)
      configure(*controller);
    engine_->Frame();  // the controller starts: set-up
    return *controller;
  }

  Vorlan_GameController* Controller() const {
    vd::SceneObject* holder = engine_->FindByTag("GameController");
    return holder != nullptr ? holder->Get<Vorlan_GameController>() : nullptr;
  }

  void RunSeconds(double seconds) {
    engine_->RunFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
  }

  vd::SceneObject* Find(const std::string& path) const { return engine_->FindPath(path); }
  bool Shown(const std::string& path) const {
    const vd::SceneObject* object = Find(path);
    return object != nullptr && object->shown();
  }
  std::string Text(const std::string& path) const {
    const vd::SceneObject* object = Find(path);
    const vd::TextLabel* label = object != nullptr ? object->Get<vd::TextLabel>() : nullptr;
    return label != nullptr ? label->text : "(no label at " + path + ")";
  }

  // Moves `mover` (the played vehicle when null) onto the trigger at `path` and runs one frame, so
  // that the physics world reports the contact, as the playtest command `touch` does.
  void Touch(const std::string& path, vd::SceneObject* mover = nullptr) {
    vd::SceneObject* object = Find(path);
    ASSERT_NE(object, nullptr) << path;
    const vd::Collider* trigger = object->Get<vd::Collider>();
    ASSERT_NE(trigger, nullptr) << path;
    MoveTo(mover, trigger->WorldCenter());
  }
  // Moves it well away from every trigger of the fixture and runs one frame.
  void Leave(vd::SceneObject* mover = nullptr) { MoveTo(mover, glm::vec3(-150.0f, 1.0f, -150.0f)); }
  void MoveTo(vd::SceneObject* mover, glm::vec3 position) {
    if (mover == nullptr)
      mover = Controller()->PlayerMain.get();
    ASSERT_NE(mover, nullptr);
    mover->SetWorldPosition(position);
    for (vd::RigidBody* body : mover->GetAllInChildren<vd::RigidBody>())
      body->ZeroVelocity();
    engine_->Frame();
  }

  // An objective report and a loss report, as the level's components make them.
  static void Report() { GameManager::Instance().TaskComplete(); }
  static void Lose(int reason) { GameManager::Instance().GameLoose(reason); }

  int Coins() const { return SaveData::Instance ? SaveData::Instance->Coins : -1; }
  std::size_t AdRequests() { return engine_->Service<vd::AdService>().requests().size(); }
  int UnlockedLevels(const std::string& mode) const {
    const Modes_Data* entry = Vorlan_ModeManager::Instance->GetMode_Data(mode);
    return entry != nullptr ? entry->unlockedLevels : -1;
  }
  // Clips played once, in order.
  static std::vector<std::string> OneShots() {
    std::vector<std::string> clips;
    auto& backend = static_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend());
    for (const vd::AudioPlay& play : backend.plays()) {
      if (play.once)
        clips.push_back(play.clip);
    }
    return clips;
  }
};

}  // namespace vorlan::test
