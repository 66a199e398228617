/*
 * Turns a run into a playtest script that replays it, and reads the header and result back out of
 * such a text. The engine calls FrameStarts and Took on ScriptRecorder; both hand their line to
 * Line, which first writes a frames line for any gap, so reached_ stays equal to the frames a
 * replay would have run by then. Write sends each line to the kept text and the optional stream,
 * and Finish closes both with the tail that Text merely appends to a copy. ReadRecording expects
 * the key spellings that the constructor writes, so the two must change together.
 */
#include "platform/script/script_recorder.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/named_enum.h"
#include "platform/core/parse_number.h"
#include "platform/core/scene_object.h"
#include "platform/physics/vehicle.h"
#include "platform/script/script_writer.h"
#include "platform/services/sha256.h"

namespace vd {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kResult = "# result ";

// The header's keys in the order they are written; each is required once.
constexpr std::string_view kKeys[] = {"game", "version", "content", "seed", "platform"};

// A shown root wins over hidden ones that carry the same tag; FindByTag decides only when no shown
// root matches.
SceneObject* PlayedVehicle(Engine& engine, const std::string& tag) {
  for (const auto& root : engine.roots()) {
    if (root->shown() && root->tag() == tag)
      return root.get();
  }
  return engine.FindByTag(tag);
}

// The lines are views into `text` and live no longer than its buffer. Blank lines are kept because
// ReadRecording derives line numbers from the index. A final line break adds no extra line:
// "a\r\n\nb\n" gives a, an empty line and b.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Uppercase A to F do not pass.
bool Hex64(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

RecordingRead ReadRecording(std::string_view text) {
  RecordingRead read;
  // A UTF-8 byte order mark in front would keep the first line from matching the magic.
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || !lines[0].starts_with(kRecordingMagic))
    return read;
  read.recording = true;
  // A refusal returns a copy of `read` with `recording` still true and the header fields filled so
  // far, so a damaged recording can be told from a plain script by its `error`.
  const auto refuse = [&read](int line, std::string message) {
    read.error = ScriptError{line, std::move(message)};
    return read;
  };
  const std::string_view format = lines[0].substr(kRecordingMagic.size());
  const auto number = ParseWhole<int>(format);
  if (!number)
    return refuse(1, "the recording's format is not a number: " + Printable(format));
  if (*number != kRecordingFormat) {
    return refuse(1, "a recording of format " + std::to_string(*number) + "; this build reads format " +
                         std::to_string(kRecordingFormat));
  }
  std::map<std::string, int, std::less<>> seen;  // key -> line
  std::size_t i = 1;
  // The header ends at the first line that is not "# " plus a known key; the search for the result
  // goes on from that line. "# seed 7" splits into seed and 7, while "# game" alone has no second
  // space, so its value is empty and is refused.
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int at = static_cast<int>(i) + 1;
    if (!line.starts_with("# "))
      break;
    const std::string_view rest = line.substr(2);
    const auto space = rest.find(' ');
    const std::string_view key = rest.substr(0, space);
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      break;
    const std::string_view value = space == std::string_view::npos ? "" : rest.substr(space + 1);
    if (seen.contains(key)) {
      return refuse(at, "the recording names its " + std::string(key) + " twice (line " +
                            std::to_string(seen.find(key)->second) + " and here)");
    }
    seen.emplace(std::string(key), at);
    if (value.empty())
      return refuse(at, "the recording's " + std::string(key) + " is empty");
    if (key == "game") {
      read.header.game = value;
    } else if (key == "version") {
      read.header.version = value;
    } else if (key == "content") {
      if (!Hex64(value))
        return refuse(at, "the recording's content digest is not 64 hexadecimal digits: " +
                              Printable(value.substr(0, 80)));
      read.header.content = value;
    } else if (key == "seed") {
      const auto seed = ParseWhole<std::uint64_t>(value);
      if (!seed)
        return refuse(at, "the recording's seed is not a whole number: " + Printable(value.substr(0, 80)));
      read.header.seed = *seed;
    } else if (value == "desktop" || value == "android") {
      // Unknown keys have left the loop and the other four are handled above, so the key here can
      // only be platform.
      read.header.platform = value;
    } else {
      return refuse(at, "the recording's platform is neither desktop nor android: " +
                            Printable(value.substr(0, 80)));
    }
  }
  for (const std::string_view key : kKeys) {
    if (!seen.contains(key)) {
      return refuse(static_cast<int>(std::min(i, lines.size() - 1)) + 1,
                    "the recording's header has no " + std::string(key) + " line");
    }
  }
  for (; i < lines.size(); ++i) {
    if (!lines[i].starts_with(kResult))
      continue;
    const int at = static_cast<int>(i) + 1;
    if (read.result)
      return refuse(at, "the recording has a second result (the first at line " +
                            std::to_string(read.result_line) + ")");
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    Json result = Json::parse(lines[i].substr(kResult.size()), nullptr, false);
    if (result.is_discarded() || !result.is_object())
      return refuse(at, "the recording's result is not a JSON object");
    read.result = std::move(result);
    read.result_line = at;
  }
  return read;
}

