// Reflection: each component and record type describes itself once, in a static
//   static void Describe(vd::Describer<T>& d)
// that names the type, lists its configured fields in declaration order and the operations that
// event hooks and delayed calls may invoke. Content loading, the JSON serializer and the content
// checker all work from this one description: a rule on one value sits beside its field (a range,
// choices, "required"); a rule across fields or objects is the type's `check`, which the content
// checker runs on every component of the type as the loader built it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/json_writer.h"
#include "platform/core/named_enum.h"
#include "platform/core/ref.h"

namespace vd {

class SceneObject;
template <class T>
class List;

// Error text of a failed read; empty when the value was taken.
using ReadError = std::optional<std::string>;

// What a field reader may need beyond the JSON value while a content file is read: references
// to objects of the same file, and the files of the content folder. Plain record parsing passes
// none.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // The object at `path` within the file being read; null with `error` set when there is none.
  virtual SceneObject* FindObject(std::string_view path, std::string& error);
  // A picture or sound clip: a file under the content folder.
  virtual ReadError CheckAsset(std::string_view file);
  // An object template by resource path.
  virtual ReadError CheckTemplate(std::string_view resource);
  // Whether a member a record does not describe is an error (content files) or passed over (saved
  // data, which may come from another version).
  virtual bool RefusesUnknownFields() const { return false; }
};

// Reads and writes one field type; specialised in codec.h.
template <class T, class Enable = void>
struct Codec;
// Writes a value of a field type as text (codec.h).
template <class T>
void WriteText(const T& value, JsonWriter& out);

// Named as the log's messages about hooks write them.
VD_NAMED_ENUM(ArgKind, VD_AUTHORED_AS(None, "none"), VD_AUTHORED_AS(Int, "int"),
              VD_AUTHORED_AS(Float, "float"), VD_AUTHORED_AS(Bool, "bool"),
              VD_AUTHORED_AS(String, "string"), VD_AUTHORED_AS(Object, "object"))

// The single argument an authored hook may pass.
using HookArg = std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>>;
ArgKind KindOf(const HookArg& arg);

struct TypeInfo;

// What an author may write in a field beyond what its type reads: a range for numbers (each
// number of a list too), a set of allowed texts, and whether it must hold something (text that is
// not blank, a list that is not empty, a reference that is set). Written beside the field in
// `Describe`: `.field("WaitTime", &T::WaitTime).min(0)`; the content checker reports the values
// of built components outside them.
struct FieldHint {
  std::optional<double> min;
  std::optional<double> max;
  std::vector<std::string> choices;
  std::optional<std::string> required;  // the message when the field holds nothing

  bool empty() const { return !min && !max && choices.empty() && !required; }
  // Why `value` is outside the hint, or nothing when it fits (or is not a number or text).
  std::optional<std::string> Violation(const Json& value) const;
};

enum class Severity { Error, Warning };

// A component as authored in one content file.
struct AuthoredComponent {
  const Component* component;
  std::string file;    // relative to the content folder
  std::string object;  // the path of its object within the file

  // The component as the type it was found by (CheckReport::Authored<T>).
  template <class T>
  const T& as() const {
    return static_cast<const T&>(*component);
  }
};

// What a type's check reports to, and what it may look at beyond its own component. Paths are
// those of SceneObject::path(), which within a built file are the paths content errors name.
class CheckReport {
 public:
  virtual ~CheckReport() = default;
  // A fault in the checked component's file, at `object`, in `field` ("Type.field[2].member").
  virtual void Report(std::string object, std::string field, std::string message,
                      Severity severity) = 0;
  // "Type.field" of the checked component's field at `member`, as its description names it.
  virtual std::string Label(const void* member) const = 0;
  // Every component of `type` authored in the checked content, in the order of the files.
  virtual std::vector<AuthoredComponent> Authored(const TypeInfo& type) const = 0;
  // Every component authored in the checked content, of any type, in the order of the files.
  virtual std::vector<AuthoredComponent> AuthoredAll() const = 0;
  // The texts held, in every authored component, by the fields described as using a thing of
  // `kind` (Describer::uses): a text field's value, or each text of a list.
  std::set<std::string> Used(std::string_view kind) const;

  void Error(const SceneObject& at, std::string field, std::string message);
  void Warning(const SceneObject& at, std::string field, std::string message);
  template <class T>
  std::vector<AuthoredComponent> Authored() const;
};

