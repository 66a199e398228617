// Screens taken from several files: the parts a screen names put into it before it is built, and
// the faults found in the whole screen given back to the part they came from.
#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/content/content.h"

namespace vd {

namespace {

constexpr std::string_view kInclude = "include";
constexpr std::string_view kPartValue = "value";
constexpr std::string_view kPartObjects = "objects";

// A value that names a part: {"include": "file"} and nothing else.
bool IsSite(const Json& value) {
  return value.is_object() && value.size() == 1 && value.contains(kInclude) &&
         value[std::string(kInclude)].is_string();
}

using Site = Content::PartSite;

// Collects the sites below `value`, building the field path on the way down: key "waves" of
// "Spawner.setup", element 2, gives "Spawner.setup.waves[2]". A site is not searched further. The
// pointers kept in `sites` hold only while the lists around them do not move.
void FindSites(Json& value, const std::string& holder, const std::string& field,
               std::vector<Site>& sites) {
  if (IsSite(value)) {
    sites.push_back(Site{&value, holder, field});
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      FindSites(value[i], holder, field + "[" + std::to_string(i) + "]", sites);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items())
      FindSites(member, holder, field + "." + key, sites);
  }
}

// In the components of `object` and of everything below it, in file order.
void FindSitesInObject(Json& object, const std::string& parent_path, std::vector<Site>& sites) {
  // An object without a name has no path to report, so it is passed over together with its
  // children.
  if (!object.is_object() || !object.contains("name") || !object["name"].is_string())
    return;
  const std::string path = parent_path + "/" + object["name"].get<std::string>();
  if (auto components = object.find("components");
      components != object.end() && components->is_array()) {
    for (Json& component : *components) {
      if (!component.is_object() || !component.contains("type") || !component["type"].is_string())
        continue;
      const std::string type = component["type"].get<std::string>();
      for (auto& [key, value] : component.items()) {
        if (key != "type")
          FindSites(value, path, type + "." + key, sites);
      }
    }
  }
  if (auto children = object.find("children"); children != object.end() && children->is_array()) {
    for (Json& child : *children)
      FindSitesInObject(child, path, sites);
  }
}

// The object at `path` ("A/B") among `objects`, the first of each name, as references find it.
Json* FindObjectJson(Json& objects, std::string_view path) {
  // "/A/B" and "A/B" are the same path. An empty path finds nothing and gives null.
  if (!path.empty() && path.front() == '/')
    path.remove_prefix(1);
  Json* level = &objects;
  Json* found = nullptr;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    found = nullptr;
    if (level != nullptr && level->is_array()) {
      for (Json& object : *level) {
        if (object.is_object() && object.contains("name") && object["name"].is_string() &&
            object["name"].get<std::string>() == name) {
          found = &object;
          break;
        }
      }
    }
    if (found == nullptr)
      return nullptr;
    // For "A/B", the first turn finds A and leaves "B" to be sought among A's children; the second
    // finds B and leaves nothing, which ends the loop. An object without children sets `level` to
    // null, so a further name is not found.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto children = found->find("children");
    level = children != found->end() ? &*children : nullptr;
  }
  return found;
}

// A nested message names its member path first: "[0].levels[2].Minuts: unknown field".
std::pair<std::string, std::string> SplitPath(const std::string& message) {
  // A member path has no spaces, so a space before the first colon means the message has no path:
  // "no object A: ..." stays whole, with an empty path.
  const auto colon = message.find(": ");
  if (colon == std::string::npos || message.find(' ') <= colon)
    return {"", message};
  return {message.substr(0, colon), message.substr(colon + 2)};
}

// The character after the site must open a member or an element: "Spawner.waves[2]" lies within
// "Spawner.waves", but "Spawner.wavesMax" does not. The site itself is not within itself, so
// callers compare for equality too.
bool Within(const std::string& path, const std::string& site) {
  return path.size() > site.size() && path.starts_with(site) &&
         (path[site.size()] == '.' || path[site.size()] == '[');
}

}  // namespace

