/*
 * Each override builds one engine object for the main window and passes ownership to the caller.
 * The sound system and layer manager go through TRENK2 helpers that are handed DORVA's own makers,
 * while the other objects are constructed directly.
 */
#include "games/dorva/app/dorva_factory.h"

#include "engine/engine_context.h"
#include "games/dorva/popups/item_popup_wnd.h"
#include "games/dorva/script/script_context.h"
#include "games/dorva/sound/sound_manager.h"
#include "games/dorva/windows/message_window.h"
#include "games/trenk2/sound/sound_manager.h"
#include "games/sorbe/sound/mixer_volume.h"
#include "platform/platform.h"
#include "popups/popup_set.h"

namespace dorva {

DorvaFactory::DorvaFactory(engine::EngineContext& ctx) : trenk2::Trenk2Factory(ctx) {}

DorvaFactory::~DorvaFactory() = default;

std::unique_ptr<engine::ISoundSystem> DorvaFactory::CreateSoundSystem(engine::ISoundHost* host) {
  return trenk2::MakeSoundSystem(ctx_, host, &dorva::MakeSoundManager);
}

std::unique_ptr<engine::IMixerVolume> DorvaFactory::CreateMixer() {
  return std::make_unique<sorbe::CMixerVolume>(ctx_.platform->mixer(), &ctx_);
}

std::unique_ptr<engine::ILayerManager> DorvaFactory::CreateLayerManager() { return MakeLayerManager(dorva::WindowSetMaker()); }

std::unique_ptr<engine::IItemPopup> DorvaFactory::CreateItemPopup() {
  // Called for its effect on popups_, which the next line dereferences, so the order matters. The
  // template argument alone selects DORVA's window class.
  Popups();
  return popups_->MakeItemPopup<CItemPopupWnd>();
}

std::unique_ptr<engine::IScriptContext> DorvaFactory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

}  // namespace dorva
