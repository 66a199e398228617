#include "platform/desktop/mesh_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stb_image.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/content/content_files.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/desktop/draw_blend.h"
#include "platform/desktop/gpu.h"
#include "platform/model/model_object.h"
#include "platform/view/frustum.h"
#include "platform/view/view.h"

namespace vd {
namespace {

// Written out as sRGB by the shaders themselves (no sRGB framebuffer: ES 3.0 cannot turn its
// encoding off for the UI drawn after).
constexpr const char* kSrgb = R"(
// Within half a step of 255 of the exact curve, with square roots only (cheap where a pow is
// not: on a software rasteriser).
vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 s1 = sqrt(c);
  vec3 s2 = sqrt(s1);
  vec3 s3 = sqrt(s2);
  return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
)";

constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance: its placement and the matrix its normals turn by.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uToLight;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  // The shadow map is looked up a little off the surface, towards the light's side, and further
  // the more the surface turns from the light: no acne on slopes, and no gap under the caster,
  // as a depth bias alone would leave.
  vec3 n = normalize(vNormal);
  float facing = dot(n, uToLight);
  vec3 lit_side = facing >= 0.0 ? n : -n;
  float slope = sqrt(clamp(1.0 - facing * facing, 0.0, 1.0));
  vShadow = (uShadowMatrix * vec4(world.xyz + lit_side * uNormalOffset * (0.5 + slope), 1.0)).xyz;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uAlphaCutoff;
uniform vec3 uEmissive;
uniform float uMetallic;
uniform float uRoughness;
uniform int uTwoSided;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform float uShadowDistance;
out vec4 fragment;

float Sunlit() {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 p = vShadow;
  // Outside the map is lit (ES 3.0 has no border colour to say so).
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
  float lit = texture(uShadowMap, p);
#else
  float lit;
  {
    // Four bilinear comparisons a texel apart: a soft edge over about three texels.
    vec2 o = uShadowTexel * 0.75;
    lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z)));
  }
#endif
  // Shadows fade out before the end of the range the map covers.
  float d = distance(vWorld, uEye);
  return mix(lit, 1.0, smoothstep(uShadowDistance * 0.75, uShadowDistance, d));
#endif
}

void main() {
  vec4 base = uColor;
#ifdef TEXTURED
  base *= texture(uTexture, vUv);
#endif
#ifdef ALPHA_TEST
  if (base.a < uAlphaCutoff) discard;
#endif
  vec3 n = normalize(vNormal);
  if (uTwoSided != 0 && !gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uToLight), 0.0);
  vec3 sun = uLightColor * ndl * (ndl > 0.0 ? Sunlit() : 1.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  // Metallic-roughness, cheaply: Lambert diffuse (less of it on metal) and a normalised
  // Blinn-Phong highlight whose sharpness follows the roughness.
  // x^n by Schlick's rational approximation: a division where a pow would cost a software
  // rasteriser far more.
  vec3 f0 = mix(vec3(0.04), base.rgb, uMetallic);
  vec3 h = normalize(normalize(uEye - vWorld) + uToLight);
  float r2 = max(uRoughness * uRoughness, 0.045);
  float shininess = 2.0 / (r2 * r2) - 2.0;
  float nh = max(dot(n, h), 0.0);
  float highlight = nh / (shininess - shininess * nh + nh) * (shininess + 8.0) / 25.0;
  vec3 diffuse = base.rgb * (1.0 - 0.6 * uMetallic);
  vec3 colour = diffuse * (ambient + sun) + f0 * (highlight * sun + ambient * uMetallic) + uEmissive;
  float fog_depth = distance(vWorld, uEye) * uFogDensity;
  colour = mix(colour, uFogColor, 1.0 - exp2(-fog_depth * fog_depth));
  fragment = vec4(ToSrgb(colour), base.a);
}
)";

constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* kDepthFragment = R"(
out vec4 fragment;
void main() {
  fragment = vec4(1.0);
}
)";

// A grid over the whole viewport at the far plane, drawn where nothing was: each corner takes
// the sky's colour along its ray and the pixels between blend them, so the per-pixel work is
// next to nothing.
constexpr int kSkyCells = 16;
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColour;
void main() {
  vec4 far_point = uInverseViewProjection * vec4(aCorner, 1.0, 1.0);
  vec3 ray = normalize(far_point.xyz / far_point.w - uEye);
  vec3 c = ray.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(ray.y))
                        : mix(uHorizon, uGround, min(-ray.y * 6.0, 1.0));
  vColour = ToSrgb(c);
  gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vColour;
