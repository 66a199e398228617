#include "progress/SessionStart.h"

#include <utility>

#include "platform/core/log.h"

namespace vorlan {
namespace {

std::function<void()>& Slot() {
  static std::function<void()> start;
  return start;
}

}  // namespace

void SetSessionStart(std::function<void()> start) {
  Slot() = std::move(start);
}

void StartSession() {
  if (!Slot()) {
    vd::Log::Error("No session start-up is connected to the saved progress");
    return;
  }
  Slot()();
}

}  // namespace vorlan
