/*
 * Reads file and template names from JSON through one shared reader, each codec passing in its own
 * check from the context.
 */
#include "platform/core/asset.h"

namespace vd {
namespace {

template <class Check>
ReadError ReadName(const Json& json, std::string& out, Check check) {
  if (!json.is_string())
    return detail::Expected("a file name", json);
  std::string name = json.get<std::string>();
  if (!name.empty()) {
    if (ReadError error = check(name))
      return error;
  }
  // Set only once the check has passed, so a refused name leaves the field unchanged. An empty
  // name means none and is not checked.
  out = std::move(name);
  return std::nullopt;
}

}  // namespace

ReadError Codec<AssetPath>::Read(const Json& json, AssetPath& out, ReadContext* context) {
  return ReadName(json, out.file, [&](const std::string& name) -> ReadError {
    return context != nullptr ? context->CheckAsset(name) : std::nullopt;
  });
}

ReadError Codec<TemplateRef>::Read(const Json& json, TemplateRef& out, ReadContext* context) {
  return ReadName(json, out.resource, [&](const std::string& name) -> ReadError {
    return context != nullptr ? context->CheckTemplate(name) : std::nullopt;
  });
}

}  // namespace vd
