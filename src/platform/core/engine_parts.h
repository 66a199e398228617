// The engine's records of timed routines and delayed calls, and a helper its sources share. Private
// to src/platform/core: engine.h names the records only.
//
// The engine's sources, one concern each:
//   engine.cpp           construction, scene objects, components and their shown calls
//   engine_screens.cpp   the build list of screens and loading them
//   engine_frame.cpp     the frame: its steps in order and the end of frame
//   engine_routines.cpp  timed routines and timers
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace vd {
namespace engine_parts {

// The live ones of a list of weak pointers, in order.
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

}  // namespace engine_parts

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

}  // namespace vd
