#include "platform/road/road.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/model/model.h"
#include "platform/model/model_object.h"
#include "platform/physics/physics.h"
#include "platform/road/road_segments.h"
#include "platform/view/view.h"

namespace vd {

namespace {

constexpr const char* kGeometry = "Road Geometry";
constexpr float kMarkingWidth = 0.15f;    // m
constexpr float kMarkingLift = 0.02f;     // m above the surface
constexpr float kEdgeLineInset = 0.3f;    // m in from each edge

enum Material { kSurface, kKerb, kMarking };
constexpr const char* kSurfaceTexture = "textures/asphalt.png";
constexpr const char* kKerbTexture = "textures/kerb.png";
// White paint on clear, laid across a road: its edge lines span u 0.03..0.07 and 0.93..0.97, its
// centre line 0.48..0.52, painted over half of each repeat along v (a dash and a gap); each line
// is laid over the middle of its stripe, clear of the filtered edge.
constexpr const char* kMarkingTexture = "textures/road_markings.png";
constexpr float kWholeU[2] = {0.0f, 1.0f};
constexpr float kLeftEdgeU[2] = {0.035f, 0.065f};
constexpr float kCentreU[2] = {0.485f, 0.515f};
constexpr float kRightEdgeU[2] = {0.935f, 0.965f};

// A band along the road through samples [first, last]: `section` gives, for a sample's frame, the
// band's cross-section from its left to its right (each point as side and height in that frame);
// the faces point up for a section that runs from left to right. With `uvs`, u runs across it from
// `u_span[0]` at its left to `u_span[1]` at its right, v along it one repeat a `texture_length`.
template <class Section>
void AddBand(ModelPrimitive& out, const std::vector<RoadSample>& samples, std::size_t first,
             std::size_t last, Section section, bool uvs, float texture_length,
             const float (&u_span)[2] = kWholeU) {
  std::size_t width = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const RoadFrame& f = samples[i].frame;
    const std::vector<glm::vec2> cut = section(f);
    width = cut.size();
    for (std::size_t k = 0; k < cut.size(); ++k) {
      out.positions.push_back(f.Offset(cut[k].x, cut[k].y));
      if (uvs) {
        const float across = cut.size() > 1 ? static_cast<float>(k) / static_cast<float>(cut.size() - 1) : 0.0f;
        out.uvs.push_back(glm::vec2(u_span[0] + (u_span[1] - u_span[0]) * across,
                                    f.distance / texture_length));
      }
    }
  }
  const auto base = static_cast<std::uint32_t>(out.positions.size() - (last - first + 1) * width);
  for (std::size_t i = 0; i < last - first; ++i) {
    for (std::size_t k = 0; k + 1 < width; ++k) {
      const auto a0 = static_cast<std::uint32_t>(base + i * width + k);
      const auto b0 = a0 + 1;
      const auto a1 = static_cast<std::uint32_t>(a0 + width);
      const auto b1 = a1 + 1;
      out.indices.insert(out.indices.end(), {a0, b0, a1, b0, b1, a1});
    }
  }
}

// The samples at which each collider chunk ends.
std::vector<std::size_t> ChunkEnds(const std::vector<RoadSample>& samples, float chunk) {
  std::vector<std::size_t> ends;
  float next = chunk;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i].frame.distance >= next || i + 1 == samples.size()) {
      ends.push_back(i);
      while (next <= samples[i].frame.distance)
        next += chunk;
    }
  }
  return ends;
}

// A road whose points are made by RoadSegments when it starts: its authored points do not count.
bool Generated(const Road& road) {
  return road.object().Get<RoadSegments>() != nullptr;
}

std::string Problem(const Road& road, bool points = true) {
  if (auto problem = points ? FindRoadProblem(road.points, road.closed, road.tolerance)
                            : std::nullopt)
    return "Road." + problem->field + ": " + problem->message;
  for (auto [value, name] : {std::pair{road.textureLength, "textureLength"},
                             std::pair{road.chunkLength, "chunkLength"}}) {
    if (!std::isfinite(value) || value <= 0.0f)
      return std::string("Road.") + name + ": must be above 0";
  }
  for (auto [value, name] : {std::pair{road.kerbWidth, "kerbWidth"},
                             std::pair{road.kerbHeight, "kerbHeight"},
                             std::pair{road.wallHeight, "wallHeight"},
                             std::pair{road.wallThickness, "wallThickness"}}) {
    if (!std::isfinite(value) || value < 0.0f)
      return std::string("Road.") + name + ": must be at least 0";
  }
  return {};
}

}  // namespace

