#include "platform/desktop/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/desktop/gl.h"
#include "platform/view/view.h"

namespace vd {
namespace {

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
  vNormal = uNormal * aNormal;
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uTwoSided;
out vec4 fragment;
void main() {
  vec3 n = normalize(vNormal);
  // Closed shapes carry outward normals; a plane is lit on the side it is seen from.
  if (uTwoSided != 0 && !gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uToLight), 0.0);
  fragment = vec4(uColor.rgb * (vec3(uAmbient) + diffuse * uLightColor), uColor.a);
}
)";

constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uProjection;
uniform vec4 uRect;
uniform vec4 uUv;
out vec2 vUv;
void main() {
  vUv = uUv.xy + vec2(aCorner.x, 1.0 - aCorner.y) * uUv.zw;
  gl_Position = uProjection * vec4(uRect.xy + aCorner * uRect.zw, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uTextured;
uniform vec4 uColor;
out vec4 fragment;
void main() {
  fragment = uTextured != 0 ? uColor * texture(uTexture, vUv) : uColor;
}
)";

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

GLuint Link(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  if (vs == 0 || fs == 0)
    return 0;
  const GLuint program = gl::CreateProgram();
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  gl::LinkProgram(program);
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

GLint Uniform(GLuint program, const char* name) {
  return gl::GetUniformLocation(program, name);
}

// --- primitive geometry: position and normal, six floats a vertex, triangles ---

using Vertices = std::vector<float>;

void Push(Vertices& out, glm::vec3 p, glm::vec3 n) {
  out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

Vertices BoxVertices() {
  Vertices out;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const glm::vec3 c = n * 0.5f;
    const glm::vec3 corners[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f,
                                  c + u * 0.5f + v * 0.5f, c - u * 0.5f + v * 0.5f};
    for (int i : {0, 1, 2, 0, 2, 3})
      Push(out, corners[i], n);
  }
  return out;
}

constexpr int kSegments = 24;

glm::vec3 Around(int i, float radius, float y) {
  const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
  return {radius * std::cos(a), y, radius * std::sin(a)};
}

// A sphere of radius 0.5 cut at the equator and pulled apart by `stretch` (a capsule), or whole.
Vertices RoundVertices(float stretch) {
  Vertices out;
  constexpr int stacks = 16;
  const auto point = [&](int stack, int slice, glm::vec3& normal) {
    const float phi = std::numbers::pi_v<float> * static_cast<float>(stack) / stacks;  // 0 top
    normal = Around(slice, std::sin(phi), std::cos(phi));
    glm::vec3 p = normal * 0.5f;
    p.y += (stack <= stacks / 2 ? 0.5f : -0.5f) * stretch;
    return p;
  };
  for (int stack = 0; stack < stacks; ++stack) {
    for (int slice = 0; slice < kSegments; ++slice) {
      glm::vec3 n[4];
      const glm::vec3 p[4] = {point(stack, slice, n[0]), point(stack + 1, slice, n[1]),
                              point(stack + 1, slice + 1, n[2]), point(stack, slice + 1, n[3])};
      for (int i : {0, 1, 2, 0, 2, 3})
        Push(out, p[i], n[i]);
      if (stack == stacks / 2 - 1 && stretch > 0.0f) {
        // The straight band between the two halves.
        const glm::vec3 a = Around(slice, 0.5f, stretch * 0.5f);
        const glm::vec3 b = Around(slice + 1, 0.5f, stretch * 0.5f);
        const glm::vec3 c = Around(slice + 1, 0.5f, -stretch * 0.5f);
        const glm::vec3 d = Around(slice, 0.5f, -stretch * 0.5f);
        const glm::vec3 na = Around(slice, 1.0f, 0.0f);
        const glm::vec3 nb = Around(slice + 1, 1.0f, 0.0f);
        Push(out, a, na), Push(out, d, na), Push(out, c, nb);
        Push(out, a, na), Push(out, c, nb), Push(out, b, nb);
      }
    }
  }
  return out;
}

Vertices CylinderVertices() {
  Vertices out;
  for (int i = 0; i < kSegments; ++i) {
    const glm::vec3 a = Around(i, 0.5f, 0.5f), b = Around(i + 1, 0.5f, 0.5f);
    const glm::vec3 c = Around(i + 1, 0.5f, -0.5f), d = Around(i, 0.5f, -0.5f);
    const glm::vec3 na = Around(i, 1.0f, 0.0f), nb = Around(i + 1, 1.0f, 0.0f);
    Push(out, a, na), Push(out, d, na), Push(out, c, nb);
    Push(out, a, na), Push(out, c, nb), Push(out, b, nb);
    Push(out, {0, 0.5f, 0}, {0, 1, 0}), Push(out, b, {0, 1, 0}), Push(out, a, {0, 1, 0});
    Push(out, {0, -0.5f, 0}, {0, -1, 0}), Push(out, d, {0, -1, 0}), Push(out, c, {0, -1, 0});
  }
  return out;
}

Vertices PlaneVertices() {
  Vertices out;
  const glm::vec3 up{0, 1, 0};
  const glm::vec3 c[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  for (int i : {0, 2, 1, 0, 3, 2})
    Push(out, c[i], up);
  return out;
}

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

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

}  // namespace

// --- GPU resources ---

struct Renderer::Texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;

  Texture(const unsigned char* rgba, int w, int h, int row_pixels) : width(w), height(h) {
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, row_pixels);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  ~Texture() { gl::DeleteTextures(1, &id); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

struct Renderer::Text {
  std::unique_ptr<Texture> texture;  // null for a text that draws nothing
  std::uint64_t used = 0;            // the frame it was last drawn in
  int pixel_size = 0;
};

struct Renderer::Shapes {
  struct Buffer {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizei count = 0;
  };
  Buffer box, sphere, cylinder, plane;
  std::map<int, Buffer> capsules;  // by height over diameter, in twentieths

  static Buffer Upload(const Vertices& vertices) {
    Buffer b;
    gl::GenVertexArrays(1, &b.vao);
    gl::GenBuffers(1, &b.vbo);
    gl::BindVertexArray(b.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                   vertices.data(), GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                            reinterpret_cast<const void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(1);
    b.count = static_cast<GLsizei>(vertices.size() / 6);
    return b;
  }
  static void Free(Buffer& b) {
    gl::DeleteBuffers(1, &b.vbo);
    gl::DeleteVertexArrays(1, &b.vao);
  }

  Shapes()
      : box(Upload(BoxVertices())),
        sphere(Upload(RoundVertices(0.0f))),
        cylinder(Upload(CylinderVertices())),
        plane(Upload(PlaneVertices())) {}
  ~Shapes() {
    Free(box), Free(sphere), Free(cylinder), Free(plane);
    for (auto& [ratio, b] : capsules)
      Free(b);
  }
  Shapes(const Shapes&) = delete;
  Shapes& operator=(const Shapes&) = delete;

  const Buffer& Capsule(int twentieths) {
    auto it = capsules.find(twentieths);
    if (it == capsules.end()) {
      const float stretch = static_cast<float>(twentieths) / 20.0f - 1.0f;
      it = capsules.emplace(twentieths, Upload(RoundVertices(std::max(stretch, 0.0f)))).first;
    }
    return it->second;
  }
};

Renderer::Renderer(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {
  mesh_program_ = Link(kMeshVertex, kMeshFragment);
  ui_program_ = Link(kUiVertex, kUiFragment);
  if (mesh_program_ == 0 || ui_program_ == 0)
    return;
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  gl::GenVertexArrays(1, &quad_vao_);
  gl::GenBuffers(1, &quad_vbo_);
  gl::BindVertexArray(quad_vao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl::EnableVertexAttribArray(0);
  shapes_ = std::make_unique<Shapes>();

  for (const char* file : kFontFiles) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      font_file_ = file;
      break;
    }
  }
  if (font_file_.empty()) {
    Log::Error("Window: the DejaVu Sans font is not installed (fonts-dejavu-core)");
    return;
  }
  ok_ = true;
}

Renderer::~Renderer() {
  texts_.clear();
  pictures_.clear();
  shapes_.reset();
  for (auto& [size, font] : fonts_)
    TTF_CloseFont(static_cast<TTF_Font*>(font));
  if (quad_vbo_ != 0)
    gl::DeleteBuffers(1, &quad_vbo_);
  if (quad_vao_ != 0)
    gl::DeleteVertexArrays(1, &quad_vao_);
  if (mesh_program_ != 0)
    gl::DeleteProgram(mesh_program_);
  if (ui_program_ != 0)
    gl::DeleteProgram(ui_program_);
}

void* Renderer::Font(int pixel_size) {
  auto it = fonts_.find(pixel_size);
  if (it != fonts_.end())
    return it->second;
  TTF_Font* font = TTF_OpenFont(font_file_.c_str(), pixel_size);
  if (font == nullptr)
    Log::Error(std::string("Window: cannot open the font: ") + TTF_GetError());
  fonts_.emplace(pixel_size, font);
  return font;
}

const Renderer::Texture* Renderer::Picture(const AssetPath& picture) {
  auto it = pictures_.find(picture.file);
  if (it != pictures_.end())
    return it->second.get();
  std::unique_ptr<Texture> texture;
  const std::string file = (content_dir_ / picture.file).string();
  int w = 0, h = 0, channels = 0;
  if (unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
    texture = std::make_unique<Texture>(pixels, w, h, w);
    stbi_image_free(pixels);
  } else {
    Log::Warning("Window: cannot read the picture " + picture.file + ": " +
                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason"));
  }
  return pictures_.emplace(picture.file, std::move(texture)).first->second.get();
}

// --- drawing ---

void Renderer::Draw(const Engine& engine, int window_width, int window_height,
                    const PointerLook& look) {
  ++frame_;
  gl::Viewport(0, 0, window_width, window_height);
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
  DrawScene(engine, view.width, view.height);
  DrawUi(engine, view, look);
  gl::Disable(GL_SCISSOR_TEST);

  // Texts not drawn for a while are let go.
  for (auto it = texts_.begin(); it != texts_.end();) {
    it = frame_ - it->second->used > 120 ? texts_.erase(it) : std::next(it);
  }
}

void Renderer::DrawScene(const Engine& engine, int width, int height) {
  const Camera* camera = engine.FindFirst<Camera>();
  if (camera == nullptr) {
    gl::ClearColor(0.06f, 0.07f, 0.09f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const Color sky = camera->skyColor;
  gl::ClearColor(sky.r, sky.g, sky.b, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const glm::mat4 projection = glm::perspective(glm::radians(camera->vertical_fov_degrees()),
                                                aspect, camera->near_plane(), camera->far_plane());
  glm::vec3 eye = camera->eye();
  glm::vec3 at = camera->look_at();
  if (glm::length(at - eye) < 1e-4f)
    at = eye + glm::vec3(0, 0, 1);
  glm::vec3 up{0, 1, 0};
  if (glm::length(glm::cross(glm::normalize(at - eye), up)) < 1e-3f)
    up = glm::vec3(0, 0, 1);
  const glm::mat4 view = glm::lookAt(eye, at, up);
  const glm::mat4 view_projection = projection * view;

  glm::vec3 to_light = glm::normalize(glm::vec3(0.4f, 1.0f, -0.3f));
  glm::vec3 light_color{1.0f};
  float ambient = 0.25f;
  if (const DirectionalLight* light = engine.FindFirst<DirectionalLight>()) {
    if (glm::length(light->direction) > 1e-6f)
      to_light = -glm::normalize(light->direction);
    const float intensity =
        std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 1.0f;
    light_color = glm::vec3(light->color.r, light->color.g, light->color.b) * intensity;
    ambient = std::isfinite(light->ambient) ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.25f;
  }

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::Disable(GL_BLEND);
  gl::UseProgram(mesh_program_);
  const GLint u_mvp = Uniform(mesh_program_, "uMvp");
  const GLint u_normal = Uniform(mesh_program_, "uNormal");
  const GLint u_color = Uniform(mesh_program_, "uColor");
  const GLint u_two_sided = Uniform(mesh_program_, "uTwoSided");
  gl::Uniform3f(Uniform(mesh_program_, "uToLight"), to_light.x, to_light.y, to_light.z);
  gl::Uniform3f(Uniform(mesh_program_, "uLightColor"), light_color.r, light_color.g, light_color.b);
  gl::Uniform1f(Uniform(mesh_program_, "uAmbient"), ambient);

  for (const auto& root : engine.roots()) {
    root->VisitSelfAndDescendants(false, [&](const SceneObject& object) {
      for (const auto& component : object.components()) {
        const auto* mesh = dynamic_cast<const Mesh*>(component.get());
        if (mesh == nullptr || !component->alive())
          continue;
        glm::vec3 size = mesh->size;
        const Shapes::Buffer* buffer = &shapes_->box;
        switch (mesh->shape) {
          case MeshShape::Box:
            buffer = &shapes_->box;
            break;
          case MeshShape::Sphere:
            buffer = &shapes_->sphere;
            break;
          case MeshShape::Cylinder:
            buffer = &shapes_->cylinder;
            break;
          case MeshShape::Plane:
            buffer = &shapes_->plane;
            break;
          case MeshShape::Capsule: {
            // Built in its own proportions so the round ends stay round.
            const float diameter = std::max(std::max(size.x, size.z), 1e-3f);
            const float ratio = std::clamp(size.y / diameter, 1.0f, 50.0f);
            buffer = &shapes_->Capsule(static_cast<int>(std::lround(ratio * 20.0f)));
            size = glm::vec3(size.x, diameter, size.z);
            break;
          }
        }
        const glm::mat4 model = glm::scale(object.world_matrix(), size);
        const glm::mat4 mvp = view_projection * model;
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        gl::UniformMatrix4fv(u_mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        gl::UniformMatrix3fv(u_normal, 1, GL_FALSE, glm::value_ptr(normal));
        gl::Uniform4f(u_color, mesh->color.r, mesh->color.g, mesh->color.b, mesh->color.a);
        gl::Uniform1i(u_two_sided, mesh->shape == MeshShape::Plane ? 1 : 0);
        gl::BindVertexArray(buffer->vao);
        gl::DrawArrays(GL_TRIANGLES, 0, buffer->count);
      }
      return true;
    });
  }
  gl::Disable(GL_DEPTH_TEST);
}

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
      if (!Pressable(*button, object)) {
        tint = 0.55f, fade = 0.6f;
      } else if (button == look.pressed) {
        tint = 0.7f;
      } else if (button == look.hovered) {
        tint = 1.2f;
      }
    }
    if (const Image* image = object.Get<Image>()) {
      const Texture* texture = image->picture.empty() ? nullptr : Picture(image->picture);
      DrawQuad(rect, Tinted(WithAlpha(image->color, alpha), tint, fade), texture);
    }
    if (const FillImage* fill = object.Get<FillImage>()) {
      const Texture* texture = fill->picture.empty() ? nullptr : Picture(fill->picture);
      const float amount = FillImage::ClampFill(fill->fill);
      CanvasRect part = rect;
      part.size.x *= amount;
      DrawQuad(part, WithAlpha(fill->color, alpha), texture, {0.0f, 0.0f}, {amount, 1.0f});
    }
    if (const Slider* slider = object.Get<Slider>()) {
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
      DrawQuad(CanvasRect{{rect.min.x + rect.size.x * at - knob * 0.5f, rect.min.y}, {knob, knob}},
               Color{0.95f, 0.95f, 0.95f, alpha}, nullptr);
    }
    if (const TextLabel* label = object.Get<TextLabel>())
      DrawText(*label, rect, alpha, view);
  });
  gl::Disable(GL_BLEND);
}

void Renderer::DrawText(const TextLabel& label, const CanvasRect& rect, float alpha,
                        const CanvasView& view) {
  if (label.text.empty() || rect.size.x <= 0.0f || rect.size.y <= 0.0f)
    return;
  const int box_w = static_cast<int>(rect.size.x * view.scale);
  const int box_h = static_cast<int>(rect.size.y * view.scale);
  const float wanted = std::isfinite(label.size) ? std::clamp(label.size, 1.0f, 400.0f) : 24.0f;
  const int wanted_px = std::max(1, static_cast<int>(std::lround(wanted * view.scale)));
  const glm::vec2 point = AlignmentPoint(label.alignment);
  const int wrapped_align = point.x < 0.25f   ? TTF_WRAPPED_ALIGN_LEFT
                            : point.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER;
  const std::string key = std::to_string(wanted_px) + ' ' + std::to_string(box_w) + ' ' +
                          std::to_string(box_h) + ' ' + std::to_string(wrapped_align) + ' ' +
                          label.text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    auto text = std::make_unique<Text>();
    // Shrinks the text until it fits its box, so nothing spills out of it.
    SDL_Surface* surface = nullptr;
    for (int px = wanted_px;; px = std::max(px * 9 / 10, px - 1)) {
      auto* font = static_cast<TTF_Font*>(Font(px));
      if (font == nullptr)
        break;
      TTF_SetFontWrappedAlign(font, wrapped_align);
      surface =
          TTF_RenderUTF8_Blended_Wrapped(font, label.text.c_str(), SDL_Color{255, 255, 255, 255},
                                         static_cast<Uint32>(std::max(box_w, 1)));
      const bool fits = surface != nullptr && surface->w <= box_w && surface->h <= box_h;
      if (fits || px <= 6) {
        text->pixel_size = px;
        break;
      }
      SDL_FreeSurface(surface);
      surface = nullptr;
    }
    if (surface != nullptr) {
      if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0)) {
        text->texture = std::make_unique<Texture>(static_cast<const unsigned char*>(rgba->pixels),
                                                  rgba->w, rgba->h, rgba->pitch / 4);
        SDL_FreeSurface(rgba);
      }
      SDL_FreeSurface(surface);
    }
    it = texts_.emplace(key, std::move(text)).first;
  }
  Text& text = *it->second;
  text.used = frame_;
  if (!text.texture)
    return;
  const glm::vec2 size{static_cast<float>(text.texture->width) / view.scale,
                       static_cast<float>(text.texture->height) / view.scale};
  const glm::vec2 min = rect.min + (rect.size - size) * point;
  DrawQuad(CanvasRect{min, size}, WithAlpha(label.color, alpha), text.texture.get());
}

}  // namespace vd
