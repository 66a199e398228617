// Ghosts as data: the samples a drive keeps, the placements they give back, their file, and files
// that are damaged or not this drive's.
#include "gameplay/GhostTrack.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorlan {
namespace {

// Synthetic drives go through the recorder, are written to bytes, read back and measured against
// the drive they came from. WindingDrive supplies a path that bends in each channel, and Record
// turns a drive into a ghost with fixed header values. The refusal tests start from one good file
// and patch its header text or overwrite bytes of a sample at a computed offset. Those patches
// depend on the header Record writes, so the two have to change together.
constexpr const char* kContent = "c0ffee";
constexpr const char* kVehicle = "Runner";

// Three minutes of a car winding along at 8 to 32 m/s, with a little bounce, every 1/60 s.
std::vector<GhostSample> WindingDrive(float seconds) {
  std::vector<GhostSample> drive;
  glm::vec3 position(0.0f);
  float heading = 0.0f, spin = 0.0f;
  const float dt = 1.0f / 60.0f;
  // The time is worked out from the frame number instead of being added up, so rounding does not
  // build up over thousands of frames.
  for (int frame = 0; static_cast<float>(frame) * dt <= seconds; ++frame) {
    const float t = static_cast<float>(frame) * dt;
    const float speed = 20.0f + 12.0f * std::sin(t * 0.11f);
    const float turn = 0.45f * std::sin(t * 0.23f) + 0.3f * std::sin(t * 0.71f);
    heading += turn * dt;
    // Heading 0 points along +z, which matches the turn about y in the rotation below: the car
    // faces the way it moves.
    position += glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * speed * dt;
    // Set, not added: the step above has no height, so the bounce stays within 1 cm of the ground.
    position.y = 0.01f * std::sin(t * 9.0f);
    // The angle of a rolling wheel of radius 0.35: at 20 m/s about 57 radians a second. It is not
    // wrapped, so after three minutes it is near ten thousand, which tests the precision of large
    // values.
    spin += speed / 0.35f * dt;
    GhostSample s;
    s.time = t;
    s.position = position;
    s.rotation = glm::angleAxis(heading, glm::vec3(0, 1, 0)) *
                 glm::angleAxis(0.02f * turn, glm::vec3(0, 0, 1));
    s.spin = spin;
    s.steer = turn * 0.5f;
    drive.push_back(s);
  }
  return drive;
}

// The drive must hold at least one sample, since the duration in the header is the time of the
// last one.
Ghost Record(const std::vector<GhostSample>& drive) {
  GhostRecorder recorder;
  for (const GhostSample& s : drive)
    recorder.Add(s);
  Ghost ghost;
  // The refusal cases search the written header for this mode, level and pair of splits. Changing
  // a value here means changing the text they look for.
  ghost.header = {kContent, kVehicle, "Default", 2, drive.back().time, {12.5f, 40.25f}};
  ghost.samples = recorder.Finish();
  return ghost;
}

TEST(GhostTrackTest, AThreeMinuteDriveIsSmallAndComesBackWithinAFewCentimetres) {
  const std::vector<GhostSample> drive = WindingDrive(180.0f);
  const Ghost ghost = Record(drive);
  const std::string file = WriteGhost(ghost);
  EXPECT_LT(file.size(), 100u * 1024u) << ghost.samples.size() << " samples";
  // Kept samples must be under a quarter of the frames, so at least three of four placements have
  // to come from between two kept ones.
  EXPECT_LT(ghost.samples.size(), drive.size() / 4);

  const GhostRead read = ReadGhost(file, kContent, kVehicle);
  ASSERT_TRUE(read.ghost) << read.problem;
  EXPECT_EQ(read.ghost->header, ghost.header);
  ASSERT_EQ(read.ghost->samples.size(), ghost.samples.size());
  // The miss is taken at the time of each recorded frame, also those the recorder dropped, so it
  // covers the interpolation and not just the stored samples.
  float worst = 0.0f;
  for (const GhostSample& s : drive)
    worst = std::max(worst, GhostMiss(read.ghost->At(s.time), s));
  // The tolerance, and what the file's rounding of the rotation and steer adds.
  EXPECT_LE(worst, kGhostTolerance + 0.005f);
  // With most frames dropped some error has to remain; exactly zero would mean that the comparison
  // measured nothing.
  EXPECT_GT(worst, 0.0f);
  // Before the start and after the end: the first and the last placement.
  EXPECT_EQ(read.ghost->At(-1.0f).position, read.ghost->samples.front().position);
  EXPECT_EQ(read.ghost->At(1e6f).position, read.ghost->samples.back().position);
}

// Position and spin both grow evenly with time, so the first and last samples give back all that
// lies between them.
TEST(GhostTrackTest, AStandingOrStraightDriveKeepsTwoSamples) {
  std::vector<GhostSample> drive;
  for (int i = 0; i < 600; ++i) {
    GhostSample s;
    s.time = static_cast<float>(i) / 60.0f;
    s.position = {0.0f, 0.0f, 10.0f * s.time};
    s.spin = 10.0f * s.time / 0.35f;
    drive.push_back(s);
  }
  EXPECT_EQ(Record(drive).samples.size(), 2u);
}

// A car that stands and swings round, its wheels turning to and fro: only the rotation, the
// spin and the steer change, and each must come back.
TEST(GhostTrackTest, TurningOnTheSpotComesBackToo) {
  // One channel moves per round. If the recorder did not watch that channel, the drive would look
  // still and shrink to two samples, which the count at the end catches.
  for (const int part : {0, 1, 2}) {
    std::vector<GhostSample> drive;
    for (int i = 0; i < 600; ++i) {
      GhostSample s;
      s.time = static_cast<float>(i) / 60.0f;
      // Over the ten seconds this swings to and fro about three times, so no single straight
      // stretch can stand for it.
      const float wave = std::sin(s.time * 2.0f);
      if (part == 0)
        s.rotation = glm::angleAxis(wave, glm::vec3(0, 1, 0));
      if (part == 1)
        s.spin = 4.0f * wave;
      if (part == 2)
        s.steer = 0.5f * wave;
      drive.push_back(s);
    }
    const Ghost ghost = Record(drive);
    const GhostRead read = ReadGhost(WriteGhost(ghost), kContent, kVehicle);
    ASSERT_TRUE(read.ghost) << read.problem;
    float worst = 0.0f;
    for (const GhostSample& s : drive)
      worst = std::max(worst, GhostMiss(read.ghost->At(s.time), s));
    EXPECT_LE(worst, kGhostTolerance + 0.005f) << "part " << part;
    EXPECT_GT(ghost.samples.size(), 10u) << "part " << part;
  }
}

// Little-endian bytes of a float, to plant in a sample.
std::string FloatBytes(float value) {
  // Copying the bits and shifting them gives the low byte first on a host of either byte order:
  // 1.0f is 0x3f800000 and comes out as 00 00 80 3f.
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  std::string out;
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((bits >> (8 * i)) & 0xff);
  return out;
}

TEST(GhostTrackTest, DamagedOrForeignFilesAreRefusedWithTheReason) {
  const std::string good = WriteGhost(Record(WindingDrive(20.0f)));
  // The file opens with two text lines, the format and the JSON header. The inner search finds the
  // end of the first, the outer one the end of the second, and the samples begin one byte later.
  const std::size_t body = good.find('\n', good.find('\n') + 1) + 1;
  // Replaces the first match in the header and leaves the samples as they are. The check names the
  // pattern when it is not found, before the replace throws on it.
  const auto header_with = [&good, body](const std::string& from, const std::string& to) {
    std::string header = good.substr(0, body);
    const auto at = header.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return header.replace(at, from.size(), to) + good.substr(body);
  };
  // Overwrites in place, so the length still agrees with the header and the reader gets as far as
  // the sample itself. The cases use offset 0 for the time, 4 for the position and 16 for the
  // rotation.
  const auto sample_with = [&good, body](std::size_t sample, std::size_t offset,
                                         const std::string& bytes) {
    std::string out = good;
    out.replace(body + sample * kGhostSampleBytes + offset, bytes.size(), bytes);
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
    // What the reader is told to expect, not what the file says; a foreign file is a good one read
    // with another expectation.
    std::string content = kContent;
    std::string vehicle = kVehicle;
    const char* problem;
  };
  // The huge count puts digits in front of the real one, so 150 samples would become 99999999150,
  // and the reader has to refuse it by comparing sizes.
  const std::vector<Case> cases = {
      {"empty", "", kContent, kVehicle, "does not start with"},
      {"another format", "vorlan-drive ghost 2\n{}\n", kContent, kVehicle, "does not start with"},
      {"a save file", "{\"Coins\": 3}", kContent, kVehicle, "does not start with"},
      {"no header end", std::string(kGhostFormat) + "\n{\"format\"", kContent, kVehicle,
       "does not end"},
      {"header not JSON", header_with("{\"format\"", "{format\""), kContent, kVehicle, "damaged"},
      {"header without a member", header_with(",\"mode\":\"Default\"", ""), kContent, kVehicle,
       "damaged"},
      {"member of another type", header_with("\"level\":2", "\"level\":\"two\""), kContent,
       kVehicle, "damaged"},
      {"other content", good, "beef", kVehicle, "other content"},
      {"another vehicle", good, kContent, "Hauler", "another vehicle (Runner)"},
      {"splits out of order", header_with("[12.5,40.25]", "[40.25,12.5]"), kContent, kVehicle,
       "not in order"},
      {"cut short", good.substr(0, good.size() - 7), kContent, kVehicle, "bytes of samples"},
      {"bytes after", good + "x", kContent, kVehicle, "bytes of samples"},
      {"a huge count", header_with("\"samples\":", "\"samples\":99999999"), kContent, kVehicle,
       "bytes of samples"},
      {"a NaN position", sample_with(3, 4, FloatBytes(std::nanf(""))), kContent, kVehicle,
       "sample 3 is damaged"},
      {"a zero rotation", sample_with(2, 16, std::string(8, '\0')), kContent, kVehicle,
       "sample 2 is damaged"},
      {"time going back", sample_with(5, 0, FloatBytes(0.0f)), kContent, kVehicle,
       "sample 5 is out of time order"},
  };
  for (const Case& c : cases) {
    const GhostRead read = ReadGhost(c.bytes, c.content, c.vehicle);
    EXPECT_FALSE(read.ghost) << c.what;
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.what << ": " << read.problem;
  }
  // The unpatched file must still read, or the refusals above could come from a bad starting file.
  EXPECT_TRUE(ReadGhost(good, kContent, kVehicle).ghost);
}

// Every cut of a good file and random bytes changed in it: a ghost or a reason, never a crash
// (the sanitizer build runs this too).
TEST(GhostTrackTest, AnyDamageReadsAsAGhostOrAReason) {
  const std::string good = WriteGhost(Record(WindingDrive(5.0f)));
  // The loop stops one byte short of the whole file, so each prefix lacks part of the header or of
  // the samples and must be refused.
  for (std::size_t size = 0; size < good.size(); ++size) {
    const GhostRead read = ReadGhost(good.substr(0, size), kContent, kVehicle);
    EXPECT_FALSE(read.ghost) << size;
  }
  // The fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    for (int n = 0; n < 3; ++n)
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
    const GhostRead read = ReadGhost(bytes, kContent, kVehicle);
    // Changed bytes inside a sample may still form a plausible one, or equal the old ones, so a
    // ghost is a valid result here; a refusal without a reason is not.
    EXPECT_TRUE(read.ghost || !read.problem.empty());
  }
}

}  // namespace
}  // namespace vorlan
