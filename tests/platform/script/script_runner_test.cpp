/*
 * Runs short scripts against a small game of two screens and checks the exit code, the printed
 * text and the state of the engine. A script is parsed whole before its first command runs; its
 * commands then go to their handlers in order until one fails or the engine quits. Clicks, calls
 * and key changes take one frame, expectations and time-scale none, so the frame counter tells how
 * far a run came. The code is 0 for success, 1 for a failed expectation or action and 2 for an
 * error. A runner hears the log from its construction on, so some tests build their own at a
 * chosen moment.
 */
#include "platform/script/script_runner.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "support/fixture.h"

namespace vd {
namespace {

// Records what scripted calls and keys did to it.
class Probe : public Component {
 public:
  int total = 0;
  float factor = 0.0f;
  bool flag = false;
  std::string label;
  Ref<SceneObject> target;
  int resets = 0;
  int escapes = 0;             // frames in which Escape went down
  // Starts at -1 because the clock starts at 0, so a call that never came cannot pass for one in
  // frame 0.
  std::int64_t added_in = -1;  // the frame of the last Add

  void Add(int amount) {
    total += amount;
    // Read while the operation runs, so it tells which frame delivered the call and not just that
    // it came.
    added_in = engine().clock().frame();
  }
  void Scale(float value) { factor = value; }
  void Toggle(bool value) { flag = value; }
  void Rename(std::string value) { label = std::move(value); }
  void Follow(Ref<SceneObject> object) { target = std::move(object); }
  void Reset() { ++resets; }
  void Stop() { engine().Quit(); }

  // Pressed holds in the frame where the key goes down, Held for as long as it stays down. A key
  // held over several frames therefore counts once in escapes.
  void OnFrame() override {
    if (engine().Service<vd::Input>().Pressed(Key::Escape))
      ++escapes;
  }

  // Scripts reach the operations by these strings, as in TestProbe.Add, not by the C++ names. The
  // order matters too: the failure for an unknown operation lists them in the order given here.
  static void Describe(Describer<Probe>& d) {
    d.name("TestProbe")
        .op("Add", &Probe::Add)
        .op("Scale", &Probe::Scale)
        .op("Toggle", &Probe::Toggle)
        .op("Rename", &Probe::Rename)
        .op("Follow", &Probe::Follow)
        .op("Reset", &Probe::Reset)
        .op("Stop", &Probe::Stop);
  }
};

// Menu: /Canvas/{Title, Start, Locked, Secret/Inner, Probe} and "/Mode 1/lock status".
// Start loads Second, then a later listener logs; Locked is not interactable.
void BuildMenu(Engine& engine) {
  SceneObject& canvas = engine.CreateObject("Canvas");
  engine.CreateObject("Title", &canvas).Add<TextLabel>().text = "Welcome";
  Button& start = engine.CreateObject("Start", &canvas).Add<Button>();
  // Registered before the logging listener, so the test of the click can show that a load request
  // does not cut off the listeners after it.
  start.onClick.AddListener([&engine] { engine.LoadScreen("Second"); });
  start.onClick.AddListener([] { Log::Info("start listener after the load request"); });
  engine.CreateObject("Locked", &canvas).Add<Button>().interactable = false;
  SceneObject& secret = engine.CreateObject("Secret", &canvas);
  secret.SetShown(false);
  // Shown itself but inside a hidden parent, and without a Button. The expectations on hidden
  // objects need the first, the failing click the second.
  engine.CreateObject("Inner", &secret);
  engine.CreateObject("Probe", &canvas).Add<Probe>();
  SceneObject& mode = engine.CreateObject("Mode 1");
  // Both names hold a blank, so a script has to put the path in quotes.
  engine.CreateObject("lock status", &mode).Add<TextLabel>().text = "locked";
  // The one line that building the menu logs. The expected text `none in 1 log lines` counts it,
  // so another log call in this function would break that case.
  Log::Info("menu built");
}

void BuildSecond(Engine& engine) {
  engine.CreateObject("Arrived");
}

// Commands of other concerns as the parser knows them, without handlers: the tests give them some.
void AddWithoutHandlers(ScriptCommands& commands) {
  // BRAKE is optional, which lets the tests write `drive 1 0` and get past the parser to the
  // missing handler.
  commands.Add(
      {"drive",
       {ScriptArg::Axis("THROTTLE"), ScriptArg::Axis("STEER"), ScriptArg::Axis("BRAKE").Optional()},
       "vehicle input"},
      {});
  commands.Add({"expect coins", {ScriptArg::Count("N")}, "the coin balance"}, {});
  commands.Add({"ad close", {}, "the rewarded video is closed"}, {});
}

// Holds an engine on the Menu screen at frame 0 and a runner writing to out_. The members are
// built before the constructor's body runs, so runner_ already listens when the menu logs its
// line.
class ScriptRunnerTest : public test::EngineFixture {
 protected:
  ScriptRunnerTest() {
    AddWithoutHandlers(runner_.commands());
    engine_.RegisterScreen("Menu", BuildMenu);
    engine_.RegisterScreen("Second", BuildSecond);
    engine_.LoadFirstScreen();
  }

