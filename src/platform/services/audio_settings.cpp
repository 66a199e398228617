/*
 * Copies the two stored volume percentages onto the sound and music channels.
 */
#include "platform/services/audio_settings.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/services/settings_store.h"

namespace vd {
namespace {

// Limits the stored percentage before scaling: 35 gives 0.35, 150 gives 1.0 and -5 gives 0.
float VolumeAt(const SettingsStore& settings, std::string_view key) {
  return static_cast<float>(std::clamp(settings.GetInt(key, 100), 0, 100)) / 100.0f;
}

}  // namespace

void ApplyAudioSettings(const SettingsStore& settings) {
  SetChannelVolume(AudioChannel::Sound, VolumeAt(settings, kSoundVolumeKey));
  SetChannelVolume(AudioChannel::Music, VolumeAt(settings, kMusicVolumeKey));
}

}  // namespace vd
