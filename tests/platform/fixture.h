// A small world for platform tests: an engine on a fresh data folder, log echo off.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine.h"
#include "platform/log.h"

namespace vd::testing {

// The name joins the label, the running test, the process id and a counter, so two folders of one
// test, or test processes running side by side, do not share a path.
inline std::filesystem::path FreshTempDir(const std::string& label) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("VD_TEST_TMP");
  std::filesystem::path root = base != nullptr && *base != '\0'
                                   ? std::filesystem::path(base)
                                   : std::filesystem::temp_directory_path() / "vd-tests";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = label;
  if (info != nullptr)
    name += std::string("-") + info->test_suite_name() + "-" + info->name();
  // A parameterised test has '/' in its name, which would otherwise split into nested folders.
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  auto dir = root / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a folder left by an earlier run is emptied first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A fresh folder, removed again when the test ends.
class TempDir {
 public:
  explicit TempDir(const std::string& label) : path_(FreshTempDir(label)) {}
  ~TempDir() {
    // Taking an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() : data_dir_("engine"), engine_(Options(data_dir_.path())) {}

  static EngineOptions Options(const std::filesystem::path& dir) {
    Log::SetEcho(false);
    EngineOptions options;
    options.data_dir = dir;
    options.seed = 7;
    return options;
  }

  // Order matters: the folder exists before the engine opens it, and the engine is destroyed
  // before the folder is removed.
  TempDir data_dir_;
  LogCapture log_;
  Engine engine_;
};

}  // namespace vd::testing
