// Where MASTOV's main window gets its engine objects: the engine's shared
// ones (sound system, cursor set, save file with MASTOV's layout) over the
// second branch's parts (its channel manager, mixer and movie player), and
// the second branch's own (CD audio, layers, data sets, message window,
// screens). Tests substitute fakes through the same calls.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/engine_factory.h"
#include "branch2/app/cd_audio_service.h"
#include "branch2/screens/screen_manager.h"
#include "branch2/storage/archive_set.h"
#include "branch2/windows/message_window_set.h"

namespace branch2 {

class MastovFactory : public engine::EngineFactory {
 public:
  explicit MastovFactory(engine::EngineContext& ctx);
  ~MastovFactory() override;

  std::unique_ptr<engine::IMoviePlayer> CreateMoviePlayer(plat::Window& window) override;
  // MASTOV has no MIDI.
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override { return nullptr; }
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override;
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // The screens' sound side on the shared sound system, names looked up as
  // the script's sound commands look them up.
  std::unique_ptr<engine::IPanelSound> CreatePanelSound(engine::ISoundSystem* sound, engine::IDataSet* effects,
                                                        engine::IDataSet* voices) override;
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // MASTOV's pictures come through its own image set "GGD" (CImageArchive,
  // made by its main window); none of the first branch's.
  std::unique_ptr<engine::IImageArchive> CreateImageArchive() override { return nullptr; }
  // MASTOV's data sets are its own (CreateDataSet); none of the first branch's.
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind) override { return nullptr; }
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override;
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::CCursorSet> CreateCursorSet(plat::Window& window, engine::IDataSet* data) override;
  // The popup menu, the screen image export and the popups are KOLVEN's.
  std::unique_ptr<engine::IPopupMenu> CreatePopupMenu() override { return nullptr; }
  // MASTOV's screens come from CreateScreens, over the panels' surfaces.
  std::unique_ptr<engine::IScreenManager> CreateScreenManager() override { return nullptr; }
  std::unique_ptr<engine::IScreenImageExport> CreateScreenImageExport() override { return nullptr; }
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override { return nullptr; }
  std::unique_ptr<engine::IPopupWindow> CreateTextPopup(int32_t) override { return nullptr; }
  std::unique_ptr<engine::IPopupWindow> CreateLogWindow() override { return nullptr; }

  // The CD-audio player on drive `drive` (-1 the first).
  virtual std::unique_ptr<ICdAudioService> CreateCdAudioPlayer(int32_t drive, int32_t a, int32_t b);
  // A data set of the base name `base` in `folder` with a cache of
  // `cache` files (0 none) and the access hint; an empty set when it cannot
  // be built (the caller decides whether that is reported).
  virtual std::unique_ptr<CPlainSet> CreateDataSet(const std::filesystem::path& folder, std::string_view base,
                                                   uint32_t cache, bool sequential);
  // The message-window holder with its window made, over the panels'
  // surfaces; null when the window cannot be made.
  virtual std::unique_ptr<CMessageWindowSet> CreateMessageWindowSet(IPanelSurfaces* surfaces);
  // The screen manager with its seven screens over `surfaces` (may be null).
  virtual std::unique_ptr<CScreenManager> CreateScreens(IPanelSurfaces* surfaces) {
    return std::make_unique<CScreenManager>(ctx_, surfaces);
  }

 protected:
  engine::EngineContext& ctx_;
};

}  // namespace branch2
