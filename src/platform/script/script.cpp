#include "platform/script/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <system_error>

#include "platform/core/parse_number.h"
#include "platform/services/daily_calendar.h"
#include "platform/ui/input.h"

namespace vd {
namespace {

enum class ArgType {
  Word,    // any word (a path, a screen name)
  Choice,  // one of a fixed list of words
  Member,  // COMPONENT.OPERATION
  Count,   // a non-negative int
  Amount,  // a finite non-negative number
  Axis,    // a number in -1..1
  Date,    // YYYY-MM-DD, a real date, taken as its day number
  Rest,    // the rest of the line
};

struct ArgShape {
  std::string_view name;
  ArgType type = ArgType::Word;
  std::span<const std::string_view> choices = {};
  bool optional = false;  // only trailing arguments are optional
  // Counts and amounts: the largest value taken (0: any), and how the limit reads in the error.
  double most = 0.0;
  std::string_view limit = {};
};

// Runs past a day of game time are refused: no playtest needs one, and a typo would hang the run.
constexpr double kDaySeconds = 86400.0;
constexpr double kDayFrames = kDaySeconds * 60.0;
// Faster than this the game cannot be watched or stepped meaningfully.
constexpr double kMostTimeScale = 100.0;
// How much of a script's own text an error quotes.
constexpr std::size_t kQuoteLimit = 200;

struct CommandShape {
  std::string_view name;
  std::vector<ArgShape> args;
};

constexpr std::array<std::string_view, 2> kDownUp = {"down", "up"};
constexpr auto kKeys = EnumMemberNames(Key::Escape);
constexpr std::array<std::string_view, 2> kAdKinds = {"interstitial", "rewarded"};
constexpr std::array<std::string_view, 3> kAdSources = {"default", "second", "third"};
constexpr std::array<std::string_view, 2> kYesNo = {"yes", "no"};
// The game controller's axes and buttons, by the names SDL gives them.
constexpr std::array<std::string_view, 6> kPadAxes = {"leftx",  "lefty",       "rightx",
                                                      "righty", "lefttrigger", "righttrigger"};
// clang-format off
constexpr std::array<std::string_view, 15> kPadButtons = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
// clang-format on

// Every command the scripts know, in the order they are documented.
const std::vector<CommandShape>& Shapes() {
  static const std::vector<CommandShape> shapes = {
      {"frames", {{"N", ArgType::Count, {}, false, kDayFrames, "5184000 (a day of game time)"}}},
      {"wait", {{"S", ArgType::Amount, {}, false, kDaySeconds, "86400 s (a day of game time)"}}},
      {"click", {{"PATH", ArgType::Word}}},
      {"call",
       {{"PATH", ArgType::Word},
        {"COMPONENT.OPERATION", ArgType::Member},
        {"ARG", ArgType::Rest, {}, true}}},
      {"key", {{"down|up", ArgType::Choice, kDownUp}, {"KEY", ArgType::Choice, kKeys}}},
      {"drive",
       {{"THROTTLE", ArgType::Axis}, {"STEER", ArgType::Axis}, {"BRAKE", ArgType::Axis, {}, true}}},
      {"touch", {{"PATH", ArgType::Word}}},
      {"leave", {{"PATH", ArgType::Word}}},
      {"autodrive",
       {{"S", ArgType::Amount, {}, true, kDaySeconds, "86400 s (a day of game time)"}}},
      {"autodrive-next",
       {{"S", ArgType::Amount, {}, true, kDaySeconds, "86400 s (a day of game time)"}}},
      {"ad ready",
       {{"interstitial|rewarded", ArgType::Choice, kAdKinds},
        {"default|second|third", ArgType::Choice, kAdSources},
        {"yes|no", ArgType::Choice, kYesNo}}},
      {"ad complete", {}},
      {"ad close", {}},
      {"daily claim", {{"DAY", ArgType::Count}}},
      {"daily date", {{"YYYY-MM-DD", ArgType::Date}}},
      {"time-scale", {{"X", ArgType::Amount, {}, false, kMostTimeScale, "100"}}},
      {"expect screen", {{"NAME", ArgType::Word}}},
      {"expect shown", {{"PATH", ArgType::Word}}},
      {"expect hidden", {{"PATH", ArgType::Word}}},
      {"expect text", {{"PATH", ArgType::Word}, {"TEXT", ArgType::Rest}}},
      {"expect log", {{"TEXT", ArgType::Rest}}},
      {"expect coins", {{"N", ArgType::Count}}},
      {"dump", {}},
      {"screenshot", {{"FILE", ArgType::Rest}}},
      {"pad attach", {}},
      {"pad axis", {{"AXIS", ArgType::Choice, kPadAxes}, {"VALUE", ArgType::Axis}}},
      {"pad button",
       {{"BUTTON", ArgType::Choice, kPadButtons}, {"down|up", ArgType::Choice, kDownUp}}},
  };
  return shapes;
}

std::string_view FirstWord(std::string_view name) {
  return name.substr(0, name.find(' '));
}

std::string_view SecondWord(std::string_view name) {
  const auto space = name.find(' ');
  return space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string Join(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty())
      out += ", ";
    out += word;
  }
  return out;
}

// Script text as an error may show it: control bytes escaped, at most kQuoteLimit characters of
// it, so an odd line can neither flood nor garble the terminal.
std::string Printable(std::string_view text) {
  if (text.size() <= kQuoteLimit)
    return EscapeControlBytes(text);
  return EscapeControlBytes(text.substr(0, kQuoteLimit)) + "...";
}

std::string Quote(std::string_view text) {
  return "\"" + Printable(text) + "\"";
}

// Reads one line word by word. A failed read leaves a message in error().
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool AtEnd() {
    SkipSpaces();
    return pos_ == line_.size();
  }
  std::string_view remaining() const { return line_.substr(pos_); }
  const std::optional<std::string>& error() const { return error_; }

