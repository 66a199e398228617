// The scene event helpers: EventsTrigger's delayed and hiding hooks, and InstantiateObject's
// copies at the spawn points' world placement with their OnComplete.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "support/game_fixture.h"
#include "tutorial/EventsTrigger.h"
#include "tutorial/InstantiateObject.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Counts the authored hooks that reach it.
class HookCounter : public vd::Component {
 public:
  // The names given to op are what a hook's "operation" in the screen JSON refers to, so renaming
  // one here means changing the JSON in LoadTrigger, LoadShownTrigger and kSpawner too.
  static void Describe(vd::Describer<HookCounter>& d) {
    d.name("HookCounter")
        .op("Enabled", &HookCounter::Enabled)
        .op("Disabled", &HookCounter::Disabled)
        .op("Completed", &HookCounter::Completed);
  }
  void Enabled() { ++enabled; }
  void Disabled() { ++disabled; }
  // Samples the number of copies at the moment the hook runs. Each call overwrites the last
  // sample, so after several completions only the latest one can be read.
  void Completed() {
    ++completed;
    copies_at_completion = static_cast<int>(engine().FindAllByTag("Copy", true).size());
  }
  int enabled = 0;
  int disabled = 0;
  int completed = 0;
  // Starts at -1 so that a hook that never ran differs from one that ran and found 0 copies.
  int copies_at_completion = -1;
};

class SceneHelpersTest : public vd::test::GameFixture {
 protected:
  SceneHelpersTest() {
    vd::TypeRegistry::Global().Register<HookCounter>();
    // The authored position is far from both spawn points, so a copy that kept its template's
    // placement would fail the position checks. The tag is how the tests find copies.
    WriteContent("resources/Props/Cone.json",
                 R"({"object": {"name": "Cone", "tag": "Copy", "position": [7, 7, 7]}})");
    WriteContent("resources/Props/Barrel.json", R"({"object": {"name": "Barrel", "tag": "Copy"}})");
  }

  // `objects` is a comma-separated run of JSON objects without brackets. It must not be empty,
  // because the comma after Counter is already written. Counter comes first, an order the unload
  // tests depend on.
  void Load(const std::string& objects) {
    WriteContent("screens/level.json", R"({"objects": [
      {"name": "Counter", "components": [{"type": "HookCounter"}]}, )" +
                                           objects + "]}");
    WriteContent("build.json",
                 R"({"screens": [{"name": "GamePlay", "file": "screens/level.json"}]})");
    StartEngine();
    // LoadScreen only requests the screen: the next frame loads it at its end, and the one after
    // that starts its objects. Hence two frames before a test may look anything up.
    ASSERT_TRUE(engine_->LoadScreen("GamePlay"));
    engine_->Frame();
    engine_->Frame();
  }
  // An EventsTrigger, authored hidden, with `delay` (none: the default).
  void LoadTrigger(const std::string& delay) {
    // `delay` is spliced in as a JSON fragment and must bring its own trailing comma, as in
    // "enableDelay": 1, with the comma included. Authoring the trigger hidden keeps the two frames
    // of Load from using up part of the wait.
    Load(R"({"name": "Trigger", "shown": false, "components": [{"type": "EventsTrigger", )" +
         delay + R"("enableEvent": [{"target": "Counter", "component": "HookCounter",
           "operation": "Enabled"}],
         "disableEvent": [{"target": "Counter", "component": "HookCounter",
           "operation": "Disabled"}]}]})");
  }
  // Looks the object up afresh on each call, so it stays usable after a reload. The object and its
  // component must exist, since both results are dereferenced.
  HookCounter& Counter() { return *engine_->FindPath("/Counter")->Get<HookCounter>(); }
  vd::SceneObject& Object(const std::string& path) { return *engine_->FindPath(path); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      engine_->Frame();
  }
};

TEST_F(SceneHelpersTest, TheEnableHookFiresTheDelayAfterEachShowing) {
  LoadTrigger("");
  Object("/Trigger").SetShown(true);
  // A frame is 1/60 s of game time, so firing on frame 120 and not on 119 pins the default delay
  // at 2 s.
  Frames(119);
  EXPECT_EQ(Counter().enabled, 0);
  Frames(1);
  EXPECT_EQ(Counter().enabled, 1);
  Frames(300);
  EXPECT_EQ(Counter().enabled, 1) << "once per showing";
  EXPECT_EQ(Counter().disabled, 0);
}

TEST_F(SceneHelpersTest, HiddenBeforeTheDelayOnlyTheDisableHookFires) {
  LoadTrigger("");
  Object("/Trigger").SetShown(true);
  Frames(60);
  Object("/Trigger").SetShown(false);
  // Hiding runs its hook inside SetShown, with no frame in between, even though the enable hook
  // never ran.
  EXPECT_EQ(Counter().disabled, 1);
  Frames(300);
  EXPECT_EQ(Counter().enabled, 0);

  // Shown again: a new wait of the full delay.
  Object("/Trigger").SetShown(true);
  // Had the 60 frames of the first showing counted, the hook would fire after 60 more. Silence
  // through frame 119 shows that the wait began anew.
  Frames(119);
  EXPECT_EQ(Counter().enabled, 0);
  Frames(1);
  EXPECT_EQ(Counter().enabled, 1);
  Object("/Trigger").SetShown(false);
  EXPECT_EQ(Counter().disabled, 2);
}

