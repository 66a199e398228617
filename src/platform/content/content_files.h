// Where things lie in a content folder: the names the reading, building and checking of content
// share.
#pragma once

#include <string>
#include <string_view>

namespace vd::content_files {

inline constexpr std::string_view kBuildFile = "build.json";
inline constexpr std::string_view kResources = "resources";
inline constexpr std::string_view kTemplateSuffix = ".json";

// The file of an object template: "Props/Crate" is "resources/Props/Crate.json".
inline std::string TemplateFile(std::string_view resource) {
  return std::string(kResources) + "/" + std::string(resource) + std::string(kTemplateSuffix);
}

}  // namespace vd::content_files
