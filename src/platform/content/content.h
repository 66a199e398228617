// content/: the authored game read from its folder: screens, object templates, assets and the
// build settings.
//
// The authored game as data: the build list (build.json), screen files and object templates
// (JSON, comments allowed) under one content folder. Field values are bound through the
// reflection; every error names the file, the object and the field.
//
// Screen file:    {"objects": [OBJECT, ...]}
// Template file:  {"object": OBJECT}            under resources/, named without ".json"
// OBJECT:         {"name": "Panel", "tag": "", "layer": 0, "shown": true,
//                  "position": [x, y, z], "rotation": [x, y, z, w] or {"euler": [x, y, z]},
//                  "scale": [x, y, z],
//                  "components": [{"type": "TextLabel", "text": "Hello"}, ...],
//                  "children": [OBJECT, ...]}
//              or {"template": "Runtime Prefabs/Thing", "name": ..., "shown": ..., placement}
//                  for an instance of a template (its own fields come from the template).
// A reference to an object or component is the object's path within the same file
// ("Canvas/Panel"); an object template is its resource path; pictures and sound clips are files
// under the content folder.
//
// A screen may take parts of itself from other files. A component's value (a whole field or any
// value within it) written {"include": "levels/default/1.json"} is that file's "value", and the
// file's "objects" join the screen: each key the path of an object of the screen, its list
// appended to that object's children ("/": the screen's roots), file after file in the order the
// screen names them.
// Part file:      {"value": VALUE, "objects": {"Parent/Path": [OBJECT, ...], ...}}
// The screen is built as if it had been written in one piece; its references reach the parts'
// objects and a part's references reach the whole screen. Errors in a part name the part's file:
// its objects by their path in the screen, its value as "value.<member>". The checker warns of a
// file beside parts that no screen takes in.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/build_settings.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/reflection.h"

namespace vd {

struct ContentError {
  std::string file;    // relative to the content folder
  std::string object;  // the object's path within the file; empty for the file as a whole
  std::string field;   // "Component.field", or an object member such as "position"; may be empty
  std::string message;
  // "screens/Menu.json: /Canvas/Play: Button.interactable: expected true or false, found text"
  std::string Text() const;
};

// One content file as the loader built it, for the content checker: the components authored in it
// (not those its template instances bring, which their own file holds), and what the loader found
// odd but could build.
struct BuiltFile {
  std::string file;
  std::vector<AuthoredComponent> components;  // in file order
  std::vector<ContentError> warnings;
};

class Content : public EngineService {
 public:
  explicit Content(Engine& engine) : engine_(engine) {}

  // Opens a content folder: reads build.json and registers its screens with the engine, in order,
  // and reads the build settings from settings.json when there is one (LoadContentSettings; its
  // errors name the file as "settings.json").
  std::vector<ContentError> Open(const std::filesystem::path& root);
  // The same with the folder's settings already read (LoadContentSettings), as the executable reads
  // them before the engine exists: settings.json is not read again.
  std::vector<ContentError> Open(const std::filesystem::path& root, BuildSettings settings);
  bool is_open() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }
  // From settings.json in the content folder; defaults when there is none.
  const BuildSettings& settings() const { return settings_; }

  // Builds every screen of the build list and every template under resources/ without running
  // any component, and returns all the errors found.
  std::vector<ContentError> Check();
  // The same, keeping every file built, even one with errors (a field that failed keeps its
  // default), until `inspect` has seen them all.
  std::vector<ContentError> Check(const std::function<void(const std::vector<BuiltFile>&)>& inspect);

  // Instantiates a template: with its own local placement under `parent`, or at a world
  // placement. The objects get their created and shown calls at once (when no batch is open).
  // Null, with the errors in the log, when the template has errors.
  SceneObject* Instantiate(const TemplateRef& ref, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const TemplateRef& ref, glm::vec3 position, glm::quat rotation,
                           SceneObject* parent = nullptr);

  // The file of a screen of the build list, relative to the folder; empty for another name.
  std::string ScreenFile(const std::string& name) const {
    const auto found = screen_files_.find(name);
    return found != screen_files_.end() ? found->second : std::string();
  }

  // The file behind an asset field; empty when it is missing or outside the content folder.
  std::filesystem::path AssetFile(const AssetPath& asset) const;

  // Names the part file (see the top) a screen's error or warning comes from, when it comes from
  // one. False for a fault that only follows from a part that could not be read (its value left
  // empty), which that part's own error already tells.
  bool Attribute(ContentError& error) const;
  // The same for each of a list, leaving out the faults that only follow.
  void Attribute(std::vector<ContentError>& errors) const;