TEST_F(SceneHelpersTest, TheDelayIsScaledGameTime) {
  LoadTrigger(R"("enableDelay": 1, )");
  // At scale 0 frames still run but add no game time, so 300 of them leave the whole 1 s to wait,
  // which the 60 frames at scale 1 then supply.
  engine_->clock().SetTimeScale(0);
  Object("/Trigger").SetShown(true);
  Frames(300);
  EXPECT_EQ(Counter().enabled, 0);
  engine_->clock().SetTimeScale(1);
  Frames(60);
  EXPECT_EQ(Counter().enabled, 1);
}

TEST_F(SceneHelpersTest, AZeroDelayFiresOnALaterFrame) {
  LoadTrigger(R"("enableDelay": 0, )");
  Object("/Trigger").SetShown(true);
  EXPECT_EQ(Counter().enabled, 0) << "never within the showing";
  Frames(1);
  EXPECT_EQ(Counter().enabled, 1);
}

// A shown trigger whose hiding hook calls and hides the counter, authored before it, and hides a
// panel authored after it: when the screen unloads, the counter is already gone, the panel not.
class UnloadHooksTest : public SceneHelpersTest {
 protected:
  // "shown" is left out, so the trigger is up from the start and unloading the screen sets off its
  // hiding hook. Of the three entries, two target Counter and one targets Panel.
  void LoadShownTrigger() {
    Load(R"({"name": "Trigger", "components": [{"type": "EventsTrigger", "disableEvent": [
           {"target": "Counter", "component": "HookCounter", "operation": "Disabled"},
           {"target": "Counter", "component": "SceneObject", "operation": "SetShown",
            "argument": false},
           {"target": "Panel", "component": "SceneObject", "operation": "SetShown",
            "argument": false}]}]},
         {"name": "Panel"})");
  }
  int GoneTargets() const { return log_.Count(LogLevel::Error, "its target object is gone"); }
};

TEST_F(UnloadHooksTest, TargetsGoneWithTheUnloadingScreenAreNoError) {
  for (const bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "the engine ends" : "a screen load");
    log_.Clear();
    LoadShownTrigger();
    if (at_end) {
      // From here engine_ is null, so Object and Counter must not be used. The log belongs to the
      // fixture and can still be read.
      engine_.reset();
    } else {
      ASSERT_TRUE(engine_->LoadScreen("GamePlay"));
      engine_->Frame();
    }
    EXPECT_EQ(GoneTargets(), 0);
    EXPECT_EQ(log_.Count(LogLevel::Error, ""), 0) << "no error at all";
  }
}

TEST_F(UnloadHooksTest, ATargetGoneWhileTheScreenIsLiveIsStillAnError) {
  LoadShownTrigger();
  Object("/Counter").Destroy();
  Frames(1);
  Object("/Trigger").SetShown(false);
  // Each entry reports its own missing target, so the one destroyed object gives two different
  // lines.
  EXPECT_EQ(log_.Count(LogLevel::Error, "Event hook HookCounter.Disabled: its target object is gone"),
            1);
  EXPECT_EQ(log_.Count(LogLevel::Error,
                       "Event hook SceneObject.SetShown: its target object is gone"),
            1);
  EXPECT_FALSE(Object("/Panel").shown_self()) << "the rest still ran";

  // Destroyed by the game in the frame that loads the next screen, before the unload: its
  // entries still count when the hook runs as the screen unloads.
  log_.Clear();
  LoadShownTrigger();
  Object("/Counter").Destroy();
  ASSERT_TRUE(engine_->LoadScreen("GamePlay"));
  engine_->Frame();
  // Counter's two entries make the 2. Panel still exists when the hook runs and adds nothing.
  EXPECT_EQ(GoneTargets(), 2);
}

// Two spawn points under a moved, turned holder, so world and local placements differ.
constexpr const char* kSpawner = R"(
  {"name": "Holder", "position": [10, 0, 0], "rotation": {"euler": [0, 90, 0]}, "children": [
    {"name": "SpawnA", "position": [1, 2, 3], "rotation": {"euler": [0, 0, 30]}},
    {"name": "SpawnB", "position": [0, 0, 5]}]},
  {"name": "Spawner", "components": [{"type": "InstantiateObject", "onEnable": ON_ENABLE,
     "onCompleteDelay": 0.5, "objectList": LIST,
     "OnComplete": [{"target": "Counter", "component": "HookCounter",
                     "operation": "Completed"}]}]})";

std::string Spawner(bool on_enable,
                    const std::string& list =
                        R"([{"objectRef": "Props/Cone", "spawnPoint": "Holder/SpawnA"},
    {"objectRef": "Props/Barrel", "spawnPoint": "Holder/SpawnB"}])") {
  std::string text = kSpawner;
  // The lengths 9 and 4 are those of the placeholders ON_ENABLE and LIST and must change with
  // them. The search is case-sensitive, so it passes over "onEnable" and "objectList".
  text.replace(text.find("ON_ENABLE"), 9, on_enable ? "true" : "false");
  text.replace(text.find("LIST"), 4, list);
  return text;
}

