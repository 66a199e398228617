// The Model component: a model of the content folder shown by an object. When it starts, the
// model's nodes become child objects named as in the file, with their placements, so content and
// code reach a node by path ("/Car/wheel_front_left"); each node with a mesh gets a ModelPart that
// the window draws. A model that cannot be read logs one error and shows nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/model/model.h"
#include "platform/ui/ui.h"

namespace vd {

// A material changed for one object: the paint of one car. An empty `node` means every node, an
// empty `material` every material of it.
struct ModelOverride {
  std::string node;
  Color baseColor;
  std::string material;

  static void Describe(Describer<ModelOverride>& d);
};

// On each node object that has a mesh: what to draw there.
class ModelPart : public Component {
 public:
  std::shared_ptr<const ModelAsset> model;
  int mesh = -1;
  bool has_base_color = false;  // an override replaces every material's base colour
  Color base_color;
  std::map<int, Color> material_colors;  // by material index: overrides of one material
  // Below 1 the whole part is drawn see-through, after everything opaque, casting no shadow.
  float opacity = 1.0f;
  // False for a surface that lies on the ground and shadows nothing above it (a road): the
  // window leaves it out of the sun's shadow map.
  bool casts_shadow = true;

  const ModelMesh* mesh_data() const;
  // What a material (an index into the model's, -1 the default) is drawn in.
  glm::vec4 BaseColor(int material) const;
  static void Describe(Describer<ModelPart>& d);
};

class Model : public Component {
 public:
  AssetPath model;  // "models/Car.glb"
  std::vector<ModelOverride> overrides;

  void OnStarted() override { Build(); }
  // Makes the node objects, once; code that needs them before the start may call it earlier.
  // False when the model could not be read (logged once per file).
  bool Build();
  bool built() const { return built_; }
  // Null until built, or when the model could not be read.
  const std::shared_ptr<const ModelAsset>& asset() const { return asset_; }

  static void Describe(Describer<Model>& d);

 private:
  void BuildNode(int index, SceneObject& parent);

  std::shared_ptr<const ModelAsset> asset_;
  bool tried_ = false;
  bool built_ = false;
};

// For the content checks of the types that name a model: the model at `path`, or null when it
// names none, its file is missing (the asset field reports that itself) or it does not read,
// which is reported at `at`'s field `label`.
const ModelAsset* CheckedModel(const Component& at, const AssetPath& path, const std::string& label,
                               CheckReport& report);

// Adds Model to TypeRegistry::Global(), for content to name.
void RegisterModelTypes();

}  // namespace vd
