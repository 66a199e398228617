#include "platform/model/model_object.h"

#include <filesystem>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace vd {

void ModelOverride::Describe(Describer<ModelOverride>& d) {
  d.name("ModelOverride")
      .field("node", &ModelOverride::node)
      .field("baseColor", &ModelOverride::baseColor);
}

const ModelMesh* ModelPart::mesh_data() const {
  if (model == nullptr || mesh < 0 || static_cast<std::size_t>(mesh) >= model->meshes.size())
    return nullptr;
  return &model->meshes[static_cast<std::size_t>(mesh)];
}

void ModelPart::Describe(Describer<ModelPart>& d) {
  d.name("ModelPart");
}

bool Model::Build() {
  if (tried_)
    return built_;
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
    // The last override that applies wins: one for all nodes, then one for this node.
    for (const ModelOverride& o : overrides) {
      if (o.node.empty() || o.node == node.name) {
        part.has_base_color = true;
        part.base_color = o.baseColor;
      }
    }
  }
  for (int child : node.children)
    BuildNode(child, made);
}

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
  const ModelAsset* model = CheckedModel(m, m.model, report.Label(&m.model), report);
  if (model == nullptr)
    return;
  for (std::size_t i = 0; i < m.overrides.size(); ++i) {
    const std::string& node = m.overrides[i].node;
    if (!node.empty() && model->FindNode(node) == nullptr) {
      report.Error(m.object(), report.Label(&m.overrides) + "[" + std::to_string(i) + "].node",
                   m.model.file + " has no node \"" + node + "\"");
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
