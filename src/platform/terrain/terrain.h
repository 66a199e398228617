// terrain/: ground authored in content. A Terrain is a grid of heights, from a greyscale height
// image under the content folder (8 or 16 bit PNG: black is 0, white is heightScale) or, without
// one, from deterministic noise of a seed. When it starts it levels the ground under every road
// over it to the road's surface (blending back to its own shape over `blendWidth` beside the
// road), then makes its geometry as child objects: a static heightfield collider of the heights
// and a mesh the window draws, each triangle of the grass, dirt or rock material by its height and
// slope.
//
// Units and axes: metres and degrees; +Y up; the grid is centred on the object in X and Z, its
// rows along +Z (a height image's first row at -Z, its first column at -X), heights up from the
// object's origin. The ground is levelled once, at the start: a road rebuilt later is not followed.
//
// Bad data (a height image that is missing or not an image, a size or height scale not above 0,
// a blend width below 0) is one error naming the object and field, and no terrain.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace vd {

class Road;

// Heights in 0..1 from the bytes of a greyscale PNG (a colour picture is taken by its luminance);
// the error ("not an image: REASON") when they are not one.
struct HeightImage {
  int width = 0;
  int height = 0;
  std::vector<float> values;  // row by row, the first row the image's top
  std::string error;
  explicit operator bool() const { return error.empty(); }
};
HeightImage DecodeHeightImage(std::string_view bytes);

// The ground's height at (x, z) of the grid's own frame, on the triangles the collider makes;
// nothing outside the grid.
std::optional<float> GridHeight(const HeightGrid& grid, float x, float z);

// Which material a triangle takes.
enum class GroundKind { Grass, Dirt, Rock };

class Terrain : public Component {
 public:
  AssetPath heightImage;      // greyscale PNG; empty: noise from `seed`
  int seed = 1;
  int resolution = 129;       // samples a side of the noise grid
  float noisePeriod = 80.0f;  // m: the size of the noise's largest hills
  glm::vec2 size{200.0f, 200.0f};  // m along X and Z
  float heightScale = 20.0f;       // m: the image's white, the noise's top
  float blendWidth = 8.0f;  // m beside a road over which the ground goes from the road's edge to its own
  float dirtSlope = 18.0f;  // degrees: steeper than this is dirt
  float rockSlope = 34.0f;  // degrees: steeper than this is rock
  float rockHeight = 0.8f;  // of heightScale: higher than this is rock
  float textureSize = 8.0f;  // m of ground per repeat of a texture
  Color grassColor{0.30f, 0.50f, 0.20f, 1.0f};
  Color dirtColor{0.45f, 0.34f, 0.22f, 1.0f};
  Color rockColor{0.50f, 0.49f, 0.47f, 1.0f};
  // Pictures under the content folder, multiplied by the colours (set a colour white to show its
  // texture as it is); empty: the colour alone.
  AssetPath grassTexture;
  AssetPath dirtTexture;
  AssetPath rockTexture;

  void OnStarted() override { Build(); }
  // Makes the heights, the collider and the mesh once (false, logged, when the data is bad).
  bool Build();
  bool built() const { return grid_ != nullptr; }

  // Null until built.
  const HeightGrid* grid() const { return grid_.get(); }
  // The ground's world height below a world point; nothing off the terrain or before it is built.
  std::optional<float> HeightAt(glm::vec3 world_point) const;
  // The material of the triangle below a world point.
  std::optional<GroundKind> KindAt(glm::vec3 world_point) const;

  static void Describe(Describer<Terrain>& d);

 private:
  std::shared_ptr<HeightGrid> MakeHeights(std::string& error) const;
  void LevelUnder(HeightGrid& grid, const Road& road) const;
  void MakeGeometry();

  std::shared_ptr<HeightGrid> grid_;
  bool tried_ = false;
};

// Adds Terrain to TypeRegistry::Global(), for content to name.
void RegisterTerrainTypes();

}  // namespace vd
