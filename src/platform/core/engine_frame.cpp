// The engine's frame: its steps in the order component.h writes down, and the end of frame.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_parts.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace vd {
using engine_parts::Lock;

void Engine::Frame() {
  clock_.Advance();
  RunFrame();
}

void Engine::Frame(double real_delta) {
  clock_.Advance(real_delta);
  RunFrame();
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !quit_requested_; ++i)
    Frame();
}

void Engine::Post(std::function<void()> action) {
  posted_.push_back(std::move(action));
}

void Engine::RunFrame() {
  for (std::size_t i = 0; i < services_.size(); ++i)
    services_[i].second->StartOfFrame();
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& action : posted) {
    if (action)
      action();
  }
  if (physics_step_)
    physics_step_(*this);
  StartPending();
  UpdateComponents();
  ResumeRoutines();
  RunTimers();
  EndFrame();
}

void Engine::StartPending() {
  auto pending = Lock(to_start_);
  to_start_.clear();
  for (const auto& c : pending) {
    if (!c->alive() || c->started_)
      continue;
    if (!c->object_->shown()) {
      // Not shown any more: it starts when it is shown again.
      c->start_pending_ = false;
      continue;
    }
    c->start_pending_ = false;
    c->started_ = true;
    c->OnStarted();
  }
}

void Engine::UpdateComponents() {
  // The components with a frame update, in tree order: walked anew only when the order may have
  // changed, so a frame costs nothing for objects without one.
  if (framed_stale_) {
    framed_stale_ = false;
    framed_.clear();
    for (const auto& root : Roots()) {
      root->VisitSelfAndDescendants(true, [&](const SceneObject& o) {
        for (const auto& c : o.components_) {
          if (c->alive() && (c->type_ == nullptr || c->type_->has_frame))
            framed_.push_back(c);
        }
        return true;
      });
    }
  }
  // The due ones, held for the whole walk so that one destroyed by an earlier OnFrame is still
  // there to be skipped: those started and shown when the walk begins. The list keeps its room
  // from one frame to the next, so a frame allocates nothing here; a walk started inside another
  // (a frame run by a component) takes a fresh list.
  static thread_local std::vector<std::shared_ptr<Component>> spare;
  std::vector<std::shared_ptr<Component>> due = std::move(spare);
  due.clear();
  bool gone = false;
  for (const auto& weak : framed_) {
    std::shared_ptr<Component> c = weak.lock();
    if (c == nullptr || !c->alive()) {
      gone = true;
      continue;
    }
    if (c->started_ && c->object_->shown())
      due.push_back(std::move(c));
  }
  if (gone) {
    std::erase_if(framed_, [](const std::weak_ptr<Component>& weak) {
      const std::shared_ptr<Component> c = weak.lock();
      return c == nullptr || !c->alive();
    });
  }
  for (const auto& c : due) {
    if (c->alive() && c->object_->shown())
      c->OnFrame();
  }
  due.clear();
  if (due.capacity() > spare.capacity())
    spare = std::move(due);
}

void Engine::EndFrame() {
  while (!pending_destroy_.empty() || !pending_component_destroy_.empty()) {
    auto objects = Lock(pending_destroy_);
    pending_destroy_.clear();
    for (const auto& o : objects)
      DestroyNow(*o);
    auto components = Lock(pending_component_destroy_);
    pending_component_destroy_.clear();
    for (const auto& c : components)
      DestroyNow(*c);
  }
  AdvancePendingLoad();
  SweepRoutines();
  SweepTimers();
  graveyard_.clear();
  component_graveyard_.clear();
  for (std::size_t i = 0; i < services_.size(); ++i)
    services_[i].second->EndOfFrame();
}

}  // namespace vd
