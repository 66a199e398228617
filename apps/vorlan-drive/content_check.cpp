#include "vorlan-drive/content_check.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/core/json.h"
#include "platform/core/parse_number.h"
#include "platform/core/reflection.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using vd::ContentError;
using vd::Json;

struct File {
  std::string name;  // relative to the content folder, as errors name it
  Json json;
  bool is_template = false;
};

// One component of a file: where it sits and its authored fields.
struct Found {
  const File* file;
  std::string path;
  const Json* fields;
};

std::string Indexed(const std::string& field, std::size_t index) {
  return field + "[" + std::to_string(index) + "]";
}

const Json* Member(const Json& object, std::string_view name) {
  if (!object.is_object())
    return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::size_t ListSize(const Json& object, std::string_view name) {
  const Json* list = Member(object, name);
  return list != nullptr && list->is_array() ? list->size() : 0;
}

bool IsOn(const Json& object, std::string_view name, bool fallback) {
  const Json* value = Member(object, name);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string TextOf(const Json& object, std::string_view name, std::string fallback = {}) {
  const Json* value = Member(object, name);
  return value != nullptr && value->is_string() ? value->get<std::string>() : fallback;
}

class Checker {
 public:
  Checker(const fs::path& root, ContentReport& report) : root_(root), report_(report) {}

  void Run() {
    LoadFiles();
    for (const File& file : files_)
      ForEachObject(file, [&](const Json& object, const std::string& path) {
        CheckHints(file, object, path);
      });
    CheckGameplay();
    CheckLevelButtons();
    CheckCalendars();
  }

 private:
  std::optional<Json> Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in)
      return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    Json json;
    if (vd::ParseJson(text.str(), json, true))
      return std::nullopt;  // the loader has reported it
    return json;
  }

  void LoadFiles() {
    if (auto build = Read("build.json");
        build && build->contains("screens") && (*build)["screens"].is_array()) {
      for (const Json& entry : (*build)["screens"]) {
        const std::string name = TextOf(entry, "file");
        if (name.empty())
          continue;
        if (auto json = Read(name))
          files_.push_back(File{name, std::move(*json), false});
      }
    }
    std::error_code ec;
    std::vector<std::string> templates;
    if (fs::is_directory(root_ / "resources", ec)) {
      for (const auto& item : fs::recursive_directory_iterator(root_ / "resources", ec)) {
        if (item.is_regular_file() && item.path().extension() == ".json")
          templates.push_back(fs::relative(item.path(), root_).generic_string());
      }
    }
    std::sort(templates.begin(), templates.end());
    for (const std::string& name : templates) {
      if (auto json = Read(name))
        files_.push_back(File{name, std::move(*json), true});
    }
  }

  // The top objects of a file: a screen's list, or a template's one object.
  static std::vector<const Json*> TopObjects(const File& file) {
    std::vector<const Json*> top;
    if (file.is_template) {
      if (const Json* object = Member(file.json, "object"))
        top.push_back(object);
    } else if (const Json* objects = Member(file.json, "objects"); objects && objects->is_array()) {
      for (const Json& object : *objects)
        top.push_back(&object);
    }
    return top;
  }

  static std::vector<const Json*> Children(const Json& object) {
    std::vector<const Json*> children;
    if (const Json* list = Member(object, "children"); list && list->is_array()) {
      for (const Json& child : *list)
        children.push_back(&child);
    }
    return children;
  }

  template <class F>
  static void Walk(const std::vector<const Json*>& objects, const std::string& parent, F& visit) {
    for (const Json* object : objects) {
      const std::string name = TextOf(*object, "name");
      if (name.empty())
        continue;
      const std::string path = parent + "/" + name;
      visit(*object, path);
      Walk(Children(*object), path, visit);
    }
  }

  template <class F>
  static void ForEachObject(const File& file, F visit) {
    Walk(TopObjects(file), "", visit);
  }

  std::vector<Found> Components(std::string_view type) const {
    std::vector<Found> found;
    for (const File& file : files_) {
      ForEachObject(file, [&](const Json& object, const std::string& path) {
        const Json* components = Member(object, "components");
        if (components == nullptr || !components->is_array())
          return;
        for (const Json& component : *components) {
          if (TextOf(component, "type") == type)
            found.push_back(Found{&file, path, &component});
        }
      });
    }
    return found;
  }

  // The object a reference names within its file, or null.
  static const Json* Resolve(const File& file, std::string_view path) {
    while (path.starts_with('/'))
      path.remove_prefix(1);
    std::vector<const Json*> level = TopObjects(file);
    const Json* found = nullptr;
    while (!path.empty()) {
      const std::size_t cut = path.find('/');
      const std::string_view name = path.substr(0, cut);
      path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
      found = nullptr;
      for (const Json* object : level) {
        if (TextOf(*object, "name") == name) {
          found = object;
          break;
        }
      }
      if (found == nullptr)
        return nullptr;
      level = Children(*found);
    }
    return found;
  }

  // Names of an object's children, those of its template for a template instance.
  std::vector<std::string> ChildNames(const Json& object) const {
    std::vector<std::string> names;
    const std::string from_template = TextOf(object, "template");
    if (from_template.empty()) {
      for (const Json* child : Children(object))
        names.push_back(TextOf(*child, "name"));
      return names;
    }
    if (auto loaded = Read("resources/" + from_template + ".json")) {
      if (const Json* root = Member(*loaded, "object")) {
        for (const Json* child : Children(*root))
          names.push_back(TextOf(*child, "name"));
      }
    }
    return names;
  }

  // Whether the object, something below it, or its template carries a component of one of the
  // types.
  bool Carries(const Json& object, std::initializer_list<std::string_view> types) const {
    if (const Json* components = Member(object, "components");
        components && components->is_array()) {
      for (const Json& component : *components) {
        if (std::find(types.begin(), types.end(), TextOf(component, "type")) != types.end())
          return true;
      }
    }
    for (const Json* child : Children(object)) {
      if (Carries(*child, types))
        return true;
    }
    const std::string from_template = TextOf(object, "template");
    if (from_template.empty())
      return false;
    const auto loaded = Read("resources/" + from_template + ".json");
    const Json* root = loaded ? Member(*loaded, "object") : nullptr;
    return root != nullptr && Carries(*root, types);
  }

  void Error(const File& file, const std::string& path, std::string field, std::string message) {
    report_.errors.push_back(ContentError{file.name, path, std::move(field), std::move(message)});
  }
  void Warn(const File& file, const std::string& path, std::string field, std::string message) {
    report_.warnings.push_back(ContentError{file.name, path, std::move(field), std::move(message)});
  }

  void CheckRecord(const vd::TypeInfo& type, const Json& record, const File& file,
                   const std::string& path, const std::string& label) {
    if (!record.is_object())
      return;
    for (const vd::FieldInfo& field : type.fields) {
      const Json* value = Member(record, field.name);
      if (value == nullptr)
        continue;
      const std::string name = label + "." + field.name;
      if (!field.hint.empty()) {
        if (auto why = field.hint.Violation(*value))
          Error(file, path, name, *why);
      }
      if (field.record == nullptr)
        continue;
      if (value->is_object()) {
        CheckRecord(field.record(), *value, file, path, name);
      } else if (value->is_array()) {
        for (std::size_t i = 0; i < value->size(); ++i)
          CheckRecord(field.record(), (*value)[i], file, path, Indexed(name, i));
      }
    }
  }

  void CheckHints(const File& file, const Json& object, const std::string& path) {
    const Json* components = Member(object, "components");
    if (components == nullptr || !components->is_array())
      return;
    for (const Json& component : *components) {
      const vd::TypeInfo* type = vd::TypeRegistry::Global().Find(TextOf(component, "type"));
      if (type != nullptr)
        CheckRecord(*type, component, file, path, type->name);
    }
  }

  // Levels of each mode as the mode registry gives them.
  std::vector<std::pair<std::string, int>> RegistryLevels() const {
    std::vector<std::pair<std::string, int>> levels;
    for (const Found& registry : Components("Vorlan_ModeManager")) {
      const Json* modes = Member(*registry.fields, "gameModes");
      if (modes == nullptr || !modes->is_array())
        continue;
      for (const Json& mode : *modes) {
        const Json* total = Member(mode, "totalLevels");
        levels.emplace_back(TextOf(mode, "modeType", "Default"),
                            total != nullptr && total->is_number_integer() ? total->get<int>() : 0);
      }
    }
    return levels;
  }

  void CheckPlacements(const Found& at, const std::string& field, const std::string& ref,
                       std::size_t levels, const std::string& what) {
    if (ref.empty())
      return;
    const Json* object = Resolve(*at.file, ref);
    if (object == nullptr)
      return;  // a reference to nothing is the loader's error
    const std::size_t children = ChildNames(*object).size();
    if (children < levels) {
      Error(*at.file, at.path, field,
            ref + " has " + std::to_string(children) + (children == 1 ? " child" : " children") +
                ", fewer than the " + std::to_string(levels) + " levels " + what);
    }
  }

  void CheckRewardTiers(const Found& at, const std::string& field, const Json& tiers) {
    std::vector<bool> covered(101, false);
    for (const Json& tier : tiers) {
      const Json* low = Member(tier, "MinTime");
      const Json* high = Member(tier, "MaxTime");
      const int from = low != nullptr && low->is_number_integer() ? low->get<int>() : 0;
      const int to = high != nullptr && high->is_number_integer() ? high->get<int>() : 0;
      for (int v = std::max(from, 0); v <= std::min(to, 100); ++v)
        covered[static_cast<std::size_t>(v)] = true;
    }
    std::string gaps;
    for (int v = 0; v <= 100; ++v) {
      if (covered[static_cast<std::size_t>(v)])
        continue;
      int end = v;
      while (end < 100 && !covered[static_cast<std::size_t>(end + 1)])
        ++end;
      gaps += (gaps.empty() ? "" : ", ") +
              (end == v ? std::to_string(v) : std::to_string(v) + ".." + std::to_string(end));
      v = end;
    }
    if (!gaps.empty())
      Warn(*at.file, at.path, field, "the reward tiers leave " + gaps + " of 0..100 uncovered");
  }

  void CheckLevel(const Found& at, const std::string& label, const Json& level, bool endless) {
    const Json* objectives = Member(level, "Objectives");
    if (objectives == nullptr || !objectives->is_array() || objectives->empty()) {
      // An endless level may be driven until it is lost; any other needs a goal.
      if (endless)
        Warn(*at.file, at.path, label + ".Objectives", "No Objectives have been defined");
      else
        Error(*at.file, at.path, label + ".Objectives", "No Objectives have been defined");
    } else {
      for (std::size_t i = 0; i < objectives->size(); ++i) {
        const std::string field = Indexed(label + ".Objectives", i);
        const std::string text = TextOf((*objectives)[i], "Instruction");
        if (text.find_first_not_of(" \t") == std::string::npos)
          Error(*at.file, at.path, field + ".Instruction", "the instruction is empty");
        // Only a trigger that reports to the task manager can complete the objective.
        const std::string finish = TextOf((*objectives)[i], "FinishPoint");
        const Json* point = finish.empty() ? nullptr : Resolve(*at.file, finish);
        if (point != nullptr && !Carries(*point, {"Objective", "CheckPoint", "PlayerTrigger"})) {
          Error(*at.file, at.path, field + ".FinishPoint",
                finish +
                    " has no Objective, CheckPoint or PlayerTrigger, so reaching it reports "
                    "nothing");
        }
      }
    }
    if (IsOn(level, "GiveReward", false)) {
      const Json* tiers = Member(level, "RewardLevels");
      if (tiers == nullptr || !tiers->is_array() || tiers->empty()) {
        Error(*at.file, at.path, label + ".RewardLevels",
              "GiveReward is on but no reward tiers are defined");
      } else {
        CheckRewardTiers(at, label + ".RewardLevels", *tiers);
      }
    }
  }

  void CheckGameplay() {
    const auto registry = RegistryLevels();
    const auto selections = Components("Vorlan_PlayerSelection");
    for (const Found& at : Components("Vorlan_GameController")) {
      const std::string base = "Vorlan_GameController";
      std::size_t most_levels = 0;
      if (const Json* modes = Member(*at.fields, "gameModes"); modes && modes->is_array()) {
        for (std::size_t m = 0; m < modes->size(); ++m) {
          const Json& mode = (*modes)[m];
          const std::string label = Indexed(base + ".gameModes", m);
          const std::string type = TextOf(mode, "modeType", "Default");
          const Json* levels = Member(mode, "levels");
          const std::size_t count = levels && levels->is_array() ? levels->size() : 0;
          most_levels = std::max(most_levels, count);
          for (const auto& [name, total] : registry) {
            if (name == type && count < static_cast<std::size_t>(std::max(total, 0))) {
              Error(*at.file, at.path, label + ".levels",
                    "holds " + std::to_string(count) + " levels, but the mode registry gives " +
                        type + " " + std::to_string(total));
            }
          }
          CheckPlacements(at, label + ".modeSpawnPoints", TextOf(mode, "modeSpawnPoints"), count,
                          "of the mode " + type);
          for (std::size_t l = 0; l < count; ++l)
            CheckLevel(at, Indexed(label + ".levels", l), (*levels)[l], type == "Endless");
        }
      }
      CheckPlacements(at, base + ".RespawnPoints", TextOf(*at.fields, "RespawnPoints"), most_levels,
                      "of the largest mode");
      const std::size_t vehicles = ListSize(*at.fields, "Players");
      for (const Found& selection : selections) {
        const std::size_t offered = ListSize(*selection.fields, "Players");
        if (offered != vehicles) {
          Error(*at.file, at.path, base + ".Players",
                "holds " + std::to_string(vehicles) + " vehicles, but the vehicle selection (" +
                    selection.file->name + ": " + selection.path + ") offers " +
                    std::to_string(offered));
        }
      }
    }
  }

  void CheckLevelButtons() {
    for (const Found& at : Components("Vorlan_LevelSelection")) {
      if (IsOn(*at.fields, "dynamicList", true))
        continue;
      const std::string ref = TextOf(*at.fields, "LevelsList");
      const Json* list = ref.empty() ? nullptr : Resolve(*at.file, ref);
      if (list == nullptr)
        continue;
      std::string path = ref.starts_with('/') ? ref : "/" + ref;
      for (const std::string& name : ChildNames(*list)) {
        const auto number = vd::ParseWhole<int>(name);
        if (!number || *number < 1) {
          Error(*at.file, path + "/" + name, "name",
                "a level button is named by its level number (1, 2, ...)");
        }
      }
    }
  }

  // A calendar's day buttons, when it has them, match the build's daily rewards one to one: a
  // button without a reward cannot be claimed, and a reward without a button stops the round.
  void CheckCalendars() {
    const auto settings = Read("settings.json");
    const std::size_t rewards = settings ? ListSize(*settings, "dailyRewards") : 0;
    for (const Found& at : Components("DailyCalendar")) {
      const std::size_t days = ListSize(*at.fields, "days");
      if (days != 0 && days != rewards) {
        Error(*at.file, at.path, "DailyCalendar.days",
              "holds " + std::to_string(days) + " days, but settings.json gives " +
                  std::to_string(rewards) + " daily rewards");
      }
    }
  }

  fs::path root_;
  ContentReport& report_;
  std::vector<File> files_;
};

}  // namespace

ContentReport CheckContent(vd::Engine& engine, const std::filesystem::path& root) {
  ContentReport report;
  auto& content = engine.Service<vd::Content>();
  report.errors = content.Open(root);
  if (!content.is_open())
    return report;
  for (ContentError& error : content.Check())
    report.errors.push_back(std::move(error));
  Checker(root, report).Run();
  return report;
}

}  // namespace vorlan
