#include "platform/model/model_object.h"

#include <filesystem>

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace vd {

void ModelOverride::Describe(Describer<ModelOverride>& d) {
  d.name("ModelOverride").field("node", &ModelOverride::node).field("baseColor",
                                                                    &ModelOverride::baseColor);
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

namespace {

// The model reads (a missing file is the asset field's own error), and every node an override
// names is in it.
void CheckModel(const Model& m, CheckReport& report) {
  if (m.model.empty())
    return;
  const ModelRead& read = m.engine().Service<ModelLibrary>().Read(m.model);
  if (!read) {
    const Content* content = m.engine().FindService<Content>();
    if (content == nullptr || !content->AssetFile(m.model).empty())
      report.Error(m.object(), report.Label(&m.model), read.error);
    return;
  }
  for (std::size_t i = 0; i < m.overrides.size(); ++i) {
    const std::string& node = m.overrides[i].node;
    if (!node.empty() && read.model->FindNode(node) == nullptr) {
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
