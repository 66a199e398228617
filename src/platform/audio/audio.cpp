#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace vd {
namespace {

std::shared_ptr<AudioBackend>& BackendSlot() {
  static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
  return backend;
}

std::uint64_t NextSourceId() {
  static std::uint64_t next = 1;
  return next++;
}

float ClampVolume(float volume) {
  if (std::isnan(volume))
    return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

std::shared_ptr<AudioBackend> SetAudioBackend(std::shared_ptr<AudioBackend> backend) {
  if (!backend)
    backend = std::make_shared<NullAudioBackend>();
  return std::exchange(BackendSlot(), std::move(backend));
}

AudioBackend& CurrentAudioBackend() {
  return *BackendSlot();
}

AudioSource::AudioSource() : id_(NextSourceId()) {}

void AudioSource::Play() {
  if (Request(clip.file, false))
    playing_ = true;
}

void AudioSource::Stop() {
  if (!playing_)
    return;
  playing_ = false;
  CurrentAudioBackend().Stop(AudioStop{id_, object().path()});
}

void AudioSource::PlayOnce(std::string once_clip) {
  Request(once_clip, true);
}

void AudioSource::PauseAll(bool paused) {
  engine().SetAudioPaused(paused);
}

bool AudioSource::Request(const std::string& what, bool once) {
  const char* call = once ? "PlayOnce" : "Play";
  if (!shown()) {
    Log::Warning(std::string("AudioSource.") + call + " on " + object().path() +
                 ": the source is hidden");
    return false;
  }
  if (what.empty()) {
    Log::Warning(std::string("AudioSource.") + call + " on " + object().path() + ": no clip");
    return false;
  }
  AudioPlay play;
  play.source = id_;
  play.clip = what;
  play.source_path = object().path();
  play.once = once;
  play.loop = !once && loop;
  play.volume = ClampVolume(volume);
  play.priority = std::clamp(priority, kMinPriority, kMaxPriority);
  play.paused = engine().audio_paused();
  CurrentAudioBackend().Play(play);
  return true;
}

void AudioSource::OnCreated() {
  priority = std::clamp(priority, kMinPriority, kMaxPriority);
  volume = ClampVolume(volume);
}

void AudioSource::OnShown() {
  if (playOnShown)
    Play();
}

void AudioSource::OnHidden() {
  Stop();
}

void AudioSource::Describe(Describer<AudioSource>& d) {
  d.name("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("priority", &AudioSource::priority)
      .field("volume", &AudioSource::volume)
      .range(0, 1)
      .field("loop", &AudioSource::loop)
      .field("playOnShown", &AudioSource::playOnShown)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOnce", &AudioSource::PlayOnce)
      .op("PauseAll", &AudioSource::PauseAll);
}

void RegisterAudioTypes() {
  TypeRegistry::Global().Register<AudioSource>();
}

}  // namespace vd
