/*
 * Checks what audio sources ask of the audio backend, without needing any sound. The fixture
 * installs a NullAudioBackend that records plays, stops, updates and channel volumes, and the
 * tests compare those records with the state of the source. Backend and channel volumes are shared
 * beyond one engine, so the fixture puts the former backend back at the end. Sources are mostly
 * built inside a batch, because their settings must be in place before the engine announces them.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

EngineOptions OptionsFor(const test::ScratchDir& scratch) {
  EngineOptions options;
  options.data_dir = scratch.path();
  return options;
}

class AudioTest : public ::testing::Test {
 protected:
  // The member initialisers run before this body, so echo_ already holds the former setting when
  // the echo is turned off.
  AudioTest() { Log::SetEcho(false); }
  // This body runs before the members are destroyed, so the former backend is back in place by the
  // time engine_ goes away.
  ~AudioTest() override {
    SetAudioBackend(previous_);
    Log::SetEcho(echo_);
  }

  // A source on Music/Player, configured before its created and shown calls.
  AudioSource& MakeSource(bool play_on_shown, SceneObject*& parent_out) {
    SceneObject& parent = engine_.CreateObject("Music");
    parent_out = &parent;
    // The batch ends as the function returns. Only then is the source created and shown, so one
    // with playOnShown has already started when the caller receives it.
    auto batch = engine_.Batch();
    auto& source = engine_.CreateObject("Player", &parent).Add<AudioSource>();
    source.clip = AssetPath{"audio/theme.ogg"};
    source.loop = true;
    source.volume = 0.5f;
    source.playOnShown = play_on_shown;
    return source;
  }

  std::vector<std::string> PlayedClips() const {
    std::vector<std::string> clips;
    for (const AudioPlay& play : backend_->plays())
      clips.push_back(play.clip);
    return clips;
  }

  bool echo_ = Log::echo();
  std::shared_ptr<NullAudioBackend> backend_ = std::make_shared<NullAudioBackend>();
  // SetAudioBackend hands back the backend it replaces. This line must stay after backend_, as
  // members are initialised in the order they are declared.
  std::shared_ptr<AudioBackend> previous_ = SetAudioBackend(backend_);
  test::ScratchDir scratch_;
  // Declared last because its options use scratch_. Being destroyed first, the engine is gone
  // before its data directory is.
  Engine engine_{OptionsFor(scratch_)};
};

TEST_F(AudioTest, PlayAndStopAreRecordedWithTheSourceSettings) {
  SceneObject* parent = nullptr;
  AudioSource& source = MakeSource(false, parent);
  ASSERT_TRUE(backend_->plays().empty());

  // Called by name through the type's reflection, so this also shows that the operation is
  // registered.
  ASSERT_TRUE(source.type().Call(source, "Play"));
  ASSERT_EQ(backend_->plays().size(), 1u);
  const AudioPlay& play = backend_->plays()[0];
  EXPECT_EQ(play.clip, "audio/theme.ogg");
  EXPECT_EQ(play.source_path, "/Music/Player");
  EXPECT_EQ(play.source, source.id());
  EXPECT_FALSE(play.once);
  EXPECT_TRUE(play.loop);
  EXPECT_EQ(play.volume, 0.5f);
  EXPECT_FALSE(play.paused);
  EXPECT_TRUE(source.playing());

  // A one-shot sounds over the main voice and leaves it playing.
  ASSERT_TRUE(source.type().Call(source, "PlayOnce", std::string("audio/horn.ogg")));
  ASSERT_EQ(backend_->plays().size(), 2u);
  EXPECT_TRUE(backend_->plays()[1].once);
  EXPECT_FALSE(backend_->plays()[1].loop);
  EXPECT_EQ(backend_->plays()[1].clip, "audio/horn.ogg");
  EXPECT_TRUE(source.playing());

  source.Stop();
  // Only the first call finds a playing voice, so one stop is recorded, not two.
  source.Stop();  // nothing left to stop
  EXPECT_FALSE(source.playing());
  ASSERT_EQ(backend_->stops().size(), 1u);
  EXPECT_EQ(backend_->stops()[0].source, source.id());
}

TEST_F(AudioTest, HidingStopsTheSourceAndShowingPlaysItAgainWhenAsked) {
  SceneObject* parent = nullptr;
  AudioSource& source = MakeSource(true, parent);
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"audio/theme.ogg"});
  EXPECT_TRUE(source.playing());

  // The parent is hidden, not the source itself, so the source has to react to its whole
  // hierarchy.
  parent->SetShown(false);
  EXPECT_FALSE(source.playing());
  ASSERT_EQ(backend_->stops().size(), 1u);
  EXPECT_EQ(backend_->stops()[0].source_path, "/Music/Player");

  // Hidden sources request nothing.
  LogCapture log;
  source.Play();
  source.PlayOnce("audio/horn.ogg");
  EXPECT_EQ(backend_->plays().size(), 1u);
  EXPECT_FALSE(source.playing());
  // One warning for each refused request, Play and PlayOnce. Neither is kept for later: showing
  // the parent again adds the theme alone.
  EXPECT_EQ(log.Count(LogLevel::Warning, "hidden"), 2);

  parent->SetShown(true);
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/theme.ogg", "audio/theme.ogg"}));
  EXPECT_TRUE(source.playing());
}

TEST_F(AudioTest, PlaysDuringTheAudioPauseAreRecordedAsPaused) {
  SceneObject* parent = nullptr;
  AudioSource& source = MakeSource(false, parent);
  engine_.SetAudioPaused(true);
  source.Play();
  source.PlayOnce("audio/horn.ogg");
  engine_.SetAudioPaused(false);
  source.PlayOnce("audio/horn.ogg");

  ASSERT_EQ(backend_->plays().size(), 3u);
  // The flag keeps the state at the time of the request, so the first two stay marked after the
  // pause has been lifted.
  EXPECT_TRUE(backend_->plays()[0].paused);
  EXPECT_TRUE(backend_->plays()[1].paused);
  EXPECT_FALSE(backend_->plays()[2].paused);
  EXPECT_TRUE(source.playing());
}

TEST_F(AudioTest, ConfiguredRangesAreClampedOnCreation) {
  SceneObject& object = engine_.CreateObject("Speaker");
  AudioSource* source = nullptr;
  {
    // Clamping happens on creation, which the batch delays until the fields have been read.
    // Priority 900 becomes kMaxPriority and volume 2.5 becomes 1.
    auto batch = engine_.Batch();
    source = &object.Add<AudioSource>();
    ASSERT_FALSE(ReadFields(source->type(), source->type().self_of(*source),
                            Json{{"clip", "audio/a.ogg"}, {"priority", 900}, {"volume", 2.5}},
                            nullptr));
  }
  EXPECT_EQ(source->priority, AudioSource::kMaxPriority);
  EXPECT_EQ(source->volume, 1.0f);
}

TEST_F(AudioTest, APlayingVoiceFollowsItsPitchVolumeAndPlace) {
  SceneObject* parent = nullptr;
  AudioSource& source = MakeSource(false, parent);
  source.positional = true;
  source.pitch = 1.5f;
  source.music = true;
  // The source has no offset of its own, so the position recorded further down has to be its world
  // position, taken from the parent.
  parent->SetWorldPosition({3.0f, 0.0f, 4.0f});
  // Not playing: nothing to change.
  source.SetPitch(1.2f);
  EXPECT_TRUE(backend_->updates().empty());
  EXPECT_EQ(source.pitch, 1.2f);

  source.Play();
  ASSERT_EQ(backend_->plays().size(), 1u);
  const AudioPlay& play = backend_->plays()[0];
  EXPECT_EQ(play.pitch, 1.2f);
  EXPECT_EQ(play.channel, AudioChannel::Music);
  EXPECT_TRUE(play.positional);
  EXPECT_EQ(play.position, glm::vec3(3.0f, 0.0f, 4.0f));

  struct Case {
    float pitch, volume;
    float want_pitch, want_volume;
  };
  // One case within the ranges, one above and one below: pitch 9 and volume 3 are held at
  // kMaxPitch and 1, pitch 0 and volume -1 at kMinPitch and 0.
  const Case cases[] = {{2.0f, 0.25f, 2.0f, 0.25f},
                        {9.0f, 3.0f, AudioSource::kMaxPitch, 1.0f},
                        {0.0f, -1.0f, AudioSource::kMinPitch, 0.0f}};
  for (const Case& c : cases) {
    backend_->Clear();
    source.SetPitch(c.pitch);
    source.SetVolume(c.volume);
    ASSERT_FALSE(backend_->updates().empty());
    EXPECT_EQ(backend_->updates().back().source, source.id());
    // Each setter may send its own update, so only the last one is sure to hold both new values.
    EXPECT_EQ(backend_->updates().back().pitch, c.want_pitch);
    EXPECT_EQ(backend_->updates().back().volume, c.want_volume);
  }
  // The same again sends nothing; a frame sends where a positional source now is.
  backend_->Clear();
  // The last case left the pitch at kMinPitch, so this call changes nothing.
  source.SetPitch(AudioSource::kMinPitch);
  EXPECT_TRUE(backend_->updates().empty());
  parent->SetWorldPosition({-2.0f, 1.0f, 0.0f});
  engine_.RunFrames(1);
  ASSERT_FALSE(backend_->updates().empty());
  EXPECT_EQ(backend_->updates().back().position, glm::vec3(-2.0f, 1.0f, 0.0f));
  // A long run keeps only the latest updates, the last one last.
  for (int frame = 0; frame < 10000; ++frame) {
    parent->SetWorldPosition({static_cast<float>(frame), 0.0f, 0.0f});
    engine_.RunFrames(1);
  }
  // 10000 frames each move the source, but the backend drops the oldest updates beyond its limit.
  // The last entry is still that of frame 9999.
  EXPECT_LE(backend_->updates().size(), NullAudioBackend::kKeptUpdates);
  EXPECT_EQ(backend_->updates().back().position, glm::vec3(9999.0f, 0.0f, 0.0f));
  source.Stop();
  backend_->Clear();
  engine_.RunFrames(1);
  EXPECT_TRUE(backend_->updates().empty()) << "a stopped voice is not followed";
}

TEST_F(AudioTest, ChannelVolumesReachEveryBackendSetLater) {
  SetChannelVolume(AudioChannel::Music, 0.25f);
  SetChannelVolume(AudioChannel::Sound, 7.0f);
  EXPECT_EQ(backend_->channel_volume(AudioChannel::Music), 0.25f);
  EXPECT_EQ(backend_->channel_volume(AudioChannel::Sound), 1.0f);
  auto later = std::make_shared<NullAudioBackend>();
  SetAudioBackend(later);
  // The new backend was never told these volumes directly, so they are kept outside the backend
  // and passed on when one is set. The 7 given for Sound arrives as 1.
  EXPECT_EQ(later->channel_volume(AudioChannel::Music), 0.25f);
  EXPECT_EQ(later->channel_volume(AudioChannel::Sound), 1.0f);
  // The volumes outlast the backend, so this also leaves both channels at 1 for whatever runs
  // next.
  SetChannelVolume(AudioChannel::Music, 1.0f);
  EXPECT_EQ(later->channel_volume(AudioChannel::Music), 1.0f);
}

}  // namespace
}  // namespace vd
