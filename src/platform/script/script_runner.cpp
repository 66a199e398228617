/*
 * Plays parsed playtest commands against an engine and turns their outcome into an exit code.
 * ScriptCommands pairs a grammar, which checks a line's words and arguments, with a map of
 * handlers; Run looks up each command's handler by name and stops at the first Fail or Error.
 * Handlers that act on the game queue their input or operation first and then run a frame through
 * ScriptRunner::RunFrames, so its effect is there for the next command. Expectation handlers only
 * read state and run no frame. The dump line is built from its own ordered list of providers.
 */
#include "platform/script/script_runner.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/core/engine.h"
#include "platform/core/parse_number.h"
#include "platform/core/reflection.h"
#include "platform/ui/input.h"
#include "platform/ui/player_input.h"
#include "platform/ui/ui.h"

namespace vd {
namespace {

using Json = nlohmann::ordered_json;

// Used both to register the command and in WatchLog to pick out its texts; if the two names
// differed, the texts would no longer be watched from the start.
constexpr std::string_view kExpectLog = "expect log";

// Texts in FAIL lines are quoted, so an empty or odd text is visible, with \" and \\ inside;
// the line shows their control bytes and bytes that are not UTF-8 as \xNN (Printable).
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + '"';
}

std::string NoObject(const std::string& path) {
  return "no object at " + path;
}

// --- frames and time ---

ScriptResult Frames(ScriptRunner& runner, const ScriptCommand& command) {
  runner.RunFrames(command.count(0));
  return ScriptResult::Ok();
}

ScriptResult WaitReal(ScriptRunner& runner, const ScriptCommand& command) {
  const double seconds = command.number(0);
  // The tolerance keeps 0.5 s at 60 Hz at 30 frames although 1/60 is not exact.
  const double frames = std::ceil(seconds / runner.engine().clock().frame_duration() - 1e-9);
  // Converting a double beyond the range of int is undefined, so the limit is tested first. The
  // negated form also refuses NaN, for which every comparison is false.
  if (!(frames <= static_cast<double>(INT_MAX))) {
    return ScriptResult::Error("wait: " + std::to_string(seconds) + " s is too long to run");
  }
  // A part of a frame counts as a whole one: at 60 Hz, 0.51 s is 30.6 frames and runs 31.
  runner.RunFrames(static_cast<int>(std::max(frames, 0.0)));
  return ScriptResult::Ok();
}

ScriptResult TimeScale(ScriptRunner& runner, const ScriptCommand& command) {
  // The grammar has already limited the number, but the clock has the last word, and its refusal
  // ends the run with exit code 2.
  if (!runner.engine().clock().SetTimeScale(command.number(0))) {
    return ScriptResult::Error("time-scale: the clock refused " +
                               std::to_string(command.number(0)));
  }
  return ScriptResult::Ok();
}

// --- input ---

ScriptResult Click(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& path = command.text(0);
  Engine& engine = runner.engine();
  // A missing object or button is a failed expectation about the game (exit code 1), not a script
  // that cannot run (exit code 2).
  SceneObject* object = engine.FindPath(path);
  if (object == nullptr)
    return ScriptResult::Fail("a button at " + path, NoObject(path));
  Button* button = object->Get<Button>();
  if (button == nullptr)
    return ScriptResult::Fail("a button at " + path, "no Button on " + path);

  // Shared, because a press that never ran must not point at this frame of the stack.
  auto fired = std::make_shared<bool>(false);
  // The press is handed over before the frame runs, and `fired` is read only after it, once the
  // callback has had its chance.
  engine.Service<PlayerInput>().Press(*button, [fired](bool did) { *fired = did; });
  runner.RunFrames(1);
  // A press without effect is only a warning and the script goes on; a script that depends on it
  // needs an expectation afterwards.
  if (!*fired) {
    Log::Warning("click " + path + " did nothing: the button is hidden or not interactable");
  }
  return ScriptResult::Ok();
}

ScriptResult KeyCommand(ScriptRunner& runner, const ScriptCommand& command) {
  const bool down = command.text(0) == "down";
  constexpr auto names = EnumMemberNames(Key::Escape);
  const auto it = std::find(names.begin(), names.end(), command.text(1));
  // The grammar offers the same list of names, but commands can also reach Run without being
  // parsed. This test keeps the cast below from using the end position as a key.
  if (it == names.end())
    return ScriptResult::Error("key: unknown key " + command.text(1));
  // The position in the list becomes the enum value, so the enumerators have to count up from zero
  // in the order of the names.
  const auto key = static_cast<Key>(it - names.begin());
  runner.engine().Service<PlayerInput>().SetKey(key, down);
  runner.RunFrames(1);
  return ScriptResult::Ok();
}

ScriptResult TouchSeen(ScriptRunner& runner, const ScriptCommand&) {
  runner.engine().Service<PlayerInput>().SeeTouch();
  runner.RunFrames(1);
  return ScriptResult::Ok();
}

// The argument of `call`, as the operation takes it, or the FAIL it makes.
std::variant<HookArg, ScriptResult> CallArgument(Engine& engine, const ScriptCommand& command,
                                                 ArgKind kind) {
  const std::string& member = command.text(1);
  const bool given = command.args.size() > 2;
  const bool vowel = kind == ArgKind::Int || kind == ArgKind::Object;
  // Built up front because every Fail below shares it; for an Int operation it ends in "with an
  // Int argument".
  const std::string expected =
      member + " with " +
      (kind == ArgKind::None
           ? std::string("no argument")
           : (vowel ? "an " : "a ") + std::string(EnumName(kind)) + " argument");
  if (kind == ArgKind::None) {
    if (given)
      return ScriptResult::Fail(expected, "argument " + Quoted(command.text(2)));
    return HookArg{};
  }
  if (!given)
    return ScriptResult::Fail(expected, "no argument");
  const std::string& text = command.text(2);
  const auto bad = [&] { return ScriptResult::Fail(expected, "argument " + Quoted(text)); };
  switch (kind) {
    case ArgKind::Int:
      if (auto value = ParseWhole<int>(text))
        return HookArg(*value);
      return bad();
    case ArgKind::Float:
      // Infinity and NaN are refused even if they parse as floats.
      if (auto value = ParseWhole<float>(text); value && std::isfinite(*value)) {
        return HookArg(*value);
      }
      return bad();
    case ArgKind::Bool:
      // Only these two words count; 1, 0 or True fail.
      if (text == "true" || text == "false")
        return HookArg(text == "true");
      return bad();
    case ArgKind::String:
      return HookArg(text);
    case ArgKind::Object:
      // The argument carries a ref instead of the pointer, since the operation runs later, when
      // the target may be gone.
      if (SceneObject* target = engine.FindPath(text))
        return HookArg(target->ref());
      return ScriptResult::Fail(expected, NoObject(text));
    case ArgKind::None:
      // Already answered before the switch; listed so that every kind has a case.
      break;
  }
  return bad();
}

// Works in two steps: object, component, operation and argument are checked at once, so a mistake
// gives a Fail that lists what exists, and then the call is posted and one frame is run for it.
ScriptResult Call(ScriptRunner& runner, const ScriptCommand& command) {
  Engine& engine = runner.engine();
  const std::string& path = command.text(0);
  const std::string& member = command.text(1);
  // The last dot separates the two parts, so "AudioSource.PauseAll" gives the type AudioSource and
  // the operation PauseAll, and a type name may itself contain dots.
  const auto dot = member.rfind('.');
  const std::string type_name = member.substr(0, dot);
  const std::string op_name = member.substr(dot + 1);

  SceneObject* object = engine.FindPath(path);
  if (object == nullptr)
    return ScriptResult::Fail("an object at " + path, NoObject(path));
  // As in an authored hook, "SceneObject" names the object itself (SetShown, Destroy).
  const bool on_object = type_name == "SceneObject";
  Component* component = on_object ? nullptr : object->GetByTypeName(type_name);
  if (!on_object && component == nullptr) {
    std::string found;
    for (const auto& c : object->components()) {
      // Components that are no longer alive are left out of the list of what the object has.
      if (!c->alive())
        continue;
      found += (found.empty() ? "" : ", ") + c->type().name;
    }
    return ScriptResult::Fail(type_name + " on " + path,
                              found.empty() ? "no components" : "components " + found);
  }
  const TypeInfo& type = on_object ? TypeOf<SceneObject>() : component->type();
  const OpInfo* op = type.FindOp(op_name, command.args.size() > 2);
  if (op == nullptr) {
    std::string found;
    for (const OpInfo& o : type.ops)
      found += (found.empty() ? "" : ", ") + o.name;
    return ScriptResult::Fail("an operation " + member,
                              found.empty() ? "no operations" : "operations " + found);
  }
  // The argument is converted only now because its kind comes from the operation just found.
  auto arg = CallArgument(engine, command, op->arg);
  if (auto* fail = std::get_if<ScriptResult>(&arg))
    return std::move(*fail);

  auto value = std::get<HookArg>(std::move(arg));
  if (on_object) {
    // The closure holds a ref and copies of the names, no raw pointers: the object may be
    // destroyed before it runs and this function's locals may be gone.
    engine.Post([target = object->ref(), op_name, value = std::move(value), member] {
      SceneObject* o = target.get();
      const OpInfo* found = TypeOf<SceneObject>().FindOp(op_name);
      // By now the command can no longer fail, so a lost target or a refused call shows up as an
      // error in the log while the script continues.
      if (o == nullptr || found == nullptr || !found->call(o, value))
        Log::Error("call " + member + " could not run");
    });
  } else {
    // The component has a ref of its own, so the call is also dropped with a log line when only
    // the component has gone.
    engine.Post([target = component->ref(), op_name, value = std::move(value), member] {
      Component* c = target.get();
      if (c == nullptr || !c->type().Call(*c, op_name, value)) {
        Log::Error("call " + member + " could not run");
      }
    });
  }
  // Gives the posted call a frame to run in, so that an expectation on the next line sees its
  // effect.
  runner.RunFrames(1);
  return ScriptResult::Ok();
}

// --- expectations ---

ScriptResult ExpectScreen(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& want = command.text(0);
  const std::string& have = runner.engine().screen_name();
  if (have == want)
    return ScriptResult::Ok();
  return ScriptResult::Fail("screen " + want, have.empty() ? "no screen" : "screen " + have);
}

// Why an object is not shown: itself, or the nearest ancestor that is hidden.
std::string HiddenText(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (!o->shown_self()) {
      return o == &object ? object.path() + " hidden" : object.path() + " hidden by " + o->path();
    }
  }
  // Reached when no object up the chain is switched off itself; the text then names no cause.
  return object.path() + " hidden";
}

