// The session state: its first values, the one-time start-up, and the reports to the controller.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "progress/SaveData.h"
#include "progress/Vorlan_ModeManager.h"
#include "session/GameManager.h"
#include "support/game_fixture.h"

namespace vorlan {
namespace {

using vd::LogLevel;

// Stands in for the gameplay controller.
class FakeController : public vd::Component, public LevelController {
 public:
  static void Describe(vd::Describer<FakeController>& d) { d.name("FakeController"); }
  // Keeps every reason in order of arrival, so a test can compare the whole sequence and notice a
  // report that was dropped or sent twice.
  void OnLevelCheck(int reasonIndex) override { checks.push_back(reasonIndex); }
  void SetTimerPaused(bool paused) override { timer_paused = paused; }
  std::vector<int> checks;
  bool timer_paused = false;
};

class GameManagerTest : public vd::test::GameFixture {};

// Reads the session before InitializeGame has been called, so these are the values it holds with
// no save and no registry behind them.
TEST_F(GameManagerTest, FirstAccess) {
  const GameManager& session = GameManager::Instance();
  EXPECT_EQ(session.CurrentMode, "Default");
  EXPECT_EQ(session.CurrentLevel, 1);
  EXPECT_EQ(session.CurrentPlayer, 1);
  EXPECT_FALSE(session.Initialized);
  EXPECT_TRUE(session.GameStatus.empty());
  EXPECT_EQ(session.Objectives, 0);
  EXPECT_FALSE(session.SessionAd);
  EXPECT_FALSE(session.EditorSession);
  EXPECT_EQ(&GameManager::Instance(), &session);
}

TEST_F(GameManagerTest, InitializeGameRunsOnce) {
  GameManager::Instance().InitializeGame();
  auto record = SaveData::Instance;
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(Vorlan_ModeManager::Instance) << "the registry comes from its object template";
  EXPECT_EQ(record->modesData.size(), 3u);
  EXPECT_EQ(log_.Count(LogLevel::Info, "New Game Creation Successful"), 1)
      << "the registry's own call of InitializeGame returned at once";

  GameManager::Instance().InitializeGame();
  // The copy in `record` keeps the first object alive, so a newly created record could not reuse
  // its address and pass as the same one.
  EXPECT_EQ(SaveData::Instance, record) << "not created again";
  EXPECT_EQ(engine_->FindAllByTag("", true).size(), 1u) << "no second registry";
}

TEST_F(GameManagerTest, ARegistryAlreadyInTheScreenIsUsed) {
  WriteContent("screens/first.json",
               R"({"objects": [{"template": "Runtime Prefabs/Vorlan_ModeManager"}]})");
  WriteContent("build.json",
               R"({"screens": [{"name": "SplashScreen", "file": "screens/first.json"}]})");
  StartEngine();
  engine_->LoadFirstScreen();
  ASSERT_TRUE(Vorlan_ModeManager::Instance);
  // The test has not called InitializeGame yet, so only the loading of the screen can have set
  // this.
  EXPECT_TRUE(GameManager::Instance().Initialized) << "the registry started the session";
  EXPECT_EQ(engine_->roots().size(), 1u);
  GameManager::Instance().InitializeGame();
  EXPECT_EQ(engine_->roots().size(), 1u);
}

TEST_F(GameManagerTest, ReportsReachTheTaggedController) {
  vd::TypeRegistry::Global().Register<FakeController>();
  GameManager& session = GameManager::Instance();
  // No object carries the tag yet: the report ends in an error that names it, and leaves no entry
  // in the list checked below.
  session.TaskComplete();
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "GameController"));

  vd::SceneObject& holder = engine_->CreateObject("Controller");
  holder.SetTag("GameController");
  auto& controller = holder.Add<FakeController>();

  // The first call takes the count from 1 to 0 and the second finds 0 and leaves it there, yet
  // both report reason 0.
  session.Objectives = 1;
  session.TaskComplete();
  session.TaskComplete();
  EXPECT_EQ(session.Objectives, 0) << "never below 0";
  session.GameLoose(3);
  session.GameLoose(4);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Game loose being called multiple times !"));
  // A loss is let through again once the status is "Revived", so 5 arrives although 4 was held
  // back with a warning.
  session.GameStatus = "Revived";
  session.GameLoose(5);
  EXPECT_EQ(controller.checks, (std::vector<int>{0, 0, 3, 5}));
  session.PauseTimer();
  EXPECT_TRUE(controller.timer_paused);
  session.ResumeTimer();
  EXPECT_FALSE(controller.timer_paused);
}

// Three starts of the game on one data folder, each in a fresh process state.
TEST_F(GameManagerTest, ThreeStartsNewLoadAndAnEditedFile) {
  const std::string path = SavePath().string();
  GameManager::Instance().InitializeGame();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "New Game Creation Successful --> " + path));
  EXPECT_TRUE(std::filesystem::exists(SavePath()));

  Restart();
  // Without this, the messages of the first start would still be in the log and could satisfy or
  // spoil the checks on the second.
  log_.Clear();
  GameManager::Instance().InitializeGame();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + path));
  // The empty text matches any message, so this asks for no warnings at all.
  EXPECT_EQ(log_.Count(LogLevel::Warning, ""), 0);

  std::string text = ReadSave();
  // 10 is the length of the text searched for, from its opening quote to the 0. If the save did
  // not hold it, replace would throw and the test would fail here.
  text.replace(text.find("\"Coins\": 0"), 10, "\"Coins\": 9000");
  WriteSave(text);
  Restart();
  log_.Clear();
  GameManager::Instance().InitializeGame();
  EXPECT_TRUE(log_.Contains(LogLevel::Warning,
                            "Save file modification detected, Resetting your progress !"));
  // The reset does not end the start: the same call warns, then goes on to report a load.
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Game Load Successful --> " + path));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  // The file is checked as well as the memory, since 9000 left on disk would meet the next start
  // again.
  EXPECT_NE(ReadSave().find("\"Coins\": 0"), std::string::npos);
}

}  // namespace
}  // namespace vorlan