  // The next word; nothing at the end of the line or on an error.
  std::optional<std::string> NextWord() {
    if (AtEnd())
      return std::nullopt;
    if (line_[pos_] == '"')
      return Quoted();
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !IsSpace(line_[pos_])) {
      if (line_[pos_] == '"') {
        error_ = "a quote inside a word (quote the whole word)";
        return std::nullopt;
      }
      ++pos_;
    }
    return std::string(line_.substr(start, pos_ - start));
  }

  // The rest of the line without its surrounding spaces, or one quoted word.
  std::optional<std::string> Rest() {
    if (AtEnd())
      return std::nullopt;
    if (line_[pos_] == '"') {
      auto word = Quoted();
      if (word && !AtEnd()) {
        error_ = "text after the closing quote: " + Printable(remaining());
        return std::nullopt;
      }
      return word;
    }
    std::string_view rest = line_.substr(pos_);
    while (!rest.empty() && IsSpace(rest.back()))
      rest.remove_suffix(1);
    pos_ = line_.size();
    return std::string(rest);
  }

 private:
  void SkipSpaces() {
    while (pos_ < line_.size() && IsSpace(line_[pos_]))
      ++pos_;
  }

  std::optional<std::string> Quoted() {
    std::string word;
    for (++pos_; pos_ < line_.size(); ++pos_) {
      const char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        if (pos_ < line_.size() && !IsSpace(line_[pos_])) {
          error_ = "expected a space after the closing quote";
          return std::nullopt;
        }
        return word;
      }
      if (c == '\\') {
        if (pos_ + 1 == line_.size() || (line_[pos_ + 1] != '"' && line_[pos_ + 1] != '\\')) {
          error_ = "a backslash in quotes must be followed by \" or \\";
          return std::nullopt;
        }
        ++pos_;
      }
      word += line_[pos_];
    }
    error_ = "unterminated quote";
    return std::nullopt;
  }

  std::string_view line_;
  std::size_t pos_ = 0;
  std::optional<std::string> error_;
};

