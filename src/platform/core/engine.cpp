// The engine: construction, scene objects, components and their created and shown calls. Screens,
// the frame and timed routines have their own files (engine_parts.h names them).
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine_parts.h"

namespace vd {
using engine_parts::Lock;

namespace {

Engine* g_current = nullptr;

// The object and all its descendants, parents before children.
void CollectSubtree(SceneObject& object, std::vector<std::shared_ptr<SceneObject>>& out) {
  out.push_back(object.shared_from_this());
  for (const auto& child : object.children())
    CollectSubtree(*child, out);
}

}  // namespace

// Guards nest: only the drop to 0 flushes, so a batch opened inside another leaves its components
// queued until the outer one ends.
Engine::BatchGuard::~BatchGuard() {
  if (--engine_->batch_depth_ == 0)
    engine_->FlushBatch();
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), clock_(options_.frame_duration), random_(options_.seed) {
  assert(g_current == nullptr && "one engine at a time");
  g_current = this;
}

Engine::~Engine() {
  // Everything still alive is hidden and destroyed, so components see their last calls.
  pending_load_.reset();
  unloading_ = true;
  // DestroyNow empties the last root's slot and the next Roots() call drops it, so the loop also
  // picks up roots that callbacks create on the way.
  while (!Roots().empty())
    DestroyNow(*Roots().back());
  for (auto& record : routines_) {
    if (record->handle)
      record->handle.destroy();
  }
  routines_.clear();
  timers_.clear();
  graveyard_.clear();
  component_graveyard_.clear();
  if (g_current == this)
    g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current != nullptr && "no engine is running");
  return *g_current;
}

Engine* Engine::TryCurrent() {
  return g_current;
}

// --- scene objects ---

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_shared<SceneObject>(*this, std::move(name));
  SceneObject& created = *object;
  if (parent != nullptr && parent->alive()) {
    object->parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    AddRoot(std::move(object));
  }
  return created;
}

void Engine::AddRoot(std::shared_ptr<SceneObject> object) {
  object->root_slot_ = roots_.size();
  roots_.push_back(std::move(object));
}

// Trailing empty slots are popped first, which needs no renumbering; holes further in force a full
// pass that gives each root its new slot. With A, empty, C, empty the count is 2: the last slot is
// popped, the hole is erased, and C moves from slot 2 to slot 1.
const std::vector<std::shared_ptr<SceneObject>>& Engine::Roots() const {
  while (empty_root_slots_ > 0 && !roots_.empty() && roots_.back() == nullptr) {
    roots_.pop_back();
    --empty_root_slots_;
  }
  if (empty_root_slots_ > 0) {
    std::erase(roots_, nullptr);
    empty_root_slots_ = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i)
      roots_[i]->root_slot_ = i;
  }
  return roots_;
}

void Engine::Destroy(SceneObject& object) {
  if (object.alive())
    pending_destroy_.push_back(object.weak_from_this());
}

void Engine::Destroy(Component& component) {
  if (component.alive())
    pending_component_destroy_.push_back(component.weak_from_this());
}

void Engine::DestroyNow(SceneObject& object) {
  if (!object.alive())
    return;
  // Callbacks may add children to the dying subtree; repeat until nothing in it is alive.
  std::vector<std::shared_ptr<SceneObject>> subtree;
  // Collected before Detach, so these shared pointers keep the subtree in memory while callbacks
  // run and the parent or root slot lets go.
  CollectSubtree(object, subtree);
  Detach(object);
  graveyard_.push_back(object.shared_from_this());
  std::vector<std::shared_ptr<SceneObject>> done;
  while (!subtree.empty()) {
    for (const auto& o : subtree) {
      // Iterates over a copy, since a callback may add or remove components and so invalidate the
      // list.
      for (const auto& c : std::vector(o->components_)) {
        if (c->alive() && c->notified_shown_) {
          // Cleared before the call so that destroying the component from inside its own OnHidden
          // does not hide it a second time.
          c->notified_shown_ = false;
          StopRoutines(*c);
          c->OnHidden();
        }
      }
    }
    for (const auto& o : subtree) {
      for (const auto& c : std::vector(o->components_)) {
        if (!c->alive())
          continue;
        // Repeated here because the first pass stopped routines only for shown components, and
        // before their OnHidden ran.
        StopRoutines(*c);
        CancelTimers(*c);
        if (c->created_)
          c->OnDestroyed();
        c->MarkGone();
      }
      o->MarkGone();
      o->unloaded_ = unloading_;
    }
    done.insert(done.end(), subtree.begin(), subtree.end());
    std::vector<std::shared_ptr<SceneObject>> rest;
    // Destroyed objects keep their child lists, so rescanning everything done finds late
    // additions. If OnDestroyed of a component on A adds X below A, A is gone but X is alive, and
    // X forms the next round.
    for (const auto& o : done) {
      for (const auto& child : o->children_) {
        if (child->alive())
          CollectSubtree(*child, rest);
      }
    }
    subtree = std::move(rest);
  }
}

void Engine::DestroyNow(Component& component) {
  if (!component.alive())
    return;
  // Holds the component through its own callbacks and the erase below, which drops the object's
  // reference; the graveyard then takes it over.
  std::shared_ptr<Component> keep = component.shared_from_this();
  if (component.notified_shown_) {
    component.notified_shown_ = false;
    StopRoutines(component);
    component.OnHidden();
  }
  StopRoutines(component);
  CancelTimers(component);
  if (component.created_)
    component.OnDestroyed();
  component.MarkGone();
  auto& list = component.object_->components_;
  std::erase(list, keep);
  component_graveyard_.push_back(std::move(keep));
}

