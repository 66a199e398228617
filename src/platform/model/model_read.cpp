// Reading a .glb: tinygltf parses the container and the JSON; everything taken from the buffers is
// bounds-checked here, because the parser leaves accessor ranges to its callers.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/content/content_files.h"
#include "platform/core/file_read.h"
#include "platform/model/model.h"

namespace vd {
namespace {

namespace gltf = tinygltf;

// A fault found while converting; `where` is "mesh \"m\"" or "node \"n\"", or empty.
struct Fault {
  // Images and materials put their own kind and name here in the same way. Failed sets it between
  // the file name and the reason.
  std::string where;
  std::string reason;
};

std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

// Little-endian, as the .glb format stores its words, and built byte by byte so that neither the
// host's byte order nor alignment matters: 02 00 00 00 gives 2. It reads four bytes from `at`
// without a check, so the caller must know they are there; ContainerProblem tests the sizes first.
std::uint32_t Word(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// The container's layout, before the parser sees it: its own texts are terse.
std::optional<std::string> ContainerProblem(std::string_view bytes) {
  // 12 bytes of file header and 8 of the first chunk's header: with fewer, the reads at fixed
  // offsets that follow would leave the buffer.
  if (bytes.size() < 20)
    return "truncated: " + std::to_string(bytes.size()) + " bytes, too short for a .glb header";
  if (bytes.substr(0, 4) != "glTF")
    return std::string("not a .glb file (no glTF header)");
  if (Word(bytes, 4) != 2)
    return "glTF container version " + std::to_string(Word(bytes, 4)) + ", not 2";
  // Widened to 64 bits so that the offsets worked out below cannot wrap, as a chunk size near 4
  // GiB plus 8 would in 32 bits.
  const std::uint64_t length = Word(bytes, 8);
  if (length > bytes.size())
    return "truncated: the header gives " + std::to_string(length) + " bytes, the file has " +
           std::to_string(bytes.size());
  if (length < bytes.size())
    return "the header gives " + std::to_string(length) + " bytes, the file has " +
           std::to_string(bytes.size());
  // The first chunk follows the 12-byte file header. From here on length equals bytes.size(), so a
  // test against length also keeps the reads inside the buffer.
  std::uint64_t at = 12;
  int chunk = 0;
  while (at < length) {
    // at < length here, so the subtraction cannot wrap; the 8 bytes cover the size and the kind
    // read next.
    if (length - at < 8)
      return "truncated chunk header at byte " + std::to_string(at);
    const std::uint64_t size = Word(bytes, static_cast<std::size_t>(at));
    const std::uint32_t kind = Word(bytes, static_cast<std::size_t>(at + 4));
    // The letters J, S, O, N as a little-endian word. Later chunks may be of any kind.
    if (chunk == 0 && kind != 0x4E4F534Au)
      return std::string("the first chunk is not JSON");
    // The header test above keeps the right side from wrapping. In a 40-byte file, a chunk
    // starting at byte 12 may hold at most 20 bytes.
    if (size > length - at - 8)
      return "chunk " + std::to_string(chunk) + " reaches past the end of the file";
    if (size % 4 != 0)
      return "chunk " + std::to_string(chunk) + " is not padded to 4 bytes";
    // Given the size test, this cannot pass length, so the loop ends with at == length.
    at += 8 + size;
    ++chunk;
  }
  if (chunk == 0)
    return std::string("no JSON chunk");
  return std::nullopt;
}

// The parser's first line of complaint.
std::string FirstLine(const std::string& text) {
  // Without a line break find gives npos, and substr then takes the whole text.
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line.empty() ? "malformed glTF" : line;
}

// No file is ever opened on a model's behalf: a buffer or image outside the .glb is refused.
bool NoFile(const std::string&, void*) {
  return false;
}
std::string SamePath(const std::string& path, void*) {
  return path;
}
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  // Added to the parser's error text, of which ReadModel passes on the first line.
  if (err != nullptr)
    *err += "refers to the outside file " + path + "\n";
  return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
  return false;
}

// Images: embedded ones (a data URI) arrive with their bytes; those in a buffer view are taken
// later, checked (the parser hands over an unchecked pointer, which is never read here).
bool KeepImage(gltf::Image* image, const int, std::string*, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
  // The bytes go in undecoded, though tinygltf's field normally holds pixels; ModelImage wants
  // them as the file has them.
  if (image->bufferView < 0 && bytes != nullptr && size > 0)
    image->image.assign(bytes, bytes + size);
  // True even when nothing was kept, so the parse goes on; Images decides later whether the
  // picture can be had.
  return true;
}

// Bytes in one component of an accessor, 0 for a type not listed. Elements lets through only float
// or the unsigned integer types before it asks, so the size it gets, and the stride it divides by,
// are not 0.
std::size_t ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Copies a parsed glTF model into a ModelAsset, checking references between its parts on the way.
// It borrows the parsed model, which must outlive it, while the asset gets its own copies of names
// and bytes. On a fault the asset is left partly filled, and ReadModel drops it.
class Converter {
 public:
  explicit Converter(const gltf::Model& in) : in_(in) {}

