#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace vd {
namespace {

bool g_echo = true;

std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (g_echo) {
    const std::string_view name = EnumName(level);
    std::fprintf(stdout, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  }
  for (LogCapture* capture : Captures()) {
    capture->lines_.push_back(LogLine{level, std::string(text)});
  }
}

void Log::SetEcho(bool echo) {
  g_echo = echo;
}
bool Log::echo() {
  return g_echo;
}

LogCapture::LogCapture() {
  Captures().push_back(this);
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
