// TRENK2's channel manager: VANTIS's (channel 33 streamed by the
// timer-refilled ring, the music fading as a channel) on KOLVEN's options:
// the output at 22050 or 44100 Hz by the rate kind, the IMA ADPCM codec
// probed at start-up, the effect, voice and music mutes honoured. Its ring
// is TRENK2's (two rate modes, IMA ADPCM music).
//
// The start-up, the volumes and the shut-down hold nothing of ADPCM, so a
// program that streams PCM only can take them as they are.
#pragma once
#include <cstdint>
#include <memory>

#include "games/trenk2/sound/timer_stream_player.h"
#include "games/vantis/sound/sound_manager.h"
#include "sound/sound_system.h"

namespace trenk2 {

class CSoundManager : public vantis::CSoundManager {
 public:
  // KOLVEN's options with the music fading as a channel.
  static engine::SoundManagerOptions Options();

  CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host,
                engine::SoundManagerOptions options = Options())
      : vantis::CSoundManager(ctx, host, options) {}

  // The shared start-up at the rate kind's rate (0: 22050 Hz, 1: 44100 Hz):
  // 1 no output device or no IMA ADPCM codec, 2 no cooperative level, 3 no
  // primary or silence buffer. With the device already open only the codec
  // is looked for again (the ring and its music stay).
  uint8_t Init(int32_t* result, uint8_t rate_kind) override;
  // Channel 33 fades in as a channel: not while it plays; its stored level
  // is the fade's target.
  bool PrepareFadeIn(int32_t ch, uint32_t ms) override;
  bool IsFadingIn(int32_t ch) const override;

  // Channel 33's ring (null before the first Init).
  CTimerStreamPlayer* ring_player() const;

 protected:
  std::unique_ptr<engine::IStreamPlayer> MakeStreamPlayer() override;
};

// The maker TRENK2's sound system is given.
std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);
// TRENK2's sound system: the manager `make_manager` gives (TRENK2's own
// unless another program names its own), and the codec looked for among the
// disabled drivers too. DORVA's is this one with DORVA's manager.
std::unique_ptr<engine::CSoundSystem> MakeSoundSystem(engine::EngineContext& ctx, engine::ISoundHost* host,
                                                      engine::SoundManagerMaker make_manager = &MakeSoundManager);

}  // namespace trenk2