bool Road::Build() {
  if (tried_)
    return built();
  // Its points come from its segments, which build it once they have written them.
  if (RoadSegments* segments = object().Get<RoadSegments>(); segments && !segments->generated()) {
    if (!segments->Generate())
      tried_ = true;
    return built();
  }
  return Rebuild();
}

bool Road::Rebuild() {
  const bool again = tried_;
  tried_ = true;
  curve_.reset();
  if (SceneObject* old = object().FindChild(kGeometry))
    engine().DestroyNow(*old);
  if (const std::string problem = Problem(*this); !problem.empty()) {
    Log::Error(object().path() + ": " + problem);
    return false;
  }
  curve_.emplace(points, closed, tolerance, std::min(50.0f, chunkLength));
  {
    Engine::BatchGuard batch(engine());
    MakeGeometry(engine().CreateObject(kGeometry, &object()));
  }
  // Whatever stands on this road follows its new shape (at the first build, each places itself).
  if (!again)
    return true;
  for (const auto& root : engine().roots()) {
    for (OnRoad* placed : root->GetAllInChildren<OnRoad>(true)) {
      if (placed->road.get() == &object())
        placed->Place();
    }
  }
  return true;
}

void Road::MakeGeometry(SceneObject& under) {
  const std::vector<RoadSample>& samples = curve_->samples();
  auto asset = std::make_shared<ModelAsset>();
  asset->file = object().path() + " (road)";
  for (const Color& c : {surfaceColor, kerbColor, markingColor}) {
    ModelMaterial material;
    material.base_color = LinearColor(c);
    material.metallic = 0.0f;
    asset->materials.push_back(material);
  }
  // The surface and the kerbs carry texture coordinates: the window draws them textured, the
  // picture's colours taking the place of the plain ones.
  // The markings take their paint, its dashes and its wear from their picture, each line laid
  // over its own stretch of it, blended so the surface shows where it is clear (and a line far
  // off fades with its filtered picture instead of breaking up).
  for (auto [index, picture] :
       {std::pair{kSurface, kSurfaceTexture}, std::pair{kKerb, kKerbTexture},
        std::pair{kMarking, kMarkingTexture}})
    asset->materials[index].texture = picture;
  asset->materials[kMarking].alpha_mode = ModelAlphaMode::Blend;

  const float kerb_w = kerbWidth;
  const float kerb_h = kerbHeight;
  auto surface = [](const RoadFrame& f) {
    return std::vector<glm::vec2>{{f.width * 0.5f, 0.0f}, {-f.width * 0.5f, 0.0f}};
  };
  // Each kerb: its top, and its face toward the road down to the surface.
  auto left_kerb = [&](const RoadFrame& f) {
    const float edge = f.width * 0.5f;
    return std::vector<glm::vec2>{{edge + kerb_w, kerb_h}, {edge, kerb_h}, {edge, 0.0f}};
  };
  auto right_kerb = [&](const RoadFrame& f) {
    const float edge = -f.width * 0.5f;
    return std::vector<glm::vec2>{{edge, 0.0f}, {edge, kerb_h}, {edge - kerb_w, kerb_h}};
  };

  std::vector<std::size_t> ends = ChunkEnds(samples, chunkLength);
  std::size_t first = 0;
  for (std::size_t chunk = 0; chunk < ends.size(); ++chunk) {
    const std::size_t last = ends[chunk];
    ModelMesh mesh;
    mesh.name = "surface " + std::to_string(chunk);
    ModelPrimitive road;
    road.material = kSurface;
    AddBand(road, samples, first, last, surface, true, textureLength);
    mesh.primitives.push_back(std::move(road));
    if (kerb_w > 0.0f) {
      ModelPrimitive kerbs;
      kerbs.material = kKerb;
      AddBand(kerbs, samples, first, last, left_kerb, true, textureLength);
      AddBand(kerbs, samples, first, last, right_kerb, true, textureLength);
      mesh.primitives.push_back(std::move(kerbs));
    }
    asset->meshes.push_back(std::move(mesh));
    first = last;
  }
  const std::size_t surface_meshes = asset->meshes.size();

  if (markings) {
    ModelMesh mesh;
    mesh.name = "markings";
    ModelPrimitive lines;
    lines.material = kMarking;
    auto line_at = [&](auto where) {
      return [where](const RoadFrame& f) {
        const float at = where(f);
        return std::vector<glm::vec2>{{at + kMarkingWidth * 0.5f, kMarkingLift},
                                      {at - kMarkingWidth * 0.5f, kMarkingLift}};
      };
    };
    const std::size_t last = samples.size() - 1;
    AddBand(lines, samples, 0, last, line_at([](const RoadFrame&) { return 0.0f; }), true,
            textureLength, kCentreU);
    AddBand(lines, samples, 0, last,
            line_at([](const RoadFrame& f) { return f.width * 0.5f - kEdgeLineInset; }), true,
            textureLength, kLeftEdgeU);
    AddBand(lines, samples, 0, last,
            line_at([](const RoadFrame& f) { return -f.width * 0.5f + kEdgeLineInset; }), true,
            textureLength, kRightEdgeU);
    mesh.primitives.push_back(std::move(lines));
    asset->meshes.push_back(std::move(mesh));
  }

  std::shared_ptr<const ModelAsset> shared = asset;
  for (std::size_t i = 0; i < asset->meshes.size(); ++i) {
    SceneObject& part_object = engine().CreateObject(asset->meshes[i].name, &under);
    auto& part = part_object.Add<ModelPart>();
    part.model = shared;
    part.mesh = static_cast<int>(i);
    // Its surface, low kerbs and markings lie on the ground: nothing above them to shadow.
    part.casts_shadow = false;
    if (i < surface_meshes) {
      auto& collider = part_object.Add<MeshCollider>();
      collider.generated = shared;
      collider.mesh = asset->meshes[i].name;
      // Seams between chunks are smoothed like the edges inside one.
      const std::size_t n = surface_meshes;
      const bool has_before = i > 0 || closed;
      const bool has_after = i + 1 < n || closed;
      for (std::size_t other : {has_before ? (i + n - 1) % n : i, has_after ? (i + 1) % n : i}) {
        const std::string& name = asset->meshes[other].name;
        if (other != i && std::find(collider.continuedBy.begin(), collider.continuedBy.end(),
                                    name) == collider.continuedBy.end())
          collider.continuedBy.push_back(name);
      }
    }
  }

  // Walls: one solid box per piece of the edge, a little longer than the piece so that the boxes
  // of a bend overlap instead of leaving gaps.
  for (float sign : {1.0f, -1.0f}) {
    if (!(sign > 0.0f ? leftWall : rightWall) || wallHeight <= 0.0f || wallThickness <= 0.0f)
      continue;
    SceneObject& walls = engine().CreateObject(sign > 0.0f ? "Left Wall" : "Right Wall", &under);
    auto base = [&](const RoadFrame& f) {
      return f.Offset(sign * (f.width * 0.5f + kerbWidth + wallThickness * 0.5f), 0.0f);
    };
    for (std::size_t i = 1; i < samples.size(); ++i) {
      const RoadFrame& a = samples[i - 1].frame;
      const RoadFrame& b = samples[i].frame;
      const glm::vec3 from = base(a);
      const glm::vec3 to = base(b);
      const float length = glm::distance(from, to);
      if (length <= 1e-4f)
        continue;
      RoadFrame frame;
      frame.forward = (to - from) / length;
      frame.left = glm::normalize(glm::cross(glm::normalize(a.up + b.up), frame.forward));
      frame.up = glm::cross(frame.forward, frame.left);
      SceneObject& box = engine().CreateObject("piece " + std::to_string(i - 1), &walls);
      box.SetLocalPosition((from + to) * 0.5f + frame.up * (wallHeight * 0.5f));
      box.SetLocalRotation(frame.rotation());
      const glm::vec3 size(wallThickness, wallHeight, length + wallThickness);
      box.Add<BoxCollider>().size = size;
      auto& look = box.Add<Mesh>();
      look.shape = MeshShape::Box;
      look.size = size;
      look.color = wallColor;
    }
  }
}

