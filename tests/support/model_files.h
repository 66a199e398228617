// The .glb files the repository keeps, each made here: the model fuzz target's seeds
// (tools/fuzz/corpus/model) and the content fixtures' models. tests/tools/make_models.cpp writes
// them; the fuzz tests check that the kept files are still what this makes.
#pragma once

#include <string>
#include <vector>

#include "support/glb_builder.h"

namespace vd::test {

struct KeptFile {
  std::string path;  // relative to the source tree
  std::string bytes;
};

inline std::vector<KeptFile> KeptModelFiles() {
  const std::string seeds = "tools/fuzz/corpus/model/";
  const std::string two_node = TwoNodeModel::Bytes();
  std::vector<KeptFile> files = {
      {seeds + "two_node.glb", two_node},
      {seeds + "truncated.glb", two_node.substr(0, two_node.size() / 2)},
      {seeds + "empty", ""},
  };
  auto planted = [&](const char* name, auto plant) {
    GlbBuilder b = TwoNodeModel::Builder();
    plant(b);
    files.push_back({seeds + name, b.Glb()});
  };
  planted("without_scene.glb", [](GlbBuilder& b) {
    b.gltf.erase("scenes");
    b.gltf.erase("scene");
    b.gltf["nodes"][1]["matrix"] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1};
    b.gltf["nodes"][1].erase("translation");
  });
  planted("count_past_buffer.glb", [](GlbBuilder& b) { b.gltf["accessors"][0]["count"] = 999; });
  planted("draco.glb",
          [](GlbBuilder& b) { b.gltf["extensionsRequired"] = {"KHR_draco_mesh_compression"}; });
  planted("sparse.glb", [](GlbBuilder& b) {
    b.gltf["accessors"][0]["sparse"] = {{"count", 1},
                                        {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
                                        {"values", {{"bufferView", 1}}}};
  });
  planted("node_loop.glb", [](GlbBuilder& b) { b.gltf["nodes"][0]["children"] = {1}; });

  // The content checker's fixture: a car whose wheel an override names, and one it lacks.
  files.push_back({"tests/content/unchecked/models/car.glb", two_node});
  files.push_back({"tests/content/unchecked/models/broken.glb", two_node.substr(0, 100)});
  return files;
}

}  // namespace vd::test
