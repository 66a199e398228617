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
  AudioTest() { Log::SetEcho(false); }
  ~AudioTest() override {
    SetAudioBackend(previous_);
    Log::SetEcho(echo_);
  }

  // A source on Music/Player, configured before its created and shown calls.
  AudioSource& MakeSource(bool play_on_shown, SceneObject*& parent_out) {
    SceneObject& parent = engine_.CreateObject("Music");
    parent_out = &parent;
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
  std::shared_ptr<AudioBackend> previous_ = SetAudioBackend(backend_);
  test::ScratchDir scratch_;
  Engine engine_{OptionsFor(scratch_)};
};

TEST_F(AudioTest, PlayAndStopAreRecordedWithTheSourceSettings) {
  SceneObject* parent = nullptr;
  AudioSource& source = MakeSource(false, parent);
  ASSERT_TRUE(backend_->plays().empty());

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
  EXPECT_TRUE(backend_->plays()[0].paused);
  EXPECT_TRUE(backend_->plays()[1].paused);
  EXPECT_FALSE(backend_->plays()[2].paused);
  EXPECT_TRUE(source.playing());
}

TEST_F(AudioTest, ConfiguredRangesAreClampedOnCreation) {
  SceneObject& object = engine_.CreateObject("Speaker");
  AudioSource* source = nullptr;
  {
    auto batch = engine_.Batch();
    source = &object.Add<AudioSource>();
    ASSERT_FALSE(ReadFields(source->type(), source->type().self_of(*source),
                            Json{{"clip", "audio/a.ogg"}, {"priority", 900}, {"volume", 2.5}},
                            nullptr));
  }
  EXPECT_EQ(source->priority, AudioSource::kMaxPriority);
  EXPECT_EQ(source->volume, 1.0f);
}

}  // namespace
}  // namespace vd
