/*
 * Runs the authored entries of an event hook and converts them to and from JSON. Reading and
 * invoking share one path: Resolve finds what an entry calls on, then FindOp finds the operation
 * in that type's description. Reading checks all this up front, and invoking checks it again
 * because the target or its components may have changed since. Reading returns the first problem
 * as text, while invoking logs it and goes on with the next entry.
 */
#include "platform/core/event_hook.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace vd {

void EventHook::Invoke() const {
  // A copy, so that a callback may change the entries of this hook without upsetting the walk.
  const std::vector<HookEntry> entries_now = entries;
  // The result is ignored on purpose: a failed entry has dealt with its own error line and must
  // not stop those after it.
  for (const HookEntry& entry : entries_now)
    InvokeHookEntry(entry);
  listeners_.Invoke();
}

namespace {

// What an entry calls: a component of the target, or the target object itself when the entry
// names "SceneObject" (so authors can show, hide or destroy objects without extra components).
struct HookTarget {
  // Untyped, so it has meaning just together with type, whose operations know what to cast it to.
  // Null means that the component was not found.
  void* self = nullptr;
  const TypeInfo* type = nullptr;
};

// For a component the pointer comes from self_of of its own type, not straight from the Component
// pointer, because the operation receives it as void* and no conversion can happen after that.
HookTarget Resolve(SceneObject& target, const std::string& component_name) {
  if (component_name == "SceneObject")
    return {&target, &TypeOf<SceneObject>()};
  Component* component = target.GetByTypeName(component_name);
  if (component == nullptr)
    return {};
  return {component->type().self_of(*component), &component->type()};
}

}  // namespace

// Everything is looked up by name on each call and nothing is kept between calls, so a component
// added or removed since the last one is taken into account.
bool InvokeHookEntry(const HookEntry& entry) {
  const std::string what = entry.component + "." + entry.operation;
  SceneObject* target = entry.target.get();
  if (target == nullptr) {
    // A hook that runs as the screen unloads may find its target already gone with the screen:
    // nothing is left to call, and nothing is wrong.
    const std::shared_ptr<SceneObject> went = entry.target.weak().lock();
    // get() can give null while the object's memory is still held, and the weak pointer then still
    // reaches it. The error line is left out just when that object was unloaded and its engine is
    // unloading now; a target destroyed at another time is reported.
    if (!(went && went->unloaded() && went->engine().unloading()))
      Log::Error("Event hook " + what + ": its target object is gone");
    return false;
  }
  const HookTarget bound = Resolve(*target, entry.component);
  if (bound.self == nullptr) {
    Log::Error("Event hook " + what + ": no " + entry.component + " on " + target->path());
    return false;
  }
  // FindOp is told whether the entry carries an argument, but the operation it finds may still
  // want another kind. That shows in the call below.
  const OpInfo* op = bound.type->FindOp(entry.operation, KindOf(entry.argument) != ArgKind::None);
  if (op == nullptr) {
    Log::Error("Event hook " + what + ": " + entry.component + " has no operation " +
               entry.operation);
    return false;
  }
  // Checks the argument and runs the operation in one step; false means that the argument did not
  // fit.
  if (!op->call(bound.self, entry.argument)) {
    Log::Error("Event hook " + what + ": argument of kind " +
               std::string(EnumName(KindOf(entry.argument))) + " does not fit (wants " +
               std::string(EnumName(op->arg)) + ")");
    return false;
  }
  return true;
}

