// The engine's build list of screens, load requests and carrying them out.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vd {
namespace {

// Async loads report progress in these steps, so a loading bar visibly fills over a few frames.
constexpr int kLoadStepsToReady = 6;
constexpr float kLoadReadyProgress = 0.9f;

}  // namespace

int Engine::RegisterScreen(std::string name, ScreenBuild build) {
  if (ScreenPosition(name)) {
    Log::Error("Screen \"" + name + "\" is registered twice");
    return *ScreenPosition(name);
  }
  screens_.push_back(ScreenEntry{std::move(name), std::move(build)});
  return static_cast<int>(screens_.size()) - 1;
}

std::optional<int> Engine::ScreenPosition(std::string_view name) const {
  for (std::size_t i = 0; i < screens_.size(); ++i) {
    if (screens_[i].name == name)
      return static_cast<int>(i);
  }
  return std::nullopt;
}

bool Engine::RequestLoad(int position, std::shared_ptr<LoadOperation> operation) {
  if (position < 0 || position >= screen_count()) {
    Log::Error("No screen at position " + std::to_string(position) + " of the build list");
    return false;
  }
  if (pending_load_ && pending_load_->operation)
    pending_load_->operation->replaced_ = true;
  pending_load_ = PendingLoad{position, std::move(operation)};
  return true;
}

bool Engine::LoadScreen(std::string_view name) {
  auto position = ScreenPosition(name);
  if (!position) {
    Log::Error("No screen named \"" + std::string(name) + "\" in the build list");
    return false;
  }
  return RequestLoad(*position, nullptr);
}

bool Engine::LoadScreen(int position) {
  return RequestLoad(position, nullptr);
}

std::shared_ptr<LoadOperation> Engine::LoadScreenAsync(std::string_view name) {
  auto position = ScreenPosition(name);
  if (!position) {
    Log::Error("No screen named \"" + std::string(name) + "\" in the build list");
    return nullptr;
  }
  return LoadScreenAsync(*position);
}

std::shared_ptr<LoadOperation> Engine::LoadScreenAsync(int position) {
  auto operation = std::make_shared<LoadOperation>();
  if (!RequestLoad(position, operation))
    return nullptr;
  return operation;
}

bool Engine::LoadFirstScreen() {
  if (screens_.empty()) {
    Log::Error("The build list has no screens");
    return false;
  }
  pending_load_.reset();
  CarryOutLoad(0);
  return true;
}

void Engine::CarryOutLoad(int position) {
  // Everything that does not survive screen loads is hidden and destroyed, then the new screen
  // is built as one batch.
  const bool outer = std::exchange(unloading_, true);
  for (const auto& root : std::vector(Roots())) {
    if (!root->survives_loads_)
      DestroyNow(*root);
  }
  unloading_ = outer;
  screen_position_ = position;
  screen_name_ = screens_[static_cast<std::size_t>(position)].name;
  const ScreenBuild build = screens_[static_cast<std::size_t>(position)].build;
  BatchGuard batch(*this);
  if (build)
    build(*this);
}

// At the end of the frame: an async load reports progress over a few frames, then the requested
// screen is loaded.
void Engine::AdvancePendingLoad() {
  if (!pending_load_)
    return;
  const auto& operation = pending_load_->operation;
  if (operation && operation->steps_ < kLoadStepsToReady) {
    ++operation->steps_;
    // In double, so that the last step is exactly kLoadReadyProgress: a bar that shows full from
    // nine tenths on must see 0.9, not the float just below it.
    operation->progress_ = static_cast<float>(static_cast<double>(kLoadReadyProgress) *
                                              operation->steps_ / kLoadStepsToReady);
  } else {
    const PendingLoad load = *pending_load_;
    pending_load_.reset();
    CarryOutLoad(load.position);
    if (load.operation) {
      load.operation->progress_ = 1.0f;
      load.operation->done_ = true;
    }
  }
}

}  // namespace vd
