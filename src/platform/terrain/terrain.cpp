/*
 * Turns a height image or seeded noise into a grid of ground heights, presses that grid down under
 * the roads of the scene, and makes from it a child object with a drawn mesh and a heightfield
 * collider. Build runs the steps in a fixed order: check the fields, fill the grid, level it under
 * each road, take its lowest and highest points, then make the geometry. The finished grid is
 * shared with the collider, and the height and kind queries read the same one, so they have no
 * answer until Build has succeeded. The mesh, the collider and the queries must split each cell
 * along the same diagonal, or they would disagree about the ground.
 */
#include "platform/terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <stb_image.h>

#include "platform/content/content.h"
#include "platform/content/content_files.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/road/road.h"

namespace vd {

namespace {

constexpr const char* kGeometry = "Terrain Geometry";
// A side of n samples makes n - 1 cells, so the largest grid is 4096 x 4096 cells. The limit holds
// for the resolution field and for both sides of a height image.
constexpr int kMaxSamples = 4097;  // a side
constexpr float kRoadSink = 0.05f;  // m the ground stays below a road's surface

// --- noise: value noise on an integer lattice, summed over octaves; the same on every machine ---

float Lattice(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so large products and negative coordinates give the
  // same hash everywhere; with signed integers the overflow would be undefined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits are kept because a float holds every 24-bit integer exactly. The result runs
  // from 0 to 1, both included.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff);
}

// Eases 0..1 onto 0..1 with no slope at either end, so neighbouring noise cells and road blends
// join without a crease. For example 0.25 gives 0.0625 * 2.5 = 0.15625. Callers pass t already
// within 0..1.
float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

// Blends the four lattice values around the point, first along x and then along y. The cell comes
// from floor rather than a plain cast, which would round negative coordinates towards zero and
// make the fractions negative.
float ValueNoise(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// 0..1: five octaves, each half the size and half the height of the one before.
float Hills(float x, float y, std::uint32_t seed) {
  // Each octave gets its own seed, so the layers do not repeat one pattern at different sizes.
  // Dividing by the summed amplitudes (1 + 0.5 + 0.25 + 0.125 + 0.0625 = 1.9375) brings the result
  // back to 0..1.
  float total = 0.0f, amplitude = 1.0f, norm = 0.0f, frequency = 1.0f;
  for (std::uint32_t octave = 0; octave < 5; ++octave) {
    total += amplitude * ValueNoise(x * frequency, y * frequency, seed + octave * 1013u);
    norm += amplitude;
    amplitude *= 0.5f;
    frequency *= 2.0f;
  }
  return total / norm;
}

bool Positive(float value) {
  return std::isfinite(value) && value > 0.0f;
}

// A field's fault other than the image's ("Terrain.field: why"), or "".
std::string FieldProblem(const Terrain& t) {
  // Checks run in order and the first fault found is the one returned. Positive also turns away
  // NaN and infinity, so the divisions by these fields later on have a usable divisor.
  if (!Positive(t.size.x) || !Positive(t.size.y))
    return "Terrain.size: must be above 0";
  if (!Positive(t.heightScale))
    return "Terrain.heightScale: must be above 0";
  if (!std::isfinite(t.blendWidth) || t.blendWidth < 0.0f)
    return "Terrain.blendWidth: must be at least 0";
  if (!Positive(t.textureSize))
    return "Terrain.textureSize: must be above 0";
  // These three need only be finite, since they are compared and never divided by. An extreme
  // value just switches a kind off: no ground triangle is steeper than 90 degrees, so a rockSlope
  // of 90 leaves rock to rockHeight alone.
  for (auto [value, name] : {std::pair{t.dirtSlope, "dirtSlope"}, std::pair{t.rockSlope, "rockSlope"},
                             std::pair{t.rockHeight, "rockHeight"}}) {
    if (!std::isfinite(value))
      return std::string("Terrain.") + name + ": is not a number";
  }
  // Resolution and noise period matter only when the heights come from noise; with an image its
  // own pixel size sets the grid. Two samples a side is the least that makes a cell, and the
  // spacing divides by the side less one.
  if (t.heightImage.empty()) {
    if (t.resolution < 2 || t.resolution > kMaxSamples)
      return "Terrain.resolution: must be 2 to " + std::to_string(kMaxSamples);
    if (!Positive(t.noisePeriod))
      return "Terrain.noisePeriod: must be above 0";
  }
  return {};
}

// The height image's samples, or its fault ("Terrain.heightImage: why").
HeightImage ReadHeightImage(const Terrain& t) {
  HeightImage image;
  const Content* content = t.engine().FindService<Content>();
  // A missing content service, a closed one and an unknown file all end as an empty path, and so
  // as the same message.
  const std::filesystem::path file =
      content != nullptr && content->is_open() ? content->AssetFile(t.heightImage) : std::filesystem::path{};
  if (file.empty()) {
    image.error = "Terrain.heightImage: " + t.heightImage.file + ": no such file in the content folder";
    return image;
  }
  const FileText bytes = ReadRegularFile(file, content_files::kMaxPictureFile);
  if (!bytes) {
    image.error = "Terrain.heightImage: " + t.heightImage.file + ": " + bytes.reason;
    return image;
  }
  image = DecodeHeightImage(*bytes.text);
  if (!image) {
    // The decoder knows neither the field nor the file, so its reason gets both put in front here.
    image.error = "Terrain.heightImage: " + t.heightImage.file + ": " + image.error;
  } else if (image.width < 2 || image.height < 2 || image.width > kMaxSamples ||
             image.height > kMaxSamples) {
    std::ostringstream text;
    text << "Terrain.heightImage: " << t.heightImage.file << ": is " << image.width << " x "
         << image.height << " pixels; a side must be 2 to " << kMaxSamples;
    image.error = text.str();
  }
  return image;
}

// The complete check, used when a scene is checked. Build does not call it: it runs FieldProblem
// and lets MakeHeights report image faults, so the image is decoded once.
std::string Problem(const Terrain& t) {
  if (std::string problem = FieldProblem(t); !problem.empty())
    return problem;
  if (!t.heightImage.empty())
    return ReadHeightImage(t).error;
  return {};
}

// Whether a material's picture is there for the window to draw (a missing one is logged); its
// bytes are read by the window alone, never by a headless run.
bool PictureThere(const Terrain& t, const AssetPath& path) {
  const Content* content = t.engine().FindService<Content>();
  if (content != nullptr && content->is_open() && !content->AssetFile(path).empty())
    return true;
  Log::Warning(t.object().path() + ": Terrain: cannot read the texture " + path.file);
  return false;
}

// Heights are stored row by row: in a grid of 5 columns, column 2 of row 3 is element 17. Nothing
// is checked here, so callers keep both numbers inside the grid.
float At(const HeightGrid& g, int column, int row) {
  return g.heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns) +
                   static_cast<std::size_t>(column)];
}

// A grid point in the terrain's own space, with the grid centred on the origin. With 5 columns 10
// m apart, column 0 lies at x = -20, column 2 at 0 and column 4 at 20. Rows run along z, whose
// step is spacing.y.
glm::vec3 Corner(const HeightGrid& g, int column, int row) {
  return {(static_cast<float>(column) - static_cast<float>(g.columns - 1) * 0.5f) * g.spacing.x,
          At(g, column, row),
          (static_cast<float>(row) - static_cast<float>(g.rows - 1) * 0.5f) * g.spacing.y};
}

// Needs at least one height, and must run after the last change to the grid, or the stored range
// goes stale.
void Range(HeightGrid& g) {
  const auto [low, high] = std::minmax_element(g.heights.begin(), g.heights.end());
  g.min_height = *low;
  g.max_height = *high;
}

// The kind of one whole triangle, from its slope and the mean height of its corners. Rock is
// tested first, so ground that is both steep and high is rock, never dirt. rockHeight is a share
// of heightScale: 0.8 with a scale of 50 makes everything above 40 m rock.
GroundKind Kind(const Terrain& t, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 cross = glm::cross(b - a, c - a);
  const float length = glm::length(cross);
  // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp. A
  // triangle without area counts as level.
  const float up = length > 0.0f ? std::clamp(cross.y / length, -1.0f, 1.0f) : 1.0f;
  const float slope = glm::degrees(std::acos(up));
  const float height = (a.y + b.y + c.y) / 3.0f;
  if (slope > t.rockSlope || height > t.rockHeight * t.heightScale)
    return GroundKind::Rock;
  if (slope > t.dirtSlope)
    return GroundKind::Dirt;
  return GroundKind::Grass;
}

// The cell's two triangles, as the collider makes them (HeightfieldCollider).
struct Cell {
  // Indexed by triangle, then corner, then column offset and row offset from the cell's first grid
  // point.
  int corners[2][3][2];
};
// The two triangles share the diagonal from (1, 0) to (0, 1), and their corner order makes the
// cross product in Kind point up. GridHeight and KindAt choose between them with fx + fz <= 1, so
// a change here needs the same change there.
constexpr Cell kCell{{{{0, 0}, {0, 1}, {1, 0}}, {{1, 0}, {0, 1}, {1, 1}}}};

}  // namespace

