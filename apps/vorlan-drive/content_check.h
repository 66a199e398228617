// The content checker behind `vorlan-drive --check-content`: everything a screen load would
// reject, values outside the range and choice hints of each field, and the game's own rules
// across screens and levels (objectives, rewards, placements, vehicle lists, level buttons).
#pragma once

#include <filesystem>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/engine.h"

namespace vorlan {

struct ContentReport {
  std::vector<vd::ContentError> errors;    // the content must be mended
  std::vector<vd::ContentError> warnings;  // plays, but likely not as meant
};

// Opens the content folder in the engine's Content service and checks all of it. The game's
// types must be registered first.
ContentReport CheckContent(vd::Engine& engine, const std::filesystem::path& root);

}  // namespace vorlan
