/*
 * Thins a drive down to the samples that interpolation needs, plays it back at any time, and turns
 * it into file bytes and back. GhostRecorder and Ghost::At share Lerp, so the error tested while
 * recording is the one playback makes, apart from the file's rounding. WriteGhost and ReadGhost
 * must agree on every byte offset. ReadGhost checks the header, then the size, then each sample,
 * so a ghost it returns has at least one sample and strictly growing times.
 */
#include "gameplay/GhostTrack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

namespace vorlan {
namespace {

// The lever arm a rotation is measured at, and a wheel's radius for the spin, m.
constexpr float kLever = 2.0f;
constexpr float kRim = 0.35f;
// Far above a drive's samples (an hour at 60 a second).
constexpr std::size_t kMostSamples = 216000;
// Unit quaternion components lie within -1 to 1, which fills the int16 range evenly on both sides.
constexpr float kQuatScale = 32767.0f;
// Steps of 0.0001 radians; the int16 limit allows about 3.28 radians either way, a little more
// than half a turn.
constexpr float kSteerScale = 10000.0f;

GhostSample Lerp(const GhostSample& a, const GhostSample& b, float time) {
  const float span = b.time - a.time;
  // Two samples with the same time would divide by zero; the factor 0 returns the first one's
  // placement instead.
  const float f = span > 0.0f ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 0.0f;
  GhostSample out;
  out.time = time;
  out.position = a.position + (b.position - a.position) * f;
  out.rotation = glm::slerp(a.rotation, b.rotation, f);
  // Plain interpolation works because spin keeps growing; a value wrapped at a full turn would
  // roll the wheel backwards here.
  out.spin = a.spin + (b.spin - a.spin) * f;
  out.steer = a.steer + (b.steer - a.steer) * f;
  return out;
}

void PutU32(std::string& out, std::uint32_t value) {
  // Shifting out the low byte first fixes the order in the file, whatever the machine's own byte
  // order is.
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xff);
}
void PutF32(std::string& out, float value) {
  PutU32(out, std::bit_cast<std::uint32_t>(value));
}
void PutI16(std::string& out, float value, float scale) {
  // The clamp comes before the cast so that a large value stops at the limit instead of wrapping.
  // A steer of 0.5 becomes 5000, stored as the bytes 0x88 0x13.
  const auto q = static_cast<std::int16_t>(std::lround(std::clamp(value * scale, -32767.0f, 32767.0f)));
  const auto u = static_cast<std::uint16_t>(q);
  out += static_cast<char>(u & 0xff);
  out += static_cast<char>(u >> 8);
}

std::uint32_t GetU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float GetF32(const unsigned char* p) {
  return std::bit_cast<float>(GetU32(p));
}
float GetI16(const unsigned char* p, float scale) {
  // The step through int16 brings the sign back: 0x78 0xEC reads as 60536, which becomes -5000, or
  // -0.5 as a steer.
  const auto u = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  return static_cast<float>(static_cast<std::int16_t>(u)) / scale;
}

GhostRead Refuse(std::string why) {
  return GhostRead{std::nullopt, std::move(why)};
}

}  // namespace

// The largest single miss counts, not the sum. A spin that is off by 0.1 radians moves the rim
// 0.035 m, which is already beyond kGhostTolerance even if the body matches exactly.
float GhostMiss(const GhostSample& a, const GhostSample& b) {
  const float position = glm::length(a.position - b.position);
  const glm::vec3 lever(0.0f, 0.0f, kLever);
  const float rotation = glm::length(a.rotation * lever - b.rotation * lever);
  const float wheels = std::max(std::abs(a.spin - b.spin) * kRim, std::abs(a.steer - b.steer) * kRim);
  return std::max({position, rotation, wheels});
}

void GhostRecorder::Add(const GhostSample& sample) {
  if (kept_.empty()) {
    kept_.push_back(sample);
    return;
  }
  // Would the line from the last kept sample to this one pass every sample since?
  const GhostSample& from = kept_.back();
  // Every pending sample is tested again on each call, because a new end point shifts the whole
  // line. With nothing pending the test passes, so the second sample simply waits.
  const bool fits = std::all_of(pending_.begin(), pending_.end(), [&](const GhostSample& s) {
    return GhostMiss(Lerp(from, sample, s.time), s) <= kGhostTolerance;
  });
  if (!fits) {
    // The last pending sample becomes the new corner; the line to it was found to fit when it was
    // added. With 0 kept and 1 and 2 pending, a sample 3 that does not fit keeps 2 and leaves only
    // 3 pending. A failed test implies that pending_ is not empty.
    kept_.push_back(pending_.back());
    pending_.clear();
  }
  pending_.push_back(sample);
}

std::vector<GhostSample> GhostRecorder::Finish() const {
  std::vector<GhostSample> out = kept_;
  // The last pending sample closes the track, so playback reaches the end of the drive. The
  // recorder itself stays unchanged.
  if (!pending_.empty())
    out.push_back(pending_.back());
  return out;
}

GhostSample Ghost::At(float time) const {
  if (samples.empty())
    return {};
  if (time <= samples.front().time)
    return samples.front();
  if (time >= samples.back().time)
    return samples.back();
  // The two returns above leave a time strictly between the first and last samples, so this finds
  // neither the beginning nor the end, and the sample before it exists.
  const auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                      [](float t, const GhostSample& s) { return t < s.time; });
  return Lerp(*(after - 1), *after, time);
}