// Gives one value in 0..1 per pixel, row by row, whatever the file's depth or channel count, since
// a single channel is asked for. On failure the error holds the reason without naming a field or
// file.
HeightImage DecodeHeightImage(std::string_view bytes) {
  HeightImage image;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The image library takes the length as an int, so a longer buffer is cut to the largest int
  // instead of turning negative.
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
  int w = 0, h = 0, channels = 0;
  // Images with 16 bits are read as such to keep their fine steps. Over a heightScale of 51 m an
  // 8-bit image can only step by 0.2 m, a 16-bit one by less than a millimetre.
  if (stbi_is_16_bit_from_memory(data, size) != 0) {
    if (stbi_us* pixels = stbi_load_16_from_memory(data, size, &w, &h, &channels, 1)) {
      image.values.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (std::size_t i = 0; i < image.values.size(); ++i)
        image.values[i] = static_cast<float>(pixels[i]) / 65535.0f;
      stbi_image_free(pixels);
    }
  } else if (stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 1)) {
    image.values.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < image.values.size(); ++i)
      image.values[i] = static_cast<float>(pixels[i]) / 255.0f;
    stbi_image_free(pixels);
  }
  // Values are filled only after a successful load, so an empty list stands for failure on either
  // branch.
  if (image.values.empty()) {
    const char* reason = stbi_failure_reason();
    image.error = std::string("is not an image (") + (reason != nullptr ? reason : "unknown") + ")";
    return image;
  }
  image.width = w;
  image.height = h;
  return image;
}

