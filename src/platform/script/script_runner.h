// script/: playtest scripts, parsed and run against an engine, and the commands each concern adds.
//
// Runs a parsed playtest script against an engine. The core commands (frames, wait, click, call,
// key, time-scale, expect screen|shown|hidden|text|log, dump) are built in; the rest are added by
// the platform's concerns (commands.h) and the game. A command nobody has added ends the run with
// exit code 2.
//
// Exit codes: 0 at the end of the script or when the game quits, 1 for a failed expectation
// (printed "FAIL: <line>: <expected> / <found>"), 2 for a line that cannot run here (printed
// "error: line <line>: <message>").
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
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
};

class ScriptRunner {
 public:
  using Handler = std::function<ScriptResult(ScriptRunner&, const ScriptCommand&)>;
  using DumpProvider = std::function<nlohmann::ordered_json()>;

  // FAIL, error and dump lines go to `out`. Log lines are collected for `expect log` from here on.
  ScriptRunner(Engine& engine, std::ostream& out);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Handles the command named `name` ("drive", "ad ready", "expect coins"), replacing any earlier
  // handler. False (with an error line) for a name the script parser does not know.
  bool AddCommand(std::string name, Handler handler);
  // The same for "expect <kind>".
  bool AddExpect(std::string_view kind, Handler handler);
  bool HasCommand(std::string_view name) const;
  // A key of the dump line, after the ones before it; a key already there keeps its place and
  // takes the new provider.
  void AddDumpKey(std::string key, DumpProvider provider);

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
  nlohmann::ordered_json Dump() const;

  Engine& engine() { return engine_; }
  std::ostream& out() { return out_; }
  // Every log line written since the runner was made.
  const LogCapture& log() const { return log_; }

 private:
  struct Entry {
    std::string name;
    Handler handler;
  };
  struct DumpKey {
    std::string key;
    DumpProvider provider;
  };

  void AddBuiltins();
  const Handler* FindHandler(std::string_view name) const;

  Engine& engine_;
  std::ostream& out_;
  LogCapture log_;
  std::vector<Entry> handlers_;
  std::vector<DumpKey> dump_keys_;
  FrameDriver frame_driver_;
};

}  // namespace vd
