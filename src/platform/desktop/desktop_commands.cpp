/*
 * Registers the playtest commands that act on a window. Each command pairs an argument description
 * with a small lambda that turns the parsed arguments into one Desktop call, and OnWindow wraps
 * that lambda into the handler the runner calls. The window is looked up each time a command runs,
 * so registering needs none.
 */
#include "platform/desktop/desktop_commands.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/desktop/desktop.h"
#include "platform/script/script_runner.h"

namespace vd {
namespace {

// The game controller's axes and buttons, by the names SDL gives them.
constexpr std::array<std::string_view, 6> kPadAxes = {"leftx",  "lefty",       "rightx",
                                                      "righty", "lefttrigger", "righttrigger"};
// clang-format off
constexpr std::array<std::string_view, 15> kPadButtons = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
// clang-format on

// "a, b or c".
std::string OneOf(std::span<const std::string_view> words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The separator goes before each word but the first, and the last one gets " or ": for a, b, c
    // the steps give "a", "a, b", "a, b or c". A single word stands alone and an empty list gives
    // an empty string.
    if (i > 0)
      out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

// A handler that runs `act` on the window, or reports the command unavailable without one. `act`
// returns whether the window did it, with the reason in `why` when not.
template <class Act>
ScriptCommands::Handler OnWindow(Act act) {
  // The handler holds its own copy of `act`, since it is called after OnWindow has returned.
  return [act](ScriptRunner& runner, const ScriptCommand& command) {
    Desktop* window = runner.Provided<Desktop>();
    if (window == nullptr)
      return ScriptResult::Unavailable(command);
    std::string why;
    // `why` starts empty, so a lambda that returns false has to have filled it, or the error line
    // ends after the colon.
    if (!act(*window, command, why))
      return ScriptResult::Error(command.name + ": " + why);
    return ScriptResult::Ok();
  };
}

}  // namespace

void RegisterDesktopScriptCommands(ScriptCommands& commands) {
  using Arg = ScriptArg;
  commands.Add(
      {"screenshot", {Arg::Rest("FILE")}, "(window only) what the window shows now, as a PNG"},
      OnWindow([](Desktop& window, const ScriptCommand& c, std::string& why) {
        // SaveScreenshot has no `why` to fill, so the reason is written before the call; on
        // success it is ignored.
        why = "cannot write " + c.text(0);
        return window.SaveScreenshot(c.text(0));
      }));
  commands.Add({"pad attach",
                {},
                "(window only) plug in a virtual game controller, read as a real one is (fails "
                "when a controller is already connected)"},
               OnWindow([](Desktop& window, const ScriptCommand&, std::string& why) {
                 return window.AttachVirtualController(why);
               }));
  commands.Add({"pad axis",
                {Arg::Choice("AXIS", kPadAxes), Arg::Axis("VALUE")},
                "(window only) move its leftx, lefty, rightx, righty (-1..1) or lefttrigger, "
                "righttrigger (0..1); kept until changed"},
               OnWindow([](Desktop& window, const ScriptCommand& c, std::string& why) {
                 return window.SetVirtualAxis(c.text(0), static_cast<float>(c.number(1)), why);
               }));
  // The help text is built from the same array that limits the argument, so a button added to
  // kPadButtons appears in both.
  commands.Add(
      {"pad button",
       {Arg::Choice("BUTTON", kPadButtons), Arg::Choice("down|up", {"down", "up"})},
       "(window only) hold or release its " + OneOf(kPadButtons) + "; seen at the next frame"},
      OnWindow([](Desktop& window, const ScriptCommand& c, std::string& why) {
        // The argument is a choice of two words, so a word other than "down" means release.
        return window.SetVirtualButton(c.text(0), c.text(1) == "down", why);
      }));
  commands.Add({"finger down",
                {Arg::Amount("X"), Arg::Amount("Y"), Arg::Count("ID").Optional()},
                "(window only) a finger (ID, default 0) touches the screen at X Y in window "
                "pixels from the top-left, or slides there when it is down; seen at the next "
                "frame"},
               OnWindow([](Desktop& window, const ScriptCommand& c, std::string& why) {
                 // The optional ID comes last, so the argument count tells whether it was given:
                 // "finger down 100 50" has two and means finger 0, "finger down 100 50 1" has
                 // three and means finger 1.
                 const int id = c.args.size() > 2 ? c.count(2) : 0;
                 return window.FingerDown(id, static_cast<float>(c.number(0)),
                                          static_cast<float>(c.number(1)), why);
               }));
  commands.Add({"finger up",
                {Arg::Count("ID").Optional()},
                "(window only) that finger (default 0) lifts where it is"},
               OnWindow([](Desktop& window, const ScriptCommand& c, std::string& why) {
                 // Here the ID is the sole argument, at index 0. Its default matches the one of
                 // "finger down", so the two commands without an ID act on the same finger.
                 return window.FingerUp(c.args.size() > 0 ? c.count(0) : 0, why);
               }));
}

}  // namespace vd
