// Contacts and listeners: new contacts between solid bodies found after each step, with how hard
// they met, and the step's trigger and contact reports told to components and listeners.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

struct Touch {
  BodyEntry* a = nullptr;  // the lower id
  BodyEntry* b = nullptr;
  int child_a = -1;
  int child_b = -1;
  std::vector<glm::vec3> points;
  // The deepest point's normal, pointing from b toward a, and its depth.
  glm::vec3 normal{0.0f};
  btScalar distance = 0;
};

// How much of a change of velocity between two bodies falls to `self`: its inverse mass over
// both (a static or kinematic body has none and takes none; against one, a dynamic body takes it
// all).
float ShareOf(const btRigidBody* self, const btRigidBody* other) {
  const btScalar mine = self != nullptr ? self->getInvMass() : btScalar(0);
  const btScalar theirs = other != nullptr ? other->getInvMass() : btScalar(0);
  const btScalar both = mine + theirs;
  return both > btScalar(0) ? static_cast<float>(mine / both) : 0.0f;
}

}  // namespace

void PhysicsWorld::Impl::ScanContacts(std::vector<ContactReport>& reports) {
  std::map<std::pair<std::uint64_t, std::uint64_t>, Touch> now;
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(i);
    if (manifold.getNumContacts() == 0)
      continue;
    const btCollisionObject* body0 = manifold.getBody0();
    const btCollisionObject* body1 = manifold.getBody1();
    if (!body0->hasContactResponse() || !body1->hasContactResponse())
      continue;
    const BodyEntry* owner0 = BodyOwning(*body0);
    const BodyEntry* owner1 = BodyOwning(*body1);
    if (owner0 == nullptr || owner1 == nullptr)
      continue;
    // The entries are this world's own; Bullet hands them back as const.
    auto* entry0 = const_cast<BodyEntry*>(owner0);
    auto* entry1 = const_cast<BodyEntry*>(owner1);
    const bool swapped = entry1->id < entry0->id;
    Touch& touch = now[swapped ? std::make_pair(entry1->id, entry0->id)
                               : std::make_pair(entry0->id, entry1->id)];
    touch.a = swapped ? entry1 : entry0;
    touch.b = swapped ? entry0 : entry1;
    for (int j = 0; j < manifold.getNumContacts(); ++j) {
      const btManifoldPoint& point = manifold.getContactPoint(j);
      if (touch.points.empty() || point.getDistance() < touch.distance) {
        // Bullet's normal points from body 1 toward body 0.
        touch.normal = ToGlm(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
        touch.distance = point.getDistance();
      }
      if (touch.points.empty()) {
        touch.child_a = swapped ? point.m_index1 : point.m_index0;
        touch.child_b = swapped ? point.m_index0 : point.m_index1;
      }
      touch.points.push_back(
          ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5)));
    }
  }

  // A pair whose points are gone stays in contact for a while: a body sliding along another
  // loses and finds its points from one step to the next, and that is one contact still.
  for (auto it = touching.begin(); it != touching.end();) {
    if (now.count(it->first) == 0 && ++it->second > PhysicsWorld::kContactGraceSteps) {
      it = touching.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& entry : now) {
    // Named, not bound: a lambda below uses it (clang 14 cannot capture a structured binding).
    const auto& touch = entry.second;
    if (!touching.insert_or_assign(entry.first, 0).second)
      continue;  // in contact already
    const glm::vec3 relative = touch.a->velocity_before - touch.b->velocity_before;
    const float speed = glm::length(relative);
    const glm::vec3 normal =
        glm::length(touch.normal) > 0.0f ? glm::normalize(touch.normal) : glm::vec3(0.0f);
    // Closing speed: a moves against the normal that points toward it.
    const float normal_speed = std::max(-glm::dot(relative, normal), 0.0f);
    const auto report = [&](BodyEntry& self, int self_child, BodyEntry& other, int other_child,
                            glm::vec3 self_normal) {
      if (!listeners.HasContactListener(*self.object))
        return;
      CollisionInfo info;
      if (Collider* c = self.ColliderAt(self_child))
        info.self = c->RefAs<Collider>();
      if (Collider* c = other.ColliderAt(other_child))
        info.other = c->RefAs<Collider>();
      info.other_layer = other.object->layer();
      info.points = touch.points;
      info.relative_speed = speed;
      info.normal = self_normal;
      info.normal_speed = normal_speed;
      info.impact_speed = normal_speed * ShareOf(self.body.get(), other.body.get());
      reports.push_back(ContactReport{self.object_ref, std::move(info)});
    };
    report(*touch.a, touch.child_a, *touch.b, touch.child_b, normal);
    report(*touch.b, touch.child_b, *touch.a, touch.child_a, -normal);
  }
}

