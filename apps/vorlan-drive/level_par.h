// `--check-content --par`: every level of the gameplay screen driven by autodrive headless, its
// time set against the level's time limit. A limit outside 1.2 to 1.6 times autodrive's time is a
// warning, a level autodrive does not win an error; both name the level's file and field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/Vorlan_GameController.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"

namespace vorlan {

inline constexpr const char* kScreen = "GamePlay";  // the screen that plays the levels

struct LoadedLevel {
  std::optional<vd::Engine> engine;
  Vorlan_GameController* controller = nullptr;  // null when the screen has none
};

// A fresh engine on the content and on an emptied data folder, with `mode`, `level` and the
// vehicle `player` (an index of the controller's Players; 1, as a new game starts) chosen, the
// gameplay screen loaded and the level set up with the run's random numbers from `seed`; the
// content's errors added to `errors`.
void LoadLevel(LoadedLevel& loaded, const std::filesystem::path& content_dir,
               const std::filesystem::path& data_dir, const std::string& mode, int level,
               std::vector<vd::ContentError>& errors, int player = 1, std::uint64_t seed = 1);

inline constexpr float kParLeast = 1.2f;  // the shortest limit, in autodrive's times
inline constexpr float kParMost = 1.6f;   // the longest

struct LevelPar {
  std::string mode;
  int level = 0;
  std::optional<float> limit;  // s; none for a level without a timer
  bool won = false;
  double seconds = 0.0;  // autodrive's, to the outcome or until it gave up
  std::string line;      // "Default 2: autodrive 14.2 s, limit 60 s (4.23 x)"
};

struct ParReport {
  std::vector<LevelPar> levels;
  std::vector<vd::ContentError> errors;
  std::vector<vd::ContentError> warnings;
};

// Drives each level of each mode of the content folder's "GamePlay" screen in an engine of its
// own on a scratch data folder under `scratch` (emptied and removed after). The game's types
// must be registered first.
ParReport DriveLevels(const std::filesystem::path& content_dir, const std::filesystem::path& scratch);

}  // namespace vorlan
