// Components and the order in which the engine calls them. This header is the one place that
// order is written down; everything else relies on it.
//
// Per component:
//   OnCreated    once, when its object is created or instantiated (or when it is added).
//   OnShown      each time it becomes shown in the hierarchy (its object and every ancestor
//                shown), right after OnCreated when it starts out shown.
//   OnStarted    once, before its first OnFrame, at the start of the first frame in which it is
//                shown. Never for a component that is never shown.
//   OnFrame      every frame while shown, after it has started.
//   OnHidden     each time it stops being shown, and before destruction when shown.
//   OnDestroyed  once, when it or its object is destroyed.
//   OnTriggerEntered / OnTriggerLeft   when a collider starts / stops touching a trigger volume
//                on its object.
//
// Batches (a screen load, an object template instantiated): every component of the batch gets
// OnCreated, in tree order, then every one shown gets OnShown; OnStarted follows in the next
// frame. The start order of components is not something the game may rely on.
//
// Hiding ends the component's timed routines; its repeating timers and delayed calls keep running
// until it is destroyed or they are cancelled.
//
// One frame (Engine::Frame):
//   1. time advances: game time by frame duration x time scale, real time by frame duration
//   2. input: the player's next press or key change (one a frame, ui/player_input.h), then the
//      actions posted for this frame (script calls, ...)
//   3. physics steps at a fixed rate on game time; trigger contacts are reported
//   4. components due to start get OnStarted
//   5. OnFrame on every shown, started component, in tree order
//   6. timed routines whose wait is over resume, in the order they were started
//   7. delayed calls and repeating timers that are due run, earliest first
//   8. end of frame: deferred destroys, then a requested screen load (or the next step of an
//      asynchronous one), then memory of destroyed objects is released
// A wait, delayed call or timer never completes in the frame that started it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ref.h"

namespace vd {

class Collider;
class Engine;
class Routine;
class SceneObject;
struct TypeInfo;

using RoutineId = std::uint64_t;
using TimerId = std::uint64_t;

class Component : public Lifetime, public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }
  // Shown in the hierarchy and not destroyed.
  bool shown() const;
  Ref<Component> ref() { return Ref<Component>(shared_from_this()); }
  template <class T>
  Ref<T> RefAs() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // Timed routines: start one (it runs at once up to its first wait); a hidden component starts
  // none and logs why.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Delayed calls and repeating timers on game time. The named forms call an operation of this
  // component's description by name; `name` also lets them be cancelled or queried by name.
  TimerId After(double delay, std::function<void()> call, std::string name = {});
  TimerId Every(double delay, double interval, std::function<void()> call, std::string name = {});
  void Invoke(std::string_view operation, double delay);
  void InvokeRepeating(std::string_view operation, double delay, double interval);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  void CancelTimer(TimerId id);
  bool IsInvoking(std::string_view name) const;

  // The calls of the engine, by the steps of the frame above.
  // Once, in the step that creates its object; a screen load's objects in step 8, a batch's when
  // the batch ends.
  virtual void OnCreated() {}
  // Each time it becomes shown in the hierarchy, in the step that shows it; after OnCreated.
  virtual void OnShown() {}
  // Once, in step 4 of the first frame in which it is shown.
  virtual void OnStarted() {}
  // In step 5 of every frame while it is shown and started.
  virtual void OnFrame() {}
  // Each time it stops being shown, in the step that hides it, and before OnDestroyed if shown.
  virtual void OnHidden() {}
  // Once: in step 8 after a deferred destroy or for a screen load, at once for a destroy now.
  virtual void OnDestroyed() {}
  // In step 3, after the physics step in which a collider starts touching a trigger on its object.
  virtual void OnTriggerEntered(Collider& /*other*/) {}
  // In step 3, after the physics step in which that collider stops touching it.
  virtual void OnTriggerLeft(Collider& /*other*/) {}

 private:
  friend class Engine;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool created_ = false;         // OnCreated has run
  bool notified_shown_ = false;  // OnShown was the last of OnShown/OnHidden to run
  bool started_ = false;
  bool start_pending_ = false;
};

}  // namespace vd