struct FieldInfo {
  std::string name;
  // The name as JSON text before the member's value (JsonWriter::QuotedKey).
  std::string quoted_key;
  std::function<Json(const void* self)> write;
  // The same value written straight as text, without the tree.
  std::function<void(const void* self, JsonWriter& out)> write_text;
  std::function<ReadError(void* self, const Json& value, ReadContext* context)> read;
  // Where the field sits within `self`, so a check can name a field by the member it looks at.
  std::function<const void*(const void* self)> address;
  FieldHint hint;
  // The described record the field holds (alone or as a list), so checks can walk into it.
  const TypeInfo& (*record)() = nullptr;
  // The kind of thing the field's text names and its component uses in play ("good": an
  // inventory good it spends), or empty; checks find what content uses by it.
  std::string uses;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // Runs the operation; false (and nothing done) when `arg` does not fit the operation.
  std::function<bool(void* self, const HookArg& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Components only: makes a fresh instance, and turns a Component into the `self` pointer that
  // fields and operations expect.
  std::function<std::shared_ptr<Component>()> create;
  std::function<void*(Component&)> self_of;
  // Components only: whether the kind has a frame update of its own (overrides OnFrame); the
  // frame walks only those that have one.
  bool has_frame = true;
  // Components only, optional: the rules across fields and objects (Describer::check).
  std::function<void(const Component&, CheckReport&)> check;

  bool is_component() const { return static_cast<bool>(create); }
  // self_of for a component only looked at.
  const void* SelfOf(const Component& component) const;
  const FieldInfo* FindField(std::string_view field_name) const;
  // The field whose value sits at `member` within `self`; null when none does.
  const FieldInfo* FieldAt(const void* self, const void* member) const;
  // Reports, as "label.field[i].member" and why, every value of `self` outside its field's hint,
  // into described records and lists of them.
  void CheckHints(const void* self, const std::string& label,
                  const std::function<void(std::string field, std::string message)>& report) const;
  const OpInfo* FindOp(std::string_view op_name) const;
  // An operation may be described twice under one name, once without an argument and once with
  // one: this picks the form that takes an argument, or the one that takes none. Falls back to
  // FindOp(op_name) when there is no such form, so that the caller reports the mismatch.
  const OpInfo* FindOp(std::string_view op_name, bool with_argument) const;
  // Calls the named operation on a component of this type (the form with or without an argument,
  // as `arg` is given); false when there is no such operation or the argument does not fit.
  bool Call(Component& component, std::string_view op_name, const HookArg& arg = {}) const;
};

namespace detail {

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) {
    return ArgKind::Int;
  } else if constexpr (std::is_same_v<D, float>) {
    return ArgKind::Float;
  } else if constexpr (std::is_same_v<D, bool>) {
    return ArgKind::Bool;
  } else if constexpr (std::is_same_v<D, std::string>) {
    return ArgKind::String;
  } else if constexpr (std::is_same_v<D, Ref<SceneObject>>) {
    return ArgKind::Object;
  } else {
    static_assert(sizeof(D) == 0, "hook operations take int, float, bool, text or an object");
  }
}

// The argument as the operation wants it; an int also serves a float parameter.
template <class A>
std::optional<std::remove_cvref_t<A>> ArgAs(const HookArg& arg) {
  using D = std::remove_cvref_t<A>;
  if (const D* value = std::get_if<D>(&arg))
    return *value;
  if constexpr (std::is_same_v<D, float>) {
    if (const int* value = std::get_if<int>(&arg))
      return static_cast<float>(*value);
  }
  return std::nullopt;
}

template <class M>
struct RecordOf {
  static constexpr const TypeInfo& (*get)() = nullptr;
};

}  // namespace detail

template <class T>
class Describer {
 public:
  explicit Describer(TypeInfo& info) : info_(info) {}

  Describer& name(std::string type_name) {
    info_.name = std::move(type_name);
    return *this;
  }

  template <class M>
  Describer& field(std::string field_name, M T::*member) {
    info_.fields.push_back(
        FieldInfo{field_name,
                  JsonWriter::QuoteKey(field_name),
                  [member](const void* self) {
                    return Codec<M>::Write(static_cast<const T*>(self)->*member);
                  },
                  [member](const void* self, JsonWriter& out) {
                    WriteText(static_cast<const T*>(self)->*member, out);
                  },
                  [member](void* self, const Json& value, ReadContext* context) -> ReadError {
                    // Read into a fresh value so a failed read leaves the field as it was.
                    M parsed = static_cast<T*>(self)->*member;
                    if (ReadError error = Codec<M>::Read(value, parsed, context))
                      return error;
                    static_cast<T*>(self)->*member = std::move(parsed);
                    return std::nullopt;
                  },
                  [member](const void* self) -> const void* {
                    return &(static_cast<const T*>(self)->*member);
                  },
                  {},
                  detail::RecordOf<M>::get,
                  {}});
    return *this;
  }

