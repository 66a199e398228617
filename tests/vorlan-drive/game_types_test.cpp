// The one list of types that content may name: every platform folder's components and every
// game component.
#include <optional>

#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "vorlan-drive/game_types.h"

namespace vorlan {
namespace {

TEST(GameTypesTest, ContentCanNameEveryComponent) {
  RegisterGameTypes();
  for (const char* name : {"TextLabel",
                           "Image",
                           "FillImage",
                           "Slider",
                           "Button",
                           "LayoutRect",
                           "UIGroup",
                           "GridLayout",
                           "AudioSource",
                           "BoxCollider",
                           "SphereCollider",
                           "CapsuleCollider",
                           "RigidBody",
                           "VehicleController",
                           "DailyCalendar",
                           "Camera",
                           "Mesh",
                           "DirectionalLight",
                           "ButtonShortcut",
                           "Vorlan_ModeManager",
                           "Vorlan_InventoryManager",
                           "Vorlan_SplashScreen",
                           "Vorlan_MainMenu",
                           "Vorlan_ModeSelection",
                           "Vorlan_LevelSelection",
                           "Vorlan_PlayerSelection",
                           "Vorlan_StoreManager",
                           "Vorlan_RewardedItems",
                           "Vorlan_OfferWall",
                           "ItemsHandler",
                           "LevelInstruction",
                           "GameTutorial",
                           "TutorialManager",
                           "Tutorial",
                           "ButtonTutorial",
                           "InstructionTutorial",
                           "EventsTrigger",
                           "InstantiateObject",
                           "Vorlan_GameController",
                           "TaskManager",
                           "Objective",
                           "CheckPoint",
                           "Bottom",
                           "PlayerTrigger",
                           "ArrowPointer"}) {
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
