// Contacts and listeners: new contacts between solid bodies found after each step, and the step's
// trigger and contact reports told to components and listeners.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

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
};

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
      if (touch.points.empty()) {
        touch.child_a = swapped ? point.m_index1 : point.m_index0;
        touch.child_b = swapped ? point.m_index0 : point.m_index1;
      }
      touch.points.push_back(
          ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5)));
    }
  }

  std::set<std::pair<std::uint64_t, std::uint64_t>> touching_now;
  for (const auto& item : now) {
    const auto& key = item.first;
    const Touch& touch = item.second;
    touching_now.insert(key);
    if (touching.count(key) != 0)
      continue;
    const float speed = glm::length(touch.a->velocity_before - touch.b->velocity_before);
    const auto report = [&](BodyEntry& self, int self_child, BodyEntry& other, int other_child) {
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
      reports.push_back(ContactReport{self.object_ref, std::move(info)});
    };
    report(*touch.a, touch.child_a, *touch.b, touch.child_b);
    report(*touch.b, touch.child_b, *touch.a, touch.child_a);
  }
  touching = std::move(touching_now);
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
