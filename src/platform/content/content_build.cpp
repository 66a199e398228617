// Building content: objects, screens and templates from their JSON, their fields bound through
// the reflection once every object of the file exists, and template instances at run time.
#include <algorithm>
#include <set>

#include "platform/content/content.h"
#include "platform/content/content_files.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"

namespace vd {

namespace {

const std::set<std::string, std::less<>> kObjectMembers = {
    "name", "tag", "layer", "shown", "position", "rotation", "scale", "components", "children"};
// No "components" or "children": those come from the template, and BuildObject returns before
// reading them for an instance.
const std::set<std::string, std::less<>> kInstanceMembers = {
    "template", "name", "tag", "layer", "shown", "position", "rotation", "scale"};

// The parent of a root is "", so paths start with a slash: "" and "Canvas" give "/Canvas", then
// "/Canvas/Panel".
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent + "/" + name;
}

}  // namespace

// A component whose fields are still to be bound. It owns nothing: the component belongs to its
// object and the JSON to the loaded file, and both must stay in place until BindFields has run.
struct Content::Pending {
  Component* component;
  const Json* json;
  std::string object_path;
};

// One file being built: resolves its references among its own objects.
class Content::FileBuild : public ReadContext {
 public:
  // The error list is the caller's and is shared with the builds of nested templates, so a fault
  // deep inside also counts against the file that holds the instance.
  FileBuild(Content& content, std::string file, std::vector<ContentError>& errors)
      : content_(content), file_(std::move(file)), errors_(errors) {}

  // Searches only `roots`, so the objects of a file must be there before its fields are bound.
  // "/Canvas/Panel" and "Canvas/Panel" are the same path: the root name is "Canvas" and "Panel"
  // goes to FindChild. When several roots share the name, a longer path tries each in turn, while
  // a bare name takes the first.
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
    // Each repeat gives one warning: three siblings named "Row" give two.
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

  // Filled by BuildScreen and BuildTemplate between building the objects and binding their fields.
  std::vector<SceneObject*> roots;
  std::vector<ContentError> warnings;

 private:
  Content& content_;
  std::string file_;
  std::vector<ContentError>& errors_;
};
// Components are appended but warnings replaced. Nested template instances are built without a
// `built`, with a pending list of their own, so their components do not appear here.
void Content::Learn(const FileBuild& build, const std::vector<Pending>& pending,
                    BuiltFile* built) const {
  if (built == nullptr)
    return;
  for (const Pending& item : pending)
    built->components.push_back(AuthoredComponent{item.component, build.file(), item.object_path});
  built->warnings = build.warnings;
}

// Works in three passes: create all the objects, bind their fields, then rename the errors that
// came from part files. Without `built` the result is the whole screen or nothing; with it,
// whatever could be built is returned along with the errors.
std::vector<SceneObject*> Content::BuildScreen(const std::string& file,
                                               std::vector<ContentError>& errors,
                                               BuiltFile* built) {
  // The list may already hold errors of other files, so this count marks where this screen's own
  // begin.
  const std::size_t errors_before = errors.size();
  const Json* json = LoadScreen(file, errors);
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
  // The roots are all in `build` by now, so a field of the first object can refer to the last one.
  BindFields(build, pending);
  // A fault in a part names the part's file.
  std::vector<ContentError> found(errors.begin() + static_cast<std::ptrdiff_t>(errors_before),
                                  errors.end());
  Attribute(found);
  // Only this screen's share is replaced. With 2 errors from before and 3 of its own, of which
  // Attribute drops 1, the list ends with 4.
  errors.resize(errors_before);
  errors.insert(errors.end(), found.begin(), found.end());
  // Has to precede Learn, which copies the warnings, so that the checker sees them under the
  // part's file name.
  Attribute(build.warnings);
  Learn(build, pending, built);
  if (errors.size() > errors_before && built == nullptr) {
    // Never half a screen.
    for (SceneObject* root : build.roots)
      engine_.DestroyNow(*root);
    return {};
  }
  return build.roots;
}

