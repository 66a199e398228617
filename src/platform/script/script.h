// Playtest scripts: the parser. One command a line; blank lines and lines whose first non-space
// character is '#' are skipped. Words are separated by spaces; a word with spaces is written in
// double quotes, with \" and \\ inside. TEXT and ARG take the rest of the line, trimmed, or one
// quoted word to keep leading or trailing spaces (so a text that starts with a quote is quoted).
//
// Parsing knows every command's shape and checks each argument, so a script is refused before
// anything runs. Whether a command can run is the runner's business (script_runner.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vd {

// Words, paths, choices and texts are strings; N is an int; S, X and vehicle inputs are doubles.
using ScriptValue = std::variant<std::string, int, double>;

struct ScriptCommand {
  int line = 0;  // 1-based
  // The command's words: "frames", "key", "ad ready", "expect text", "daily claim".
  std::string name;
  // In the order of the command's shape; trailing optional ones are left out when not given.
  std::vector<ScriptValue> args;

  const std::string& text(std::size_t index) const { return std::get<std::string>(args.at(index)); }
  int count(std::size_t index) const { return std::get<int>(args.at(index)); }
  double number(std::size_t index) const { return std::get<double>(args.at(index)); }

  friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

struct ScriptError {
  int line = 0;
  std::string message;

  friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // empty when there is an error
  std::optional<ScriptError> error;     // the first malformed line

  bool ok() const { return !error.has_value(); }
};

ParsedScript ParseScript(std::string_view text);

// `text` with each control byte (below 0x20, and 0x7f) written \xNN, as every FAIL and error line
// shows script text: a script never writes raw control bytes to the terminal.
std::string EscapeControlBytes(std::string_view text);

// Every command name the parser knows, in the order the commands are documented.
const std::vector<std::string>& ScriptCommandNames();
bool IsScriptCommand(std::string_view name);

}  // namespace vd