  // Runs on the same runner each time, so added handlers, log lines and output in out_ carry over
  // from one call to the next within a test.
  int Run(std::string_view script) { return runner_.RunText(script); }
  // Looks the object up anew at each use and does not check the result, so the Menu screen must be
  // the one loaded.
  Probe& probe() { return *engine_.FindPath("/Canvas/Probe")->Get<Probe>(); }

  // Must stay above runner_: members are built in the order of declaration and destroyed in
  // reverse, so the stream outlives the runner that writes to it.
  std::ostringstream out_;
  ScriptRunner runner_{engine_, out_};
};

TEST_F(ScriptRunnerTest, ClickLoadsTheNextScreenAtTheEndOfItsFrame) {
  // The click runs the one frame, at whose end Second is loaded. The two expectations then look at
  // the new screen without running a frame, so the clock stays at 1.
  EXPECT_EQ(Run("click /Canvas/Start\nexpect screen Second\nexpect shown Arrived\n"), 0)
      << out_.str();
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(engine_.clock().frame(), 1);
  EXPECT_TRUE(runner_.log().Contains("start listener after the load request"));
}

TEST_F(ScriptRunnerTest, ClickThatDoesNothingWarnsButGoesOn) {
  EXPECT_EQ(Run("click Locked\nclick /Canvas/Secret/Inner\n"), 1);
  EXPECT_TRUE(runner_.log().Contains(LogLevel::Warning, "click Locked did nothing"));
  // The hidden object has no button at all: that is a failure, not a warning.
  EXPECT_EQ(out_.str(),
            "FAIL: 2: a button at /Canvas/Secret/Inner / no Button on "
            "/Canvas/Secret/Inner\n");
  EXPECT_EQ(engine_.screen_name(), "Menu");
}

// A script with the exit code and the whole output it must give. A FAIL line reads as the script's
// line number, what was wanted, a slash and what was found.
struct OutcomeCase {
  std::string script;
  int exit_code;
  std::string output;
};

TEST_F(ScriptRunnerTest, ExpectationsPassOrPrintTheFailLine) {
  // A missing object fails both shown and hidden. A text must match as a whole, so `Welc` does not
  // match `Welcome`, whereas a log line need only contain the words. A hidden parent hides what is
  // in it, and the failure names that parent.
  const OutcomeCase cases[] = {
      {"expect screen Menu", 0, ""},
      {"expect screen Second", 1, "FAIL: 1: screen Second / screen Menu\n"},
      {"expect shown /Canvas/Title\nexpect hidden Secret\nexpect hidden Inner", 0, ""},
      {"expect shown /Canvas/Secret", 1, "FAIL: 1: /Canvas/Secret shown / /Canvas/Secret hidden\n"},
      {"expect shown Inner", 1,
       "FAIL: 1: Inner shown / /Canvas/Secret/Inner hidden by /Canvas/Secret\n"},
      {"expect hidden /Canvas/Start", 1, "FAIL: 1: /Canvas/Start hidden / /Canvas/Start shown\n"},
      {"expect shown /Nope", 1, "FAIL: 1: /Nope shown / no object at /Nope\n"},
      {"expect hidden /Canvas/Nope", 1,
       "FAIL: 1: /Canvas/Nope hidden / no object at /Canvas/Nope\n"},
      {"expect text /Canvas/Title Welcome", 0, ""},
      {R"(expect text "/Mode 1/lock status" locked)", 0, ""},
      {"expect text /Canvas/Title Welcome back", 1,
       "FAIL: 1: text \"Welcome back\" at /Canvas/Title / text \"Welcome\"\n"},
      {"expect text /Canvas/Title Welc", 1,
       "FAIL: 1: text \"Welc\" at /Canvas/Title / text \"Welcome\"\n"},
      {"expect text /Canvas/Start Go", 1,
       "FAIL: 1: text \"Go\" at /Canvas/Start / no TextLabel on /Canvas/Start\n"},
      {"expect log menu built", 0, ""},
      {"expect log menu built twice", 1,
       "FAIL: 1: a log line containing \"menu built twice\" / none in 1 log lines\n"},
      // The run stops at the first failure: the dump never prints.
      {"frames 2\n# check\nexpect screen Menu\nexpect screen Other\ndump", 1,
       "FAIL: 4: screen Other / screen Menu\n"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case on a fresh copy of the menu, seen by a runner made before the load.
    out_.str("");
    // Built before the load so that it hears `menu built` once, from this load alone. The
    // fixture's runner would also hold the lines of the cases before.
    ScriptRunner runner(engine_, out_);
    engine_.LoadScreen("Menu");
    // A requested screen is loaded at the end of a frame, so without this one the script would
    // meet the old menu.
    engine_.RunFrames(1);
    EXPECT_EQ(runner.RunText(c.script), c.exit_code);
    EXPECT_EQ(out_.str(), c.output);
  }
}

TEST_F(ScriptRunnerTest, ExpectLogSeesOnlyLinesSinceTheRunnerWasMade) {
  Log::Info("written before");
  // Listening starts with construction, so the order of these three statements is what the test is
  // about.
  ScriptRunner late(engine_, out_);
  Log::Info("written after");
  EXPECT_EQ(late.RunText("expect log written after"), 0);
  EXPECT_EQ(late.RunText("expect log written before"), 1);
}

TEST_F(ScriptRunnerTest, DumpPrintsOneJsonLineWithExtensionKeysInOrder) {
  engine_.SetAudioPaused(true);
  ScriptCommands& commands = runner_.commands();
  commands.AddDumpKey("session", [](Engine&) { return nlohmann::ordered_json{{"level", 3}}; });
  commands.AddDumpKey("progress", [](Engine&) { return nlohmann::ordered_json("old"); });
  // The same key again: the later function supplies the value and the key still appears once.
  commands.AddDumpKey("progress", [](Engine&) { return nlohmann::ordered_json("new"); });
  ASSERT_EQ(Run("frames 3\ntime-scale 0.5\nframes 2\ndump\n"), 0);

  const std::string text = out_.str();
  ASSERT_FALSE(text.empty());
  // The first line break is also the last character, so there is exactly one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
  // The ordered type keeps the keys as they were written. The plain json type sorts them, which
  // would make the comparison of their order meaningless.
  const auto line = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : line.items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"screen", "frame", "game_time", "real_time",
                                            "time_scale", "audio_paused", "session", "progress"}));
  EXPECT_EQ(line["screen"], "Menu");
  EXPECT_EQ(line["frame"], 5);
  // Three frames at full speed and two at half speed make 3/60 + 1/60 = 4/60 seconds of game time,
  // against 5/60 of real time. The tolerance allows for rounding as the steps are summed.
  EXPECT_NEAR(line["game_time"].get<double>(), 3.0 / 60.0 + 2.0 / 60.0 * 0.5, 1e-12);
  EXPECT_NEAR(line["real_time"].get<double>(), 5.0 / 60.0, 1e-12);
  EXPECT_EQ(line["time_scale"], 0.5);
  EXPECT_EQ(line["audio_paused"], true);
  EXPECT_EQ(line["session"]["level"], 3);
  EXPECT_EQ(line["progress"], "new");
  EXPECT_EQ(runner_.Dump(), line);
}