  // The order counts: Materials checks texture sources against out.images, and Nodes checks mesh
  // numbers against out.meshes, so those lists must be complete by then. Each list keeps the
  // file's order with nothing skipped, which lets the file's indices be used unchanged.
  std::optional<Fault> Run(ModelAsset& out) {
    // No extension is supported; those a file may merely use are ignored.
    if (!in_.extensionsRequired.empty())
      return Fault{"", "needs the unsupported extension " + in_.extensionsRequired.front()};
    if (auto fault = Images(out))
      return fault;
    if (auto fault = Materials(out))
      return fault;
    if (auto fault = Meshes(out))
      return fault;
    return Nodes(out);
  }

 private:
  // The bytes of a buffer view, checked against its buffer.
  std::optional<std::string_view> View(int index, std::string& why) const {
    if (index < 0 || static_cast<std::size_t>(index) >= in_.bufferViews.size()) {
      why = "buffer view " + std::to_string(index) + " does not exist";
      return std::nullopt;
    }
    const gltf::BufferView& view = in_.bufferViews[static_cast<std::size_t>(index)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= in_.buffers.size()) {
      why = "buffer view " + std::to_string(index) + " names buffer " +
            std::to_string(view.buffer) + ", which does not exist";
      return std::nullopt;
    }
    const std::vector<unsigned char>& data =
        in_.buffers[static_cast<std::size_t>(view.buffer)].data;
    // Written as a subtraction because a huge offset plus a length could wrap round to a small
    // sum. In a 100-byte buffer, a view at offset 90 may hold at most 10 bytes.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
      why = "buffer view " + std::to_string(index) + " reaches past the end of its buffer";
      return std::nullopt;
    }
    // Points into the parser's buffer and copies nothing, so it lasts only as long as the parsed
    // model.
    return std::string_view(reinterpret_cast<const char*>(data.data()) + view.byteOffset,
                            view.byteLength);
  }

