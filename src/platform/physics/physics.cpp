// The physics components. They only join and leave the world; the world (physics_world_impl.h names
// its files) does the rest.
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/vehicle.h"

namespace vd {

// Bounds that only touch count as overlapping: x ranges 0 to 1 and 1 to 2 pass both x tests. The
// boxes must meet on all three axes, so a gap on one is enough to fail.
bool Bounds::Overlaps(const Bounds& other) const {
  return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y &&
         other.min.y <= max.y && min.z <= other.max.z && other.min.z <= max.z;
}

// Points on a face, edge or corner are inside, as in Overlaps.
bool Bounds::Contains(glm::vec3 point) const {
  return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y &&
         min.z <= point.z && point.z <= max.z;
}

// --- colliders ---

glm::vec3 Collider::WorldCenter() const {
  // The w of 1 lets the matrix's translation apply; with 0 only rotation and scale would.
  return glm::vec3(object().world_matrix() * glm::vec4(center, 1.0f));
}

// Boxes the eight transformed corners of the local box, not the shape itself, so the result can be
// loose: a sphere of radius 0.5 whose object is turned 45 degrees about Y reaches about 0.71 along
// X and Z.
Bounds Collider::WorldBounds() const {
  const glm::mat4 world = object().world_matrix();
  const glm::vec3 half = LocalHalfExtents();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first corner sets both ends.
  Bounds bounds{glm::vec3(kInf), glm::vec3(-kInf)};
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the index picks a side of one axis: corner 5 (binary 101) is +x, -y, +z.
    const glm::vec3 sign((corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                         (corner & 4) != 0 ? 1.0f : -1.0f);
    const glm::vec3 p = glm::vec3(world * glm::vec4(center + half * sign, 1.0f));
    bounds.min = glm::min(bounds.min, p);
    bounds.max = glm::max(bounds.max, p);
  }
  return bounds;
}

void Collider::OnShown() {
  engine().Service<PhysicsWorld>().Join(*this);
}

void Collider::OnHidden() {
  if (!joined_)
    return;
  // The world may already be gone by now, and then there is nothing to leave.
  if (PhysicsWorld* world = engine().FindService<PhysicsWorld>())
    world->Leave(*this);
}

// Does nothing for a collider that is not in the world, through the joined_ test in OnHidden.
void Collider::OnDestroyed() {
  OnHidden();
}

glm::vec3 BoxCollider::LocalHalfExtents() const {
  return glm::abs(size) * 0.5f;
}

void BoxCollider::Describe(Describer<BoxCollider>& d) {
  d.name("BoxCollider");
  DescribeCollider(d);
  d.field("size", &BoxCollider::size);
}

glm::vec3 SphereCollider::LocalHalfExtents() const {
  return glm::vec3(std::fabs(radius));
}

void SphereCollider::Describe(Describer<SphereCollider>& d) {
  d.name("SphereCollider");
  DescribeCollider(d);
  d.field("radius", &SphereCollider::radius);
}

// Callers must test for null; the returned pointer shares ownership, so the asset stays alive
// while they use it.
std::shared_ptr<const ModelAsset> MeshCollider::Source() const {
  if (generated != nullptr)
    return generated;
  return engine().Service<ModelLibrary>().Read(model).model;
}

// Symmetric about the origin, as WorldBounds needs: points with x from 2 to 6 give a half extent
// of 6, not 2. Without a readable mesh it is zero. The triangles are collected anew on each call,
// so it is costly on large meshes.
glm::vec3 MeshCollider::LocalHalfExtents() const {
  glm::vec3 half(0.0f);
  ModelTriangles triangles;
  if (auto asset = Source();
      asset != nullptr && CollectTriangles(*asset, mesh, triangles)) {
    for (const glm::vec3& p : triangles.positions)
      half = glm::max(half, glm::abs(p));
  }
  return half;
}

void MeshCollider::Describe(Describer<MeshCollider>& d) {
  d.name("MeshCollider");
  DescribeCollider(d);
  d.field("model", &MeshCollider::model)
      .field("mesh", &MeshCollider::mesh)
      .field("convex", &MeshCollider::convex)
      .field("clearance", &MeshCollider::clearance)
      .check([](const MeshCollider& c, CheckReport& report) {
        const ModelAsset* asset = CheckedModel(c, c.model, report.Label(&c.model), report);
        // An empty name means every mesh, so there is nothing to look up.
        if (asset != nullptr && !c.mesh.empty() && asset->FindMesh(c.mesh) < 0)
          report.Error(c.object(), report.Label(&c.mesh),
                       c.model.file + " has no mesh \"" + c.mesh + "\"");
      });
}

// Samples sit at cell corners, so 5 columns 2 m apart span 4 gaps, 8 m, and give 4. Y takes the
// larger height magnitude, as the box is centred on the origin: heights from -3 to 10 give 10.
glm::vec3 HeightfieldCollider::LocalHalfExtents() const {
  if (grid == nullptr || grid->columns < 2 || grid->rows < 2)
    return glm::vec3(0.0f);
  return glm::vec3(grid->spacing.x * static_cast<float>(grid->columns - 1) * 0.5f,
                   std::max(std::fabs(grid->min_height), std::fabs(grid->max_height)),
                   grid->spacing.y * static_cast<float>(grid->rows - 1) * 0.5f);
}

void HeightfieldCollider::Describe(Describer<HeightfieldCollider>& d) {
  d.name("HeightfieldCollider");
}

// Never shorter than the radius: radius 0.5 with height 0.6 gives 0.5 on all axes, a sphere's box.
glm::vec3 CapsuleCollider::LocalHalfExtents() const {
  const float r = std::fabs(radius);
  return glm::vec3(r, std::max(r, std::fabs(height) * 0.5f), r);
}

void CapsuleCollider::Describe(Describer<CapsuleCollider>& d) {
  d.name("CapsuleCollider");
  DescribeCollider(d);
  d.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

// --- rigid bodies ---

bool RigidBody::dynamic() const {
  // The finite test also turns away an infinite mass, which passes the one above 0.
  return !isKinematic && mass > 0.0f && std::isfinite(mass);
}

void RigidBody::SetVelocity(glm::vec3 velocity) {
  if (!dynamic())
    return;
  // Stored before the joined_ test, so a velocity set while the body is hidden is kept.
  velocity_ = velocity;
  if (!joined_)
    return;
  if (PhysicsWorld* world = engine().FindService<PhysicsWorld>())
    world->PushVelocity(*this);
}

void RigidBody::SetAngularVelocity(glm::vec3 velocity) {
  if (!dynamic())
    return;
  angular_velocity_ = velocity;
  if (!joined_)
    return;
  // PushVelocity takes the body, not a value, so the new velocity must be stored first.
  if (PhysicsWorld* world = engine().FindService<PhysicsWorld>())
    world->PushVelocity(*this);
}

void RigidBody::OnShown() {
  engine().Service<PhysicsWorld>().Join(*this);
}

void RigidBody::OnHidden() {
  if (!joined_)
    return;
  if (PhysicsWorld* world = engine().FindService<PhysicsWorld>())
    world->Leave(*this);
}

void RigidBody::OnDestroyed() {
  OnHidden();
}

void RigidBody::Describe(Describer<RigidBody>& d) {
  d.name("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("centerOfMass", &RigidBody::centerOfMass)
      .field("useGravity", &RigidBody::useGravity)
      .field("isKinematic", &RigidBody::isKinematic)
      .op("ZeroVelocity", &RigidBody::ZeroVelocity)
      .op("ZeroAngularVelocity", &RigidBody::ZeroAngularVelocity);
}

// HeightfieldCollider is left out because its grid comes from code, so content cannot name it.
void RegisterPhysicsTypes() {
  TypeRegistry& registry = TypeRegistry::Global();
  registry.Register<BoxCollider>();
  registry.Register<MeshCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<RigidBody>();
  registry.Register<VehicleController>();
}

}  // namespace vd
