// What the renderer's painters share on the current OpenGL context: shader programs and textures.
#pragma once

#include "platform/desktop/gl.h"

namespace vd {

// Every shader is written in the language both GLSL 3.30 and GLSL ES 3.00 accept (precision
// qualifiers, `in`/`out`, `texture()`, explicit locations, no built-ins the other lacks), and
// starts after this line, which names the language: a phone build changes only the line.
inline constexpr const char* kShaderHeader =
    "#version 330 core\nprecision highp float;\nprecision highp sampler2DShadow;\n";

// A program from a vertex and a fragment shader's sources (without their version line), or 0
// (with an error line).
GLuint LinkProgram(const char* vertex, const char* fragment);
GLint Uniform(GLuint program, const char* name);

// An RGBA picture on the GPU, sampled linearly. A UI picture is clamped at its edges and read as
// it is; a material's picture holds sRGB colour (decoded to linear when sampled), repeats and has
// mipmaps, sampled trilinearly.
struct Texture {
  enum class Use { Ui, Material };

  GLuint id = 0;
  int width = 0;
  int height = 0;

  // `row_pixels`: the picture's row length in pixels, which may exceed its width.
  Texture(const unsigned char* rgba, int w, int h, int row_pixels, Use use = Use::Ui);
  ~Texture() { gl::DeleteTextures(1, &id); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

}  // namespace vd