float Road::length() const {
  return curve_ ? curve_->length() : 0.0f;
}

RoadFrame Road::At(float distance) const {
  if (!curve_)
    return RoadFrame{};
  RoadFrame frame = curve_->At(distance);
  const glm::mat4 world = object().world_matrix();
  const glm::quat turn = object().world_rotation();
  frame.position = glm::vec3(world * glm::vec4(frame.position, 1.0f));
  frame.forward = glm::normalize(turn * frame.forward);
  frame.left = glm::normalize(turn * frame.left);
  frame.up = glm::normalize(turn * frame.up);
  return frame;
}

float Road::NearestDistance(glm::vec3 world_point) const {
  if (!curve_)
    return 0.0f;
  const glm::vec3 local = glm::vec3(glm::inverse(object().world_matrix()) *
                                    glm::vec4(world_point, 1.0f));
  return curve_->NearestDistance(local);
}

namespace {

// The road an OnRoad names and what is wrong with the placement, if anything ("" when fine).
std::string PlacementProblem(const OnRoad& on, Road*& road) {
  road = nullptr;
  SceneObject* target = on.road.get();
  if (target == nullptr)
    return "OnRoad.road: names no road";
  road = target->Get<Road>();
  if (road == nullptr)
    return "OnRoad.road: " + target->path() + " has no Road";
  for (auto [value, name] : {std::pair{on.distance, "distance"}, std::pair{on.side, "side"},
                             std::pair{on.height, "height"}}) {
    if (!std::isfinite(value))
      return std::string("OnRoad.") + name + ": is not a number";
  }
  return {};
}

std::string PastTheEnd(const OnRoad& on, float length) {
  std::ostringstream text;
  text << "OnRoad.distance: " << on.distance << " m is off the road (0 to " << length << " m)";
  return text.str();
}

}  // namespace

