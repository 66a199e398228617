// Triggers: one ghost object per trigger collider, placed where its collider is before and after
// each step, and what each one holds compared with the step before.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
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

// Which children of one body an exact shape test finds touching the ghost.
struct OverlapTest final : btCollisionWorld::ContactResultCallback {
  explicit OverlapTest(const btCollisionObject& ghost) : ghost_(ghost) {}

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                           int index0, const btCollisionObjectWrapper*, int, int index1) override {
    if (point.getDistance() <= 0.0f)
      children.insert(wrap0->getCollisionObject() == &ghost_ ? index1 : index0);
    return 0.0f;
  }

  std::set<int> children;

 private:
  const btCollisionObject& ghost_;
};

}  // namespace

void PhysicsWorld::Impl::AddTrigger(Collider& collider) {
  triggers.push_back(std::make_unique<TriggerEntry>(next_id++, collider));
  triggers_of[&collider.object()].push_back(triggers.back().get());
  build_due = true;
}

void PhysicsWorld::Impl::BuildTrigger(TriggerEntry& trigger) {
  trigger.shape = MakeShape(*trigger.collider);
  trigger.ghost = std::make_unique<btPairCachingGhostObject>();
  btPairCachingGhostObject& ghost = *trigger.ghost;
  ghost.setCollisionShape(trigger.shape.get());
  ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  trigger.placed_from.links.clear();
  PlaceTrigger(trigger);
  ghost.setUserPointer(static_cast<Owner*>(&trigger));
  // Triggers look at solid bodies only, never at each other.
  world->addCollisionObject(&ghost, btBroadphaseProxy::SensorTrigger,
                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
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
  // The step left the broadphase at the placements from before it; bring it up to date, with
  // triggers on moving bodies where their bodies went (static bodies keep their bounds).
  PlaceTriggers();
  world->updateAabbs();
  world->computeOverlappingPairs();
  for (const auto& trigger : triggers) {
    const BodyEntry* own = FindBody(*trigger->object);
    const bool own_moves = own != nullptr && own->rigid.get() != nullptr;
    // Keyed by entry id and child, so the report order does not depend on the broadphase.
    std::map<std::pair<std::uint64_t, int>, Ref<Collider>> found;
    btAlignedObjectArray<btCollisionObject*>& pairs = trigger->ghost->getOverlappingPairs();
    for (int i = 0; i < pairs.size(); ++i) {
      btCollisionObject* candidate = pairs[i];
      const BodyEntry* entry = BodyOwning(*candidate);
      if (entry == nullptr)
        continue;
      if (entry->object == trigger->object || (!own_moves && entry->rigid.get() == nullptr))
        continue;
      OverlapTest test(*trigger->ghost);
      world->contactPairTest(trigger->ghost.get(), candidate, test);
      for (int child : test.children) {
        if (Collider* collider = entry->ColliderAt(child))
          found.emplace(std::make_pair(entry->id, child), collider->RefAs<Collider>());
      }
    }

    std::vector<Ref<Collider>> now;
    for (const auto& item : found) {
      const Ref<Collider>& ref = item.second;
      const bool seen =
          std::any_of(now.begin(), now.end(), [&](const Ref<Collider>& r) { return r == ref; });
      if (!seen)
        now.push_back(ref);
    }
    const auto contains = [](const std::vector<Ref<Collider>>& list, const Collider* c) {
      return std::any_of(list.begin(), list.end(),
                         [c](const Ref<Collider>& r) { return r.get() == c; });
    };
    // Colliders hidden or destroyed since the last step drop out without a report.
    std::erase_if(trigger->inside, [](const Ref<Collider>& r) { return r.gone() || !r->joined_; });
    for (const auto& before : trigger->inside) {
      if (!contains(now, before.get()))
        reports.push_back(TriggerReport{trigger->collider_ref, before, false});
    }
    for (const auto& current : now) {
      if (!contains(trigger->inside, current.get()))
        reports.push_back(TriggerReport{trigger->collider_ref, current, true});
    }
    trigger->inside = std::move(now);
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
