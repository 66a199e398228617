/*
 * Turns what AudioSource components ask for into messages to the one backend of the process.
 * Starting a voice goes through Request, which refuses hidden sources and empty clips and brings
 * the values into range; changes to a playing voice go through SendUpdate. The backend, the
 * channel volumes and the id counter are shared state kept in function statics, built on first
 * use.
 */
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

// NaN needs its own test because std::clamp would hand it back unchanged; here it becomes silence,
// in ClampPitch the normal rate.
float ClampVolume(float volume) {
  if (std::isnan(volume))
    return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

float ClampPitch(float pitch) {
  if (std::isnan(pitch))
    return 1.0f;
  return std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch);
}

// Returns the array itself by reference, so callers write the stored volumes in place.
float (&ChannelVolumes())[kAudioChannels] {
  static float volumes[kAudioChannels] = {1.0f, 1.0f};
  return volumes;
}

}  // namespace

std::shared_ptr<AudioBackend> SetAudioBackend(std::shared_ptr<AudioBackend> backend) {
  if (!backend)
    backend = std::make_shared<NullAudioBackend>();
  // The new backend gets the stored volumes before it takes the slot, so no voice reaches it at
  // default loudness.
  for (int c = 0; c < kAudioChannels; ++c)
    backend->SetChannelVolume(static_cast<AudioChannel>(c), ChannelVolumes()[c]);
  // The caller receives the old backend and can put it back later.
  return std::exchange(BackendSlot(), std::move(backend));
}

void SetChannelVolume(AudioChannel channel, float volume) {
  // Clamped before it is stored, so a backend set later gets the same value as the current one.
  volume = ClampVolume(volume);
  ChannelVolumes()[static_cast<int>(channel)] = volume;
  CurrentAudioBackend().SetChannelVolume(channel, volume);
}

float ChannelVolume(AudioChannel channel) {
  return ChannelVolumes()[static_cast<int>(channel)];
}

AudioBackend& CurrentAudioBackend() {
  return *BackendSlot();
}

AudioSource::AudioSource() : id_(NextSourceId()) {}

void AudioSource::Play() {
  // A refused request leaves playing_ alone, so a voice started earlier still counts as playing.
  if (Request(clip.file, false))
    playing_ = true;
}

void AudioSource::Stop() {
  // An idle source sends no stop, which lets OnHidden call this in any state.
  if (!playing_)
    return;
  playing_ = false;
  CurrentAudioBackend().Stop(AudioStop{id_, object().path()});
}

// playing_ stays untouched, so a one-shot by itself gets no updates and no stop.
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
  // A one-shot ignores the `loop` field, since it has to run to its end.
  play.loop = !once && loop;
  play.volume = ClampVolume(volume);
  // The fields are public and may have changed since OnCreated, so they are brought into range
  // again for each request.
  play.priority = std::clamp(priority, kMinPriority, kMaxPriority);
  play.paused = engine().audio_paused();
  play.channel = music ? AudioChannel::Music : AudioChannel::Sound;
  play.pitch = ClampPitch(pitch);
  play.positional = positional;
  play.position = object().world_position();
  CurrentAudioBackend().Play(play);
  return true;
}

void AudioSource::SetVolume(float new_volume) {
  // Clamped before comparing: at volume 1 a call with 1.5 changes nothing and sends nothing. A new
  // value is stored even while the source is idle, for the next Play.
  new_volume = ClampVolume(new_volume);
  if (new_volume == volume)
    return;
  volume = new_volume;
  SendUpdate();
}

void AudioSource::SetPitch(float new_pitch) {
  new_pitch = ClampPitch(new_pitch);
  if (new_pitch == pitch)
    return;
  pitch = new_pitch;
  SendUpdate();
}

void AudioSource::SendUpdate() {
  if (!playing_)
    return;
  CurrentAudioBackend().Update(AudioUpdate{id_, volume, pitch, object().world_position()});
}

void AudioSource::OnCreated() {
  priority = std::clamp(priority, kMinPriority, kMaxPriority);
  volume = ClampVolume(volume);
  pitch = ClampPitch(pitch);
}

// Only a positional source has a place to follow; for others the setters send each change
// themselves.
void AudioSource::OnFrame() {
  if (positional)
    SendUpdate();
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
      .field("music", &AudioSource::music)
      .field("positional", &AudioSource::positional)
      .field("pitch", &AudioSource::pitch)
      .range(kMinPitch, kMaxPitch)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOnce", &AudioSource::PlayOnce)
      .op("PauseAll", &AudioSource::PauseAll);
}

void RegisterAudioTypes() {
  TypeRegistry::Global().Register<AudioSource>();
}

}  // namespace vd