  // The accessor's elements as floats (`width` components each) or, for indices, as integers;
  // every byte read lies inside its view.
  template <class Out>
  bool Elements(int index, int wanted_type, bool indices, std::vector<Out>& out,
                std::string& why) const {
    if (index < 0 || static_cast<std::size_t>(index) >= in_.accessors.size()) {
      why = "accessor " + std::to_string(index) + " does not exist";
      return false;
    }
    const gltf::Accessor& accessor = in_.accessors[static_cast<std::size_t>(index)];
    const std::string name = "accessor " + std::to_string(index);
    if (accessor.sparse.isSparse) {
      why = name + " is sparse, which is not supported";
      return false;
    }
    if (accessor.type != wanted_type) {
      why = name + " has the wrong element type";
      return false;
    }
    const int component = accessor.componentType;
    // Indices may be unsigned integers of 1, 2 or 4 bytes. Attributes must be floats, so the
    // normalised integer texture coordinates that glTF also allows are refused.
    const bool ok_component = indices ? (component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                         component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                                         component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                                      : component == TINYGLTF_COMPONENT_TYPE_FLOAT;
    if (!ok_component) {
      why = name + " has an unsupported component type " + std::to_string(component);
      return false;
    }
    // tinygltf's constants for VEC2 and VEC3 are 2 and 3, which is why Attribute can pass a
    // vector's length as the type and why the type serves as the width here. The scalar constant
    // is not 1 and needs its own case.
    const std::size_t width =
        wanted_type == TINYGLTF_TYPE_SCALAR ? 1 : static_cast<std::size_t>(wanted_type);
    const std::size_t size = ComponentSize(component);
    const std::size_t element = width * size;
    std::optional<std::string_view> bytes = View(accessor.bufferView, why);
    if (!bytes) {
      // View has put its reason in `why`; the accessor goes in front, as in "accessor 3: buffer
      // view 7 does not exist".
      why = name + ": " + why;
      return false;
    }
    // View has just accepted accessor.bufferView, so the index needs no second check.
    const std::size_t stride_given =
        in_.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;
    // A stride of 0 means the elements are packed one after another: 12 bytes apart for a vec3 of
    // floats.
    const std::size_t stride = stride_given == 0 ? element : stride_given;
    if (stride < element) {
      why = name + ": the stride is shorter than an element";
      return false;
    }
    const std::size_t count = accessor.count;
    // Refused here because count - 1 in the range test below would wrap.
    if (count == 0) {
      why = name + " is empty";
      return false;
    }
    // offset + (count - 1) * stride + element <= view length, without overflow.
    const std::size_t room = bytes->size();
    // The last element needs no full stride after it. Three positions of 12 bytes at a stride of
    // 16 take 2 * 16 + 12 = 44 bytes: a view of 44 passes, since (44 - 12) / 16 is 2, and one of
    // 43 does not.
    if (accessor.byteOffset > room || element > room - accessor.byteOffset ||
        (count - 1) > (room - accessor.byteOffset - element) / stride) {
      why = name + " reaches past the end of its buffer view";
      return false;
    }
    // Sized only after the range test, which ties count to the bytes really present.
    out.resize(count * width);
    for (std::size_t i = 0; i < count; ++i) {
      const char* at = bytes->data() + accessor.byteOffset + i * stride;
      for (std::size_t c = 0; c < width; ++c) {
        const char* value = at + c * size;
        if constexpr (std::is_same_v<Out, float>) {
          float f = 0.0f;
          // memcpy, because offset and stride may leave the value unaligned. The bytes are taken
          // in the host's order, which must therefore be little-endian like glTF's.
          std::memcpy(&f, value, sizeof f);
          if (!std::isfinite(f)) {
            why = name + " holds a value that is not a finite number";
            return false;
          }
          out[i * width + c] = f;
        } else {
          std::uint32_t v = 0;
          if (size == 1) {
            v = static_cast<unsigned char>(*value);
          } else if (size == 2) {
            std::uint16_t s = 0;
            std::memcpy(&s, value, sizeof s);
            v = s;
          } else {
            std::memcpy(&v, value, sizeof v);
          }
          out[i * width + c] = v;
        }
      }
    }
    return true;
  }

  template <class Vec>
  bool Attribute(int index, std::vector<Vec>& out, std::string& why) const {
    // Read as one flat list, then regrouped: six floats become two vec3s. Elements yields count *
    // width floats, so the division leaves no remainder.
    constexpr int width = Vec::length();
    std::vector<float> floats;
    if (!Elements(index, width, false, floats, why))
      return false;
    out.resize(floats.size() / width);
    for (std::size_t i = 0; i < out.size(); ++i) {
      for (int c = 0; c < width; ++c)
        out[i][c] = floats[i * width + static_cast<std::size_t>(c)];
    }
    return true;
  }

  std::optional<Fault> Images(ModelAsset& out) const {
    for (std::size_t i = 0; i < in_.images.size(); ++i) {
      const gltf::Image& image = in_.images[i];
      // Added before its checks, one for each glTF image, so that out.images keeps the file's
      // numbering.
      ModelImage& kept = out.images.emplace_back();
      kept.name = image.name;
      kept.mime_type = image.mimeType;
      const std::string where =
          "image " + Quoted(image.name.empty() ? std::to_string(i) : image.name);
      if (image.bufferView >= 0) {
        std::string why;
        std::optional<std::string_view> bytes = View(image.bufferView, why);
        if (!bytes)
          return Fault{where, why};
        kept.bytes.assign(bytes->begin(), bytes->end());
      } else if (!image.image.empty()) {
        kept.bytes = image.image;
      } else {
        // There is no buffer view to take the picture from, and KeepImage stored nothing for it.
        return Fault{where, "has no picture inside the file"};
      }
    }
    return std::nullopt;
  }

  std::optional<Fault> Materials(ModelAsset& out) const {
    for (std::size_t i = 0; i < in_.materials.size(); ++i) {
      const gltf::Material& material = in_.materials[i];
      const std::string where =
          "material " + Quoted(material.name.empty() ? std::to_string(i) : material.name);
      ModelMaterial& m = out.materials.emplace_back();
      // Stays empty for a material without a name; only the error text falls back on its number.
      m.name = material.name;
      const auto& pbr = material.pbrMetallicRoughness;
      // Tested first because the loops below read exactly four and three entries.
      if (pbr.baseColorFactor.size() != 4 || material.emissiveFactor.size() != 3)
        return Fault{where, "colour factors of the wrong length"};
      for (int c = 0; c < 4; ++c)
        m.base_color[c] = static_cast<float>(pbr.baseColorFactor[static_cast<std::size_t>(c)]);
      for (int c = 0; c < 3; ++c)
        m.emissive[c] = static_cast<float>(material.emissiveFactor[static_cast<std::size_t>(c)]);
      m.metallic = static_cast<float>(pbr.metallicFactor);
      m.roughness = static_cast<float>(pbr.roughnessFactor);
      m.alpha_cutoff = static_cast<float>(material.alphaCutoff);
      m.double_sided = material.doubleSided;
      if (material.alphaMode == "OPAQUE") {
        m.alpha_mode = ModelAlphaMode::Opaque;
      } else if (material.alphaMode == "MASK") {
        m.alpha_mode = ModelAlphaMode::Mask;
      } else if (material.alphaMode == "BLEND") {
        m.alpha_mode = ModelAlphaMode::Blend;
      } else {
        return Fault{where, "unknown alpha mode " + Quoted(material.alphaMode)};
      }
      // A negative index means no texture, which leaves base_color_image at -1.
      const int texture = pbr.baseColorTexture.index;
      if (texture >= 0) {
        if (static_cast<std::size_t>(texture) >= in_.textures.size())
          return Fault{where, "texture " + std::to_string(texture) + " does not exist"};
        // A material names a texture, and the texture names an image; only the image is kept. If
        // the material gives texture 2 and that texture's source is 5, base_color_image becomes 5.
        // A texture without a source is refused along with one whose source is out of range.
        const int source = in_.textures[static_cast<std::size_t>(texture)].source;
        if (source < 0 || static_cast<std::size_t>(source) >= out.images.size())
          return Fault{where, "the texture's image " + std::to_string(source) + " does not exist"};
        m.base_color_image = source;
      }
    }
    return std::nullopt;
  }

  // Fills `p` and returns the reason when the primitive is refused, or nothing when it is
  // accepted. Positions are read first because normals, uvs and indices are all measured against
  // their number.
  std::optional<std::string> Primitive(const gltf::Primitive& primitive, ModelPrimitive& p) const {
    // Compressed geometry, for one, is attached to a primitive as an extension. A file may list
    // that extension as merely used, which gets past the test in Run, so it is looked for here as
    // well.
    if (!primitive.extensions.empty())
      return "a primitive needs the unsupported extension " + primitive.extensions.begin()->first;
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES)
      return "primitive mode " + std::to_string(primitive.mode) + " is not triangles";
    std::string why;
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end())
      return std::string("a primitive without positions");
    if (!Attribute(position->second, p.positions, why))
      return "POSITION: " + why;
    if (auto normal = primitive.attributes.find("NORMAL"); normal != primitive.attributes.end()) {
      if (!Attribute(normal->second, p.normals, why))
        return "NORMAL: " + why;
      if (p.normals.size() != p.positions.size())
        return std::string("NORMAL: not one per position");
    }
    if (auto uv = primitive.attributes.find("TEXCOORD_0"); uv != primitive.attributes.end()) {
      if (!Attribute(uv->second, p.uvs, why))
        return "TEXCOORD_0: " + why;
      if (p.uvs.size() != p.positions.size())
        return std::string("TEXCOORD_0: not one per position");
    }
    if (primitive.indices >= 0) {
      if (!Elements(primitive.indices, TINYGLTF_TYPE_SCALAR, true, p.indices, why))
        return "indices: " + why;
      // Upholds the rule stated at ModelPrimitive::indices: with 4 positions, 3 is the highest
      // index let through.
      for (std::uint32_t index : p.indices) {
        if (index >= p.positions.size())
          return "index " + std::to_string(index) + " is past the " +
                 std::to_string(p.positions.size()) + " positions";
      }
    } else {
      // Without indices the positions are taken three by three as they come, so six of them make
      // the triangles 0 1 2 and 3 4 5.
      p.indices.resize(p.positions.size());
      for (std::size_t i = 0; i < p.indices.size(); ++i)
        p.indices[i] = static_cast<std::uint32_t>(i);
    }
    // Covers both cases; for generated indices it means that the number of positions must divide
    // by three.
    if (p.indices.size() % 3 != 0)
      return "the index count " + std::to_string(p.indices.size()) +
             " is not a whole number of triangles";
    // A primitive without a material keeps its -1, the default one. Testing against the parsed
    // list is enough, since Materials made one entry for each of its materials.
    if (primitive.material >= 0 &&
        static_cast<std::size_t>(primitive.material) >= in_.materials.size())
      return "material " + std::to_string(primitive.material) + " does not exist";
    p.material = primitive.material;
    return std::nullopt;
  }

