// core/: the runtime's own machinery, on which every other platform folder builds: scene objects,
// components and their order of calls, the engine and its frame, time, timed routines, timers,
// event hooks, reflection, JSON records, the log and random numbers.
//
// The engine owns the loaded screen's scene objects, the build list of screens, the clock, timed
// routines, delayed calls and the per-engine services of the other folders. One engine is live at
// a time and is reachable through Engine::Current() for code that has no component at hand.
// The order of calls within a frame is written down in component.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/listener_list.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace vd {

// Desktop, or android when the run is asked to behave as on a phone (the Escape key is then the
// back key).
enum class PlatformKind { Desktop, Android };

struct EngineOptions {
  double frame_duration = 1.0 / 60.0;
  std::uint64_t seed = 0;
  std::filesystem::path data_dir;  // empty: DefaultDataDir(data_folder)
  PlatformKind platform = PlatformKind::Desktop;
  // Who the game is, from its content's settings.json (ApplyIdentity): the application
  // identifier, the window's title and the data folder's name under the user's data home. The
  // platform knows no game, so an engine that uses its data folder names one of the two.
  std::string application_id;
  std::string window_title;
  std::string data_folder;
};

// A per-engine service of a package (storage, physics world, ad service, ...): made on first use
// by Engine::Service<T>(), given the engine, and destroyed with it after every scene object.
class EngineService {
 public:
  virtual ~EngineService() = default;
  // First in the frame's input step, before the actions posted for it.
  virtual void StartOfFrame() {}
  // Last in step 8 of the frame, after the memory of destroyed objects is released.
  virtual void EndOfFrame() {}
};

