// The raycast vehicle: a dynamic body whose wheels are rays to the ground, made with the body and
// driven by its controls before each step. The vehicle controller (vehicle.h) describes it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"

namespace vd {
using namespace physics_impl;

namespace {

constexpr float kMaxSuspensionForce = 1.0e6f;

// The nearest solid body on a wheel's ray, other than the chassis.
struct GroundRay final : btCollisionWorld::ClosestRayResultCallback {
  GroundRay(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
      : ClosestRayResultCallback(from, to), chassis_(chassis) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy))
      return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != &chassis_ && object->hasContactResponse() &&
           btRigidBody::upcast(object) != nullptr;
  }
  const btCollisionObject& chassis_;
};

// The broadphase's walk along the ray (as btCollisionWorld::rayTest walks it), testing each body
// it names by the test for its shape.
struct GroundWalk final : btBroadphaseRayCallback {
  GroundWalk(const btVector3& from, const btVector3& to, GroundRay& ray)
      : from_(from), to_(to), ray_(ray) {
    from_transform_.setIdentity();
    from_transform_.setOrigin(from);
    to_transform_.setIdentity();
    to_transform_.setOrigin(to);
    const btVector3 direction = (to - from).normalized();
    for (int axis = 0; axis < 3; ++axis)
      m_rayDirectionInverse[axis] =
          direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
    for (int axis = 0; axis < 3; ++axis)
      m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f ? 1U : 0U;
    m_lambda_max = direction.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (ray_.m_closestHitFraction == 0.0f)
      return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!ray_.needsCollision(object->getBroadphaseHandle()))
      return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
      btCollisionWorld::rayTestSingle(from_transform_, to_transform_, object, shape,
                                      object->getWorldTransform(), ray_);
      return true;
    }
    btScalar fraction = 0.0f;
    btVector3 normal;
    if (RayEntersBox(*static_cast<const btBoxShape*>(shape), object->getWorldTransform(), from_,
                     to_, fraction, normal) &&
        fraction < ray_.m_closestHitFraction) {
      btCollisionWorld::LocalRayResult hit(object, nullptr, normal, fraction);
      ray_.addSingleResult(hit, true);
    }
    return true;
  }

  btVector3 from_, to_;
  btTransform from_transform_, to_transform_;
  GroundRay& ray_;
};

}  // namespace

namespace physics_impl {

bool RayEntersBox(const btBoxShape& box, const btTransform& placement, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btVector3 start = placement.invXform(from);
  const btVector3 travel = placement.invXform(to) - start;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = 0.0f;
  btScalar leave = 1.0f;
  int face_axis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar s = start[axis];
    const btScalar d = travel[axis];
    if (d == 0.0f) {
      if (s < -half[axis] || s > half[axis])
        return false;
      continue;
    }
    btScalar low = (-half[axis] - s) / d;
    btScalar high = (half[axis] - s) / d;
    if (low > high)
      std::swap(low, high);
    if (low > enter) {
      enter = low;
      face_axis = axis;
    }
    leave = std::min(leave, high);
    if (enter > leave)
      return false;
  }
  // From inside there is no face to enter (Bullet's test reports nothing either).
  if (face_axis < 0)
    return false;
  btVector3 local(0.0f, 0.0f, 0.0f);
  local[face_axis] = travel[face_axis] > 0.0f ? -1.0f : 1.0f;
  fraction = enter;
  normal = placement.getBasis() * local;
  return true;
}

void* GroundRaycaster::castRay(const btVector3& from, const btVector3& to,
                               btVehicleRaycasterResult& result) {
  GroundRay callback(from, to, chassis_);
  GroundWalk walk(from, to, callback);
  world_.getBroadphase()->rayTest(from, to, walk);
  if (!callback.hasHit())
    return nullptr;
  const btRigidBody* ground = btRigidBody::upcast(callback.m_collisionObject);
  if (ground == nullptr)
    return nullptr;
  result.m_hitPointInWorld = callback.m_hitPointWorld;
  result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
  result.m_distFraction = callback.m_closestHitFraction;
  // Bullet's vehicle wants the ground body back through a void pointer and only reads it.
  return const_cast<btRigidBody*>(ground);
}

}  // namespace physics_impl