ScriptResult ExpectShown(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& path = command.text(0);
  const std::string expected = path + " shown";
  SceneObject* object = runner.engine().FindPath(path);
  if (object == nullptr)
    return ScriptResult::Fail(expected, NoObject(path));
  if (object->shown())
    return ScriptResult::Ok();
  return ScriptResult::Fail(expected, HiddenText(*object));
}

ScriptResult ExpectHidden(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& path = command.text(0);
  const std::string expected = path + " hidden";
  SceneObject* object = runner.engine().FindPath(path);
  // An absent object does not count as hidden, so a mistyped path cannot make the expectation
  // pass.
  if (object == nullptr)
    return ScriptResult::Fail(expected, NoObject(path));
  if (!object->shown())
    return ScriptResult::Ok();
  return ScriptResult::Fail(expected, object->path() + " shown");
}

ScriptResult ExpectText(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& path = command.text(0);
  const std::string& want = command.text(1);
  const std::string expected = "text " + Quoted(want) + " at " + path;
  SceneObject* object = runner.engine().FindPath(path);
  if (object == nullptr)
    return ScriptResult::Fail(expected, NoObject(path));
  const TextLabel* label = object->Get<TextLabel>();
  if (label == nullptr)
    return ScriptResult::Fail(expected, "no TextLabel on " + path);
  // The comparison is exact, with case and spaces; the quotes in the FAIL line make a stray space
  // visible.
  if (label->text == want)
    return ScriptResult::Ok();
  return ScriptResult::Fail(expected, "text " + Quoted(label->text));
}

