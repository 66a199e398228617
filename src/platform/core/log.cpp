/*
 * Sends each line to standard output while echo is on, then to the live captures, which join one
 * shared list when constructed and leave it when destroyed. A capture answers for a watched text
 * from a flag set as lines arrive, and for other texts by searching the lines it still keeps.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vd {
namespace {

bool g_echo = true;

std::vector<LogCapture*>& Captures() {
  // Built on first use, so a capture constructed during static initialization finds it ready.
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (g_echo) {
    const std::string_view name = EnumName(level);
    // The explicit lengths matter because a string_view need not end in a null byte.
    std::fprintf(stdout, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  }
  for (LogCapture* capture : Captures())
    capture->Add(level, text);
}

void Log::SetEcho(bool echo) {
  g_echo = echo;
}
bool Log::echo() {
  return g_echo;
}

LogCapture::LogCapture() : LogCapture(std::numeric_limits<std::size_t>::max()) {}

// A window of 0 becomes 1; otherwise Add would pop from an empty deque.
LogCapture::LogCapture(std::size_t window) : window_(std::max<std::size_t>(window, 1)) {
  Captures().push_back(this);
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  ++written_;
  for (auto& [watched, seen] : watched_) {
    if (!seen && text.find(watched) != std::string_view::npos)
      seen = true;
  }
  // Dropping before adding keeps the size within the window: with 2, the third line pushes out the
  // first.
  if (lines_.size() == window_)
    lines_.pop_front();
  lines_.push_back(LogLine{level, std::string(text)});
}

void LogCapture::Watch(std::string_view text) {
  for (const auto& watched : watched_) {
    if (watched.first == text)
      return;
  }
  watched_.emplace_back(std::string(text), Contains(text));
}

bool LogCapture::Seen(std::string_view text) const {
  for (const auto& [watched, seen] : watched_) {
    if (watched == text)
      return seen;
  }
  return Contains(text);
}

LogCapture::~LogCapture() {
  auto& captures = Captures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.text.find(text) != std::string::npos;
  });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return Count(level, text) > 0;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.text.find(text) != std::string::npos;
  }));
}

}  // namespace vd
