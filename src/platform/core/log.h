// The debug log: info, warning and error lines, echoed to standard output as
// "[info] TEXT", "[warning] TEXT", "[error] TEXT" and collected by any live LogCapture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/named_enum.h"

namespace vd {

// Named by the prefix a line is printed with.
VD_NAMED_ENUM(LogLevel, VD_AUTHORED_AS(Info, "info"), VD_AUTHORED_AS(Warning, "warning"),
              VD_AUTHORED_AS(Error, "error"))

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Standard output is on by default; tests turn it off to keep their output readable.
  static void SetEcho(bool echo);
  static bool echo();
};

// Collects every line written while it lives (captures may nest; each sees all lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // True when a line of that level (any level when none is given) contains `text`.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  // How many lines of that level contain `text`.
  int Count(LogLevel level, std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
};

}  // namespace vd
