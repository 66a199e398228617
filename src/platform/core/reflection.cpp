/*
 * Checks, reads and writes described types and runs their operations by name. The work is driven
 * by a TypeInfo's lists of fields and operations, whose stored functions take an untyped `self`;
 * for a component that pointer has to come from self_of. Hints are tested on the JSON a field
 * writes, not on the C++ member, so the same few functions serve numbers, texts, lists and nested
 * records. Read errors travel upwards as text, each level putting its own name in front. The
 * registry finds descriptions by name and holds only pointers to them.
 */
#include "platform/core/reflection.h"

#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace vd {

SceneObject* ReadContext::FindObject(std::string_view path, std::string& error) {
  error = "the reference " + std::string(path) + " can only be read from a content file";
  return nullptr;
}

// Accepts any name, so a context that does not override this reads asset names unchecked;
// CheckTemplate does the same.
ReadError ReadContext::CheckAsset(std::string_view) {
  return std::nullopt;
}

ReadError ReadContext::CheckTemplate(std::string_view) {
  return std::nullopt;
}

// The case numbers are positions in the HookArg variant, so reordering its alternatives means
// changing them here too. Position 0, the empty argument, falls to the default.
ArgKind KindOf(const HookArg& arg) {
  switch (arg.index()) {
    case 1:
      return ArgKind::Int;
    case 2:
      return ArgKind::Float;
    case 3:
      return ArgKind::Bool;
    case 4:
      return ArgKind::String;
    case 5:
      return ArgKind::Object;
    default:
      return ArgKind::None;
  }
}

namespace {

// A stream drops trailing zeros, so a limit of 0.5 reads "0.5" where std::to_string would give
// "0.500000".
std::string NumberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A range or choice violated by `value`, each entry of a list in turn.
std::optional<std::string> OutsideRange(const FieldHint& hint, const Json& value) {
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Stops at the first bad entry: with a maximum of 10, the list [3, 12, 40] gives "entry 1:
      // must be at most 10, found 12".
      if (auto why = OutsideRange(hint, value[i]))
        return "entry " + std::to_string(i) + ": " + *why;
    }
    return std::nullopt;
  }
  if (value.is_number()) {
    const double number = value.get<double>();
    // Both limits are inclusive: a value equal to min or max fits.
    if (hint.min && number < *hint.min)
      return "must be at least " + NumberText(*hint.min) + ", found " + NumberText(number);
    if (hint.max && number > *hint.max)
      return "must be at most " + NumberText(*hint.max) + ", found " + NumberText(number);
    return std::nullopt;
  }
  // An empty choice list means any text is allowed.
  if (value.is_string() && !hint.choices.empty()) {
    const auto& text = value.get_ref<const std::string&>();
    for (const std::string& allowed : hint.choices) {
      if (allowed == text)
        return std::nullopt;
    }
    std::string list;
    for (const std::string& allowed : hint.choices)
      list += (list.empty() ? "" : ", ") + ("\"" + allowed + "\"");
    return "must be one of " + list + ", found \"" + text + "\"";
  }
  return std::nullopt;
}

// Nothing in it: an unset reference, blank text, an empty list.
bool HoldsNothing(const Json& value) {
  // Numbers and booleans count as something, so 0 and false satisfy "required". Only spaces and
  // tabs make a text blank.
  if (value.is_null())
    return true;
  if (value.is_string())
    return value.get_ref<const std::string&>().find_first_not_of(" \t") == std::string::npos;
  if (value.is_array() || value.is_object())
    return value.empty();
  return false;
}

