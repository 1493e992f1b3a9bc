/*
 * Supplies the engine with SORBE's versions of its parts, mostly as new objects that the caller
 * owns. Two members tie the calls together. The popup set is made on first use and then serves the
 * popup service, the item popup and the text popups alike. The mixer pointer is noted when a mixer
 * is made and read later by the MIDI player's callback.
 */
#include "games/sorbe/app/sorbe_factory.h"

#include "engine/engine_context.h"
#include "engine/private_messages.h"
#include "games/sorbe/app/child_window.h"
#include "games/sorbe/app/sorbe_popup_menu.h"
#include "games/sorbe/graphics/image_archive.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/sound/mci_midi_player.h"
#include "games/sorbe/sound/mixer_volume.h"
#include "games/sorbe/script/script_context.h"
#include "platform/platform.h"
#include "sound/sound_system.h"

namespace sorbe {

SorbeFactory::SorbeFactory(engine::EngineContext& ctx) : engine::KolvenFactory(ctx) {}

// Defined here, where CPopupSet is complete; the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
SorbeFactory::~SorbeFactory() = default;

std::unique_ptr<engine::IMidiPlayer> SorbeFactory::CreateMidiPlayer() {
  // The lambda reads mixer_ at each call, not now, so the player may be made before the mixer and
  // gets null until then. It captures this, so the factory must outlive its use.
  return std::make_unique<CMciMidiPlayer>(*ctx_.platform, engine::kMsgMciNotify, [this] { return mixer_; });
}

std::unique_ptr<engine::IMixerVolume> SorbeFactory::CreateMixer() {
  auto mixer = std::make_unique<CMixerVolume>(ctx_.platform->mixer(), &ctx_);
  // Borrowed only: ownership goes to the caller, and a second call redirects existing MIDI players
  // to the newer mixer.
  mixer_ = mixer.get();
  return mixer;
}

std::unique_ptr<engine::ISoundSystem> SorbeFactory::CreateSoundSystem(engine::ISoundHost* host) {
  return std::make_unique<engine::CSoundSystem>(ctx_, host, [](engine::EngineContext& ctx, engine::ISoundHost* h) {
    return std::make_unique<engine::CSoundManager>(ctx, h, engine::SoundManagerOptions::Sorbe());
  });
}

std::unique_ptr<engine::IScriptContext> SorbeFactory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

std::unique_ptr<engine::ILayerManager> SorbeFactory::CreateLayerManager() {
  // SORBE's text goes to its child windows; it plays no frame animations.
  auto layers = std::make_unique<CLayerManager>(ctx_);
  layers->SetTransitionForms(engine::TransitionForms::Sorbe());
  return layers;
}

std::unique_ptr<engine::IImageArchive> SorbeFactory::CreateImageArchive() {
  return std::make_unique<CImageArchive>(ctx_.app.m_programFolder);
}

CPopupSet* SorbeFactory::SorbePopups() {
  if (!popups_) popups_ = std::make_unique<CPopupSet>(ctx_.platform);
  return popups_.get();
}

engine::IPopupService* SorbeFactory::Popups() { return SorbePopups(); }

std::unique_ptr<engine::IPopupMenu> SorbeFactory::CreatePopupMenu() { return std::make_unique<SorbePopupMenu>(); }

std::unique_ptr<engine::IItemPopup> SorbeFactory::CreateItemPopup() { return SorbePopups()->MakeItemPopup(); }

std::unique_ptr<engine::IPopupWindow> SorbeFactory::CreateTextPopup(int32_t n) {
  return SorbePopups()->MakeTextPopup(n);
}

std::unique_ptr<engine::IPopupWindow> SorbeFactory::CreateLogWindow() { return nullptr; }

}  // namespace sorbe
