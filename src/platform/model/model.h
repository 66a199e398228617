// model/: 3D models read from glTF binary files (.glb) under the content folder, the cache that
// shares each one among the objects that show it, and the Model component that puts a model's
// nodes into the scene.
//
// A model is plain data: meshes, materials, the images of its textures (their bytes as the file
// holds them, for the window to decode) and its node hierarchy. Headless runs read it too
// (colliders and bounds need the geometry); nothing here touches the GPU. The file format library
// stays inside this folder's sources.
//
// A bad file never crashes and never half-loads: it gives one error naming the file (and the mesh
// or node) and the reason, and no model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/named_enum.h"
#include "platform/core/scene_object.h"

namespace vd {

struct Color;

// Triangles of one material.
struct ModelPrimitive {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // empty, or one per position
  std::vector<glm::vec2> uvs;      // empty, or one per position (TEXCOORD_0)
  // Three per triangle, each below positions.size(); 0, 1, 2, ... when the file gives none.
  std::vector<std::uint32_t> indices;
  int material = -1;  // into ModelAsset::materials; -1: the default material
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

VD_NAMED_ENUM(ModelAlphaMode, Opaque, Mask, Blend)

struct ModelMaterial {
  std::string name;
  glm::vec4 base_color{1.0f};
  int base_color_image = -1;  // into ModelAsset::images; -1: none
  // Without an image of its own: a picture under the content folder ("textures/asphalt.png")
  // drawn in place of the base colour, for meshes made at run time (roads, ground); the base
  // colour shows where the picture cannot be read. Empty: none.
  std::string texture;
  float metallic = 1.0f;
  float roughness = 1.0f;
  glm::vec3 emissive{0.0f};
  ModelAlphaMode alpha_mode = ModelAlphaMode::Opaque;
  float alpha_cutoff = 0.5f;
  bool double_sided = false;
};

// A colour as content writes it (as seen on screen, like the UI's) as a material's base colour,
// which is in linear light as in a glTF file.
glm::vec4 LinearColor(const Color& color);

// A texture's picture, undecoded.
struct ModelImage {
  std::string name;
  std::string mime_type;  // "image/png", "image/jpeg"
  std::vector<std::uint8_t> bytes;
};

struct ModelNode {
  std::string name;  // as in the file; "node N" for a node without one
  Placement local;   // relative to its parent
  int mesh = -1;     // into ModelAsset::meshes; -1: none
  int parent = -1;
  std::vector<int> children;
};

struct ModelAsset {
  std::string file;  // as named when it was read
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the nodes of the scene, in order
  std::vector<ModelMesh> meshes;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;

  // The first node of that name, or null.
  const ModelNode* FindNode(std::string_view name) const;
  int FindMesh(std::string_view name) const;  // -1 when none
};

// Triangles in the model's own frame, for colliders and bounds.
struct ModelTriangles {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;  // three per triangle
};

// The mesh of that name as it is, or with an empty name every node's mesh placed by its nodes;
// false when there is no mesh of that name.
bool CollectTriangles(const ModelAsset& model, std::string_view mesh, ModelTriangles& out);

struct ModelRead {
  std::shared_ptr<const ModelAsset> model;  // null on error
  std::string error;                        // "FILE: [mesh "m": ]REASON" when model is null
  explicit operator bool() const { return model != nullptr; }
};

// The bytes of a .glb file; `file` names it in the error.
ModelRead ReadModel(std::string_view bytes, std::string_view file);
// A regular file of at most content_files::kMaxModelFile bytes, read as above.
ModelRead ReadModelFile(const std::filesystem::path& path, std::string_view file);

// The engine's models, each read once and shared (errors too are kept, so each is logged once).
// Paths are AssetPath files under the open content folder (Content), or, when the engine has no
// content open, under the folder given to SetFolder.
class ModelLibrary final : public EngineService {
 public:
  explicit ModelLibrary(Engine& engine) : engine_(engine) {}

  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  // The model, or null with its error logged the first time it is asked for.
  std::shared_ptr<const ModelAsset> Get(const AssetPath& path);
  // Without logging; the error in `.error`.
  const ModelRead& Read(const AssetPath& path);
  std::size_t cached() const { return cache_.size(); }

 private:
  struct Entry {
    ModelRead read;
    bool logged = false;
  };
  Entry& Lookup(const AssetPath& path);

  Engine& engine_;
  std::filesystem::path folder_;
  std::map<std::string, Entry> cache_;
};

}  // namespace vd
