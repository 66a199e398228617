// Checking content: every screen of the build list and every template built, and never run.
#include <algorithm>
#include <set>

#include "platform/content/content.h"
#include "platform/content/content_files.h"

namespace vd {
namespace fs = std::filesystem;
using namespace content_files;

// Gives an empty list when no content is open or there is no resources folder. The names are
// sorted because a directory walk has no set order.
std::vector<std::string> Content::TemplateNames() const {
  std::vector<std::string> templates;
  std::error_code ec;
  const fs::path resources = root_ / kResources;
  if (!is_open() || !fs::is_directory(resources, ec))
    return templates;
  for (const auto& item : fs::recursive_directory_iterator(resources, ec)) {
    if (!item.is_regular_file() || item.path().extension() != kTemplateSuffix)
      continue;
    // The iterator's paths lie under `resources` as written: no need to resolve them.
    std::string resource = item.path().lexically_relative(resources).generic_string();
    // Cuts the suffix so that "Props/Crate.json" becomes "Props/Crate", the form TemplateFile
    // turns back into a path.
    resource.resize(resource.size() - kTemplateSuffix.size());
    templates.push_back(std::move(resource));
  }
  std::sort(templates.begin(), templates.end());
  return templates;
}

namespace {

constexpr const char* kUnusedPart =
    "no screen takes this file in, though files beside it are parts of one: name it where it "
    "belongs as {\"include\": ...}";

}  // namespace

// Knows only the screens already in screens_, so screens must be loaded first. A folder is
// searched only if some screen names a part in it, and its subfolders are not entered.
std::vector<std::string> Content::UnusedParts() const {
  // The folders that hold parts, and the files in them that are.
  std::set<std::string> used;
  std::set<fs::path> folders;
  for (const auto& [screen_file, screen] : screens_) {
    for (const Part& part : screen.parts) {
      // Normalised so that "parts/./a.json" and "parts/a.json" count as one file and match the
      // names put together from the folder listing below.
      used.insert(fs::path(part.file).lexically_normal().generic_string());
      folders.insert(fs::path(part.file).lexically_normal().parent_path());
    }
  }
  std::vector<std::string> unused;
  std::error_code ec;
  for (const fs::path& folder : folders) {
    for (const auto& item : fs::directory_iterator(root_ / folder, ec)) {
      const std::string file = (folder / item.path().filename()).generic_string();
      if (item.is_regular_file(ec) && item.path().extension() == kTemplateSuffix &&
          !used.contains(file))
        unused.push_back(file);
    }
  }
  std::sort(unused.begin(), unused.end());
  return unused;
}

std::vector<ContentError> Content::Check() {
  return Check({});
}

// Without `inspect` each screen or template is destroyed as soon as it is built. With it, they all
// stay alive until `inspect` returns, since it may look at the built objects.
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
      // The reference points into `built`, which may move its elements when it grows, so it is
      // used only within this turn of the loop.
      BuiltFile& screen = built.emplace_back(BuiltFile{file, {}, {}});
      for (SceneObject* root : BuildScreen(file, errors, &screen))
        kept.push_back(root);
    }
  }
  for (const std::string& resource : TemplateNames()) {
    BuiltFile* file = nullptr;
    if (inspect)
      file = &built.emplace_back(BuiltFile{TemplateFile(resource), {}, {}});
    SceneObject* root = BuildTemplate(resource, nullptr, errors, file);
    if (root != nullptr && inspect)
      kept.push_back(root);
    else if (root != nullptr)
      engine_.DestroyNow(*root);
  }
  if (inspect) {
    // Comes after the build list, as UnusedParts reads the screens loaded so far. Unused files are
    // told to `inspect` alone and are not added to the returned errors.
    for (std::string& file : UnusedParts())
      built.push_back(BuiltFile{file, {}, {ContentError{file, "", "", kUnusedPart}}});
    inspect(built);
  }
  // Still inside the batch, which ends when the function returns.
  discard(kept);
  return errors;
}

}  // namespace vd
