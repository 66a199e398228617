// Field codecs: how each field type is written to JSON and read back. Reading is strict: a
// value of the wrong JSON type or out of the field's range is an error the caller sees, and the
// field keeps its value.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/list.h"
#include "platform/core/named_enum.h"
#include "platform/core/reflection.h"

namespace vd {

// The field-by-field form shared by records and components: an object with the fields in
// declaration order. Reading merges: members present overwrite, absent ones stay, unknown ones are
// ignored (an error where the context refuses them: content files); the first failing member ends
// the read with its name in the error.
Json WriteFields(const TypeInfo& type, const void* self);
void WriteFieldsText(const TypeInfo& type, const void* self, JsonWriter& out);
ReadError ReadFields(const TypeInfo& type, void* self, const Json& json, ReadContext* context);

namespace detail {

std::string JsonTypeName(const Json& value);
ReadError Expected(std::string_view what, const Json& value);
// "name: error", or "[3].name: error" for list elements.
std::string PrefixError(std::string_view prefix, const std::string& error);

}  // namespace detail

template <>
struct Codec<bool> {
  static Json Write(bool value) { return value; }
  static void WriteText(bool value, JsonWriter& out) { out.Bool(value); }
  static ReadError Read(const Json& json, bool& out, ReadContext*) {
    if (!json.is_boolean())
      return detail::Expected("true or false", json);
    out = json.get<bool>();
    return std::nullopt;
  }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
  static Json Write(T value) { return value; }
  static void WriteText(T value, JsonWriter& out) {
    if constexpr (std::is_signed_v<T>)
      out.Int(value);
    else
      out.Uint(value);
  }
  static ReadError Read(const Json& json, T& out, ReadContext*) {
    if (json.is_number_unsigned()) {
      const auto value = json.get<std::uint64_t>();
      if (!std::in_range<T>(value))
        return "number " + json.dump() + " is out of range";
      out = static_cast<T>(value);
      return std::nullopt;
    }
    if (json.is_number_integer()) {
      const auto value = json.get<std::int64_t>();
      if (!std::in_range<T>(value))
        return "number " + json.dump() + " is out of range";
      out = static_cast<T>(value);
      return std::nullopt;
    }
    return detail::Expected("a whole number", json);
  }
};

template <class T>
requires std::is_floating_point_v<T>
struct Codec<T> {
  static Json Write(T value) {
    // JSON has no NaN or infinity; such a value is written as 0 rather than as invalid text.
    return std::isfinite(value) ? Json(value) : Json(0);
  }
  static ReadError Read(const Json& json, T& out, ReadContext*) {
    if (!json.is_number())
      return detail::Expected("a number", json);
    const double value = json.get<double>();
    if (!std::isfinite(value) ||
        std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
      return "number " + json.dump() + " is out of range";
    }
    out = static_cast<T>(value);
    return std::nullopt;
  }
};

template <>
struct Codec<std::string> {
  static Json Write(const std::string& value) { return value; }
  static void WriteText(const std::string& value, JsonWriter& out) { out.String(value); }
  static ReadError Read(const Json& json, std::string& out, ReadContext*) {
    if (!json.is_string())
      return detail::Expected("text", json);
    out = json.get<std::string>();
    return std::nullopt;
  }
};

// Enumerations are written by their member names (platform/core/named_enum.h).
template <NamedEnum E>
struct Codec<E> {
  static Json Write(E value) { return std::string(EnumName(value)); }
  static ReadError Read(const Json& json, E& out, ReadContext*) {
    if (!json.is_string())
      return detail::Expected("a member name", json);
    const auto name = json.get<std::string>();
    auto value = EnumFromName<E>(name);
    if (!value)
      return "unknown member \"" + name + "\"";
    out = *value;
    return std::nullopt;
  }
};

// An optional value: null when there is none (and read so); a member left out keeps the field's
// value, as for every field.
template <class T>
struct Codec<std::optional<T>> {
  static Json Write(const std::optional<T>& value) {
    return value ? Codec<T>::Write(*value) : Json(nullptr);
  }
  static ReadError Read(const Json& json, std::optional<T>& out, ReadContext* context) {
    if (json.is_null()) {
      out.reset();
      return std::nullopt;
    }
    T parsed{};
    if (ReadError error = Codec<T>::Read(json, parsed, context))
      return error;
    out = std::move(parsed);
    return std::nullopt;
  }
};

namespace detail {

template <class T, class Vector>
ReadError ReadArray(const Json& json, Vector& out, ReadContext* context) {
  if (!json.is_array())
    return Expected("a list", json);
  Vector parsed;
  parsed.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    T element{};
    if (ReadError error = Codec<T>::Read(json[i], element, context)) {
      return PrefixError("[" + std::to_string(i) + "]", *error);
    }
    parsed.push_back(std::move(element));
  }
  out = std::move(parsed);
  return std::nullopt;
}

template <class T, class Range>
Json WriteArray(const Range& items) {
  Json out = Json::array();
  for (const T& item : items)
    out.push_back(Codec<T>::Write(item));
  return out;
}

template <class T, class Range>
void WriteArrayText(const Range& items, JsonWriter& out) {
  out.BeginArray();
  for (const T& item : items)
    WriteText(item, out);
  out.EndArray();
}

}  // namespace detail

