/*
 * Supplies PELIM's options and stream player to the shared channel manager, and the maker that the
 * sound system creates its manager with.
 */
#include "games/pelim/sound/sound_manager.h"

#include "engine/engine_context.h"
#include "platform/platform.h"
#include "sound/stream_player.h"

namespace pelim {

CSoundManager::CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host)
    : engine::CSoundManager(ctx, host, engine::SoundManagerOptions::Pelim()) {}

CSoundManager::~CSoundManager() = default;

std::unique_ptr<engine::IStreamPlayer> CSoundManager::MakeStreamPlayer() {
  auto player = std::make_unique<engine::CStreamPlayer>(platform_.clock());
  // Set before the player is handed to the base manager, which sees it only through the
  // stream-player interface.
  player->SetClearsShortFormat(true);
  return player;
}

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

std::unique_ptr<engine::CSoundSystem> MakeSoundSystem(engine::EngineContext& ctx, engine::ISoundHost* host) {
  // The system gets the maker's address and not a manager, so the manager class is chosen here.
  return std::make_unique<engine::CSoundSystem>(ctx, host, &MakeSoundManager);
}

}  // namespace pelim