namespace physics_impl {

bool Listeners::HasContactListener(const SceneObject& object) const {
  return std::any_of(contact.begin(), contact.end(),
                     [&](const ContactEntry& l) { return l.object == &object; });
}

void Listeners::Tell(const std::vector<TriggerReport>& trigger_reports,
                     const std::vector<ContactReport>& contact_reports) {
  // Callbacks may hide, destroy or add anything: every report is checked as it comes up.
  for (const TriggerReport& report : trigger_reports) {
    Collider* trigger_collider = report.trigger.get();
    if (trigger_collider == nullptr || report.other.gone())
      continue;
    const auto components = trigger_collider->object().components();
    for (const auto& component : components) {
      Collider* other = report.other.get();
      if (other == nullptr)
        break;
      if (!component->alive() || !component->shown())
        continue;
      if (report.entered) {
        component->OnTriggerEntered(*other);
      } else {
        component->OnTriggerLeft(*other);
      }
    }
    const auto listening = trigger;
    for (const auto& [id, call] : listening) {
      Collider* t = report.trigger.get();
      Collider* other = report.other.get();
      if (t == nullptr || other == nullptr)
        break;
      if (TriggerStillListening(id))
        call(*t, *other, report.entered);
    }
  }

  std::erase_if(contact, [](const ContactEntry& l) { return l.object_ref.gone(); });
  for (const ContactReport& report : contact_reports) {
    const auto listening = contact;
    for (const ContactEntry& listener : listening) {
      if (report.listener_object.gone())
        break;
      if (listener.object != report.listener_object.get() || !ContactStillListening(listener.id))
        continue;
      listener.call(report.info);
    }
  }
}

bool Listeners::TriggerStillListening(ListenerId id) const {
  return std::any_of(trigger.begin(), trigger.end(), [id](const auto& l) { return l.first == id; });
}

bool Listeners::ContactStillListening(ListenerId id) const {
  return std::any_of(contact.begin(), contact.end(),
                     [id](const ContactEntry& l) { return l.id == id; });
}

}  // namespace physics_impl

PhysicsWorld::ListenerId PhysicsWorld::AddContactListener(SceneObject& object,
                                                          ContactListener listener) {
  Listeners& listeners = impl_->listeners;
  const ListenerId id = listeners.next++;
  listeners.contact.push_back(
      Listeners::ContactEntry{id, &object, object.ref(), std::move(listener)});
  return id;
}

void PhysicsWorld::RemoveContactListener(ListenerId id) {
  std::erase_if(impl_->listeners.contact,
                [id](const Listeners::ContactEntry& l) { return l.id == id; });
}

PhysicsWorld::ListenerId PhysicsWorld::AddTriggerListener(TriggerListener listener) {
  Listeners& listeners = impl_->listeners;
  const ListenerId id = listeners.next++;
  listeners.trigger.emplace_back(id, std::move(listener));
  return id;
}

void PhysicsWorld::RemoveTriggerListener(ListenerId id) {
  std::erase_if(impl_->listeners.trigger, [id](const auto& l) { return l.first == id; });
}

}  // namespace vd
