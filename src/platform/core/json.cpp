#include "platform/core/json.h"

#include <exception>
#include <string>

namespace vd {
namespace {

// Deeper documents are refused while parsing: an ordered object that grows copies its members,
// and copying a nested value recurses once a level, so a file of a million nested lists would
// exhaust the stack.
constexpr int kMaxDepth = 256;

struct TooDeep {};

}  // namespace

std::string ToJsonText(const Json& value) {
  JsonWriter writer;
  writer.Value(value);
  return writer.Take();
}

ReadError ParseJson(std::string_view text, Json& out, bool allow_comments) {
  try {
    // `depth` counts the lists and objects already open.
    const auto limit_depth = [](int depth, Json::parse_event_t event, Json&) {
      const bool opens =
          event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start;
      if (opens && depth >= kMaxDepth)
        throw TooDeep{};
      return true;
    };
    out = Json::parse(text.begin(), text.end(), limit_depth, true, allow_comments);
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
