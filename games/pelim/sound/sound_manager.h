// PELIM's channel manager: KOLVEN's (41 channels, four buffers per channel
// used in turn, channel 33 streamed by the three-thread stream player with
// 8-second buffers made with the sticky-focus flag) started at a fixed
// 22050 Hz with the IMA ADPCM codec probed, and SORBE's volumes (no mutes).
// Its stream player reads a WAVE part's 16-byte "fmt " chunk with an extra
// size of 0.
#pragma once
#include <memory>

#include "sound/sound_manager.h"
#include "sound/sound_system.h"

namespace pelim {

class CSoundManager : public engine::CSoundManager {
 public:
  CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);
  ~CSoundManager() override;

 protected:
  std::unique_ptr<engine::IStreamPlayer> MakeStreamPlayer() override;
};

// The maker PELIM's sound system is given.
std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);
// PELIM's sound system: KOLVEN's over PELIM's manager. A manager that
// answers anything but 0 (a missing codec included) is dropped: PELIM then
// plays no voices and no effects.
std::unique_ptr<engine::CSoundSystem> MakeSoundSystem(engine::EngineContext& ctx, engine::ISoundHost* host);

}  // namespace pelim
