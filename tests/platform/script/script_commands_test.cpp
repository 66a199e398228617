// The command registry: the parser reads its shapes, the runner its handlers, --help-script its
// help lines.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/script/script.h"
#include "platform/script/script_runner.h"
#include "support/fixture.h"

namespace vd {
namespace {

// A usage is padded to 30 characters before its help: `short N [PATH]` has 14 and gets 16 blanks.
// The family kind usage has exactly 30 and is followed by three blanks, while the one of long has
// 49 and pushes its help to the next line.
TEST(ScriptGrammar, HelpListsEachCommandWithItsHelpWrappedUnderColumn30) {
  ScriptGrammar grammar;
  grammar.Add({"short", {ScriptArg::Count("N"), ScriptArg::Word("PATH").Optional()}, "one line"});
  grammar.Add({"plain", {}, ""});
  // Shows up in the expected text as the empty line between plain and family kind.
  grammar.BeginSection();
  grammar.Add({"family kind",
               {ScriptArg::Word("A_LONGER_NAME"), ScriptArg::Rest("REST")},
               "a help of many words that runs past the width of the help texts and so goes on "
               "under the help column"});
  grammar.Add({"long",
               {ScriptArg::Choice("one|two|three|four|five|six",
                                  {"one", "two", "three", "four", "five", "six"}),
                ScriptArg::Word("SOMETHING_LONGER")},
               "below its usage"});
  EXPECT_EQ(grammar.Help(),
            "short N [PATH]                one line\n"
            "plain\n"
            "\n"
            "family kind A_LONGER_NAME REST   a help of many words that runs past the width of the "
            "help texts\n"
            "                              and so goes on under the help column\n"
            "long one|two|three|four|five|six SOMETHING_LONGER\n"
            "                              below its usage\n");
  for (const char* name : {"short", "plain", "family kind", "long"})
    EXPECT_TRUE(grammar.Knows(name)) << name;
  // A name of two words is known as a whole; its first word alone is not a command.
  EXPECT_FALSE(grammar.Knows("family"));
}

class ScriptCommandsTest : public test::EngineFixture {
 protected:
  std::ostringstream out_;
};

TEST_F(ScriptCommandsTest, AddingANameAgainKeepsItsPlaceWithTheNewShapeAndHandler) {
  ScriptCommands commands;
  // Taken before Add, so that the order can be compared with what it was.
  const auto names = commands.grammar().Names();
  int ran = 0;
  commands.Add({"wait", {ScriptArg::Word("WHEN")}, "waits for WHEN"},
               [&ran](ScriptRunner&, const ScriptCommand& c) {
                 // A wrong argument adds 100, so a final 1 proves both the argument and a single
                 // call.
                 ran += c.text(0) == "later" ? 1 : 100;
                 return ScriptResult::Ok();
               });
  EXPECT_EQ(commands.grammar().Names(), names);
  EXPECT_EQ(commands.grammar().Find("wait")->help, "waits for WHEN");

  ScriptRunner runner(engine_, out_, commands);
  EXPECT_EQ(runner.RunText("wait later\n"), 0) << out_.str();
  EXPECT_EQ(ran, 1);
  // The new handler runs no frames, so a count of 0 shows that the one it replaced did not run as
  // well.
  EXPECT_EQ(engine_.clock().frame(), 0);
}

TEST_F(ScriptCommandsTest, ACommandWithoutHandlerParsesAndStopsTheRun) {
  ScriptCommands commands;
  commands.Add({"beep", {ScriptArg::Count("N")}, "beeps N times"}, {});
  ScriptRunner runner(engine_, out_, commands);
  EXPECT_EQ(runner.RunText("frames 1\nbeep x\n"), 2);
  EXPECT_EQ(out_.str(),
            "error: line 2: beep: N must be a whole number from 0 to 2147483647, "
            "found \"x\"\n");
  EXPECT_EQ(engine_.clock().frame(), 0);

  out_.str("");
  EXPECT_EQ(runner.RunText("frames 1\nbeep 2\nframes 1\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 2: beep is not available in this build\n");
  EXPECT_EQ(engine_.clock().frame(), 1);
}

// A command working on an object the runner is given, as the window's commands do.
struct Bell {
  int rung = 0;
};

TEST_F(ScriptCommandsTest, ProvidedObjectsReachTheirCommands) {
  ScriptCommands commands;
  commands.Add({"ring", {}, "rings the bell"}, [](ScriptRunner& r, const ScriptCommand& c) {
    // The object is looked up by its type and is null until Provide has been called, so the
    // handler has to check before using it.
    Bell* bell = r.Provided<Bell>();
    if (bell == nullptr)
      return ScriptResult::Unavailable(c);
    ++bell->rung;
    return ScriptResult::Ok();
  });
  ScriptRunner runner(engine_, out_, commands);
  EXPECT_EQ(runner.RunText("ring\n"), 2);
  EXPECT_EQ(out_.str(), "error: line 1: ring is not available in this build\n");
  Bell bell;
  runner.Provide(&bell);
  EXPECT_EQ(runner.RunText("ring\nring\n"), 0);
  EXPECT_EQ(bell.rung, 2);
}

}  // namespace
}  // namespace vd
