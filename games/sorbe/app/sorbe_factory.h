// Where SORBE's main frame gets its engine objects. The shared ones are
// KOLVEN's (movie player, mixer, sound system, archive sets, script context
// over "QVSNR", cursor set, popup menu); the CD-audio player plays the game
// folder's track folder. The objects of later items are stand-ins behind the
// same calls: the child windows (CChildWindowStandIn), the layer manager
// without message windows, and a silent sequencer that can play. SORBE
// keeps no save file open and has no engine-drawn screens. Tests substitute
// fakes through the same calls.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/engine_factory.h"

namespace plat {
class CdAudioDevice;
}

namespace sorbe {

// The sequencer until its own item: it says whether it can play, plays nothing.
class CSilentSequencer final : public engine::IMidiPlayer {
 public:
  explicit CSilentSequencer(bool usable = true) : usable_(usable) {}
  bool IsPlaying() override { return false; }
  void Stop() override {}
  bool IsDeviceAvailable() const override { return usable_; }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t paused) override { paused_ = paused; }
  bool IsFading() override { return false; }
  uint8_t paused() const { return paused_; }

 private:
  bool usable_;
  uint8_t paused_ = 0;
};

class SorbeFactory : public engine::KolvenFactory {
 public:
  explicit SorbeFactory(engine::EngineContext& ctx);
  ~SorbeFactory() override;

  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override;
  // SORBE's script context over "QVSNR".
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return nullptr; }
  std::unique_ptr<engine::IScreenManager> CreateScreenManager() override { return nullptr; }
  std::unique_ptr<engine::IScreenImageExport> CreateScreenImageExport() override { return nullptr; }
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t n) override;
  std::unique_ptr<engine::IPopupWindow> CreateLogWindow() override;
  std::unique_ptr<engine::IPanelSound> CreatePanelSound(engine::ISoundSystem*, engine::IDataSet*,
                                                        engine::IDataSet*) override {
    return nullptr;
  }
  std::unique_ptr<engine::ISystemSheets> CreateSystemSheets(engine::CMainWnd&) override { return nullptr; }
  engine::IPopupService* Popups() override { return nullptr; }
  // The player on the track folder of the game folder; the drive it plays
  // stays with the factory, which outlives the window's objects.
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) override;

 private:
  std::vector<std::unique_ptr<plat::CdAudioDevice>> drives_;
};

}  // namespace sorbe