TEST_F(ScriptRunnerTest, WaitRunsWholeFramesOfRealTime) {
  struct WaitCase {
    std::string seconds;
    double time_scale;
    std::int64_t frames;
  };
  // At 60 frames a second a part of a frame counts as a whole one: 0.01 s is 0.6 frames and runs
  // 1, 0.02 s is 1.2 and runs 2. The value just over 1/60 s still runs 1, so a tiny excess does
  // not cost a frame. With the time scale at 0, 2 s still take 120.
  const WaitCase cases[] = {
      {"0", 1.0, 0},    {"0.5", 1.0, 30}, {"1", 1.0, 60},
      {"0.01", 1.0, 1}, {"0.02", 1.0, 2}, {"0.0166666666667", 1.0, 1},
      {"2", 0.0, 120},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    engine_.clock().SetTimeScale(c.time_scale);
    // The clock runs on from case to case, so the frames are counted as a difference.
    const std::int64_t before = engine_.clock().frame();
    ASSERT_EQ(Run("wait " + c.seconds), 0) << out_.str();
    EXPECT_EQ(engine_.clock().frame() - before, c.frames);
  }
}

TEST_F(ScriptRunnerTest, TimeScaleTakesEffectWithoutAFrame) {
  ASSERT_EQ(Run("time-scale 0\n"), 0);
  EXPECT_EQ(engine_.clock().frame(), 0);
  EXPECT_EQ(engine_.clock().time_scale(), 0.0);
  ASSERT_EQ(Run("frames 6\n"), 0);
  // Six frames have passed by now, but at scale 0 they add nothing to the game time.
  EXPECT_EQ(engine_.clock().game_time(), 0.0);
}

