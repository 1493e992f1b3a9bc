#include "games/dorva/sound/sound_manager.h"

namespace dorva {

CSoundManager::CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host,
                             engine::SoundManagerOptions options)
    : vantis::CSoundManager(ctx, host, options) {}

CSoundManager::~CSoundManager() = default;

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

std::unique_ptr<engine::CSoundSystem> MakeSoundSystem(engine::EngineContext& ctx, engine::ISoundHost* host) {
  auto system = std::make_unique<engine::CSoundSystem>(ctx, host, &MakeSoundManager);
  system->m_countDisabledCodecs = true;
  return system;
}

}  // namespace dorva