// The height of the triangle under a point in the terrain's own space, or nothing outside the
// grid. It first undoes Corner's centring to get a position counted in cells.
std::optional<float> GridHeight(const HeightGrid& g, float x, float z) {
  if (g.columns < 2 || g.rows < 2)
    return std::nullopt;
  const float gx = x / g.spacing.x + static_cast<float>(g.columns - 1) * 0.5f;
  const float gz = z / g.spacing.y + static_cast<float>(g.rows - 1) * 0.5f;
  // Written as a negated test so that NaN, which fails every comparison, also counts as outside.
  if (!(gx >= 0.0f && gz >= 0.0f && gx <= static_cast<float>(g.columns - 1) &&
        gz <= static_cast<float>(g.rows - 1)))
    return std::nullopt;
  // A point exactly on the far edge belongs to the last cell with a fraction of 1: with 5 columns,
  // gx = 4 gives c = 3 and fx = 1. Without the limit the lookup would go past the grid.
  const int c = std::min(static_cast<int>(gx), g.columns - 2);
  const int r = std::min(static_cast<int>(gz), g.rows - 2);
  const float fx = gx - static_cast<float>(c), fz = gz - static_cast<float>(r);
  // Split along the diagonal from (c + 1, r) to (c, r + 1).
  if (fx + fz <= 1.0f) {
    // The plane through three corners, measured from the first. With heights 2 here, 4 one column
    // on and 3 one row on, fx = 0.25 and fz = 0.5 give 2 + 0.5 + 0.5 = 3.
    const float h00 = At(g, c, r);
    return h00 + fx * (At(g, c + 1, r) - h00) + fz * (At(g, c, r + 1) - h00);
  }
  // The other triangle is measured from the opposite corner, so the fractions are counted back
  // from 1. On the diagonal both formulas give the same height.
  const float h11 = At(g, c + 1, r + 1);
  return h11 + (1.0f - fx) * (At(g, c, r + 1) - h11) + (1.0f - fz) * (At(g, c + 1, r) - h11);
}

