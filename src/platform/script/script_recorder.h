// Recordings: what a player did, written as a playtest script that replays it. The script says
// at which frame each input came: `frames N` between them, `click PATH`, `key down|up KEY` and
// `finger seen` (each runs one frame, as the input took one: ui/player_input.h), and `drive`
// whenever the played vehicle's input changed since the last frame (keyboard, pad, touch
// controls, a script, autodrive alike), before the frame it drove. A header of comment lines,
// which every script reader skips, names what the drive depends on, and a last comment line the
// state it ended in:
//
//   # playtest recording 1
//   # game com.example.game            the content's application identifier
//   # version 1.0.0                    the game's version
//   # content 64 hex digits            SHA-256 of the content folder (ContentDigest)
//   # seed 7                           the random numbers' seed
//   # platform desktop                 or android
//   ...the script...
//   # result {"screen": ...}           the dump line at the end
//
// A replay takes the seed and the platform from the header; a recording of another format or
// game is refused, other content or another version only warned of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/ref.h"
#include "platform/script/script.h"
#include "platform/ui/player_input.h"

namespace vd {

class Engine;
class VehicleController;

inline constexpr int kRecordingFormat = 1;
// The first line's start; the format's number follows.
inline constexpr std::string_view kRecordingMagic = "# playtest recording ";

struct RecordingHeader {
  std::string game;
  std::string version;
  std::string content;
  std::uint64_t seed = 0;
  std::string platform = "desktop";
};

struct RecordingRead {
  bool recording = false;  // the text starts as a recording does
  RecordingHeader header;
  std::optional<nlohmann::ordered_json> result;  // the dump line it ended with
  int result_line = 0;
  std::optional<ScriptError> error;  // a damaged or foreign header or result line
};

// The header and result of `text` when it is a recording; a plain script is `recording` false.
RecordingRead ReadRecording(std::string_view text);

// SHA-256 of every regular file under `dir` (its path from there and its bytes, in path order):
// any changed, added or removed file changes it. Empty when the folder cannot be read.
std::string ContentDigest(const std::filesystem::path& dir);

class ScriptRecorder final : public PlayerInputWatcher {
 public:
  // Watches the vehicle of the root tagged `player_tag`. Lines go to `out` as they come, when
  // given (flushed, so a run that dies keeps them), and are kept for Text.
  ScriptRecorder(RecordingHeader header, std::string player_tag, std::ostream* out = nullptr);

  // A line of the script for the input step after `frames_done` frames; `runs_frame` when the
  // command runs a frame itself (a press, a key), which then counts as done.
  void Line(std::int64_t frames_done, std::string_view line, bool runs_frame);

  void FrameStarts(Engine& engine) override;
  void Took(Engine& engine, const PlayerAction& action) override;

  // The whole recording of the run so far: the lines, the frames run since the last and the
  // result line of `result`.
  std::string Text(const Engine& engine, const nlohmann::ordered_json& result) const;
  // Ends the recording in `out`: the frames since the last line and the result line.
  void Finish(const Engine& engine, const nlohmann::ordered_json& result);

 private:
  void Write(std::string_view line);
  std::string Tail(const Engine& engine, const nlohmann::ordered_json& result) const;

  std::string player_tag_;
  std::ostream* out_ = nullptr;
  std::string text_;
  std::int64_t reached_ = 0;  // frames the script has run so far
  struct Drive {
    float throttle = 0.0f, steer = 0.0f, brake = 0.0f;
    bool handbrake = false;
    friend bool operator==(const Drive&, const Drive&) = default;
  };
  Drive written_;
  bool finished_ = false;
};

}  // namespace vd