// The value of one argument, or the reason it does not fit.
std::variant<ScriptValue, std::string> Convert(const ArgShape& shape, std::string word) {
  const std::string what = std::string(shape.name) + " ";
  switch (shape.type) {
    case ArgType::Word:
    case ArgType::Rest:
      return ScriptValue(std::move(word));
    case ArgType::Choice:
      if (std::find(shape.choices.begin(), shape.choices.end(), word) == shape.choices.end()) {
        return what + "must be one of " + Join(shape.choices) + ", found " + Quote(word);
      }
      return ScriptValue(std::move(word));
    case ArgType::Member: {
      const auto dot = word.rfind('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) {
        return what + "must be written COMPONENT.OPERATION, found " + Quote(word);
      }
      return ScriptValue(std::move(word));
    }
    case ArgType::Count: {
      const auto value = ParseWhole<int>(word);
      if (!value || *value < 0) {
        return what + "must be a whole number from 0 to 2147483647, found " + Quote(word);
      }
      if (shape.most > 0.0 && *value > shape.most) {
        return what + "must be at most " + std::string(shape.limit) + ", found " + Quote(word);
      }
      return ScriptValue(*value);
    }
    case ArgType::Amount: {
      const auto value = ParseWhole<double>(word);
      if (!value || !std::isfinite(*value) || *value < 0.0) {
        return what + "must be a number of 0 or more, found " + Quote(word);
      }
      if (shape.most > 0.0 && *value > shape.most) {
        return what + "must be at most " + std::string(shape.limit) + ", found " + Quote(word);
      }
      return ScriptValue(*value);
    }
    case ArgType::Axis: {
      const auto value = ParseWhole<double>(word);
      if (!value || !std::isfinite(*value) || *value < -1.0 || *value > 1.0) {
        return what + "must be a number from -1 to 1, found " + Quote(word);
      }
      return ScriptValue(*value);
    }
    case ArgType::Date: {
      const auto date = ParseDate(word);
      if (!date)
        return what + "must be a date written YYYY-MM-DD, found " + Quote(word);
      return ScriptValue(*date);
    }
  }
  return std::string("unknown argument type");
}

// The shape named by the line's first word (and second, for a family like "expect ..."), or
// the reason there is none.
std::variant<const CommandShape*, std::string> FindShape(LineReader& reader,
                                                         const std::string& first) {
  std::vector<const CommandShape*> family;
  for (const CommandShape& shape : Shapes()) {
    if (FirstWord(shape.name) == first)
      family.push_back(&shape);
  }
  if (family.empty())
    return "unknown command " + Quote(first);
  if (SecondWord(family.front()->name).empty())
    return family.front();

  std::vector<std::string_view> kinds;
  for (const CommandShape* shape : family)
    kinds.push_back(SecondWord(shape->name));
  const auto second = reader.NextWord();
  if (!second) {
    if (reader.error())
      return *reader.error();
    return first + " needs one of " + Join(kinds);
  }
  for (const CommandShape* shape : family) {
    if (SecondWord(shape->name) == *second)
      return shape;
  }
  return "unknown command " + Quote(first + " " + *second) + " (" + first + " takes " +
         Join(kinds) + ")";
}

// A command, nothing for a blank or comment line, or the line's error.
std::variant<std::monostate, ScriptCommand, std::string> ParseLine(std::string_view line) {
  const auto first_char = line.find_first_not_of(" \t");
  if (first_char == std::string_view::npos || line[first_char] == '#')
    return std::monostate{};

  LineReader reader(line);
  const auto first = reader.NextWord();
  if (!first)
    return reader.error().value_or("empty command");
  auto found = FindShape(reader, *first);
  if (auto* message = std::get_if<std::string>(&found))
    return std::move(*message);
  const CommandShape& shape = *std::get<const CommandShape*>(found);

  ScriptCommand command;
  command.name = std::string(shape.name);
  const std::string prefix = command.name + ": ";
  for (const ArgShape& arg : shape.args) {
    auto word = arg.type == ArgType::Rest ? reader.Rest() : reader.NextWord();
    if (!word) {
      if (reader.error())
        return prefix + *reader.error();
      if (arg.optional)
        break;
      return prefix + "missing " + std::string(arg.name);
    }
    auto value = Convert(arg, std::move(*word));
    if (auto* message = std::get_if<std::string>(&value))
      return prefix + *message;
    command.args.push_back(std::move(std::get<ScriptValue>(value)));
  }
  if (!reader.AtEnd())
    return prefix + "unexpected " + Quote(reader.remaining());
  return command;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

ParsedScript ParseScript(std::string_view text) {
  ParsedScript parsed;
  // A byte-order mark, as some editors write one, is not part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);

    auto result = ParseLine(line);
    if (auto* command = std::get_if<ScriptCommand>(&result)) {
      command->line = number;
      parsed.commands.push_back(std::move(*command));
    } else if (auto* message = std::get_if<std::string>(&result)) {
      parsed.commands.clear();
      parsed.error = ScriptError{number, std::move(*message)};
      return parsed;
    }
  }
  return parsed;
}

const std::vector<std::string>& ScriptCommandNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const CommandShape& shape : Shapes())
      out.emplace_back(shape.name);
    return out;
  }();
  return names;
}

bool IsScriptCommand(std::string_view name) {
  const auto& names = ScriptCommandNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace vd