  // Hints on the field described last.
  Describer& min(double value) {
    info_.fields.back().hint.min = value;
    return *this;
  }
  Describer& max(double value) {
    info_.fields.back().hint.max = value;
    return *this;
  }
  Describer& range(double low, double high) { return min(low).max(high); }
  Describer& choices(std::vector<std::string> allowed) {
    info_.fields.back().hint.choices = std::move(allowed);
    return *this;
  }
  Describer& required(std::string message = "must not be empty") {
    info_.fields.back().hint.required = std::move(message);
    return *this;
  }
  // The field's text (or list of texts) names a thing of `kind` that the component uses.
  Describer& uses(std::string kind) {
    info_.fields.back().uses = std::move(kind);
    return *this;
  }

  // The type's own rules, run by the content checker on each built component:
  // `void Check(const T&, CheckReport&)`.
  template <class F>
  Describer& check(F fn) {
    static_assert(std::is_base_of_v<Component, T>, "checks are for component types");
    info_.check = [fn](const Component& component, CheckReport& report) {
      fn(static_cast<const T&>(component), report);
    };
    return *this;
  }

  Describer& op(std::string op_name, void (T::*fn)()) {
    info_.ops.push_back(OpInfo{std::move(op_name), ArgKind::None, [fn](void* self, const HookArg&) {
                                 (static_cast<T*>(self)->*fn)();
                                 return true;
                               }});
    return *this;
  }

  template <class A>
  Describer& op(std::string op_name, void (T::*fn)(A)) {
    info_.ops.push_back(
        OpInfo{std::move(op_name), detail::ArgKindOf<A>(), [fn](void* self, const HookArg& arg) {
                 auto value = detail::ArgAs<A>(arg);
                 if (!value)
                   return false;
                 (static_cast<T*>(self)->*fn)(*value);
                 return true;
               }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept Described = requires(Describer<T>& d) {
  T::Describe(d);
};

// The description of T, built once from T::Describe.
template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo built;
    Describer<T> describer(built);
    T::Describe(describer);
    if constexpr (std::is_base_of_v<Component, T>) {
      static_assert(std::is_default_constructible_v<T>, "components are made by their factory");
      built.create = [] { return std::shared_ptr<Component>(std::make_shared<T>()); };
      built.self_of = [](Component& c) { return static_cast<void*>(&static_cast<T&>(c)); };
      built.has_frame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    }
    return built;
  }();
  return info;
}

namespace detail {

template <Described M>
struct RecordOf<M> {
  static constexpr const TypeInfo& (*get)() = &TypeOf<M>;
};

template <Described M>
struct RecordOf<std::vector<M>> {
  static constexpr const TypeInfo& (*get)() = &TypeOf<M>;
};

template <Described M>
struct RecordOf<List<M>> {
  static constexpr const TypeInfo& (*get)() = &TypeOf<M>;
};

}  // namespace detail

// The described name of `member`, a field of the record `record`; empty when it is not described.
template <class R, class M>
std::string FieldName(const R& record, const M& member) {
  const FieldInfo* field = TypeOf<R>().FieldAt(&record, &member);
  return field != nullptr ? field->name : std::string();
}

template <class T>
std::vector<AuthoredComponent> CheckReport::Authored() const {
  return Authored(TypeOf<T>());
}

// Every described type that content may name, by its given name.
class TypeRegistry {
 public:
  static TypeRegistry& Global();

  template <class T>
  const TypeInfo& Register() {
    const TypeInfo& info = TypeOf<T>();
    Add(info);
    return info;
  }
  // A second type under a name already taken is refused with an error line.
  void Add(const TypeInfo& info);
  const TypeInfo* Find(std::string_view type_name) const;
  const std::vector<const TypeInfo*>& all() const { return types_; }

 private:
  std::vector<const TypeInfo*> types_;
};

}  // namespace vd

#include "platform/core/codec.h"  // the field codecs; they need the declarations above
