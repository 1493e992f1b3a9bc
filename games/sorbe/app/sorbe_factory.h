// Where SORBE's main frame gets its engine objects. The shared ones are
// KOLVEN's (movie player, archive sets, cursor set, popup menu, the screen
// image export with its screen-save dialog); the CD-audio player plays the
// game folder's track folder; the script context over "QVSNR", the layer
// manager and the image archive (format 1 only) are SORBE's own, and so is
// the sound side: the shared channel manager at a fixed 44100 Hz without
// mutes, its mixer lines and its MIDI player on the platform's sequencer
// device. The backlog is the main frame's own log window over text popup 0,
// so the shared log-window slot stays empty. SORBE keeps no save file open
// and has no engine-drawn screens. Tests substitute fakes through the same
// calls.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/engine_factory.h"

namespace sorbe {

class CPopupSet;

class SorbeFactory : public engine::KolvenFactory {
 public:
  explicit SorbeFactory(engine::EngineContext& ctx);
  ~SorbeFactory() override;

  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override;
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override;
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // SORBE's script context over "QVSNR".
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // Format-1 pictures only.
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override;
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return nullptr; }
  std::unique_ptr<engine::IScreenManager> CreateScreenManager() override { return nullptr; }
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override;
  std::unique_ptr<engine::IPopupWindow> CreateLogWindow() override;
  std::unique_ptr<engine::IPanelSound> CreatePanelSound(engine::ISoundSystem*, engine::IDataSet*,
                                                        engine::IDataSet*) override {
    return nullptr;
  }
  std::unique_ptr<engine::ISystemSheets> CreateSystemSheets(engine::CMainWnd&) override { return nullptr; }
  // Menu 131 with SORBE's items.
  std::unique_ptr<engine::IPopupMenu> CreatePopupMenu() override;
  // The item popup on SORBE's popup set (made with the first call).
  engine::IPopupService* Popups() override;
  CPopupSet* SorbePopups();

 private:
  std::unique_ptr<CPopupSet> popups_;
  // The mixer made last, which the MIDI player fades through.
  engine::IMixerVolume* mixer_ = nullptr;
};

}  // namespace sorbe
