// Where a program's main window gets its engine objects. Each program has its
// own factory (KOLVEN's is KolvenFactory); tests substitute fakes through the
// same calls. A null result means the object could not be made.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app_state.h"
#include "engine/engine_objects.h"
#include "engine/window_services.h"
#include "sound/cd_audio_player.h"

namespace plat {
class CdAudioDevice;
class Window;
}

namespace engine {

class CCursorSet;
class CPopupSet;
class IPopupService;
class CMainWnd;
class EngineContext;
class ISoundHost;

class EngineFactory {
 public:
  virtual ~EngineFactory() = default;

  virtual std::unique_ptr<IMoviePlayer> CreateMoviePlayer(plat::Window& window) = 0;
  virtual std::unique_ptr<IMidiPlayer> CreateMidiPlayer() = 0;
  // The MIDI player the start-up makes to learn whether MIDI can play (the
  // program's own player by default).
  virtual std::unique_ptr<IMidiPlayer> CreateMidiProbe() { return CreateMidiPlayer(); }
  // The CD-audio player on drive `drive` (-1 the default device) for tracks
  // first..last, over the game folder's track folder; none by default.
  virtual std::unique_ptr<CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) {
    return nullptr;
  }
  virtual std::unique_ptr<IMixerVolume> CreateMixer() = 0;
  // `host` is what the sound manager asks of the main window.
  virtual std::unique_ptr<ISoundSystem> CreateSoundSystem(ISoundHost* host) = 0;
  virtual std::unique_ptr<ILayerManager> CreateLayerManager() = 0;
  virtual std::unique_ptr<IImageArchive> CreateImageArchive() = 0;
  // One of the kinds kArchiveMidi, kArchiveMusic, kArchiveEffect, kArchiveVoice, kArchiveData.
  virtual std::unique_ptr<IArchiveSet> CreateArchiveSet(ArchiveKind kind) = 0;
  virtual std::unique_ptr<ISaveFile> CreateSaveFile() = 0;
  virtual std::unique_ptr<IScriptContext> CreateScriptContext() = 0;
  // `data` is the "DATA" set the cursor files come from (may be null).
  virtual std::unique_ptr<CCursorSet> CreateCursorSet(plat::Window& window, IDataSet* data) = 0;
  virtual std::unique_ptr<IPopupMenu> CreatePopupMenu() = 0;
  virtual std::unique_ptr<IScreenManager> CreateScreenManager() = 0;
  virtual std::unique_ptr<IScreenImageExport> CreateScreenImageExport() = 0;
  virtual std::unique_ptr<IItemPopup> CreateItemPopup() = 0;
  // Text popup n (0..4).
  virtual std::unique_ptr<IPopupWindow> CreateTextPopup(int32_t n) = 0;
  virtual std::unique_ptr<IPopupWindow> CreateLogWindow() = 0;
  // The panels' sound side on the sound system made before, with the
  // sound-effect and voice archives to look files up in; none by default.
  virtual std::unique_ptr<IPanelSound> CreatePanelSound(ISoundSystem* sound, IDataSet* effects, IDataSet* voices) {
    return nullptr;
  }
  // The settings and save/load sheets over the objects `window` has made
  // (called once they exist); none by default.
  virtual std::unique_ptr<ISystemSheets> CreateSystemSheets(CMainWnd& window) { return nullptr; }
  // The popups made by CreateItemPopup, CreateTextPopup and CreateLogWindow
  // as the script and the window's painting reach them (none by default).
  virtual IPopupService* Popups() { return nullptr; }
};

// KOLVEN's objects.
class KolvenFactory : public EngineFactory {
 public:
  explicit KolvenFactory(EngineContext& ctx);
  ~KolvenFactory() override;

  std::unique_ptr<IMoviePlayer> CreateMoviePlayer(plat::Window& window) override;
  std::unique_ptr<IMidiPlayer> CreateMidiPlayer() override;
  std::unique_ptr<IMixerVolume> CreateMixer() override;
  std::unique_ptr<ISoundSystem> CreateSoundSystem(ISoundHost* host) override;
  std::unique_ptr<ILayerManager> CreateLayerManager() override;
  std::unique_ptr<IImageArchive> CreateImageArchive() override;
  std::unique_ptr<IArchiveSet> CreateArchiveSet(ArchiveKind kind) override;
  std::unique_ptr<ISaveFile> CreateSaveFile() override;
  std::unique_ptr<IScriptContext> CreateScriptContext() override;
  std::unique_ptr<CCursorSet> CreateCursorSet(plat::Window& window, IDataSet* data) override;
  std::unique_ptr<IPopupMenu> CreatePopupMenu() override;
  std::unique_ptr<IScreenManager> CreateScreenManager() override;
  std::unique_ptr<IScreenImageExport> CreateScreenImageExport() override;
  std::unique_ptr<IItemPopup> CreateItemPopup() override;
  std::unique_ptr<IPopupWindow> CreateTextPopup(int32_t n) override;
  std::unique_ptr<IPopupWindow> CreateLogWindow() override;
  std::unique_ptr<IPanelSound> CreatePanelSound(ISoundSystem* sound, IDataSet* effects, IDataSet* voices) override;
  std::unique_ptr<ISystemSheets> CreateSystemSheets(CMainWnd& window) override;
  IPopupService* Popups() override;
  // For a program that asks for one: the player on the track folder of the
  // game folder; the drive it plays stays with the factory, which outlives
  // the window's objects.
  std::unique_ptr<CCdAudioPlayer> MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) override;

 protected:
  EngineContext& ctx_;
  std::unique_ptr<CPopupSet> popups_;
  std::vector<std::unique_ptr<plat::CdAudioDevice>> drives_;
};

class IGsfSoundCues;
// The frame animations' sound cues on the main window's script and sound
// manager as they are when a cue comes (either may be missing): what KOLVEN's
// layer manager gives its player, for the programs that make their own.
std::unique_ptr<IGsfSoundCues> MakeMainWindowCues(EngineContext& ctx);

}  // namespace engine
