/*
 * Mixes clips in software for SDL. Play, Stop and SetPaused change the voice list, while SDL's
 * audio thread calls Mix to fill each output block from it; the mutex guards the list and the
 * pause between them. Clips are decoded once into stereo floats at the device's rate, so mixing
 * only has to scale and add.
 */
#include "platform/desktop/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <SDL.h>

#include "platform/content/content_files.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

namespace vd {
namespace {

// SDL counts bytes and Mix counts floats over both channels: 1024 stereo frames are 8192 bytes, or
// 2048 samples.
extern "C" void MixCallback(void* backend, Uint8* stream, int bytes) {
  static_cast<SdlAudioBackend*>(backend)->Mix(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(sizeof(float)));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(std::filesystem::path content_dir)
    : content_dir_(std::move(content_dir)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("Sound is off: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = MixCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The final 0 allows no changes to the format, so SDL converts if the hardware differs and the
  // callback can rely on stereo floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Info(std::string("Sound is off: ") + SDL_GetError());
    return;
  }
  rate_ = have.freq;
  // A device opens paused; the callback starts running only from here, after rate_ is set.
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing the device ends the callbacks, which must happen before the voices and the mutex are
  // destroyed.
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Must be called without the lock, as Play does: reading and converting a file under it would hold
// up the audio thread. A failed clip is remembered as null and not tried again.
std::shared_ptr<const SdlAudioBackend::Samples> SdlAudioBackend::Clip(const std::string& clip) {
  auto it = clips_.find(clip);
  if (it != clips_.end())
    return it->second;
  std::shared_ptr<Samples> samples;
  const FileText wav = ReadRegularFile(content_dir_ / clip, content_files::kMaxSoundFile);
  SDL_AudioSpec format{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!wav) {
    Log::Warning("Cannot read the sound " + clip + ": " + wav.reason);
  } else if (SDL_LoadWAV_RW(
                 SDL_RWFromConstMem(wav.text->data(), static_cast<int>(wav.text->size())), 1,
                 &format, &data, &length) == nullptr) {
    Log::Warning("Cannot read the sound " + clip + ": " + SDL_GetError());
  } else {
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, 2,
                          rate_) < 0) {
      Log::Warning("Cannot convert the sound " + clip + ": " + SDL_GetError());
    } else {
      // SDL converts in place, so the buffer needs room for the growth. Mono 16-bit at 22050 Hz
      // turned into stereo floats at 44100 Hz takes 8 times the bytes.
      std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                                static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
      std::memcpy(buffer.data(), data, length);
      cvt.buf = buffer.data();
      cvt.len = static_cast<int>(length);
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        // Without a conversion len_cvt is not filled in, so the loaded length counts.
        const int bytes = cvt.needed == 0 ? static_cast<int>(length) : cvt.len_cvt;
        samples = std::make_shared<Samples>(static_cast<std::size_t>(bytes) / sizeof(float));
        std::memcpy(samples->data(), buffer.data(), samples->size() * sizeof(float));
      }
    }
    SDL_FreeWAV(data);
  }
  clips_.emplace(clip, samples);
  return samples;
}

void SdlAudioBackend::Play(const AudioPlay& play) {
  if (device_ == 0)
    return;
  // A one-shot asked for during the pause is not heard later.
  if (play.once && play.paused)
    return;
  auto samples = Clip(play.clip);
  if (!samples)
    return;
  Voice voice{std::move(samples),
              0,
              play.source,
              play.once,
              play.loop && !play.once,
              std::clamp(play.volume, 0.0f, 1.0f)};
  std::lock_guard lock(mutex_);
  // A new main voice replaces the source's former one, while one-shots pile up beside it.
  if (!play.once) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source == play.source && !v.once; });
  }
  voices_.push_back(std::move(voice));
}

void SdlAudioBackend::Stop(const AudioStop& stop) {
  std::lock_guard lock(mutex_);
  // One-shots already started are left to run out.
  std::erase_if(voices_, [&](const Voice& v) { return v.source == stop.source && !v.once; });
}

void SdlAudioBackend::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void SdlAudioBackend::Mix(float* out, int samples) {
  // SDL does not clear the buffer, so silence is written first; during a pause it is all that is
  // heard, and no voice advances.
  std::fill(out, out + samples, 0.0f);
  std::lock_guard lock(mutex_);
  if (paused_)
    return;
  for (Voice& voice : voices_) {
    const Samples& clip = *voice.samples;
    // The check for an empty clip keeps a looping one from wrapping to 0 and reading past its end.
    for (int i = 0; i < samples && !clip.empty(); ++i) {
      if (voice.at >= clip.size()) {
        if (!voice.loop)
          break;
        voice.at = 0;
      }
      // The sum is clamped after each voice: 0.8 plus 0.5 is held at 1, and a following -0.3 gives
      // 0.7.
      out[i] = std::clamp(out[i] + clip[voice.at++] * voice.volume, -1.0f, 1.0f);
    }
  }
  // Looping voices stay until Stop or a new main voice removes them.
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.at >= v.samples->size(); });
}

}  // namespace vd
