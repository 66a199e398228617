// Sounds clips (WAV files under content/) through OpenAL: each source's main voice, looped
// without a gap or not, and the one-shots on top; positional voices heard from the listener, the
// channel volumes over every voice. Without a sound device it stays silent and never fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace vd {

class OpenAlAudioBackend final : public AudioBackend {
 public:
  explicit OpenAlAudioBackend(std::filesystem::path content_dir);
  ~OpenAlAudioBackend() override;
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  void Play(const AudioPlay& play) override;
  void Stop(const AudioStop& stop) override;
  void Update(const AudioUpdate& update) override;
  void SetListener(const AudioListener& listener) override;
  void SetChannelVolume(AudioChannel channel, float volume) override;
  // The global audio pause: every voice holds where it is until it ends.
  void SetPaused(bool paused);
  bool has_device() const { return context_ != nullptr; }

 private:
  struct Voice {
    unsigned source = 0;  // the OpenAL source
    std::uint64_t owner = 0;
    bool once = false;
    AudioChannel channel = AudioChannel::Sound;
    float volume = 1.0f;
  };

  // The OpenAL buffer of a clip, loaded at first use; 0: unreadable (warned once).
  unsigned Buffer(const std::string& clip);
  void Gain(const Voice& voice) const;
  void Release(Voice& voice) const;
  // Drops the one-shots that have run out.
  void Reap();

  std::filesystem::path content_dir_;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::map<std::string, unsigned> buffers_;
  std::vector<Voice> voices_;
  float channel_volumes_[kAudioChannels] = {1.0f, 1.0f};
  bool paused_ = false;
};

}  // namespace vd
