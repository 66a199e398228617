// Triggers: one ghost object per trigger collider, placed where its collider is before each step,
// and what each one holds compared with the step before.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

btTransform TriggerTransform(const TriggerEntry& trigger) {
  return ToTransform(WorldPose(*trigger.object)) * ChildOffset(*trigger.collider);
}

// Gives the ghost its collider's world placement, made anew only when something it is made of
// changed: the collider's centre, or the local placement or parent of the object or an object
// above it.
void PlaceTrigger(TriggerEntry& trigger) {
  if (SameBits(trigger.placed_center, trigger.collider->center) &&
      trigger.placed_from.Unchanged(*trigger.object)) {
    return;
  }
  trigger.placed_from.Take(*trigger.object);
  trigger.placed_center = trigger.collider->center;
  trigger.ghost->setWorldTransform(TriggerTransform(trigger));
}

}  // namespace

void PhysicsWorld::Impl::AddTrigger(Collider& collider) {
  triggers.push_back(std::make_unique<TriggerEntry>(next_id++, collider));
  triggers_of[&collider.object()].push_back(triggers.back().get());
  build_due = true;
}

void PhysicsWorld::Impl::BuildTrigger(TriggerEntry& trigger) {
  trigger.shape = MakeShape(*trigger.collider);
  trigger.ghost = std::make_unique<btCollisionObject>();
  btCollisionObject& ghost = *trigger.ghost;
  ghost.setCollisionShape(trigger.shape.get());
  ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Bullet tests a pair only while one of the two is awake: a trigger stays awake.
  ghost.setActivationState(DISABLE_DEACTIVATION);
  trigger.placed_from.links.clear();
  PlaceTrigger(trigger);
  ghost.setUserPointer(static_cast<Owner*>(&trigger));
  // Triggers look at solid bodies only, never at each other.
  trigger.mask = TriggerMask(trigger);
  world->addCollisionObject(&ghost, btBroadphaseProxy::SensorTrigger, trigger.mask);
}

int PhysicsWorld::Impl::TriggerMask(const TriggerEntry& trigger) const {
  const int solids = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
  const BodyEntry* own = FindBody(*trigger.object);
  if (wrapped || (own != nullptr && own->rigid.get() != nullptr))
    return solids;
  return solids ^ btBroadphaseProxy::StaticFilter;
}

void PhysicsWorld::Impl::RemoveTrigger(const Collider& collider) {
  if (triggers_of.count(&collider.object()) == 0)
    return;
  for (auto it = triggers.begin(); it != triggers.end(); ++it) {
    if ((*it)->collider == &collider) {
      TriggerEntry* trigger = it->get();
      if (trigger->ghost)
        world->removeCollisionObject(trigger->ghost.get());
      if (const auto found = triggers_of.find(trigger->object); found != triggers_of.end()) {
        std::erase(found->second, trigger);
        if (found->second.empty())
          triggers_of.erase(found);
      }
      triggers.erase(it);
      return;
    }
  }
}

void PhysicsWorld::Impl::PlaceTriggers() {
  TakeMoved();
  // A collider's centre is a plain field, looked at each time; the chain above it only when
  // queued.
  for (const auto& trigger : triggers) {
    if (!trigger->queued && SameBits(trigger->placed_center, trigger->collider->center))
      continue;
    trigger->queued = false;
    if (trigger->ghost)
      PlaceTrigger(*trigger);
  }
}

void PhysicsWorld::Impl::ScanTriggers(std::vector<TriggerReport>& reports) {
  // Bullet tested each trigger against the bodies its bounds met within the step, as they stood
  // before it moved them; its contacts are read here, with no test of our own.
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(i);
    if (manifold.getNumContacts() == 0)
      continue;
    const auto* owner0 = static_cast<const Owner*>(manifold.getBody0()->getUserPointer());
    const auto* owner1 = static_cast<const Owner*>(manifold.getBody1()->getUserPointer());
    if (owner0 == nullptr || owner1 == nullptr || owner0->kind == owner1->kind)
      continue;
    const bool trigger_first = owner0->kind == OwnerKind::Trigger;
    // The entries are this world's own; Bullet hands them back as const.
    auto* trigger = const_cast<TriggerEntry*>(
        static_cast<const TriggerEntry*>(trigger_first ? owner0 : owner1));
    const auto* entry = static_cast<const BodyEntry*>(trigger_first ? owner1 : owner0);
    if (entry->object == trigger->object)
      continue;
    if ((trigger->mask & btBroadphaseProxy::StaticFilter) != 0 && entry->rigid.get() == nullptr) {
      const BodyEntry* own = FindBody(*trigger->object);
      if (own == nullptr || own->rigid.get() == nullptr)
        continue;  // a trigger standing still looks at bodies with a RigidBody only
    }
    for (int j = 0; j < manifold.getNumContacts(); ++j) {
      const btManifoldPoint& point = manifold.getContactPoint(j);
      if (point.getDistance() <= 0.0f) {
        const int child = trigger_first ? point.m_index1 : point.m_index0;
        trigger->touched.push_back({{entry->id, child}, entry});
      }
    }
    // Bullet keeps a manifold's points from step to step and drops one only when it drifts
    // apart: with no response to push them out, a point from where a body came in stays "inside"
    // however far it went. Each step's test starts from none, so it holds that step's contacts.
    manifold.clearManifold();
  }

  const auto contains = [](const std::vector<Ref<Collider>>& list, const Collider* c) {
    return std::any_of(list.begin(), list.end(),
                       [c](const Ref<Collider>& r) { return r.get() == c; });
  };
  std::vector<Ref<Collider>> now;
  for (const auto& trigger : triggers) {
    // Colliders hidden or destroyed since the last step drop out without a report.
    std::erase_if(trigger->inside, [](const Ref<Collider>& r) { return r.gone() || !r->joined_; });
    if (trigger->touched.empty() && trigger->inside.empty())
      continue;
    // By entry id and child, so the report order does not depend on Bullet's.
    auto& touched = trigger->touched;
    std::sort(touched.begin(), touched.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    now.clear();
    for (std::size_t k = 0; k < touched.size(); ++k) {
      if (k > 0 && touched[k].first == touched[k - 1].first)
        continue;
      if (Collider* collider = touched[k].second->ColliderAt(touched[k].first.second)) {
        if (!contains(now, collider))
          now.push_back(collider->RefAs<Collider>());
      }
    }
    touched.clear();
    for (const auto& before : trigger->inside) {
      if (!contains(now, before.get()))
        reports.push_back(TriggerReport{trigger->collider_ref, before, false});
    }
    for (const auto& current : now) {
      if (!contains(trigger->inside, current.get()))
        reports.push_back(TriggerReport{trigger->collider_ref, current, true});
    }
    std::swap(trigger->inside, now);
  }
}

std::vector<Collider*> PhysicsWorld::TriggerContents(const Collider& trigger) const {
  std::vector<Collider*> contents;
  for (const auto& entry : impl_->triggers) {
    if (entry->collider != &trigger)
      continue;
    for (const auto& ref : entry->inside) {
      if (Collider* c = ref.get())
        contents.push_back(c);
    }
  }
  return contents;
}

}  // namespace vd
