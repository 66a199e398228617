#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace vd {
namespace {

Engine* g_current = nullptr;

// Async loads report progress in these steps, so a loading bar visibly fills over a few frames.
constexpr int kLoadStepsToReady = 6;
constexpr float kLoadReadyProgress = 0.9f;

template <class T>
std::vector<std::shared_ptr<T>> Lock(const std::vector<std::weak_ptr<T>>& weak) {
  std::vector<std::shared_ptr<T>> out;
  out.reserve(weak.size());
  for (const auto& w : weak) {
    if (auto s = w.lock())
      out.push_back(std::move(s));
  }
  return out;
}

// The object and all its descendants, parents before children.
void CollectSubtree(SceneObject& object, std::vector<std::shared_ptr<SceneObject>>& out) {
  out.push_back(object.shared_from_this());
  for (const auto& child : object.children())
    CollectSubtree(*child, out);
}

}  // namespace

struct Engine::RoutineRecord {
  RoutineId id = 0;
  std::weak_ptr<Component> owner;
  const Component* owner_raw = nullptr;
  Routine::Handle handle;
  std::int64_t since_frame = 0;
  double since_game = 0.0;
  double since_real = 0.0;
  bool running = false;
  bool ended = false;
};

struct Engine::TimerRecord {
  TimerId id = 0;
  std::weak_ptr<Component> owner;
  const Component* owner_raw = nullptr;
  double due = 0.0;
  double interval = 0.0;
  bool repeating = false;
  std::function<void()> call;
  std::string name;
  std::int64_t since_frame = 0;
  bool cancelled = false;
};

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
  while (!roots_.empty())
    DestroyNow(*roots_.back());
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
    roots_.push_back(std::move(object));
  }
  return created;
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
  CollectSubtree(object, subtree);
  Detach(object);
  graveyard_.push_back(object.shared_from_this());
  std::vector<std::shared_ptr<SceneObject>> done;
  while (!subtree.empty()) {
    for (const auto& o : subtree) {
      for (const auto& c : std::vector(o->components_)) {
        if (c->alive() && c->notified_shown_) {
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
        StopRoutines(*c);
        CancelTimers(*c);
        if (c->created_)
          c->OnDestroyed();
        c->MarkGone();
      }
      o->MarkGone();
    }
    done.insert(done.end(), subtree.begin(), subtree.end());
    std::vector<std::shared_ptr<SceneObject>> rest;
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
  auto& siblings = object.parent_ != nullptr ? object.parent_->children_ : roots_;
  std::erase_if(siblings, [&](const auto& o) { return o.get() == &object; });
  object.parent_ = nullptr;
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
  for (const auto& root : roots_) {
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
  for (const auto& root : roots_) {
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
  const std::string_view root_name = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (!root->alive() || root->name() != root_name)
      continue;
    if (slash == std::string_view::npos)
      return root.get();
    if (SceneObject* found = root->FindChild(path.substr(slash + 1)))
      return found;
  }
  return nullptr;
}

// --- components ---

void Engine::AttachComponent(SceneObject& object, std::shared_ptr<Component> component) {
  component->object_ = &object;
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
  component.created_ = true;
  component.OnCreated();
}

// Brings one component's shown/hidden calls in line with its object's state.
void Engine::ApplyShown(Component& component) {
  if (!component.alive() || !component.created_)
    return;
  const bool shown_now = component.object_->shown();
  if (shown_now == component.notified_shown_)
    return;
  component.notified_shown_ = shown_now;
  if (shown_now) {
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
  batch_.clear();
  for (const auto& c : batch)
    NotifyCreated(*c);
  for (const auto& c : batch)
    ApplyShown(*c);
}

// --- screens ---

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
  for (const auto& root : std::vector(roots_)) {
    if (!root->survives_loads_)
      DestroyNow(*root);
  }
  screen_position_ = position;
  screen_name_ = screens_[static_cast<std::size_t>(position)].name;
  const ScreenBuild build = screens_[static_cast<std::size_t>(position)].build;
  BatchGuard batch(*this);
  if (build)
    build(*this);
}

// --- frames ---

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
  // The due components, held for the whole walk so that one destroyed by an earlier OnFrame is
  // still there to be skipped. The list keeps its room from one frame to the next, so a frame
  // allocates nothing here; a walk started inside another (a frame run by a component) takes a
  // fresh list.
  static thread_local std::vector<std::shared_ptr<Component>> spare;
  std::vector<std::shared_ptr<Component>> due = std::move(spare);
  due.clear();
  for (const auto& root : roots_) {
    root->VisitSelfAndDescendants(false, [&](const SceneObject& o) {
      for (const auto& c : o.components_) {
        if (c->alive() && c->started_)
          due.push_back(c);
      }
      return true;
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
  if (pending_load_) {
    const auto& operation = pending_load_->operation;
    if (operation && operation->steps_ < kLoadStepsToReady) {
      ++operation->steps_;
      operation->progress_ = kLoadReadyProgress * static_cast<float>(operation->steps_) /
                             static_cast<float>(kLoadStepsToReady);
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
  SweepRoutines();
  SweepTimers();
  graveyard_.clear();
  component_graveyard_.clear();
  for (std::size_t i = 0; i < services_.size(); ++i)
    services_[i].second->EndOfFrame();
}

// --- routines ---

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle)
    return 0;
  if (!owner.shown()) {
    handle.destroy();
    Log::Warning("A timed routine of " + owner.type().name + " on " + owner.object().path() +
                 " was not started: the object is hidden");
    return 0;
  }
  auto record = std::make_unique<RoutineRecord>();
  record->id = next_routine_id_++;
  record->owner = owner.weak_from_this();
  record->owner_raw = &owner;
  record->handle = handle;
  RoutineRecord& started = *record;
  routines_.push_back(std::move(record));
  ResumeRoutine(started);
  return started.id;
}

void Engine::ResumeRoutine(RoutineRecord& record) {
  record.running = true;
  record.handle.resume();
  record.running = false;
  auto& promise = record.handle.promise();
  if (promise.failure) {
    try {
      std::rethrow_exception(promise.failure);
    } catch (const std::exception& e) {
      Log::Error(std::string("A timed routine failed: ") + e.what());
    } catch (...) {
      Log::Error("A timed routine failed");
    }
    record.ended = true;
  }
  if (record.handle.done())
    record.ended = true;
  if (record.ended) {
    record.handle.destroy();
    record.handle = {};
    return;
  }
  record.since_frame = clock_.frame();
  record.since_game = clock_.game_time();
  record.since_real = clock_.real_time();
}

void Engine::ResumeRoutines() {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineRecord& record = *routines_[i];
    if (record.ended || !record.handle || record.since_frame >= clock_.frame())
      continue;
    const Wait& wait = record.handle.promise().wait;
    bool ready = false;
    switch (wait.kind) {
      case Wait::Kind::Frame:
        ready = true;
        break;
      case Wait::Kind::GameSeconds:
        ready = clock_.game_time() + Clock::kEpsilon >= record.since_game + wait.seconds;
        break;
      case Wait::Kind::RealSeconds:
        ready = clock_.real_time() + Clock::kEpsilon >= record.since_real + wait.seconds;
        break;
      case Wait::Kind::Load:
        ready = wait.load == nullptr || wait.load->done();
        break;
    }
    if (ready)
      ResumeRoutine(record);
  }
  SweepRoutines();
}

void Engine::StopRoutine(RoutineId id) {
  for (auto& record : routines_) {
    if (record->id != id || record->ended)
      continue;
    record->ended = true;
    // A routine that stops itself is destroyed once it has suspended.
    if (!record->running && record->handle) {
      record->handle.destroy();
      record->handle = {};
    }
  }
}

void Engine::StopRoutines(const Component& owner) {
  for (auto& record : routines_) {
    if (record->owner_raw == &owner && !record->ended)
      StopRoutine(record->id);
  }
}

std::size_t Engine::running_routines(const Component& owner) const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(),
                    [&](const auto& r) { return r->owner_raw == &owner && !r->ended; }));
}