void CheckRecordHints(const TypeInfo& type, const Json& record, const std::string& label,
                      const std::function<void(std::string, std::string)>& report) {
  if (!record.is_object())
    return;
  for (const FieldInfo& field : type.fields) {
    auto value = record.find(field.name);
    // CheckHints leaves out fields that have nothing to check, so a missing member is no fault.
    if (value == record.end())
      continue;
    const std::string name = label + "." + field.name;
    if (auto why = field.hint.Violation(*value))
      report(name, *why);
    if (field.record == nullptr)
      continue;
    // The label grows on the way down: "Shop.items" becomes "Shop.items[2]" for the third entry,
    // and its member is reported as "Shop.items[2].Amount".
    if (value->is_object()) {
      CheckRecordHints(field.record(), *value, name, report);
    } else if (value->is_array()) {
      for (std::size_t i = 0; i < value->size(); ++i)
        CheckRecordHints(field.record(), (*value)[i], name + "[" + std::to_string(i) + "]", report);
    }
  }
}

}  // namespace

// Emptiness is tested first, so an empty field gets the "required" message and not one about its
// choices.
std::optional<std::string> FieldHint::Violation(const Json& value) const {
  if (required && HoldsNothing(value))
    return *required;
  return OutsideRange(*this, value);
}

void CheckReport::Error(const SceneObject& at, std::string field, std::string message) {
  Report(at.path(), std::move(field), std::move(message), Severity::Error);
}

void CheckReport::Warning(const SceneObject& at, std::string field, std::string message) {
  Report(at.path(), std::move(field), std::move(message), Severity::Warning);
}

std::set<std::string> CheckReport::Used(std::string_view kind) const {
  std::set<std::string> used;
  for (const AuthoredComponent& found : AuthoredAll()) {
    const TypeInfo& type = found.component->type();
    const void* self = type.SelfOf(*found.component);
    for (const FieldInfo& field : type.fields) {
      if (field.uses != kind)
        continue;
      // Going through JSON lets one loop handle text and lists of text without knowing the
      // member's type.
      const Json value = field.write(self);
      if (value.is_string())
        used.insert(value.get<std::string>());
      // The array test matters because iterating a JSON object would visit its member values and
      // collect texts from inside a record.
      for (const Json& item : value.is_array() ? value : Json::array()) {
        if (item.is_string())
          used.insert(item.get<std::string>());
      }
    }
  }
  return used;
}

const void* TypeInfo::SelfOf(const Component& component) const {
  // self_of only converts the pointer; nothing is changed through it.
  return self_of(const_cast<Component&>(component));
}

// Compares addresses, so `member` must refer to the field inside `self`; a copy of the value finds
// nothing.
const FieldInfo* TypeInfo::FieldAt(const void* self, const void* member) const {
  for (const FieldInfo& field : fields) {
    if (field.address && field.address(self) == member)
      return &field;
  }
  return nullptr;
}

void TypeInfo::CheckHints(const void* self, const std::string& label,
                          const std::function<void(std::string, std::string)>& report) const {
  Json written = Json::object();
  for (const FieldInfo& field : fields) {
    // Described records are written even without a hint of their own, since their inner fields may
    // have some.
    if (!field.hint.empty() || field.record != nullptr)
      written[field.name] = field.write(self);
  }
  CheckRecordHints(*this, written, label, report);
}

const FieldInfo* TypeInfo::FindField(std::string_view field_name) const {
  for (const FieldInfo& field : fields) {
    if (field.name == field_name)
      return &field;
  }
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op_name) const {
  for (const OpInfo& op : ops) {
    if (op.name == op_name)
      return &op;
  }
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op_name, bool with_argument) const {
  for (const OpInfo& op : ops) {
    if (op.name == op_name && (op.arg != ArgKind::None) == with_argument)
      return &op;
  }
  return FindOp(op_name);
}

// The component must be of this type: self_of casts without checking. Records have no self_of, so
// calling on them gives false.
bool TypeInfo::Call(Component& component, std::string_view op_name, const HookArg& arg) const {
  const OpInfo* op = FindOp(op_name, KindOf(arg) != ArgKind::None);
  if (op == nullptr || !self_of)
    return false;
  return op->call(self_of(component), arg);
}

// Built on the first call, so types can register during static initialisation in any order.
TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

