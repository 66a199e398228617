// Small glTF binary files made in code, for the model tests, the content fixtures and the fuzz
// seeds: a JSON document and one binary buffer, put together as a .glb. Each part is added by a
// call that returns its index; `gltf` stays open for tests that plant a fault in it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace vd::test {

class GlbBuilder {
 public:
  using Json = nlohmann::json;

  Json gltf = {{"asset", {{"version", "2.0"}, {"generator", "vorlan-drive tests"}}}};
  std::string bin;

  static constexpr int kFloat = 5126;
  static constexpr int kUnsignedShort = 5123;

  int Append(Json& list_owner, const char* list, Json item) {
    Json& list_json = list_owner[list];
    if (list_json.is_null())
      list_json = Json::array();
    list_json.push_back(std::move(item));
    return static_cast<int>(list_json.size()) - 1;
  }

  // Raw bytes in the buffer, 4-aligned, as a buffer view.
  int View(const void* data, std::size_t size) {
    while (bin.size() % 4 != 0)
      bin.push_back('\0');
    const std::size_t offset = bin.size();
    bin.append(static_cast<const char*>(data), size);
    return Append(gltf, "bufferViews",
                  {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
  }

  int Accessor(int view, int component, std::size_t count, const char* type) {
    return Append(
        gltf, "accessors",
        {{"bufferView", view}, {"componentType", component}, {"count", count}, {"type", type}});
  }

  int Vec3s(const std::vector<glm::vec3>& values) {
    const int accessor = Accessor(View(values.data(), values.size() * sizeof(glm::vec3)), kFloat,
                                  values.size(), "VEC3");
    // The validator wants bounds on positions; harmless on the others.
    glm::vec3 low = values.front(), high = values.front();
    for (const glm::vec3& v : values) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
    Json& written = gltf["accessors"].back();
    written["min"] = {low.x, low.y, low.z};
    written["max"] = {high.x, high.y, high.z};
    return accessor;
  }

  int Vec2s(const std::vector<glm::vec2>& values) {
    return Accessor(View(values.data(), values.size() * sizeof(glm::vec2)), kFloat, values.size(),
                    "VEC2");
  }

  int Indices(const std::vector<std::uint16_t>& values) {
    return Accessor(View(values.data(), values.size() * sizeof(std::uint16_t)), kUnsignedShort,
                    values.size(), "SCALAR");
  }

  struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint16_t> indices;
    int material = -1;
  };

  int Mesh(const std::string& name, const MeshData& data) {
    Json attributes = {{"POSITION", Vec3s(data.positions)}};
    if (!data.normals.empty())
      attributes["NORMAL"] = Vec3s(data.normals);
    if (!data.uvs.empty())
      attributes["TEXCOORD_0"] = Vec2s(data.uvs);
    Json primitive = {{"attributes", attributes}};
    if (!data.indices.empty())
      primitive["indices"] = Indices(data.indices);
    if (data.material >= 0)
      primitive["material"] = data.material;
    return Append(gltf, "meshes", {{"name", name}, {"primitives", Json::array({primitive})}});
  }

  // An image kept in the buffer, and a texture showing it.
  int Texture(const std::string& name, const std::string& bytes) {
    const int image = Append(gltf, "images",
                             {{"name", name},
                              {"mimeType", "image/png"},
                              {"bufferView", View(bytes.data(), bytes.size())}});
    return Append(gltf, "textures", {{"source", image}});
  }

  int Node(Json node) { return Append(gltf, "nodes", std::move(node)); }

  // The scene's roots; without a call, the file has no scene.
  void Scene(std::vector<int> roots) {
    gltf["scenes"] = Json::array({{{"nodes", roots}}});
    gltf["scene"] = 0;
  }

  std::string Glb() const {
    Json document = gltf;
    if (!bin.empty() && !document.contains("buffers"))
      document["buffers"] = Json::array({{{"byteLength", bin.size()}}});
    std::string json = document.dump();
    while (json.size() % 4 != 0)
      json.push_back(' ');
    std::string body = bin;
    while (body.size() % 4 != 0)
      body.push_back('\0');
    std::string out;
    auto word = [&out](std::size_t value) {
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out += "glTF";
    word(2);
    word(12 + 8 + json.size() + (body.empty() ? 0 : 8 + body.size()));
    word(json.size());
    out += "JSON";
    out += json;
    if (!body.empty()) {
      word(body.size());
      out.append("BIN\0", 4);
      out += body;
    }
    return out;
  }
};

// The model most tests read: a body with a quad, and under it a wheel with a triangle, turned and
// scaled; one textured, blended material.
struct TwoNodeModel {
  static constexpr const char* kPicture = "\x89PNG not really a picture";

  static GlbBuilder::MeshData Hull() {
    return {{{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}},
            {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
            {0, 2, 1, 0, 3, 2},
            0};
  }
  static GlbBuilder::MeshData Wheel() {
    return {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, {}, {}, -1};
  }

  static GlbBuilder Builder() {
    GlbBuilder b;
    const int texture = b.Texture("paint", kPicture);
    b.Append(b.gltf, "materials",
             {{"name", "Paint"},
              {"pbrMetallicRoughness",
               {{"baseColorFactor", {0.75, 0.125, 0.25, 0.5}},
                {"baseColorTexture", {{"index", texture}}},
                {"metallicFactor", 0.25},
                {"roughnessFactor", 0.625}}},
              {"emissiveFactor", {0.0, 0.5, 1.0}},
              {"alphaMode", "BLEND"}});
    const int hull = b.Mesh("hull", Hull());
    const int wheel = b.Mesh("wheel", Wheel());
    const int wheel_node = b.Node({{"name", "wheel_front_left"},
                                   {"mesh", wheel},
                                   {"translation", {0.75, -0.25, 1.5}},
                                   {"rotation", {0.0, 0.0, 0.7071067811865476, 0.7071067811865476}},
                                   {"scale", {0.5, 0.5, 0.5}}});
    const int body = b.Node({{"name", "body"},
                             {"mesh", hull},
                             {"translation", {0.0, 1.0, 0.0}},
                             {"children", {wheel_node}}});
    b.Scene({body});
    return b;
  }

  static std::string Bytes() { return Builder().Glb(); }
};

}  // namespace vd::test
