// A ghost: the player's best drive of a level with one vehicle, as placements over time (with the
// wheels' spin and the front wheels' steer), kept only where interpolating between the kept ones
// would miss the drive by more than a few centimetres, and the file it is kept in.
//
// The file: the line "vorlan-drive ghost 1", a line of JSON naming the format, the content's
// digest, the vehicle, the level, the drive's time, its checkpoint times and the sample count,
// then the samples, kSampleBytes each, little-endian: the time (float), the position (3 floats),
// the rotation (4 int16, the quaternion times 32767), the wheels' spin (float, radians, not
// wrapped) and the steer (int16, radians times 10000). A file that is damaged in any way, or was
// made for other content or another vehicle, reads as nothing with the reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace vorlan {

struct GhostSample {
  float time = 0.0f;  // s since the start of the drive
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float spin = 0.0f;   // the wheels' turn, radians, growing as they roll
  float steer = 0.0f;  // the front wheels' angle, radians

  friend bool operator==(const GhostSample&, const GhostSample&) = default;
};

struct GhostHeader {
  std::string content;  // the content's digest
  std::string vehicle;  // the vehicle's name
  std::string mode;
  int level = 0;
  float time = 0.0f;          // the whole drive, s
  std::vector<float> splits;  // the time at each checkpoint reached, s

  friend bool operator==(const GhostHeader&, const GhostHeader&) = default;
};

inline constexpr std::string_view kGhostFormat = "vorlan-drive ghost 1";
inline constexpr std::size_t kGhostSampleBytes = 30;
// How far an interpolated placement may miss the drive, m (a point 2 m from the car's centre
// counts for the rotation, a wheel's rim for the spin).
inline constexpr float kGhostTolerance = 0.03f;

// Collects a drive frame by frame and keeps only the samples interpolation needs.
class GhostRecorder {
 public:
  void Add(const GhostSample& sample);
  // The kept samples, the last one added included.
  std::vector<GhostSample> Finish() const;
  std::size_t kept() const { return kept_.size(); }

 private:
  std::vector<GhostSample> kept_;
  std::vector<GhostSample> pending_;  // added since the last kept one
};

struct Ghost {
  GhostHeader header;
  std::vector<GhostSample> samples;  // times strictly growing

  // The placement at `time`, interpolated; the first before the start, the last after the end.
  GhostSample At(float time) const;
};

// How far `b` is from `a`, by the tolerance's measure, m.
float GhostMiss(const GhostSample& a, const GhostSample& b);

std::string WriteGhost(const Ghost& ghost);

struct GhostRead {
  std::optional<Ghost> ghost;
  std::string problem;  // when there is no ghost
};
// The ghost in `bytes`, or why not: damaged, or made for other `content` or another `vehicle`.
GhostRead ReadGhost(std::string_view bytes, std::string_view content, std::string_view vehicle);

}  // namespace vorlan