ScriptResult ExpectLog(ScriptRunner& runner, const ScriptCommand& command) {
  const std::string& want = command.text(0);
  // Run has registered this text before its first command, so a match counts even if the line has
  // since dropped out of the kept window.
  if (runner.log().Seen(want))
    return ScriptResult::Ok();
  return ScriptResult::Fail("a log line containing " + Quoted(want),
                            "none in " + std::to_string(runner.log().written()) + " log lines");
}

ScriptResult DumpLine(ScriptRunner& runner, const ScriptCommand&) {
  // Written compactly so that each dump is a single line, and flushed so that it is out before the
  // next command runs. Invalid UTF-8 is replaced, where dump would otherwise throw.
  runner.out() << runner.Dump().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n'
               << std::flush;
  return ScriptResult::Ok();
}

}  // namespace

// The day limit of `frames`, in frames of 1/60 s.
constexpr double kDayFrames = kDaySeconds * 60.0;
// Faster than this the game cannot be watched or stepped meaningfully.
constexpr double kMostTimeScale = 100.0;

// Each Add gives the grammar a shape and the runner a handler under the same name. The limits
// passed to AtMost come with hand-written texts, so a change to kDayFrames or kMostTimeScale needs
// its text changed as well.
ScriptCommands::ScriptCommands() {
  using Arg = ScriptArg;
  Add({"frames",
       {Arg::Count("N").AtMost(kDayFrames, "5184000 (a day of game time)")},
       "run N frames (1/60 s each headless)"},
      Frames);
  Add({"wait", {Arg::Seconds("S")}, "run frames for S seconds of real time"}, WaitReal);
  Add({"click", {Arg::Word("PATH")}, "press the button at PATH as a player would (runs one frame)"},
      Click);
  Add({"call",
       {Arg::Word("PATH"), Arg::Member("COMPONENT.OPERATION"), Arg::Rest("ARG").Optional()},
       "invoke an operation as an authored hook would; SceneObject names the object "
       "(SceneObject.SetShown true|false, SceneObject.Destroy); AudioSource.PauseAll true|false "
       "is the global audio pause (every voice holds until false)"},
      Call);
  Add({"key",
       {Arg::Choice("down|up", {"down", "up"}), Arg::Choice("KEY", EnumMemberNames(Key::Escape))},
       "hold or release a key (Escape is the back key)"},
      KeyCommand);
  Add({"finger seen",
       {},
       "a touch screen is touched for the first time: the touch controls show from then on "
       "(runs one frame)"},
      TouchSeen);
  Add({"time-scale",
       {Arg::Amount("X").AtMost(kMostTimeScale, "100")},
       "as a pause control would (0 to 100)"},
      TimeScale);
  Add({"expect screen", {Arg::Word("NAME")}, "the loaded screen is NAME"}, ExpectScreen);
  Add({"expect shown", {Arg::Word("PATH")}, "the object at PATH is shown, and so are its parents"},
      ExpectShown);
  Add({"expect hidden", {Arg::Word("PATH")}, "the object at PATH is hidden, or one of its parents"},
      ExpectHidden);
  Add({"expect text",
       {Arg::Word("PATH"), Arg::Rest("TEXT")},
       "the text label at PATH reads TEXT exactly"},
      ExpectText);
  Add({std::string(kExpectLog),
       {Arg::Rest("TEXT")},
       "a log line written since the start contains TEXT"},
      ExpectLog);
  Add({"dump", {}, "one JSON line: screen, frame, times, time scale, audio pause"}, DumpLine);
  // Comes after the last core command, so a new core command belongs above it.
  grammar_.BeginSection();

  // The order of these calls is the order of the keys in the dump line; keys added later follow
  // them.
  AddDumpKey("screen", [](Engine& e) { return Json(e.screen_name()); });
  AddDumpKey("frame", [](Engine& e) { return Json(e.clock().frame()); });
  AddDumpKey("game_time", [](Engine& e) { return Json(e.clock().game_time()); });
  AddDumpKey("real_time", [](Engine& e) { return Json(e.clock().real_time()); });
  AddDumpKey("time_scale", [](Engine& e) { return Json(e.clock().time_scale()); });
  AddDumpKey("audio_paused", [](Engine& e) { return Json(e.audio_paused()); });
}

