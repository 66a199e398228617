// The content folder: opening it, locating and reading its files, the default folder.
#include "platform/content/content.h"

#include <algorithm>

#include "platform/content/content_files.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

namespace vd {
namespace fs = std::filesystem;
using namespace content_files;

// Empty parts are left out along with their separators, so {"a.json", "", "", "missing file"}
// reads "a.json: missing file".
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

// Checks the path twice, first as written and then with links resolved. A file that does not exist
// still passes, because weakly_canonical accepts a missing tail, so callers test existence
// themselves.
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
  // The mismatch runs by path component, not by character: with the root /game/content,
  // /game/content2/a stops at "content2" and is refused, though its text starts with the root's.
  if (root_end != canonical_root_.end()) {
    error = "the path " + std::string(relative) + " leads outside the content folder";
    return std::nullopt;
  }
  return full;
}

// Keeps the deepest use whatever the order: Looked then Read ends as Read, and Read then Looked
// stays Read.
void Content::Use(std::string_view file, FileUse use) const {
  auto [at, added] = used_.try_emplace(std::string(file), use);
  if (!added && use == FileUse::Read)
    at->second = use;
}

// The use is recorded before any test, so a file that turns out to be missing or refused is in
// used_files() too.
ReadError Content::CheckAsset(std::string_view file) const {
  Use(file, FileUse::Looked);
  std::string error;
  auto full = Inside(file, error);
  if (!full)
    return error;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(*full, ec)))
    return "missing file " + std::string(file);
  if (std::string problem = RegularFileProblem(*full, LimitOf(file)); !problem.empty())
    return std::string(file) + ": " + problem;
  return std::nullopt;
}

ReadError Content::CheckTemplate(std::string_view resource) const {
  if (ReadError error = CheckAsset(TemplateFile(resource))) {
    return "no object template " + std::string(resource) + " (" + *error + ")";
  }
  return std::nullopt;
}

// The reason for a refusal is dropped here and the caller sees only an empty path; CheckAsset
// gives the reason as text.
fs::path Content::AssetFile(const AssetPath& asset) const {
  Use(asset.file, FileUse::Read);
  std::string error;
  auto full = Inside(asset.file, error);
  std::error_code ec;
  if (!full || !fs::is_regular_file(*full, ec))
    return {};
  return *full;
}

// The returned pointer stays good while other files load, since a std::map does not move its
// elements; only the clear in Locate ends it. A failed file is not cached, so asking again repeats
// the attempt and its error. A cache hit needs no Use, as the first load recorded it.
const Json* Content::LoadFile(const std::string& file, std::vector<ContentError>& errors) {
  if (auto cached = files_.find(file); cached != files_.end())
    return &cached->second;
  Use(file, FileUse::Read);
  std::string error;
  auto full = Inside(file, error);
  if (!full) {
    errors.push_back(ContentError{file, "", "", error});
    return nullptr;
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(*full, ec))) {
    errors.push_back(ContentError{file, "", "", "missing file"});
    return nullptr;
  }
  const FileText text = ReadRegularFile(*full, LimitOf(file));
  if (!text) {
    errors.push_back(ContentError{file, "", "", "cannot be read: " + text.reason});
    return nullptr;
  }
  Json parsed;
  if (ReadError parse_error = ParseJson(*text.text, parsed, true)) {
    errors.push_back(ContentError{file, "", "", *parse_error});
    return nullptr;
  }
  return &files_.emplace(file, std::move(parsed)).first->second;
}

// Everything remembered about an earlier folder is dropped before the new one is tested, because
// the caches are keyed by relative name and would otherwise answer for the wrong folder. On
// failure root_ is emptied, which is what makes is_open() false.
bool Content::Locate(const fs::path& root, std::vector<ContentError>& errors) {
  std::error_code ec;
  root_ = root;
  canonical_root_ = fs::weakly_canonical(root, ec);
  files_.clear();
  used_.clear();
  screens_.clear();
  screen_files_.clear();
  if (ec || !fs::is_directory(canonical_root_, ec)) {
    errors.push_back(ContentError{root.string(), "", "", "not a content folder"});
    root_.clear();
    return false;
  }
  return true;
}

// Errors in the settings do not stop the opening: defaults stand in and the screens are still
// registered, so one call reports the faults of both files.
std::vector<ContentError> Content::Open(const fs::path& root) {
  std::vector<ContentError> errors;
  if (!Locate(root, errors))
    return errors;
  // The settings are not read through LoadFile, so their use has to be recorded by hand.
  Use(kSettingsFile, FileUse::Read);
  BuildSettingsLoad loaded = LoadContentSettings(root_, kSettingsFile);
  for (std::string& error : loaded.errors)
    errors.push_back(ContentError{"", "", "", std::move(error)});  // already names its file
  settings_ = loaded.settings.value_or(BuildSettings());
  RegisterScreens(errors);
  return errors;
}

std::vector<ContentError> Content::Open(const fs::path& root, BuildSettings settings) {
  std::vector<ContentError> errors;
  if (!Locate(root, errors))
    return errors;
  // Read by the caller, from this folder.
  Use(kSettingsFile, FileUse::Read);
  settings_ = std::move(settings);
  RegisterScreens(errors);
  return errors;
}

// A bad entry is reported and skipped, and the entries after it are still registered. The index
// counts authored entries from zero, so "screens[2]" is the third in the file even when an earlier
// one was refused.
void Content::RegisterScreens(std::vector<ContentError>& errors) {
  const Json* build = LoadFile(std::string(kBuildFile), errors);
  if (build == nullptr)
    return;
  const std::string file(kBuildFile);
  if (!build->is_object() || !build->contains("screens") || !(*build)["screens"].is_array()) {
    errors.push_back(ContentError{file, "", "screens", "expected a list of screens"});
    return;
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
    // Must come before screen_files_ is written, or a repeated name would replace the first
    // entry's file.
    if (engine_.ScreenPosition(name)) {
      errors.push_back(ContentError{file, "", where, "the screen " + name + " is listed twice"});
      continue;
    }
    if (ReadError missing = CheckAsset(screen_file)) {
      errors.push_back(ContentError{file, "", where + ".file", *missing});
      continue;
    }
    screen_files_[name] = screen_file;
    // Only the file's presence has been checked so far; its JSON is built when the engine calls
    // this function. It holds `this`, so the Content must outlive those calls, and its own copy of
    // the file name, as the loop's string is gone by then.
    engine_.RegisterScreen(name, [this, screen_file](Engine& engine) {
      std::vector<ContentError> build_errors;
      BuildScreen(screen_file, build_errors);
      if (!build_errors.empty())
        ReportContentErrors(engine, build_errors);
    });
  }
}

// A folder counts only if it holds the build list. For /opt/bin/game the candidates are
// /opt/bin/content and /opt/share/game/content. The source tree's folder is returned untested, so
// a wrong one shows up as an error in Content::Open.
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

// The quit is asked for even when the list is empty, so callers test for errors first.
void ReportContentErrors(Engine& engine, const std::vector<ContentError>& errors) {
  for (const ContentError& error : errors)
    Log::Error(error.Text());
  engine.Quit(2);
}

}  // namespace vd
