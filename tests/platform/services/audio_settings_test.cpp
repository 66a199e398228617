/*
 * Checks that stored volume percentages reach the audio backend as channel gains from 0 to 1,
 * first through ApplyAudioSettings and then through OpenDataFolder on a real engine. A
 * NullAudioBackend stands in for the installed one and is asked for its volumes; the fixture puts
 * the earlier backend back afterwards.
 */
#include "platform/services/audio_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/settings_store.h"
#include "support/scratch_dir.h"

namespace vd {
namespace {

class AudioSettingsTest : public ::testing::Test {
 protected:
  AudioSettingsTest() { Log::SetEcho(false); }
  ~AudioSettingsTest() override {
    // The tests leave the channels at other volumes, so both return to full before the backend is
    // handed back.
    SetChannelVolume(AudioChannel::Sound, 1.0f);
    SetChannelVolume(AudioChannel::Music, 1.0f);
    SetAudioBackend(previous_);
    Log::SetEcho(echo_);
  }

  // Members are initialised before the constructor body runs, so this holds the echo setting from
  // before it was switched off.
  bool echo_ = Log::echo();
  std::shared_ptr<NullAudioBackend> heard_ = std::make_shared<NullAudioBackend>();
  // Has to stay declared after heard_, which its initialiser installs.
  std::shared_ptr<AudioBackend> previous_ = SetAudioBackend(heard_);
  test::ScratchDir scratch_;
};

TEST_F(AudioSettingsTest, TheStoredVolumesSetTheChannels) {
  struct Case {
    const char* name;
    int sound, music;  // -1: the key left out
    float want_sound, want_music;
  };
  // Percentages are divided by 100 and held to the range: 40 gives 0.4, 250 gives 1.0 and -5 gives
  // 0.0.
  const Case cases[] = {
      {"nothing stored: full volume", -1, -1, 1.0f, 1.0f},
      {"each its own", 40, 75, 0.4f, 0.75f},
      {"silenced music", 100, 0, 1.0f, 0.0f},
      {"out of range", 250, -5, 1.0f, 0.0f},
  };
  Storage storage(scratch_.path());
  ASSERT_TRUE(storage.EnsureDataDir());
  SettingsStore store(storage);
  store.Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a key left out by one case would still hold the value of the case before.
    ASSERT_TRUE(store.DeleteAll());
    if (c.sound != -1) {
      ASSERT_TRUE(store.SetInt(kSoundVolumeKey, c.sound));
    }
    if (c.music != -1) {
      ASSERT_TRUE(store.SetInt(kMusicVolumeKey, c.music));
    }
    ApplyAudioSettings(store);
    EXPECT_FLOAT_EQ(heard_->channel_volume(AudioChannel::Sound), c.want_sound);
    EXPECT_FLOAT_EQ(heard_->channel_volume(AudioChannel::Music), c.want_music);
  }
}

TEST_F(AudioSettingsTest, OpeningTheDataFolderAppliesThemBeforeAnythingPlays) {
  {
    std::ofstream out(scratch_.path() / "settings.json");
    out << R"({"soundVolume": 20, "musicVolume": 60})";
  }
  EngineOptions options;
  options.data_dir = scratch_.path();
  Engine engine(options);
  OpenDataFolder(engine);
  EXPECT_FLOAT_EQ(heard_->channel_volume(AudioChannel::Sound), 0.2f);
  EXPECT_FLOAT_EQ(heard_->channel_volume(AudioChannel::Music), 0.6f);
}

}  // namespace
}  // namespace vd