void PhysicsWorld::Impl::BuildVehicle(BodyEntry& entry) {
  const RaycastVehicleSetup& setup = entry.vehicle_order->setup;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = Finite(setup.suspension_stiffness);
  tuning.m_suspensionDamping = Finite(setup.suspension_relaxation);
  tuning.m_suspensionCompression = Finite(setup.suspension_compression);
  tuning.m_frictionSlip = Finite(setup.friction_slip);
  tuning.m_maxSuspensionForce = kMaxSuspensionForce;
  const float rest = Size(setup.suspension_rest_length);
  tuning.m_maxSuspensionTravelCm = rest * 100.0f;

  entry.raycaster = std::make_unique<GroundRaycaster>(*world, *entry.body);
  entry.vehicle =
      std::make_unique<btRaycastVehicle>(tuning, entry.body.get(), entry.raycaster.get());
  entry.vehicle->setCoordinateSystem(0, 1, 2);
  // A parked car must still answer the throttle.
  entry.body->setActivationState(DISABLE_DEACTIVATION);
  const btVector3 down(0.0f, -1.0f, 0.0f);
  const btVector3 axle(-1.0f, 0.0f, 0.0f);  // makes +Z the rolling direction
  // Bullet's wheels are fixed in the body's frame, whose origin is the centre of mass.
  const btTransform to_body = entry.mass_offset.inverse();
  for (const RaycastWheelSetup& wheel : setup.wheels) {
    btWheelInfo& info = entry.vehicle->addWheel(to_body(ToBt(wheel.connection)), down, axle,
                                                rest, Size(wheel.radius), tuning, wheel.steers);
    info.m_rollInfluence = Finite(setup.roll_influence);
  }
  entry.vehicle->resetSuspension();
  world->addAction(entry.vehicle.get());
}

void PhysicsWorld::Impl::RemoveVehicle(BodyEntry& entry) {
  if (!entry.vehicle)
    return;
  world->removeAction(entry.vehicle.get());
  entry.vehicle.reset();
  entry.raycaster.reset();
}

void PhysicsWorld::Impl::ApplyAntiRoll(BodyEntry& entry) {
  const float stiffness = std::max(Finite(entry.vehicle_order->setup.anti_roll), 0.0f);
  btRaycastVehicle& vehicle = *entry.vehicle;
  if (stiffness <= 0.0f)
    return;
  btRigidBody& body = *entry.body;
  const float mass = body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 0.0f;
  const btVector3 up = body.getWorldTransform().getBasis() * btVector3(0.0f, 1.0f, 0.0f);
  // Axles are found in the car's own frame (the wheels as set up), not against the centre of mass.
  const std::vector<RaycastWheelSetup>& wheels = entry.vehicle_order->setup.wheels;
  const int count = std::min(vehicle.getNumWheels(), static_cast<int>(wheels.size()));
  const auto at = [&](int i) { return wheels[static_cast<std::size_t>(i)].connection; };
  // By the suspension lengths of the last step; a wheel in the air is fully extended. The side
  // pressed in further is held up, the other pulled down.
  for (int left = 0; left < count; ++left) {
    const btWheelInfo& a = vehicle.getWheelInfo(left);
    if (!(at(left).x > 0.0f))
      continue;
    for (int right = 0; right < count; ++right) {
      const btWheelInfo& b = vehicle.getWheelInfo(right);
      if (!(at(right).x < 0.0f) || std::fabs(at(right).z - at(left).z) > 0.1f)
        continue;
      const auto travel = [](const btWheelInfo& w) {
        return w.m_raycastInfo.m_isInContact
                   ? w.m_suspensionRestLength1 - w.m_raycastInfo.m_suspensionLength
                   : 0.0f;
      };
      const float force = stiffness * mass * (travel(a) - travel(b));
      const btVector3 centre = body.getCenterOfMassPosition();
      // A wheel in the air hangs on its stop, so the bar pulls that side down all the same: the
      // two forces turn the body and never lift it.
      body.applyForce(up * force, a.m_raycastInfo.m_hardPointWS - centre);
      body.applyForce(-up * force, b.m_raycastInfo.m_hardPointWS - centre);
      break;
    }
  }
}

