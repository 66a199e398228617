// The debug log: info, warning and error lines, echoed to standard output as
// "[info] TEXT", "[warning] TEXT", "[error] TEXT" and collected by any live LogCapture.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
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

// Collects every line written while it lives (captures may nest; each sees all lines), or with a
// window, the latest lines only. Texts it watches are looked for in every line as it is written,
// so whether one was seen does not depend on the window.
class LogCapture {
 public:
  LogCapture();
  // Keeps the latest `window` lines (at least one).
  explicit LogCapture(std::size_t window);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines kept, oldest first.
  const std::deque<LogLine>& lines() const { return lines_; }
  // Every line written while it lives, kept or not.
  std::size_t written() const { return written_; }
  // True when a line kept of that level (any level when none is given) contains `text`.
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  // How many lines kept of that level contain `text`.
  int Count(LogLevel level, std::string_view text) const;
  void Clear() { lines_.clear(); }

  // From now on notes whether a line contains `text`; the lines kept are looked through now.
  void Watch(std::string_view text);
  // A watched text: whether a line written since it was watched, or kept then, contains it. Any
  // other: Contains(text).
  bool Seen(std::string_view text) const;

 private:
  friend class Log;
  void Add(LogLevel level, std::string_view text);

  std::size_t window_;
  std::deque<LogLine> lines_;
  std::size_t written_ = 0;
  // Watched texts and whether each was seen.
  std::vector<std::pair<std::string, bool>> watched_;
};

}  // namespace vd
