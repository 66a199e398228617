// A small world for platform tests: an engine on a fresh data folder, log echo off.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vd::test {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() : engine_(Options(data_dir_.path())) {}

  static EngineOptions Options(const std::filesystem::path& dir) {
    Log::SetEcho(false);
    EngineOptions options;
    options.data_dir = dir;
    options.seed = 7;
    return options;
  }

  test::ScratchDir data_dir_;
  LogCapture log_;
  Engine engine_;
};

}  // namespace vd::test