out vec4 fragment;
void main() {
  fragment = vec4(vColour, 1.0);
}
)";

std::string WithSrgb(const char* shader) {
  return std::string(kSrgb) + shader;
}


constexpr float kShadowRange = 45.0f;    // m from the camera that cast and receive shadows
constexpr float kCasterMargin = 80.0f;   // m towards the sun beyond that, for tall casters

// --- geometry: position, normal and texture coordinates, eight floats a vertex, triangles ---

using Vertices = std::vector<float>;
constexpr int kFloatsPerVertex = 8;
constexpr int kFloatsPerInstance = 16 + 9;  // model matrix, normal matrix

// A primitive's corner: primitives are drawn untextured.
void Push(Vertices& out, glm::vec3 p, glm::vec3 n) {
  out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, 0.0f, 0.0f});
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


// A texture picture's bytes decoded, or null.
std::unique_ptr<Texture> Decode(const unsigned char* bytes, std::size_t size, std::string& why) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    why = stbi_failure_reason() ? stbi_failure_reason() : "unknown reason";
    return nullptr;
  }
  auto texture = std::make_unique<Texture>(pixels, w, h, w, Texture::Use::Material);
  stbi_image_free(pixels);
  return texture;
}

struct Buffer {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLsizei count = 0;
  BoundingSphere bounds;  // of its corners, in its own frame
};

Buffer Upload(const Vertices& vertices) {
  Buffer b;
  gl::GenVertexArrays(1, &b.vao);
  gl::GenBuffers(1, &b.vbo);
  gl::BindVertexArray(b.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
  constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
  gl::EnableVertexAttribArray(2);
  b.count = static_cast<GLsizei>(vertices.size() / kFloatsPerVertex);
  b.bounds = BoundingSphere::Around(vertices.data(), vertices.size() / kFloatsPerVertex,
                                    kFloatsPerVertex);
  return b;
}

void Free(Buffer& b) {
  gl::DeleteBuffers(1, &b.vbo);
  gl::DeleteVertexArrays(1, &b.vao);
}

// Triangles as they are drawn: position, normal and texture coordinates per corner (a face's own
// normal where the file gives none).
Vertices ModelVertices(const ModelPrimitive& p) {
  Vertices out;
  out.reserve(p.indices.size() * kFloatsPerVertex);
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
      const glm::vec2 uv = p.uvs.empty() ? glm::vec2(0.0f) : p.uvs[index];
      out.insert(out.end(), {pos.x, pos.y, pos.z, normal.x, normal.y, normal.z, uv.x, uv.y});
    }
  }
  return out;
}

// One draw: a buffer at a placement in one material.
struct Item {
  const Buffer* buffer = nullptr;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};  // linear
  const Texture* texture = nullptr;
  glm::vec3 emissive{0.0f};
  float metallic = 0.0f;
  float roughness = 1.0f;
  float alpha_cutoff = -1.0f;  // below 0: no alpha test
  bool two_sided = false;
  bool blended = false;
  bool casts_shadow = true;  // a flat plane shadows nothing above it
  BoundingSphere bounds;     // in the world
  float distance = 0.0f;  // from the eye, for the order of drawing
};

// Whether two draws differ only in their placement (and so can be one draw).
bool SameLook(const Item& a, const Item& b) {
  return a.buffer == b.buffer && a.texture == b.texture && a.color == b.color &&
         a.emissive == b.emissive && a.metallic == b.metallic && a.roughness == b.roughness &&
         a.alpha_cutoff == b.alpha_cutoff && a.two_sided == b.two_sided;
}

// The items in their order, gathered into runs that look the same: each run at the place of its
// first item.
std::vector<std::vector<const Item*>> Gathered(const std::vector<const Item*>& items,
                                               bool (*same)(const Item&, const Item&)) {
  std::vector<std::vector<const Item*>> runs;
  for (const Item* item : items) {
    auto run = std::find_if(runs.begin(), runs.end(),
                            [&](const auto& r) { return same(*r.front(), *item); });
    if (run == runs.end())
      runs.push_back({item});
    else
      run->push_back(item);
  }
  return runs;
}

// The uniforms of the lit program, looked up once.
struct LitUniforms {
  GLint view_projection, shadow_matrix, normal_offset, to_light;
  GLint color, texture, alpha_cutoff, emissive, metallic, roughness, two_sided;
  GLint light_color, sky_ambient, ground_ambient, eye, fog_color, fog_density;
  GLint shadow_map, shadow_texel, shadow_distance;

