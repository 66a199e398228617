// Files of the content folder named by configured fields: pictures and sound clips by their
// path under content/, object templates by their resource path under content/resources/.
#pragma once

#include <string>

#include "platform/core/reflection.h"

namespace vd {

struct AssetPath {
  std::string file;  // relative to the content folder; empty: none
  bool empty() const { return file.empty(); }
  friend bool operator==(const AssetPath&, const AssetPath&) = default;
};

struct TemplateRef {
  std::string resource;  // "Runtime Prefabs/Vorlan_ModeManager": content/resources/<resource>.json
  bool empty() const { return resource.empty(); }
  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

template <>
struct Codec<AssetPath> {
  static Json Write(const AssetPath& value) { return value.file; }
  static ReadError Read(const Json& json, AssetPath& out, ReadContext* context);
};

template <>
struct Codec<TemplateRef> {
  static Json Write(const TemplateRef& value) { return value.resource; }
  static ReadError Read(const Json& json, TemplateRef& out, ReadContext* context);
};

}  // namespace vd
