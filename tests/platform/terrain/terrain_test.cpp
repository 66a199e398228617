// Terrain in the scene: height pictures of both depths, the collider on the same triangles as the
// heights, the ground levelled under a road, materials by slope, bad data, and bodies on it.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/road/road.h"
#include "platform/terrain/terrain.h"
#include "support/fixture.h"

namespace vd {
namespace {

// --- a greyscale PNG written here: stored (uncompressed) deflate blocks, so no library is needed ---

std::uint32_t Crc(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

void Be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xffu));
}

std::string Chunk(const std::string& kind, const std::string& data) {
  std::string out;
  Be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = kind + data;
  out += body;
  Be32(out, Crc(body));
  return out;
}

// samples: 0..65535, row by row; `depth` 8 or 16.
std::string GreyPng(int width, int height, const std::vector<std::uint16_t>& samples, int depth) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < width; ++x) {
      const std::uint16_t v = samples[static_cast<std::size_t>(y * width + x)];
      if (depth == 16)
        raw.push_back(static_cast<char>(v >> 8));
      raw.push_back(static_cast<char>(depth == 16 ? (v & 0xffu) : (v >> 8)));
    }
  }
  std::string z = "\x78\x01";
  std::uint32_t a = 1, b = 0;
  for (char ch : raw)
    a = (a + static_cast<unsigned char>(ch)) % 65521u, b = (b + a) % 65521u;
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? '\1' : '\0');
    z.push_back(static_cast<char>(n & 0xffu)), z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xffu)), z.push_back(static_cast<char>((~n >> 8) & 0xffu));
    z += raw.substr(at, n);
    if (raw.empty())
      break;
  }
  Be32(z, (b << 16) | a);
  std::string header;
  Be32(header, static_cast<std::uint32_t>(width));
  Be32(header, static_cast<std::uint32_t>(height));
  header += static_cast<char>(depth);
  header += std::string("\0\0\0\0", 4);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", z) +
         Chunk("IEND", "");
}

