/*
 * Plays sounds through OpenAL, decoding each WAV clip once and keeping its samples in a buffer
 * shared by the voices that play it. Play turns a request into a voice with its own OpenAL source;
 * Update and Stop later find that voice by its owner, while one-shots run free until Reap collects
 * them. If the constructor cannot open a device and context, context_ stays null, no voice is ever
 * made, and the other calls have nothing to act on.
 */
#include "platform/desktop/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <SDL.h>

#include "platform/content/content_files.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

namespace vd {
namespace {

ALCdevice* Device(void* device) {
  return static_cast<ALCdevice*>(device);
}

ALCcontext* Context(void* context) {
  return static_cast<ALCcontext*>(context);
}

// Decodes a WAV file's bytes to 16-bit samples at its own rate and channel count.
bool DecodeWav(const std::string& bytes, std::vector<std::int16_t>& samples, int& channels,
               int& rate, std::string& why) {
  SDL_AudioSpec format{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 hands the memory stream to SDL, which closes it whether or not the load succeeds.
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &format,
                     &data, &length) == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // The result is uploaded as mono or stereo, so a six-channel file is mixed down to 2 here.
  channels = std::clamp<int>(format.channels, 1, 2);
  rate = format.freq;
  SDL_AudioCVT cvt{};
  bool ok = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                              static_cast<Uint8>(channels), format.freq) >= 0;
  if (!ok) {
    why = SDL_GetError();
  } else {
    // Conversion happens in place, so the buffer must hold the largest intermediate size: 1000
    // bytes of 8-bit mono need 2000 as 16-bit.
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                              static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
    if (!ok) {
      why = SDL_GetError();
    } else {
      // len_cvt is only filled in by a conversion; without one the loaded length stands. The
      // division below drops an odd trailing byte, so 2001 bytes give 1000 samples.
      const int converted = cvt.needed == 0 ? static_cast<int>(length) : cvt.len_cvt;
      samples.resize(static_cast<std::size_t>(converted) / sizeof(std::int16_t));
      std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    }
  }
  SDL_FreeWAV(data);
  return ok;
}

}  // namespace

OpenAlAudioBackend::OpenAlAudioBackend(std::filesystem::path content_dir)
    : content_dir_(std::move(content_dir)) {
  device_ = alcOpenDevice(nullptr);
  if (device_ == nullptr) {
    Log::Info("Sound is off: no audio device");
    return;
  }
  context_ = alcCreateContext(Device(device_), nullptr);
  if (context_ == nullptr || alcMakeContextCurrent(Context(context_)) == ALC_FALSE) {
    Log::Info("Sound is off: the audio device could not start");
    // Both handles go back to null on failure, since the other methods and the destructor test
    // only context_.
    if (context_ != nullptr)
      alcDestroyContext(Context(context_));
    context_ = nullptr;
    alcCloseDevice(Device(device_));
    device_ = nullptr;
    return;
  }
  // Gain is reference / (reference + rolloff * (distance - reference)), with distance never taken
  // below the reference. With the values Play sets, 24 units away gives 6 / (6 + 18) = 0.25.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const ALCchar* name = alcGetString(Device(device_), ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("Sound: ") + (name != nullptr ? name : "the default device"));
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
  if (context_ == nullptr)
    return;
  // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
  // source; the context must outlive both.
  for (Voice& voice : voices_)
    Release(voice);
  for (auto& [clip, buffer] : buffers_) {
    if (buffer != 0)
      alDeleteBuffers(1, &buffer);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Context(context_));
  alcCloseDevice(Device(device_));
}

// Returns the clip's buffer, loading it on first use, or 0 when it has nothing to play.
unsigned OpenAlAudioBackend::Buffer(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end())
    return it->second;
  ALuint buffer = 0;
  const FileText wav = ReadRegularFile(content_dir_ / clip, content_files::kMaxSoundFile);
  std::vector<std::int16_t> samples;
  int channels = 1;
  int rate = 44100;
  std::string why;
  if (!wav) {
    Log::Warning("Cannot read the sound " + clip + ": " + wav.reason);
  } else if (!DecodeWav(*wav.text, samples, channels, rate, why)) {
    Log::Warning("Cannot read the sound " + clip + ": " + why);
  } else if (!samples.empty()) {
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Cannot sound " + clip + ": the audio device refused its samples");
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
  // Failures are cached as 0 too, so a bad clip is read and logged once rather than at every Play.
  buffers_.emplace(clip, buffer);
  return buffer;
}

// The two factors multiply: a voice at 0.5 on a channel at 0.4 sounds at 0.2.
void OpenAlAudioBackend::Gain(const Voice& voice) const {
  alSourcef(voice.source, AL_GAIN,
            voice.volume * channel_volumes_[static_cast<int>(voice.channel)]);
}

