// Where TRENK2's main window gets its engine objects: KOLVEN's (movie
// player, MIDI sequencer, mixer, archive sets, save file on TRENK2's layout,
// cursor set, popup set, popup menu, the screen image export, the CD-audio
// player over the game folder's track folder) with TRENK2's sound system,
// without an engine-drawn screen manager, panel sound or KOLVEN's property
// sheets.
// Tests substitute fakes through the same calls.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/engine_factory.h"
#include "graphics/layer_manager.h"

namespace trenk2 {

class Trenk2Factory : public engine::KolvenFactory {
 public:
  explicit Trenk2Factory(engine::EngineContext& ctx);
  ~Trenk2Factory() override;

  // TRENK2's sound system with its timer-driven channel manager.
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // TRENK2's layer manager (games/trenk2/graphics/layer_manager.h) with its
  // frame-animation player, the transition forms and the message windows
  // of TRENK2.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // TRENK2's interpreter over the game folder's scenarios.
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  // TRENK2's item and text popups (games/trenk2/popups/popups.h) on
  // KOLVEN's popup set.
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override;
  std::unique_ptr<engine::IScreenManager> CreateScreenManager() override { return nullptr; }
  std::unique_ptr<engine::IPanelSound> CreatePanelSound(engine::ISoundSystem*, engine::IDataSet*,
                                                        engine::IDataSet*) override {
    return nullptr;
  }
  std::unique_ptr<engine::ISystemSheets> CreateSystemSheets(engine::CMainWnd&) override { return nullptr; }

 protected:
  // TRENK2's layer manager with the message windows `make` gives (a
  // program on TRENK2's window hands in its own).
  std::unique_ptr<engine::ILayerManager> MakeLayerManager(engine::CLayerManager::WindowSetMaker make);
};

}  // namespace trenk2
