// The parser over the game's whole command list: every command's shape, and the errors of
// malformed lines.
#include "platform/script/script.h"

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vorlan-drive/script_commands.h"

namespace vd {
namespace {

// The list is built on the first call and then shared by the tests of this file, which only read
// it. The reference stays good until the program ends.
const ScriptCommands& Commands() {
  static const ScriptCommands commands = vorlan::GameScriptCommands();
  return commands;
}

// Several tests pass a temporary string and read the result after it is gone, so a ParsedScript
// must own its names, texts and messages and hold no views into `text`.
ParsedScript Parse(std::string_view text) {
  return Commands().Parse(text);
}

// Asks for a whole command name. A two-word command goes in as one string with a single space, as
// "expect coins"; its first word alone is not a command.
bool Knows(std::string_view name) {
  return Commands().grammar().Knows(name);
}

using Args = std::vector<ScriptValue>;

// A line that must parse, alone, to exactly one command. A new command in the game's list needs at
// least one entry in the table below, or EveryKnownCommandHasAGoodLine fails.
struct GoodLine {
  // Written without a line break, since a second line would change the count of commands. A
  // carriage return at the end is allowed, as in "frames 12\r", and is dropped.
  std::string line;
  // The full name as the grammar lists it, both words for a command such as "ad ready"; the second
  // word is then not among the arguments.
  std::string name;
  // Values in the order of the line: counts as whole numbers, measures as doubles even when
  // written without a point ("wait 2" gives 2.0), the rest as text with its quotes removed. A date
  // becomes its days since 1970-01-01, so 1969-12-31 is -1. Optional arguments left out are
  // absent, not filled in: "drive 1 -0.5" has two values, not four.
  Args args;
};

// One line each: what it parses to.
const GoodLine kGoodLines[] = {
    {"frames 10", "frames", {10}},
    {"frames 0", "frames", {0}},
    {"frames 5184000", "frames", {5184000}},
    {"   frames\t 3   ", "frames", {3}},
    {"frames 12\r", "frames", {12}},
    {"wait 0.5", "wait", {0.5}},
    {"wait 2", "wait", {2.0}},
    {"click /Canvas/Menu/PlayButton", "click", {"/Canvas/Menu/PlayButton"}},
    {"click PlayButton", "click", {"PlayButton"}},
    {R"(click "/Mode 1/lock status")", "click", {"/Mode 1/lock status"}},
    {R"(click "say \"hi\" \\ bye")", "click", {R"(say "hi" \ bye)"}},
    {R"(click back\slash)", "click", {R"(back\slash)"}},
    {"call /A Probe.Add 5", "call", {"/A", "Probe.Add", "5"}},
    {"call /A Probe.Reset", "call", {"/A", "Probe.Reset"}},
    {"call /A Probe.Reset   ", "call", {"/A", "Probe.Reset"}},
    {"call /A Label.SetText   hello   world  ", "call", {"/A", "Label.SetText", "hello   world"}},
    {R"(call /A Label.SetText "  padded  ")", "call", {"/A", "Label.SetText", "  padded  "}},
    {R"(call /A Label.SetText "")", "call", {"/A", "Label.SetText", ""}},
    {R"(call /A Label.SetText say "hi" now)", "call", {"/A", "Label.SetText", R"(say "hi" now)"}},
    {R"(call "/Mode 1" Ns.Type.Op x)", "call", {"/Mode 1", "Ns.Type.Op", "x"}},
    {"key down Escape", "key", {"down", "Escape"}},
    {"key up LeftShift", "key", {"up", "LeftShift"}},
    {"drive 1 -0.5", "drive", {1.0, -0.5}},
    {"drive -1 1 0.25", "drive", {-1.0, 1.0, 0.25}},
    {"drive 0.5 -0.250007629 0 1", "drive", {0.5, -0.250007629, 0.0, 1.0}},
    {"finger seen", "finger seen", {}},
    {"touch /Track/Finish", "touch", {"/Track/Finish"}},
    {"leave Finish", "leave", {"Finish"}},
    {"autodrive", "autodrive", {}},
    {"autodrive 30", "autodrive", {30.0}},
    {"autodrive-next 12", "autodrive-next", {12.0}},
    {"ad ready rewarded second yes", "ad ready", {"rewarded", "second", "yes"}},
    {"ad ready interstitial default no", "ad ready", {"interstitial", "default", "no"}},
    {"ad complete", "ad complete", {}},
    {"ad close", "ad close", {}},
    {"daily claim 3", "daily claim", {3}},
    {"daily date 2026-03-01", "daily date", {20513}},
    {"daily date 2024-02-29", "daily date", {19782}},
    {"daily date 1969-12-31", "daily date", {-1}},
    {"time-scale 0", "time-scale", {0.0}},
    {"time-scale 1e1", "time-scale", {10.0}},
    {"time-scale 100", "time-scale", {100.0}},
    {"wait 86400", "wait", {86400.0}},
    {"expect screen Menu", "expect screen", {"Menu"}},
    {"expect shown /Canvas/Menu", "expect shown", {"/Canvas/Menu"}},
    {"expect hidden Menu", "expect hidden", {"Menu"}},
    {"expect text /Canvas/Coins 1 250 coins ", "expect text", {"/Canvas/Coins", "1 250 coins"}},
    {R"(expect text /Canvas/Coins " 250 ")", "expect text", {"/Canvas/Coins", " 250 "}},
    {"expect log Saved progress #2", "expect log", {"Saved progress #2"}},
    {"expect coins 250", "expect coins", {250}},
    {"dump", "dump", {}},
    {"screenshot shots/menu 1.png", "screenshot", {"shots/menu 1.png"}},
    {"pad attach", "pad attach", {}},
    {"pad axis leftx -0.5", "pad axis", {"leftx", -0.5}},
    {"pad axis righttrigger 1", "pad axis", {"righttrigger", 1.0}},
    {"pad button dpdown down", "pad button", {"dpdown", "down"}},
    {"finger down 1160 550", "finger down", {1160.0, 550.0}},
    {"finger down 120.5 570 2", "finger down", {120.5, 570.0, 2}},
    {"finger up", "finger up", {}},
    {"finger up 2", "finger up", {2}},
};

// Each entry is parsed as a script of its own, which is why the expected line number is 1 for all
// of them.
TEST(ScriptParse, EachCommandShape) {
  for (const GoodLine& good : kGoodLines) {
    SCOPED_TRACE(good.line);
    const ParsedScript parsed = Parse(good.line);
    // The message is read only when the assertion fails, which is just when `error` is set.
    // Stopping here also keeps the code below from indexing an empty list.
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;
    ASSERT_EQ(parsed.commands.size(), 1u);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    EXPECT_EQ(parsed.commands[0], (ScriptCommand{1, good.name, good.args}));
  }
}

// Walks the grammar rather than the table, so a command added to the game without an example line
// is caught here.
TEST(ScriptParse, EveryKnownCommandHasAGoodLine) {
  for (const std::string& name : Commands().grammar().Names()) {
    bool covered = false;
    for (const GoodLine& good : kGoodLines)
      covered = covered || good.name == name;
    // An expectation, not an assertion, so one run names every command that lacks a line.
    EXPECT_TRUE(covered) << name;
  }
  EXPECT_TRUE(Knows("expect coins"));
  // "expect" only opens a group of commands. The parser still answers it with its own message, the
  // list of words that may follow, but it must not count as a command.
  EXPECT_FALSE(Knows("expect"));
  EXPECT_FALSE(Knows("fly"));
}

// A `#` starts a comment only as the first character of a line after blanks; further on it belongs
// to the text, as the last line shows. That line also has no line break at its end and must still
// be read.
TEST(ScriptParse, SkipsBlankAndCommentLinesAndKeepsLineNumbers) {
  const ParsedScript parsed = Parse(
      "# a playtest\n"
      "frames 1\n"
      "\n"
      "   # indented comment\r\n"
      "\t\n"
      "dump\r\n"
      "expect log # is text here");
  ASSERT_TRUE(parsed.ok()) << parsed.error->message;
  ASSERT_EQ(parsed.commands.size(), 3u);
  EXPECT_EQ(parsed.commands[0].line, 2);
  EXPECT_EQ(parsed.commands[1].line, 6);
  EXPECT_EQ(parsed.commands[2], (ScriptCommand{7, "expect log", {"# is text here"}}));
  // A script with nothing to do is valid: no error and no commands.
  EXPECT_TRUE(Parse("").ok());
  EXPECT_TRUE(Parse("\n\n# only comments\n").commands.empty());
}

// A line that must be refused, with the exact words of the refusal. The comparison is of whole
// strings, so a change of wording in the parser has to be made here too.
struct BadLine {
  // Must hold no line break: the test puts it fifth in a script and expects the error there.
  std::string line;
  std::string message;  // the whole message
};

// The entries also fix which check speaks first. 2147483648 does not fit the whole-number range
// and gets that message; 2147483647 fits and gets the limit of 5184000, which is 86400 seconds of
// 60 frames. In the same way "inf" is refused as no number, while 1e308 is a number that is over
// the limit. The expected texts are mostly raw strings, so `\x1b` there is four visible
// characters, not one byte.
const BadLine kBadLines[] = {
    {"jump 3", R"(unknown command "jump")"},
    {"Frames 3", R"(unknown command "Frames")"},
    {"expect", "expect needs one of screen, shown, hidden, text, log, coins"},
    {"expect colour red",
     R"(unknown command "expect colour" (expect takes screen, shown, hidden, text, log, coins))"},
    {"ad", "ad needs one of ready, complete, close"},
    {"daily", "daily needs one of claim, date"},
    {"frames", "frames: missing N"},
    {"finger down 10", "finger down: missing Y"},
    {"finger down -1 5", R"(finger down: X must be a number of 0 or more, found "-1")"},
    {"finger up 1 2", R"(finger up: unexpected "2")"},
    {"frames 1 2", R"(frames: unexpected "2")"},
    {"frames 1 # note", R"(frames: unexpected "# note")"},
    {"frames -1", R"(frames: N must be a whole number from 0 to 2147483647, found "-1")"},
    {"frames 1.5", R"(frames: N must be a whole number from 0 to 2147483647, found "1.5")"},
    {"frames +1", R"(frames: N must be a whole number from 0 to 2147483647, found "+1")"},
    {"frames 2147483648",
     R"(frames: N must be a whole number from 0 to 2147483647, found "2147483648")"},
    {"frames 99999999999999999999999",
     R"(frames: N must be a whole number from 0 to 2147483647, found "99999999999999999999999")"},
    {"frames ten", R"(frames: N must be a whole number from 0 to 2147483647, found "ten")"},
    {"wait -1", R"(wait: S must be a number of 0 or more, found "-1")"},
    {"wait nan", R"(wait: S must be a number of 0 or more, found "nan")"},
    {"wait inf", R"(wait: S must be a number of 0 or more, found "inf")"},
    {"wait 1e999", R"(wait: S must be a number of 0 or more, found "1e999")"},
    {"wait 1s", R"(wait: S must be a number of 0 or more, found "1s")"},
    {"wait", "wait: missing S"},
    {"time-scale -0.5", R"(time-scale: X must be a number of 0 or more, found "-0.5")"},
    // Past these limits a run would never end, or game time would leave the numbers.
    {"time-scale 1e308", R"(time-scale: X must be at most 100, found "1e308")"},
    {"time-scale 100.5", R"(time-scale: X must be at most 100, found "100.5")"},
    {"time-scale inf", R"(time-scale: X must be a number of 0 or more, found "inf")"},
    {"frames 5184001",
     R"(frames: N must be at most 5184000 (a day of game time), found "5184001")"},
    {"frames 2147483647",
     R"(frames: N must be at most 5184000 (a day of game time), found "2147483647")"},
    {"wait 86400.5", R"(wait: S must be at most 86400 s (a day of game time), found "86400.5")"},
    {"autodrive 1e9", R"(autodrive: S must be at most 86400 s (a day of game time), found "1e9")"},
    // Control bytes are shown escaped, and a long word is cut.
    {"click /A \x1b[2J", R"(click: unexpected "\x1b[2J")"},
    {"dump " + std::string(300, 'x'), "dump: unexpected \"" + std::string(200, 'x') + "...\""},
    {"drive 1.5 0", R"(drive: THROTTLE must be a number from -1 to 1, found "1.5")"},
    {"drive 0 -2", R"(drive: STEER must be a number from -1 to 1, found "-2")"},
    {"drive 0 0 1.01", R"(drive: BRAKE must be a number from -1 to 1, found "1.01")"},
    {"drive 1", "drive: missing STEER"},
    {"drive 0 0 0 0 0", R"(drive: unexpected "0")"},
    {"drive 0 0 0 2", R"(drive: HANDBRAKE must be a number from -1 to 1, found "2")"},
    {"finger seen 1", R"(finger seen: unexpected "1")"},
    {"key press Escape", R"(key: down|up must be one of down, up, found "press")"},
    {"key down", "key: missing KEY"},
    {"ad ready banner default yes",
     R"(ad ready: interstitial|rewarded must be one of interstitial, rewarded, found "banner")"},
    {"ad ready rewarded fourth yes",
     R"(ad ready: default|second|third must be one of default, second, third, found "fourth")"},
    {"ad ready rewarded default maybe",
     R"(ad ready: yes|no must be one of yes, no, found "maybe")"},
    {"ad complete now", R"(ad complete: unexpected "now")"},
    {"autodrive 5 6", R"(autodrive: unexpected "6")"},
    {"daily claim", "daily claim: missing DAY"},
    {"daily claim -2",
     R"(daily claim: DAY must be a whole number from 0 to 2147483647, found "-2")"},
    {"daily date", "daily date: missing YYYY-MM-DD"},
    {"daily date 2026-02-29",
     R"(daily date: YYYY-MM-DD must be a date written YYYY-MM-DD, found "2026-02-29")"},
    {"daily date 2026-3-01",
     R"(daily date: YYYY-MM-DD must be a date written YYYY-MM-DD, found "2026-3-01")"},
    {"daily date 0000-01-01",
     R"(daily date: YYYY-MM-DD must be a date written YYYY-MM-DD, found "0000-01-01")"},
    {"call /A", "call: missing COMPONENT.OPERATION"},
    {"call /A Probe",
     R"(call: COMPONENT.OPERATION must be written COMPONENT.OPERATION, found "Probe")"},
    {"call /A .Add",
     R"(call: COMPONENT.OPERATION must be written COMPONENT.OPERATION, found ".Add")"},
    {"call /A Probe.",
     R"(call: COMPONENT.OPERATION must be written COMPONENT.OPERATION, found "Probe.")"},
    {"click", "click: missing PATH"},
    {"click /A /B", R"(click: unexpected "/B")"},
    {"dump now", R"(dump: unexpected "now")"},
    {"expect text /A", "expect text: missing TEXT"},
    {"expect log", "expect log: missing TEXT"},
    {"expect screen", "expect screen: missing NAME"},
    {R"(click "/A B)", "click: unterminated quote"},
    {R"("frames 1)", "unterminated quote"},
    {R"(click "/A"B)", "click: expected a space after the closing quote"},
    {R"(click /A"B")", "click: a quote inside a word (quote the whole word)"},
    {R"(click "a\nb")", R"(click: a backslash in quotes must be followed by " or \)"},
    {R"(click "abc\)", R"(click: a backslash in quotes must be followed by " or \)"},
    {R"(expect text /A "hi" there)", "expect text: text after the closing quote: there"},
    {R"(expect log "unterminated)", "expect log: unterminated quote"},
};

TEST(ScriptParse, AByteOrderMarkIsNotPartOfTheFirstLine) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows: joined, the `f` of "frames" would become part of `\xBF`.
  const ParsedScript parsed = Parse(
      "\xEF\xBB\xBF"
      "frames 2\ndump\n");
  // With the mark left in, the first word would not be "frames" and the line would be refused as
  // an unknown command.
  ASSERT_TRUE(parsed.ok()) << parsed.error->message;
  ASSERT_EQ(parsed.commands.size(), 2u);
  EXPECT_EQ(parsed.commands[0], (ScriptCommand{1, "frames", {2}}));
  // Only at the very start: later it is part of the text, and the line is refused.
  EXPECT_FALSE(Parse("dump\n\xEF\xBB\xBF"
                     "frames 2\n")
                   .ok());
}

TEST(ScriptParse, MalformedLinesNameTheirLine) {
  // Each bad line comes after good, blank and comment lines, so the number is really counted.
  const std::string before = "frames 1\n\n  # comment\r\ndump\n";
  // `before` holds four lines, so the bad line is the fifth. The good line after it checks that
  // parsing on does not replace or clear the error.
  for (const BadLine& bad : kBadLines) {
    SCOPED_TRACE(bad.line);
    const ParsedScript parsed = Parse(before + bad.line + "\nframes 2\n");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(*parsed.error, (ScriptError{5, bad.message}));
    // The two good commands before the bad line are not handed out either. A caller gets the whole
    // script or nothing, so it cannot run half of one.
    EXPECT_TRUE(parsed.commands.empty());
  }
}

// A mistyped command names the nearest known one beside the error; a word far from all does not.
TEST(ScriptParse, AMistypedCommandSuggestsTheNearestOne) {
  // A suggestion is made for an unknown name only: "frames x" has a known name and a bad argument,
  // so it gets none. Letter case does not count, and two swapped neighbours are still near, as in
  // "frmaes". With a mistyped first word just that word is suggested ("expect"); with a mistyped
  // second word the full name is ("expect text").
  const std::pair<std::string, std::string> cases[] = {
      {"clik /A", "click"},
      {"Frames 3", "frames"},
      {"frmaes 3", "frames"},
      {"jump 3", "dump"},
      {"expcet screen Menu", "expect"},
      {"expect txt /A x", "expect text"},
      {"daily clam 2", "daily claim"},
      {"fly away", ""},
      {"expect colour red", ""},
      {"frames x", ""},
  };
  for (const auto& [line, suggestion] : cases) {
    SCOPED_TRACE(line);
    const ParsedScript parsed = Parse("dump\n" + line + "\n");
    ASSERT_FALSE(parsed.ok());
    // No suggestion is an empty string, not a missing value.
    EXPECT_EQ(parsed.suggestion, suggestion);
    // ErrorText adds the suggestion in brackets after the message. `message` itself stays without
    // it, so the table of bad lines can compare it whole.
    EXPECT_EQ(parsed.ErrorText(),
              suggestion.empty() ? parsed.error->message
                                 : parsed.error->message + " (did you mean " + suggestion + "?)");
  }
}

// Tests the search by itself, on names that are not script commands. The distance allowed depends
// on the length: "kez" is one letter from "key" and is matched, while "k" lacks two of three
// letters and is not. A name typed exactly right gives nothing, as there is nothing to correct.
TEST(NearestName, OnlyASlipOfTheHandAway) {
  const std::vector<std::string> names = {"--headless", "--help", "--script", "--seed", "key"};
  const std::pair<std::string, std::string> cases[] = {
      {"--headles", "--headless"},
      {"--HEADLESS", "--headless"},
      {"--scirpt", "--script"},
      {"--sed", "--seed"},
      {"--hlep", "--help"},
      {"kez", "key"},
      {"--bogus", ""},
      {"fly", ""},
      {"k", ""},
      {"--script", ""},
  };
  for (const auto& [typed, nearest] : cases) {
    SCOPED_TRACE(typed);
    // `value_or` lets the table write "no near name" as an empty string.
    EXPECT_EQ(NearestName(typed, names).value_or(""), nearest);
  }
}

// Text as it may come from a script, and the form in which it is shown in messages.
struct PrintableCase {
  // Raw bytes, not always valid UTF-8.
  std::string text;
  // Escapes here are visible characters: a backslash, an `x` and two hex digits for each byte.
  std::string shown;
};

// Valid UTF-8 passes unchanged, whatever the length of its characters. Bytes that form no valid
// character are escaped one by one, so a broken sequence of three bytes gives three escapes. A tab
// is a control character too and comes out as `\x09`.
TEST(Printable, ControlAndNonUtf8BytesAreEscapedAndLongTextCut) {
  // In the last case the first two-byte character is number kQuoteLimit and is kept whole; the
  // second is one too many and becomes the dots. Some literals are split in two because the next
  // letter or digit would otherwise be read as part of the hex escape.
  const PrintableCase cases[] = {
      {"plain /Canvas/Title", "plain /Canvas/Title"},
      {"caf\xc3\xa9 \xf0\x9f\x9a\x97 \xe2\x82\xac", "caf\xc3\xa9 \xf0\x9f\x9a\x97 \xe2\x82\xac"},
      {"\x1b[2J\x07\x7f\ttab", R"(\x1b[2J\x07\x7f\x09tab)"},
      // Latin-1, a lone continuation byte, overlong forms, a surrogate, past U+10FFFF, a cut
      // sequence at the end.
      {"caf\xe9", R"(caf\xe9)"},
      {"a\x80"
       "b",
       R"(a\x80b)"},
      {"\xc0\xaf\xe0\x80\xaf", R"(\xc0\xaf\xe0\x80\xaf)"},
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},
      {"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
      {"ok\xe2\x82", R"(ok\xe2\x82)"},
      // A C1 control character (the one-byte CSI of some terminals) is a control too.
      {"\xc2\x9b"
       "2J",
       R"(\xc2\x9b2J)"},
      {std::string(kQuoteLimit, 'x'), std::string(kQuoteLimit, 'x')},
      {std::string(kQuoteLimit + 1, 'x'), std::string(kQuoteLimit, 'x') + "..."},
      // Characters, not bytes, are counted: a cut never splits one.
      {std::string(kQuoteLimit - 1, 'x') + "\xc3\xa9\xc3\xa9",
       std::string(kQuoteLimit - 1, 'x') + "\xc3\xa9..."},
  };
  for (const PrintableCase& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
  // The three extra bytes are the dots. Here each character is one byte, so the size in bytes can
  // be compared with the limit.
  EXPECT_EQ(Printable(std::string(10'000'000, 'x')).size(), kQuoteLimit + 3);
}

TEST(ScriptParse, ReportsTheFirstMalformedLine) {
  const ParsedScript parsed = Parse("frames 1\nframes x\njump\n");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error->line, 2);
}

// Scrambled scripts either parse or name a line that exists; nothing in between (and nothing the
// sanitizers object to).
TEST(ScriptParse, ScrambledScriptsParseOrNameARealLine) {
  // A valid script with quotes, free text, signed numbers, two-word commands and a comment, so
  // that a small edit can hit many branches of the parser.
  const std::string seed_script =
      "frames 10\nclick \"/Mode 1/lock status\"\ncall /A Probe.Add 5\nexpect text /A \" x \"\n"
      "drive 1 -1 0\nad ready rewarded third no\n# note\nwait 0.5\n";
  // Mostly characters with a meaning to the parser: blanks, quotes, the backslash, the comment
  // sign, parts of numbers and both line-break characters.
  const std::string alphabet = " \t\"\\#.-01e/\r\nxN";
  // The seed is fixed and the generator's raw output is used, which the C++ standard defines
  // exactly, so a script that fails comes up again in every run.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string script = seed_script;
    // One to four edits, each made on the result of the one before.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The range includes the position just past the end, where a character can be appended.
      const std::size_t at = random() % (script.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      // Past the end there is nothing to replace, so that position goes to the insertion below;
      // writing through the index there would be undefined.
      if (random() % 2 == 0 && at < script.size()) {
        script[at] = c;
      } else {
        script.insert(at, 1, c);
      }
    }
    const ParsedScript parsed = Parse(script);
    // Counted after the edits, since they can add or remove line breaks. It starts at 1 because
    // the text after the last break is a line as well, even when empty; a carriage return alone
    // does not count.
    int lines = 1;
    for (char c : script)
      lines += c == '\n' ? 1 : 0;
    if (parsed.ok()) {
      for (const ScriptCommand& command : parsed.commands) {
        // Parsed names must be in the grammar's own form, however the blanks between two words
        // were scrambled.
        ASSERT_TRUE(Knows(command.name)) << script;
        ASSERT_GE(command.line, 1) << script;
        ASSERT_LE(command.line, lines) << script;
      }
    } else {
      // Line numbers start at 1, so an error left at 0 fails here.
      ASSERT_GE(parsed.error->line, 1) << script;
      ASSERT_LE(parsed.error->line, lines) << script;
      ASSERT_FALSE(parsed.error->message.empty()) << script;
    }
  }
}

}  // namespace
}  // namespace vd