  explicit LitUniforms(GLuint p)
      : view_projection(Uniform(p, "uViewProjection")),
        shadow_matrix(Uniform(p, "uShadowMatrix")),
        normal_offset(Uniform(p, "uNormalOffset")),
        to_light(Uniform(p, "uToLight")),
        color(Uniform(p, "uColor")),
        texture(Uniform(p, "uTexture")),
        alpha_cutoff(Uniform(p, "uAlphaCutoff")),
        emissive(Uniform(p, "uEmissive")),
        metallic(Uniform(p, "uMetallic")),
        roughness(Uniform(p, "uRoughness")),
        two_sided(Uniform(p, "uTwoSided")),
        light_color(Uniform(p, "uLightColor")),
        sky_ambient(Uniform(p, "uSkyAmbient")),
        ground_ambient(Uniform(p, "uGroundAmbient")),
        eye(Uniform(p, "uEye")),
        fog_color(Uniform(p, "uFogColor")),
        fog_density(Uniform(p, "uFogDensity")),
        shadow_map(Uniform(p, "uShadowMap")),
        shadow_texel(Uniform(p, "uShadowTexel")),
        shadow_distance(Uniform(p, "uShadowDistance")) {}
};

}  // namespace

struct MeshPainter::Resources {
  std::filesystem::path content_dir;
  ViewQuality quality;
  // Builds of the lit program, each with only what it needs (a software rasteriser runs every
  // branch of a shader): plain, textured, and textured with the alpha test (apart, so that the
  // others let the rasteriser skip hidden pixels before shading them); each with the shadow
  // lookups of the quality chosen.
  struct Lit {
    GLuint program = 0;
    std::unique_ptr<LitUniforms> u;
  };
  enum Variant { kPlain, kTextured, kMasked };
  std::array<Lit, 3> lit;
  GLuint depth = 0, sky = 0;
  Buffer box, sphere, cylinder, plane, sky_grid;
  std::map<int, Buffer> capsules;  // by height over diameter, in twentieths
  // Each model mesh, one buffer per primitive, and each model's textures, made when first drawn
  // and let go once nothing else holds the model (a level unloaded, a road rebuilt).
  struct ModelBuffers {
    std::shared_ptr<const ModelAsset> model;
    std::vector<Buffer> primitives;
  };
  std::map<const ModelMesh*, ModelBuffers> model_meshes;
  struct ModelTextures {
    std::shared_ptr<const ModelAsset> model;
    std::map<int, std::shared_ptr<Texture>> images;  // null: could not be decoded
  };
  std::map<const ModelAsset*, ModelTextures> model_textures;
  // The same picture in several models (the shared concrete, the kerb) is decoded and held once:
  // by its bytes' hash and length, each entry with the bytes it was made from to compare.
  struct SharedPicture {
    std::vector<std::uint8_t> bytes;
    std::weak_ptr<Texture> texture;
  };
  std::multimap<std::pair<std::size_t, std::size_t>, SharedPicture> shared_pictures;
  std::map<std::string, std::unique_ptr<Texture>> named_textures;  // null: could not be read
  GLuint shadow_fbo = 0, shadow_map = 0;
  std::vector<Item> items;
  // Each draw's placements, one instance each: a software rasteriser keeps a copy of the whole
  // shader state in its frame for every draw whose uniforms change (tens of kilobytes each), so
  // the items that look the same are drawn at once.
  GLuint instances = 0;
  std::vector<float> instance_data;