void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}
void ExpectSameRotation(glm::quat a, glm::quat b) {
  // q and -q are the same rotation, hence the absolute value. The dot product of unit quaternions
  // is the cosine of half the angle between them, so a tolerance of 1e-4 accepts about 1.6
  // degrees.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4);
}

TEST_F(SceneHelpersTest, EachCallMakesASetAtTheSpawnPointsAndCompletes) {
  Load(Spawner(false));
  auto& spawner = *Object("/Spawner").Get<InstantiateObject>();
  ASSERT_TRUE(engine_->FindAllByTag("Copy", true).empty()) << "not shown-made without onEnable";
  vd::SceneObject& a = Object("/Holder/SpawnA");
  // The placements are saved by value before anything moves, while `a` stays a live reference. The
  // first set is compared with the saved values, the second with what `a` reports after the moves.
  const glm::vec3 a_position = a.world_position();
  const glm::quat a_rotation = a.world_rotation();
  const glm::vec3 b_position = Object("/Holder/SpawnB").world_position();

  // One call goes through the registered name, as a hook would make it, and the other is direct.
  // Both must behave alike.
  ASSERT_TRUE(vd::TypeOf<InstantiateObject>().Call(spawner, "Instantiate"));
  // Later moves of the spawn point do not move the copies.
  a.SetLocalPosition({-4, 0, 0});
  Object("/Holder").SetLocalPosition({0, 50, 0});
  spawner.Instantiate();

  const auto copies = engine_->FindAllByTag("Copy", true);
  ASSERT_EQ(copies.size(), 4u);
  for (const vd::SceneObject* copy : copies)
    EXPECT_EQ(copy->parent(), nullptr) << copy->path() << " is at the top level";
  const std::vector<std::string> names = {copies[0]->name(), copies[1]->name(), copies[2]->name(),
                                          copies[3]->name()};
  // The order is by call, then by list entry, so indexes 0 and 1 are the first set and 2 and 3 the
  // second.
  EXPECT_EQ(names, (std::vector<std::string>{"Cone", "Barrel", "Cone", "Barrel"}));
  ExpectNear(copies[0]->world_position(), a_position);
  ExpectSameRotation(copies[0]->world_rotation(), a_rotation);
  ExpectNear(copies[1]->world_position(), b_position);
  ExpectNear(copies[2]->world_position(), a.world_position());
  ExpectSameRotation(copies[2]->world_rotation(), a.world_rotation());

  // Each call has its own OnComplete, 0.5 s of game time after it.
  EXPECT_EQ(Counter().completed, 0);
  // 0.5 s is 30 frames. Both calls were made with no frame between them, so both completions fall
  // due together and the count goes from 0 straight to 2, each seeing all 4 copies.
  Frames(29);
  EXPECT_EQ(Counter().completed, 0);
  Frames(1);
  EXPECT_EQ(Counter().completed, 2);
  EXPECT_EQ(Counter().copies_at_completion, 4);
  Frames(100);
  EXPECT_EQ(Counter().completed, 2);
}

TEST_F(SceneHelpersTest, WithOnEnableEveryShowingMakesASet) {
  Load(Spawner(true));
  EXPECT_EQ(engine_->FindAllByTag("Copy", true).size(), 2u);
  // Hiding does not cancel the completion still pending from the first showing, unlike the delayed
  // hook of EventsTrigger: 30 frames later both have run.
  Object("/Spawner").SetShown(false);
  Object("/Spawner").SetShown(true);
  EXPECT_EQ(engine_->FindAllByTag("Copy", true).size(), 4u);
  Frames(30);
  EXPECT_EQ(Counter().completed, 2);
}

// With nothing to create, the delay and OnComplete still run, so content chained to the hook is
// not left waiting.
TEST_F(SceneHelpersTest, AnEmptyListStillCompletes) {
  Load(Spawner(false, "[]"));
  Object("/Spawner").Get<InstantiateObject>()->Instantiate();
  Frames(30);
  EXPECT_EQ(Counter().completed, 1);
  EXPECT_TRUE(engine_->FindAllByTag("Copy", true).empty());
}

TEST_F(SceneHelpersTest, AnEntryWithoutASpawnPointIsAnErrorLine) {
  // Entry 0 has its objectRef and lacks only the spawnPoint. It is skipped with an error naming
  // its index, while the Barrel entry is still made and OnComplete still fires once.
  Load(Spawner(false, R"([{"objectRef": "Props/Cone"},
    {"objectRef": "Props/Barrel", "spawnPoint": "Holder/SpawnB"}])"));
  Object("/Spawner").Get<InstantiateObject>()->Instantiate();
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "/Spawner: objectList[0] needs an objectRef"));
  const auto copies = engine_->FindAllByTag("Copy", true);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->name(), "Barrel");
  Frames(30);
  EXPECT_EQ(Counter().completed, 1);
}

}  // namespace
}  // namespace vorlan
