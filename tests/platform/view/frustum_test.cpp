/*
 * Checks which spheres a view frustum counts as seen, and that a bounding sphere still holds its
 * points after being placed. One table test builds a Frustum from a perspective or an orthographic
 * matrix and asks Sees about spheres inside, outside and across its planes. The other goes from
 * raw vertex floats to a local sphere, then through a model matrix to a placed one. The two tests
 * share no changing state.
 */
#include "platform/view/frustum.h"

#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace vd {
namespace {

// A camera at the origin looking down -Z with a 60° view, 16:9, from 0.1 to 100 m; and a shadow
// map's box, 20 m a side from a sun overhead, 50 m deep from 10 m up.
const glm::mat4 kCamera = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
// The view runs straight down, so +Y would be parallel to it and can't be the up vector. The box
// spans world y from 10 down to -40.
const glm::mat4 kSunBox = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 50.0f) *
                          glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, -1));

struct Case {
  const char* what;
  const glm::mat4* view;
  glm::vec3 centre;
  float radius;
  bool seen;
};

TEST(FrustumTest, SeesWhatCrossesTheBoxAndNothingWhollyOutside) {
  // At 10 m ahead the view reaches about 5.77 m up and down. The sphere at y -7 is about 1.06 m
  // from the slanted lower plane, just over its radius.
  const std::vector<Case> cases = {
      {"straight ahead", &kCamera, {0, 0, -10}, 0.5f, true},
      {"behind the eye", &kCamera, {0, 0, 10}, 0.5f, false},
      {"behind, reaching forward past the eye", &kCamera, {0, 0, 0.5f}, 1.0f, true},
      {"beyond the far plane", &kCamera, {0, 0, -102}, 1.0f, false},
      {"beyond the far plane, reaching back into it", &kCamera, {0, 0, -100.5f}, 1.0f, true},
      {"right of the view", &kCamera, {40, 0, -10}, 1.0f, false},
      {"left of the view, its edge inside", &kCamera, {-11.5f, 0, -10}, 2.0f, true},
      {"above the view", &kCamera, {0, 30, -10}, 1.0f, false},
      {"below, just out", &kCamera, {0, -7.0f, -10}, 1.0f, false},
      {"under the sun", &kSunBox, {3, 0, 3}, 1.0f, true},
      {"beside the map", &kSunBox, {15, 0, 0}, 1.0f, false},
      {"beside the map, reaching in", &kSunBox, {10.5f, 0, 0}, 1.0f, true},
      {"below the map's depth", &kSunBox, {0, -45, 0}, 1.0f, false},
      {"above the sun's eye", &kSunBox, {0, 12, 0}, 1.0f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Frustum(*c.view).Sees({c.centre, c.radius}), c.seen) << c.what;
}

TEST(FrustumTest, ASphereHoldsItsPointsWhereverTheyArePlaced) {
  // A box 2 × 1 × 4 off the origin, placed turned, moved and stretched.
  std::vector<float> corners;
  for (float x : {1.0f, 3.0f})
    for (float y : {0.0f, 1.0f})
      for (float z : {-2.0f, 2.0f})
        corners.insert(corners.end(), {x, y, z, 9.0f});  // a fourth float each, not a position
  const BoundingSphere local = BoundingSphere::Around(corners.data(), 8, 4);
  EXPECT_NEAR(local.centre.x, 2.0f, 1e-6f);
  EXPECT_NEAR(local.centre.y, 0.5f, 1e-6f);
  EXPECT_NEAR(local.centre.z, 0.0f, 1e-6f);
  EXPECT_NEAR(local.radius, 2.2913f, 1e-3f);  // half the diagonal
  // Each glm call multiplies on the right, so points are stretched first, then turned, then moved.
  glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(5, -1, 7));
  model = glm::rotate(model, glm::radians(40.0f), glm::vec3(0, 1, 0));
  model = glm::scale(model, glm::vec3(1.0f, 3.0f, 0.5f));
  const BoundingSphere placed = local.Placed(model);
  for (std::size_t i = 0; i < 8; ++i) {
    const glm::vec3 p(model * glm::vec4(corners[i * 4], corners[i * 4 + 1], corners[i * 4 + 2], 1));
    EXPECT_LE(glm::length(p - placed.centre), placed.radius + 1e-4f) << "corner " << i;
  }
  // The largest stretch sets the radius: 2.2913 times 3 is about 6.874.
  EXPECT_NEAR(placed.radius, local.radius * 3.0f, 1e-4f);
}

}  // namespace
}  // namespace vd