std::string WriteGhost(const Ghost& ghost) {
  nlohmann::ordered_json header = {{"format", kGhostFormat},
                                   {"content", ghost.header.content},
                                   {"vehicle", ghost.header.vehicle},
                                   {"mode", ghost.header.mode},
                                   {"level", ghost.header.level},
                                   {"time", ghost.header.time},
                                   {"splits", ghost.header.splits},
                                   {"samples", ghost.samples.size()}};
  // dump without indentation stays on one line and escapes line breaks inside strings, so
  // ReadGhost can take the next newline as the header's end.
  std::string out = std::string(kGhostFormat) + "\n" + header.dump() + "\n";
  out.reserve(out.size() + ghost.samples.size() * kGhostSampleBytes);
  for (const GhostSample& s : ghost.samples) {
    PutF32(out, s.time);
    PutF32(out, s.position.x);
    PutF32(out, s.position.y);
    PutF32(out, s.position.z);
    // Normalizing keeps each component within the scale's range, so the clamp in PutI16 does not
    // distort the rotation.
    const glm::quat q = glm::normalize(s.rotation);
    PutI16(out, q.x, kQuatScale);
    PutI16(out, q.y, kQuatScale);
    PutI16(out, q.z, kQuatScale);
    PutI16(out, q.w, kQuatScale);
    PutF32(out, s.spin);
    PutI16(out, s.steer, kSteerScale);
  }
  return out;
}

GhostRead ReadGhost(std::string_view bytes, std::string_view content, std::string_view vehicle) {
  const std::string magic = std::string(kGhostFormat) + "\n";
  if (!bytes.starts_with(magic))
    return Refuse("it does not start with the line \"" + std::string(kGhostFormat) + "\"");
  const std::size_t end = bytes.find('\n', magic.size());
  if (end == std::string_view::npos)
    return Refuse("its header line does not end");
  Ghost ghost;
  std::size_t count = 0;
  // A syntax error, an absent key and a value of the wrong type all throw, and all end as a
  // refusal with the reason.
  try {
    const nlohmann::json header = nlohmann::json::parse(bytes.substr(magic.size(), end - magic.size()));
    if (!header.is_object() || header.value("format", "") != kGhostFormat)
      return Refuse("its header does not name the format");
    ghost.header.content = header.at("content").get<std::string>();
    ghost.header.vehicle = header.at("vehicle").get<std::string>();
    ghost.header.mode = header.at("mode").get<std::string>();
    ghost.header.level = header.at("level").get<int>();
    ghost.header.time = header.at("time").get<float>();
    ghost.header.splits = header.at("splits").get<std::vector<float>>();
    count = header.at("samples").get<std::size_t>();
  } catch (const nlohmann::json::exception& e) {
    return Refuse(std::string("its header is damaged (") + e.what() + ")");
  }
  if (ghost.header.content != content)
    return Refuse("it was made for other content");
  if (ghost.header.vehicle != vehicle)
    return Refuse("it was made for another vehicle (" + ghost.header.vehicle + ")");
  if (!std::isfinite(ghost.header.time) || ghost.header.time < 0.0f)
    return Refuse("its time is not a time");
  // Equal neighbours pass, since GhostRun stores the same time twice when two checkpoints count in
  // one frame.
  for (std::size_t i = 0; i < ghost.header.splits.size(); ++i) {
    const float split = ghost.header.splits[i];
    if (!std::isfinite(split) || split < 0.0f || (i > 0 && split < ghost.header.splits[i - 1]))
      return Refuse("its checkpoint times are not in order");
  }
  const std::string_view body = bytes.substr(end + 1);
  // The count is limited before it is multiplied, so a huge number in the header can neither
  // overflow the product nor reserve memory. At the limit the body is 216000 times 30, or 6480000
  // bytes.
  if (count == 0 || count > kMostSamples || body.size() != count * kGhostSampleBytes)
    return Refuse("it holds " + std::to_string(body.size()) + " bytes of samples, not " +
                  std::to_string(count) + " samples");
  ghost.samples.reserve(count);
  const auto* p = reinterpret_cast<const unsigned char*>(body.data());
  for (std::size_t i = 0; i < count; ++i, p += kGhostSampleBytes) {
    GhostSample s;
    s.time = GetF32(p);
    s.position = {GetF32(p + 4), GetF32(p + 8), GetF32(p + 12)};
    // The glm constructor takes w first, while the file stores x, y, z, w; hence offset 22 comes
    // before 16.
    s.rotation = glm::quat(GetI16(p + 22, kQuatScale), GetI16(p + 16, kQuatScale),
                           GetI16(p + 18, kQuatScale), GetI16(p + 20, kQuatScale));
    s.spin = GetF32(p + 24);
    s.steer = GetI16(p + 28, kSteerScale);
    // Rounding to int16 moves the length slightly off 1, so a band is accepted. A zero rotation
    // falls outside it and never reaches normalize.
    const float norm = glm::length(s.rotation);
    if (!std::isfinite(s.time) || !std::isfinite(s.position.x) || !std::isfinite(s.position.y) ||
        !std::isfinite(s.position.z) || !std::isfinite(s.spin) || norm < 0.9f || norm > 1.1f)
      return Refuse("sample " + std::to_string(i) + " is damaged");
    // Equal times are refused too: Ghost::At searches by time and relies on strict growth.
    if (i > 0 ? !(s.time > ghost.samples.back().time) : s.time < 0.0f)
      return Refuse("sample " + std::to_string(i) + " is out of time order");
    s.rotation = glm::normalize(s.rotation);
    ghost.samples.push_back(s);
  }
  return GhostRead{std::move(ghost), {}};
}

}  // namespace vorlan
