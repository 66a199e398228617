#include "platform/content/content.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace vd {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBuildFile = "build.json";
constexpr std::string_view kSettingsFile = "settings.json";
constexpr std::string_view kResources = "resources";
constexpr std::string_view kTemplateSuffix = ".json";

const std::set<std::string, std::less<>> kObjectMembers = {
    "name", "tag", "layer", "shown", "position", "rotation", "scale", "components", "children"};
const std::set<std::string, std::less<>> kInstanceMembers = {
    "template", "name", "tag", "layer", "shown", "position", "rotation", "scale"};

std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent + "/" + name;
}

}  // namespace

std::string ContentError::Text() const {
  if (file.empty())
    return message;  // already names its file
  std::string text = file;
  if (!object.empty())
    text += ": " + object;
  if (!field.empty())
    text += ": " + field;
  return text + ": " + message;
}

struct Content::Pending {
  Component* component;
  const Json* json;
  std::string object_path;
};

// One file being built: resolves its references among its own objects.
class Content::FileBuild : public ReadContext {
 public:
  FileBuild(Content& content, std::string file, std::vector<ContentError>& errors)
      : content_(content), file_(std::move(file)), errors_(errors) {}

  SceneObject* FindObject(std::string_view path, std::string& error) override {
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/')
      rest.remove_prefix(1);
    const auto slash = rest.find('/');
    const std::string_view root_name = rest.substr(0, slash);
    for (SceneObject* root : roots) {
      if (root->name() != root_name)
        continue;
      if (slash == std::string_view::npos)
        return root;
      if (SceneObject* found = root->FindChild(rest.substr(slash + 1)))
        return found;
    }
    error = "no object " + std::string(path) + " in " + file_;
    return nullptr;
  }
  ReadError CheckAsset(std::string_view file) override { return content_.CheckAsset(file); }
  ReadError CheckTemplate(std::string_view resource) override {
    return content_.CheckTemplate(resource);
  }
  bool RefusesUnknownFields() const override { return true; }

  void Error(std::string object, std::string field, std::string message) {
    errors_.push_back(ContentError{file_, std::move(object), std::move(field), std::move(message)});
  }
  // Siblings of one name: a path reaches only the first of them.
  void WarnOfTwins(const std::string& parent_path, const std::vector<SceneObject*>& siblings) {
    std::set<std::string, std::less<>> seen;
    for (const SceneObject* sibling : siblings) {
      if (!seen.insert(sibling->name()).second) {
        warnings.push_back(ContentError{file_, JoinPath(parent_path, sibling->name()), "name",
                                        "an object before it under the same parent has this name, "
                                        "so a path to it reaches that one"});
      }
    }
  }
  const std::string& file() const { return file_; }
  std::vector<ContentError>& errors() { return errors_; }

  std::vector<SceneObject*> roots;
  std::vector<ContentError> warnings;

 private:
  Content& content_;
  std::string file_;
  std::vector<ContentError>& errors_;
};

std::optional<fs::path> Content::Inside(std::string_view relative, std::string& error) const {
  const fs::path path(relative);
  if (relative.empty()) {
    error = "an empty file name";
    return std::nullopt;
  }
  if (path.is_absolute() ||
      std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; })) {
    error = "the path " + std::string(relative) + " leads outside the content folder";
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(root_ / path, ec);
  if (ec) {
    error = "cannot resolve " + std::string(relative) + ": " + ec.message();
    return std::nullopt;
  }
  // A link inside the folder may still point out of it.
  auto [root_end, unused] =
      std::mismatch(canonical_root_.begin(), canonical_root_.end(), full.begin(), full.end());
  if (root_end != canonical_root_.end()) {
    error = "the path " + std::string(relative) + " leads outside the content folder";
    return std::nullopt;
  }
  return full;
}

ReadError Content::CheckAsset(std::string_view file) const {
  std::string error;
  auto full = Inside(file, error);
  if (!full)
    return error;
  std::error_code ec;
  if (!fs::is_regular_file(*full, ec))
    return "missing file " + std::string(file);
  return std::nullopt;
}

ReadError Content::CheckTemplate(std::string_view resource) const {
  const std::string file =
      std::string(kResources) + "/" + std::string(resource) + std::string(kTemplateSuffix);
  if (ReadError error = CheckAsset(file)) {
    return "no object template " + std::string(resource) + " (" + *error + ")";
  }
  return std::nullopt;
}

fs::path Content::AssetFile(const AssetPath& asset) const {
  std::string error;
  auto full = Inside(asset.file, error);
  std::error_code ec;
  if (!full || !fs::is_regular_file(*full, ec))
    return {};
  return *full;
}

