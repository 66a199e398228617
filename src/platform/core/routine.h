// Timed routines: C++20 coroutines started on a component.
//
//   vd::Routine Flash(Panel& panel) {
//     panel.SetShown(true);
//     co_await vd::Seconds(2);      // game time: stops while the time scale is 0
//     co_await vd::RealSeconds(1);  // real time: goes on while paused
//     co_await vd::NextFrame();
//     co_await vd::Until(load);     // an asynchronous screen load is done
//   }
//
// A routine runs at once up to its first wait when started. Waits resume between frames, in the
// order routines were started, and never in the frame that began them (a wait of 0 or less
// resumes in the next frame). A routine ends when its component is hidden or destroyed; the code
// after its current wait then never runs.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace vd {

// The handle of an asynchronous screen load: progress rises over frames to 0.9, then the screen
// is activated and progress is 1 and done is true.
class LoadOperation {
 public:
  float progress() const { return progress_; }
  bool done() const { return done_; }
  // A later load request replaced this one before it was carried out; it will never be done.
  bool replaced() const { return replaced_; }

 private:
  friend class Engine;
  float progress_ = 0.0f;
  bool done_ = false;
  bool replaced_ = false;
  int steps_ = 0;
};

struct Wait {
  enum class Kind { GameSeconds, RealSeconds, Frame, Load };
  Kind kind = Kind::Frame;
  double seconds = 0.0;
  std::shared_ptr<LoadOperation> load;
};

inline Wait Seconds(double seconds) {
  return Wait{Wait::Kind::GameSeconds, seconds, nullptr};
}
inline Wait RealSeconds(double seconds) {
  return Wait{Wait::Kind::RealSeconds, seconds, nullptr};
}
inline Wait NextFrame() {
  return Wait{Wait::Kind::Frame, 0.0, nullptr};
}
inline Wait Until(std::shared_ptr<LoadOperation> load) {
  return Wait{Wait::Kind::Load, 0.0, std::move(load)};
}

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr failure;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }

    // Only the engine's waits can be awaited, so every suspension is one the engine resumes.
    std::suspend_always await_transform(Wait next) {
      wait = std::move(next);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // The engine takes the coroutine over when the routine is started.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_)
      handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace vd