void OpenAlAudioBackend::Release(Voice& voice) const {
  if (voice.source == 0)
    return;
  alSourceStop(voice.source);
  alDeleteSources(1, &voice.source);
  // Zero marks the voice as released, which makes a second call harmless.
  voice.source = 0;
}

// Drops one-shots that have finished, giving their sources back. Other voices stay listed even
// after they end, until Stop or the destructor releases them.
void OpenAlAudioBackend::Reap() {
  std::erase_if(voices_, [this](Voice& voice) {
    if (!voice.once)
      return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED)
      return false;
    Release(voice);
    return true;
  });
}

void OpenAlAudioBackend::Play(const AudioPlay& play) {
  if (context_ == nullptr)
    return;
  // A one-shot asked for during the pause is not heard later.
  if (play.once && play.paused)
    return;
  Reap();
  // Looked up before the Stop below, so a clip that cannot be loaded leaves the owner's current
  // sound playing.
  const ALuint buffer = Buffer(play.clip);
  if (buffer == 0)
    return;
  // An owner has at most one voice that is not a one-shot, so a new one replaces the old.
  if (!play.once)
    Stop(AudioStop{play.source, play.source_path});
  Voice voice;
  voice.owner = play.source;
  voice.once = play.once;
  voice.channel = play.channel;
  voice.volume = std::clamp(play.volume, 0.0f, 1.0f);
  alGenSources(1, &voice.source);
  if (alGetError() != AL_NO_ERROR)
    return;  // out of voices: this one is not heard
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  // A looping one-shot would never reach the stopped state, and Reap could never collect it.
  alSourcei(voice.source, AL_LOOPING, play.loop && !play.once ? AL_TRUE : AL_FALSE);
  alSourcef(voice.source, AL_PITCH, play.pitch);
  // Full volume within a few metres, half at twice that: a car heard across a level.
  alSourcef(voice.source, AL_REFERENCE_DISTANCE, 6.0f);
  // A sound without a place gets no falloff and sits at the origin relative to the listener, so it
  // keeps its volume wherever the listener goes.
  alSourcef(voice.source, AL_ROLLOFF_FACTOR, play.positional ? 1.0f : 0.0f);
  alSourcei(voice.source, AL_SOURCE_RELATIVE, play.positional ? AL_FALSE : AL_TRUE);
  const glm::vec3 at = play.positional ? play.position : glm::vec3(0.0f);
  alSource3f(voice.source, AL_POSITION, at.x, at.y, at.z);
  Gain(voice);
  // A voice made during a pause stays in the initial state, and SetPaused starts it on resume.
  if (!paused_)
    alSourcePlay(voice.source);
  voices_.push_back(voice);
}

void OpenAlAudioBackend::Stop(const AudioStop& stop) {
  std::erase_if(voices_, [&](Voice& voice) {
    // One-shots from the same owner are left to play out.
    if (voice.owner != stop.source || voice.once)
      return false;
    Release(voice);
    return true;
  });
}

void OpenAlAudioBackend::Update(const AudioUpdate& update) {
  for (Voice& voice : voices_) {
    if (voice.owner != update.source || voice.once)
      continue;
    voice.volume = std::clamp(update.volume, 0.0f, 1.0f);
    Gain(voice);
    alSourcef(voice.source, AL_PITCH, update.pitch);
    // The source itself remembers whether it is positional. Moving a listener-relative one would
    // shift it away from the listener's head.
    ALint relative = AL_TRUE;
    alGetSourcei(voice.source, AL_SOURCE_RELATIVE, &relative);
    if (relative == AL_FALSE)
      alSource3f(voice.source, AL_POSITION, update.position.x, update.position.y,
                 update.position.z);
  }
}

void OpenAlAudioBackend::SetListener(const AudioListener& listener) {
  if (context_ == nullptr)
    return;
  alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
  // OpenAL takes the forward vector first, then up, as six floats in a row.
  const ALfloat orientation[6] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                  listener.up.x,      listener.up.y,      listener.up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioBackend::SetChannelVolume(AudioChannel channel, float volume) {
  // Stored even with no voices playing, so sounds started later on this channel pick it up through
  // Gain.
  channel_volumes_[static_cast<int>(channel)] = std::clamp(volume, 0.0f, 1.0f);
  for (const Voice& voice : voices_)
    Gain(voice);
}

void OpenAlAudioBackend::SetPaused(bool paused) {
  if (paused == paused_ || context_ == nullptr)
    return;
  paused_ = paused;
  for (const Voice& voice : voices_) {
    if (paused) {
      alSourcePause(voice.source);
    } else {
      ALint state = AL_STOPPED;
      alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
      // Only paused or not yet started voices are played; calling play on a stopped one would
      // start a finished sound again from the beginning.
      if (state == AL_PAUSED || state == AL_INITIAL)
        alSourcePlay(voice.source);
    }
  }
}

}  // namespace vd