void Engine::Detach(SceneObject& object) {
  if (object.parent_ != nullptr) {
    std::erase_if(object.parent_->children_, [&](const auto& o) { return o.get() == &object; });
    object.parent_ = nullptr;
    return;
  }
  const std::size_t slot = object.root_slot_;
  // The pointer comparison makes sure the number still names this object. Emptying the slot shifts
  // nothing, so the other roots keep their numbers until Roots() closes the gap.
  if (slot < roots_.size() && roots_[slot].get() == &object) {
    roots_[slot] = nullptr;
    ++empty_root_slots_;
  }
}

std::vector<std::weak_ptr<SceneObject>> Engine::TakeMovedObjects() {
  std::vector<std::weak_ptr<SceneObject>> moved = std::move(moved_);
  moved_.clear();
  for (const auto& weak : moved) {
    if (const auto object = weak.lock())
      object->placement_noted_ = false;
  }
  return moved;
}

void Engine::SurviveScreenLoads(SceneObject& object) {
  if (!object.alive())
    return;
  if (object.parent_ != nullptr)
    object.SetParent(nullptr, true);
  object.survives_loads_ = true;
}

SceneObject* Engine::FindByName(std::string_view name, bool include_hidden) const {
  SceneObject* found = nullptr;
  for (const auto& root : Roots()) {
    root->VisitSelfAndDescendants(include_hidden, [&](const SceneObject& o) {
      if (o.name() == name && (include_hidden || o.shown()))
        found = const_cast<SceneObject*>(&o);
      return found == nullptr;
    });
    if (found != nullptr)
      break;
  }
  return found;
}

SceneObject* Engine::FindByTag(std::string_view tag, bool include_hidden) const {
  auto all = FindAllByTag(tag, include_hidden);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Engine::FindAllByTag(std::string_view tag, bool include_hidden) const {
  std::vector<SceneObject*> found;
  for (const auto& root : Roots()) {
    root->VisitSelfAndDescendants(include_hidden, [&](const SceneObject& o) {
      if (o.tag() == tag)
        found.push_back(const_cast<SceneObject*>(&o));
      return true;
    });
  }
  return found;
}

SceneObject* Engine::FindPath(std::string_view path) const {
  if (path.empty())
    return nullptr;
  if (path.front() != '/')
    return FindByName(path, true);
  path.remove_prefix(1);
  const auto slash = path.find('/');
  // For "/A/B/C" the root name is "A" and "B/C" is looked up below it. With no second slash, npos
  // makes substr take the whole rest.
  const std::string_view root_name = path.substr(0, slash);
  for (const auto& root : Roots()) {
    if (!root->alive() || root->name() != root_name)
      continue;
    if (slash == std::string_view::npos)
      return root.get();
    // Roots may share a name, so a miss below one goes on to the next instead of ending the
    // search.
    if (SceneObject* found = root->FindChild(path.substr(slash + 1)))
      return found;
  }
  return nullptr;
}

// --- components ---

void Engine::AttachComponent(SceneObject& object, std::shared_ptr<Component> component) {
  component->object_ = &object;
  if (component->type_ == nullptr || component->type_->has_frame)
    framed_stale_ = true;
  object.components_.push_back(component);
  if (batch_depth_ > 0) {
    batch_.push_back(component);
    return;
  }
  NotifyCreated(*component);
  ApplyShown(*component);
}

void Engine::NotifyCreated(Component& component) {
  if (component.created_ || !component.alive())
    return;
  // Set before the call, so a nested notification cannot run OnCreated twice. OnCreated may
  // destroy its own component, hence the second alive check before listeners are told.
  component.created_ = true;
  component.OnCreated();
  if (component.alive())
    onComponentCreated.Invoke(component);
}

// Brings one component's shown/hidden calls in line with its object's state.
void Engine::ApplyShown(Component& component) {
  // A component still waiting in a batch is left alone here; FlushBatch applies its state after
  // OnCreated.
  if (!component.alive() || !component.created_)
    return;
  const bool shown_now = component.object_->shown();
  if (shown_now == component.notified_shown_)
    return;
  // Holds the last state reported and is updated before the callback, so a nested call compares
  // against the new state and does not repeat the notification.
  component.notified_shown_ = shown_now;
  if (shown_now) {
    // A component hidden and shown again before its start is still pending, so it is not queued
    // twice.
    if (!component.started_ && !component.start_pending_) {
      component.start_pending_ = true;
      to_start_.push_back(component.weak_from_this());
    }
    component.OnShown();
  } else {
    StopRoutines(component);
    component.OnHidden();
  }
}

void Engine::RefreshShown(SceneObject& subtree_root) {
  std::vector<std::shared_ptr<SceneObject>> subtree;
  CollectSubtree(subtree_root, subtree);
  for (const auto& o : subtree) {
    for (const auto& c : std::vector(o->components_))
      ApplyShown(*c);
  }
}

void Engine::FlushBatch() {
  // Created calls for the whole batch first, then shown calls.
  auto batch = Lock(batch_);
  // Emptied before the callbacks run: the depth is already 0, so a callback that opens its own
  // batch fills and flushes a fresh list, and components attached outside one are notified at
  // once.
  batch_.clear();
  for (const auto& c : batch)
    NotifyCreated(*c);
  for (const auto& c : batch)
    ApplyShown(*c);
}

}  // namespace vd
