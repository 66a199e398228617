/*
 * Paints one frame: the window is cleared to black, the canvas is fitted into it, the mesh painter
 * fills the canvas with the 3D view, and the UI is laid over that. Every UI part, text included,
 * ends up as a quad drawn with one shader program and one unit square, which DrawUi binds before
 * any DrawQuad call. Textures are kept between frames: files by name, run-time pictures by object,
 * texts in the text painter. The frame counter decides which run-time pictures are still in use.
 */
#include "platform/desktop/renderer.h"

#include <algorithm>
#include <utility>

#include <stb_image.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/content/content_files.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/gpu.h"
#include "platform/desktop/text_painter.h"

namespace vd {
namespace {

// Stretches the unit square over uRect. The canvas has y going up while pictures are stored top
// row first, so v is flipped: with the full uUv, the bottom corner (0, 0) reads v = 1 and the top
// corner v = 0.
constexpr const char* kUiVertex = R"(layout(location = 0) in vec2 aCorner;
uniform mat4 uProjection;
uniform vec4 uRect;
uniform vec4 uUv;
out vec2 vUv;
void main() {
  vUv = uUv.xy + vec2(aCorner.x, 1.0 - aCorner.y) * uUv.zw;
  gl_Position = uProjection * vec4(uRect.xy + aCorner * uRect.zw, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(in vec2 vUv;
uniform sampler2D uTexture;
uniform int uTextured;
uniform vec4 uColor;
out vec4 fragment;
void main() {
  fragment = uTextured != 0 ? uColor * texture(uTexture, vUv) : uColor;
}
)";

// The colour is clamped so that brightening cannot leave the range: 0.9 at a factor of 1.2 would
// be 1.08 and becomes 1. Alpha is only multiplied.
Color Tinted(Color color, float factor, float alpha_factor) {
  color.r = std::clamp(color.r * factor, 0.0f, 1.0f);
  color.g = std::clamp(color.g * factor, 0.0f, 1.0f);
  color.b = std::clamp(color.b * factor, 0.0f, 1.0f);
  color.a *= alpha_factor;
  return color;
}

Color WithAlpha(Color color, float alpha) {
  color.a *= alpha;
  return color;
}

}  // namespace

// ok_ turns true only at the very end. After an early return there is no text painter, so Draw has
// to check ok_ before using it.
Renderer::Renderer(std::filesystem::path content_dir, ViewQuality quality)
    : content_dir_(std::move(content_dir)) {
  meshes_ = std::make_unique<MeshPainter>(content_dir_, quality);
  ui_program_ = LinkProgram(kUiVertex, kUiFragment);
  if (!meshes_->ok() || ui_program_ == 0)
    return;
  // Two triangles covering the square from (0, 0) to (1, 1), the six vertices DrawQuad asks for.
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  gl::GenVertexArrays(1, &quad_vao_);
  gl::GenBuffers(1, &quad_vbo_);
  gl::BindVertexArray(quad_vao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl::EnableVertexAttribArray(0);
  texts_ = std::make_unique<TextPainter>();
  ok_ = texts_->ok();
}

// The GL objects are deleted here, so the context must still be current when the renderer is
// destroyed.
Renderer::~Renderer() {
  texts_.reset();
  pictures_.clear();
  meshes_.reset();
  if (quad_vbo_ != 0)
    gl::DeleteBuffers(1, &quad_vbo_);
  if (quad_vao_ != 0)
    gl::DeleteVertexArrays(1, &quad_vao_);
  if (ui_program_ != 0)
    gl::DeleteProgram(ui_program_);
}

// Failures are cached too, as a null texture, so a bad file is read and warned about once rather
// than in every frame.
const Texture* Renderer::Picture(const AssetPath& picture) {
  auto it = pictures_.find(picture.file);
  if (it != pictures_.end())
    return it->second.get();
  std::unique_ptr<Texture> texture;
  const FileText bytes =
      ReadRegularFile(content_dir_ / picture.file, content_files::kMaxPictureFile);
  int w = 0, h = 0, channels = 0;
  if (!bytes) {
    Log::Warning("Window: cannot read the picture " + picture.file + ": " + bytes.reason);
  } else if (unsigned char* pixels = stbi_load_from_memory(
                 reinterpret_cast<const unsigned char*>(bytes.text->data()),
                 static_cast<int>(bytes.text->size()), &w, &h, &channels, 4)) {
    // Four channels were requested whatever the file holds, so a row is exactly w RGBA pixels
    // long.
    texture = std::make_unique<Texture>(pixels, w, h, w);
    stbi_image_free(pixels);
  } else {
    Log::Warning("Window: cannot read the picture " + picture.file + ": " +
                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason"));
  }
  return pictures_.emplace(picture.file, std::move(texture)).first->second.get();
}

// Stamps the entry with the current frame, which keeps it through the clean-up at the end of
// DrawUi. The old texture is dropped before the size is checked, so a picture that became empty
// yields null instead of its former pixels.
const Texture* Renderer::Made(const PixelImage& image) {
  MadeTexture& made = made_[&image];
  made.drawn = frame_;
  if (made.revision != image.revision()) {
    made.revision = image.revision();
    made.texture.reset();
    if (image.width() > 0 && image.height() > 0)
      made.texture =
          std::make_unique<Texture>(image.rgba().data(), image.width(), image.height(), image.width());
  }
  return made.texture.get();
}

void Renderer::Draw(const Engine& engine, const DrawBlend& blend, int window_width,
                    int window_height, const PointerLook& look) {
  gl::Viewport(0, 0, window_width, window_height);
  // Clearing obeys the scissor box, so the test must be off here for the bars to be cleared as
  // well.
  gl::Disable(GL_SCISSOR_TEST);
  gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ok_)
    return;
  const CanvasView view = CanvasView::Fit(window_width, window_height);
  // The game draws inside the canvas; the bars beside it stay black.
  gl::Viewport(view.x, view.y, view.width, view.height);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(view.x, view.y, view.width, view.height);
  meshes_->Draw(engine, blend, view.x, view.y, view.width, view.height);
  // Drawn after the meshes so that the UI covers the 3D view.
  DrawUi(engine, view, look);
  gl::Disable(GL_SCISSOR_TEST);
  // Must follow DrawUi: the texts used in this frame are stamped there, and this call ages the
  // others.
  texts_->EndFrame();
}

// Relies on the program, projection, blending and vertex array set by DrawUi. A null texture gives
// a plain coloured rectangle; uv_min and uv_size choose the part of the texture shown.
void Renderer::DrawQuad(const CanvasRect& rect, const Color& color, const Texture* texture,
                        glm::vec2 uv_min, glm::vec2 uv_size) {
  if (color.a <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f)
    return;
  gl::Uniform4f(Uniform(ui_program_, "uRect"), rect.min.x, rect.min.y, rect.size.x, rect.size.y);
  gl::Uniform4f(Uniform(ui_program_, "uUv"), uv_min.x, uv_min.y, uv_size.x, uv_size.y);
  gl::Uniform4f(Uniform(ui_program_, "uColor"), color.r, color.g, color.b, color.a);
  gl::Uniform1i(Uniform(ui_program_, "uTextured"), texture != nullptr ? 1 : 0);
  if (texture != nullptr)
    gl::BindTexture(GL_TEXTURE_2D, texture->id);
  gl::DrawArrays(GL_TRIANGLES, 0, 6);
}

void Renderer::DrawUi(const Engine& engine, const CanvasView& view, const PointerLook& look) {
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(ui_program_);
  const glm::mat4 projection = glm::ortho(0.0f, kCanvasWidth, 0.0f, kCanvasHeight);
  gl::UniformMatrix4fv(Uniform(ui_program_, "uProjection"), 1, GL_FALSE,
                       glm::value_ptr(projection));
  gl::Uniform1i(Uniform(ui_program_, "uTexture"), 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(quad_vao_);

  ForEachUiElement(engine, [&](SceneObject& object, const CanvasRect& rect, float alpha) {
    const Button* button = object.Get<Button>();
    // A button shows its state on its own picture.
    float tint = 1.0f, fade = 1.0f;
    if (button != nullptr) {
      // The order sets the priority: a button that cannot be pressed looks dimmed even under the
      // pointer, and pressed wins over hovered.
      if (!Pressable(*button, object)) {
        tint = 0.55f, fade = 0.6f;
      } else if (button == look.pressed) {
        tint = 0.7f;
      } else if (button == look.hovered) {
        tint = 1.2f;
      }
    }
    if (const Image* image = object.Get<Image>()) {
      // An image without a picture, or with an unreadable one, is still drawn as a rectangle of
      // its colour. A PixelImage without a texture is skipped instead.
      const Texture* texture = image->picture.empty() ? nullptr : Picture(image->picture);
      DrawQuad(rect, Tinted(WithAlpha(image->color, alpha), tint, fade), texture);
    }
    if (const PixelImage* made = object.Get<PixelImage>()) {
      if (const Texture* texture = Made(*made))
        DrawQuad(rect, Tinted(WithAlpha(made->color, alpha), tint, fade), texture);
    }
    if (const FillImage* fill = object.Get<FillImage>()) {
      const Texture* texture = fill->picture.empty() ? nullptr : Picture(fill->picture);
      const float amount = FillImage::ClampFill(fill->fill);
      CanvasRect part = rect;
      // The width and the texture range shrink together, so the picture is cut off rather than
      // squeezed: at 0.25 the left quarter of the picture covers the left quarter of the
      // rectangle. At 0 DrawQuad drops the empty quad.
      part.size.x *= amount;
      DrawQuad(part, WithAlpha(fill->color, alpha), texture, {0.0f, 0.0f}, {amount, 1.0f});
    }
    if (const Slider* slider = object.Get<Slider>()) {
      // The ends may be given in either order, and equal ends put the knob at the start instead of
      // dividing by zero. With ends 0 and 10, a value of 2.5 gives 0.25.
      const float low = std::min(slider->min, slider->max);
      const float high = std::max(slider->min, slider->max);
      const float at =
          high > low ? std::clamp((slider->value - low) / (high - low), 0.0f, 1.0f) : 0.0f;
      CanvasRect track = rect;
      track.size.y = rect.size.y * 0.35f;
      track.min.y = rect.center().y - track.size.y * 0.5f;
      DrawQuad(track, Color{0.15f, 0.17f, 0.2f, 0.9f * alpha}, nullptr);
      CanvasRect filled = track;
      filled.size.x *= at;
      DrawQuad(filled, Color{0.3f, 0.7f, 1.0f, alpha}, nullptr);
      const float knob = rect.size.y;
      // The knob is a square as high as the element, centred on the value, so it hangs over by
      // half its width at either end. For a 200 by 20 slider at 0.25 it spans 40 to 60 from the
      // left edge.
      DrawQuad(CanvasRect{{rect.min.x + rect.size.x * at - knob * 0.5f, rect.min.y}, {knob, knob}},
               Color{0.95f, 0.95f, 0.95f, alpha}, nullptr);
    }
    if (const TextLabel* label = object.Get<TextLabel>())
      DrawText(*label, rect, alpha, view);
  });
  gl::Disable(GL_BLEND);
  // Entries are keyed by the object's address, so those not drawn in this frame go now, before the
  // counter moves on. A picture that was hidden is uploaded again when it returns.
  std::erase_if(made_, [this](const auto& entry) { return entry.second.drawn != frame_; });
  ++frame_;
}

void Renderer::DrawText(const TextLabel& label, const CanvasRect& rect, float alpha,
                        const CanvasView& view) {
  // The texture is made in window pixels; dividing its size by the scale gives canvas units, so
  // one texel lands on about one window pixel.
  const Texture* texture = texts_->Render(label, rect.size, view.scale);
  if (texture == nullptr)
    return;
  const glm::vec2 size{static_cast<float>(texture->width) / view.scale,
                       static_cast<float>(texture->height) / view.scale};
  const glm::vec2 min = rect.min + (rect.size - size) * AlignmentPoint(label.alignment);
  // The outline: the glyphs in its colour, moved a little each way, under the text.
  if (label.outline.a > 0.0f) {
    const float w = std::clamp(label.size / 16.0f, 1.0f / view.scale, 2.5f);
    // The text's own alpha is multiplied in, so the outline fades together with the text.
    const Color outline = WithAlpha(label.outline, alpha * label.color.a);
    for (const glm::vec2 by : {glm::vec2{-w, -w}, glm::vec2{w, -w}, glm::vec2{-w, w}, glm::vec2{w, w}})
      DrawQuad(CanvasRect{min + by, size}, outline, texture);
  }
  // The glyphs are rendered white, so the label's colour is applied here and a colour change needs
  // no new texture.
  DrawQuad(CanvasRect{min, size}, WithAlpha(label.color, alpha), texture);
}

}  // namespace vd