  Resources(std::filesystem::path dir, ViewQuality q) : content_dir(std::move(dir)), quality(q) {}
  ~Resources() {
    for (Buffer* b : {&box, &sphere, &cylinder, &plane, &sky_grid}) {
      if (b->vao != 0)
        Free(*b);
    }
    for (auto& entry : capsules)
      Free(entry.second);
    for (auto& entry : model_meshes) {
      for (Buffer& b : entry.second.primitives)
        Free(b);
    }
    model_textures.clear();
    named_textures.clear();
    if (instances != 0)
      gl::DeleteBuffers(1, &instances);
    if (shadow_fbo != 0)
      gl::DeleteFramebuffers(1, &shadow_fbo);
    if (shadow_map != 0)
      gl::DeleteTextures(1, &shadow_map);
    for (GLuint p : {lit[0].program, lit[1].program, lit[2].program, depth, sky}) {
      if (p != 0)
        gl::DeleteProgram(p);
    }
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  bool Start() {
    const std::string taps = "#define SHADOW_TAPS " +
                             std::to_string(quality.shadow_size > 0 ? quality.shadow_taps : 0) +
                             "\n";
    const char* variants[] = {"", "#define TEXTURED 1\n",
                              "#define TEXTURED 1\n#define ALPHA_TEST 1\n"};
    for (std::size_t i = 0; i < lit.size(); ++i) {
      lit[i].program =
          LinkProgram(kLitVertex, (taps + variants[i] + WithSrgb(kLitFragment)).c_str());
      if (lit[i].program == 0)
        return false;
      lit[i].u = std::make_unique<LitUniforms>(lit[i].program);
    }
    depth = LinkProgram(kDepthVertex, kDepthFragment);
    sky = LinkProgram(WithSrgb(kSkyVertex).c_str(), kSkyFragment);
    if (depth == 0 || sky == 0)
      return false;
    gl::GenBuffers(1, &instances);
    box = Upload(BoxVertices());
    sphere = Upload(RoundVertices(0.0f));
    cylinder = Upload(CylinderVertices());
    plane = Upload(PlaneVertices());
    {
      // The sky's grid: its corners in the position slot, the rest unused.
      Vertices corners;
      const auto at = [](int i) { return -1.0f + 2.0f * static_cast<float>(i) / kSkyCells; };
      for (int row = 0; row < kSkyCells; ++row) {
        for (int col = 0; col < kSkyCells; ++col) {
          for (auto [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0},
                                std::pair{1, 1}, std::pair{0, 1}})
            corners.insert(corners.end(), {at(col + dx), at(row + dy), 0, 0, 0, 0, 0, 0});
        }
      }
      sky_grid = Upload(corners);
    }
    if (quality.shadow_size > 0)
      return StartShadows();
    return true;
  }

