// The 3D view from the first shown Camera: every shown mesh primitive and model part, in linear
// light written out as sRGB. One directional sun (the first shown DirectionalLight) casts a shadow
// map fitted to the part of the view near the camera, with filtered edges; ambient light comes
// from the sky, which is a gradient from the camera's sky colour overhead to a paler horizon; far
// things fade into that horizon (distance fog). Opaque and alpha-tested surfaces are drawn first,
// then the sky behind them, then alpha-blended ones back to front.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/desktop/gl.h"

namespace vd {

class DrawBlend;
class Engine;

// How much the view costs, from the player's settings.
struct ViewQuality {
  int shadow_size = 1024;  // the shadow map's edge in texels; 0: no shadows
  int shadow_taps = 1;     // filtered lookups per shaded pixel (1 or 4)
};

class MeshPainter {
 public:
  // Needs the context current; materials' named textures are found under `content_dir`.
  MeshPainter(std::filesystem::path content_dir, ViewQuality quality);
  ~MeshPainter();
  MeshPainter(const MeshPainter&) = delete;
  MeshPainter& operator=(const MeshPainter&) = delete;

  // False (with an error line) when the shaders or the shadow map could not be set up.
  bool ok() const { return ok_; }

  // Into the viewport at (x, y) of `width` by `height` pixels, clearing it first; moving things
  // where `blend` puts them between the last two steps.
  void Draw(const Engine& engine, const DrawBlend& blend, int x, int y, int width, int height);

 private:
  struct Resources;

  bool ok_ = false;
  std::unique_ptr<Resources> gpu_;
};

}  // namespace vd