// Keeps the pointer, so `info` must outlive the registry, as the static built by TypeOf does.
// Adding the same description again does nothing.
void TypeRegistry::Add(const TypeInfo& info) {
  if (const TypeInfo* existing = Find(info.name)) {
    if (existing != &info)
      Log::Error("Two types are described as \"" + info.name + "\"");
    return;
  }
  types_.push_back(&info);
}

const TypeInfo* TypeRegistry::Find(std::string_view type_name) const {
  for (const TypeInfo* info : types_) {
    if (info->name == type_name)
      return info;
  }
  return nullptr;
}

Json WriteFields(const TypeInfo& type, const void* self) {
  Json out = Json::object();
  for (const FieldInfo& field : type.fields)
    out[field.name] = field.write(self);
  return out;
}

// Visits the same fields in the same order as WriteFields, but uses the key text prepared when the
// field was described.
void WriteFieldsText(const TypeInfo& type, const void* self, JsonWriter& out) {
  out.BeginObject();
  for (const FieldInfo& field : type.fields) {
    out.QuotedKey(field.quoted_key);
    field.write_text(self, out);
  }
  out.EndObject();
}

// Members absent from the JSON keep the value `self` already has, so defaults survive. On an
// error, fields read earlier keep their new values.
ReadError ReadFields(const TypeInfo& type, void* self, const Json& json, ReadContext* context) {
  if (!json.is_object())
    return detail::Expected("an object", json);
  for (const FieldInfo& field : type.fields) {
    auto member = json.find(field.name);
    if (member == json.end())
      continue;
    if (ReadError error = field.read(self, *member, context)) {
      return detail::PrefixError(field.name, *error);
    }
  }
  // Runs after the known fields, so a bad value is reported before an unknown member. Without a
  // context unknown members are passed over.
  if (context != nullptr && context->RefusesUnknownFields()) {
    for (const auto& [key, value] : json.items()) {
      if (type.FindField(key) == nullptr)
        return key + ": unknown field";
    }
  }
  return std::nullopt;
}

namespace detail {

std::string JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_float:
      return "a number with a fraction";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

ReadError Expected(std::string_view what, const Json& value) {
  return "expected " + std::string(what) + ", found " + JsonTypeName(value);
}

std::string PrefixError(std::string_view prefix, const std::string& error) {
  // Nested member paths read "items[2].Amount: ...".
  if (!error.empty() && error.front() == '[')
    return std::string(prefix) + error;
  // A first space after the colon means the text starts with a member name. With the prefix
  // "Price", "Amount: expected text" becomes "Price.Amount: expected text", while "expected text,
  // found null" becomes "Price: expected text, found null".
  const auto colon = error.find(": ");
  const bool nested = colon != std::string::npos && error.find(' ') > colon;
  return std::string(prefix) + (nested ? "." : ": ") + error;
}

}  // namespace detail

// Written as x, y, z, w, the order Read expects; a rotation authored as "euler" is therefore
// written back as four numbers.
Json Codec<glm::quat>::Write(const glm::quat& q) {
  return Json::array({Codec<float>::Write(q.x), Codec<float>::Write(q.y), Codec<float>::Write(q.z),
                      Codec<float>::Write(q.w)});
}

ReadError Codec<glm::quat>::Read(const Json& json, glm::quat& out, ReadContext* context) {
  if (json.is_object() && json.contains("euler")) {
    glm::vec3 degrees{};
    if (ReadError error = Codec<glm::vec3>::Read(json["euler"], degrees, context)) {
      return detail::PrefixError("euler", *error);
    }
    // Authored angles are in degrees and glm wants radians: [0, 90, 0] becomes about (0, 0.707, 0,
    // 0.707) in x, y, z, w order.
    out = glm::quat(glm::radians(degrees));
    return std::nullopt;
  }
  glm::vec4 xyzw{};
  if (ReadError error = Codec<glm::vec4>::Read(json, xyzw, context))
    return error;
  // glm's constructor takes w first, unlike the stored order. The numbers are used as given,
  // without normalising.
  out = glm::quat(xyzw.w, xyzw.x, xyzw.y, xyzw.z);
  return std::nullopt;
}

}  // namespace vd