// The new root hangs under `parent` from the start, but references are resolved from the
// template's own root, so they cannot reach objects of the file that holds the instance.
SceneObject* Content::BuildTemplate(const std::string& resource, SceneObject* parent,
                                    std::vector<ContentError>& errors, BuiltFile* built) {
  const std::string file = content_files::TemplateFile(resource);
  // The stack lists the templates being built right now. If A holds B and B holds A, the stack is
  // [A, B] when A is asked for again, and the error ends what would be endless recursion. Two
  // instances of B side by side are fine, as the first is popped before the second starts.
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
  // Pushed only after the early returns above, so each push meets its pop below.
  template_stack_.push_back(resource);
  std::vector<Pending> pending;
  SceneObject* root = BuildObject((*json)["object"], parent, build, "", pending);
  if (root != nullptr)
    build.roots.push_back(root);
  BindFields(build, pending);
  Learn(build, pending, built);
  template_stack_.pop_back();
  // Compared with the count at entry, so errors already found in the surrounding file do not fail
  // this template, while errors of templates nested in it do.
  if (errors.size() > errors_before && built == nullptr) {
    if (root != nullptr)
      engine_.DestroyNow(*root);
    return nullptr;
  }
  return root;
}

// Creates one object and, recursively, its children; component fields are only queued in
// `pending`. Null means that no object was left behind for this description, and the error is
// already in the list. A fault in a single member is reported and the build goes on, so that one
// run finds as many errors as it can.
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
  // An instance may go without a name, since its template's root brings one. For any other object
  // the error path ends in "?", as in "/Canvas/?".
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
    // The nested template is finished here, fields included, before the name below is applied.
    // References inside it therefore resolve against the name written in the template, not the one
    // given to the instance.
    object = BuildTemplate(ref.resource, parent, build.errors());
    if (object == nullptr)
      return nullptr;
    if (name.empty()) {
      // Until now the path ended in a bare slash; errors from here on use the name that came from
      // the template.
      path = JoinPath(parent_path, object->name());
    } else {
      object->SetName(name);
    }
  } else {
    object = &engine_.CreateObject(name, parent);
  }

  // Returns true only when the member is present and was read. A missing member is not an error:
  // the value passed in already holds the object's current one.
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
  // Starts from the object's current placement, so an instance that gives only "position" keeps
  // its template's rotation and scale.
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
        // The component is added now so that references from other objects can find it, but its
        // fields wait for BindFields. An unknown type never gets this far, so BindFields can rely
        // on the component.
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
        // A child that could not be built is left out and its siblings go on; the error it
        // recorded makes BuildScreen or BuildTemplate discard the whole tree, unless it is
        // building for the checker.
        if (SceneObject* made = BuildObject(child, object, build, path, pending))
          built.push_back(made);
      }
      build.WarnOfTwins(path, built);
    }
  }
  return object;
}

// Walks the keys the author wrote, not the fields of the type, so a field left out is not touched
// and keeps the component's default. "type" is skipped because BuildObject has used it to choose
// the component. Each failure is reported as "Type.field" and the loop goes on.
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

// `world` is null when the template's own local placement is to stand.
SceneObject* Content::InstantiateChecked(const TemplateRef& ref, SceneObject* parent,
                                         const Placement* world) {
  std::vector<ContentError> errors;
  SceneObject* root = nullptr;
  {
    // The batch holds back the created and shown calls until this block ends, so components first
    // run with their fields bound and the object at its world placement, not at the template's.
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

// Only position and rotation are applied; the scale stays the template's own.
SceneObject* Content::Instantiate(const TemplateRef& ref, glm::vec3 position, glm::quat rotation,
                                  SceneObject* parent) {
  Placement world;
  world.position = position;
  world.rotation = rotation;
  return InstantiateChecked(ref, parent, &world);
}

}  // namespace vd