// The ground before any road touches it. Returns null with `error` set when the image cannot be
// used; the noise branch cannot fail, but relies on FieldProblem having passed the fields.
std::shared_ptr<HeightGrid> Terrain::MakeHeights(std::string& error) const {
  auto grid = std::make_shared<HeightGrid>();
  if (!heightImage.empty()) {
    HeightImage image = ReadHeightImage(*this);
    if (!image) {
      error = image.error;
      return nullptr;
    }
    // The image decides the number of samples, and the terrain's size only how far apart they lie.
    grid->columns = image.width;
    grid->rows = image.height;
    grid->heights = std::move(image.values);
    for (float& h : grid->heights)
      h *= heightScale;
  } else {
    grid->columns = grid->rows = resolution;
    grid->heights.resize(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution));
    const auto noise_seed = static_cast<std::uint32_t>(seed);
    for (int r = 0; r < resolution; ++r) {
      for (int c = 0; c < resolution; ++c) {
        // Noise is sampled by distance in metres, not by sample number, so another resolution
        // shows the same hills in finer or coarser steps. With a size of 200, a resolution of 101
        // and a period of 50, column 50 is at 100 m and noise coordinate 2.
        const float x = size.x * static_cast<float>(c) / static_cast<float>(resolution - 1);
        const float z = size.y * static_cast<float>(r) / static_cast<float>(resolution - 1);
        grid->heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(resolution) +
                      static_cast<std::size_t>(c)] =
            heightScale * Hills(x / noisePeriod, z / noisePeriod, noise_seed);
      }
    }
  }
  // There is one gap fewer than there are samples: 200 m over 101 columns is 2 m.
  grid->spacing = glm::vec2(size.x / static_cast<float>(grid->columns - 1),
                            size.y / static_cast<float>(grid->rows - 1));
  return grid;
}

