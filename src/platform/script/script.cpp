/*
 * Turns script text into checked commands and lays out the grammar's help. ParseScript cuts the
 * text into lines and hands each to ParseLine, which reads words through a LineReader, picks the
 * shape with FindShape and passes each argument through Convert. Errors come back as the string
 * alternative of a variant, and the first one ends the parse. A LineReader's reads must follow the
 * order of the line, since each one moves its position. The grammar keeps its shapes in a vector,
 * so the order of adding is also the order of the help.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/core/parse_number.h"
#include "platform/services/daily_calendar.h"

namespace vd {
namespace {

using ArgType = ScriptArg::Type;

// Without a space, find gives npos and substr returns the whole name.
std::string_view FirstWord(std::string_view name) {
  return name.substr(0, name.find(' '));
}

// Empty for a one-word command, which is how FindShape tells it from a family. For "ad ready" it
// is "ready".
std::string_view SecondWord(std::string_view name) {
  const auto space = name.find(' ');
  return space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
}

// The carriage return is not a space here; ParseScript removes the one at a line's end.
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty())
      out += ", ";
    out += word;
  }
  return out;
}

std::string Quote(std::string_view text) {
  return "\"" + Printable(text) + "\"";
}

// Reads one line word by word. A failed read leaves a message in error().
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  // Moves past spaces as a side effect, so after it returns false remaining() starts at the next
  // word.
  bool AtEnd() {
    SkipSpaces();
    return pos_ == line_.size();
  }
  std::string_view remaining() const { return line_.substr(pos_); }
  const std::optional<std::string>& error() const { return error_; }

  // The next word; nothing at the end of the line or on an error.
  std::optional<std::string> NextWord() {
    // An empty result means either the end of the line or a failure, and callers look at error()
    // to tell them apart.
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
      // After a quoted text only spaces may follow. When Quoted itself failed, word is empty and
      // its own error stays in place.
      if (word && !AtEnd()) {
        error_ = "text after the closing quote: " + Printable(remaining());
        return std::nullopt;
      }
      return word;
    }
    // In an unquoted rest, later quotes and backslashes are plain characters: say "hi" keeps its
    // quotes.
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

  // Expects pos_ on the opening quote and, on success, leaves it just past the closing one. Two
  // quotes with nothing between them give an empty word, which is not the same as a missing one.
  std::optional<std::string> Quoted() {
    std::string word;
    for (++pos_; pos_ < line_.size(); ++pos_) {
      const char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        // Refuses "a"b, which would otherwise read as two words without a space between them.
        if (pos_ < line_.size() && !IsSpace(line_[pos_])) {
          error_ = "expected a space after the closing quote";
          return std::nullopt;
        }
        return word;
      }
      if (c == '\\') {
        // The end of the line is tested first, so the character after the backslash is read only
        // when there is one.
        if (pos_ + 1 == line_.size() || (line_[pos_ + 1] != '"' && line_[pos_ + 1] != '\\')) {
          error_ = "a backslash in quotes must be followed by \" or \\";
          return std::nullopt;
        }
        // Steps over the backslash, so that the line below adds the escaped character itself.
        ++pos_;
      }
      word += line_[pos_];
    }
    error_ = "unterminated quote";
    return std::nullopt;
  }

  // A view of the caller's text, which must outlive the reader.
  std::string_view line_;
  std::size_t pos_ = 0;
  std::optional<std::string> error_;
};

// The value of one argument, or the reason it does not fit.
std::variant<ScriptValue, std::string> Convert(const ScriptArg& shape, std::string word) {
  // Messages begin with the argument's name and ParseLine puts the command before it, as in:
  // drive: STEER must be a number from -1 to 1, found "2".
  const std::string what = shape.name + " ";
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
      // Splits at the last dot, so a.b.c has the component a.b. Both sides must be non-empty, and
      // the word is stored whole.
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
      // A limit of 0 means none. The message shows the limit's own text, which can carry a unit.
      if (shape.most > 0.0 && *value > shape.most) {
        return what + "must be at most " + shape.limit + ", found " + Quote(word);
      }
      return ScriptValue(*value);
    }
    case ArgType::Amount: {
      const auto value = ParseWhole<double>(word);
      if (!value || !std::isfinite(*value) || *value < 0.0) {
        return what + "must be a number of 0 or more, found " + Quote(word);
      }
      // The limit itself is allowed: an argument made by Seconds takes 86400 and refuses 86400.5.
      if (shape.most > 0.0 && *value > shape.most) {
        return what + "must be at most " + shape.limit + ", found " + Quote(word);
      }
      return ScriptValue(*value);
    }
    case ArgType::Axis: {
      const auto value = ParseWhole<double>(word);
      // NaN compares false with both bounds, so only isfinite keeps it out.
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
  // Every enumerator returns above; this is left for a value outside the enum.
  return std::string("unknown argument type");
}

// The shape named by the line's first word (and second, for a family like "expect ..."), or
// the reason there is none; for a name not known, the known one nearest to it in `suggestion`.
std::variant<const ScriptCommandShape*, std::string> FindShape(const ScriptGrammar& grammar,
                                                               LineReader& reader,
                                                               const std::string& first,
                                                               std::string& suggestion) {
  // Holds pointers into the grammar's own vector, so the grammar must not change while the found
  // shape is in use.
  std::vector<const ScriptCommandShape*> family;
  std::vector<std::string> first_words;
  for (const ScriptCommandShape& shape : grammar.shapes()) {
    if (FirstWord(shape.name) == first)
      family.push_back(&shape);
    first_words.emplace_back(FirstWord(shape.name));
  }
  if (family.empty()) {
    suggestion = NearestName(first, first_words).value_or("");
    return "unknown command " + Quote(first);
  }
  // The first shape of the family decides: if it is a single word, it is returned without reading
  // further. A word should therefore not be both a command by itself and the head of a family.
  if (SecondWord(family.front()->name).empty())
    return family.front();

  std::vector<std::string> kinds;
  for (const ScriptCommandShape* shape : family)
    kinds.emplace_back(SecondWord(shape->name));
  // Takes the kind from the same reader, so the arguments are read from just after it.
  const auto second = reader.NextWord();
  if (!second) {
    if (reader.error())
      return *reader.error();
    return first + " needs one of " + Join(kinds);
  }
  for (const ScriptCommandShape* shape : family) {
    if (SecondWord(shape->name) == *second)
      return shape;
  }
  // The suggestion is the whole command, so for "expect txet" it can be "expect text".
  if (const auto kind = NearestName(*second, kinds))
    suggestion = first + " " + *kind;
  return "unknown command " + Quote(first + " " + *second) + " (" + first + " takes " +
         Join(kinds) + ")";
}

// A command, nothing for a blank or comment line, or the line's error (and for an unknown
// command, the nearest known one in `suggestion`).
std::variant<std::monostate, ScriptCommand, std::string> ParseLine(const ScriptGrammar& grammar,
                                                                   std::string_view line,
                                                                   std::string& suggestion) {
  // Done before any word is read, so a stray quote in a comment line cannot cause an error.
  const auto first_char = line.find_first_not_of(" \t");
  if (first_char == std::string_view::npos || line[first_char] == '#')
    return std::monostate{};

  LineReader reader(line);
  const auto first = reader.NextWord();
  // The line is known to hold a character other than a space, so a failed read here comes from bad
  // quoting.
  if (!first)
    return reader.error().value_or("empty command");
  auto found = FindShape(grammar, reader, *first, suggestion);
  if (auto* message = std::get_if<std::string>(&found))
    return std::move(*message);
  const ScriptCommandShape& shape = *std::get<const ScriptCommandShape*>(found);

  ScriptCommand command;
  // Takes the grammar's spelling, so extra spaces between a family's two words do not reach the
  // runner.
  command.name = shape.name;
  const std::string prefix = command.name + ": ";
  for (const ScriptArg& arg : shape.args) {
    auto word = arg.type == ArgType::Rest ? reader.Rest() : reader.NextWord();
    if (!word) {
      // Comes before the optional check, or a badly quoted optional argument would pass as one not
      // given.
      if (reader.error())
        return prefix + *reader.error();
      // Stopping is enough because the line has ended and only trailing arguments are optional.
      if (arg.optional)
        break;
      return prefix + "missing " + arg.name;
    }
    auto value = Convert(arg, std::move(*word));
    if (auto* message = std::get_if<std::string>(&value))
      return prefix + *message;
    command.args.push_back(std::move(std::get<ScriptValue>(value)));
  }
  // Catches words beyond the shape: a fifth number after drive is reported as unexpected.
  if (!reader.AtEnd())
    return prefix + "unexpected " + Quote(reader.remaining());
  return command;
}

}  // namespace

std::string ParsedScript::ErrorText() const {
  // The text has no line number; that stays in error->line.
  if (!error)
    return {};
  if (suggestion.empty())
    return error->message;
  return error->message + " (did you mean " + suggestion + "?)";
}

ParsedScript ParseScript(std::string_view text, const ScriptGrammar& grammar) {
  ParsedScript parsed;
  // A byte-order mark, as some editors write one, is not part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the numbers match those in an editor.
    ++number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // For a last line without a newline, end is npos: the line takes all that is left and the text
    // becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);

    // Only a failing line writes the suggestion, and such a line ends the parse, so none is left
    // over in a good result.
    auto result = ParseLine(grammar, line, parsed.suggestion);
    if (auto* command = std::get_if<ScriptCommand>(&result)) {
      command->line = number;
      parsed.commands.push_back(std::move(*command));
    } else if (auto* message = std::get_if<std::string>(&result)) {
      // Commands already read are dropped, so a script with a bad line never runs in part.
      parsed.commands.clear();
      parsed.error = ScriptError{number, std::move(*message)};
      return parsed;
    }
  }
  return parsed;
}

std::string ScriptCommandShape::Usage() const {
  std::string out = name;
  for (const ScriptArg& arg : args)
    out += arg.optional ? " [" + arg.name + "]" : " " + arg.name;
  return out;
}

void ScriptGrammar::Add(ScriptCommandShape shape) {
  // Replacing in place keeps the indexes in sections_ valid.
  for (ScriptCommandShape& known : shapes_) {
    if (known.name == shape.name) {
      known = std::move(shape);
      return;
    }
  }
  shapes_.push_back(std::move(shape));
}

// The pointer goes into shapes_, so a later Add may leave it dangling.
const ScriptCommandShape* ScriptGrammar::Find(std::string_view name) const {
  for (const ScriptCommandShape& shape : shapes_) {
    if (shape.name == name)
      return &shape;
  }
  return nullptr;
}

std::vector<std::string> ScriptGrammar::Names() const {
  std::vector<std::string> names;
  for (const ScriptCommandShape& shape : shapes_)
    names.push_back(shape.name);
  return names;
}

std::string ScriptGrammar::Help() const {
  std::string out;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    // A section holds the index of the first command added after it began. Two begun in a row give
    // one blank line, and one begun before any command gives none.
    if (i > 0 && std::find(sections_.begin(), sections_.end(), i) != sections_.end())
      out += '\n';
    std::string line = shapes_[i].Usage();
    // A usage under 30 characters is padded to column 30, one of 30 to 47 is followed by its help
    // after three spaces, and one of 48 or more stands on its own line.
    if (line.size() < kHelpColumn) {
      line.resize(kHelpColumn, ' ');
    } else if (line.size() < kHelpWidth / 2) {
      line += "   ";
    } else {
      // A long usage has its help below it.
      out += line + '\n';
      line = std::string(kHelpColumn, ' ');
    }
    // The help's words, as many a line as fit; a line holds at least one.
    std::size_t words_on_line = 0;
    std::string_view help = shapes_[i].help;
    while (!help.empty()) {
      // For the last word find gives npos, so both this and the removal below are capped at the
      // remaining size.
      const std::size_t end = std::min(help.find(' '), help.size());
      const std::string_view word = help.substr(0, end);
      help.remove_prefix(std::min(end + 1, help.size()));
      // Counts the joining space: on a line of 90 characters a word of 5 makes 96 and fits, while
      // one of 6 wraps. The word count is tested because an indented line is never empty.
      if (words_on_line > 0 && line.size() + 1 + word.size() > kHelpWidth) {
        out += line + '\n';
        line = std::string(kHelpColumn, ' ');
        words_on_line = 0;
      }
      if (words_on_line > 0)
        line += ' ';
      line += word;
      ++words_on_line;
    }
    // Removes the padding left behind when a command has no help text.
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    out += line + '\n';
  }
  return out;
}

}  // namespace vd
