// A world for game tests: an engine on a fresh data folder, a content folder the test writes
// into, the game's types registered and the process-wide session state forgotten.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/settings_store.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"

namespace vd::test {

// Three modes: Default open, Endless after 2 levels of Default, Simulator after 1 of Endless.
inline constexpr const char* kModeManagerTemplate = R"({"object": {
  "name": "Vorlan_ModeManager",
  "components": [{"type": "Vorlan_ModeManager", "gameModes": [
    {"modeType": "Default", "totalLevels": 5, "unlockConditions": []},
    {"modeType": "Endless", "totalLevels": 10,
     "unlockConditions": [{"modeType": "Default", "levels": 2}]},
    {"modeType": "Simulator", "totalLevels": 3,
     "unlockConditions": [{"modeType": "Endless", "levels": 1}]}]}]}})";

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() {
    Log::SetEcho(false);
    vorlan::RegisterGameTypes();
    vorlan::GameManager::ResetProcessState();
    WriteContent("resources/Runtime Prefabs/Vorlan_ModeManager.json", kModeManagerTemplate);
    WriteContent("build.json", R"({"screens": []})");
    StartEngine();
  }
  ~GameFixture() override {
    engine_.reset();
    vorlan::GameManager::ResetProcessState();
  }

  // A fresh engine on the same data and content folders, as the next run of the game would be.
  void StartEngine() {
    engine_.reset();
    EngineOptions options;
    options.data_dir = data_dir_.path();
    options.seed = 11;
    engine_.emplace(options);
    OpenDataFolder(*engine_);
    auto errors = engine_->Service<Content>().Open(content_dir_.path());
    for (const auto& error : errors)
      ADD_FAILURE() << error.Text();
  }
  // As a new process: forgets the session state too.
  void Restart() {
    engine_.reset();
    vorlan::GameManager::ResetProcessState();
    StartEngine();
  }

  void WriteContent(const std::string& file, const std::string& text) {
    const auto path = content_dir_.path() / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path SavePath() const { return data_dir_.path() / "SavedGame.json"; }
  std::string ReadSave() const {
    std::ifstream in(SavePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteSave(const std::string& text) const {
    std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << text;
  }

  ScratchDir data_dir_;
  ScratchDir content_dir_;
  LogCapture log_;
  std::optional<Engine> engine_;
};

}  // namespace vd::test