TEST_F(ScriptRunnerTest, CallConvertsTheArgumentAndRunsInOneFrame) {
  // Seven calls of one frame each. A bare name finds the object as its path does, and the quotes
  // keep the blanks around `two words`.
  ASSERT_EQ(Run("call /Canvas/Probe TestProbe.Add 5\n"
                "call Probe TestProbe.Add -2\n"
                "call Probe TestProbe.Scale 2.5\n"
                "call Probe TestProbe.Toggle true\n"
                "call Probe TestProbe.Rename \"  two words  \"\n"
                "call Probe TestProbe.Follow /Canvas/Title\n"
                "call Probe TestProbe.Reset\n"),
            0)
      << out_.str();
  const Probe& p = probe();
  // 5 and then -2.
  EXPECT_EQ(p.total, 3);
  EXPECT_EQ(p.added_in, 2);  // the second call, delivered in the second frame
  // 2.5 has an exact binary form, so the float can be compared without a tolerance.
  EXPECT_EQ(p.factor, 2.5f);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.label, "  two words  ");
  EXPECT_EQ(p.target.get(), engine_.FindPath("/Canvas/Title"));
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(engine_.clock().frame(), 7);
}

TEST_F(ScriptRunnerTest, CallFailuresNameWhatIsMissing) {
  // The object is looked for first, then the component, the operation and at last the argument,
  // and the failure names the first that is missing along with what was found there. 2147483648 is
  // one more than the largest 32-bit int, so it is refused and not wrapped round.
  const OutcomeCase cases[] = {
      {"call /Canvas/Ghost TestProbe.Add 1", 1,
       "FAIL: 1: an object at /Canvas/Ghost / no object at /Canvas/Ghost\n"},
      {"call /Canvas/Title TestProbe.Add 1", 1,
       "FAIL: 1: TestProbe on /Canvas/Title / components TextLabel\n"},
      {"call /Canvas/Secret TestProbe.Add 1", 1,
       "FAIL: 1: TestProbe on /Canvas/Secret / no components\n"},
      {"call Probe TestProbe.Jump", 1,
       "FAIL: 1: an operation TestProbe.Jump / operations Add, Scale, Toggle, Rename, Follow, "
       "Reset, Stop\n"},
      {"call Probe TestProbe.Add five", 1,
       "FAIL: 1: TestProbe.Add with an int argument / argument \"five\"\n"},
      {"call Probe TestProbe.Add 2147483648", 1,
       "FAIL: 1: TestProbe.Add with an int argument / argument \"2147483648\"\n"},
      {"call Probe TestProbe.Add", 1,
       "FAIL: 1: TestProbe.Add with an int argument / no argument\n"},
      {"call Probe TestProbe.Scale nan", 1,
       "FAIL: 1: TestProbe.Scale with a float argument / argument \"nan\"\n"},
      {"call Probe TestProbe.Toggle yes", 1,
       "FAIL: 1: TestProbe.Toggle with a bool argument / argument \"yes\"\n"},
      {"call Probe TestProbe.Reset now", 1,
       "FAIL: 1: TestProbe.Reset with no argument / argument \"now\"\n"},
      {"call Probe TestProbe.Follow /Canvas/Ghost", 1,
       "FAIL: 1: TestProbe.Follow with an object argument / no object at /Canvas/Ghost\n"},
  };
  // The cases share one menu without a reload, which works because a failed call changes nothing,
  // as the checks after the loop confirm.
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.script);
    out_.str("");
    EXPECT_EQ(Run(c.script), c.exit_code);
    EXPECT_EQ(out_.str(), c.output);
  }
  // A failed call runs no frame and touches nothing.
  EXPECT_EQ(engine_.clock().frame(), 0);
  EXPECT_EQ(probe().total, 0);
  EXPECT_EQ(probe().resets, 0);
}