  std::optional<Fault> Meshes(ModelAsset& out) const {
    for (std::size_t i = 0; i < in_.meshes.size(); ++i) {
      const gltf::Mesh& mesh = in_.meshes[i];
      ModelMesh& m = out.meshes.emplace_back();
      // A mesh without a name gets its number instead, so that errors and FindMesh can still name
      // it.
      m.name = mesh.name.empty() ? "mesh " + std::to_string(i) : mesh.name;
      for (const gltf::Primitive& primitive : mesh.primitives) {
        // The primitive is already in the list while it is being filled. A failure gives up the
        // whole model, so a partly filled one is not handed out.
        if (auto why = Primitive(primitive, m.primitives.emplace_back()))
          return Fault{"mesh " + Quoted(m.name), *why};
      }
    }
    return std::nullopt;
  }

  // A node gives either a matrix or a separate translation, rotation and scale; if it has both,
  // the matrix wins. Whatever is left out keeps the value `local` came with.
  std::optional<std::string> PlacementOf(const gltf::Node& node, Placement& local) const {
    auto finite = [](const std::vector<double>& values) {
      // An empty list passes, so parts the node leaves out are not faults.
      return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    if (!finite(node.matrix) || !finite(node.translation) || !finite(node.rotation) ||
        !finite(node.scale))
      return std::string("a transform that is not finite");
    if (!node.matrix.empty()) {
      if (node.matrix.size() != 16)
        return std::string("a matrix of the wrong length");
      // glTF and glm both store matrices column by column, so the 16 numbers are taken over as
      // they stand.
      glm::dmat4 matrix = glm::make_mat4(node.matrix.data());
      glm::dvec3 scale, translation, skew;
      glm::dquat rotation;
      glm::dvec4 perspective;
      // Fails for a matrix that cannot be taken apart, such as one that scales an axis to 0. Skew
      // and perspective are worked out too, but only position, rotation and scale go into the
      // placement.
      if (!glm::decompose(matrix, scale, rotation, translation, skew, perspective))
        return std::string("a matrix that is not a placement");
      local.position = glm::vec3(translation);
      local.rotation = glm::normalize(glm::quat(rotation));
      local.scale = glm::vec3(scale);
      return std::nullopt;
    }
    if (node.translation.size() == 3)
      local.position = glm::vec3(glm::make_vec3(node.translation.data()));
    else if (!node.translation.empty())
      return std::string("a translation of the wrong length");
    if (node.rotation.size() == 4) {
      // glTF lists a quaternion as x, y, z, w, while glm's constructor takes w first: 0, 0, 0, 1
      // in the file becomes quat(1, 0, 0, 0), no rotation.
      const glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                        static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
      // Normalising divides by the length, so one near zero has to be refused first. The negated
      // comparison turns away a NaN length as well.
      if (!(glm::length(q) > 1e-6f))
        return std::string("a rotation of no length");
      local.rotation = glm::normalize(q);
    } else if (!node.rotation.empty()) {
      return std::string("a rotation of the wrong length");
    }
    if (node.scale.size() == 3)
      local.scale = glm::vec3(glm::make_vec3(node.scale.data()));
    else if (!node.scale.empty())
      return std::string("a scale of the wrong length");
    return std::nullopt;
  }

  // Works in passes: first each node by itself, then the links between nodes, then the test for
  // loops, and last the roots, which are judged by the parents found before.
  std::optional<Fault> Nodes(ModelAsset& out) const {
    const std::size_t count = in_.nodes.size();
    // All nodes exist before any is linked, so a child may stand earlier or later in the file than
    // its parent, and the references taken below stay valid.
    out.nodes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const gltf::Node& node = in_.nodes[i];
      ModelNode& n = out.nodes[i];
      n.name = node.name.empty() ? "node " + std::to_string(i) : node.name;
      const std::string where = "node " + Quoted(n.name);
      if (auto why = PlacementOf(node, n.local))
        return Fault{where, *why};
      if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) >= out.meshes.size())
        return Fault{where, "mesh " + std::to_string(node.mesh) + " does not exist"};
      n.mesh = node.mesh < 0 ? -1 : node.mesh;
    }
    for (std::size_t i = 0; i < count; ++i) {
      for (int child : in_.nodes[i].children) {
        const std::string where = "node " + Quoted(out.nodes[i].name);
        if (child < 0 || static_cast<std::size_t>(child) >= count)
          return Fault{where, "child " + std::to_string(child) + " does not exist"};
        ModelNode& c = out.nodes[static_cast<std::size_t>(child)];
        // Each node gets at most one parent, so a child listed twice under the same node is caught
        // here too. A node that lists itself is refused with the same text.
        if (c.parent >= 0 || static_cast<std::size_t>(child) == i)
          return Fault{where, "child " + Quoted(c.name) + " has more than one parent"};
        c.parent = static_cast<int>(i);
        out.nodes[i].children.push_back(child);
      }
    }
    // A loop of parents has no root: every node must reach one within `count` steps.
    for (std::size_t i = 0; i < count; ++i) {
      // Without a loop, the way up from a node takes at most count - 1 steps, so more than count
      // proves one. If nodes 0 and 1 are each other's parent, the walk stops at 3 steps, above the
      // count of 2. The recursion in CollectTriangles and Model::BuildNode relies on this test to
      // end.
      int at = static_cast<int>(i);
      std::size_t steps = 0;
      while (out.nodes[static_cast<std::size_t>(at)].parent >= 0 && steps <= count) {
        at = out.nodes[static_cast<std::size_t>(at)].parent;
        ++steps;
      }
      if (steps > count)
        return Fault{"node " + Quoted(out.nodes[i].name), "is its own ancestor"};
    }
    // The file's default scene, or else its first one. With no scenes at all it is -1, and every
    // node without a parent becomes a root.
    const int scene = in_.defaultScene >= 0 ? in_.defaultScene : (in_.scenes.empty() ? -1 : 0);
    if (scene >= 0 && static_cast<std::size_t>(scene) < in_.scenes.size()) {
      for (int root : in_.scenes[static_cast<std::size_t>(scene)].nodes) {
        if (root < 0 || static_cast<std::size_t>(root) >= count)
          return Fault{"",
                       "the scene names node " + std::to_string(root) + ", which does not exist"};
        // In either case the node would be built in two places.
        if (out.nodes[static_cast<std::size_t>(root)].parent >= 0 ||
            std::find(out.roots.begin(), out.roots.end(), root) != out.roots.end())
          return Fault{"node " + Quoted(out.nodes[static_cast<std::size_t>(root)].name),
                       "is a root of the scene and a child, or a root twice"};
        // Nodes that no root leads to stay in out.nodes, where FindNode still finds them, but they
        // are not built into the scene.
        out.roots.push_back(root);
      }
    } else if (scene >= 0) {
      return Fault{"", "scene " + std::to_string(scene) + " does not exist"};
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        if (out.nodes[i].parent < 0)
          out.roots.push_back(static_cast<int>(i));
      }
    }
    return std::nullopt;
  }

  const gltf::Model& in_;
};

