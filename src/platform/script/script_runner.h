// script/: playtest scripts, parsed and run against an engine, and the commands each concern adds.
//
// The commands a script knows (ScriptCommands) and the runner that plays them against an engine.
// A command is one registration in the folder of its concern: its words, the shape of its
// arguments, its help line and its handler. The core commands (frames, wait, click, call, key,
// time-scale, expect screen|shown|hidden|text|log, dump) come with every set; the platform's
// concerns (commands.h), the game and the window add the rest. A command known without a handler
// ends the run with exit code 2.
//
// Exit codes: 0 at the end of the script or when the game quits, 1 for a failed expectation
// (printed "FAIL: <line>: <expected> / <found>"), 2 for a line that cannot run here (printed
// "error: line <line>: <message>").
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/script/script.h"

namespace vd {

class Engine;

// What one command reports back to the runner.
struct ScriptResult {
  enum class Kind { Ok, Fail, Error };
  Kind kind = Kind::Ok;
  std::string expected;  // Fail
  std::string found;     // Fail
  std::string message;   // Error

  static ScriptResult Ok() { return {}; }
  static ScriptResult Fail(std::string expected, std::string found) {
    return {Kind::Fail, std::move(expected), std::move(found), {}};
  }
  static ScriptResult Error(std::string message) {
    return {Kind::Error, {}, {}, std::move(message)};
  }
  // A known command that this run cannot carry out (a window command without a window).
  static ScriptResult Unavailable(const ScriptCommand& command) {
    return Error(command.name + " is not available in this build");
  }
};

class ScriptRunner;

// Every command a script may use and what runs it, with the keys of the dump line. Made before the
// runner, so that a script is parsed (and refused) before anything starts.
class ScriptCommands {
 public:
  using Handler = std::function<ScriptResult(ScriptRunner&, const ScriptCommand&)>;
  using DumpProvider = std::function<nlohmann::ordered_json(Engine&)>;

  // With the core commands and the dump line's clock keys.
  ScriptCommands();

  // A command: its words, the shape of its arguments and its help line, and what runs it. A name
  // added before keeps its place and takes the new shape and handler.
  void Add(ScriptCommandShape shape, Handler handler);
  // Runs a known command with `handler` instead (none: not available). False (with an error line)
  // for a name the grammar does not know.
  bool SetHandler(std::string_view name, Handler handler);
  const Handler* FindHandler(std::string_view name) const;
  // A key of the dump line, after the ones before it; a key already there keeps its place and
  // takes the new provider.
  void AddDumpKey(std::string key, DumpProvider provider);

  const ScriptGrammar& grammar() const { return grammar_; }
  ParsedScript Parse(std::string_view text) const { return ParseScript(text, grammar_); }
  // The dump line's object for `engine`.
  nlohmann::ordered_json Dump(Engine& engine) const;

 private:
  struct DumpKey {
    std::string key;
    DumpProvider provider;
  };

  ScriptGrammar grammar_;
  std::unordered_map<std::string, Handler> handlers_;
  std::vector<DumpKey> dump_keys_;
};

class ScriptRunner {
 public:
  // FAIL, error and dump lines go to `out`. Log lines are collected for `expect log` from here on.
  ScriptRunner(Engine& engine, std::ostream& out, ScriptCommands commands = {});
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  ScriptCommands& commands() { return commands_; }
  bool HasCommand(std::string_view name) const { return commands_.FindHandler(name) != nullptr; }

  // An object that a concern's commands work on and the engine does not hold (the window), by
  // its type; null until given, as in a headless run.
  template <class T>
  void Provide(T* object) {
    provided_[std::type_index(typeid(T))] = object;
  }
  template <class T>
  T* Provided() const {
    const auto found = provided_.find(std::type_index(typeid(T)));
    return found == provided_.end() ? nullptr : static_cast<T*>(found->second);
  }

  // Runs the commands in order and returns the exit code.
  int Run(const std::vector<ScriptCommand>& commands);
  // Parses first; a malformed script prints its error line and returns 2 with nothing run.
  int RunText(std::string_view script);

  // Runs `count` frames (fewer when the game quits): the engine's own unless a driver is set, as
  // the window sets one that shows each frame. Every command runs its frames through here.
  using FrameDriver = std::function<void(int count)>;
  void SetFrameDriver(FrameDriver driver) { frame_driver_ = std::move(driver); }
  void RunFrames(int count);

  // The dump line's object, as `dump` prints it.
  nlohmann::ordered_json Dump() const { return commands_.Dump(engine_); }

  Engine& engine() { return engine_; }
  std::ostream& out() { return out_; }
  // Every log line written since the runner was made.
  const LogCapture& log() const { return log_; }

 private:
  Engine& engine_;
  std::ostream& out_;
  LogCapture log_;
  ScriptCommands commands_;
  std::unordered_map<std::type_index, void*> provided_;
  FrameDriver frame_driver_;
};

}  // namespace vd