// Each grid point near the road takes the height of the road's surface beside it (kerbs and walls
// included, a little below it, held level a cell past its edge), blending back to its own height
// over blendWidth; a point near several pieces of road follows the nearest.
void Terrain::LevelUnder(HeightGrid& g, const Road& road) const {
  // A road without a curve leaves the ground as it is.
  const RoadCurve* curve = road.curve();
  if (curve == nullptr)
    return;
  // Road samples are in the road's space and the grid is in the terrain's, so everything is
  // brought into the latter. The 3 x 3 part below turns directions without moving them.
  const glm::mat4 to_local = glm::inverse(object().world_matrix()) * road.object().world_matrix();
  const glm::mat3 turn(to_local);
  struct Piece {
    glm::vec3 centre;
    glm::vec3 left;
    float inner;  // m across the ground, centre to the edge of what the road stands on
    glm::vec3 left_edge;  // the surface's edges
    glm::vec3 right_edge;
  };
  std::vector<Piece> pieces;
  // One width serves both sides, so a wall on either side widens the levelled strip on both.
  const float extra = road.kerbWidth + ((road.leftWall || road.rightWall) ? road.wallThickness : 0.0f);
  for (const RoadSample& s : curve->samples()) {
    const glm::vec3 left = glm::normalize(turn * s.frame.left);
    // A banked road covers less ground than its width: at 60 degrees of bank this is 0.5, so a
    // half width and kerb of 6 m together cover 3 m. The floor keeps the strip from vanishing when
    // the road stands on its side.
    const float across = std::max(glm::length(glm::vec2(left.x, left.z)), 1e-3f);
    auto local = [&](glm::vec3 p) { return glm::vec3(to_local * glm::vec4(p, 1.0f)); };
    pieces.push_back(Piece{local(s.frame.position), left, (s.frame.width * 0.5f + extra) * across,
                           local(s.frame.Offset(s.frame.width * 0.5f)),
                           local(s.frame.Offset(-s.frame.width * 0.5f))});
  }
  // The road's two triangles between two samples: (left a, right a, left b), (right a, right b,
  // left b).
  auto OnQuad = [](const Piece& a, const Piece& b, glm::vec2 p) -> std::optional<float> {
    // Looks at the triangles from above, in x and z, and finds p's weights u and v towards the
    // second and third corners. p is inside when neither is negative and their sum is at most 1,
    // and the same weights then give the height.
    const glm::vec3 tris[2][3] = {{a.left_edge, a.right_edge, b.left_edge},
                                  {a.right_edge, b.right_edge, b.left_edge}};
    for (const auto& tri : tris) {
      const glm::vec2 v0(tri[1].x - tri[0].x, tri[1].z - tri[0].z);
      const glm::vec2 v1(tri[2].x - tri[0].x, tri[2].z - tri[0].z);
      const glm::vec2 v2(p.x - tri[0].x, p.y - tri[0].z);
      const float den = v0.x * v1.y - v1.x * v0.y;
      // Seen from above this triangle is a line or a point, and the weights would divide by almost
      // nothing.
      if (std::fabs(den) < 1e-9f)
        continue;
      const float u = (v2.x * v1.y - v1.x * v2.y) / den;
      const float v = (v0.x * v2.y - v2.x * v0.y) / den;
      if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f)
        return tri[0].y + u * (tri[1].y - tri[0].y) + v * (tri[2].y - tri[0].y);
    }
    return std::nullopt;
  };
  const std::size_t count = g.heights.size();
  // Distance from each grid point to the nearest centre line so far, with infinity meaning that no
  // piece has reached it. New heights wait in `levelled` so that blending keeps reading the height
  // the point had before this road.
  std::vector<float> nearest(count, std::numeric_limits<float>::infinity());
  std::vector<float> levelled(count, 0.0f);
  // The ground is flat to a cell beyond the road's edge, so no triangle that reaches under the road
  // leans away from it.
  const float cell = glm::length(g.spacing);
  for (Piece& piece : pieces)
    piece.inner += cell;
  const glm::vec2 half(static_cast<float>(g.columns - 1) * 0.5f * g.spacing.x,
                       static_cast<float>(g.rows - 1) * 0.5f * g.spacing.y);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const Piece& a = pieces[i];
    const Piece& b = pieces[i + 1];
    // Only grid points in a box around the piece are visited, widened by the furthest distance at
    // which it can change anything. The box is cut to the grid; for a piece wholly outside, the
    // first index passes the last and the loops do nothing.
    const float reach = std::max(a.inner, b.inner) + blendWidth;
    const glm::vec2 pa(a.centre.x, a.centre.z), pb(b.centre.x, b.centre.z);
    const glm::vec2 low = glm::min(pa, pb) - reach, high = glm::max(pa, pb) + reach;
    const int c0 = std::max(0, static_cast<int>(std::floor((low.x + half.x) / g.spacing.x)));
    const int c1 = std::min(g.columns - 1, static_cast<int>(std::ceil((high.x + half.x) / g.spacing.x)));
    const int r0 = std::max(0, static_cast<int>(std::floor((low.y + half.y) / g.spacing.y)));
    const int r1 = std::min(g.rows - 1, static_cast<int>(std::ceil((high.y + half.y) / g.spacing.y)));
    const glm::vec2 along = pb - pa;
    const float along2 = glm::dot(along, along);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        const glm::vec2 p(static_cast<float>(c) * g.spacing.x - half.x,
                          static_cast<float>(r) * g.spacing.y - half.y);
        // How far along the piece the closest point of its centre line lies, seen from above. Two
        // samples at the same place have no direction, and then the first one is used.
        const float t = along2 > 0.0f ? std::clamp(glm::dot(p - pa, along) / along2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 centre = a.centre + (b.centre - a.centre) * t;
        const glm::vec2 off = p - glm::vec2(centre.x, centre.z);
        const float d = glm::length(off);
        const float inner = a.inner + (b.inner - a.inner) * t;
        const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) +
                              static_cast<std::size_t>(c);
        // A point at equal distance from two pieces keeps the earlier one. With a blendWidth of 0
        // every point beyond `inner` stops here, so the division by blendWidth further down is not
        // reached.
        if (d > inner + blendWidth || d >= nearest[k])
          continue;
        const glm::vec3 left = glm::normalize(a.left + (b.left - a.left) * t);
        const glm::vec2 left_xz(left.x, left.z);
        const float across2 = std::max(glm::dot(left_xz, left_xz), 1e-6f);
        // Metres along the banked surface to the point beside it, held at the road's edge.
        const float limit = (inner - cell) / std::sqrt(across2);
        // Turns a distance over the ground into one along the banked surface. If left is 0.8
        // across and 0.6 up, a point 4 m out gives 4 * 0.8 / 0.64 = 5 m along the surface, which
        // is 3 m higher. The limit takes off the extra cell added to `inner`, so the height stays
        // level over that last cell.
        const float side = std::clamp(glm::dot(off, left_xz) / across2, -limit, limit);
        // On the surface: the height of its triangle there (as the road makes them); beside it,
        // of its edge.
        float edge = centre.y + left.y * side;
        // A point that neither triangle covers although it is within the half width, such as one
        // just past the road's end, keeps the height worked out from the centre line.
        if (const std::optional<float> on = OnQuad(a, b, p)) {
          edge = *on;
        } else if (const float half_width = glm::distance(a.left_edge, a.centre);
                   std::fabs(side) >= half_width) {
          // Past the edge the bank goes on (under the kerbs, which follow it).
          const glm::vec3 from = side > 0.0f ? a.left_edge : a.right_edge;
          const glm::vec3 to = side > 0.0f ? b.left_edge : b.right_edge;
          // Starts from the edge's height at this place and adds the bank for the part beyond it.
          // With a half width of 5, a side of 6 adds left.y * 1 and a side of -6 adds left.y * -1.
          edge = from.y + (to.y - from.y) * t + left.y * (side - std::copysign(half_width, side));
        }
        edge -= kRoadSink;
        float h = edge;
        if (d > inner) {
          // 0 at the rim of the levelled strip and 1 where the blend ends. With a blendWidth of 8,
          // a point 2 m past the rim keeps about 16 percent of its own height and takes the rest
          // from the road.
          const float w = Smooth(std::clamp((d - inner) / blendWidth, 0.0f, 1.0f));
          h = edge + (At(g, c, r) - edge) * w;
        }
        nearest[k] = d;
        levelled[k] = h;
      }
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    // Points that no piece reached keep their height.
    if (std::isfinite(nearest[k]))
      g.heights[k] = levelled[k];
  }
}

