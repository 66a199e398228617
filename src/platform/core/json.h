// The JSON text form of described records: fields in declaration order, one deterministic
// indented form (two spaces, one member per line), texts escaped as RFC 8259 requires. Parse
// failures come back to the caller as error texts; nothing is thrown past these functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/reflection.h"

namespace vd {

// The indented form (json_writer.h). Text that is not valid UTF-8 is written with U+FFFD in its
// place, so the output is always valid JSON.
std::string ToJsonText(const Json& value);

// Parses a whole document; `allow_comments` for content files.
ReadError ParseJson(std::string_view text, Json& out, bool allow_comments = false);

// Written straight from the record, field by field, without a tree.
template <class T>
std::string RecordToText(const T& record) {
  JsonWriter writer;
  WriteText(record, writer);
  return writer.Take();
}

// Merges a JSON object into an existing record: present members overwrite, absent ones stay,
// unknown ones are ignored. On failure the record may be partly merged; callers that need all or
// nothing merge into a fresh record.
template <class T>
ReadError MergeRecordText(std::string_view text, T& record) {
  Json parsed;
  if (ReadError error = ParseJson(text, parsed))
    return error;
  return Codec<T>::Read(parsed, record, nullptr);
}

}  // namespace vd