TEST_F(ScriptRunnerTest, CallOnTheObjectShowsHidesAndDestroysAsAHookWould) {
  // SceneObject stands where a component's name would, so these operations need no component on
  // the object. Three calls make three frames, and the two expectations add none.
  ASSERT_EQ(Run("call /Canvas/Secret SceneObject.SetShown true\n"
                "expect shown /Canvas/Secret/Inner\n"
                "call /Canvas/Title SceneObject.SetShown false\n"
                "expect hidden /Canvas/Title\n"
                "call \"/Mode 1\" SceneObject.Destroy\n"),
            0)
      << out_.str();
  EXPECT_EQ(engine_.FindPath("/Mode 1"), nullptr);
  EXPECT_EQ(engine_.clock().frame(), 3);

  // Title has been hidden by the script above, yet it is still found: the failures are about the
  // argument and the operation, not about a missing object.
  const OutcomeCase cases[] = {
      {"call /Canvas/Title SceneObject.SetShown maybe", 1,
       "FAIL: 1: SceneObject.SetShown with a bool argument / argument \"maybe\"\n"},
      {"call /Canvas/Title SceneObject.Fly", 1,
       "FAIL: 1: an operation SceneObject.Fly / operations SetShown, Destroy\n"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.script);
    out_.str("");
    EXPECT_EQ(Run(c.script), c.exit_code);
    EXPECT_EQ(out_.str(), c.output);
  }
}

TEST_F(ScriptRunnerTest, FailLinesShowControlBytesEscaped) {
  // Byte 1b starts a terminal control sequence, so printing it raw could clear the screen of
  // whoever reads the output. Only the control bytes are escaped; `[2J` after it stays as it is.
  EXPECT_EQ(Run("click \"/Canvas/\x1b[2J\x07\"\n"), 1);
  EXPECT_EQ(out_.str(),
            "FAIL: 1: a button at /Canvas/\\x1b[2J\\x07 / no object at /Canvas/\\x1b[2J\\x07\n");
}

// What a FAIL line compares is quoted at most kQuoteLimit characters a side, bytes that are not
// UTF-8 as \xNN; a line that ends the run names the script on the error stream.
TEST_F(ScriptRunnerTest, FailLinesStayShortAndPrintable) {
  const std::string huge(10'000'000, 'x');
  EXPECT_EQ(Run("click " + huge + "\n"), 1);
  // The limit covers the words before the path as well: `a button at ` is 12 characters and `no
  // object at ` 13, which leaves that much less for the path. The dots come on top of the limit.
  EXPECT_EQ(out_.str(), "FAIL: 1: a button at " + std::string(kQuoteLimit - 12, 'x') +
                            "... / no object at " + std::string(kQuoteLimit - 13, 'x') + "...\n");

  out_.str("");
  // The byte e9 followed by a blank is not valid UTF-8, so it is printed as an escape. The quote
  // and the backslash in the text each get a backslash, so the end of the quoted text stays clear.
  EXPECT_EQ(Run("expect text /Canvas/Title caf\xe9 \"\\\n"), 1);
  EXPECT_EQ(out_.str(), R"(FAIL: 1: text "caf\xe9 \"\\" at /Canvas/Title / text "Welcome")"
                        "\n");
}