  // Used while files are read.
  ReadError CheckAsset(std::string_view file) const;
  ReadError CheckTemplate(std::string_view resource) const;

  // How a file of the folder was used since it was opened: its bytes read (a JSON file, or one
  // handed out by AssetFile), or only looked at (CheckAsset: there, a regular file, its size).
  enum class FileUse { Looked, Read };
  // Every file of the folder used since it was opened, by its name relative to the folder, each
  // with its deepest use: what a check of the folder depended on, which a remembered check
  // digests (checked_content.h). So every reader of content files finds them through this class
  // (LoadFile, AssetFile, CheckAsset), never by a path of its own under root().
  const std::map<std::string, FileUse>& used_files() const { return used_; }
  // The object templates under resources/ ("Props/Crate"), sorted: what Check builds beside the
  // screens of the build list.
  std::vector<std::string> TemplateNames() const;

  // A value in a screen that names a part, the object holding it and its field there.
  struct PartSite {
    Json* value;
    std::string holder;
    std::string field;
  };

 private:
  class FileBuild;
  struct Pending;
  // A part taken into a screen: where it was named and what it placed.
  struct Part {
    std::string file;                  // the part file
    std::string holder;                // the path of the object whose component names it
    std::string site;                  // "Type.field[0].member": where its value went
    std::vector<std::string> objects;  // the paths of the objects it placed
    bool failed = false;               // not read: its value is {} and its objects are missing
  };
  // A screen file with its parts put in.
  struct Screen {
    Json json;
    std::vector<Part> parts;
    std::vector<ContentError> errors;  // told again whenever the screen is built
  };

  // Takes `root` as the content folder; false, with the error, when it is not one.
  bool Locate(const std::filesystem::path& root, std::vector<ContentError>& errors);
  // Reads build.json and registers its screens.
  void RegisterScreens(std::vector<ContentError>& errors);
  const Json* LoadFile(const std::string& file, std::vector<ContentError>& errors);
  // Files beside the parts of the screens built so far that no screen takes in (a level file
  // whose line was forgotten), for the checker.
  std::vector<std::string> UnusedParts() const;
  // A screen file with its parts put in; parsed and put together once.
  const Json* LoadScreen(const std::string& file, std::vector<ContentError>& errors);
  void TakeParts(const std::string& file, Screen& screen);
  void TakeParts(const std::string& file, Screen& screen, const std::vector<PartSite>& sites);
  std::optional<std::filesystem::path> Inside(std::string_view relative, std::string& error) const;
  // With `built`, the objects stay even when the file has errors, and `built` learns the file's
  // components and warnings; the caller destroys the objects.
  std::vector<SceneObject*> BuildScreen(const std::string& file, std::vector<ContentError>& errors,
                                        BuiltFile* built = nullptr);
  SceneObject* BuildTemplate(const std::string& resource, SceneObject* parent,
                             std::vector<ContentError>& errors, BuiltFile* built = nullptr);
  void Learn(const FileBuild& build, const std::vector<Pending>& pending, BuiltFile* built) const;
  SceneObject* BuildObject(const Json& json, SceneObject* parent, FileBuild& build,
                           const std::string& parent_path, std::vector<Pending>& pending);
  void BindFields(FileBuild& build, const std::vector<Pending>& pending);
  SceneObject* InstantiateChecked(const TemplateRef& ref, SceneObject* parent,
                                  const Placement* world);

  Engine& engine_;
  std::filesystem::path root_;
  std::filesystem::path canonical_root_;
  BuildSettings settings_;
  void Use(std::string_view file, FileUse use) const;

  std::map<std::string, Json> files_;        // parsed once; content does not change during a run
  mutable std::map<std::string, FileUse> used_;
  std::map<std::string, std::string> screen_files_;  // by screen name
  std::map<std::string, Screen> screens_;    // the same, with their parts
  std::vector<std::string> template_stack_;  // guards against a template that holds itself
};

// The content folder when none is given: "content" beside the executable, then the installed
// share folder named after the executable (../share/<name>/content), then the source tree's.
std::filesystem::path DefaultContentDir(const std::filesystem::path& executable,
                                        const std::filesystem::path& source_tree_content);

// Logs every error and asks the run to end with exit code 2.
void ReportContentErrors(Engine& engine, const std::vector<ContentError>& errors);

}  // namespace vd