template <class T>
struct Codec<std::vector<T>> {
  static Json Write(const std::vector<T>& value) { return detail::WriteArray<T>(value); }
  static void WriteText(const std::vector<T>& value, JsonWriter& out) {
    detail::WriteArrayText<T>(value, out);
  }
  static ReadError Read(const Json& json, std::vector<T>& out, ReadContext* context) {
    return detail::ReadArray<T>(json, out, context);
  }
};

// A list read from text is a new list object: whoever shared the old one keeps the old one.
template <class T>
struct Codec<List<T>> {
  static Json Write(const List<T>& value) { return detail::WriteArray<T>(value); }
  static void WriteText(const List<T>& value, JsonWriter& out) {
    detail::WriteArrayText<T>(value, out);
  }
  static ReadError Read(const Json& json, List<T>& out, ReadContext* context) {
    std::vector<T> items;
    if (ReadError error = detail::ReadArray<T>(json, items, context))
      return error;
    out = List<T>::FromVector(std::move(items));
    return std::nullopt;
  }
};

namespace detail {

template <class V, std::size_t N>
struct FloatArrayCodec {
  static Json Write(const V& value) {
    Json out = Json::array();
    for (std::size_t i = 0; i < N; ++i) {
      out.push_back(Codec<float>::Write(value[static_cast<typename V::length_type>(i)]));
    }
    return out;
  }
  static ReadError Read(const Json& json, V& out, ReadContext* context) {
    if (!json.is_array() || json.size() != N) {
      return Expected("a list of " + std::to_string(N) + " numbers", json);
    }
    V parsed{};
    for (std::size_t i = 0; i < N; ++i) {
      float component = 0;
      if (ReadError error = Codec<float>::Read(json[i], component, context)) {
        return PrefixError("[" + std::to_string(i) + "]", *error);
      }
      parsed[static_cast<typename V::length_type>(i)] = component;
    }
    out = parsed;
    return std::nullopt;
  }
};

}  // namespace detail

template <>
struct Codec<glm::vec2> : detail::FloatArrayCodec<glm::vec2, 2> {};
template <>
struct Codec<glm::vec3> : detail::FloatArrayCodec<glm::vec3, 3> {};
template <>
struct Codec<glm::vec4> : detail::FloatArrayCodec<glm::vec4, 4> {};

// Rotations are written as [x, y, z, w]; an author may write {"euler": [x, y, z]} in degrees.
template <>
struct Codec<glm::quat> {
  static Json Write(const glm::quat& q);
  static ReadError Read(const Json& json, glm::quat& out, ReadContext* context);
};

// Described records use the field-by-field form.
template <class T>
requires(Described<T> && !std::is_base_of_v<Component, T>) struct Codec<T> {
  static Json Write(const T& value) { return WriteFields(TypeOf<T>(), &value); }
  static void WriteText(const T& value, JsonWriter& out) {
    WriteFieldsText(TypeOf<T>(), &value, out);
  }
  static ReadError Read(const Json& json, T& out, ReadContext* context) {
    return ReadFields(TypeOf<T>(), &out, json, context);
  }
};

// The codecs above that have a text form write it straight; the others write their tree.
template <class T>
void WriteText(const T& value, JsonWriter& out) {
  if constexpr (requires { Codec<T>::WriteText(value, out); })
    Codec<T>::WriteText(value, out);
  else
    out.Value(Codec<T>::Write(value));
}

}  // namespace vd
