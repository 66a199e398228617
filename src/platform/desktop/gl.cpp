/*
 * Fills the function pointers of gl.h one after another through SDL and stops at the first null
 * one, so those before it stay set on failure.
 */
#include "platform/desktop/gl.h"

#include <SDL.h>

namespace vd::gl {

bool Load(const char*& missing) {
#define VD_GL_LOAD(type, name)                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (name == nullptr) {                                            \
    missing = "gl" #name;                                           \
    return false;                                                   \
  }
  VD_GL_FUNCTIONS(VD_GL_LOAD)
#undef VD_GL_LOAD
  return true;
}

}  // namespace vd::gl
