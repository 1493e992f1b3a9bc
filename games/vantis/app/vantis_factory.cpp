/*
 * Makes the engine objects the main window asks for, putting VANTIS's in place of SORBE's where
 * they differ. Both popup makers turn key forwarding off in the shared popup set before SORBE
 * builds the popup, so either may be called first.
 */
#include "games/vantis/app/vantis_factory.h"

#include "games/vantis/app/movie_wnd.h"

#include "engine/engine_context.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/vantis/app/vantis_popup_menu.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/sound/sound_manager.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_system.h"

namespace vantis {

VantisFactory::VantisFactory(engine::EngineContext& ctx) : sorbe::SorbeFactory(ctx) {}

std::unique_ptr<engine::IMoviePlayer> VantisFactory::CreateMoviePlayer(plat::Window& window) {
  return std::make_unique<CMovieWnd>(ctx_, window);
}

VantisFactory::~VantisFactory() = default;

// Goes past SorbeFactory straight to KolvenFactory, so the sequencer is KOLVEN's whatever SORBE's
// maker would give.
std::unique_ptr<engine::IMidiPlayer> VantisFactory::CreateMidiPlayer() { return KolvenFactory::CreateMidiPlayer(); }

std::unique_ptr<engine::ISoundSystem> VantisFactory::CreateSoundSystem(engine::ISoundHost* host) {
  // The manager's maker is handed over as a function, leaving its creation to the sound system.
  return std::make_unique<engine::CSoundSystem>(ctx_, host, &MakeSoundManager);
}

std::unique_ptr<engine::IScriptContext> VantisFactory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

std::unique_ptr<engine::IPopupMenu> VantisFactory::CreatePopupMenu() { return std::make_unique<VantisPopupMenu>(); }

std::unique_ptr<engine::IItemPopup> VantisFactory::CreateItemPopup() {
  SorbePopups()->SetKeysForwarded(false);
  return SorbeFactory::CreateItemPopup();
}

std::unique_ptr<engine::IPopupWindow> VantisFactory::CreateTextPopup(int32_t n) {
  SorbePopups()->SetKeysForwarded(false);
  return SorbeFactory::CreateTextPopup(n);
}

}  // namespace vantis