const Json* Content::LoadFile(const std::string& file, std::vector<ContentError>& errors) {
  if (auto cached = files_.find(file); cached != files_.end())
    return &cached->second;
  std::string error;
  auto full = Inside(file, error);
  if (!full) {
    errors.push_back(ContentError{file, "", "", error});
    return nullptr;
  }
  std::ifstream in(*full, std::ios::binary);
  std::error_code ec;
  if (!in || !fs::is_regular_file(*full, ec)) {
    errors.push_back(ContentError{file, "", "", "missing file"});
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Json parsed;
  if (ReadError parse_error = ParseJson(text.str(), parsed, true)) {
    errors.push_back(ContentError{file, "", "", *parse_error});
    return nullptr;
  }
  return &files_.emplace(file, std::move(parsed)).first->second;
}

std::vector<ContentError> Content::Open(const fs::path& root) {
  std::vector<ContentError> errors;
  std::error_code ec;
  root_ = root;
  canonical_root_ = fs::weakly_canonical(root, ec);
  files_.clear();
  if (ec || !fs::is_directory(canonical_root_, ec)) {
    errors.push_back(ContentError{root.string(), "", "", "not a content folder"});
    root_.clear();
    return errors;
  }
  settings_ = BuildSettings();
  if (fs::exists(root_ / kSettingsFile, ec)) {
    std::ifstream in(root_ / kSettingsFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    BuildSettingsLoad loaded = ParseBuildSettings(text.str(), std::string(kSettingsFile));
    if (loaded.settings)
      settings_ = *loaded.settings;
    for (std::string& error : loaded.errors)
      errors.push_back(ContentError{"", "", "", error});
  }
  const Json* build = LoadFile(std::string(kBuildFile), errors);
  if (build == nullptr)
    return errors;
  const std::string file(kBuildFile);
  if (!build->is_object() || !build->contains("screens") || !(*build)["screens"].is_array()) {
    errors.push_back(ContentError{file, "", "screens", "expected a list of screens"});
    return errors;
  }
  const Json& screens = (*build)["screens"];
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const Json& entry = screens[i];
    const std::string where = "screens[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("file") || !entry["file"].is_string()) {
      errors.push_back(ContentError{file, "", where, "expected {\"name\": ..., \"file\": ...}"});
      continue;
    }
    const std::string name = entry["name"].get<std::string>();
    const std::string screen_file = entry["file"].get<std::string>();
    if (engine_.ScreenPosition(name)) {
      errors.push_back(ContentError{file, "", where, "the screen " + name + " is listed twice"});
      continue;
    }
    if (ReadError missing = CheckAsset(screen_file)) {
      errors.push_back(ContentError{file, "", where + ".file", *missing});
      continue;
    }
    engine_.RegisterScreen(name, [this, screen_file](Engine& engine) {
      std::vector<ContentError> build_errors;
      BuildScreen(screen_file, build_errors);
      if (!build_errors.empty())
        ReportContentErrors(engine, build_errors);
    });
  }
  return errors;
}

std::vector<ContentError> Content::Check() {
  return Check({});
}

std::vector<ContentError> Content::Check(
    const std::function<void(const std::vector<BuiltFile>&)>& inspect) {
  std::vector<ContentError> errors;
  if (!is_open())
    return errors;
  std::vector<BuiltFile> built;
  std::vector<SceneObject*> kept;
  auto discard = [&](const std::vector<SceneObject*>& roots) {
    for (SceneObject* root : roots)
      engine_.DestroyNow(*root);
  };
  // Built inside a batch and destroyed before it ends, so no component is ever called.
  Engine::BatchGuard batch(engine_);
  const Json* build = LoadFile(std::string(kBuildFile), errors);
  if (build != nullptr && build->contains("screens") && (*build)["screens"].is_array()) {
    for (const Json& entry : (*build)["screens"]) {
      if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string())
        continue;
      const std::string file = entry["file"].get<std::string>();
      if (!inspect) {
        discard(BuildScreen(file, errors));
        continue;
      }
      BuiltFile& screen = built.emplace_back(BuiltFile{file, {}, {}});
      for (SceneObject* root : BuildScreen(file, errors, &screen))
        kept.push_back(root);
    }
  }
  std::error_code ec;
  const fs::path resources = root_ / kResources;
  if (fs::is_directory(resources, ec)) {
    std::vector<std::string> templates;
    for (const auto& item : fs::recursive_directory_iterator(resources, ec)) {
      if (!item.is_regular_file() || item.path().extension() != kTemplateSuffix)
        continue;
      std::string resource = fs::relative(item.path(), resources).generic_string();
      resource.resize(resource.size() - kTemplateSuffix.size());
      templates.push_back(std::move(resource));
    }
    std::sort(templates.begin(), templates.end());
    for (const std::string& resource : templates) {
      BuiltFile* file = nullptr;
      if (inspect) {
        file = &built.emplace_back(BuiltFile{
            std::string(kResources) + "/" + resource + std::string(kTemplateSuffix), {}, {}});
      }
      SceneObject* root = BuildTemplate(resource, nullptr, errors, file);
      if (root != nullptr && inspect)
        kept.push_back(root);
      else if (root != nullptr)
        engine_.DestroyNow(*root);
    }
  }
  if (inspect)
    inspect(built);
  discard(kept);
  return errors;
}

