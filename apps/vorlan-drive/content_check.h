// The content checker behind `vorlan-drive --check-content`: everything a screen load would
// reject, then, on the screens and templates as the loader built them, the value rules beside each
// field of each component (range, choices, required) and each component type's own check
// (Describer::check), and what the loader found odd but could build.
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
