#include "games/dorva/app/dorva_factory.h"

#include "games/dorva/script/script_context.h"

namespace dorva {

DorvaFactory::DorvaFactory(engine::EngineContext& ctx) : trenk2::Trenk2Factory(ctx) {}

DorvaFactory::~DorvaFactory() = default;

std::unique_ptr<engine::ISoundSystem> DorvaFactory::CreateSoundSystem(engine::ISoundHost* host) {
  return trenk2::Trenk2Factory::CreateSoundSystem(host);  // STAND-IN: D05
}

std::unique_ptr<engine::ILayerManager> DorvaFactory::CreateLayerManager() {
  return trenk2::Trenk2Factory::CreateLayerManager();  // STAND-IN: D05
}

std::unique_ptr<engine::IScriptContext> DorvaFactory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

}  // namespace dorva
