#include "games/trenk2/app/trenk2_factory.h"

#include "engine/engine_context.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/sound/sound_manager.h"

namespace trenk2 {

Trenk2Factory::Trenk2Factory(engine::EngineContext& ctx) : engine::KolvenFactory(ctx) {}

Trenk2Factory::~Trenk2Factory() = default;

std::unique_ptr<engine::ISoundSystem> Trenk2Factory::CreateSoundSystem(engine::ISoundHost* host) {
  return MakeSoundSystem(ctx_, host);
}

std::unique_ptr<engine::ILayerManager> Trenk2Factory::CreateLayerManager() {
  return engine::KolvenFactory::CreateLayerManager();
}

std::unique_ptr<engine::IScriptContext> Trenk2Factory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

}  // namespace trenk2
