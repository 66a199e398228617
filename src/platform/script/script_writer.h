// Playtest scripts written by the game itself (a monkey run, a recording): lines the parser
// (script.h) reads back as the very commands that were run, and the file they go to, flushed line
// by line so that a run that crashes leaves every line up to the one it was running.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

// A word as a script line holds it: as it is, or in double quotes (with \" and \\) when it is
// empty or holds a space, a tab, a quote, a backslash or a #. Nothing for a word no line can hold (a line break).
std::optional<std::string> ScriptWord(std::string_view word);

// The words joined into one line, each by ScriptWord; nothing when one cannot be written.
std::optional<std::string> ScriptLine(std::initializer_list<std::string_view> words);
std::optional<std::string> ScriptLine(const std::vector<std::string>& words);

// A number for a script line: the shortest text that reads back as the same double (float).
std::string ScriptNumber(double value);
std::string ScriptNumber(float value);

class ScriptWriter {
 public:
  // Opens (and truncates) `file`; `header` lines go first, each as a `#` comment.
  bool Open(const std::filesystem::path& file, const std::vector<std::string>& header,
            std::string& why);
  bool is_open() const { return out_.is_open(); }
  // One line, written through to the file at once.
  void Write(std::string_view line);
  // A comment line (`# TEXT`).
  void Comment(std::string_view text);
  // The number of the line last written, 1-based, as the runner reports lines.
  int line() const { return line_; }

 private:
  std::ofstream out_;
  int line_ = 0;
};

}  // namespace vd
