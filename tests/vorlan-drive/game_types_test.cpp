// The one list of types that content may name: every platform folder's components and every
// game component.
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
                           "AudioSource",
                           "BoxCollider",
                           "SphereCollider",
                           "CapsuleCollider",
                           "RigidBody",
                           "VehicleController",
                           "DailyCalendar",
                           "Vorlan_ModeManager",
                           "Vorlan_InventoryManager",
                           "Vorlan_SplashScreen",
                           "LevelInstruction",
                           "GameTutorial",
                           "Vorlan_GameController"}) {
    SCOPED_TRACE(name);
    const vd::TypeInfo* type = vd::TypeRegistry::Global().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->is_component());
  }
}

}  // namespace
}  // namespace vorlan
