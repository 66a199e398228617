/*
 * Finds, reads and remembers models by the file name in their AssetPath. Get and Read both go
 * through Lookup, which fills a cache entry on the first request and hands back the same one
 * afterwards, failures included; Get adds the once-only logging. The conversion of content colours
 * to linear light also lives here.
 */
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/model/model.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// The sRGB decoding curve, on a channel clamped to 0..1 first: 0.5 comes out as about 0.214.
float LinearChannel(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

glm::vec4 LinearColor(const Color& c) {
  return {LinearChannel(c.r), LinearChannel(c.g), LinearChannel(c.b), std::clamp(c.a, 0.0f, 1.0f)};
}

ModelLibrary::Entry& ModelLibrary::Lookup(const AssetPath& path) {
  auto [at, added] = cache_.try_emplace(path.file);
  Entry& entry = at->second;
  // An earlier failure is returned as it stands: the file is not tried again.
  if (!added)
    return entry;
  const std::string& file = path.file;
  std::filesystem::path full;
  if (file.empty()) {
    entry.read.error = "a model without a file";
  } else if (!file.ends_with(".glb")) {
    entry.read.error = file + ": not a .glb file";
  } else if (const Content* content = engine_.FindService<Content>();
             content != nullptr && content->is_open()) {
    full = content->AssetFile(path);
    if (full.empty())
      entry.read.error = file + ": no such file in the content folder";
  } else if (folder_.empty()) {
    entry.read.error = file + ": no content folder to find it in";
  } else {
    full = folder_ / file;
  }
  if (!full.empty())
    entry.read = ReadModelFile(full, file);
  return entry;
}

const ModelRead& ModelLibrary::Read(const AssetPath& path) {
  return Lookup(path).read;
}

std::shared_ptr<const ModelAsset> ModelLibrary::Get(const AssetPath& path) {
  Entry& entry = Lookup(path);
  if (!entry.read && !entry.logged) {
    entry.logged = true;
    Log::Error(entry.read.error);
  }
  return entry.read.model;
}

}  // namespace vd
