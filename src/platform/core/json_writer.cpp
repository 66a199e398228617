#include "platform/core/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vd {
namespace {

// The bytes that go into a JSON string as they are: printable ASCII but the quote and the
// backslash. Text with any other byte (control bytes, UTF-8 to check) takes the library's
// escaping.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x7f; ++byte)
    plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
  return plain;
}();

bool IsPlain(std::string_view text) {
  bool plain = true;
  for (const char c : text)
    plain &= kPlain[static_cast<unsigned char>(c)];
  return plain;
}

std::string LibraryText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ",\n" and the indentation of the deepest lists and objects of a record; deeper ones are
// indented in several pieces.
constexpr std::string_view kBreak =
    ",\n                                                                ";

}  // namespace

JsonWriter::JsonWriter(std::size_t capacity) : buffer_(capacity, '\0') {
  open_.reserve(8);
}

void JsonWriter::Grow(std::size_t n) {
  buffer_.resize(std::max(buffer_.size() * 2, size_ + n));
}

std::string JsonWriter::Take() {
  buffer_.resize(size_);
  size_ = 0;
  open_.clear();
  after_key_ = false;
  return std::move(buffer_);
}

void JsonWriter::Break(bool comma) {
  const std::size_t spaces = 2 * open_.size();
  const std::size_t length = (comma ? 2 : 1) + spaces;
  // A fixed number of bytes of kBreak is copied (the compiler copies those without a call), and
  // the text then ends where the break does: 16 for the usual depths, all of kBreak below them.
  const auto copy = [&](std::size_t fixed) {
    char* at = Room(fixed);
    std::memcpy(at, kBreak.data() + (comma ? 0 : 1), fixed);
    size_ -= fixed - length;
  };
  if (length <= 16) {
    copy(16);
  } else if (length <= kBreak.size() - 1) {
    copy(kBreak.size() - 1);
  } else {
    Put(comma ? ",\n" : "\n");
    for (std::size_t left = spaces; left > 0;) {
      const std::size_t piece = std::min(left, kBreak.size() - 2);
      Put(kBreak.substr(2, piece));
      left -= piece;
    }
  }
}

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty())
    return;
  Break(open_.back()++ > 0);
}

void JsonWriter::Key(std::string_view name) {
  Break(open_.back()++ > 0);
  Escaped(name);
  Put(": ");
  after_key_ = true;
}

void JsonWriter::QuotedKey(std::string_view quoted) {
  Break(open_.back()++ > 0);
  Put(quoted);
  after_key_ = true;
}

std::string JsonWriter::QuoteKey(std::string_view name) {
  JsonWriter writer(name.size() + 8);
  writer.Escaped(name);
  writer.Put(": ");
  return writer.Take();
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  *Room(1) = bracket;
  open_.push_back(0);
}

void JsonWriter::Close(char bracket) {
  const std::size_t count = open_.back();
  open_.pop_back();
  if (count > 0)
    Break(false);
  *Room(1) = bracket;
}

void JsonWriter::BeginObject() {
  Open('{');
}

void JsonWriter::EndObject() {
  Close('}');
}

void JsonWriter::BeginArray() {
  Open('[');
}

void JsonWriter::EndArray() {
  Close(']');
}

// The digits go straight into the text, with room for the longest number made first.
template <class Number>
void JsonWriter::Digits(Number value) {
  constexpr std::size_t kLongest = 24;
  char* at = Room(kLongest);
  const auto result = std::to_chars(at, at + kLongest, value);
  size_ -= kLongest - static_cast<std::size_t>(result.ptr - at);
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  Digits(value);
}

void JsonWriter::Uint(std::uint64_t value) {
  BeforeValue();
  Digits(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? "true" : "false");
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  Escaped(value);
}

void JsonWriter::Escaped(std::string_view text) {
  if (IsPlain(text)) {
    char* at = Room(text.size() + 2);
    at[0] = '"';
    if (!text.empty())  // an empty view may hold no pointer at all
      std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = '"';
  } else {
    Put(LibraryText(Json(std::string(text))));
  }
}

JsonWriter::Mark JsonWriter::Here() const {
  return Mark{size_, open_.empty() ? 0 : open_.back(), after_key_};
}

void JsonWriter::Rewind(const Mark& mark) {
  size_ = mark.size;
  if (!open_.empty())
    open_.back() = mark.count;
  after_key_ = mark.after_key;
}

void JsonWriter::Value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      BeginObject();
      for (auto member = value.begin(); member != value.end(); ++member) {
        Key(member.key());
        Value(*member);
      }
      EndObject();
      return;
    case Json::value_t::array:
      BeginArray();
      for (const Json& element : value)
        Value(element);
      EndArray();
      return;
    case Json::value_t::string:
      String(value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      Bool(value.get<bool>());
      return;
    case Json::value_t::number_integer:
      Int(value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      Uint(value.get<std::uint64_t>());
      return;
    default:
      // Floating point numbers and null: written as the library writes them anywhere.
      BeforeValue();
      Put(LibraryText(value));
      return;
  }
}

}  // namespace vd