// Does its work once. The flag is set before anything can fail, so a terrain with a fault logs it
// a single time and later calls just return the same answer.
bool Terrain::Build() {
  if (tried_)
    return built();
  tried_ = true;
  std::string problem = FieldProblem(*this);
  std::shared_ptr<HeightGrid> grid;
  if (problem.empty())
    grid = MakeHeights(problem);
  // No grid means either a faulty field or an unusable image; `problem` holds the text in both
  // cases.
  if (grid == nullptr) {
    Log::Error(object().path() + ": " + problem);
    return false;
  }
  // Every road over the ground, levelled in the order of the scene (hidden ones too: a level's
  // world is shown when it is played).
  for (const auto& root : engine().roots()) {
    // Each road starts from the heights the previous one left, so where two reach the same point
    // the later one has the last word. A road that cannot be built changes nothing.
    for (Road* road : root->GetAllInChildren<Road>(true)) {
      if (road->Build())
        LevelUnder(*grid, *road);
    }
  }
  // Has to wait for the roads, which can move the ground below its old lowest point or above its
  // highest.
  Range(*grid);
  // MakeGeometry reads the grid through this member, so it must be set first.
  grid_ = std::move(grid);
  Engine::BatchGuard batch(engine());
  MakeGeometry();
  return true;
}

