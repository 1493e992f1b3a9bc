/*
 * Overrides the creation calls in which PELIM departs from DORVA's factory: some go back to an
 * older base's version, the others build PELIM's own objects.
 */
#include "games/pelim/app/pelim_factory.h"

#include "games/pelim/script/script_context.h"
#include "games/pelim/sound/sound_manager.h"
#include "games/pelim/windows/message_window.h"

namespace pelim {

PelimFactory::PelimFactory(engine::EngineContext& ctx) : dorva::DorvaFactory(ctx) {}

PelimFactory::~PelimFactory() = default;

// The qualified name makes the call non-virtual; an unqualified one would come back to this
// override and recurse without end.
std::unique_ptr<engine::CCdAudioPlayer> PelimFactory::MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) {
  return engine::KolvenFactory::MakeCdAudioPlayer(drive, first, last);
}

std::unique_ptr<engine::IMidiPlayer> PelimFactory::CreateMidiPlayer() { return engine::KolvenFactory::CreateMidiPlayer(); }

std::unique_ptr<engine::IItemPopup> PelimFactory::CreateItemPopup() { return trenk2::Trenk2Factory::CreateItemPopup(); }

std::unique_ptr<engine::ISoundSystem> PelimFactory::CreateSoundSystem(engine::ISoundHost* host) {
  return pelim::MakeSoundSystem(ctx_, host);
}

std::unique_ptr<engine::ILayerManager> PelimFactory::CreateLayerManager() {
  // A maker is passed, not a finished window set; each call of it returns a new set.
  return MakeLayerManager(pelim::WindowSetMaker());
}

std::unique_ptr<engine::IScriptContext> PelimFactory::CreateScriptContext() { return std::make_unique<CScriptContext>(); }

}  // namespace pelim