void ScriptCommands::Add(ScriptCommandShape shape, Handler handler) {
  // Has to come before the grammar takes the shape, because the move there may empty `shape.name`.
  handlers_[shape.name] = std::move(handler);
  grammar_.Add(std::move(shape));
}

bool ScriptCommands::SetHandler(std::string_view name, Handler handler) {
  // Without this test a handler could be stored under a misspelt name that no parsed script would
  // ever reach.
  if (!grammar_.Knows(name)) {
    Log::Error("There is no playtest command \"" + std::string(name) + "\" to handle");
    return false;
  }
  handlers_[std::string(name)] = std::move(handler);
  return true;
}

const ScriptCommands::Handler* ScriptCommands::FindHandler(std::string_view name) const {
  const auto found = handlers_.find(std::string(name));
  // An empty handler is treated like a missing one. That is how SetHandler switches a command off:
  // the grammar still accepts it, but Run reports it as unavailable.
  return found != handlers_.end() && found->second ? &found->second : nullptr;
}

void ScriptCommands::AddDumpKey(std::string key, DumpProvider provider) {
  // Replacing in place keeps the order of the line; the list is short enough to be searched from
  // the front.
  for (DumpKey& existing : dump_keys_) {
    if (existing.key == key) {
      existing.provider = std::move(provider);
      return;
    }
  }
  dump_keys_.push_back(DumpKey{std::move(key), std::move(provider)});
}