  bool StartShadows() {
    const int size = quality.shadow_size;
    gl::GenTextures(1, &shadow_map);
    gl::BindTexture(GL_TEXTURE_2D, shadow_map);
    // 16 bits: half the memory traffic of 24, and a few millimetres over the map's depth.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_SHORT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &shadow_fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("Window: no shadow map of " + std::to_string(size) + " texels (status " +
                   std::to_string(status) + "); drawing without shadows");
      quality.shadow_size = 0;
    }
    return true;
  }

  const Buffer& Capsule(int twentieths) {
    auto it = capsules.find(twentieths);
    if (it == capsules.end()) {
      const float stretch = static_cast<float>(twentieths) / 20.0f - 1.0f;
      it = capsules.emplace(twentieths, Upload(RoundVertices(std::max(stretch, 0.0f)))).first;
    }
    return it->second;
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

  const Texture* Embedded(const std::shared_ptr<const ModelAsset>& model, int index) {
    ModelTextures& textures = model_textures[model.get()];
    textures.model = model;
    auto it = textures.images.find(index);
    if (it == textures.images.end()) {
      const vd::ModelImage& image = model->images[static_cast<std::size_t>(index)];
      it = textures.images.emplace(index, Shared(*model, image)).first;
    }
    return it->second.get();
  }

  // A model's picture decoded, or the texture already made from the same bytes.
  std::shared_ptr<Texture> Shared(const ModelAsset& model, const ModelImage& image) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.bytes.data()),
                                 image.bytes.size());
    const std::pair<std::size_t, std::size_t> key{std::hash<std::string_view>{}(bytes),
                                                  bytes.size()};
    const auto [first, last] = shared_pictures.equal_range(key);
    for (auto at = first; at != last; ++at) {
      if (at->second.bytes == image.bytes) {
        if (auto texture = at->second.texture.lock())
          return texture;
      }
    }
    std::string why;
    std::shared_ptr<Texture> texture = Decode(image.bytes.data(), image.bytes.size(), why);
    if (!texture) {
      Log::Warning("Window: " + model.file + ": cannot decode the image \"" + image.name +
                   "\": " + why);
      return nullptr;
    }
    shared_pictures.emplace(key, SharedPicture{image.bytes, texture});
    return texture;
  }

  const Texture* Named(const std::string& file) {
    auto it = named_textures.find(file);
    if (it == named_textures.end()) {
      std::unique_ptr<Texture> texture;
      const FileText bytes = ReadRegularFile(content_dir / file, content_files::kMaxPictureFile);
      std::string why = bytes ? "" : bytes.reason;
      if (bytes)
        texture = Decode(reinterpret_cast<const unsigned char*>(bytes.text->data()),
                         bytes.text->size(), why);
      if (!texture)
        Log::Warning("Window: cannot read the texture " + file + ": " + why);
      it = named_textures.emplace(file, std::move(texture)).first;
    }
    return it->second.get();
  }

  // Buffers and textures of models nothing else holds any more.
  void LetGo() {
    for (auto it = model_meshes.begin(); it != model_meshes.end();) {
      if (it->second.model.use_count() == 1) {
        for (Buffer& b : it->second.primitives)
          Free(b);
        it = model_meshes.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(model_textures,
                  [](const auto& entry) { return entry.second.model.use_count() == 1; });
    std::erase_if(shared_pictures, [](const auto& entry) { return entry.second.texture.expired(); });
  }

  // Draws `buffer` once for each item: their placements as instances.
  void DrawInstances(const Buffer& buffer, const std::vector<const Item*>& drawn) {
    instance_data.clear();
    for (const Item* item : drawn) {
      const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item->model));
      const float* m = glm::value_ptr(item->model);
      const float* n = glm::value_ptr(normal);
      instance_data.insert(instance_data.end(), m, m + 16);
      instance_data.insert(instance_data.end(), n, n + 9);
    }
    gl::BindVertexArray(buffer.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, instances);
    gl::BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(instance_data.size() * sizeof(float)),
                   instance_data.data(), GL_STREAM_DRAW);
    constexpr GLsizei stride = kFloatsPerInstance * sizeof(float);
    // The model matrix's four columns, then the normal matrix's three.
    for (GLuint column = 0; column < 7; ++column) {
      const GLuint location = 3 + column;
      const std::size_t offset = column < 4 ? column * 4 : 16 + (column - 4) * 3;
      gl::VertexAttribPointer(location, column < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
      gl::EnableVertexAttribArray(location);
      gl::VertexAttribDivisor(location, 1);
    }
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, buffer.count, static_cast<GLsizei>(drawn.size()));
  }

  void Add(Item& item) {
    item.bounds = item.buffer->bounds.Placed(item.model);
    items.push_back(item);
  }

  // The draws of a model part, one per primitive.
  void Collect(const ModelPart& part, const SceneObject& object, const DrawBlend& blend) {
    const ModelMesh* mesh = part.mesh_data();
    if (mesh == nullptr)
      return;
    const std::vector<Buffer>& buffers = ForModel(part, *mesh);
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      const int index = mesh->primitives[i].material;
      const ModelMaterial* material =
          index >= 0 ? &part.model->materials[static_cast<std::size_t>(index)] : nullptr;
      Item item;
      item.buffer = &buffers[i];
      item.model = blend.World(object);
      item.casts_shadow = part.casts_shadow;
      if (material != nullptr) {
        item.color = material->base_color;
        if (material->base_color_image >= 0) {
          item.texture = Embedded(part.model, material->base_color_image);
        } else if (!material->texture.empty()) {
          // A picture in place of the colour; the colour where it cannot be read.
          item.texture = Named(material->texture);
          if (item.texture != nullptr)
            item.color = glm::vec4(1.0f, 1.0f, 1.0f, item.color.a);
        }
        item.emissive = material->emissive;
        item.metallic = std::clamp(material->metallic, 0.0f, 1.0f);
        item.roughness = std::clamp(material->roughness, 0.0f, 1.0f);
        item.two_sided = material->double_sided;
        if (material->alpha_mode == ModelAlphaMode::Mask)
          item.alpha_cutoff = material->alpha_cutoff;
        item.blended = material->alpha_mode == ModelAlphaMode::Blend;
      } else {
        item.metallic = 1.0f;
      }
      // An override of this material (a car's paint), else of every material of the part.
      if (const auto it = part.material_colors.find(index); it != part.material_colors.end())
        item.color = LinearColor(it->second);
      else if (part.has_base_color)
        item.color = LinearColor(part.base_color);
      if (material == nullptr || material->alpha_mode != ModelAlphaMode::Blend)
        item.color.a = 1.0f;
      if (part.opacity < 1.0f) {
        item.color.a *= std::clamp(part.opacity, 0.0f, 1.0f);
        item.blended = true;
        item.casts_shadow = false;
      }
      Add(item);
    }
  }

  void Collect(const Mesh& mesh, const SceneObject& object, const DrawBlend& blend) {
    glm::vec3 size = mesh.size;
    const Buffer* buffer = &box;
    switch (mesh.shape) {
      case MeshShape::Box:
        buffer = &box;
        break;
      case MeshShape::Sphere:
        buffer = &sphere;
        break;
      case MeshShape::Cylinder:
        buffer = &cylinder;
        break;
      case MeshShape::Plane:
        buffer = &plane;
        break;
      case MeshShape::Capsule: {
        // Built in its own proportions so the round ends stay round.
        const float diameter = std::max(std::max(size.x, size.z), 1e-3f);
        const float ratio = std::clamp(size.y / diameter, 1.0f, 50.0f);
        buffer = &Capsule(static_cast<int>(std::lround(ratio * 20.0f)));
        size = glm::vec3(size.x, diameter, size.z);
        break;
      }
    }
    Item item;
    item.buffer = buffer;
    item.model = glm::scale(blend.World(object), size);
    item.color = LinearColor(mesh.color);
    item.roughness = 0.8f;
    item.two_sided = mesh.shape == MeshShape::Plane;
    item.casts_shadow = mesh.shape != MeshShape::Plane;
    item.blended = item.color.a < 1.0f;
    Add(item);
  }
};