TEST_F(ScriptRunnerTest, ErrorsAlsoGoToTheErrorStreamWithTheScriptsName) {
  std::ostringstream errors;
  runner_.EchoErrors(errors, "tests/run.txt");
  EXPECT_EQ(Run("frames 1\ndrive 1 0\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 2: drive is not available in this build\n");
  EXPECT_EQ(errors.str(), "tests/run.txt:2: error: drive is not available in this build\n");

  out_.str("");
  errors.str("");
  EXPECT_EQ(Run("\nclik /Canvas/Start\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 2: unknown command \"clik\" (did you mean click?)\n");
  EXPECT_EQ(errors.str(),
            "tests/run.txt:2: error: unknown command \"clik\" (did you mean click?)\n");
  // Still the one frame of the first script; the second failed in parsing and ran none.
  EXPECT_EQ(engine_.clock().frame(), 1);
}

// The runner keeps a window of log lines, yet an `expect log` of a script it was given before the
// game started sees a line however many came after it.
TEST_F(ScriptRunnerTest, ExpectLogSeesEveryLineOfALongRunWithABoundedWindow) {
  const ParsedScript script =
      runner_.commands().Parse("expect log an early line\nexpect log menu built\n");
  ASSERT_TRUE(script.ok());
  ScriptRunner runner(engine_, out_);
  // Has to come before the lines it is to catch. From here on the runner notes when a text that
  // these commands expect goes by, even if the line itself is dropped later.
  runner.WatchLog(script.commands);
  Log::Info("an early line");
  for (std::size_t i = 0; i < 3 * ScriptRunner::kLogWindow; ++i)
    Log::Info("filler " + std::to_string(i));
  EXPECT_EQ(runner.log().lines().size(), ScriptRunner::kLogWindow);
  // Of 3 * kLogWindow fillers the last kLogWindow are kept, so the oldest one left has the number
  // 2 * kLogWindow.
  EXPECT_EQ(runner.log().lines().front().text,
            "filler " + std::to_string(2 * ScriptRunner::kLogWindow));
  // The first expectation passes though its line has left the window. The second fails because
  // `menu built` was logged before this runner existed; the count in its message includes dropped
  // lines, all fillers and the early one.
  EXPECT_EQ(runner.Run(script.commands), 1);
  // Not given before: only the lines kept are looked through.
  EXPECT_EQ(out_.str(), "FAIL: 2: a log line containing \"menu built\" / none in " +
                            std::to_string(3 * ScriptRunner::kLogWindow + 1) + " log lines\n");
  out_.str("");
  EXPECT_EQ(runner.RunText("expect log filler 0\n"), 1) << "outside the window";
  // The number is tied to the window: with 1000 lines the kept fillers are 2000 to 2999. The early
  // line is still remembered from WatchLog, also for a script run later on the same runner.
  EXPECT_EQ(runner.RunText("expect log filler 2999\nexpect log an early line\n"), 0);
}

TEST_F(ScriptRunnerTest, AFrameDriverRunsEveryFrameOfEveryCommand) {
  int driven = 0;
  // The driver takes the place of the runner's own frame loop, so it has to run the engine itself
  // or no time would pass.
  runner_.SetFrameDriver([&](int count) {
    driven += count;
    engine_.RunFrames(count);
  });
  ASSERT_EQ(Run("frames 3\nwait 0.5\nclick /Canvas/Start\n"), 0) << out_.str();
  // 3 frames, 30 for half a second and 1 for the click.
  EXPECT_EQ(driven, 34);
  EXPECT_EQ(engine_.clock().frame(), 34);
}

TEST_F(ScriptRunnerTest, KeysAreHeldUntilReleased) {
  ASSERT_EQ(Run("key down Escape\nframes 2\n"), 0);
  // The script has ended, yet the key is still down: only `key up` lets go of it.
  EXPECT_TRUE(engine_.Service<vd::Input>().Held(Key::Escape));
  EXPECT_EQ(probe().escapes, 1);
  ASSERT_EQ(Run("key up Escape\n"), 0);
  EXPECT_FALSE(engine_.Service<vd::Input>().Held(Key::Escape));
  // One frame for each key command and two between them.
  EXPECT_EQ(engine_.clock().frame(), 4);
}

TEST_F(ScriptRunnerTest, QuittingEndsTheRunWithSuccess) {
  // Stop quits in the first frame. Had the run gone on, the wrong screen would have given code 1
  // and dump would have printed a line.
  EXPECT_EQ(Run("call Probe TestProbe.Stop\nexpect screen Nowhere\ndump\n"), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(engine_.clock().frame(), 1);
}

TEST_F(ScriptRunnerTest, CommandsWithoutAHandlerEndTheRunWithCode2) {
  EXPECT_EQ(Run("frames 1\ndrive 1 0\nframes 1\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 2: drive is not available in this build\n");
  EXPECT_EQ(engine_.clock().frame(), 1);
  // A shape alone does not count: the parser knows drive, but the runner has no handler for it.
  EXPECT_FALSE(runner_.HasCommand("drive"));
}

TEST_F(ScriptRunnerTest, AddedHandlersRunWithTheParsedArguments) {
  std::vector<ScriptValue> seen;
  ScriptCommands& commands = runner_.commands();
  // True because the grammar has a command of that name. For an unknown one, such as fly below,
  // SetHandler adds nothing and returns false.
  EXPECT_TRUE(commands.SetHandler("drive", [&](ScriptRunner& runner, const ScriptCommand& c) {
    seen = c.args;
    // A handler that needs time runs the frames itself; the clock at 1 after the script shows that
    // the runner adds none.
    runner.engine().RunFrames(1);
    return ScriptResult::Ok();
  }));
  EXPECT_TRUE(commands.SetHandler("expect coins", [](ScriptRunner&, const ScriptCommand& c) {
    // Fail gives the two sides of a FAIL line and code 1, Error below a message and code 2. The
    // runner puts the line number in front.
    return c.count(0) == 3 ? ScriptResult::Ok()
                           : ScriptResult::Fail("coins " + std::to_string(c.count(0)), "coins 3");
  }));
  EXPECT_TRUE(commands.SetHandler("ad close", [](ScriptRunner&, const ScriptCommand&) {
    return ScriptResult::Error("no rewarded video is shown");
  }));
  EXPECT_FALSE(commands.SetHandler("fly", {}));
  EXPECT_FALSE(commands.SetHandler("expect weather", {}));

  EXPECT_EQ(Run("drive 0.5 -1\nexpect coins 3\nexpect coins 5\n"), 1);
  // The optional BRAKE was left out and gives no value, so there are two and not three.
  EXPECT_EQ(seen, (std::vector<ScriptValue>{0.5, -1.0}));
  EXPECT_EQ(engine_.clock().frame(), 1);
  EXPECT_EQ(out_.str(), "FAIL: 3: coins 5 / coins 3\n");

  out_.str("");
  EXPECT_EQ(Run("\nad close\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 2: no rewarded video is shown\n");

  // A built-in can be replaced too.
  EXPECT_TRUE(commands.SetHandler(
      "expect screen", [](ScriptRunner&, const ScriptCommand&) { return ScriptResult::Ok(); }));
  EXPECT_EQ(Run("expect screen Anything\n"), 0);
}

TEST_F(ScriptRunnerTest, MalformedScriptRunsNothing) {
  // The mistake is on the last line, yet neither the frames nor the dump before it run.
  EXPECT_EQ(Run("frames 3\ndump\nframes three\n"), 2);
  EXPECT_EQ(
      out_.str(),
      "error: line 3: frames: N must be a whole number from 0 to 2147483647, found \"three\"\n");
  EXPECT_EQ(engine_.clock().frame(), 0);
}

}  // namespace
}  // namespace vd