void Content::Learn(const FileBuild& build, const std::vector<Pending>& pending,
                    BuiltFile* built) const {
  if (built == nullptr)
    return;
  for (const Pending& item : pending)
    built->components.push_back(AuthoredComponent{item.component, build.file(), item.object_path});
  built->warnings = build.warnings;
}

std::vector<SceneObject*> Content::BuildScreen(const std::string& file,
                                               std::vector<ContentError>& errors,
                                               BuiltFile* built) {
  const std::size_t errors_before = errors.size();
  const Json* json = LoadFile(file, errors);
  if (json == nullptr)
    return {};
  FileBuild build(*this, file, errors);
  if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
    build.Error("", "objects", "a screen file holds {\"objects\": [...]}");
    return {};
  }
  for (const auto& [key, value] : json->items()) {
    if (key != "objects")
      build.Error("", key, "unknown member");
  }
  std::vector<Pending> pending;
  for (const Json& object : (*json)["objects"]) {
    if (SceneObject* root = BuildObject(object, nullptr, build, "", pending)) {
      build.roots.push_back(root);
    }
  }
  build.WarnOfTwins("", build.roots);
  BindFields(build, pending);
  Learn(build, pending, built);
  if (errors.size() > errors_before && built == nullptr) {
    // Never half a screen.
    for (SceneObject* root : build.roots)
      engine_.DestroyNow(*root);
    return {};
  }
  return build.roots;
}

SceneObject* Content::BuildTemplate(const std::string& resource, SceneObject* parent,
                                    std::vector<ContentError>& errors, BuiltFile* built) {
  const std::string file = std::string(kResources) + "/" + resource + std::string(kTemplateSuffix);
  if (std::find(template_stack_.begin(), template_stack_.end(), resource) !=
      template_stack_.end()) {
    errors.push_back(ContentError{file, "", "", "the template holds an instance of itself"});
    return nullptr;
  }
  const std::size_t errors_before = errors.size();
  const Json* json = LoadFile(file, errors);
  if (json == nullptr)
    return nullptr;
  FileBuild build(*this, file, errors);
  if (!json->is_object() || !json->contains("object")) {
    build.Error("", "object", "a template file holds {\"object\": {...}}");
    return nullptr;
  }
  for (const auto& [key, value] : json->items()) {
    if (key != "object")
      build.Error("", key, "unknown member");
  }
  template_stack_.push_back(resource);
  std::vector<Pending> pending;
  SceneObject* root = BuildObject((*json)["object"], parent, build, "", pending);
  if (root != nullptr)
    build.roots.push_back(root);
  BindFields(build, pending);
  Learn(build, pending, built);
  template_stack_.pop_back();
  if (errors.size() > errors_before && built == nullptr) {
    if (root != nullptr)
      engine_.DestroyNow(*root);
    return nullptr;
  }
  return root;
}

