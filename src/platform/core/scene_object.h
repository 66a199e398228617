// Scene objects: the nodes of a loaded screen. Each has a name, tag, layer, its own shown flag,
// a parent, ordered children, a placement and components. The engine owns them; code holds
// Ref<SceneObject> across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/reflection.h"

namespace vd {

struct TypeInfo;
template <class T>
const TypeInfo& TypeOf();

struct Placement {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

class SceneObject : public Lifetime, public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(Engine& engine, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Engine& engine() const { return *engine_; }
  Ref<SceneObject> ref() { return Ref<SceneObject>(shared_from_this()); }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Its own flag, and shown in the hierarchy: its own flag and every ancestor's.
  bool shown_self() const { return shown_self_; }
  bool shown() const;
  // Components whose shown-in-hierarchy state changes get OnShown / OnHidden.
  void SetShown(bool shown);

  bool survives_loads() const { return survives_loads_; }
  // Destroyed as its screen was unloaded (or the engine ended), not by the game.
  bool unloaded() const { return unloaded_; }

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* child(std::size_t index) const;
  std::size_t child_count() const { return children_.size(); }
  // A direct child by name, or a descendant by "A/B/C".
  SceneObject* FindChild(std::string_view path) const;
  SceneObject& root();
  std::size_t sibling_index() const;
  // Moves under `new_parent` (null: a root of the loaded screen). With `keep_world` the world
  // placement stays and the local one is recomputed; otherwise the local placement stays.
  // Refused (with an error line) when `new_parent` is this object or one of its descendants.
  bool SetParent(SceneObject* new_parent, bool keep_world = true);
  bool IsAncestorOf(const SceneObject& other) const;

  // Placement, local to the parent.
  const Placement& local() const { return local_; }
  void SetLocalPosition(glm::vec3 position) {
    local_.position = position;
    Moved();
  }
  void SetLocalRotation(glm::quat rotation) {
    local_.rotation = glm::normalize(rotation);
    Moved();
  }
  void SetLocalScale(glm::vec3 scale) {
    local_.scale = scale;
    Moved();
  }
  void SetLocal(const Placement& placement);
  // From now on, each change of this object's local placement or parent is noted with the engine
  // (Engine::TakeMovedObjects), once until taken: for whoever keeps something made from the
  // placements of an object and those above it, so that it need not look at them every frame.
  void WatchPlacement() { placement_watched_ = true; }
  // World placement, derived through the parents.
  glm::mat4 world_matrix() const;
  glm::vec3 world_position() const;
  glm::quat world_rotation() const;
  glm::vec3 world_scale() const;
  void SetWorldPosition(glm::vec3 position);
  void SetWorldRotation(glm::quat rotation);

  // Components.
  template <class T>
  T& Add() {
    return static_cast<T&>(AddComponent(TypeOf<T>()));
  }
  Component& AddComponent(const TypeInfo& type);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* Get() const {
    for (const auto& c : components_) {
      if (!c->alive())
        continue;
      if (auto* typed = dynamic_cast<T*>(c.get()))
        return typed;
    }
    return nullptr;
  }
  Component* GetByTypeName(std::string_view type_name) const;
  // On this object or a descendant, depth first; hidden ones only when asked for.
  template <class T>
  T* GetInChildren(bool include_hidden = false) const {
    T* found = nullptr;
    VisitSelfAndDescendants(include_hidden, [&](const SceneObject& o) {
      found = o.Get<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetAllInChildren(bool include_hidden = false) const {
    std::vector<T*> found;
    VisitSelfAndDescendants(include_hidden, [&](const SceneObject& o) {
      for (const auto& c : o.components_) {
        if (!c->alive())
          continue;
        if (auto* typed = dynamic_cast<T*>(c.get()))
          found.push_back(typed);
      }
      return true;
    });
    return found;
  }

  // Depth first, this object first; `visit` returns false to stop. Hidden subtrees are skipped
  // unless `include_hidden`.
  template <class Visit>
  bool VisitSelfAndDescendants(bool include_hidden, Visit&& visit) const {
    if (!alive() || (!include_hidden && !shown_self_))
      return true;
    if (!visit(*this))
      return false;
    for (const auto& c : children_) {
      if (!c->VisitSelfAndDescendants(include_hidden, visit))
        return false;
    }
    return true;
  }

  // "/Root/Child/Leaf".
  std::string path() const;

  // At the end of the frame.
  void Destroy();

  // Event hooks may name "SceneObject" to call SetShown or Destroy on their target.
  static void Describe(Describer<SceneObject>& d);

 private:
  friend class Engine;

  Engine* engine_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool shown_self_ = true;
  bool survives_loads_ = false;
  bool unloaded_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Placement local_;
  std::size_t root_slot_ = 0;  // where it is in the engine's roots, while it is a root
  bool placement_watched_ = false;
  bool placement_noted_ = false;  // in the engine's list of moved objects

  void Moved() {
    if (placement_watched_)
      NoteMoved();
  }
  void NoteMoved();
};

// References are written by the target's path; in a content file they name an object of the same
// file, and a component reference takes the first component of its kind on that object.
template <class T>
struct Codec<Ref<T>> {
  static Json Write(const Ref<T>& ref) {
    if (ref.gone())
      return Json(nullptr);
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      return ref->path();
    } else {
      return ref->object().path();
    }
  }
  static ReadError Read(const Json& json, Ref<T>& out, ReadContext* context) {
    if (json.is_null()) {
      out = Ref<T>();
      return std::nullopt;
    }
    if (!json.is_string())
      return detail::Expected("the path of an object", json);
    const std::string path = json.get<std::string>();
    std::string error;
    ReadContext fallback;
    SceneObject* target = (context != nullptr ? context : &fallback)->FindObject(path, error);
    if (target == nullptr)
      return error;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
      out = target->ref();
    } else {
      T* component = target->Get<T>();
      if (component == nullptr) {
        if constexpr (Described<T>) {
          return "no " + TypeOf<T>().name + " on " + path;
        } else {
          return "no component of the wanted kind on " + path;
        }
      }
      out = component->template RefAs<T>();
    }
    return std::nullopt;
  }
};

// Shows or hides the referenced object; nothing when it is gone.
inline void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* live = object.get())
    live->SetShown(shown);
}

}  // namespace vd
