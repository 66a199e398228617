// Sounds clips (WAV files under content/) through SDL audio: each source's main voice, looped or
// not, and the one-shots on top. Without a sound device it stays silent and never fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace vd {

class SdlAudioBackend final : public AudioBackend {
 public:
  explicit SdlAudioBackend(std::filesystem::path content_dir);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Play(const AudioPlay& play) override;
  void Stop(const AudioStop& stop) override;
  // The global audio pause: every voice holds where it is until it ends.
  void SetPaused(bool paused);
  bool has_device() const { return device_ != 0; }

  // SDL's callback: mixes the voices into `out`.
  void Mix(float* out, int samples);

 private:
  using Samples = std::vector<float>;  // interleaved stereo at the device's rate
  struct Voice {
    std::shared_ptr<const Samples> samples;
    std::size_t at = 0;
    std::uint64_t source = 0;
    bool once = false;
    bool loop = false;
    float volume = 1.0f;
  };

  std::shared_ptr<const Samples> Clip(const std::string& clip);

  std::filesystem::path content_dir_;
  std::uint32_t device_ = 0;
  int rate_ = 44100;
  std::map<std::string, std::shared_ptr<const Samples>> clips_;  // null: unreadable
  std::mutex mutex_;  // the voices and the pause, shared with SDL's audio thread
  std::vector<Voice> voices_;
  bool paused_ = false;
};

}  // namespace vd