// Gives texts such as: car.glb: mesh "body": indices: accessor 4 is empty. An empty `where` drops
// out together with its colon.
ModelRead Failed(std::string_view file, const std::string& where, const std::string& reason) {
  return ModelRead{nullptr,
                   std::string(file) + ": " + (where.empty() ? "" : where + ": ") + reason};
}

}  // namespace

// Searches in the file's order. The pointer leads into `nodes`, so it holds only as long as the
// asset does.
const ModelNode* ModelAsset::FindNode(std::string_view name) const {
  for (const ModelNode& node : nodes) {
    if (node.name == name)
      return &node;
  }
  return nullptr;
}

int ModelAsset::FindMesh(std::string_view name) const {
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    if (meshes[i].name == name)
      return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Appends to what `out` already holds. Indices count from 0 in each primitive, so they are shifted
// by the number of positions present before it: after a primitive with 4 positions, index 1 of the
// next becomes 5.
void AddMesh(const ModelMesh& mesh, const glm::mat4& matrix, ModelTriangles& out) {
  for (const ModelPrimitive& primitive : mesh.primitives) {
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    for (const glm::vec3& p : primitive.positions)
      out.positions.push_back(glm::vec3(matrix * glm::vec4(p, 1.0f)));
    for (std::uint32_t index : primitive.indices)
      out.indices.push_back(base + index);
  }
}

}  // namespace

