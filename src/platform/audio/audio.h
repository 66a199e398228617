// audio/: audio sources and the backend that sounds them.
//
// Audio sources and the backend that sounds them. Headless runs use a null backend that sounds
// nothing and keeps every request, so tests and the playtest script can see what would be heard.
// The desktop build installs its own backend through SetAudioBackend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace vd {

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
};

class NullAudioBackend final : public AudioBackend {
 public:
  void Play(const AudioPlay& play) override { plays_.push_back(play); }
  void Stop(const AudioStop& stop) override { stops_.push_back(stop); }

  const std::vector<AudioPlay>& plays() const { return plays_; }
  const std::vector<AudioStop>& stops() const { return stops_; }
  void Clear() {
    plays_.clear();
    stops_.clear();
  }

 private:
  std::vector<AudioPlay> plays_;
  std::vector<AudioStop> stops_;
};

// The process-wide backend; a null recording one until another is set. Setting null installs a
// fresh recording one. Returns the backend it replaced.
std::shared_ptr<AudioBackend> SetAudioBackend(std::shared_ptr<AudioBackend> backend);
AudioBackend& CurrentAudioBackend();

// Plays clips for its object. Play and PlayOnce do nothing (with a warning line) while the source
// is hidden or has no clip to play. playing() is what was asked for, not what is audible: Play sets
// it, Stop and hiding clear it; a clip that is not looped still counts as playing after its end,
// since the runtime does not know clip lengths.
class AudioSource : public Component {
 public:
  static constexpr int kMinPriority = 0;
  static constexpr int kMaxPriority = 256;

  AssetPath clip;
  int priority = 128;   // kept within kMinPriority..kMaxPriority
  float volume = 1.0f;  // kept within 0..1
  bool loop = false;
  bool playOnShown = false;

  AudioSource();

  void Play();
  void Stop();
  void PlayOnce(std::string once_clip);
  // The global audio pause, for a pause button's hook: true holds every voice, false resumes them.
  void PauseAll(bool paused);
  bool playing() const { return playing_; }
  std::uint64_t id() const { return id_; }

  void OnCreated() override;
  void OnShown() override;
  void OnHidden() override;

  static void Describe(Describer<AudioSource>& d);

 private:
  bool Request(const std::string& what, bool once);

  std::uint64_t id_;
  bool playing_ = false;
};

// Adds AudioSource to TypeRegistry::Global(), for content to name.
void RegisterAudioTypes();

}  // namespace vd