SceneObject* Content::BuildObject(const Json& json, SceneObject* parent, FileBuild& build,
                                  const std::string& parent_path, std::vector<Pending>& pending) {
  if (!json.is_object()) {
    build.Error(parent_path.empty() ? "" : parent_path, "", "expected an object description");
    return nullptr;
  }
  std::string name;
  if (auto found = json.find("name"); found != json.end() && found->is_string()) {
    name = found->get<std::string>();
  }
  const bool is_instance = json.contains("template");
  if (name.empty() && !is_instance) {
    build.Error(JoinPath(parent_path, "?"), "name", "every object needs a name");
    return nullptr;
  }
  std::string path = JoinPath(parent_path, name);
  const auto& allowed = is_instance ? kInstanceMembers : kObjectMembers;
  for (const auto& [key, value] : json.items()) {
    if (!allowed.contains(key)) {
      build.Error(path, key,
                  is_instance ? "a template instance takes only its name, tag, layer, shown "
                                "flag and placement"
                              : "unknown member");
    }
  }

  SceneObject* object = nullptr;
  if (is_instance) {
    TemplateRef ref;
    if (ReadError error = Codec<TemplateRef>::Read(json["template"], ref, &build)) {
      build.Error(path, "template", *error);
      return nullptr;
    }
    object = BuildTemplate(ref.resource, parent, build.errors());
    if (object == nullptr)
      return nullptr;
    if (name.empty()) {
      path = JoinPath(parent_path, object->name());
    } else {
      object->SetName(name);
    }
  } else {
    object = &engine_.CreateObject(name, parent);
  }

  auto read = [&](const char* member, auto& value) {
    auto found = json.find(member);
    if (found == json.end())
      return false;
    using T = std::remove_cvref_t<decltype(value)>;
    if (ReadError error = Codec<T>::Read(*found, value, &build)) {
      build.Error(path, member, *error);
      return false;
    }
    return true;
  };
  std::string tag = object->tag();
  if (read("tag", tag))
    object->SetTag(tag);
  int layer = object->layer();
  if (read("layer", layer))
    object->SetLayer(layer);
  bool shown = object->shown_self();
  if (read("shown", shown))
    object->SetShown(shown);
  Placement placement = object->local();
  read("position", placement.position);
  read("rotation", placement.rotation);
  read("scale", placement.scale);
  object->SetLocal(placement);
  if (is_instance)
    return object;

  if (auto components = json.find("components"); components != json.end()) {
    if (!components->is_array()) {
      build.Error(path, "components", "expected a list of components");
    } else {
      for (const Json& component : *components) {
        if (!component.is_object() || !component.contains("type") ||
            !component["type"].is_string()) {
          build.Error(path, "components", "each component needs a \"type\"");
          continue;
        }
        const std::string type_name = component["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Global().Find(type_name);
        if (type == nullptr || !type->is_component()) {
          build.Error(path, type_name, "unknown component type");
          continue;
        }
        pending.push_back(Pending{&object->AddComponent(*type), &component, path});
      }
    }
  }
  if (auto children = json.find("children"); children != json.end()) {
    if (!children->is_array()) {
      build.Error(path, "children", "expected a list of objects");
    } else {
      std::vector<SceneObject*> built;
      for (const Json& child : *children) {
        if (SceneObject* made = BuildObject(child, object, build, path, pending))
          built.push_back(made);
      }
      build.WarnOfTwins(path, built);
    }
  }
  return object;
}

void Content::BindFields(FileBuild& build, const std::vector<Pending>& pending) {
  // After every object of the file exists, so references may point anywhere in it.
  for (const Pending& item : pending) {
    const TypeInfo& type = item.component->type();
    void* self = type.self_of(*item.component);
    for (const auto& [key, value] : item.json->items()) {
      if (key == "type")
        continue;
      const FieldInfo* field = type.FindField(key);
      if (field == nullptr) {
        build.Error(item.object_path, type.name + "." + key, "unknown field");
        continue;
      }
      if (ReadError error = field->read(self, value, &build)) {
        build.Error(item.object_path, type.name + "." + key, *error);
      }
    }
  }
}

SceneObject* Content::InstantiateChecked(const TemplateRef& ref, SceneObject* parent,
                                         const Placement* world) {
  std::vector<ContentError> errors;
  SceneObject* root = nullptr;
  {
    Engine::BatchGuard batch(engine_);
    root = BuildTemplate(ref.resource, parent, errors);
    if (root != nullptr && world != nullptr) {
      root->SetWorldPosition(world->position);
      root->SetWorldRotation(world->rotation);
    }
  }
  for (const ContentError& error : errors)
    Log::Error(error.Text());
  return root;
}

SceneObject* Content::Instantiate(const TemplateRef& ref, SceneObject* parent) {
  return InstantiateChecked(ref, parent, nullptr);
}

SceneObject* Content::Instantiate(const TemplateRef& ref, glm::vec3 position, glm::quat rotation,
                                  SceneObject* parent) {
  Placement world;
  world.position = position;
  world.rotation = rotation;
  return InstantiateChecked(ref, parent, &world);
}

fs::path DefaultContentDir(const fs::path& executable, const fs::path& source_tree_content) {
  std::error_code ec;
  const fs::path folder = executable.parent_path();
  for (const fs::path& candidate :
       {folder / "content", folder / ".." / "share" / executable.filename() / "content"}) {
    if (fs::is_regular_file(candidate / kBuildFile, ec))
      return candidate.lexically_normal();
  }
  return source_tree_content;
}

void ReportContentErrors(Engine& engine, const std::vector<ContentError>& errors) {
  for (const ContentError& error : errors)
    Log::Error(error.Text());
  engine.Quit(2);
}

}  // namespace vd
