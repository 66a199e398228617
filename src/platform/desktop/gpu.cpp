/*
 * Turns shader sources into linked programs and RGBA pixels into textures. It calls through the
 * pointers in vd::gl, so gl::Load must have succeeded and the context must be current. A failed
 * compile logs the driver's text and yields 0, which LinkProgram passes on to its caller.
 */
#include "platform/desktop/gpu.h"

#include <string>

#include "platform/core/log.h"

namespace vd {
namespace {

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = gl::CreateShader(kind);
  gl::ShaderSource(shader, 1, &source, nullptr);
  gl::CompileShader(shader);
  GLint done = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &done);
  if (done == 0) {
    char text[1024] = {};
    gl::GetShaderInfoLog(shader, sizeof text, nullptr, text);
    Log::Error(std::string("Window: a shader did not compile: ") + text);
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, (std::string(kShaderHeader) + vertex).c_str());
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, (std::string(kShaderHeader) + fragment).c_str());
  if (vs == 0 || fs == 0) {
    // Deleting 0 is a no-op, so the one that did compile is not left behind.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    return 0;
  }
  const GLuint program = gl::CreateProgram();
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  gl::LinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint done = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &done);
  if (done == 0) {
    char text[1024] = {};
    gl::GetProgramInfoLog(program, sizeof text, nullptr, text);
    Log::Error(std::string("Window: a shader program did not link: ") + text);
    gl::DeleteProgram(program);
    return 0;
  }
  return program;
}

// Gives -1 for a name that is not active in the program; glUniform calls silently ignore that
// location.
GLint Uniform(GLuint program, const char* name) {
  return gl::GetUniformLocation(program, name);
}

Texture::Texture(const unsigned char* rgba, int w, int h, int row_pixels, Use use)
  : width(w), height(h) {
  const bool material = use == Use::Material;
  gl::GenTextures(1, &id);
  gl::BindTexture(GL_TEXTURE_2D, id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Counted in pixels: with w = 100 and row_pixels = 128, each row reads 400 bytes and skips 112.
  gl::PixelStorei(GL_UNPACK_ROW_LENGTH, row_pixels);
  gl::TexImage2D(GL_TEXTURE_2D, 0, material ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
  // Unpack state belongs to the context, so a leftover length would skew later uploads.
  gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (material)
    gl::GenerateMipmap(GL_TEXTURE_2D);
  // GL's default minifying filter needs mipmaps, and a UI picture has none, so it must be set
  // here.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    material ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = material ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace vd
