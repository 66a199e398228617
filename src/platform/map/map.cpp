/*
 * Draws a top-down map into an RGB buffer, looking along the world's Y axis. The GrowBy functions
 * widen a pair of corners around roads and boxes; a MapImage built from such corners fixes its
 * scale once, and each shape is then turned into pixels through ToPixels. Lines, roads and boxes
 * all come down to FillQuad. Nothing is blended, so later shapes cover earlier ones.
 */
#include "platform/map/map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <stb_image_write.h>

#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"

namespace vd {
namespace {

constexpr int kLongestSide = 4096;  // pixels: a map larger than this is drawn coarser

std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Its sign tells on which side of a the vector b lies, and it is 0 when they are parallel.
float Cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// The corners of a box collider's footprint, in the world, in order round it.
std::array<glm::vec3, 4> Footprint(const BoxCollider& box) {
  const glm::mat4 world = box.object().world_matrix();
  const glm::vec3 h = glm::abs(box.size) * 0.5f;
  std::array<glm::vec3, 4> corners;
  // The corners go round the rectangle instead of crossing over, as FillQuad needs. They are taken
  // at the height of the box's centre.
  const float xs[4] = {-h.x, h.x, h.x, -h.x};
  const float zs[4] = {-h.z, -h.z, h.z, h.z};
  for (int i = 0; i < 4; ++i)
    corners[static_cast<std::size_t>(i)] =
        glm::vec3(world * glm::vec4(box.center + glm::vec3(xs[i], 0.0f, zs[i]), 1.0f));
  return corners;
}

// Only widens the corners, so the caller has to give them starting values. The y of min and max
// holds the world's Z.
void Grow(glm::vec3 point, float radius, glm::vec2& min, glm::vec2& max) {
  min = glm::min(min, glm::vec2(point.x - radius, point.z - radius));
  max = glm::max(max, glm::vec2(point.x + radius, point.z + radius));
}

}  // namespace

MapImage::MapImage(glm::vec2 min, glm::vec2 max, float pixels_per_metre, Color background)
    : min_(glm::min(min, max)), max_(glm::max(min, max)), scale_(pixels_per_metre) {
  const glm::vec2 extent = glm::max(max_ - min_, glm::vec2(1.0f));
  // Written as a negation so that NaN is caught along with zero and negative scales.
  if (!(scale_ > 0.0f))
    scale_ = 1.0f;
  // Lowers the scale for a large area: 8192 by 1000 metres at 1 pixel per metre becomes 0.5, a
  // picture of 4096 by 500.
  scale_ = std::min(scale_, static_cast<float>(kLongestSide) / std::max(extent.x, extent.y));
  width_ = std::max(1, static_cast<int>(std::ceil(extent.x * scale_)));
  height_ = std::max(1, static_cast<int>(std::ceil(extent.y * scale_)));
  rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  for (int row = 0; row < height_; ++row) {
    for (int column = 0; column < width_; ++column)
      Set(column, row, background);
  }
}

// The corner with the largest X and Z lands on pixel (0, 0). With that corner at (100, 50) and a
// scale of 2, the point X 90, Z 40 lands on (20, 20).
glm::vec2 MapImage::ToPixels(glm::vec3 world) const {
  // +X to the left and +Z up the picture.
  return {(max_.x - world.x) * scale_, (max_.y - world.z) * scale_};
}

glm::ivec2 MapImage::PixelOf(glm::vec3 world) const {
  const glm::vec2 p = ToPixels(world);
  // Floor, not a plain cast: -0.5 must become -1, outside the picture, and not 0.
  return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

// Outside the picture the answer is black, the same as for a black pixel.
glm::ivec3 MapImage::At(int column, int row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_)
    return glm::ivec3(0);
  const std::size_t i =
      (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
       static_cast<std::size_t>(column)) * 3;
  return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// Pixels outside are ignored, which lets FillDisc run over the edge without clipping. The colour's
// alpha is not used.
void MapImage::Set(int column, int row, Color color) {
  if (column < 0 || row < 0 || column >= width_ || row >= height_)
    return;
  const std::size_t i =
      (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
       static_cast<std::size_t>(column)) * 3;
  rgb_[i] = Channel(color.r);
  rgb_[i + 1] = Channel(color.g);
  rgb_[i + 2] = Channel(color.b);
}

// The corners must go round a convex shape in order, in either direction. The search is limited to
// their bounding box, cut to the picture.
void MapImage::FillQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Color color) {
  const std::array<glm::vec2, 4> p = {ToPixels(a), ToPixels(b), ToPixels(c), ToPixels(d)};
  glm::vec2 lo = p[0], hi = p[0];
  for (const glm::vec2 q : p) {
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  const int c0 = std::max(0, static_cast<int>(std::floor(lo.x)));
  const int c1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x)));
  const int r0 = std::max(0, static_cast<int>(std::floor(lo.y)));
  const int r1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y)));
  for (int row = r0; row <= r1; ++row) {
    for (int column = c0; column <= c1; ++column) {
      const glm::vec2 centre(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
      // Inside when on the same side of every edge (either winding).
      bool positive = false, negative = false;
      for (std::size_t i = 0; i < 4; ++i) {
        const float side = Cross(p[(i + 1) % 4] - p[i], centre - p[i]);
        positive = positive || side > 0.0f;
        negative = negative || side < 0.0f;
      }
      // A centre exactly on an edge gives 0, which counts for neither side and so as inside; quads
      // that share an edge leave no gap between them.
      if (!(positive && negative))
        Set(column, row, color);
    }
  }
}