std::string ContentDigest(const std::filesystem::path& dir) {
  // Errors are collected in `ec` instead of thrown. One that stops the walk gives an empty digest,
  // not the digest of half a folder.
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec))
      files.push_back(it->path().lexically_relative(dir));
  }
  if (ec)
    return {};
  // Directory iteration has no specified order, so without the sort the same folder could give
  // different digests.
  std::sort(files.begin(), files.end());
  Sha256 digest;
  for (const auto& file : files) {
    const FileText bytes = ReadRegularFile(dir / file, 256 * kMebibyte);
    // The generic form separates folders with '/' on every system, so the hashed name does not
    // depend on the platform.
    const std::string name = file.generic_string();
    // A file that cannot be read still counts, by its name and this word in place of a size.
    const std::string size = bytes ? std::to_string(bytes.text->size()) : "unreadable";
    digest.Update(name);
    // The explicit length is needed, as a bare "\0" would become an empty view. The zero bytes end
    // the name and the size, and the size says where the contents stop, so bytes cannot shift
    // between neighbouring files without changing the digest.
    digest.Update(std::string_view("\0", 1));
    digest.Update(size);
    digest.Update(std::string_view("\0", 1));
    if (bytes)
      digest.Update(*bytes.text);
  }
  return digest.Hex();
}

ScriptRecorder::ScriptRecorder(RecordingHeader header, std::string player_tag, std::ostream* out)
    : player_tag_(std::move(player_tag)), out_(out) {
  Write(std::string(kRecordingMagic) + std::to_string(kRecordingFormat));
  Write("# game " + header.game);
  Write("# version " + header.version);
  Write("# content " + header.content);
  Write("# seed " + std::to_string(header.seed));
  Write("# platform " + header.platform);
}

void ScriptRecorder::Write(std::string_view line) {
  text_.append(line);
  text_ += '\n';
  if (out_ != nullptr)
    *out_ << line << '\n' << std::flush;
}

// With reached_ at 0, a click after 10 frames writes "frames 10" and the click, and leaves
// reached_ at 11, as the click runs a frame itself. A line for the same input step as the one
// before adds no frames line.
void ScriptRecorder::Line(std::int64_t frames_done, std::string_view line, bool runs_frame) {
  if (finished_)
    return;
  if (frames_done > reached_) {
    Write("frames " + std::to_string(frames_done - reached_));
    reached_ = frames_done;
  }
  Write(line);
  if (runs_frame)
    ++reached_;
}

void ScriptRecorder::FrameStarts(Engine& engine) {
  SceneObject* vehicle = PlayedVehicle(engine, player_tag_);
  const VehicleController* controller =
      vehicle != nullptr ? vehicle->GetInChildren<VehicleController>() : nullptr;
  if (controller == nullptr)
    return;
  const Drive now{controller->throttle(), controller->steer(), controller->brake(),
                  controller->handbrake()};
  // written_ starts as all zeros, so a vehicle without input gets no drive line until something
  // changes.
  if (now == written_)
    return;
  written_ = now;
  // The clock already counts the frame that is starting, so the frames done are one fewer: at
  // frame 11, ten are done.
  Line(engine.clock().frame() - 1,
       "drive " + ScriptNumber(now.throttle) + " " + ScriptNumber(now.steer) + " " +
           ScriptNumber(now.brake) + " " +
           (now.handbrake ? "1" : "0"),
       false);
}

void ScriptRecorder::Took(Engine& engine, const PlayerAction& action) {
  std::string line;
  switch (action.kind) {
    case PlayerAction::Kind::Press:
      if (const auto click = ScriptLine({"click", action.path})) {
        line = *click;
      } else {
        // No line can hold the path (a line break in a name): the frame is kept, the press not.
        Log::Warning("Recording: the press of " + Printable(action.path) +
                     " cannot be written; the replay runs its frame without it");
        line = "frames 1";
      }
      break;
    case PlayerAction::Kind::Key:
      // The key is written by its enumerator name, which the `key` command looks up again on
      // replay.
      line = std::string("key ") + (action.down ? "down " : "up ") + std::string(EnumName(action.key));
      break;
    case PlayerAction::Kind::TouchSeen:
      line = "finger seen";
      break;
  }
  Line(engine.clock().frame() - 1, line, true);
}

std::string ScriptRecorder::Tail(const Engine& engine, const nlohmann::ordered_json& result) const {
  // Built without touching reached_ or text_, so taking a Text during the run does not disturb the
  // lines that follow.
  std::string tail;
  if (engine.clock().frame() > reached_)
    tail += "frames " + std::to_string(engine.clock().frame() - reached_) + "\n";
  // Indent -1 keeps the JSON on one line, as ReadRecording needs. The replace handler swaps
  // invalid UTF-8 for a replacement character where dump would otherwise throw.
  tail += std::string(kResult) + result.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  return tail;
}

std::string ScriptRecorder::Text(const Engine& engine, const nlohmann::ordered_json& result) const {
  return text_ + Tail(engine, result);
}

void ScriptRecorder::Finish(const Engine& engine, const nlohmann::ordered_json& result) {
  if (finished_)
    return;
  // From here on Line drops what still arrives and a second Finish does nothing, so the result
  // stays the last line.
  finished_ = true;
  const std::string tail = Tail(engine, result);
  text_ += tail;
  if (out_ != nullptr)
    *out_ << tail << std::flush;
}

}  // namespace vd
