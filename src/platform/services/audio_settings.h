// The player's volumes in the settings store, 0..100 under "soundVolume" (effects, the engine) and
// "musicVolume" (background music); a missing key is full volume. Applied to the audio channels
// at start-up; a settings panel that changes a key calls ApplyAudioSettings again.
#pragma once

#include <string_view>

namespace vd {

class SettingsStore;

inline constexpr std::string_view kSoundVolumeKey = "soundVolume";
inline constexpr std::string_view kMusicVolumeKey = "musicVolume";

void ApplyAudioSettings(const SettingsStore& settings);

}  // namespace vd
