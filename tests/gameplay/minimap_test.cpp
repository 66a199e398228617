// The HUD's minimap: the level's map drawn once into its picture, fitted to its rectangle, with
// the car's and the current objective's markers placed over it where the full-size map (the
// drawing `--map` writes) shows them, and following the car as it moves.
#include <optional>
#include <string>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <gtest/gtest.h>

#include "gameplay/LevelMap.h"
#include "gameplay/Minimap.h"
#include "gameplay/gameplay_fixture.h"

namespace vorlan {
namespace {

class MinimapTest : public test::GameplayFixture {
 protected:
  Minimap& Map() { return *Find("/Canvas/HUD/Minimap")->Get<Minimap>(); }
  const vd::PixelImage& Picture() { return *Find("/Canvas/HUD/Minimap/Map")->Get<vd::PixelImage>(); }
  // A marker's place as a share of the map's rectangle, from its bottom-left corner.
  glm::vec2 Share(const char* marker) {
    const glm::vec2 shown = Find("/Canvas/HUD/Minimap/Map")->Get<vd::LayoutRect>()->size;
    return Find(marker)->Get<vd::LayoutRect>()->anchoredPosition / shown;
  }
  // A world point as the same share of the full-size map.
  static glm::vec2 Share(const vd::MapImage& full, glm::vec3 world) {
    const glm::vec2 p = full.ToPixels(world);
    return {p.x / static_cast<float>(full.width()), 1.0f - p.y / static_cast<float>(full.height())};
  }
  // The colour of the minimap's picture under a marker.
  glm::ivec3 Under(const char* marker) {
    const vd::PixelImage& picture = Picture();
    const glm::vec2 share = Share(marker);
    const int column = static_cast<int>(share.x * static_cast<float>(picture.width()));
    const int row = static_cast<int>((1.0f - share.y) * static_cast<float>(picture.height()));
    const std::size_t at =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width()) +
         static_cast<std::size_t>(column)) * 4u;
    return {picture.rgba()[at], picture.rgba()[at + 1], picture.rgba()[at + 2]};
  }
  static glm::ivec3 Colour(vd::Color c) {
    return glm::ivec3(glm::round(glm::vec3(c.r, c.g, c.b) * 255.0f));
  }
};

TEST_F(MinimapTest, MarksTheCarAndTheObjectiveWhereTheLevelMapShowsThem) {
  for (const auto& [mode, level] : {std::pair<const char*, int>{"Default", 2}, {"Default", 3}}) {
    SCOPED_TRACE(std::string(mode) + " " + std::to_string(level));
    Vorlan_GameController& controller = Play(mode, level);
    engine_->Frame();
    EXPECT_EQ(Map().drawn(), std::string(mode) + " " + std::to_string(level));
    const vd::MapImage full = DrawLevelMap(*engine_, controller);
    // Fitted to the 210 px square keeping the map's aspect, twice as fine as the canvas.
    const glm::vec2 shown = Find("/Canvas/HUD/Minimap/Map")->Get<vd::LayoutRect>()->size;
    EXPECT_NEAR(std::max(shown.x, shown.y), 210.0f, 0.5f);
    EXPECT_NEAR(shown.x / shown.y,
                static_cast<float>(full.width()) / static_cast<float>(full.height()), 0.02f);
    EXPECT_EQ(std::max(Picture().width(), Picture().height()), 420);

    vd::SceneObject* finish = controller.current_finish();
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(Shown("/Canvas/HUD/Minimap/Map/Goal"));
    EXPECT_TRUE(Shown("/Canvas/HUD/Minimap/Map/Car"));
    const glm::vec2 goal = Share(full, finish->world_position());
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Goal").x, goal.x, 0.01f);
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Goal").y, goal.y, 0.01f);
    EXPECT_EQ(Under("/Canvas/HUD/Minimap/Map/Goal"), Colour(kMapFinish)) << "on the finish's disc";
    const glm::vec3 start = controller.PlayerMain->world_position();
    const glm::vec2 car = Share(full, start);
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Car").x, car.x, 0.01f);
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Car").y, car.y, 0.01f);
    EXPECT_EQ(full.At(start), Colour(kMapVehicle)) << "the full map draws the car there";
    EXPECT_NE(Under("/Canvas/HUD/Minimap/Map/Car"), Colour(kMapVehicle))
        << "the minimap's picture leaves the car to its marker";

    // The car moves 12 m forward (+Z, up the map) and 5 m to its left (+X, left on the map): the
    // marker follows at the map's scale, the picture is not drawn again.
    const std::uint64_t revision = Picture().revision();
    const glm::vec2 before = Find("/Canvas/HUD/Minimap/Map/Car")->Get<vd::LayoutRect>()->anchoredPosition;
    controller.PlayerMain->SetWorldPosition(start + glm::vec3(5.0f, 0.0f, 12.0f));
    engine_->Frame();
    const float canvas_per_metre = shown.x / static_cast<float>(full.width()) * full.pixels_per_metre();
    const glm::vec2 moved =
        Find("/Canvas/HUD/Minimap/Map/Car")->Get<vd::LayoutRect>()->anchoredPosition - before;
    EXPECT_NEAR(moved.x, -5.0f * canvas_per_metre, 0.3f);
    EXPECT_NEAR(moved.y, 12.0f * canvas_per_metre, 0.3f);
    EXPECT_EQ(Picture().revision(), revision);
    RestartGame();
  }
}

TEST_F(MinimapTest, TheGoalMarkerGoesWithTheCurrentObjectiveAndHidesAfterTheLast) {
  Vorlan_GameController& controller = Play("Default", 2);
  engine_->Frame();
  const vd::MapImage full = DrawLevelMap(*engine_, controller);
  for (int reached = 0; reached < 3; ++reached) {
    SCOPED_TRACE(reached);
    vd::SceneObject* finish = controller.current_finish();
    ASSERT_NE(finish, nullptr);
    const glm::vec2 goal = Share(full, finish->world_position());
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Goal").x, goal.x, 0.01f);
    EXPECT_NEAR(Share("/Canvas/HUD/Minimap/Map/Goal").y, goal.y, 0.01f);
    Report();
    engine_->Frame();
  }
  EXPECT_EQ(controller.current_finish(), nullptr);
  EXPECT_FALSE(Shown("/Canvas/HUD/Minimap/Map/Goal")) << "no objective left";
}

}  // namespace
}  // namespace vorlan
