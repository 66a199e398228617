// What the renderer's painters share on the current OpenGL context: shader programs and textures.
#pragma once

#include "platform/desktop/gl.h"

namespace vd {

// A program from a vertex and a fragment shader's sources, or 0 (with an error line).
GLuint LinkProgram(const char* vertex, const char* fragment);
GLint Uniform(GLuint program, const char* name);

// An RGBA picture on the GPU, sampled linearly, clamped at its edges.
struct Texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;

  // `row_pixels`: the picture's row length in pixels, which may exceed its width.
  Texture(const unsigned char* rgba, int w, int h, int row_pixels);
  ~Texture() { gl::DeleteTextures(1, &id); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

}  // namespace vd
