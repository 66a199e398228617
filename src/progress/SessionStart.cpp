/*
 * Holds two callbacks and runs them on request; setting one again replaces the earlier. A missing
 * start-up is logged, a missing report is passed over.
 */
#include "progress/SessionStart.h"

#include <utility>

#include "platform/core/log.h"

namespace vorlan {
namespace {

// Built on first use, so it is ready even for a call during static initialisation.
std::function<void()>& Slot() {
  static std::function<void()> start;
  return start;
}

std::function<void(const std::string&)>& ReportSlot() {
  static std::function<void(const std::string&)> report;
  return report;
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

void SetUnsavedReport(std::function<void(const std::string& reason)> report) {
  ReportSlot() = std::move(report);
}

void ReportUnsaved(const std::string& reason) {
  if (ReportSlot())
    ReportSlot()(reason);
}

}  // namespace vorlan
