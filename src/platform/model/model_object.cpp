/*
 * Turns a loaded model into scene objects and picks the colours its parts are drawn in. Build
 * takes the shared asset from ModelLibrary, then BuildNode walks down from each root, making one
 * object per node and a ModelPart where there is a mesh, with the overrides already resolved into
 * that part. BaseColor later reads those results. The content checks work on the asset alone and
 * create no objects.
 */
#include "platform/model/model_object.h"

#include <algorithm>
#include <filesystem>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace vd {

void ModelOverride::Describe(Describer<ModelOverride>& d) {
  d.name("ModelOverride")
      .field("node", &ModelOverride::node)
      .field("material", &ModelOverride::material)
      .field("baseColor", &ModelOverride::baseColor);
}

const ModelMesh* ModelPart::mesh_data() const {
  if (model == nullptr || mesh < 0 || static_cast<std::size_t>(mesh) >= model->meshes.size())
    return nullptr;
  return &model->meshes[static_cast<std::size_t>(mesh)];
}

// Goes from the narrowest choice to the widest: this material's own override, the override for the
// whole part, the model's material, then white. Index -1 matches none of the model's materials, so
// without a part-wide override it gives white.
glm::vec4 ModelPart::BaseColor(int material) const {
  if (const auto it = material_colors.find(material); it != material_colors.end())
    return glm::vec4(it->second.r, it->second.g, it->second.b, it->second.a);
  if (has_base_color)
    return glm::vec4(base_color.r, base_color.g, base_color.b, base_color.a);
  if (model != nullptr && material >= 0 &&
      static_cast<std::size_t>(material) < model->materials.size())
    return model->materials[static_cast<std::size_t>(material)].base_color;
  return glm::vec4(1.0f);
}

void ModelPart::Describe(Describer<ModelPart>& d) {
  d.name("ModelPart");
}

bool Model::Build() {
  if (tried_)
    return built_;
  // Set before the read, so a failed attempt is not repeated and later calls return false.
  tried_ = true;
  asset_ = engine().Service<ModelLibrary>().Get(model);
  if (asset_ == nullptr)
    return false;
  Engine::BatchGuard batch(engine());
  for (int root : asset_->roots)
    BuildNode(root, object());
  built_ = true;
  return true;
}

void Model::BuildNode(int index, SceneObject& parent) {
  const ModelNode& node = asset_->nodes[static_cast<std::size_t>(index)];
  SceneObject& made = engine().CreateObject(node.name, &parent);
  made.SetLocal(node.local);
  if (node.mesh >= 0) {
    auto& part = made.Add<ModelPart>();
    part.model = asset_;
    part.mesh = node.mesh;
    // The last override that applies wins: one for all nodes, then one for this node; one for
    // every material, then one for a material.
    for (const ModelOverride& o : overrides) {
      if (!o.node.empty() && o.node != node.name)
        continue;
      // Clearing drops the single-material colours set by earlier overrides. Red for every
      // material and then blue for "paint" leaves the paint blue; in the opposite order everything
      // is red.
      if (o.material.empty()) {
        part.has_base_color = true;
        part.base_color = o.baseColor;
        part.material_colors.clear();
        continue;
      }
      // Material names need not be unique, so each one that matches is coloured.
      for (std::size_t m = 0; m < asset_->materials.size(); ++m) {
        if (asset_->materials[m].name == o.material)
          part.material_colors[static_cast<int>(m)] = o.baseColor;
      }
    }
  }
  for (int child : node.children)
    BuildNode(child, made);
}

// The pointer is borrowed from the library's cache entry, which keeps the model alive.
const ModelAsset* CheckedModel(const Component& at, const AssetPath& path, const std::string& label,
                               CheckReport& report) {
  if (path.empty())
    return nullptr;
  const ModelRead& read = at.engine().Service<ModelLibrary>().Read(path);
  if (!read) {
    const Content* content = at.engine().FindService<Content>();
    if (content == nullptr || !content->AssetFile(path).empty())
      report.Error(at.object(), label, read.error);
  }
  return read.model.get();
}

namespace {

// The model reads, and every node an override names is in it.
void CheckModel(const Model& m, CheckReport& report) {
  // Reading failures are dealt with inside CheckedModel; without a model there are no names to
  // compare.
  const ModelAsset* model = CheckedModel(m, m.model, report.Label(&m.model), report);
  if (model == nullptr)
    return;
  for (std::size_t i = 0; i < m.overrides.size(); ++i) {
    const std::string& node = m.overrides[i].node;
    const std::string at = report.Label(&m.overrides) + "[" + std::to_string(i) + "].";
    if (!node.empty() && model->FindNode(node) == nullptr)
      report.Error(m.object(), at + "node", m.model.file + " has no node \"" + node + "\"");
    const std::string& material = m.overrides[i].material;
    if (!material.empty() &&
        std::none_of(model->materials.begin(), model->materials.end(),
                     [&](const ModelMaterial& mm) { return mm.name == material; })) {
      report.Error(m.object(), at + "material",
                   m.model.file + " has no material \"" + material + "\"");
    }
  }
}

}  // namespace

void Model::Describe(Describer<Model>& d) {
  d.name("Model")
      .field("model", &Model::model)
      .field("overrides", &Model::overrides)
      .check(&CheckModel);
}

void RegisterModelTypes() {
  TypeRegistry::Global().Register<Model>();
}

}  // namespace vd
