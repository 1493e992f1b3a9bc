// Where VANTIS's main frame gets its engine objects: SORBE's (mixer, layer
// manager with SORBE's transitions, image archive, popups) with VANTIS's
// sound system (channel 33 streamed by the timer-refilled ring), its script
// context, KOLVEN's MIDI sequencer (also the start-up probe of the music
// volume's default), VANTIS's menu 131 and no CD-audio player. The popups
// keep their keys: VANTIS's pass none on to the main window.
#pragma once
#include <memory>

#include "games/sorbe/app/sorbe_factory.h"

namespace vantis {

class VantisFactory : public sorbe::SorbeFactory {
 public:
  explicit VantisFactory(engine::EngineContext& ctx);
  ~VantisFactory() override;

  // VANTIS's movie window.
  std::unique_ptr<engine::IMoviePlayer> CreateMoviePlayer(plat::Window& window) override;
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override;
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<engine::IPopupMenu> CreatePopupMenu() override;
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override;
};

}  // namespace vantis