void MapImage::FillDisc(glm::vec3 centre, float radius, Color color, float least_pixels) {
  const glm::vec2 c = ToPixels(centre);
  // least_pixels is a diameter, which keeps small discs visible: a radius of 0.2 metres at scale 1
  // with a least size of 3 is drawn with a radius of 1.5 pixels.
  const float r = std::max(radius * scale_, 0.5f * least_pixels);
  for (int row = static_cast<int>(std::floor(c.y - r)); row <= static_cast<int>(std::ceil(c.y + r));
       ++row) {
    for (int column = static_cast<int>(std::floor(c.x - r));
         column <= static_cast<int>(std::ceil(c.x + r)); ++column) {
      const glm::vec2 at(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
      if (glm::distance(at, c) <= r)
        Set(column, row, color);
    }
  }
}

void MapImage::DrawLine(glm::vec3 from, glm::vec3 to, float width, Color color) {
  glm::vec3 along = to - from;
  // Height does not show on the map. A purely vertical line is left with no length and is skipped,
  // as it has no direction to normalize.
  along.y = 0.0f;
  if (glm::length(along) < 1e-6f)
    return;
  // Half a pixel in metres is the least half width: at a scale of 0.5 that is 1 metre, so the line
  // is at least 2 metres, or one pixel, wide.
  const float half = std::max(0.5f * width, 0.5f / scale_);
  const glm::vec3 across = glm::normalize(glm::vec3(-along.z, 0.0f, along.x)) * half;
  FillQuad(from + across, to + across, to - across, from - across, color);
}

void MapImage::DrawRoad(const Road& road, Color surface, Color line) {
  const RoadCurve* curve = road.curve();
  if (curve == nullptr)
    return;
  const auto& samples = curve->samples();
  std::vector<RoadFrame> frames;
  frames.reserve(samples.size());
  for (const RoadSample& sample : samples)
    frames.push_back(road.At(sample.frame.distance));
  // Starts at the second frame, since each quad joins a frame to the one before it.
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const RoadFrame& a = frames[i - 1];
    const RoadFrame& b = frames[i];
    // The surface includes the kerb on both sides: a width of 8 with kerbs of 0.3 reaches 4.3 to
    // either side of the middle.
    const float wa = 0.5f * a.width + road.kerbWidth;
    const float wb = 0.5f * b.width + road.kerbWidth;
    FillQuad(a.Offset(wa), b.Offset(wb), b.Offset(-wb), a.Offset(-wa), surface);
  }
  // A second pass, because surface quads drawn later would cover parts of the line.
  for (std::size_t i = 1; i < frames.size(); ++i)
    DrawLine(frames[i - 1].position, frames[i].position, 0.5f, line);
}

void MapImage::DrawBox(const BoxCollider& box, Color color) {
  const auto c = Footprint(box);
  FillQuad(c[0], c[1], c[2], c[3], color);
}

bool MapImage::WritePng(const std::filesystem::path& file, std::string& why) const {
  // The rows are packed without padding, so the stride is three bytes per pixel of width.
  if (stbi_write_png(file.string().c_str(), width_, height_, 3, rgb_.data(), width_ * 3) == 0) {
    why = "cannot write " + file.string();
    return false;
  }
  return true;
}

void GrowByRoad(const Road& road, glm::vec2& min, glm::vec2& max) {
  const RoadCurve* curve = road.curve();
  if (curve == nullptr)
    return;
  for (const RoadSample& sample : curve->samples()) {
    const RoadFrame frame = road.At(sample.frame.distance);
    // Grows by half the width plus the kerb in every direction, whichever way the road runs at
    // that point.
    Grow(frame.position, 0.5f * frame.width + road.kerbWidth, min, max);
  }
}

void GrowByBox(const BoxCollider& box, glm::vec2& min, glm::vec2& max) {
  for (const glm::vec3 corner : Footprint(box))
    Grow(corner, 0.0f, min, max);
}

}  // namespace vd
