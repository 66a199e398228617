#include "platform/core/json.h"

#include <exception>
#include <string>
#include <utility>

namespace vd {
namespace {

// Deeper documents are refused while parsing: an ordered object that grows copies its members,
// and copying a nested value recurses once a level, so a file of a million nested lists would
// exhaust the stack.
constexpr int kMaxDepth = 256;

struct TooDeep {};

// Builds the document as the library's own parser does, refusing it once lists and objects open
// deeper than kMaxDepth. (The library's parse callback would do the same, but its parser looks
// through the whole enclosing list at the end of every object, so a list of many objects took
// time growing with the square of their number.)
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(Json& out) : dom_(out, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) { return Open() && dom_.start_object(size); }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return Open() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  bool Open() {
    if (depth_ >= kMaxDepth)
      throw TooDeep{};
    ++depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;  // lists and objects open
};

}  // namespace

std::string ToJsonText(const Json& value) {
  JsonWriter writer;
  writer.Value(value);
  return writer.Take();
}

ReadError ParseJson(std::string_view text, Json& out, bool allow_comments) {
  try {
    Json parsed;
    DepthLimitedBuilder builder(parsed);
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true,
                    allow_comments);
    out = std::move(parsed);
    return std::nullopt;
  } catch (const TooDeep&) {
    return "not valid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels";
  } catch (const Json::exception& e) {
    return std::string("not valid JSON: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("cannot be read: ") + e.what();
  }
}

}  // namespace vd