namespace {

// An empty ReadError means success. A missing member, a value that is not a string and an empty
// string are errors, and out is then left as it was.
ReadError ReadText(const Json& entry, const char* member, std::string& out) {
  auto found = entry.find(member);
  if (found == entry.end())
    return std::string(member) + ": missing";
  if (!found->is_string() || found->get<std::string>().empty()) {
    return std::string(member) + ": expected a name";
  }
  out = found->get<std::string>();
  return std::nullopt;
}

// The kind comes from the operation, not from the JSON. The number 2 goes through Codec<int> for
// an Int operation and through Codec<float> for a Float one, so the stored alternative matches
// what the operation wants.
ReadError ReadArgument(const Json& json, ArgKind kind, HookArg& out, ReadContext* context) {
  switch (kind) {
    case ArgKind::None:
      return "the operation takes no argument";
    case ArgKind::Int: {
      int value = 0;
      if (ReadError error = Codec<int>::Read(json, value, context))
        return error;
      out = value;
      return std::nullopt;
    }
    case ArgKind::Float: {
      float value = 0;
      if (ReadError error = Codec<float>::Read(json, value, context))
        return error;
      out = value;
      return std::nullopt;
    }
    case ArgKind::Bool: {
      bool value = false;
      if (ReadError error = Codec<bool>::Read(json, value, context))
        return error;
      out = value;
      return std::nullopt;
    }
    case ArgKind::String: {
      std::string value;
      if (ReadError error = Codec<std::string>::Read(json, value, context))
        return error;
      out = std::move(value);
      return std::nullopt;
    }
    case ArgKind::Object: {
      Ref<SceneObject> value;
      if (ReadError error = Codec<Ref<SceneObject>>::Read(json, value, context))
        return error;
      out = value;
      return std::nullopt;
    }
  }
  // Each case above returns, so just a value outside the listed kinds gets here.
  return "unknown argument kind";
}

// The checks run in the order in which they depend on each other: members, target, component,
// operation, argument. On an error out may be partly filled, so the caller has to drop it.
ReadError ReadEntry(const Json& json, HookEntry& out, ReadContext* context) {
  if (!json.is_object())
    return detail::Expected("an object", json);
  for (const auto& [key, value] : json.items()) {
    // Unknown members are refused so that a misspelt "argument" is reported instead of being read
    // as no argument at all.
    if (key != "target" && key != "component" && key != "operation" && key != "argument") {
      return key + ": unknown member";
    }
  }
  std::string target_path;
  if (ReadError error = ReadText(json, "target", target_path))
    return error;
  if (ReadError error = ReadText(json, "component", out.component))
    return error;
  if (ReadError error = ReadText(json, "operation", out.operation))
    return error;
  // json is const, so [] cannot add a missing member; the ReadText call above has made sure that
  // this one is there.
  if (ReadError error = Codec<Ref<SceneObject>>::Read(json["target"], out.target, context)) {
    return detail::PrefixError("target", *error);
  }
  // "SceneObject" is handled by Resolve and is no component type. For other names this tells a
  // type that does not exist from one that the target merely lacks.
  if (out.component != "SceneObject") {
    const TypeInfo* type = TypeRegistry::Global().Find(out.component);
    if (type == nullptr || !type->is_component()) {
      return "component: unknown component type " + out.component;
    }
  }
  const HookTarget bound = Resolve(*out.target, out.component);
  if (bound.self == nullptr)
    return "component: no " + out.component + " on " + target_path;
  auto argument = json.find("argument");
  // Presence counts, not the value: an "argument" of null is still an argument given.
  const OpInfo* op = bound.type->FindOp(out.operation, argument != json.end());
  if (op == nullptr)
    return "operation: " + out.component + " has no operation " + out.operation;
  out.argument = {};
  if (argument != json.end()) {
    // Also catches an argument given to an operation that takes none, since ReadArgument answers
    // ArgKind::None with an error.
    if (ReadError error = ReadArgument(*argument, op->arg, out.argument, context)) {
      return detail::PrefixError("argument", *error);
    }
  } else if (op->arg != ArgKind::None) {
    return "argument: " + out.operation + " needs an argument of kind " +
           std::string(EnumName(op->arg));
  }
  return std::nullopt;
}

// Each std::get relies on KindOf naming the alternative that the argument holds; a mismatch would
// throw.
Json WriteArgument(const HookArg& arg) {
  switch (KindOf(arg)) {
    case ArgKind::Int:
      return std::get<int>(arg);
    case ArgKind::Float:
      return Codec<float>::Write(std::get<float>(arg));
    case ArgKind::Bool:
      return std::get<bool>(arg);
    case ArgKind::String:
      return std::get<std::string>(arg);
    case ArgKind::Object:
      return Codec<Ref<SceneObject>>::Write(std::get<Ref<SceneObject>>(arg));
    case ArgKind::None:
      break;
  }
  return Json(nullptr);
}

}  // namespace

Json Codec<EventHook>::Write(const EventHook& hook) {
  Json out = Json::array();
  for (const HookEntry& entry : hook.entries) {
    Json item = Json::object();
    item["target"] = Codec<Ref<SceneObject>>::Write(entry.target);
    item["component"] = entry.component;
    item["operation"] = entry.operation;
    // The member is left out when there is no argument. A null in its place would be read back as
    // an argument given.
    if (KindOf(entry.argument) != ArgKind::None)
      item["argument"] = WriteArgument(entry.argument);
    out.push_back(std::move(item));
  }
  return out;
}

// Entries are collected in a local list and moved into the hook at the end, so one bad entry
// leaves the hook as it was. Listeners already added stay. Positions in errors count from zero: a
// fault in the second entry is reported under "[1]".
ReadError Codec<EventHook>::Read(const Json& json, EventHook& out, ReadContext* context) {
  if (!json.is_array())
    return detail::Expected("a list of hook entries", json);
  std::vector<HookEntry> entries;
  for (std::size_t i = 0; i < json.size(); ++i) {
    HookEntry entry;
    if (ReadError error = ReadEntry(json[i], entry, context)) {
      return detail::PrefixError("[" + std::to_string(i) + "]", *error);
    }
    entries.push_back(std::move(entry));
  }
  out.entries = std::move(entries);
  return std::nullopt;
}

}  // namespace vd
