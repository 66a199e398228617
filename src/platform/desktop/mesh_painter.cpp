#include "platform/desktop/mesh_painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/desktop/gpu.h"
#include "platform/model/model_object.h"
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

}  // namespace

struct MeshPainter::Shapes {
  struct Buffer {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizei count = 0;
  };
  Buffer box, sphere, cylinder, plane;
  std::map<int, Buffer> capsules;  // by height over diameter, in twentieths
  // Each model mesh, one buffer per primitive, made when first drawn; the model is held while
  // its buffers are.
  struct ModelBuffers {
    std::shared_ptr<const ModelAsset> model;
    std::vector<Buffer> primitives;
  };
  std::map<const ModelMesh*, ModelBuffers> model_meshes;

  // Triangles as they are drawn: position and normal per corner (a face's own normal where the
  // file gives none).
  static Vertices ModelVertices(const ModelPrimitive& p) {
    Vertices out;
    out.reserve(p.indices.size() * 6);
    for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
      const glm::vec3 a = p.positions[p.indices[i]];
      const glm::vec3 b = p.positions[p.indices[i + 1]];
      const glm::vec3 c = p.positions[p.indices[i + 2]];
      const glm::vec3 cross = glm::cross(b - a, c - a);
      const glm::vec3 face = glm::length(cross) > 0.0f ? glm::normalize(cross) : glm::vec3(0, 1, 0);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t index = p.indices[i + k];
        const glm::vec3 pos = p.positions[index];
        const glm::vec3 normal = p.normals.empty() ? face : p.normals[index];
        out.insert(out.end(), {pos.x, pos.y, pos.z, normal.x, normal.y, normal.z});
      }
    }
    return out;
  }
  const std::vector<Buffer>& ForModel(const ModelPart& part, const ModelMesh& mesh) {
    auto it = model_meshes.find(&mesh);
    if (it == model_meshes.end()) {
      ModelBuffers made{part.model, {}};
      for (const ModelPrimitive& primitive : mesh.primitives)
        made.primitives.push_back(Upload(ModelVertices(primitive)));
      it = model_meshes.emplace(&mesh, std::move(made)).first;
    }
    return it->second.primitives;
  }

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
    for (auto& [mesh, buffers] : model_meshes) {
      for (Buffer& b : buffers.primitives)
        Free(b);
    }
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

MeshPainter::MeshPainter() {
  program_ = LinkProgram(kMeshVertex, kMeshFragment);
  if (program_ != 0)
    shapes_ = std::make_unique<Shapes>();
}

MeshPainter::~MeshPainter() {
  shapes_.reset();
  if (program_ != 0)
    gl::DeleteProgram(program_);
}

void MeshPainter::Draw(const Engine& engine, int width, int height) {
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
  gl::UseProgram(program_);
  const GLint u_mvp = Uniform(program_, "uMvp");
  const GLint u_normal = Uniform(program_, "uNormal");
  const GLint u_color = Uniform(program_, "uColor");
  const GLint u_two_sided = Uniform(program_, "uTwoSided");
  gl::Uniform3f(Uniform(program_, "uToLight"), to_light.x, to_light.y, to_light.z);
  gl::Uniform3f(Uniform(program_, "uLightColor"), light_color.r, light_color.g, light_color.b);
  gl::Uniform1f(Uniform(program_, "uAmbient"), ambient);

  // A model's mesh in its materials' base colours (or the object's override), lit like the
  // primitives.
  auto DrawPart = [&](const ModelPart& part, const SceneObject& object) {
    const ModelMesh* mesh = part.mesh_data();
    if (mesh == nullptr)
      return;
    const glm::mat4 model = object.world_matrix();
    const glm::mat4 mvp = view_projection * model;
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    gl::UniformMatrix4fv(u_mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    gl::UniformMatrix3fv(u_normal, 1, GL_FALSE, glm::value_ptr(normal));
    const std::vector<Shapes::Buffer>& buffers = shapes_->ForModel(part, *mesh);
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      const int index = mesh->primitives[i].material;
      const ModelMaterial* material =
          index >= 0 ? &part.model->materials[static_cast<std::size_t>(index)] : nullptr;
      const glm::vec4 color = part.BaseColor(index);
      gl::Uniform4f(u_color, color.r, color.g, color.b, color.a);
      gl::Uniform1i(u_two_sided, material != nullptr && material->double_sided ? 1 : 0);
      gl::BindVertexArray(buffers[i].vao);
      gl::DrawArrays(GL_TRIANGLES, 0, buffers[i].count);
    }
  };

  for (const auto& root : engine.roots()) {
    root->VisitSelfAndDescendants(false, [&](const SceneObject& object) {
      for (const auto& component : object.components()) {
        if (const auto* part = dynamic_cast<const ModelPart*>(component.get());
            part != nullptr && component->alive()) {
          DrawPart(*part, object);
          continue;
        }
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

}  // namespace vd