// Builds one mesh with a primitive for each ground kind, then hangs it and the collider on a new
// child object. Triangles are sorted by kind as a whole, so borders between kinds follow triangle
// edges.
void Terrain::MakeGeometry() {
  const HeightGrid& g = *grid_;
  auto asset = std::make_shared<ModelAsset>();
  asset->file = object().path() + " (terrain)";
  // The place in this list must match the number of the GroundKind, because that number picks both
  // the primitive and its material.
  const std::pair<const Color*, const AssetPath*> looks[] = {
      {&grassColor, &grassTexture}, {&dirtColor, &dirtTexture}, {&rockColor, &rockTexture}};
  for (const auto& [color, texture] : looks) {
    ModelMaterial material;
    material.base_color = LinearColor(*color);
    material.metallic = 0.0f;
    // A texture that is not there is left out, and the ground is drawn in its plain colour.
    if (!texture->empty() && PictureThere(*this, *texture))
      material.texture = texture->file;
    asset->materials.push_back(material);
  }

  ModelMesh mesh;
  mesh.name = "ground";
  mesh.primitives.resize(3);
  for (int kind = 0; kind < 3; ++kind)
    mesh.primitives[static_cast<std::size_t>(kind)].material = kind;
  // Each primitive shares its corners; a corner is made the first time one of its triangles needs it.
  const std::size_t count = g.heights.size();
  // For each kind, the vertex number already given to a grid point, or the largest number when
  // there is none yet. A point on the border between kinds gets a vertex in each primitive, with
  // equal position and normal, so the shading shows no seam.
  std::vector<std::uint32_t> made[3];
  for (auto& m : made)
    m.assign(count, std::numeric_limits<std::uint32_t>::max());
  auto vertex = [&](int kind, int c, int r) {
    const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) +
                          static_cast<std::size_t>(c);
    std::uint32_t& index = made[kind][k];
    if (index != std::numeric_limits<std::uint32_t>::max())
      return index;
    ModelPrimitive& p = mesh.primitives[static_cast<std::size_t>(kind)];
    index = static_cast<std::uint32_t>(p.positions.size());
    const glm::vec3 at = Corner(g, c, r);
    p.positions.push_back(at);
    // The slope between the neighbours on both sides, or between the point and its one neighbour
    // at the grid's edge, where the divisor shrinks to one spacing. Neighbours at 3 and 5 m with a
    // spacing of 2 give 2 / 4 = 0.5.
    const float dx = (At(g, std::min(c + 1, g.columns - 1), r) - At(g, std::max(c - 1, 0), r)) /
                     (static_cast<float>(std::min(c + 1, g.columns - 1) - std::max(c - 1, 0)) * g.spacing.x);
    const float dz = (At(g, c, std::min(r + 1, g.rows - 1)) - At(g, c, std::max(r - 1, 0))) /
                     (static_cast<float>(std::min(r + 1, g.rows - 1) - std::max(r - 1, 0)) * g.spacing.y);
    p.normals.push_back(glm::normalize(glm::vec3(-dx, 1.0f, -dz)));
    // One texture unit is textureSize metres. The coordinates come from the position alone, so a
    // picture runs on unbroken from cell to cell.
    p.uvs.push_back(glm::vec2(at.x, at.z) / textureSize);
    return index;
  };
  for (int r = 0; r + 1 < g.rows; ++r) {
    for (int c = 0; c + 1 < g.columns; ++c) {
      for (const auto& triangle : kCell.corners) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k)
          p[k] = Corner(g, c + triangle[k][0], r + triangle[k][1]);
        const int kind = static_cast<int>(Kind(*this, p[0], p[1], p[2]));
        ModelPrimitive& prim = mesh.primitives[static_cast<std::size_t>(kind)];
        for (int k = 0; k < 3; ++k) {
          const std::uint32_t index = vertex(kind, c + triangle[k][0], r + triangle[k][1]);
          prim.indices.push_back(index);
        }
      }
    }
  }
  // Each remaining primitive carries its material number, so dropping the empty ones leaves the
  // others' materials right. From here on a primitive's index no longer tells its kind.
  std::erase_if(mesh.primitives, [](const ModelPrimitive& p) { return p.indices.empty(); });
  asset->meshes.push_back(std::move(mesh));

  // A child of the terrain's object, since the vertices and the collider's grid are in the
  // terrain's own space.
  SceneObject& ground = engine().CreateObject(kGeometry, &object());
  auto& part = ground.Add<ModelPart>();
  part.model = asset;
  part.mesh = 0;
  ground.Add<HeightfieldCollider>().grid = grid_;
}

