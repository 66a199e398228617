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
// (printed "FAIL: <line>: <expected> / <found>", each side at most kQuoteLimit characters), 2 for
// a line that cannot run here (printed "error: line <line>: <message>", and "<file>:<line>:
// error: <message>" to the error stream when one is given).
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

// A line that ends the run with exit code 2: "error: line LINE: MESSAGE" to `out` and, when
// `errors` is given, "FILE:LINE: error: MESSAGE" to it too, where a user who keeps only the error
// stream finds it with the script's name.
void ReportScriptError(std::ostream& out, std::ostream* errors, std::string_view file, int line,
                       std::string_view message);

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
  // The log lines the runner keeps: the latest ones, whatever the length of the run.
  static constexpr std::size_t kLogWindow = 1000;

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

  // Lines that end the run (exit code 2) go to `errors` as well, naming the script `file`.
  void EchoErrors(std::ostream& errors, std::string file) {
    errors_ = &errors;
    file_ = std::move(file);
  }

  // `expect log TEXT` holds when a log line written since the runner was made contains TEXT. The
  // runner keeps only the latest kLogWindow lines, and looks for the TEXTs of the commands given
  // here in every line as it comes: a script given here before the game starts sees every line
  // of a run of any length. Run gives its own commands here; TEXTs first given then are looked
  // for in the kept lines too.
  void WatchLog(const std::vector<ScriptCommand>& commands);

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
  // The log lines written since the runner was made: the latest kLogWindow of them.
  const LogCapture& log() const { return log_; }

 private:
  void ReportError(int line, std::string_view message);

  Engine& engine_;
  std::ostream& out_;
  std::ostream* errors_ = nullptr;
  std::string file_;
  LogCapture log_{kLogWindow};
  ScriptCommands commands_;
  std::unordered_map<std::type_index, void*> provided_;
  FrameDriver frame_driver_;
};

}  // namespace vd
