// What MASTOV's main window asks of its CD-audio player: the fade step of
// the slow update, pausing and resuming with the program's activation, and
// closing the device for the colour fill of op 85. The factory gives the
// player over the track folder of the game folder (CdAudioService); tests
// give others.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/cd_audio.h"
#include "sound/cd_audio_player.h"

namespace engine {
class EngineContext;
class IMixerVolume;
}  // namespace engine

namespace branch2 {

class ICdAudioService {
 public:
  virtual ~ICdAudioService() = default;
  virtual void FadeStep(uint32_t now) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual bool IsDeviceOpen() const = 0;
  virtual void CloseDevice() = 0;
  // The device reported a successful end of play.
  virtual void OnPlayNotify() {}
  // The mixer whose CD line the fades move (made after the player).
  virtual void ConnectMixer(engine::IMixerVolume*) {}
  // The player the script's commands drive; null for one without.
  virtual engine::CCdAudioPlayer* player() { return nullptr; }
};

// The player on the platform's track-file drive.
class CdAudioService final : public ICdAudioService {
 public:
  CdAudioService(engine::EngineContext& ctx, int32_t drive, int32_t first_track, int32_t last_track);
  ~CdAudioService() override;
  void FadeStep(uint32_t now) override { player_->UpdateFade(now); }
  void Pause() override { player_->SetPaused(true); }
  void Resume() override { player_->SetPaused(false); }
  bool IsDeviceOpen() const override { return player_->deviceId() != 0; }
  void CloseDevice() override { player_->Close(); }
  void OnPlayNotify() override { player_->OnPlayNotify(); }
  void ConnectMixer(engine::IMixerVolume* mixer) override { player_->SetMixer(mixer); }
  engine::CCdAudioPlayer* player() override { return player_.get(); }
  plat::CdAudioDevice& device() { return *device_; }

 private:
  std::unique_ptr<plat::CdAudioDevice> device_;
  std::unique_ptr<engine::CCdAudioPlayer> player_;
};

}  // namespace branch2