void OnRoad::OnCreated() {
  if (road)
    Place();
}

void OnRoad::OnStarted() {
  if (!tried_)
    Place();
}

bool OnRoad::Place() {
  tried_ = true;
  Road* road_component = nullptr;
  if (const std::string problem = PlacementProblem(*this, road_component); !problem.empty()) {
    Log::Error(object().path() + ": " + problem);
    return false;
  }
  if (!road_component->Build())
    return false;  // the road said why
  const float length = road_component->length();
  if (!road_component->closed && (distance < 0.0f || distance > length)) {
    Log::Error(object().path() + ": " + PastTheEnd(*this, length));
    return false;
  }
  const RoadFrame frame = road_component->At(fromEnd ? length - distance : distance);
  object().SetWorldPosition(frame.Offset(side, height));
  object().SetWorldRotation(frame.rotation());
  return true;
}

void Road::Describe(Describer<Road>& d) {
  d.name("Road")
      .field("points", &Road::points)
      .field("closed", &Road::closed)
      .field("tolerance", &Road::tolerance)
      .min(0.001)
      .field("textureLength", &Road::textureLength)
      .min(0.01)
      .field("kerbWidth", &Road::kerbWidth)
      .min(0)
      .field("kerbHeight", &Road::kerbHeight)
      .min(0)
      .field("leftWall", &Road::leftWall)
      .field("rightWall", &Road::rightWall)
      .field("wallHeight", &Road::wallHeight)
      .min(0)
      .field("wallThickness", &Road::wallThickness)
      .min(0)
      .field("markings", &Road::markings)
      .field("chunkLength", &Road::chunkLength)
      .min(1)
      .field("surfaceColor", &Road::surfaceColor)
      .field("kerbColor", &Road::kerbColor)
      .field("wallColor", &Road::wallColor)
      .field("markingColor", &Road::markingColor)
      .check([](const Road& road, CheckReport& report) {
        if (const std::string problem = Problem(road, !Generated(road)); !problem.empty()) {
          const std::size_t colon = problem.find(": ");
          report.Error(road.object(), problem.substr(0, colon), problem.substr(colon + 2));
        }
      });
}

void OnRoad::Describe(Describer<OnRoad>& d) {
  d.name("OnRoad")
      .field("road", &OnRoad::road)
      .required("names no road")
      .field("distance", &OnRoad::distance)
      .field("fromEnd", &OnRoad::fromEnd)
      .field("side", &OnRoad::side)
      .field("height", &OnRoad::height)
      .check([](const OnRoad& on, CheckReport& report) {
        Road* placed_on = nullptr;
        std::string problem = PlacementProblem(on, placed_on);
        // A road made from segments has its length only once drawn: the load checks that one.
        if (problem.empty() && placed_on != nullptr && !Generated(*placed_on) &&
            Problem(*placed_on).empty() && !placed_on->closed) {
          const RoadCurve curve(placed_on->points, placed_on->closed, placed_on->tolerance);
          if (on.distance < 0.0f || on.distance > curve.length())
            problem = PastTheEnd(on, curve.length());
        }
        // A missing reference is the field rule's to report; a bad road is the road's.
        if (!problem.empty() && on.road.get() != nullptr) {
          const std::size_t colon = problem.find(": ");
          report.Error(on.object(), problem.substr(0, colon), problem.substr(colon + 2));
        }
      });
}

void RegisterRoadTypes() {
  TypeRegistry::Global().Register<Road>();
  TypeRegistry::Global().Register<OnRoad>();
  TypeRegistry::Global().Register<RoadSegments>();
}

}  // namespace vd
