// What a view or a shadow map can see, so that the renderer draws nothing outside it: a bounding
// sphere of each drawn shape, carried to the world by its placement, tested against the six
// planes of a projection's box. Header only: the window's module draws with it, the tests link
// the headless platform.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace vd {

struct BoundingSphere {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;

  // Around `count` points `stride` floats apart (x, y, z first); a point at the origin for none.
  static BoundingSphere Around(const float* points, std::size_t count, std::size_t stride);
  // Where the sphere lies once placed by `model` (scaled by its largest axis: a sphere still holds
  // the shape under a scale that is not the same on every axis).
  BoundingSphere Placed(const glm::mat4& model) const;
};

class Frustum {
 public:
  // The box of clip space seen through `view_projection`, a perspective or an orthographic one.
  explicit Frustum(const glm::mat4& view_projection);
  // False only when the whole sphere lies outside one of the planes.
  bool Sees(const BoundingSphere& sphere) const;

 private:
  std::array<glm::vec4, 6> planes_;  // normal towards the inside, and distance; normalised
};

inline BoundingSphere BoundingSphere::Around(const float* points, std::size_t count, std::size_t stride) {
  BoundingSphere out;
  if (count == 0)
    return out;
  glm::vec3 low(points[0], points[1], points[2]), high = low;
  for (std::size_t i = 1; i < count; ++i) {
    const glm::vec3 p(points[i * stride], points[i * stride + 1], points[i * stride + 2]);
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  out.centre = (low + high) * 0.5f;
  float far2 = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 p(points[i * stride], points[i * stride + 1], points[i * stride + 2]);
    const glm::vec3 d = p - out.centre;
    far2 = std::max(far2, d.x * d.x + d.y * d.y + d.z * d.z);
  }
  out.radius = std::sqrt(far2);
  return out;
}

inline BoundingSphere BoundingSphere::Placed(const glm::mat4& model) const {
  const auto length = [](const glm::vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
  const float scale = std::max({length(model[0]), length(model[1]), length(model[2])});
  return {glm::vec3(model * glm::vec4(centre, 1.0f)), radius * scale};
}

inline Frustum::Frustum(const glm::mat4& m) {
  // Each plane is the sum or difference of the last row and one other (the clip-space bounds
  // -w <= x, y, z <= w).
  const glm::vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                            {m[0][1], m[1][1], m[2][1], m[3][1]},
                            {m[0][2], m[1][2], m[2][2], m[3][2]},
                            {m[0][3], m[1][3], m[2][3], m[3][3]}};
  for (int axis = 0; axis < 3; ++axis) {
    planes_[static_cast<std::size_t>(2 * axis)] = row[3] + row[axis];
    planes_[static_cast<std::size_t>(2 * axis + 1)] = row[3] - row[axis];
  }
  for (glm::vec4& p : planes_) {
    const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (n > 0.0f)
      p /= n;
  }
}

inline bool Frustum::Sees(const BoundingSphere& s) const {
  for (const glm::vec4& p : planes_) {
    if (p.x * s.centre.x + p.y * s.centre.y + p.z * s.centre.z + p.w < -s.radius)
      return false;
  }
  return true;
}

}  // namespace vd