bool CollectTriangles(const ModelAsset& model, std::string_view mesh, ModelTriangles& out) {
  // Emptied first, so whatever the caller had in it is gone even when the result is false.
  out = {};
  if (!mesh.empty()) {
    const int found = model.FindMesh(mesh);
    if (found < 0)
      return false;
    AddMesh(model.meshes[static_cast<std::size_t>(found)], glm::mat4(1.0f), out);
    return true;
  }
  // The nodes the scene shows, as the Model component makes them; the loader refused loops.
  auto add = [&](auto& self, int index, const glm::mat4& parent) -> void {
    const ModelNode& node = model.nodes[static_cast<std::size_t>(index)];
    const Placement& p = node.local;
    // Read from right to left: a point is scaled, rotated, moved, and then put through the
    // parent's matrix. Under a root with scale 2, no rotation and position (1, 0, 0), the point
    // (1, 0, 0) lands at (3, 0, 0).
    const glm::mat4 matrix = parent * glm::translate(glm::mat4(1.0f), p.position) *
                             glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1.0f), p.scale);
    if (node.mesh >= 0)
      AddMesh(model.meshes[static_cast<std::size_t>(node.mesh)], matrix, out);
    // A lambda cannot call itself by name while `auto` is still deducing its type, so it is passed
    // along as `self`.
    for (int child : node.children)
      self(self, child, matrix);
  };
  for (int root : model.roots)
    add(add, root, glm::mat4(1.0f));
  return true;
}

