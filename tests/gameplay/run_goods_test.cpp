// Goods in play: a Nitro boosts the played car's pull for a few seconds and shows its flame, a
// Shield takes one damaging hit, a Bullet knocks away the loose body ahead; each use spends one
// good and is saved.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include "gameplay/RunGoods.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "platform/view/view.h"
#include "platform/ui/input.h"
#include "progress/SaveData.h"
#include "progress/Vorlan_InventoryManager.h"
#include "progress/Vorlan_SaveLoad.h"

namespace vorlan {
namespace {

class RunGoodsTest : public test::GameplayFixture {
 protected:
  // A record owning `nitro` Nitro and `shield` Shield, with its lookup, then the level.
  Vorlan_GameController& PlayOwning(int nitro, int shield, int bullets = 10) {
    GameManager::Instance().InitializeGame();
    vd::SceneObject& object = engine_->CreateObject("Inventory");
    {
      auto batch = engine_->Batch();
      auto& lookup = object.Add<Vorlan_InventoryManager>();
      lookup.items = vd::List<InventoryItem>::FromVector(
          {{RunGoods::kBullets, bullets}, {RunGoods::kNitro, nitro}, {RunGoods::kShield, shield}});
      SaveData::Instance->items = lookup.items;
    }
    return Play("Default", 1);
  }
  vd::VehicleController& Car() { return *Controller()->played_vehicle(); }
  RunGoods& Goods() { return *Find("/Canvas/HUD")->Get<RunGoods>(); }
  int Owned(const char* item) { return Vorlan_InventoryManager::instance->Owned(item); }
  // What the save file holds, read back as the next run would.
  int Saved(const char* item) {
    SaveData::Instance = std::make_shared<SaveData>();
    Vorlan_SaveLoad::LoadProgress();
    for (const InventoryItem& owned : SaveData::Instance->items)
      if (owned.ItemIdentifier == item)
        return owned.Amount;
    return -1;
  }
  void Press(vd::Key key) {
    engine_->Service<vd::Input>().SetKey(key, true);
    engine_->Frame();
    engine_->Service<vd::Input>().SetKey(key, false);
  }
  void PressN() { Press(vd::Key::N); }
  // A loose 30 kg barrel standing `ahead` m before the parked car's nose, settled.
  vd::SceneObject& BarrelAhead(float ahead) {
    RunSeconds(1.0);  // the car settles on its wheels
    const vd::SceneObject& car = Car().object();
    const glm::vec3 forward = car.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    vd::SceneObject& barrel = engine_->CreateObject("Barrel");
    {
      auto batch = engine_->Batch();
      barrel.SetWorldPosition(car.world_position() + forward * ahead + glm::vec3(0, 0.8f, 0));
      barrel.Add<vd::RigidBody>().mass = 30.0f;
      barrel.Add<vd::BoxCollider>().size = {0.8f, 1.6f, 0.8f};
    }
    RunSeconds(1.0);
    return barrel;
  }
  int ShotsHeard() const {
    int shots = 0;
    for (const vd::AudioPlay& play :
         dynamic_cast<vd::NullAudioBackend&>(vd::CurrentAudioBackend()).plays())
      shots += play.clip == "sounds/shot.wav" ? 1 : 0;
    return shots;
  }
  // Full throttle from standing for `seconds`, a Nitro pressed at the start or not: the speed.
  float SpeedAfter(double seconds, bool nitro) {
    PlayOwning(1, 0);
    RunSeconds(4.0);  // past the start count
    Car().SetInput(1.0f, 0.0f, 0.0f);
    if (nitro)
      PressN();
    RunSeconds(seconds);
    return Car().speed();
  }
  void Hit() {
    vd::CollisionInfo collision;
    collision.points = {Car().object().world_position()};
    collision.impact_speed = 0.0f;
    Car().ApplyDamage(collision);
  }
  vd::Slider& HealthBar() { return *Controller()->healthbar.get(); }
};

TEST_F(RunGoodsTest, ANitroPullsHarderForItsSecondsAndIsSpentAndSaved) {
  const float plain = SpeedAfter(2.5, false);
  RestartGame();
  const float boosted = SpeedAfter(2.5, true);
  std::cout << "plain " << plain << " m/s, boosted " << boosted << " m/s\n";
  EXPECT_GT(plain, 3.0f) << "the car drives at all";
  EXPECT_GT(boosted, plain * 1.3f) << "plain " << plain << " boosted " << boosted;
  EXPECT_TRUE(Goods().boosting());
  EXPECT_TRUE(Shown("/Car Red/Flame")) << "the flame burns while boosting";
  EXPECT_EQ(Text("/Canvas/HUD/Nitro"), "Nitro!");
  RunSeconds(1.0);
  EXPECT_FALSE(Goods().boosting()) << "3 s are over";
  EXPECT_FLOAT_EQ(Car().boost(), 1.0f);
  EXPECT_FALSE(Shown("/Car Red/Flame"));
  EXPECT_EQ(Text("/Canvas/HUD/Nitro"), "Nitro 0");
  EXPECT_EQ(Owned(RunGoods::kNitro), 0);
  PressN();
  EXPECT_FALSE(Goods().boosting()) << "none left";
  EXPECT_EQ(Saved(RunGoods::kNitro), 0) << "the spend is in the save file";
}

TEST_F(RunGoodsTest, ANitroDoesNothingWithoutStockAndOnePressSpendsOne) {
  PlayOwning(0, 0);
  PressN();
  EXPECT_FALSE(Goods().boosting());
  EXPECT_FLOAT_EQ(Car().boost(), 1.0f);
  EXPECT_EQ(Owned(RunGoods::kNitro), 0);
  RestartGame();
  PlayOwning(3, 0);
  EXPECT_EQ(Text("/Canvas/HUD/Nitro"), "Nitro 3");
  PressN();
  PressN();  // while the first boost runs
  EXPECT_EQ(Owned(RunGoods::kNitro), 2);
  EXPECT_EQ(Saved(RunGoods::kNitro), 2);
}

TEST_F(RunGoodsTest, AShieldTakesOneHitAndOnlyOne) {
  PlayOwning(0, 1);
  EXPECT_EQ(Text("/Canvas/HUD/Shield"), "Shield 1");
  HealthBar().SetValue(100.0f);
  Hit();
  EXPECT_FLOAT_EQ(HealthBar().value, 100.0f) << "the Shield took it";
  EXPECT_EQ(Owned(RunGoods::kShield), 0);
  engine_->Frame();
  EXPECT_EQ(Text("/Canvas/HUD/Shield"), "Shield 0");
  Hit();
  EXPECT_LT(HealthBar().value, 100.0f) << "no Shield left: the bar pays";
  EXPECT_EQ(Saved(RunGoods::kShield), 0);
}

// F fires one Bullet from the nose: it meets the barrel ahead and knocks it away along the shot,
// the tracer runs from the nose to the barrel and the flash shows there for a moment, the shot
// sounds, and the spend is saved. Without a Bullet nothing is fired.
TEST_F(RunGoodsTest, ABulletKnocksTheBarrelAheadAndIsSpentAndSaved) {
  PlayOwning(0, 0, 2);
  EXPECT_EQ(Text("/Canvas/HUD/Bullets"), "Bullets 2");
  vd::SceneObject& barrel = BarrelAhead(12.0f);
  const glm::vec3 forward = Car().object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 before = barrel.world_position();
  Press(vd::Key::F);
  ASSERT_TRUE(Goods().last_shot().has_value());
  const RunGoods::Shot& shot = *Goods().last_shot();
  EXPECT_EQ(shot.struck.get(), &barrel);
  EXPECT_EQ(shot.knocked.get(), &barrel);
  EXPECT_NEAR(glm::dot(shot.to - Car().object().world_position(), forward), 11.6f, 0.6f)
      << "the shot ends at the barrel's face";
  EXPECT_TRUE(Shown("/Shot Tracer"));
  EXPECT_TRUE(Shown("/Shot Flash"));
  EXPECT_NEAR(Find("/Shot Tracer")->Get<vd::Mesh>()->size.z, glm::length(shot.to - shot.from),
              1e-3f);
  EXPECT_EQ(ShotsHeard(), 1);
  EXPECT_EQ(Owned(RunGoods::kBullets), 1);
  EXPECT_EQ(Text("/Canvas/HUD/Bullets"), "Bullets 1");
  RunSeconds(0.5);
  EXPECT_FALSE(Shown("/Shot Tracer")) << "a tracer is a moment's";
  EXPECT_FALSE(Shown("/Shot Flash"));
  const float pushed = glm::dot(barrel.world_position() - before, forward);
  std::cout << "the barrel went " << pushed << " m\n";
  EXPECT_GT(pushed, 3.0f) << "knocked away along the shot";
  EXPECT_EQ(Saved(RunGoods::kBullets), 1) << "the spend is in the save file";
}

TEST_F(RunGoodsTest, WithoutABulletNothingIsFired) {
  PlayOwning(0, 0, 0);
  vd::SceneObject& barrel = BarrelAhead(12.0f);
  const glm::vec3 before = barrel.world_position();
  Press(vd::Key::F);
  EXPECT_FALSE(Goods().Fire());
  EXPECT_FALSE(Goods().last_shot().has_value());
  EXPECT_FALSE(Shown("/Shot Tracer"));
  EXPECT_EQ(ShotsHeard(), 0);
  RunSeconds(0.5);
  EXPECT_LT(glm::length(barrel.world_position() - before), 0.05f);
  EXPECT_EQ(Owned(RunGoods::kBullets), 0);
  EXPECT_EQ(Text("/Canvas/HUD/Bullets"), "Bullets 0");
}

}  // namespace
}  // namespace vorlan
