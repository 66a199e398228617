// Draws the loaded screen into the current OpenGL 3.3 core context: the 3D view from the first
// shown Camera (mesh_painter.h: textured, lit by the sun with its shadows and by the sky, fogged),
// then every shown UI element from its layout rectangle in tree order, children over parents, on
// the reference canvas scaled to the window keeping its aspect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/desktop/mesh_painter.h"
#include "platform/ui/input_routing.h"
#include "platform/ui/ui.h"

namespace vd {

class DrawBlend;
class Engine;
class TextPainter;
struct Texture;

class Renderer {
 public:
  // Needs the context current; `content_dir` is where pictures and textures are found.
  Renderer(std::filesystem::path content_dir, ViewQuality quality);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False (with an error line) when the shaders or the font could not be set up.
  bool ok() const { return ok_; }

  void Draw(const Engine& engine, const DrawBlend& blend, int window_width, int window_height,
            const PointerLook& look);

 private:
  void DrawUi(const Engine& engine, const CanvasView& view, const PointerLook& look);
  void DrawQuad(const CanvasRect& rect, const Color& color, const Texture* texture,
                glm::vec2 uv_min = {0.0f, 0.0f}, glm::vec2 uv_size = {1.0f, 1.0f});
  void DrawText(const TextLabel& label, const CanvasRect& rect, float alpha,
                const CanvasView& view);
  const Texture* Picture(const AssetPath& picture);
  // The texture of a picture made at run time, uploaded again only when its pixels change.
  const Texture* Made(const PixelImage& image);

  std::filesystem::path content_dir_;
  bool ok_ = false;
  std::uint32_t ui_program_ = 0;
  std::uint32_t quad_vao_ = 0;
  std::uint32_t quad_vbo_ = 0;
  std::unique_ptr<MeshPainter> meshes_;
  std::unique_ptr<TextPainter> texts_;
  std::map<std::string, std::unique_ptr<Texture>> pictures_;
  struct MadeTexture {
    std::uint64_t revision = 0;
    std::uint64_t drawn = 0;  // the frame it was last drawn in; the others are let go
    std::unique_ptr<Texture> texture;
  };
  std::map<const PixelImage*, MadeTexture> made_;
  std::uint64_t frame_ = 0;
};

}  // namespace vd