// Builds a screen's objects; runs inside a batch, so created/shown calls follow the build.
using ScreenBuild = std::function<void(Engine&)>;

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  // --- scene objects ---
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // At the end of the frame, or at once.
  void Destroy(SceneObject& object);
  void DestroyNow(SceneObject& object);
  void Destroy(Component& component);
  void DestroyNow(Component& component);
  // Moves the object to the roots when needed; it and its children outlive screen loads.
  void SurviveScreenLoads(SceneObject& object);
  // Told after each component's OnCreated, however it was made (a screen's build, a template, an
  // Add at run time).
  ListenerList<Component&> onComponentCreated;

  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return Roots(); }
  // The objects whose placement or parent changed since the last call, among those that asked
  // for it (SceneObject::WatchPlacement), each once, in the order they first changed. The physics
  // world is its one taker.
  std::vector<std::weak_ptr<SceneObject>> TakeMovedObjects();
  // First match in a depth-first walk of the roots in order; shown objects only unless asked.
  SceneObject* FindByName(std::string_view name, bool include_hidden = false) const;
  SceneObject* FindByTag(std::string_view tag, bool include_hidden = false) const;
  std::vector<SceneObject*> FindAllByTag(std::string_view tag, bool include_hidden = false) const;
  // "/A/B" from a root, or a bare name for the first object of that name (hidden ones too).
  SceneObject* FindPath(std::string_view path) const;
  // The first component of a kind on a shown object.
  template <class T>
  T* FindFirst() const {
    T* found = nullptr;
    for (const auto& root : Roots()) {
      if (!root->VisitSelfAndDescendants(false, [&](const SceneObject& o) {
            found = o.Get<T>();
            return found == nullptr;
          })) {
        break;
      }
    }
    return found;
  }
  // The same for a kind with a frame update, taken from the frame's list of them while that list
  // is current, so that a component asking each frame does not walk the tree.
  template <class T>
  T* FindFirstFramed() const {
    if (framed_stale_)
      return FindFirst<T>();
    for (const auto& weak : framed_) {
      const std::shared_ptr<Component> c = weak.lock();
      if (c == nullptr || !c->alive() || !c->object().shown())
        continue;
      if (T* typed = c->object().template Get<T>())
        return typed;
    }
    return nullptr;
  }

  // Objects and components made inside a batch get their created calls, then their shown calls,
  // when the outermost batch ends.
  class BatchGuard {
   public:
    explicit BatchGuard(Engine& engine) : engine_(&engine) { ++engine_->batch_depth_; }
    ~BatchGuard();
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

   private:
    Engine* engine_;
  };
  BatchGuard Batch() { return BatchGuard(*this); }

  // --- screens ---
  // Returns the screen's position in the build list.
  int RegisterScreen(std::string name, ScreenBuild build);
  int screen_count() const { return static_cast<int>(screens_.size()); }
  std::optional<int> ScreenPosition(std::string_view name) const;
  // Requests carried out at the end of the frame; false (with an error line) for an unknown
  // screen. A later request in the same frame replaces an earlier one.
  bool LoadScreen(std::string_view name);
  bool LoadScreen(int position);
  std::shared_ptr<LoadOperation> LoadScreenAsync(std::string_view name);
  std::shared_ptr<LoadOperation> LoadScreenAsync(int position);
  // Loads the first screen of the build list at once (start-up).
  bool LoadFirstScreen();
  const std::string& screen_name() const { return screen_name_; }
  // While the loaded screen's objects are being hidden and destroyed, for a load or the engine's
  // end: what goes now goes with the screen (SceneObject::unloaded).
  bool unloading() const { return unloading_; }
  int screen_position() const { return screen_position_; }

  // --- frames ---
  void Frame();
  void Frame(double real_delta);
  void RunFrames(int count);
  // Runs at the input step of the next frame (clicks, key presses, script calls).
  void Post(std::function<void()> action);

  // --- routines and timers (usually reached through Component) ---
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component& owner);
  std::size_t running_routines(const Component& owner) const;
  TimerId AddTimer(Component& owner, double delay, double interval, bool repeating,
                   std::function<void()> call, std::string name);
  void CancelTimer(TimerId id);
  void CancelTimers(const Component& owner);
  void CancelTimers(const Component& owner, std::string_view name);
  bool HasTimer(const Component& owner, std::string_view name) const;

  // --- services ---
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  const EngineOptions& options() const { return options_; }
  bool audio_paused() const { return audio_paused_; }
  void SetAudioPaused(bool paused) { audio_paused_ = paused; }

  template <class T>
  T& Service() {
    static_assert(std::is_base_of_v<EngineService, T>);
    for (const auto& [type, service] : services_) {
      if (type == std::type_index(typeid(T)))
        return static_cast<T&>(*service);
    }
    auto made = std::make_unique<T>(*this);
    T& service = *made;
    services_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return service;
  }
  template <class T>
  T* FindService() const {
    for (const auto& [type, service] : services_) {
      if (type == std::type_index(typeid(T)))
        return static_cast<T*>(service.get());
    }
    return nullptr;
  }

  // The run ends after the current frame; a non-zero code reports a failure (content errors). The
  // first non-zero code is kept.
  void Quit(int exit_code = 0) {
    quit_requested_ = true;
    if (exit_code_ == 0)
      exit_code_ = exit_code;
  }
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  // Physics and other per-frame systems hook in here; each runs at its step of the frame.
  using FrameStep = std::function<void(Engine&)>;
  void SetPhysicsStep(FrameStep step) { physics_step_ = std::move(step); }

 private:
  friend class SceneObject;
  friend class BatchGuard;

  struct RoutineRecord;
  struct TimerRecord;
  struct PendingLoad {
    int position = 0;
    std::shared_ptr<LoadOperation> operation;  // null for a plain load
  };

  void RunFrame();
  void AttachComponent(SceneObject& object, std::shared_ptr<Component> component);
  void NotifyCreated(Component& component);
  void RefreshShown(SceneObject& subtree_root);
  void ApplyShown(Component& component);
  void StartPending();
  void UpdateComponents();
  void ResumeRoutines();
  void RunTimers();
  void EndFrame();
  void CarryOutLoad(int position);
  void AdvancePendingLoad();
  void FlushBatch();
  void Detach(SceneObject& object);
  void ResumeRoutine(RoutineRecord& record);
  void SweepRoutines();
  void SweepTimers();
  bool RequestLoad(int position, std::shared_ptr<LoadOperation> operation);

  EngineOptions options_;
  // Declared first so that it is destroyed last; the destructor also clears it after the objects.
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;
  Clock clock_;
  Random random_;
  bool audio_paused_ = false;
  bool quit_requested_ = false;
  int exit_code_ = 0;

  // A root taken out leaves an empty slot (so that taking out many, as a screen unloads, costs
  // each one the same); the slots are closed up before the roots are next looked at (Roots).
  mutable std::vector<std::shared_ptr<SceneObject>> roots_;
  mutable std::size_t empty_root_slots_ = 0;
  const std::vector<std::shared_ptr<SceneObject>>& Roots() const;
  void AddRoot(std::shared_ptr<SceneObject> object);
  std::vector<std::shared_ptr<SceneObject>> graveyard_;
  std::vector<std::shared_ptr<Component>> component_graveyard_;
  std::vector<std::weak_ptr<SceneObject>> pending_destroy_;
  std::vector<std::weak_ptr<Component>> pending_component_destroy_;
  std::vector<std::weak_ptr<Component>> to_start_;
  std::vector<std::weak_ptr<SceneObject>> moved_;
  // The components with a frame update, in tree order, shown or not; walked anew when one joins or
  // an object changes parent (framed_stale_).
  std::vector<std::weak_ptr<Component>> framed_;
  bool framed_stale_ = true;
  std::vector<std::weak_ptr<Component>> batch_;
  int batch_depth_ = 0;

  struct ScreenEntry {
    std::string name;
    ScreenBuild build;
  };
  std::vector<ScreenEntry> screens_;
  std::string screen_name_;
  int screen_position_ = -1;
  bool unloading_ = false;
  std::optional<PendingLoad> pending_load_;

  std::vector<std::function<void()>> posted_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<std::unique_ptr<TimerRecord>> timers_;
  std::uint64_t next_routine_id_ = 1;
  std::uint64_t next_timer_id_ = 1;
  int iterating_routines_ = 0;
  int iterating_timers_ = 0;
  FrameStep physics_step_;
};

}  // namespace vd