// Finds the ground along the terrain's own vertical through the point, so the point's height does
// not matter on an upright terrain. The answer is a world height, and there is none before a
// successful Build or outside the grid.
std::optional<float> Terrain::HeightAt(glm::vec3 world_point) const {
  if (grid_ == nullptr)
    return std::nullopt;
  const glm::mat4 world = object().world_matrix();
  const glm::vec3 local = glm::vec3(glm::inverse(world) * glm::vec4(world_point, 1.0f));
  const std::optional<float> h = GridHeight(*grid_, local.x, local.z);
  if (!h)
    return std::nullopt;
  // The point goes back through the full matrix, so the object's position, scale and tilt all
  // count in the height.
  return glm::vec3(world * glm::vec4(local.x, *h, local.z, 1.0f)).y;
}

// Picks the triangle under the point as GridHeight does and classifies it with the same function
// the mesh used. It must stay in step with both, or the kind reported would differ from the one
// drawn.
std::optional<GroundKind> Terrain::KindAt(glm::vec3 world_point) const {
  if (grid_ == nullptr)
    return std::nullopt;
  const glm::vec3 local =
      glm::vec3(glm::inverse(object().world_matrix()) * glm::vec4(world_point, 1.0f));
  const HeightGrid& g = *grid_;
  const float gx = local.x / g.spacing.x + static_cast<float>(g.columns - 1) * 0.5f;
  const float gz = local.z / g.spacing.y + static_cast<float>(g.rows - 1) * 0.5f;
  if (!(gx >= 0.0f && gz >= 0.0f && gx <= static_cast<float>(g.columns - 1) &&
        gz <= static_cast<float>(g.rows - 1)))
    return std::nullopt;
  const int c = std::min(static_cast<int>(gx), g.columns - 2);
  const int r = std::min(static_cast<int>(gz), g.rows - 2);
  const bool first = (gx - static_cast<float>(c)) + (gz - static_cast<float>(r)) <= 1.0f;
  const auto& triangle = kCell.corners[first ? 0 : 1];
  glm::vec3 p[3];
  for (int k = 0; k < 3; ++k)
    p[k] = Corner(g, c + triangle[k][0], r + triangle[k][1]);
  return Kind(*this, p[0], p[1], p[2]);
}

void Terrain::Describe(Describer<Terrain>& d) {
  d.name("Terrain")
      .field("heightImage", &Terrain::heightImage)
      .field("seed", &Terrain::seed)
      .field("resolution", &Terrain::resolution)
      .field("noisePeriod", &Terrain::noisePeriod)
      .field("size", &Terrain::size)
      .field("heightScale", &Terrain::heightScale)
      .field("blendWidth", &Terrain::blendWidth)
      .field("dirtSlope", &Terrain::dirtSlope)
      .field("rockSlope", &Terrain::rockSlope)
      .field("rockHeight", &Terrain::rockHeight)
      .field("textureSize", &Terrain::textureSize)
      .field("grassColor", &Terrain::grassColor)
      .field("dirtColor", &Terrain::dirtColor)
      .field("rockColor", &Terrain::rockColor)
      .field("grassTexture", &Terrain::grassTexture)
      .field("dirtTexture", &Terrain::dirtTexture)
      .field("rockTexture", &Terrain::rockTexture)
      .check([](const Terrain& terrain, CheckReport& report) {
        if (const std::string problem = Problem(terrain); !problem.empty()) {
          // Every fault text has the form "Terrain.field: why", so the first ": " parts the field
          // from the reason: "Terrain.size: must be above 0" becomes "Terrain.size" and "must be
          // above 0". Later colons, as in image faults that name the file, stay in the reason.
          const std::size_t colon = problem.find(": ");
          report.Error(terrain.object(), problem.substr(0, colon), problem.substr(colon + 2));
        }
      });
}

void RegisterTerrainTypes() {
  TypeRegistry::Global().Register<Terrain>();
}

}  // namespace vd
