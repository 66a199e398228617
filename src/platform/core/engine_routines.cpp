// The engine's timed routines (resumed at step 5 of the frame) and timers (step 6).
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_parts.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace vd {

// Takes the coroutine handle out of the Routine, so from here on the engine has to destroy it,
// also on the hidden path. The routine runs at once up to its first suspension, inside this call.
// Returns 0 when there is no handle or the owner is hidden; an id can also belong to a routine
// that has already ended by the time it is returned.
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
  // Refers to the record on the heap, not to the list slot, so it stays valid when the routine
  // starts further routines and routines_ reallocates.
  RoutineRecord& started = *record;
  routines_.push_back(std::move(record));
  ResumeRoutine(started);
  return started.id;
}

// Runs the routine to its next suspension or its end. While running is set, StopRoutine leaves the
// handle alone and SweepRoutines keeps the record, because both are still in use here.
void Engine::ResumeRoutine(RoutineRecord& record) {
  record.running = true;
  record.handle.resume();
  record.running = false;
  auto& promise = record.handle.promise();
  // The stored exception is rethrown just to get at its message. It ends this one routine and goes
  // no further, so the frame carries on.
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
  // Reached by finishing, by failing, or by a StopRoutine call made from within the routine. The
  // handle is cleared after the destroy so that nothing destroys it a second time.
  if (record.ended) {
    record.handle.destroy();
    record.handle = {};
    return;
  }
  // Waits are measured from this suspension. The frame number keeps a routine from being resumed
  // twice in one frame: suspended in frame 7, it can go on in frame 8 at the earliest.
  record.since_frame = clock_.frame();
  record.since_game = clock_.game_time();
  record.since_real = clock_.real_time();
}

void Engine::ResumeRoutines() {
  // The count is taken before the walk. Routines started by a resumed one land behind it and have
  // already run to their first suspension. Walking by index matters because such a start can
  // reallocate the list.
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
        // The epsilon lets a time that rounding left just short of the target count as reached. A
        // wait of 0.5 that began at game time 2.0 is ready from 2.5 minus kEpsilon.
        ready = clock_.game_time() + Clock::kEpsilon >= record.since_game + wait.seconds;
        break;
      case Wait::Kind::RealSeconds:
        ready = clock_.real_time() + Clock::kEpsilon >= record.since_real + wait.seconds;
        break;
      case Wait::Kind::Load:
        // A null load counts as finished, otherwise a routine given the null that LoadScreenAsync
        // returns on failure would wait forever.
        ready = wait.load == nullptr || wait.load->done();
        break;
    }
    if (ready)
      ResumeRoutine(record);
  }
  SweepRoutines();
}

// An unknown or already ended id does nothing. The record stays in the list until SweepRoutines,
// so a stop made during ResumeRoutines does not shift the indexes of that walk.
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

// Matches the owner by address, which works even when its weak pointer can no longer be locked.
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
  // A negative delay counts as zero. Even then the timer waits for a later frame, because
  // RunTimers wants since_frame to be below the current frame.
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

// Marks the record and leaves erasing to SweepTimers, since RunTimers may be holding a pointer to
// it while a call cancels.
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

// A one-shot timer is marked cancelled before its call, so it no longer counts during that call; a
// repeating one still does.
bool Engine::HasTimer(const Component& owner, std::string_view name) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
    return t->owner_raw == &owner && !t->cancelled && t->name == name;
  });
}

void Engine::RunTimers() {
  const double now = clock_.game_time() + Clock::kEpsilon;
  // The pointers survive timers being added during a call, as the list owns each record through a
  // unique_ptr and growing moves just those.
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
    // Checked again because an earlier call in this loop may have cancelled this timer or
    // destroyed its owner.
    if (t->cancelled || !owner || !owner->alive()) {
      t->cancelled = true;
      continue;
    }
    // The next due time builds on the last one, not on now, so lateness does not add up. Due at
    // 1.0 with interval 0.1 and now 1.35, it runs and moves to 1.1, then 1.2 in the next frame. An
    // interval of zero or less leaves due as it is, which means one call per frame.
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
