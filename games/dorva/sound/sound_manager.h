// DORVA's channel manager: VANTIS's (channel 33 streamed as PCM by the
// timer-refilled ring, 40 bytes per unit of the sample rate, the music
// fading as a channel, the end notice) with the output at 44100 Hz whatever
// the rate kind and no codec probe in its own start-up, but with the
// effect, voice and music mutes honoured as TRENK2's are. The volumes and
// the shut-down are the shared ones.
//
// Music whose format is not PCM is not streamed: the ring is made in the
// file's format, which the output refuses, so the load fails.
//
// Its sound system is TRENK2's (trenk2::MakeSoundSystem given this
// manager's maker): after the manager started it looks for the IMA ADPCM
// codec (disabled drivers counted) and reports 1 when it is missing, with
// the sound kept (the effects and voices loaded whole in PCM still play).
#pragma once
#include <memory>

#include "games/vantis/sound/sound_manager.h"

namespace dorva {

class CSoundManager : public vantis::CSoundManager {
 public:
  static engine::SoundManagerOptions Options() { return engine::SoundManagerOptions::Dorva(); }

  CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host,
                engine::SoundManagerOptions options = Options())
      : vantis::CSoundManager(ctx, host, options) {}
};

// The maker DORVA's sound system (TRENK2's) is given.
std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);

}  // namespace dorva