// Needs `objects` to be a list, which LoadScreen checks before calling. Each round replaces the
// sites found so far, then looks for new ones in the objects that round placed.
void Content::TakeParts(const std::string& file, Screen& screen) {
  Json& objects = screen.json["objects"];
  std::vector<Site> sites;
  for (Json& object : objects)
    FindSitesInObject(object, "", sites);
  // A part's objects may name parts of their own (a level's track its segments): taken in the
  // same way, round after round, as deep as kNesting.
  constexpr int kNesting = 4;
  for (int round = 0; !sites.empty(); ++round) {
    // Rounds 0 to 3 take parts; sites still left at round 4 are reported and emptied. This also
    // stops parts that name each other in a circle.
    if (round == kNesting) {
      for (const Site& site : sites) {
        screen.errors.push_back(ContentError{file, site.holder, site.field,
                                             "parts nest more than " + std::to_string(kNesting) +
                                                 " deep"});
        *site.value = Json::object();
      }
      break;
    }
    // Parts from here on belong to this round. The objects of earlier ones have been searched
    // already.
    const std::size_t first = screen.parts.size();
    TakeParts(file, screen, sites);
    // Placing objects may have moved the lists, so the old pointers are dropped and sites are
    // found afresh.
    sites.clear();
    for (std::size_t i = first; i < screen.parts.size(); ++i) {
      for (const std::string& path : screen.parts[i].objects) {
        // The search adds the object's own name to the path, so it is given the parent's:
        // "/Level/Track" passes "/Level", and "/Track" passes an empty path.
        if (Json* object = FindObjectJson(objects, path))
          FindSitesInObject(*object, path.substr(0, path.rfind('/')), sites);
      }
    }
  }
}

void Content::TakeParts(const std::string& file, Screen& screen, const std::vector<Site>& sites) {
  Json& objects = screen.json["objects"];
  // Values first, in place; the objects after, as appending moves the lists they sit in.
  std::vector<std::pair<std::size_t, const Json*>> placed;
  // Every site gets a Part, even when its file cannot be used, so that Attribute can later
  // recognise faults that come from the value left empty.
  for (const Site& site : sites) {
    Part part{(*site.value)[std::string(kInclude)].get<std::string>(), site.holder, site.field, {},
              false};
    auto fail = [&](ContentError error) {
      screen.errors.push_back(std::move(error));
      part.failed = true;
      *site.value = Json::object();
    };
    const Json* json = nullptr;
    if (ReadError missing = CheckAsset(part.file)) {
      fail(ContentError{file, site.holder, site.field, *missing});
    } else if (std::vector<ContentError> errors; (json = LoadFile(part.file, errors)) == nullptr) {
      for (ContentError& error : errors)
        fail(std::move(error));
    } else if (!json->is_object() || !json->contains(kPartValue)) {
      fail(ContentError{part.file, "", std::string(kPartValue),
                        "a part file holds {\"value\": ..., \"objects\": {...}}"});
      // A null here makes the second pass skip this part's objects.
      json = nullptr;
    } else {
      for (const auto& [key, value] : json->items()) {
        // An unknown member is reported, but the part is still used.
        if (key != kPartValue && key != kPartObjects)
          screen.errors.push_back(ContentError{part.file, "", key, "unknown member"});
      }
      *site.value = (*json)[std::string(kPartValue)];
    }
    // Keeps an index rather than a pointer to the part, because screen.parts may move its elements
    // as later parts are added.
    placed.emplace_back(screen.parts.size(), json);
    screen.parts.push_back(std::move(part));
  }
  for (const auto& [index, json] : placed) {
    if (json == nullptr || !json->contains(kPartObjects))
      continue;
    // A reference is fine here, as this pass adds no parts.
    Part& part = screen.parts[index];
    const Json& lists = (*json)[std::string(kPartObjects)];
    if (!lists.is_object()) {
      screen.errors.push_back(ContentError{part.file, "", std::string(kPartObjects),
                                           "expected {\"Parent/Path\": [OBJECT, ...], ...}"});
      continue;
    }
    for (const auto& [parent_path, list] : lists.items()) {
      // The parent is looked up in the screen as it stands now, so objects may be placed under
      // ones that an earlier part or list has just placed.
      const std::string parent_name =
          parent_path.starts_with('/') ? parent_path.substr(1) : parent_path;
      // "/" places them among the screen's roots.
      Json* parent = parent_name.empty() ? nullptr : FindObjectJson(objects, parent_name);
      if (parent == nullptr && !parent_name.empty()) {
        screen.errors.push_back(ContentError{
            part.file, "/" + parent_name, std::string(kPartObjects),
            "no object " + parent_name + " in " + file + " to place these objects under"});
        continue;
      }
      if (!list.is_array()) {
        screen.errors.push_back(ContentError{part.file, "/" + parent_name,
                                             std::string(kPartObjects),
                                             "expected a list of objects"});
        continue;
      }
      if (parent != nullptr && !parent->contains("children"))
        (*parent)["children"] = Json::array();
      Json& siblings = parent != nullptr ? (*parent)["children"] : objects;
      // With the parent "Level/Track", an object "Seg" is recorded as "/Level/Track/Seg"; among
      // the roots it is "/Seg". FindSitesInObject forms its paths the same way, and Attribute
      // compares errors with them.
      const std::string prefix = parent_name.empty() ? "" : "/" + parent_name;
      for (const Json& object : list) {
        if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) {
          screen.errors.push_back(ContentError{part.file, prefix.empty() ? "/" : prefix,
                                               std::string(kPartObjects),
                                               "each object a part places needs a name"});
          continue;
        }
        // Recorded for two uses: the next round searches these objects for sites, and Attribute
        // gives faults in them back to this part.
        part.objects.push_back(prefix + "/" + object["name"].get<std::string>());
        siblings.push_back(object);
      }
    }
  }
}

