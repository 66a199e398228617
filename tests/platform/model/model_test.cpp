/*
 * Checks that .glb bytes become the right ModelAsset, that damaged files are refused with a clear
 * error, and that models turn into scene objects. The ModelReadTest cases hand bytes straight to
 * ReadModel, with no engine or disk. The ModelFileTest cases write files into the fixture's data
 * folder and read them through ModelLibrary, which remembers its answer for a path, failures
 * included. BadFiles lists the faults, and one test runs each through a library of its own. The
 * later tests put Model components on objects, build them and look at the children, colours and
 * log.
 */
#include "platform/model/model.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/content.h"
#include "platform/content/content_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/model/model_object.h"
#include "support/fixture.h"
#include "support/glb_builder.h"

namespace vd {
namespace {

using test::GlbBuilder;
using test::TwoNodeModel;
using Json = nlohmann::json;

// A failure is reported at these lines and not at the caller's, so the text passed in has to say
// which vector was wrong.
void ExpectVec(glm::vec3 got, glm::vec3 want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

TEST(ModelReadTest, ATwoNodeModelKeepsItsHierarchyNamesTransformsMeshesAndMaterial) {
  const ModelRead read = ReadModel(TwoNodeModel::Bytes(), "models/car.glb");
  // Stops here on failure, because the next line dereferences the model.
  ASSERT_TRUE(read) << read.error;
  const ModelAsset& model = *read.model;
  EXPECT_EQ(model.file, "models/car.glb");

  // The wheel was written first, the body second and the scene's one root.
  ASSERT_EQ(model.nodes.size(), 2u);
  ASSERT_EQ(model.roots, (std::vector<int>{1}));
  const ModelNode& body = model.nodes[1];
  const ModelNode& wheel = model.nodes[0];
  EXPECT_EQ(body.name, "body");
  EXPECT_EQ(wheel.name, "wheel_front_left");
  EXPECT_EQ(body.parent, -1);
  EXPECT_EQ(body.children, (std::vector<int>{0}));
  EXPECT_EQ(wheel.parent, 1);
  // Compares addresses: FindNode points into the asset's own node list and does not return a copy.
  EXPECT_EQ(model.FindNode("wheel_front_left"), &wheel);
  EXPECT_EQ(model.FindNode("wheel_rear_left"), nullptr);
  ExpectVec(body.local.position, {0, 1, 0}, "body position");
  ExpectVec(body.local.scale, {1, 1, 1}, "body scale");
  ExpectVec(wheel.local.position, {0.75f, -0.25f, 1.5f}, "wheel position");
  ExpectVec(wheel.local.scale, {0.5f, 0.5f, 0.5f}, "wheel scale");
  // A quarter turn about Z (x, y, z, w in the file).
  const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; only
  // its size counts.
  EXPECT_NEAR(glm::abs(glm::dot(wheel.local.rotation, quarter)), 1.0f, 1e-6f);

  ASSERT_EQ(model.meshes.size(), 2u);
  // These two must hold before the mesh numbers are used as subscripts below.
  ASSERT_EQ(body.mesh, model.FindMesh("hull"));
  ASSERT_EQ(wheel.mesh, model.FindMesh("wheel"));
  const ModelMesh& hull = model.meshes[static_cast<std::size_t>(body.mesh)];
  ASSERT_EQ(hull.primitives.size(), 1u);
  const ModelPrimitive& quad = hull.primitives[0];
  const GlbBuilder::MeshData written = TwoNodeModel::Hull();
  EXPECT_EQ(quad.positions, written.positions);
  EXPECT_EQ(quad.normals, written.normals);
  EXPECT_EQ(quad.uvs, written.uvs);
  // Two triangles share the quad's diagonal from 0 to 2; the order of corners is kept too, as it
  // decides which side faces out.
  EXPECT_EQ(quad.indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(quad.material, 0);
  // Without indices in the file, the triangle's vertices are taken in order; no normals, no UVs.
  const ModelPrimitive& triangle = model.meshes[static_cast<std::size_t>(wheel.mesh)].primitives[0];
  EXPECT_EQ(triangle.positions, TwoNodeModel::Wheel().positions);
  EXPECT_EQ(triangle.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_TRUE(triangle.normals.empty());
  EXPECT_TRUE(triangle.uvs.empty());
  // -1 stands for no material, the same value a root node has for its parent.
  EXPECT_EQ(triangle.material, -1);

  ASSERT_EQ(model.materials.size(), 1u);
  const ModelMaterial& paint = model.materials[0];
  EXPECT_EQ(paint.name, "Paint");
  // Exact comparison works here because these numbers are sums of powers of two (0.625 is 1/2 +
  // 1/8), so no rounding happens on the way through JSON and float.
  EXPECT_EQ(paint.base_color, glm::vec4(0.75f, 0.125f, 0.25f, 0.5f));
  EXPECT_EQ(paint.metallic, 0.25f);
  EXPECT_EQ(paint.roughness, 0.625f);
  EXPECT_EQ(paint.emissive, glm::vec3(0.0f, 0.5f, 1.0f));
  EXPECT_EQ(paint.alpha_mode, ModelAlphaMode::Blend);
  ASSERT_EQ(paint.base_color_image, 0);
  ASSERT_EQ(model.images.size(), 1u);
  EXPECT_EQ(model.images[0].mime_type, "image/png");
  const std::string picture = TwoNodeModel::kPicture;
  // The picture is expected byte for byte as embedded; reading a model does not decode its images.
  EXPECT_EQ(std::string(model.images[0].bytes.begin(), model.images[0].bytes.end()), picture);
}

TEST(ModelReadTest, AMatrixIsTakenApartAndAFileWithoutSceneHasItsParentlessNodesAsRoots) {
  GlbBuilder b;
  const int mesh = b.Mesh("m", TwoNodeModel::Wheel());
  // Scale 2 then a translation of (3, 4, 5), column-major as glTF writes it.
  b.Node({{"name", "a"},
          {"mesh", mesh},
          {"matrix", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1}}});
  // Left without a name on purpose: the reader makes one from the node's index, here 1.
  b.Node({{"mesh", mesh}});
  const ModelRead read = ReadModel(b.Glb(), "m.glb");
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.model->roots, (std::vector<int>{0, 1}));
  ExpectVec(read.model->nodes[0].local.position, {3, 4, 5}, "position");
  ExpectVec(read.model->nodes[0].local.scale, {2, 2, 2}, "scale");
  EXPECT_EQ(read.model->nodes[1].name, "node 1");
}

// Each bad file gives one error that names the file, the part at fault and why, and no model.
struct BadFile {
  const char* name;
  // Called only when the case runs, so each file is built at that point and not with the table.
  std::function<std::string()> bytes;
  // Every one of these fragments has to occur in the single line logged for the file.
  std::vector<std::string> error_has;
};

// The fault goes into the builder before Glb() packs the file. Cases that damage the container
// itself patch the finished bytes instead.
std::string Planted(const std::function<void(GlbBuilder&)>& plant) {
  GlbBuilder b = TwoNodeModel::Builder();
  plant(b);
  return b.Glb();
}

// The accessor of the hull's positions.
Json& HullPositions(GlbBuilder& b) {
  // Follows the index stored in the first mesh's primitive to its accessor. The result refers into
  // the builder's JSON, so writing to it changes the file to be packed, and it must not outlive
  // the builder.
  return b.gltf["accessors"]
               [b.gltf["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<std::size_t>()];
}

std::vector<BadFile> BadFiles() {
  // The lambdas capture this by copy, since they are called after this function has returned.
  const std::string good = TwoNodeModel::Bytes();
  return {
      {"empty", [] { return std::string(); }, {"truncated"}},
      {"not a glb", [] { return std::string("solid cube\nendsolid cube\n"); }, {"not a .glb file"}},
      {"truncated in the header", [good] { return good.substr(0, 10); }, {"truncated"}},
      {"truncated in the buffer",
       [good] { return good.substr(0, good.size() - 40); },
       {"truncated"}},
      {"a longer file than its header says",
       [good] { return good + std::string(8, '\0'); },
       {"the header gives"}},
      {"version 1",
       [good] {
         std::string bytes = good;
         // The version is a little-endian number at bytes 4 to 7, so this turns 2 into 1.
         bytes[4] = 1;
         return bytes;
       },
       {"version 1"}},
      {"malformed JSON",
       [good] {
         std::string bytes = good;
         // The JSON text starts at byte 20, after the 12 bytes of file header and 8 of chunk
         // header. Overwriting two characters with "[}" breaks the syntax and leaves all lengths
         // right.
         bytes[20] = '[';
         bytes[21] = '}';
         return bytes;
       },
       {"parse error"}},
      {"a chunk past the end",
       [good] {
         std::string bytes = good;
         // Bytes 12 and 13 are the low half of the first chunk's length, which becomes at least
         // 0xFFF0, or 65520 bytes, more than this small file has.
         bytes[12] = '\xF0';
         bytes[13] = '\xFF';
         return bytes;
       },
       {"reaches past the end of the file"}},
      {"more positions than the buffer holds",
       [] { return Planted([](GlbBuilder& b) { HullPositions(b)["count"] = 1000; }); },
       {"mesh \"hull\"", "POSITION", "reaches past the end of its buffer view"}},
      {"an enormous count",
       [] {
         // The count is 2^62. At 12 bytes a position that makes 3 * 2^64, which wraps to 0 in 64
         // bits, so a plain multiplication would find that the data fits.
         return Planted([](GlbBuilder& b) { HullPositions(b)["count"] = 4611686018427387904ull; });
       },
       {"mesh \"hull\"", "reaches past"}},
      {"an offset past the view",
       [] { return Planted([](GlbBuilder& b) { HullPositions(b)["byteOffset"] = 4096; }); },
       {"mesh \"hull\"", "reaches past the end of its buffer view"}},
      {"a view past the buffer",
       [] {
         // The fault is in a view, but the error is expected to name the mesh that reads through
         // it, which is what an artist can find.
         return Planted([](GlbBuilder& b) { b.gltf["bufferViews"][1]["byteLength"] = 1u << 30; });
       },
       {"mesh \"hull\"", "reaches past the end of its buffer"}},
      {"an image view past the buffer",
       [] {
         // View 0 holds the picture, so here the image is named and not a mesh.
         return Planted([](GlbBuilder& b) { b.gltf["bufferViews"][0]["byteOffset"] = 1u << 30; });
       },
       {"image \"paint\"", "reaches past the end of its buffer"}},
      {"a buffer of no bytes under a picture",
       [] {
         return Planted([](GlbBuilder& b) {
           b.gltf["buffers"] = Json::array({{{"byteLength", 0}}});
         });
       },
       {"models/bad.glb: malformed glTF"}},
      {"an empty embedded picture",
       [] {
         return Planted([](GlbBuilder& b) {
           // The view is taken away so that the data URI is the picture's only source; nothing
           // follows its comma.
           b.gltf["images"][0].erase("bufferView");
           b.gltf["images"][0]["uri"] = "data:image/png;base64,";
         });
       },
       {"models/bad.glb: "}},
      {"an index past the positions",
       [] {
         return Planted([](GlbBuilder& b) {
           // Replacing all attributes also drops the normals and UVs, whose counts would no longer
           // match. The indices stay 0, 2, 1, 0, 3, 2, so index 3 is the fault left to find among
           // positions 0 to 2.
           b.gltf["meshes"][0]["primitives"][0]["attributes"] = {
               {"POSITION", b.Vec3s({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}};
         });
       },
       {"mesh \"hull\"", "index 3 is past the 3 positions"}},
      {"normals not one per position",
       [] {
         return Planted([](GlbBuilder& b) {
           b.gltf["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = b.Vec3s({{0, 1, 0}});
         });
       },
       {"mesh \"hull\"", "NORMAL: not one per position"}},
      {"a position that is not a number",
       [] {
         return Planted([](GlbBuilder& b) {
           const float nan = std::numeric_limits<float>::quiet_NaN();
           // The NaN is in the middle position, so looking at the first one alone would miss it.
           b.gltf["meshes"][1]["primitives"][0]["attributes"]["POSITION"] =
               b.Vec3s({{0, 0, 0}, {nan, 1, 0}, {0, 0, 1}});
         });
       },
       {"mesh \"wheel\"", "not a finite number"}},
      {"positions as bytes",
       [] { return Planted([](GlbBuilder& b) { HullPositions(b)["componentType"] = 5121; }); },
       {"mesh \"hull\"", "unsupported component type 5121"}},
      {"lines instead of triangles",
       [] {
         return Planted([](GlbBuilder& b) { b.gltf["meshes"][0]["primitives"][0]["mode"] = 1; });
       },
       {"mesh \"hull\"", "not triangles"}},
      {"Draco compression",
       [] {
         return Planted([](GlbBuilder& b) {
           b.gltf["extensionsUsed"] = {"KHR_draco_mesh_compression"};
           // Listed as required, the extension rules out the whole file, so the expected error
           // names no mesh.
           b.gltf["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         });
       },
       {"unsupported extension KHR_draco_mesh_compression"}},
      {"Draco on a primitive only",
       [] {
         return Planted([](GlbBuilder& b) {
           // Nothing at the top of the file announces the extension here; it has to be noticed on
           // the primitive, and the error then names the mesh.
           b.gltf["meshes"][1]["primitives"][0]["extensions"] = {
               {"KHR_draco_mesh_compression", {{"bufferView", 0}, {"attributes", Json::object()}}}};
         });
       },
       {"mesh \"wheel\"", "unsupported extension KHR_draco_mesh_compression"}},
      {"a sparse accessor",
       [] {
         return Planted([](GlbBuilder& b) {
           // A sparse accessor replaces some of its base values. Ignoring that entry would give a
           // wrong shape without a word, so an error is expected.
           HullPositions(b)["sparse"] = {{"count", 1},
                                         {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
                                         {"values", {{"bufferView", 1}}}};
         });
       },
       {"mesh \"hull\"", "sparse"}},
      {"a buffer in another file",
       [] {
         return Planted([](GlbBuilder& b) {
           b.gltf["buffers"] = Json::array({{{"byteLength", 64}, {"uri", "outside.bin"}}});
         });
       },
       {"outside.bin"}},
      {"a node that is its own child",
       [] { return Planted([](GlbBuilder& b) { b.gltf["nodes"][0]["children"] = {0}; }); },
       {"node \"wheel_front_left\"", "more than one parent"}},
      {"a loop of two nodes",
       [] {
         return Planted([](GlbBuilder& b) {
           // The body (1) already has the wheel (0) as its child, so this closes the loop. Each
           // node still has exactly one parent, and only following the parents upwards shows the
           // fault. Either node may be the one reported, so the expected text stops before the
           // name.
           b.gltf["nodes"][0]["children"] = {1};
           b.gltf["scenes"][0]["nodes"] = Json::array();
         });
       },
       {"node \"", "is its own ancestor"}},
      {"a child that does not exist",
       [] { return Planted([](GlbBuilder& b) { b.gltf["nodes"][1]["children"] = {7}; }); },
       {"node \"body\"", "child 7 does not exist"}},
      {"a mesh that does not exist",
       [] { return Planted([](GlbBuilder& b) { b.gltf["nodes"][0]["mesh"] = 9; }); },
       {"node \"wheel_front_left\"", "mesh 9 does not exist"}},
      {"a material that does not exist",
       [] {
         return Planted(
             [](GlbBuilder& b) { b.gltf["meshes"][1]["primitives"][0]["material"] = 4; });
       },
       {"mesh \"wheel\"", "material 4 does not exist"}},
      {"a rotation of no length",
       [] { return Planted([](GlbBuilder& b) {
              // Such a quaternion cannot be normalised: that would divide by zero.
              b.gltf["nodes"][0]["rotation"] = {0, 0, 0, 0};
            }); },
       {"node \"wheel_front_left\"", "a rotation of no length"}},
      {"a matrix that is no placement",
       [] {
         // Sixteen zeros have no scale and lack the 1 in the last corner, so no position, rotation
         // and scale can be taken from them.
         return Planted(
             [](GlbBuilder& b) { b.gltf["nodes"][1]["matrix"] = Json(std::vector<int>(16, 0)); });
       },
       {"node \"body\"", "not a placement"}},
  };
}

class ModelFileTest : public test::EngineFixture {
 protected:
  // Paths such as "models/car.glb" are looked up in the test's own folder, the one Write puts
  // files in.
  ModelFileTest() { library().SetFolder(data_dir_.path()); }

  ModelLibrary& library() { return engine_.Service<ModelLibrary>(); }
  // Replaces a file that is already there. The stream closes on return, so the bytes can be read
  // straight after; binary mode keeps them from being changed as text.
  void Write(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories((data_dir_.path() / file).parent_path());
    std::ofstream out(data_dir_.path() / file, std::ios::binary);
    out << bytes;
  }
};

TEST_F(ModelFileTest, EveryBadFileIsOneErrorNamingTheFileAndNoModel) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    // Every case uses the same path, and a library keeps its first answer for a path, so a shared
    // one would repeat the first case's error for all the others.
    ModelLibrary fresh(engine_);
    fresh.SetFolder(data_dir_.path());
    Write("models/bad.glb", bad.bytes());
    log_.Clear();
    EXPECT_EQ(fresh.Get(AssetPath{"models/bad.glb"}), nullptr);
    // Asked again, it is the same answer and no second line.
    EXPECT_EQ(fresh.Get(AssetPath{"models/bad.glb"}), nullptr);
    // Two requests, one line: the second Get answers from the remembered failure.
    ASSERT_EQ(log_.lines().size(), 1u);
    const std::string& line = log_.lines().front().text;
    EXPECT_EQ(log_.lines().front().level, LogLevel::Error);
    // With a start position of 0, rfind matches only at the beginning, so the line must open with
    // the file's name.
    EXPECT_EQ(line.rfind("models/bad.glb: ", 0), 0u) << line;
    for (const std::string& part : bad.error_has)
      EXPECT_NE(line.find(part), std::string::npos) << "'" << part << "' not in: " << line;
  }
}

TEST_F(ModelFileTest, TheLibraryReadsEachFileOnceAndRefusesWhatIsNotARegularGlb) {
  Write("models/car.glb", TwoNodeModel::Bytes());
  const auto first = library().Get(AssetPath{"models/car.glb"});
  ASSERT_NE(first, nullptr);
  // Changed on disk, the model stays the one read: every object shares it.
  Write("models/car.glb", "garbage");
  // The same pointer and not merely an equal model; the garbage now on disk was not read.
  EXPECT_EQ(library().Get(AssetPath{"models/car.glb"}), first);
  EXPECT_EQ(library().cached(), 1u);

  std::filesystem::create_directories(data_dir_.path() / "models/folder.glb");
  // Past the limit of models (sparse: no byte of it is written).
  Write("models/huge.glb", "");
  // One byte over the limit of 67108864 (64 * 1024 * 1024) is enough to be refused.
  std::filesystem::resize_file(data_dir_.path() / "models/huge.glb",
                               content_files::kMaxModelFile + 1);
  struct Refused {
    const char* file;
    const char* reason;
  };
  for (const Refused& refused :
       {Refused{"models/none.glb", "models/none.glb: No such file"},
        Refused{"models/folder.glb", "models/folder.glb: a folder"},
        Refused{"models/car.gltf", "models/car.gltf: not a .glb file"},
        Refused{"models/huge.glb", "models/huge.glb: larger than 67108864 bytes"}}) {
    // No car.gltf was written, yet the reason expected is its ending: that is checked before the
    // file is looked for.
    const ModelRead& read = library().Read(AssetPath{refused.file});
    EXPECT_EQ(read.model, nullptr);
    // Only the beginning is compared, so more text may follow the reason.
    EXPECT_EQ(read.error.rfind(refused.reason, 0), 0u) << read.error;
  }
}

TEST_F(ModelFileTest, WithContentOpenModelsAreFilesOfTheContentFolderOnly) {
  Write("game/build.json", R"({"screens": []})");
  Write("game/models/car.glb", TwoNodeModel::Bytes());
  Write("outside.glb", TwoNodeModel::Bytes());
  // An empty result means the content opened. From here on lookups go to the game folder, although
  // the constructor set its parent.
  ASSERT_TRUE(engine_.Service<Content>().Open(data_dir_.path() / "game").empty());
  EXPECT_NE(library().Get(AssetPath{"models/car.glb"}), nullptr);
  // The file exists under both spellings: one climbs out of the game folder, the other would be
  // found in the folder set by the constructor. Both must be refused in the same words.
  for (const char* file : {"../outside.glb", "outside.glb"}) {
    const ModelRead& read = library().Read(AssetPath{file});
    EXPECT_EQ(read.model, nullptr) << file;
    EXPECT_EQ(read.error, std::string(file) + ": no such file in the content folder");
  }
}

TEST_F(ModelFileTest, AModelMakesItsNodesChildObjectsNamedAsInTheFile) {
  RegisterModelTypes();
  Write("models/car.glb", TwoNodeModel::Bytes());
  SceneObject& car = engine_.CreateObject("Car");
  auto& model = car.Add<Model>();
  model.model = AssetPath{"models/car.glb"};
  // An override names a node, a colour and a material, and an empty name covers all of them. So
  // everything is blue, the wheel is grey, and the body's "Paint" is red.
  model.overrides = {ModelOverride{"", Color{0, 0, 1, 1}, ""},
                     ModelOverride{"wheel_front_left", Color{0.1f, 0.1f, 0.1f, 1}, ""},
                     ModelOverride{"body", Color{1, 0, 0, 1}, "Paint"}};
  EXPECT_EQ(car.child_count(), 0u);
  engine_.Frame();  // starts it

  SceneObject* wheel = engine_.FindPath("/Car/body/wheel_front_left");
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(car.child_count(), 1u);
  SceneObject& body = *car.child(0);
  EXPECT_EQ(body.name(), "body");
  EXPECT_EQ(wheel->parent(), &body);
  EXPECT_EQ(wheel->child_count(), 0u);
  // Placements as in the file, so the wheel's world place is the body's and its own together.
  car.SetLocalPosition({10, 0, 0});
  const glm::vec3 at = wheel->world_position();
  EXPECT_NEAR(at.x, 10.75f, 1e-5f);
  EXPECT_NEAR(at.y, 0.75f, 1e-5f);
  EXPECT_NEAR(at.z, 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(wheel->world_scale().x, 0.5f);

  // Both parts draw the shared model's meshes; the overrides paint them.
  const ModelPart* hull = body.Get<ModelPart>();
  const ModelPart* tyre = wheel->Get<ModelPart>();
  ASSERT_NE(hull, nullptr);
  ASSERT_NE(tyre, nullptr);
  EXPECT_EQ(hull->model, model.asset());
  EXPECT_EQ(hull->mesh_data()->name, "hull");
  EXPECT_EQ(tyre->mesh_data()->name, "wheel");
  EXPECT_TRUE(hull->has_base_color);
  EXPECT_EQ(hull->base_color, (Color{0, 0, 1, 1}));
  // The override that names the wheel wins over the blue one for every node.
  EXPECT_EQ(tyre->base_color, (Color{0.1f, 0.1f, 0.1f, 1}));
  // One material's override goes over the one for all of them, for that material only.
  EXPECT_EQ(hull->BaseColor(0), glm::vec4(1, 0, 0, 1));
  // Without a material the "Paint" override does not apply, and the blue for everything shows.
  EXPECT_EQ(hull->BaseColor(-1), glm::vec4(0, 0, 1, 1));
  // Material 0 is "Paint", but its red was given to the body alone, so the wheel stays grey.
  EXPECT_EQ(tyre->BaseColor(0), glm::vec4(0.1f, 0.1f, 0.1f, 1));

  // A second car shares the model; building again adds nothing.
  SceneObject& other = engine_.CreateObject("Other");
  auto& second = other.Add<Model>();
  second.model = AssetPath{"models/car.glb"};
  second.overrides = {ModelOverride{"", Color{0, 1, 0, 1}, "Paint"}};
  // Called directly, with no frame run, and twice: the second call also succeeds but must not add
  // another body.
  EXPECT_TRUE(second.Build());
  EXPECT_TRUE(second.Build());
  EXPECT_EQ(other.child_count(), 1u);
  // Without an override for every material the others keep the file's colour.
  const ModelPart* painted = other.child(0)->Get<ModelPart>();
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(painted->BaseColor(0), glm::vec4(0, 1, 0, 1));
  // A primitive without a material and without an override for it comes out white.
  EXPECT_EQ(painted->BaseColor(-1), glm::vec4(1));
  EXPECT_EQ(other.child(0)->child(0)->Get<ModelPart>()->BaseColor(-1), glm::vec4(1));
  EXPECT_EQ(second.asset(), model.asset());
  // Covers the whole test: neither car may have logged anything.
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(ModelFileTest, AModelThatCannotBeReadShowsNothingAndSaysSoOnce) {
  // The first 100 bytes still have a proper header, but its length no longer fits the file.
  Write("models/bad.glb", TwoNodeModel::Bytes().substr(0, 100));
  for (const char* name : {"A", "B"}) {
    SceneObject& object = engine_.CreateObject(name);
    object.Add<Model>().model = AssetPath{"models/bad.glb"};
  }
  // Two frames, so that a component trying again on the second one would show up in the count
  // below.
  engine_.RunFrames(2);
  EXPECT_EQ(engine_.FindPath("/A")->child_count(), 0u);
  EXPECT_EQ(engine_.FindPath("/B")->child_count(), 0u);
  EXPECT_FALSE(engine_.FindPath("/A")->Get<Model>()->built());
  // Two objects ask for the same file, and the library they share logs its failure once.
  EXPECT_EQ(log_.Count(LogLevel::Error, "models/bad.glb: truncated"), 1);
}

}  // namespace
}  // namespace vd