void PhysicsWorld::Impl::ApplyControls(BodyEntry& entry) {
  std::vector<RaycastWheelControl> controls;
  if (entry.vehicle_order->controls)
    controls = entry.vehicle_order->controls();
  btRaycastVehicle& vehicle = *entry.vehicle;
  for (int i = 0; i < vehicle.getNumWheels(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    const RaycastWheelControl control =
        index < controls.size() ? controls[index] : RaycastWheelControl{};
    vehicle.applyEngineForce(Finite(control.engine_force), i);
    // Bullet's brake is an impulse per step.
    const float brake = std::max(Finite(control.brake_force), 0.0f);
    vehicle.setBrake(brake * static_cast<float>(kStep), i);
    vehicle.setSteeringValue(Finite(control.steering), i);
  }
  ApplyAntiRoll(entry);
  // Drag and rolling resistance as a force through the centre of mass (cleared after the step).
  const RaycastVehicleSetup& setup = entry.vehicle_order->setup;
  btRigidBody& body = *entry.body;
  const btVector3 velocity = body.getLinearVelocity();
  const float speed = velocity.length();
  if (speed > 1e-4f) {
    int on_ground = 0;
    for (int i = 0; i < vehicle.getNumWheels(); ++i)
      on_ground += vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    const float share =
        vehicle.getNumWheels() > 0 ? static_cast<float>(on_ground) / static_cast<float>(vehicle.getNumWheels()) : 0.0f;
    const float rolling =
        std::max(Finite(setup.rolling_resistance), 0.0f) * share * std::min(speed / 0.5f, 1.0f);
    const float resist = std::max(Finite(setup.drag), 0.0f) * speed * speed + rolling;
    body.applyCentralForce(-velocity / speed * resist);
  }
}

void PhysicsWorld::AttachVehicle(SceneObject& object, RaycastVehicleSetup setup,
                                 VehicleControls controls) {
  BodyEntry& entry = impl_->BodyOf(object);
  entry.vehicle_order = VehicleOrder{std::move(setup), std::move(controls)};
  impl_->Invalidate(entry);
}

void PhysicsWorld::DetachVehicle(SceneObject& object) {
  BodyEntry* entry = impl_->FindBody(object);
  if (entry == nullptr || !entry->vehicle_order)
    return;
  entry->vehicle_order.reset();
  impl_->RemoveVehicle(*entry);
  impl_->DropIfUnused(*entry);
}

std::vector<RaycastWheelState> PhysicsWorld::VehicleWheels(const SceneObject& object) const {
  std::vector<RaycastWheelState> wheels;
  const BodyEntry* entry = impl_->FindBody(object);
  if (entry == nullptr || !entry->vehicle)
    return wheels;
  for (int i = 0; i < entry->vehicle->getNumWheels(); ++i) {
    const btWheelInfo& info = entry->vehicle->getWheelInfo(i);
    RaycastWheelState state;
    state.on_ground = info.m_raycastInfo.m_isInContact;
    state.suspension_length = info.m_raycastInfo.m_suspensionLength;
    state.contact_point = ToGlm(info.m_raycastInfo.m_contactPointWS);
    // Bullet turns a wheel by -m_rotation about its axle, which is -X here.
    state.rotation = info.m_rotation;
    state.steering = info.m_steering;
    state.grip = info.m_skidInfo;
    wheels.push_back(state);
  }
  return wheels;
}

}  // namespace vd