// The first load keeps the screen with its parts taken in; later calls return that same JSON and
// repeat the errors of its parts. A file that cannot be loaded is not kept, so the next call tries
// again.
const Json* Content::LoadScreen(const std::string& file, std::vector<ContentError>& errors) {
  if (auto cached = screens_.find(file); cached != screens_.end()) {
    errors.insert(errors.end(), cached->second.errors.begin(), cached->second.errors.end());
    return &cached->second.json;
  }
  const Json* json = LoadFile(file, errors);
  if (json == nullptr)
    return nullptr;
  // A copy, so that putting parts in does not change the JSON LoadFile gave.
  Screen screen{*json, {}, {}};
  if (screen.json.is_object() && screen.json.contains("objects") &&
      screen.json["objects"].is_array())
    TakeParts(file, screen);
  errors.insert(errors.end(), screen.errors.begin(), screen.errors.end());
  return &screens_.emplace(file, std::move(screen)).first->second.json;
}

// Rewrites the error to name the part file it came from. Returns false when the error should be
// dropped, and leaves errors of files that are not loaded screens as they are.
bool Content::Attribute(ContentError& error) const {
  auto screen = screens_.find(error.file);
  if (screen == screens_.end())
    return true;
  // A value a part gave before the objects it sits in, which may be another part's.
  for (const Part& part : screen->second.parts) {
    if (error.object != part.holder)
      continue;
    auto [nested, rest] = SplitPath(error.message);
    // Joins the field with the path in the message: "Spawner.waves" and "[2].count: unknown field"
    // give "Spawner.waves[2].count". If the part's site is "Spawner.waves", the error then names
    // "value[2].count" in the part file, with the message "unknown field".
    const std::string field =
        nested.empty() ? error.field
                       : error.field + (nested.front() == '[' ? "" : ".") + nested;
    if (field != part.site && !Within(field, part.site))
      continue;
    if (part.failed) {
      // The part's own error stays; what follows from its empty value goes.
      const std::vector<ContentError>& own = screen->second.errors;
      // Only an error equal in file, object, field and message to one recorded while taking parts
      // is kept.
      return std::any_of(own.begin(), own.end(), [&](const ContentError& told) {
        return told.file == error.file && told.object == error.object &&
               told.field == error.field && told.message == error.message;
      });
    }
    error.file = part.file;
    // A part's value belongs to no object within its own file, so the object is cleared.
    error.object.clear();
    error.field = std::string(kPartValue) + field.substr(part.site.size());
    error.message = rest;
    return true;
  }
  for (const Part& part : screen->second.parts) {
    for (const std::string& path : part.objects) {
      // The slash keeps "/Track2" from being taken for something below "/Track". The object path
      // stays as it is in the whole screen; only the file changes.
      if (error.object == path || error.object.starts_with(path + "/")) {
        error.file = part.file;
        return true;
      }
    }
  }
  return true;
}

// Drops the errors refused above and keeps the rest in their order.
void Content::Attribute(std::vector<ContentError>& errors) const {
  std::vector<ContentError> kept;
  for (ContentError& error : errors) {
    if (Attribute(error))
      kept.push_back(std::move(error));
  }
  errors = std::move(kept);
}

}  // namespace vd