nlohmann::ordered_json ScriptCommands::Dump(Engine& engine) const {
  Json line = Json::object();
  for (const DumpKey& key : dump_keys_)
    line[key.key] = key.provider ? key.provider(engine) : Json();
  return line;
}

// The engine and the stream are held by reference and must outlive the runner; the command set
// becomes its own.
ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out, ScriptCommands commands)
    : engine_(engine), out_(out), commands_(std::move(commands)) {}

void ScriptRunner::RunFrames(int count) {
  if (frame_driver_)
    frame_driver_(count);
  else
    engine_.RunFrames(count);
}

void ReportScriptError(std::ostream& out, std::ostream* errors, std::string_view file, int line,
                       std::string_view message) {
  out << "error: line " << line << ": " << message << std::endl;
  if (errors != nullptr)
    *errors << file << ':' << line << ": error: " << message << std::endl;
}

void ScriptRunner::ReportError(int line, std::string_view message) {
  ReportScriptError(out_, errors_, file_, line, message);
}

void ScriptRunner::WatchLog(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& command : commands) {
    if (command.name == kExpectLog)
      log_.Watch(command.text(0));
  }
}

int ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  // Watches the texts of the whole script before the first command, so a line logged early still
  // satisfies an `expect log` far below.
  WatchLog(commands);
  for (const ScriptCommand& command : commands) {
    // Tested before each command: once the game has quit, the commands left are skipped,
    // expectations included, and the game's own exit code is returned.
    if (engine_.quit_requested())
      return engine_.exit_code();
    const ScriptCommands::Handler* found = commands_.FindHandler(command.name);
    // A copy, so a handler may add handlers while it runs.
    const ScriptResult result = found == nullptr ? ScriptResult::Unavailable(command)
                                                 : ScriptCommands::Handler(*found)(*this, command);
    switch (result.kind) {
      case ScriptResult::Kind::Ok:
        break;
      case ScriptResult::Kind::Fail:
        // Both sides go through Printable, so an odd byte in a label or a path cannot break up the
        // FAIL line. A failure wins over a quit during the same command.
        out_ << "FAIL: " << command.line << ": " << Printable(result.expected) << " / "
             << Printable(result.found) << std::endl;
        return 1;
      case ScriptResult::Kind::Error:
        ReportError(command.line, Printable(result.message));
        return 2;
    }
  }
  // The loop does not test again after its last command, so a quit during that one is picked up
  // here.
  return engine_.quit_requested() ? engine_.exit_code() : 0;
}

int ScriptRunner::RunText(std::string_view script) {
  // The whole text is parsed before anything runs, so an error on the last line also stops the
  // first command.
  const ParsedScript parsed = commands_.Parse(script);
  if (parsed.error) {
    ReportError(parsed.error->line, parsed.ErrorText());
    return 2;
  }
  return Run(parsed.commands);
}

}  // namespace vd
