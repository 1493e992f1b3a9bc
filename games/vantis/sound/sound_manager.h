// VANTIS's channel manager: the shared 41 channels with SORBE's options (a
// fixed 44100 Hz output, no codec probe, no mutes) and channel 33 streamed
// by the timer-driven ring (CTimerStreamPlayer). Start-up happens once: a
// second Init answers 0 and keeps the ring and its music. The music fades
// out as a channel (its volume stepped by the fade step until it stops); a
// stop of channel 33 clears its fade flags and, asked to, releases it; a
// release drops the ring's stream, so a later Play does nothing.
#pragma once
#include <cstdint>
#include <memory>

#include "games/vantis/sound/timer_stream_player.h"
#include "sound/sound_manager.h"

namespace vantis {

class CSoundManager : public engine::CSoundManager {
 public:
  // VANTIS's: SORBE's options with the music fading as a channel.
  static engine::SoundManagerOptions Options();

  CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host,
                engine::SoundManagerOptions options = Options());
  ~CSoundManager() override;

  // 0 at once when the device is already open (the ring and its music
  // stay); else the shared start-up: 1 no output device, 2 no cooperative
  // level, 3 no primary or silence buffer.
  uint8_t Init(int32_t* result, uint8_t rate_kind) override;
  // Channel 33 keeps the loop and wait bytes of a play that starts the ring.
  void Play(int32_t ch, uint8_t loop, uint8_t wait) override;
  // Channel 33: its fade flags cleared, the ring stopped (its stream kept)
  // and, with `release`, released.
  void StopChannel(int32_t ch, bool release) override;
  // Channel 33: the ring's stream and buffers dropped.
  void ReleaseChannel(int32_t ch) override;

  // Channel 33's ring (null before the first Init).
  CTimerStreamPlayer* player() const;

 protected:
  std::unique_ptr<engine::IStreamPlayer> MakeStreamPlayer() override;
};

// The maker VANTIS's factory gives engine::CSoundSystem.
std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);

}  // namespace vantis
