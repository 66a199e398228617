// A playtest script: parsed or refused, never anything else. A refusal names a line of the text;
// a parsed script's commands are known ones, in line order, each on a line of the text.
#include <algorithm>

#include "platform/script/script.h"
#include "targets.h"
#include "vorlan-drive/script_commands.h"

namespace vd::fuzz {

std::string FuzzScript(std::string_view input) {
  static const ScriptCommands commands = vorlan::GameScriptCommands();
  const ParsedScript parsed = commands.Parse(input);
  const int lines = static_cast<int>(std::count(input.begin(), input.end(), '\n')) + 1;
  if (parsed.error) {
    if (!parsed.commands.empty())
      return "a refused script kept commands";
    if (parsed.error->line < 1 || parsed.error->line > lines)
      return "the error names line " + std::to_string(parsed.error->line) + " of " +
             std::to_string(lines);
    if (parsed.error->message.empty())
      return "an error without a message";
    return {};
  }
  int previous = 0;
  for (const ScriptCommand& command : parsed.commands) {
    if (command.line <= previous || command.line > lines)
      return "command " + command.name + " on line " + std::to_string(command.line) +
             " is out of order or past the end";
    if (!commands.grammar().Knows(command.name))
      return "an unknown command was accepted: " + command.name;
    previous = command.line;
  }
  return {};
}

}  // namespace vd::fuzz