TEST(HeightImage, ReadsEightAndSixteenBitGreyRowByRowAndRefusesWhatIsNoImage) {
  // 16 bit keeps steps an 8-bit picture cannot tell apart.
  const std::vector<std::uint16_t> samples = {0, 65535, 40000, 40100, 1000, 30000};
  const HeightImage deep = DecodeHeightImage(GreyPng(3, 2, samples, 16));
  ASSERT_TRUE(deep) << deep.error;
  ASSERT_EQ(deep.width, 3);
  ASSERT_EQ(deep.height, 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(deep.values[i], samples[i] / 65535.0f, 1e-6f) << i;
  EXPECT_GT(deep.values[3] - deep.values[2], 0.001f);

  const HeightImage shallow = DecodeHeightImage(GreyPng(3, 2, samples, 8));
  ASSERT_TRUE(shallow) << shallow.error;
  for (std::size_t i = 0; i < samples.size(); ++i)
    EXPECT_NEAR(shallow.values[i], (samples[i] >> 8) / 255.0f, 1e-6f) << i;

  for (const std::string& junk : {std::string(), std::string("not a picture at all"),
                                  GreyPng(3, 2, samples, 16).substr(0, 40)}) {
    const HeightImage bad = DecodeHeightImage(junk);
    EXPECT_FALSE(bad);
    EXPECT_TRUE(bad.error.starts_with("is not an image (")) << bad.error;
  }
}

class TerrainTest : public test::EngineFixture {
 protected:
  Terrain& MakeTerrain(const std::string& name = "Ground") {
    Terrain& t = engine_.CreateObject(name).Add<Terrain>();
    t.size = glm::vec2(160.0f, 120.0f);
    t.resolution = 81;
    t.heightScale = 25.0f;
    t.noisePeriod = 60.0f;
    t.seed = 4;
    return t;
  }

  PhysicsWorld& world() { return engine_.Service<PhysicsWorld>(); }

  std::optional<glm::vec3> DownAt(glm::vec3 over, const SceneObject* ignore = nullptr) {
    const auto hits = world().BoxCast(over + glm::vec3(0, 60, 0), over - glm::vec3(0, 60, 0),
                                      glm::vec3(0.005f), glm::quat(1, 0, 0, 0), ignore);
    if (hits.empty())
      return std::nullopt;
    return hits.front().point;
  }
};

TEST_F(TerrainTest, TheColliderIsTheHeightsTrianglesWhereverTheObjectStands) {
  Terrain& t = MakeTerrain();
  t.object().SetWorldPosition(glm::vec3(30.0f, -5.0f, -12.0f));
  engine_.RunFrames(2);
  ASSERT_TRUE(t.built());
  const HeightGrid& g = *t.grid();
  EXPECT_EQ(g.columns, 81);
  EXPECT_GT(g.max_height - g.min_height, 5.0f) << "hills, not a plain";
  // Points inside cells, off the grid lines, where a diagonal split the other way or a grid
  // off by half a cell would give another height.
  int checked = 0;
  for (float x = -75.3f; x < 75.0f; x += 13.7f) {
    for (float z = -55.1f; z < 55.0f; z += 9.9f) {
      const glm::vec3 over(30.0f + x, 0.0f, -12.0f + z);
      const std::optional<float> h = t.HeightAt(over);
      ASSERT_TRUE(h.has_value());
      const std::optional<glm::vec3> hit = DownAt(over);
      ASSERT_TRUE(hit.has_value()) << x << " " << z;
      EXPECT_NEAR(hit->y, *h, 0.03f) << x << " " << z;
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
  EXPECT_FALSE(t.HeightAt(glm::vec3(30.0f + 81.0f, 0.0f, -12.0f)).has_value());
  // The mesh drawn is the same ground.
  const ModelPart* part = t.object().GetAllInChildren<ModelPart>(true).front();
  const ModelMesh* mesh = part->mesh_data();
  ASSERT_NE(mesh, nullptr);
  std::size_t triangles = 0;
  for (const ModelPrimitive& p : mesh->primitives) {
    triangles += p.indices.size() / 3;
    for (std::size_t i = 0; i < p.positions.size(); i += 97) {
      const glm::vec3 world = p.positions[i] + glm::vec3(30.0f, -5.0f, -12.0f);
      EXPECT_NEAR(*t.HeightAt(world), world.y, 1e-3f);
    }
  }
  EXPECT_EQ(triangles, 80u * 80u * 2u);
}

TEST_F(TerrainTest, TheSeedDecidesTheHills) {
  Terrain& a = MakeTerrain("A");
  Terrain& b = MakeTerrain("B");
  Terrain& c = MakeTerrain("C");
  c.seed = 5;
  engine_.Frame();
  ASSERT_TRUE(a.built() && b.built() && c.built());
  EXPECT_EQ(a.grid()->heights, b.grid()->heights);
  EXPECT_NE(a.grid()->heights, c.grid()->heights);
}

TEST_F(TerrainTest, SteepGroundIsRockGentleGroundGrassAndBetweenDirt) {
  Terrain& t = MakeTerrain();
  t.rockHeight = 10.0f;  // by slope alone
  t.heightScale = 60.0f;
  engine_.Frame();
  const HeightGrid& g = *t.grid();
  int seen[3] = {0, 0, 0};
  for (int r = 0; r + 1 < g.rows; r += 3) {
    for (int c = 0; c + 1 < g.columns; c += 3) {
      const glm::vec3 at((static_cast<float>(c) + 0.2f - 40.0f) * g.spacing.x, 0.0f,
                         (static_cast<float>(r) + 0.2f - 40.0f) * g.spacing.y);
      // The first triangle of the cell: corners (c, r), (c, r + 1), (c + 1, r).
      const float h0 = g.heights[static_cast<std::size_t>(r * g.columns + c)];
      const float hz = g.heights[static_cast<std::size_t>((r + 1) * g.columns + c)];
      const float hx = g.heights[static_cast<std::size_t>(r * g.columns + c + 1)];
      const glm::vec3 n = glm::normalize(glm::cross(glm::vec3(0, hz - h0, g.spacing.y),
                                                    glm::vec3(g.spacing.x, hx - h0, 0)));
      const float slope = glm::degrees(std::acos(n.y));
      const GroundKind want = slope > t.rockSlope   ? GroundKind::Rock
                              : slope > t.dirtSlope ? GroundKind::Dirt
                                                    : GroundKind::Grass;
      ASSERT_EQ(t.KindAt(at), want) << slope;
      ++seen[static_cast<int>(want)];
    }
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

// The road over the hills at a fixed height, banked: the ground under it must come to its surface
// (no gap at the edges, nothing through it) and be its own beyond the blend.
TEST_F(TerrainTest, UnderARoadTheGroundMeetsItsSurfaceAndBeyondTheBlendIsItsOwn) {
  Terrain& bare = MakeTerrain("Bare");
  bare.object().SetWorldPosition(glm::vec3(1000.0f, 0.0f, 0.0f));
  Terrain& t = MakeTerrain();
  t.blendWidth = 6.0f;
  Road& road = engine_.CreateObject("Road").Add<Road>();
  road.points = {{{-60, 14, -40}, 10, 0}, {{-10, 18, -10}, 10, 8}, {{20, 9, 20}, 12, -6},
                 {{60, 12, 45}, 10, 0}};
  road.kerbWidth = 0.5f;
  engine_.RunFrames(2);
  ASSERT_TRUE(t.built() && road.built());
  const float edge_out = road.kerbWidth;
  // The road's surface as it is made (straight pieces within its tolerance of the curve): the
  // height of its surface triangle over the point.
  std::vector<const ModelPrimitive*> surfaces;
  for (const ModelPart* part : road.object().GetAllInChildren<ModelPart>(true)) {
    if (part->mesh_data()->name.starts_with("surface"))
      surfaces.push_back(&part->mesh_data()->primitives.front());
  }
  auto road_surface = [&](glm::vec3 at) -> std::optional<float> {
    for (const ModelPrimitive* p : surfaces) {
      for (std::size_t i = 0; i + 2 < p->indices.size(); i += 3) {
        const glm::vec3 a = p->positions[p->indices[i]], b = p->positions[p->indices[i + 1]],
                        c = p->positions[p->indices[i + 2]];
        const glm::vec2 v0(b.x - a.x, b.z - a.z), v1(c.x - a.x, c.z - a.z), v2(at.x - a.x, at.z - a.z);
        const float den = v0.x * v1.y - v1.x * v0.y;
        if (std::fabs(den) < 1e-9f)
          continue;
        const float u = (v2.x * v1.y - v1.x * v2.y) / den, v = (v0.x * v2.y - v2.x * v0.y) / den;
        if (u >= -1e-4f && v >= -1e-4f && u + v <= 1.0f + 1e-4f)
          return a.y + u * (b.y - a.y) + v * (c.y - a.y);
      }
    }
    return std::nullopt;
  };
  float worst_edge = 0.0f;
  int edges = 0;
  for (float s = 0.0f; s <= road.length(); s += 0.7f) {
    const RoadFrame f = road.At(s);
    // Across the surface: at most a little below it, never above.
    for (float side = -f.width * 0.5f + 0.05f; side <= f.width * 0.5f - 0.05f; side += 0.5f) {
      const glm::vec3 point = f.Offset(side);
      const std::optional<float> h = t.HeightAt(point);
      const std::optional<float> surface = road_surface(point);
      ASSERT_TRUE(h.has_value() && surface.has_value()) << s << " m, side " << side;
      ASSERT_LE(*h, *surface + 0.02f) << "through the road at " << s << " m, side " << side;
      ASSERT_GE(*h, *surface - 0.15f) << "a gap under the road at " << s << " m, side " << side;
    }
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 edge = f.Offset(sign * (f.width * 0.5f - 0.05f));
      worst_edge = std::max(worst_edge, std::fabs(*t.HeightAt(edge) - *road_surface(edge)));
      ++edges;
      // Under a kerb the ground may rise into it, not through its top, nor leave a gap.
      const glm::vec3 kerb = f.Offset(sign * (f.width * 0.5f + edge_out));
      EXPECT_LE(*t.HeightAt(kerb), kerb.y + road.kerbHeight) << s;
      EXPECT_GE(*t.HeightAt(kerb), kerb.y - 0.15f) << s;
    }
    // Past the blend (and a cell for the triangles beside it) the ground is untouched, unless
    // another piece of the road is near.
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 beyond = f.Offset(sign * (f.width * 0.5f + edge_out + t.blendWidth + 6.0f));
      if (std::fabs(road.At(road.NearestDistance(beyond)).distance - s) > 1.0f)
        continue;
      const std::optional<float> h = t.HeightAt(beyond);
      if (!h)
        continue;
      EXPECT_NEAR(*h, *bare.HeightAt(beyond + glm::vec3(1000.0f, 0.0f, 0.0f)), 1e-4f) << s;
    }
  }
  EXPECT_GT(edges, 200);
  EXPECT_LT(worst_edge, 0.12f);
}

TEST_F(TerrainTest, BadDataIsOneErrorNamingTheObjectAndFieldAndNoTerrain) {
  struct Case {
    const char* what;
    void (*spoil)(Terrain&);
    const char* error;
  };
  const Case cases[] = {
      {"size", [](Terrain& t) { t.size.y = 0.0f; }, "/Ground: Terrain.size: must be above 0"},
      {"scale", [](Terrain& t) { t.heightScale = -2.0f; },
       "/Ground: Terrain.heightScale: must be above 0"},
      {"blend", [](Terrain& t) { t.blendWidth = -1.0f; },
       "/Ground: Terrain.blendWidth: must be at least 0"},
      {"resolution", [](Terrain& t) { t.resolution = 1; },
       "/Ground: Terrain.resolution: must be 2 to 4097"},
      {"image", [](Terrain& t) { t.heightImage = AssetPath{"hills.png"}; },
       "/Ground: Terrain.heightImage: hills.png: no such file in the content folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    Terrain& t = MakeTerrain();
    c.spoil(t);
    engine_.Frame();
    EXPECT_FALSE(t.built());
    EXPECT_EQ(log_.Count(LogLevel::Error, ""), 1);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, c.error));
    EXPECT_TRUE(t.object().GetAllInChildren<HeightfieldCollider>(true).empty());
    engine_.DestroyNow(t.object());
  }
}

// A body slid fast along the road and then off its side onto the ground is not thrown up where the
// road ends and the ground begins, and does not sink through the ground.
TEST_F(TerrainTest, ABodySlidingOffTheRoadOntoTheGroundIsNotThrownUpAndStaysOnIt) {
  Terrain& t = MakeTerrain();
  t.heightScale = 6.0f;
  t.blendWidth = 10.0f;
  Road& road = engine_.CreateObject("Road").Add<Road>();
  road.points = {{{0, 4, -55}, 10, 0}, {{0, 5, 0}, 10, 0}, {{0, 4, 55}, 10, 0}};
  road.kerbWidth = 0.0f;
  engine_.RunFrames(2);
  ASSERT_TRUE(t.built() && road.built());
  SceneObject& sled = engine_.CreateObject("Sled");
  const RoadFrame start = road.At(3.0f);
  sled.SetWorldPosition(start.Offset(0.0f, 0.3f));
  sled.Add<BoxCollider>().size = glm::vec3(1.0f, 0.5f, 2.0f);
  RigidBody& body = sled.Add<RigidBody>();
  body.mass = 100.0f;
  // Along the road and across it: off its left edge after about 15 m.
  body.SetVelocity(start.forward * 15.0f + start.left * 5.0f);
  float worst = 0.0f;
  bool left_road = false;
  for (int i = 0; i < 200; ++i) {
    engine_.Frame();
    worst = std::max(worst, body.velocity().y);
    const glm::vec3 at = sled.world_position();
    const std::optional<float> ground = t.HeightAt(at);
    ASSERT_TRUE(ground.has_value());
    ASSERT_GT(at.y, *ground) << "through the ground at frame " << i;
    if (std::fabs(at.x) > 7.0f)
      left_road = true;
  }
  EXPECT_TRUE(left_road);
  EXPECT_LT(worst, 1.0f) << "thrown up";
}

}  // namespace
}  // namespace vd
