// The 3D view: every shown mesh primitive from the first shown Camera, lit by one directional
// light (diffuse with a little ambient), over the camera's sky colour.
#pragma once

#include <memory>

#include "platform/desktop/gl.h"

namespace vd {

class Engine;

class MeshPainter {
 public:
  // Needs the context current.
  MeshPainter();
  ~MeshPainter();
  MeshPainter(const MeshPainter&) = delete;
  MeshPainter& operator=(const MeshPainter&) = delete;

  // False (with an error line) when the shaders could not be set up.
  bool ok() const { return program_ != 0; }

  // Into the current viewport of `width` by `height` pixels, clearing it first.
  void Draw(const Engine& engine, int width, int height);

 private:
  struct Shapes;

  GLuint program_ = 0;
  std::unique_ptr<Shapes> shapes_;
};

}  // namespace vd
