// map/: a top-down picture of part of the world, as a level's map and a minimap draw it. Seen from
// above, +Z (forward) is up the picture and +X (an object's left) is to the left; a pixel covers
// 1 / pixels_per_metre metres either way. The shapes are filled in the order drawn, each over the
// last, with no blending.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/ui/ui.h"

namespace vd {

class BoxCollider;
class Road;

class MapImage {
 public:
  // Covers the ground from `min` to `max` (x and z, metres), filled with `background`.
  MapImage(glm::vec2 min, glm::vec2 max, float pixels_per_metre, Color background);

  int width() const { return width_; }
  int height() const { return height_; }
  float pixels_per_metre() const { return scale_; }
  // Where a world point falls, in pixels from the picture's top-left corner (not rounded); it may
  // lie outside the picture.
  glm::vec2 ToPixels(glm::vec3 world) const;
  // The pixel (column, row) a world point falls in; it may lie outside the picture.
  glm::ivec2 PixelOf(glm::vec3 world) const;
  // The colour at a pixel, as 0..255 per channel; black outside the picture.
  glm::ivec3 At(int column, int row) const;
  glm::ivec3 At(glm::vec3 world) const { const glm::ivec2 p = PixelOf(world); return At(p.x, p.y); }
  const std::vector<std::uint8_t>& rgb() const { return rgb_; }

  // The convex quadrilateral a, b, c, d (in order round it), seen from above.
  void FillQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Color color);
  // A disc of `radius` metres, at least `least_pixels` pixels across so that it shows when small.
  void FillDisc(glm::vec3 centre, float radius, Color color, float least_pixels = 5.0f);
  // A line `width` metres wide (at least a pixel).
  void DrawLine(glm::vec3 from, glm::vec3 to, float width, Color color);
  // A road's surface, kerb to kerb, with its centre line; nothing for a road not built.
  void DrawRoad(const Road& road, Color surface, Color line);
  // A box collider's footprint as it stands in the world.
  void DrawBox(const BoxCollider& box, Color color);

  // As a PNG file; false with the reason when it cannot be written.
  bool WritePng(const std::filesystem::path& file, std::string& why) const;

 private:
  void Set(int column, int row, Color color);

  glm::vec2 min_;
  glm::vec2 max_;
  float scale_;
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

// Widens min and max (x and z) to the ground a road covers, kerbs included.
void GrowByRoad(const Road& road, glm::vec2& min, glm::vec2& max);
// The same for a box collider.
void GrowByBox(const BoxCollider& box, glm::vec2& min, glm::vec2& max);

}  // namespace vd
