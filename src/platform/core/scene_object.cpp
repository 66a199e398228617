/*
 * Walks and edits the tree of scene objects. Children are held by shared pointers, while `parent_`
 * is a plain pointer upward, and questions about visibility, path or world placement are answered
 * by climbing it on each call, with nothing cached. Changes of placement or parent end in Moved(),
 * which notes a watched object with the engine. SetShown and SetParent change the state first and
 * then have the engine refresh what is shown.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace vd {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

// One hidden ancestor is enough to hide the object, but only the object's own alive() is asked,
// not its ancestors'.
bool SceneObject::shown() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->shown_self_)
      return false;
  }
  return alive();
}

void SceneObject::SetShown(bool shown) {
  if (shown_self_ == shown || !alive())
    return;
  shown_self_ = shown;
  engine_->RefreshShown(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Takes the first live child of each name and never backtracks: with two children "A", of which
// only the second has a "B", "A/B" finds nothing. An empty path gives null, not this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : current->children_) {
      if (c->alive() && c->name_ == part) {
        next = c.get();
        break;
      }
    }
    if (next == nullptr)
      return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return current == this ? nullptr : const_cast<SceneObject*>(current);
}

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_ != nullptr)
    o = o->parent_;
  return *o;
}

// A linear search, so its cost grows with the number of siblings; 0 is also the answer when the
// object is in neither list.
std::size_t SceneObject::sibling_index() const {
  const auto& siblings = parent_ != nullptr ? parent_->children_ : engine_->roots();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this)
      return i;
  }
  return 0;
}

bool SceneObject::IsAncestorOf(const SceneObject& other) const {
  for (const SceneObject* o = other.parent_; o != nullptr; o = o->parent_) {
    if (o == this)
      return true;
  }
  return false;
}

bool SceneObject::SetParent(SceneObject* new_parent, bool keep_world) {
  if (!alive())
    return false;
  if (new_parent == parent_)
    return true;
  // A cycle would make every climb through `parent_` endless. IsAncestorOf does not count an
  // object as its own ancestor, so that case is tested separately; a dead parent is refused too.
  if (new_parent != nullptr &&
      (new_parent == this || IsAncestorOf(*new_parent) || !new_parent->alive())) {
    Log::Error("Cannot move " + path() + " under " + new_parent->path());
    return false;
  }
  // Must be read before the parent changes, as world_matrix() climbs through `parent_`.
  const glm::mat4 world = world_matrix();
  // Keeps the object alive between leaving the old list and joining the new one, since the list
  // may hold the last shared pointer.
  std::shared_ptr<SceneObject> self = shared_from_this();
  engine_->Detach(*this);
  parent_ = new_parent;
  if (new_parent != nullptr) {
    new_parent->children_.push_back(self);
  } else {
    engine_->AddRoot(self);
  }
  if (keep_world) {
    const glm::mat4 parent_world =
        new_parent != nullptr ? new_parent->world_matrix() : glm::mat4(1);
    // Undoes the new parent's placement: with the parent at x = 10 and the object at world x = 12,
    // the local x becomes 2. A Placement has no room for skew, so a shear that comes from a
    // rotated, unevenly scaled parent is dropped.
    const glm::mat4 local = glm::inverse(parent_world) * world;
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::decompose(local, local_.scale, local_.rotation, local_.position, skew, perspective);
    local_.rotation = glm::normalize(local_.rotation);
  }
  Moved();
  engine_->framed_stale_ = true;
  // The new ancestors may be hidden where the old ones were not, or the reverse, even though the
  // object's own flag is unchanged.
  engine_->RefreshShown(*this);
  return true;
}

void SceneObject::SetLocal(const Placement& placement) {
  local_ = placement;
  local_.rotation = glm::normalize(local_.rotation);
  Moved();
}

// The flag keeps a much-moved object to one entry in the list, and the weak pointer keeps that
// entry from prolonging its life.
void SceneObject::NoteMoved() {
  if (placement_noted_)
    return;
  placement_noted_ = true;
  engine_->moved_.push_back(weak_from_this());
}

// Scale applies first, then rotation, then translation, and the parent's matrix goes on the left.
// The recursion runs up to the root, so a call costs more the deeper the object is.
glm::mat4 SceneObject::world_matrix() const {
  glm::mat4 local = glm::translate(glm::mat4(1), local_.position) *
                    glm::mat4_cast(local_.rotation) * glm::scale(glm::mat4(1), local_.scale);
  return parent_ != nullptr ? parent_->world_matrix() * local : local;
}

glm::vec3 SceneObject::world_position() const {
  return glm::vec3(world_matrix()[3]);
}

glm::quat SceneObject::world_rotation() const {
  glm::quat rotation = local_.rotation;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
    rotation = o->local_.rotation * rotation;
  }
  return glm::normalize(rotation);
}

// Multiplies the scales axis by axis and ignores rotations, so it is exact only while the axes
// line up: under a parent scaled (2, 1, 1), a child turned 90 degrees about z still reports 2 on
// x, though its own y axis is the stretched one.
glm::vec3 SceneObject::world_scale() const {
  glm::vec3 scale = local_.scale;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_)
    scale *= o->local_.scale;
  return scale;
}

void SceneObject::SetWorldPosition(glm::vec3 position) {
  if (parent_ == nullptr) {
    local_.position = position;
  } else {
    // The w of 1 makes the parent's translation count: under an unrotated parent at x = 10 with
    // scale 2, world x = 14 becomes local x = 2.
    local_.position =
        glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(position, 1.0f));
  }
  Moved();
}

void SceneObject::SetWorldRotation(glm::quat rotation) {
  const glm::quat parent_rotation =
      parent_ != nullptr ? parent_->world_rotation() : glm::quat(1, 0, 0, 0);
  // Takes the parent's turn out first: under a parent turned 90 degrees, a wanted 120 about the
  // same axis is stored as 30.
  local_.rotation = glm::normalize(glm::inverse(parent_rotation) * rotation);
  Moved();
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
  std::shared_ptr<Component> component = type.create();
  component->type_ = &type;
  // Taken before the move below empties `component`.
  Component& added = *component;
  engine_->AttachComponent(*this, std::move(component));
  return added;
}

// Compares the exact name of the component's own type, so a base type's name does not match,
// unlike Get<T>, which accepts derived types.
Component* SceneObject::GetByTypeName(std::string_view type_name) const {
  for (const auto& c : components_) {
    if (c->alive() && c->type_ != nullptr && c->type_->name == type_name)
      return c.get();
  }
  return nullptr;
}

void SceneObject::Destroy() {
  engine_->Destroy(*this);
}

void SceneObject::Describe(Describer<SceneObject>& d) {
  d.name("SceneObject").op("SetShown", &SceneObject::SetShown).op("Destroy", &SceneObject::Destroy);
}

std::string SceneObject::path() const {
  std::string out;
  for (const SceneObject* o = this; o != nullptr; o = o->parent_)
    out = "/" + o->name_ + out;
  return out;
}

}  // namespace vd
