/*
 * Plays the mixer's output through an SDL device. OpenSdlAudio starts SDL's audio subsystem and
 * opens the device at the current output format; from then on SDL calls Callback on its own
 * thread, which has Render fill each buffer.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

namespace plat {

namespace {

class SdlAudio final : public AudioDevice {
 public:
  ~SdlAudio() override {
    // The device goes first, so no callback can run on an object being destroyed.
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(uint32_t rate, uint16_t channels, std::string* error) {
    Close();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    // About 23 ms at 22050 Hz: short enough for prompt effects, long enough
    // for a busy desktop.
    want.samples = rate > 32000 ? 1024 : 512;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes: SDL converts where the hardware differs, so Callback
    // gets the format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      if (error) *error = SDL_GetError();
      return false;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 protected:
  void OnOutputFormat(uint32_t rate, uint16_t channels) override { Open(rate, channels, nullptr); }

 private:
  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudio*>(user);
    // Two bytes per sample: 2048 bytes of stereo are 512 frames.
    size_t frames = static_cast<size_t>(len) / (2u * self->OutputChannels());
    self->Render(reinterpret_cast<int16_t*>(stream), frames);
  }
  void Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudio(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  auto audio = std::make_unique<SdlAudio>();
  if (!audio->Open(audio->OutputRate(), audio->OutputChannels(), error)) return nullptr;
  return audio;
}

}  // namespace plat
