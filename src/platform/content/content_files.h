// Where things lie in a content folder: the names the reading, building and checking of content
// share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vd::content_files {

// Files larger than these are refused, each far above any authored one: JSON (build.json,
// settings.json, screens, levels, object templates), pictures, sounds and models.
inline constexpr std::size_t kMaxContentFile = std::size_t{16} << 20;
inline constexpr std::size_t kMaxPictureFile = std::size_t{64} << 20;
inline constexpr std::size_t kMaxSoundFile = std::size_t{256} << 20;
inline constexpr std::size_t kMaxModelFile = std::size_t{64} << 20;

// The limit for a file of the content folder, by its kind.
inline std::size_t LimitOf(std::string_view file) {
  if (file.ends_with(".wav"))
    return kMaxSoundFile;
  if (file.ends_with(".glb"))
    return kMaxModelFile;
  if (file.ends_with(".png") || file.ends_with(".jpg") || file.ends_with(".jpeg"))
    return kMaxPictureFile;
  return kMaxContentFile;
}

inline constexpr std::string_view kBuildFile = "build.json";
inline constexpr std::string_view kResources = "resources";
inline constexpr std::string_view kTemplateSuffix = ".json";

// The file of an object template: "Props/Crate" is "resources/Props/Crate.json".
inline std::string TemplateFile(std::string_view resource) {
  return std::string(kResources) + "/" + std::string(resource) + std::string(kTemplateSuffix);
}

}  // namespace vd::content_files