// Runs three stages, each of which ends in an error text on failure: the container check,
// tinygltf's parse and the Converter. The asset is handed over only after the last one succeeds.
// It holds copies, so `bytes` is not needed after the return.
ModelRead ReadModel(std::string_view bytes, std::string_view file) {
  if (std::optional<std::string> problem = ContainerProblem(bytes))
    return Failed(file, "", *problem);
  // The parser takes the size as an unsigned int, and the cast below must not cut it short.
  if (bytes.size() > std::numeric_limits<unsigned int>::max())
    return Failed(file, "", "too large");
  gltf::TinyGLTF parser;
  // Both are set before the parse, so that pictures stay undecoded and the parser's file access
  // goes through the refusing callbacks above.
  parser.SetImageLoader(&KeepImage, nullptr);
  parser.SetFsCallbacks(gltf::FsCallbacks{&NoFile, &SamePath, &NoRead, &NoWrite, nullptr});
  gltf::Model parsed;
  std::string error;
  // The parser wants a place for its warnings; they are not passed on.
  std::string warning;
  // The parser throws on some faults (an empty embedded picture reads its first byte with at()).
  bool ok = false;
  try {
    ok = parser.LoadBinaryFromMemory(&parsed, &error, &warning,
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned int>(bytes.size()), "");
  } catch (const std::exception& thrown) {
    return Failed(file, "", std::string("malformed glTF (") + thrown.what() + ")");
  }
  if (!ok)
    return Failed(file, "", FirstLine(error));
  // Still modifiable while Converter fills it; from the returned ModelRead on it is shared and
  // const.
  auto model = std::make_shared<ModelAsset>();
  model->file = std::string(file);
  if (std::optional<Fault> fault = Converter(parsed).Run(*model))
    return Failed(file, fault->where, fault->reason);
  return ModelRead{std::move(model), {}};
}

ModelRead ReadModelFile(const std::filesystem::path& path, std::string_view file) {
  const FileText text = ReadRegularFile(path, content_files::kMaxModelFile);
  if (!text)
    return Failed(file, "", text.reason);
  // `text` outlives this call, and the model that comes back does not refer to its bytes.
  return ReadModel(*text.text, file);
}

}  // namespace vd
