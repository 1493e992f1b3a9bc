// Where PELIM's main window gets its engine objects: DORVA's, with the
// CD-audio player over the game folder's track folder, KOLVEN's MIDI
// sequencer, TRENK2's item and text popups, PELIM's sound system, TRENK2's
// layer manager making PELIM's message windows and PELIM's interpreter.
#pragma once
#include <cstdint>
#include <memory>

#include "games/dorva/app/dorva_factory.h"

namespace pelim {

class PelimFactory : public dorva::DorvaFactory {
 public:
  explicit PelimFactory(engine::EngineContext& ctx);
  ~PelimFactory() override;

  // The CD player KOLVEN's factory makes over the profile's track folder.
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) override;
  // KOLVEN's sequencer (usable when its available byte is 1).
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override;
  // TRENK2's item popup: its highlighted text items in the highlighted colours.
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  // PELIM's sound system (games/pelim/sound/sound_manager.h).
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // TRENK2's layer manager with PELIM's message-window set.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // PELIM's interpreter (games/pelim/script/script_context.h).
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
};

}  // namespace pelim
