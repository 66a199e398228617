// The shipped game's content (VD_CONTENT_DIR) on a fresh data folder: the game's types registered, the process-wide
// session state forgotten before and after.
#pragma once

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/settings_store.h"
#include "session/GameManager.h"
#include "support/scratch_dir.h"
#include "vorlan-drive/game_types.h"

namespace vd::test {

class ShippedContentFixture : public ::testing::Test {
 protected:
  ShippedContentFixture() {
    Log::SetEcho(false);
    vorlan::RegisterGameTypes();
    Boot();
  }
  ~ShippedContentFixture() override {
    engine_.reset();
    vorlan::GameManager::ResetProcessState();
  }

  // A new engine on the same data folder, as the next run of the game would be.
  void Boot() {
    engine_.reset();
    vorlan::GameManager::ResetProcessState();
    EngineOptions options;
    options.data_dir = data_dir_.path();
    engine_.emplace(options);
    OpenDataFolder(*engine_);
    for (const auto& error : engine_->Service<Content>().Open(VD_CONTENT_DIR))
      ADD_FAILURE() << error.Text();
  }

  ScratchDir data_dir_;
  std::optional<Engine> engine_;
};

}  // namespace vd::test
