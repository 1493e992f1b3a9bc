// The streamed music behind sound channel 33. This first form only keeps
// the values the sound manager gives it: it opens no track and plays
// nothing, so channel 33 stays silent until the stream player is built.
#pragma once
#include <cstdint>

namespace plat {
class AudioDevice;
}

namespace engine {

class CStreamPlayer {
 public:
  virtual ~CStreamPlayer() { Close(); }

  // False (and the player stays idle) without a device.
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits, uint8_t sticky_focus) {
    device_ = device;
    return false;
  }
  void Close() { device_ = nullptr; }
  bool OpenTrack(const char* intro_name, const char* loop_name) { return false; }
  void Play(uint32_t fade_ms, uint8_t loop) {}
  void Stop(uint32_t fade_ms) {}
  void SetMute(uint8_t mute) { m_mute = mute; }
  // Sets the master attenuation; applied to the current track unless a fade runs.
  void SetMasterAttenuation(int32_t attenuation) { m_masterAttenuation = attenuation; }
  bool IsPlaying() const { return false; }
  uint32_t GetPositionMs() const { return 0; }

  int32_t m_masterAttenuation = 0;
  uint8_t m_mute = 0;

 private:
  plat::AudioDevice* device_ = nullptr;
};

}  // namespace engine
