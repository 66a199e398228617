// Writes JSON text in the one indented form (two spaces, one member or element a line, "[]" and
// "{}" for empty lists and objects) straight into a string, value by value, without building a
// tree first. The records' text and ToJsonText both come from here, so there is one writer of
// the form.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vd {

using Json = nlohmann::ordered_json;

class JsonWriter {
 public:
  // `capacity`: the room made at first; the text grows past it as needed.
  explicit JsonWriter(std::size_t capacity = 256);

  void BeginObject();
  // The name of the next member of the object being written; its value follows.
  void Key(std::string_view name);
  // The same with the name already made into text by QuoteKey, for names written again and again.
  void QuotedKey(std::string_view quoted);
  static std::string QuoteKey(std::string_view name);
  void EndObject();
  void BeginArray();
  void EndArray();

  void Int(std::int64_t value);
  void Uint(std::uint64_t value);
  void Bool(bool value);
  // Escaped as RFC 8259 requires; text that is not valid UTF-8 is written with U+FFFD in its place.
  void String(std::string_view value);
  // Any value of a tree, at the place a value goes next.
  void Value(const Json& value);

  // Where the writing stands, and taking back what was written since, so that another value can
  // take the place of the one written after a mark (at the same depth: after a Key, or between
  // two elements of a list).
  struct Mark {
    std::size_t size = 0;
    std::size_t count = 0;
    bool after_key = false;
  };
  Mark Here() const;
  void Rewind(const Mark& mark);

  // The text so far, valid until the next write.
  std::string_view text() const { return {buffer_.data(), size_}; }
  // The whole text; the writer is empty afterwards.
  std::string Take();

 private:
  // `n` more bytes at the end of the text, to be filled by the caller. The buffer is kept larger
  // than the text, so that each write is one check and a copy.
  char* Room(std::size_t n) {
    if (n > buffer_.size() - size_)
      Grow(n);
    char* at = buffer_.data() + size_;
    size_ += n;
    return at;
  }
  void Put(std::string_view bytes) {
    if (!bytes.empty())  // an empty view may hold no pointer at all
      std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  }
  void Grow(std::size_t n);
  template <class Number>
  void Digits(Number value);
  // A line break and the indentation of the open lists and objects, after a comma when `comma`.
  void Break(bool comma);
  // The line break and indentation, and the comma after the previous element, before a list's
  // next element (nothing for a member, whose Key did that, or for the whole document).
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void Escaped(std::string_view text);

  std::string buffer_;
  std::size_t size_ = 0;
  // One entry per open list or object: how many values it has so far.
  std::vector<std::size_t> open_;
  bool after_key_ = false;
};

}  // namespace vd
