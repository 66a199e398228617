// A .glb file: it reads into a model whose every index points inside it, or gives one error that
// names the file; never a crash, and no read outside what the file holds.
#include <string>

#include "platform/model/model.h"
#include "targets.h"

namespace vd::fuzz {
namespace {

constexpr std::string_view kName = "fuzz.glb";

// Gives the first broken rule as text, or an empty string when all hold. The stored indices are
// checked before CollectTriangles runs, so a bad one is reported by the name of its mesh, material
// or node.
std::string Inconsistency(const ModelAsset& model) {
  for (const ModelMesh& mesh : model.meshes) {
    for (const ModelPrimitive& p : mesh.primitives) {
      if (p.indices.size() % 3 != 0)
        return "a primitive of " + mesh.name + " has a partial triangle";
      for (std::uint32_t index : p.indices) {
        if (index >= p.positions.size())
          return "an index of " + mesh.name + " is past its positions";
      }
      // Normals and uvs may each be absent, but 3 normals for 4 positions is reported.
      if ((!p.normals.empty() && p.normals.size() != p.positions.size()) ||
          (!p.uvs.empty() && p.uvs.size() != p.positions.size()))
        return "attributes of " + mesh.name + " are not one per position";
      // The size is cast to int to keep the comparison signed: a material of -1 passes, where an
      // unsigned comparison would turn it into a huge index and report it.
      if (p.material >= static_cast<int>(model.materials.size()))
        return "a primitive of " + mesh.name + " names a missing material";
    }
  }
  for (const ModelMaterial& material : model.materials) {
    if (material.base_color_image >= static_cast<int>(model.images.size()))
      return "material " + material.name + " names a missing image";
  }
  const int count = static_cast<int>(model.nodes.size());
  for (int i = 0; i < count; ++i) {
    const ModelNode& node = model.nodes[static_cast<std::size_t>(i)];
    if (node.mesh >= static_cast<int>(model.meshes.size()))
      return "node " + node.name + " names a missing mesh";
    for (int child : node.children) {
      // The range test must come first, as it guards the lookup of the child. A node listed under
      // two parents is reported, since its parent field can match just one.
      if (child < 0 || child >= count || model.nodes[static_cast<std::size_t>(child)].parent != i)
        return "node " + node.name + " has a child that is not its own";
    }
  }
  for (int root : model.roots) {
    if (root < 0 || root >= count || model.nodes[static_cast<std::size_t>(root)].parent != -1)
      return "a root that is no root";
  }
  ModelTriangles triangles;
  CollectTriangles(model, "", triangles);
  for (std::uint32_t index : triangles.indices) {
    if (index >= triangles.positions.size())
      return "the collected triangles point past their positions";
  }
  return {};
}

}  // namespace

std::string FuzzModel(std::string_view input) {
  const ModelRead read = ReadModel(input, kName);
  if (!read) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for "fuzz.glb: ".
    if (read.error.rfind(std::string(kName) + ": ", 0) != 0 ||
        read.error.find('\n') != std::string::npos)
      return "an error that is not one line naming the file: " + read.error;
    return {};
  }
  if (!read.error.empty())
    return "a model and an error";
  return Inconsistency(*read.model);
}

}  // namespace vd::fuzz
