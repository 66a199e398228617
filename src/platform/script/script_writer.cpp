/*
 * Turns words and numbers into script text and writes it out a line at a time. Callers build a
 * line with ScriptLine, which passes each word through ScriptWord, and hand it to Write once Open
 * has succeeded. Header comments go through the same Write, so the line count includes them.
 */
#include "platform/script/script_writer.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace vd {

std::optional<std::string> ScriptWord(std::string_view word) {
  bool quote = word.empty();
  for (const char c : word) {
    if (c == '\n' || c == '\r')
      return std::nullopt;
    if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#')
      quote = true;
  }
  if (!quote)
    return std::string(word);
  std::string out = "\"";
  for (const char c : word) {
    // The backslash goes in before the character it escapes, so `a"b` is written as `"a\"b"`.
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + '"';
}

std::optional<std::string> ScriptLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    const auto written = ScriptWord(word);
    if (!written)
      return std::nullopt;
    // Even an empty word comes back as two quotes, so `line` is empty only before the first word.
    line += (line.empty() ? "" : " ") + *written;
  }
  return line;
}

std::optional<std::string> ScriptLine(std::initializer_list<std::string_view> words) {
  return ScriptLine(std::vector<std::string>(words.begin(), words.end()));
}

std::string ScriptNumber(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Kept apart from the double overload because 0.1f widened to double would be written
// 0.10000000149011612, not 0.1.
std::string ScriptNumber(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool ScriptWriter::Open(const std::filesystem::path& file, const std::vector<std::string>& header,
                        std::string& why) {
  out_.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out_) {
    why = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  line_ = 0;
  for (const std::string& text : header)
    Comment(text);
  return true;
}

void ScriptWriter::Write(std::string_view line) {
  out_ << line << '\n' << std::flush;
  ++line_;
}

void ScriptWriter::Comment(std::string_view text) {
  Write("# " + std::string(text));
}

}  // namespace vd
