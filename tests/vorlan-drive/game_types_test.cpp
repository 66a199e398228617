// The one list of types that content may name: every platform folder's components and every
// game component. What is checked comes from the registry itself and from the shipped content.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "platform/core/reflection.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

const std::vector<const vd::TypeInfo*>& RegisteredTypes() {
  RegisterGameTypes();
  return vd::TypeRegistry::Global().all();
}

TEST(GameTypesTest, EveryRegisteredTypeIsAComponentFoundByItsOwnName) {
  std::set<std::string> names;
  for (const vd::TypeInfo* type : RegisteredTypes()) {
    SCOPED_TRACE(type->name);
    EXPECT_FALSE(type->name.empty());
    EXPECT_TRUE(names.insert(type->name).second) << "a second type of this name";
    EXPECT_EQ(vd::TypeRegistry::Global().Find(type->name), type);
    ASSERT_TRUE(type->is_component());
    const std::shared_ptr<vd::Component> made = type->create();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(type->self_of(*made), nullptr);
    std::set<std::string> fields;
    for (const vd::FieldInfo& field : type->fields)
      EXPECT_TRUE(fields.insert(field.name).second) << "field " << field.name << " twice";
  }
  // The platform's components and the game's: far more than a handful.
  EXPECT_GT(names.size(), 20u);
}

// A fresh component written and read into another fresh one writes the same again: every field's
// default has a written form its reader takes.
TEST(GameTypesTest, EveryRegisteredComponentRoundTripsItsFields) {
  for (const vd::TypeInfo* type : RegisteredTypes()) {
    SCOPED_TRACE(type->name);
    const std::shared_ptr<vd::Component> first = type->create();
    const vd::Json written = vd::WriteFields(*type, type->self_of(*first));
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written.size(), type->fields.size());
    for (const vd::FieldInfo& field : type->fields)
      EXPECT_TRUE(written.contains(field.name)) << field.name;

    const std::shared_ptr<vd::Component> second = type->create();
    const vd::ReadError error = vd::ReadFields(*type, type->self_of(*second), written, nullptr);
    EXPECT_EQ(error, std::nullopt) << error.value_or("");
    EXPECT_EQ(vd::WriteFields(*type, type->self_of(*second)), written);
  }
}

// The type of every component in every content file, wherever it is nested.
void CollectComponentTypes(const vd::Json& json, std::set<std::string>& out) {
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      if (key == "components" && value.is_array()) {
        for (const vd::Json& component : value) {
          if (component.is_object() && component.contains("type"))
            out.insert(component["type"].get<std::string>());
        }
      }
      CollectComponentTypes(value, out);
    }
  } else if (json.is_array()) {
    for (const vd::Json& value : json)
      CollectComponentTypes(value, out);
  }
}

TEST(GameTypesTest, EveryTypeTheShippedContentNamesIsRegistered) {
  RegisterGameTypes();
  std::set<std::string> named;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VD_CONTENT_DIR)) {
    if (entry.path().extension() != ".json")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    vd::Json json;
    ASSERT_EQ(vd::ParseJson(text.str(), json, /*allow_comments=*/true), std::nullopt)
        << entry.path();
    CollectComponentTypes(json, named);
    ++files;
  }
  EXPECT_GT(files, 6);  // the six screens and the object templates
  EXPECT_TRUE(named.contains("Vorlan_GameController"));
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    const vd::TypeInfo* type = vd::TypeRegistry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_component());
  }
}

// The checker looks at every component as built, written fields or not: a default outside its own
// field's range or choices would be a fault in every component of the type. (A required field may
// start empty: the author fills it.)
TEST(GameTypesTest, DefaultsFitTheirHints) {
  RegisterGameTypes();
  for (const vd::TypeInfo* type : vd::TypeRegistry::Global().all()) {
    if (!type->is_component())
      continue;
    const auto component = type->create();
    const void* self = type->SelfOf(*component);
    for (const vd::FieldInfo& field : type->fields) {
      vd::FieldHint hint = field.hint;
      hint.required.reset();
      EXPECT_EQ(hint.Violation(field.write(self)), std::nullopt) << type->name << "." << field.name;
    }
  }
}

}  // namespace
}  // namespace vorlan
