/*
 * Forwards a component's routine and timer requests to its engine, passing the component itself as
 * owner so that the engine can stop or cancel what belongs to it together. Calls by operation name
 * are checked against the type's description when requested, then become ordinary timers carrying
 * that name, which is how they are later cancelled or queried. Apart from shown(), the methods
 * need a component already attached to an object, since engine() goes through object_.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace vd {

Engine& Component::engine() const {
  return object_->engine();
}

// The null check lets this be asked before the component is attached, when it answers false.
bool Component::shown() const {
  return alive() && object_ != nullptr && object_->shown();
}

RoutineId Component::StartRoutine(Routine routine) {
  return engine().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  engine().StopRoutine(id);
}

void Component::StopAllRoutines() {
  engine().StopRoutines(*this);
}

TimerId Component::After(double delay, std::function<void()> call, std::string name) {
  return engine().AddTimer(*this, delay, 0.0, false, std::move(call), std::move(name));
}

TimerId Component::Every(double delay, double interval, std::function<void()> call,
                         std::string name) {
  return engine().AddTimer(*this, delay, interval, true, std::move(call), std::move(name));
}

namespace {

// The call behind a delayed call by operation name; the operation is looked up when it runs.
std::function<void()> NamedCall(Component& component, std::string_view operation) {
  // The name is copied because the view may be gone by the time the timer fires. The component is
  // held by plain reference, which relies on the engine cancelling a component's timers when it is
  // destroyed.
  return [&component, op = std::string(operation)] {
    if (!component.type().Call(component, op)) {
      Log::Error("Delayed call: " + component.type().name + " has no operation " + op);
    }
  };
}

}  // namespace

void Component::Invoke(std::string_view operation, double delay) {
  if (type().FindOp(operation) == nullptr) {
    Log::Error("Delayed call: " + type().name + " has no operation " + std::string(operation));
    return;
  }
  After(delay, NamedCall(*this, operation), std::string(operation));
}

void Component::InvokeRepeating(std::string_view operation, double delay, double interval) {
  if (type().FindOp(operation) == nullptr) {
    Log::Error("Repeating call: " + type().name + " has no operation " + std::string(operation));
    return;
  }
  Every(delay, interval, NamedCall(*this, operation), std::string(operation));
}

void Component::CancelInvoke() {
  engine().CancelTimers(*this);
}

void Component::CancelInvoke(std::string_view name) {
  engine().CancelTimers(*this, name);
}

void Component::CancelTimer(TimerId id) {
  engine().CancelTimer(id);
}

bool Component::IsInvoking(std::string_view name) const {
  return engine().HasTimer(*this, name);
}

}  // namespace vd
