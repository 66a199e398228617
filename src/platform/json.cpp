/*
 * Writes JSON as indented text and parses it back, returning parse errors as text instead of
 * exceptions.
 */
#include "json.h"

#include <exception>

namespace vd {

std::string ToJsonText(const Json& value) {
  // Invalid UTF-8 is replaced rather than making dump throw.
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

ReadError ParseJson(std::string_view text, Json& out, bool allow_comments) {
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, allow_comments);
    return std::nullopt;
  } catch (const Json::exception& e) {
    return std::string("not valid JSON: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("cannot be read: ") + e.what();
  }
}

}  // namespace vd
