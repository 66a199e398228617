// Playtest scripts: the parser. One command a line; blank lines and lines whose first non-space
// character is '#' are skipped. Words are separated by spaces; a word with spaces is written in
// double quotes, with \" and \\ inside. TEXT and ARG take the rest of the line, trimmed, or one
// quoted word to keep leading or trailing spaces (so a text that starts with a quote is quoted).
//
// Parsing knows every command's shape from a grammar (the commands the concerns register,
// script_runner.h) and checks each argument, so a script is refused before anything runs. Whether
// a command can run is the runner's business.
#pragma once

#include <cstddef>
#include <initializer_list>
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
  // For an unknown command, the known one nearest to what was written ("click" for "clik");
  // empty when none is near.
  std::string suggestion;

  bool ok() const { return !error.has_value(); }
  // The error's message with the suggestion: `unknown command "clik" (did you mean click?)`.
  std::string ErrorText() const;
};

// Runs past a day of game time are refused: no playtest needs one, and a typo would hang the run.
inline constexpr double kDaySeconds = 86400.0;

// The shape of one argument of a command, and its name in the errors and the help.
struct ScriptArg {
  enum class Type {
    Word,    // any word (a path, a screen name)
    Choice,  // one of a fixed list of words
    Member,  // COMPONENT.OPERATION
    Count,   // a non-negative int
    Amount,  // a finite non-negative number
    Axis,    // a number in -1..1
    Date,    // YYYY-MM-DD, a real date, taken as its day number
    Rest,    // the rest of the line
  };

  std::string name;
  Type type = Type::Word;
  std::vector<std::string> choices;
  bool optional = false;  // only trailing arguments are optional
  // Counts and amounts: the largest value taken (0: any), and how the limit reads in the error.
  double most = 0.0;
  std::string limit;

  static ScriptArg Word(std::string name) { return Of(std::move(name), Type::Word); }
  static ScriptArg Choice(std::string name, std::initializer_list<std::string_view> words) {
    return Choice<std::initializer_list<std::string_view>>(std::move(name), words);
  }
  template <class Words>
  static ScriptArg Choice(std::string name, const Words& words) {
    ScriptArg arg = Of(std::move(name), Type::Choice);
    for (const auto& word : words)
      arg.choices.emplace_back(word);
    return arg;
  }
  static ScriptArg Member(std::string name) { return Of(std::move(name), Type::Member); }
  static ScriptArg Count(std::string name) { return Of(std::move(name), Type::Count); }
  static ScriptArg Amount(std::string name) { return Of(std::move(name), Type::Amount); }
  // A number of seconds of game time, up to a day.
  static ScriptArg Seconds(std::string name) {
    return Amount(std::move(name)).AtMost(kDaySeconds, "86400 s (a day of game time)");
  }
  static ScriptArg Axis(std::string name) { return Of(std::move(name), Type::Axis); }
  static ScriptArg Date(std::string name) { return Of(std::move(name), Type::Date); }
  static ScriptArg Rest(std::string name) { return Of(std::move(name), Type::Rest); }

  ScriptArg Optional() && {
    optional = true;
    return std::move(*this);
  }
  ScriptArg AtMost(double value, std::string text) && {
    most = value;
    limit = std::move(text);
    return std::move(*this);
  }

 private:
  static ScriptArg Of(std::string name, Type type) {
    ScriptArg arg;
    arg.name = std::move(name);
    arg.type = type;
    return arg;
  }
};

struct ScriptCommandShape {
  // The command's words: "frames", or a family's word and the kind, "expect text".
  std::string name;
  std::vector<ScriptArg> args;
  // What it does, for --help-script; wrapped there.
  std::string help;

  // The command as written: "drive THROTTLE STEER [BRAKE]".
  std::string Usage() const;
};

// The commands a script may use, in the order they are documented.
class ScriptGrammar {
 public:
  // A name added before keeps its place and takes the new shape.
  void Add(ScriptCommandShape shape);
  // The commands added from here on are listed after a blank line.
  void BeginSection() { sections_.push_back(shapes_.size()); }

  const ScriptCommandShape* Find(std::string_view name) const;
  bool Knows(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<ScriptCommandShape>& shapes() const { return shapes_; }
  std::vector<std::string> Names() const;

  // One entry a command: its usage, then its help from column kHelpColumn, wrapped at kHelpWidth.
  std::string Help() const;
  static constexpr std::size_t kHelpColumn = 30;
  static constexpr std::size_t kHelpWidth = 96;

 private:
  std::vector<ScriptCommandShape> shapes_;
  std::vector<std::size_t> sections_;
};

ParsedScript ParseScript(std::string_view text, const ScriptGrammar& grammar);

// Of `names`, the one nearest to `typed` when it is a slip of the hand away (letters added, left
// out, changed or swapped, at most one for a word of 3 or 4 letters and two for a longer one,
// letter case aside); the first of equally near ones. A name equal to `typed` is not suggested.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

// How many characters of a text an error or FAIL line quotes.
inline constexpr std::size_t kQuoteLimit = 200;

// `text` as every FAIL and error line shows it: at most `most` characters, "..." after a cut, and
// each byte that is a control character (below 0x20, 0x7f, or one of the two bytes of U+0080 to
// U+009F) or not part of well-formed UTF-8 written \xNN. A script can neither flood nor garble the
// terminal.
std::string Printable(std::string_view text, std::size_t most = kQuoteLimit);

}  // namespace vd