MeshPainter::MeshPainter(std::filesystem::path content_dir, ViewQuality quality)
    : gpu_(std::make_unique<Resources>(std::move(content_dir), quality)) {
  ok_ = gpu_->Start();
}

MeshPainter::~MeshPainter() = default;

void MeshPainter::Draw(const Engine& engine, const DrawBlend& blend, int x, int y, int width,
                       int height) {
  Resources& r = *gpu_;
  const Camera* camera = engine.FindFirst<Camera>();
  if (camera == nullptr) {
    gl::ClearColor(0.06f, 0.07f, 0.09f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.LetGo();
    return;
  }

  // --- the camera ---
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const float fov = glm::radians(camera->vertical_fov_degrees());
  const float near_plane = camera->near_plane();
  const float far_plane = camera->far_plane();
  const glm::mat4 projection = glm::perspective(fov, aspect, near_plane, far_plane);
  const glm::vec3 eye = blend.Eye(*camera);
  glm::vec3 at = blend.LookAt(*camera);
  if (glm::length(at - eye) < 1e-4f)
    at = eye + glm::vec3(0, 0, 1);
  glm::vec3 up{0, 1, 0};
  if (glm::length(glm::cross(glm::normalize(at - eye), up)) < 1e-3f)
    up = glm::vec3(0, 0, 1);
  const glm::mat4 view = glm::lookAt(eye, at, up);
  const glm::mat4 view_projection = projection * view;

  // --- the light and the sky ---
  glm::vec3 to_light = glm::normalize(glm::vec3(0.4f, 1.0f, -0.3f));
  glm::vec3 light_color{1.0f};
  float ambient = 0.25f;
  if (const DirectionalLight* light = engine.FindFirst<DirectionalLight>()) {
    if (glm::length(light->direction) > 1e-6f)
      to_light = -glm::normalize(light->direction);
    const float intensity =
        std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 1.0f;
    light_color = glm::vec3(LinearColor(light->color)) * intensity;
    ambient = std::isfinite(light->ambient) ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.25f;
  }
  const glm::vec3 zenith = glm::vec3(LinearColor(camera->skyColor));
  const glm::vec3 horizon = glm::mix(zenith, glm::vec3(0.85f, 0.88f, 0.9f), 0.4f);
  const glm::vec3 ground_haze = horizon * 0.8f;
  // The sky lights what faces up in its own colour, a third tinted; the ground what faces down.
  const float sky_brightness = std::max((zenith.r + zenith.g + zenith.b) / 3.0f, 1e-3f);
  const glm::vec3 sky_ambient =
      1.25f * ambient * glm::mix(glm::vec3(1.0f), zenith / sky_brightness, 0.3f);
  const glm::vec3 ground_ambient = ambient * 0.6f * glm::vec3(0.9f, 0.85f, 0.75f);
  // Fog: next to nothing near by, most of the way to the horizon's colour at the far plane.
  const float fog_density = 1.8f / far_plane;

  // --- what to draw ---
  r.items.clear();
  const Frustum seen(view_projection);
  for (const auto& root : engine.roots()) {
    root->VisitSelfAndDescendants(false, [&](const SceneObject& object) {
      for (const auto& component : object.components()) {
        if (!component->alive())
          continue;
        if (const auto* part = dynamic_cast<const ModelPart*>(component.get()))
          r.Collect(*part, object, blend);
        else if (const auto* mesh = dynamic_cast<const Mesh*>(component.get()))
          r.Collect(*mesh, object, blend);
      }
      return true;
    });
  }

  // --- the sun's shadow map, fitted to the near part of the view ---
  const bool shadows = r.quality.shadow_size > 0;
  glm::mat4 shadow_matrix{1.0f};
  float texel_metres = 0.0f;
  const float shadow_distance = std::min(far_plane, kShadowRange);
  if (shadows) {
    const glm::vec3 forward = glm::normalize(at - eye);
    const glm::vec3 right = glm::normalize(glm::cross(forward, up));
    const glm::vec3 true_up = glm::cross(right, forward);
    const float tan_half = std::tan(fov * 0.5f);
    std::array<glm::vec3, 8> corners;
    std::size_t n = 0;
    for (float d : {near_plane, shadow_distance}) {
      const float h = d * tan_half, w = h * aspect;
      for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f})
          corners[n++] = eye + forward * d + right * (sx * w) + true_up * (sy * h);
      }
    }
    glm::vec3 centre{0.0f};
    for (const glm::vec3& c : corners)
      centre += c / 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners)
      radius = std::max(radius, glm::length(c - centre));
    // A whole number of metres, so the map's scale holds still as the camera turns.
    radius = std::ceil(radius);
    const glm::vec3 light_up =
        std::abs(to_light.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 light_view =
        glm::lookAt(centre + to_light * (radius + kCasterMargin), centre, light_up);
    glm::mat4 light_projection =
        glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterMargin);
    // Whole texels: the map moves with the camera in steps of a texel, so edges do not crawl.
    const float size = static_cast<float>(r.quality.shadow_size);
    const glm::vec4 origin = light_projection * light_view * glm::vec4(0, 0, 0, 1);
    const glm::vec2 texels = glm::vec2(origin) * size * 0.5f;
    const glm::vec2 shift = (glm::round(texels) - texels) * 2.0f / size;
    light_projection[3][0] += shift.x;
    light_projection[3][1] += shift.y;
    const glm::mat4 light_view_projection = light_projection * light_view;
    texel_metres = 2.0f * radius / size;
    const glm::mat4 to_map = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadow_matrix = to_map * light_view_projection;

    gl::Disable(GL_SCISSOR_TEST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, r.shadow_fbo);
    gl::Viewport(0, 0, r.quality.shadow_size, r.quality.shadow_size);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // A small slope-scaled bias here; the normal offset in the lookup does the rest.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 2.0f);
    gl::UseProgram(r.depth);
    gl::UniformMatrix4fv(Uniform(r.depth, "uLightViewProjection"), 1, GL_FALSE,
                         glm::value_ptr(light_view_projection));
    // Only the faces towards the sun: half the pixels of a closed shape.
    gl::CullFace(GL_BACK);
    // Only what stands inside the map's box casts into it; each shape once for all its casts.
    const Frustum sun_box(light_view_projection);
    std::vector<const Item*> casters;
    for (const Item& item : r.items) {
      if (!item.blended && item.casts_shadow && sun_box.Sees(item.bounds))
        casters.push_back(&item);
    }
    const auto same_shape = [](const Item& a, const Item& b) {
      return a.buffer == b.buffer && a.two_sided == b.two_sided;
    };
    for (const auto& run : Gathered(casters, same_shape)) {
      if (run.front()->two_sided)
        gl::Disable(GL_CULL_FACE);
      else
        gl::Enable(GL_CULL_FACE);
      r.DrawInstances(*run.front()->buffer, run);
    }
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(x, y, width, height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, width, height);
  }

  gl::ClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // --- the lit surfaces ---
  // The frame's uniforms, set on a lit program when it is first used.
  const float texel = shadows ? 1.0f / static_cast<float>(r.quality.shadow_size) : 0.0f;
  const auto begin = [&](GLuint program, const LitUniforms& u) {
    gl::UseProgram(program);
    gl::UniformMatrix4fv(u.view_projection, 1, GL_FALSE, glm::value_ptr(view_projection));
    gl::UniformMatrix4fv(u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    gl::Uniform1f(u.normal_offset, texel_metres);
    gl::Uniform3f(u.to_light, to_light.x, to_light.y, to_light.z);
    gl::Uniform3f(u.light_color, light_color.r, light_color.g, light_color.b);
    gl::Uniform3f(u.sky_ambient, sky_ambient.r, sky_ambient.g, sky_ambient.b);
    gl::Uniform3f(u.ground_ambient, ground_ambient.r, ground_ambient.g, ground_ambient.b);
    gl::Uniform3f(u.eye, eye.x, eye.y, eye.z);
    gl::Uniform3f(u.fog_color, horizon.r, horizon.g, horizon.b);
    gl::Uniform1f(u.fog_density, fog_density);
    gl::Uniform1i(u.texture, 0);
    gl::Uniform1i(u.shadow_map, 1);
    gl::Uniform2f(u.shadow_texel, texel, texel);
    gl::Uniform1f(u.shadow_distance, shadow_distance);
  };
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadows ? r.shadow_map : 0);
  gl::ActiveTexture(GL_TEXTURE0);

  // The run's look from its first item, drawn at every item's placement.
  const auto draw = [&](const std::vector<const Item*>& run, const LitUniforms& u) {
    const Item& item = *run.front();
    gl::Uniform4f(u.color, item.color.r, item.color.g, item.color.b, item.color.a);
    if (item.texture != nullptr)
      gl::BindTexture(GL_TEXTURE_2D, item.texture->id);
    gl::Uniform1f(u.alpha_cutoff, item.alpha_cutoff);
    gl::Uniform3f(u.emissive, item.emissive.r, item.emissive.g, item.emissive.b);
    gl::Uniform1f(u.metallic, item.metallic);
    gl::Uniform1f(u.roughness, item.roughness);
    gl::Uniform1i(u.two_sided, item.two_sided ? 1 : 0);
    r.DrawInstances(*item.buffer, run);
  };

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  // Opaque ones nearest first, so that the rasteriser skips the hidden pixels of those behind
  // before shading them; by how far their far side is, so that the ground and the long road
  // pieces, which reach past everything, come after what stands on them. The alpha-tested last
  // (their discard keeps the rasteriser from testing depth before shading).
  const auto variant = [](const Item& item) {
    return item.alpha_cutoff >= 0.0f && item.texture != nullptr ? Resources::kMasked
           : item.texture != nullptr                            ? Resources::kTextured
                                                                : Resources::kPlain;
  };
  std::vector<const Item*> opaque;
  for (Item& item : r.items) {
    if (item.blended || !seen.Sees(item.bounds))
      continue;
    item.distance = glm::length(item.bounds.centre - eye) + item.bounds.radius;
    opaque.push_back(&item);
  }
  std::stable_sort(opaque.begin(), opaque.end(), [&](const Item* a, const Item* b) {
    const bool a_masked = variant(*a) == Resources::kMasked;
    const bool b_masked = variant(*b) == Resources::kMasked;
    return a_masked != b_masked ? b_masked : a->distance < b->distance;
  });
  // Those that look the same are drawn together, at the place of the nearest of them.
  int current = -1;
  for (const auto& run : Gathered(opaque, SameLook)) {
    const int v = variant(*run.front());
    const Resources::Lit& program = r.lit[static_cast<std::size_t>(v)];
    if (v != current)
      begin(program.program, *program.u);
    current = v;
    draw(run, *program.u);
  }

  // --- the sky, where nothing stands ---
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::UseProgram(r.sky);
  const glm::mat4 inverse_view_projection = glm::inverse(view_projection);
  gl::UniformMatrix4fv(Uniform(r.sky, "uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inverse_view_projection));
  gl::Uniform3f(Uniform(r.sky, "uEye"), eye.x, eye.y, eye.z);
  gl::Uniform3f(Uniform(r.sky, "uZenith"), zenith.r, zenith.g, zenith.b);
  gl::Uniform3f(Uniform(r.sky, "uHorizon"), horizon.r, horizon.g, horizon.b);
  gl::Uniform3f(Uniform(r.sky, "uGround"), ground_haze.r, ground_haze.g, ground_haze.b);
  gl::BindVertexArray(r.sky_grid.vao);
  gl::DrawArrays(GL_TRIANGLES, 0, r.sky_grid.count);

  // --- the blended surfaces, farthest first, over everything opaque ---
  std::vector<const Item*> blended;
  for (Item& item : r.items) {
    if (item.blended && seen.Sees(item.bounds)) {
      item.distance = glm::length(glm::vec3(item.model[3]) - eye);
      blended.push_back(&item);
    }
  }
  if (!blended.empty()) {
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Item* a, const Item* b) { return a->distance > b->distance; });
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Item* item : blended) {
      const Resources::Lit& program = r.lit[static_cast<std::size_t>(variant(*item))];
      begin(program.program, *program.u);
      draw({item}, *program.u);
    }
    gl::Disable(GL_BLEND);
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_DEPTH_TEST);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  r.items.clear();
  r.LetGo();
}

}  // namespace vd