void Engine::SweepRoutines() {
  std::erase_if(routines_, [](const auto& r) { return r->ended && !r->running; });
}

// --- timers ---

TimerId Engine::AddTimer(Component& owner, double delay, double interval, bool repeating,
                         std::function<void()> call, std::string name) {
  auto record = std::make_unique<TimerRecord>();
  record->id = next_timer_id_++;
  record->owner = owner.weak_from_this();
  record->owner_raw = &owner;
  record->due = clock_.game_time() + std::max(0.0, delay);
  record->interval = interval;
  record->repeating = repeating;
  record->call = std::move(call);
  record->name = std::move(name);
  record->since_frame = clock_.frame();
  const TimerId id = record->id;
  timers_.push_back(std::move(record));
  return id;
}

void Engine::CancelTimer(TimerId id) {
  for (auto& t : timers_) {
    if (t->id == id)
      t->cancelled = true;
  }
}

void Engine::CancelTimers(const Component& owner) {
  for (auto& t : timers_) {
    if (t->owner_raw == &owner)
      t->cancelled = true;
  }
}

void Engine::CancelTimers(const Component& owner, std::string_view name) {
  for (auto& t : timers_) {
    if (t->owner_raw == &owner && t->name == name)
      t->cancelled = true;
  }
}

bool Engine::HasTimer(const Component& owner, std::string_view name) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
    return t->owner_raw == &owner && !t->cancelled && t->name == name;
  });
}

void Engine::RunTimers() {
  const double now = clock_.game_time() + Clock::kEpsilon;
  std::vector<TimerRecord*> due;
  for (auto& t : timers_) {
    if (!t->cancelled && t->since_frame < clock_.frame() && t->due <= now)
      due.push_back(t.get());
  }
  // Earliest first; timers due at the same time run in the order they were made.
  std::stable_sort(due.begin(), due.end(),
                   [](const TimerRecord* a, const TimerRecord* b) { return a->due < b->due; });
  for (TimerRecord* t : due) {
    auto owner = t->owner.lock();
    if (t->cancelled || !owner || !owner->alive()) {
      t->cancelled = true;
      continue;
    }
    if (t->repeating) {
      // At most one call per frame; a timer behind catches up over the next frames.
      t->due += t->interval > 0.0 ? t->interval : 0.0;
      t->since_frame = clock_.frame();
    } else {
      t->cancelled = true;
    }
    auto call = t->call;  // the timer may be cancelled or the list grow during the call
    if (call)
      call();
  }
  SweepTimers();
}

void Engine::SweepTimers() {
  std::erase_if(timers_, [](const auto& t) { return t->cancelled; });
}

}  // namespace vd
