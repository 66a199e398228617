// audio/: audio sources and the backend that sounds them.
//
// Audio sources and the backend that sounds them. Headless runs use a null backend that sounds
// nothing and keeps every request, so tests and the playtest script can see what would be heard.
// The desktop build installs its own backend through SetAudioBackend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace vd {

// What a voice is mixed under: each channel has its own volume (the player's settings), applied on
// top of the voice's own.
enum class AudioChannel { Sound, Music };
inline constexpr int kAudioChannels = 2;

// One request to sound a clip.
struct AudioPlay {
  std::uint64_t source = 0;  // AudioSource::id() of the requester
  std::string clip;          // a file under content/
  std::string source_path;   // the requester's object path
  // A one-shot sounds on top of whatever the source plays and runs to its end; otherwise this is
  // the source's main voice and replaces the one before.
  bool once = false;
  bool loop = false;
  float volume = 1.0f;
  int priority = 128;
  // Requested during the global audio pause. A sounding backend drops a paused one-shot and holds a
  // paused main voice until the pause ends.
  bool paused = false;
  AudioChannel channel = AudioChannel::Sound;
  float pitch = 1.0f;  // playback rate: 2 is an octave up
  // A positional voice sounds from `position` (world space) as heard at the listener; any other
  // plays as it is, beside the listener.
  bool positional = false;
  glm::vec3 position{0.0f};
};

// Changes a playing main voice as it sounds: its volume, pitch and place.
struct AudioUpdate {
  std::uint64_t source = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  glm::vec3 position{0.0f};
};

// Where the ears are: positional voices are heard from here.
struct AudioListener {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// Ends a source's main voice; its one-shots run out on their own.
struct AudioStop {
  std::uint64_t source = 0;
  std::string source_path;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioPlay& play) = 0;
  virtual void Stop(const AudioStop& stop) = 0;
  virtual void Update(const AudioUpdate& update) = 0;
  virtual void SetListener(const AudioListener& listener) = 0;
  // 0..1, for every voice of the channel, playing or to come.
  virtual void SetChannelVolume(AudioChannel channel, float volume) = 0;
};

class NullAudioBackend final : public AudioBackend {
 public:
  void Play(const AudioPlay& play) override { plays_.push_back(play); }
  void Stop(const AudioStop& stop) override { stops_.push_back(stop); }
  // Updates come every frame from each playing positional source: only the latest are kept, so a
  // long headless run does not grow.
  static constexpr std::size_t kKeptUpdates = 4096;
  void Update(const AudioUpdate& update) override {
    if (updates_.size() >= kKeptUpdates)
      updates_.erase(updates_.begin(), updates_.begin() + kKeptUpdates / 2);
    updates_.push_back(update);
  }
  void SetListener(const AudioListener& listener) override { listener_ = listener; }
  void SetChannelVolume(AudioChannel channel, float volume) override {
    channel_volumes_[static_cast<int>(channel)] = volume;
  }

  const std::vector<AudioPlay>& plays() const { return plays_; }
  const std::vector<AudioStop>& stops() const { return stops_; }
  const std::vector<AudioUpdate>& updates() const { return updates_; }  // the latest, in order
  const AudioListener& listener() const { return listener_; }
  float channel_volume(AudioChannel channel) const {
    return channel_volumes_[static_cast<int>(channel)];
  }
  void Clear() {
    plays_.clear();
    stops_.clear();
    updates_.clear();
  }

 private:
  std::vector<AudioPlay> plays_;
  std::vector<AudioStop> stops_;
  std::vector<AudioUpdate> updates_;
  AudioListener listener_;
  float channel_volumes_[kAudioChannels] = {1.0f, 1.0f};
};

// The process-wide backend; a null recording one until another is set. Setting null installs a
// fresh recording one. Returns the backend it replaced.
std::shared_ptr<AudioBackend> SetAudioBackend(std::shared_ptr<AudioBackend> backend);
AudioBackend& CurrentAudioBackend();
// The channel volumes outlive a backend: a backend set later is given them too.
void SetChannelVolume(AudioChannel channel, float volume);
float ChannelVolume(AudioChannel channel);

// Plays clips for its object. Play and PlayOnce do nothing (with a warning line) while the source
// is hidden or has no clip to play. playing() is what was asked for, not what is audible: Play sets
// it, Stop and hiding clear it; a clip that is not looped still counts as playing after its end,
// since the runtime does not know clip lengths.
//
// A `positional` source sounds from its object's place, followed every frame while it plays.
// SetVolume and SetPitch change the main voice as it plays (an engine following its revs).
class AudioSource : public Component {
 public:
  static constexpr int kMinPriority = 0;
  static constexpr int kMaxPriority = 256;

  AssetPath clip;
  int priority = 128;   // kept within kMinPriority..kMaxPriority
  float volume = 1.0f;  // kept within 0..1
  bool loop = false;
  bool playOnShown = false;
  bool music = false;  // on the music channel rather than the sound one
  bool positional = false;
  float pitch = 1.0f;  // kept within kMinPitch..kMaxPitch

  static constexpr float kMinPitch = 0.25f;
  static constexpr float kMaxPitch = 4.0f;

  AudioSource();

  void Play();
  void Stop();
  void PlayOnce(std::string once_clip);
  // The global audio pause, for a pause button's hook: true holds every voice, false resumes them.
  void PauseAll(bool paused);
  void SetVolume(float new_volume);
  void SetPitch(float new_pitch);
  bool playing() const { return playing_; }
  std::uint64_t id() const { return id_; }

  void OnCreated() override;
  void OnShown() override;
  void OnHidden() override;
  void OnFrame() override;

  static void Describe(Describer<AudioSource>& d);

 private:
  bool Request(const std::string& what, bool once);
  void SendUpdate();

  std::uint64_t id_;
  bool playing_ = false;
};

// Adds AudioSource to TypeRegistry::Global(), for content to name.
void RegisterAudioTypes();

}  // namespace vd
