/*
 * Hands out DORVA's channel manager, with its default options, as the shared base type.
 */
#include "games/dorva/sound/sound_manager.h"

namespace dorva {

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

}  // namespace dorva
