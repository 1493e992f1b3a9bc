// KOLVEN's engine objects.
#include "app/engine_factory.h"
#include "app/main_window.h"
#include "app/stand_ins.h"
#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "graphics/gsf_player.h"
#include "graphics/image_archive.h"
#include "graphics/layer_manager.h"
#include "graphics/movie_player.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "script/script_context.h"
#include "sound/midi_player.h"
#include "sound/mixer_volume.h"
#include "sound/sound_system.h"
#include "storage/archive_set.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

// A main-window archive set on the archive set of storage/: the data folder
// is resolved in the game folder (an unknown one leaves the set empty).
template <class Base, class Set = CArchiveSet>
class ArchiveSetOn : public Base {
 public:
  explicit ArchiveSetOn(std::filesystem::path game_folder) : game_folder_(std::move(game_folder)) {}
  bool Open(const std::string& folder, const std::string& base, const std::string& ext) override {
    std::optional<std::filesystem::path> dir = plat::ResolveInFolder(game_folder_, folder);
    if (!dir) {
      set_.CloseAll();
      return true;
    }
    return set_.Open(*dir, base, ext);
  }
  bool OpenFile(std::string_view name, bool quiet) override { return set_.OpenFile(name, quiet); }
  void CloseFile() override { set_.CloseFile(); }
  int32_t Read(void* buffer, int32_t n) override { return set_.Read(buffer, n); }
  int32_t Skip(int32_t n) override { return set_.Skip(n); }
  int32_t GetFileSize() override { return set_.GetFileSize(); }
  std::unique_ptr<IEntryStream> Locate(std::string_view name) override { return set_.Locate(name); }
  int32_t GetLocatedSize() override { return set_.GetLocatedSize(); }
  bool IsEmpty() const override { return set_.IsEmpty(); }

 protected:
  std::filesystem::path game_folder_;
  Set set_;
};

class ImageArchiveOn final : public ArchiveSetOn<IImageArchive, CImageArchive> {
 public:
  using ArchiveSetOn::ArchiveSetOn;
  std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet) override {
    return set_.LoadImage(name, quiet);
  }
  std::unique_ptr<CSurface> LoadIndexedImage(std::string_view name) override { return set_.LoadIndexedImage(name); }
};

// The frame animations' sound cues, on the main window's script and sound
// manager as they are when a cue comes (either may be missing).
class MainWindowCues final : public IGsfSoundCues {
 public:
  explicit MainWindowCues(EngineContext& ctx) : ctx_(ctx) {}
  void SetChannelState(int32_t channel, uint8_t state) override {
    if (IScriptContext* s = Window() ? Window()->script() : nullptr) s->SetChannelState(channel, state);
  }
  void SetWaitedSeChannel(int32_t channel) override {
    IScriptContext* s = Window() ? Window()->script() : nullptr;
    if (s && channel < 0) s->ClearWaitedSeChannel();
  }
  bool HasSoundManager() override { return Sound() != nullptr; }
  void SetChannelVolume(int32_t channel, uint8_t volume) override {
    if (ISoundManager* m = Sound()) m->SetChannelVolume(channel, volume);
  }
  void Play(int32_t channel, bool looping) override {
    if (ISoundManager* m = Sound()) m->Play(channel, looping ? 1 : 0, 0);
  }

 private:
  CMainWnd* Window() { return dynamic_cast<CMainWnd*>(ctx_.host); }
  ISoundManager* Sound() { return Window() ? Window()->sound() : nullptr; }
  EngineContext& ctx_;
};

// KOLVEN's layer manager owns its frame-animation player and the cues' link.
class KolvenLayerManager final : public CLayerManager {
 public:
  KolvenLayerManager(EngineContext& ctx, WindowSetMaker make) : CLayerManager(ctx, std::move(make)), cues_(ctx) {
    SetFramePlayer(std::make_unique<CGsfPlayer>(ctx, *this, &cues_));
  }
  ~KolvenLayerManager() override { SetFramePlayer(nullptr); }

 private:
  MainWindowCues cues_;
};

}  // namespace

std::unique_ptr<IMoviePlayer> KolvenFactory::CreateMoviePlayer(plat::Window& window) {
  return std::make_unique<CMoviePlayer>(ctx_, window);
}

std::unique_ptr<IMidiPlayer> KolvenFactory::CreateMidiPlayer() {
  return std::make_unique<CMidiPlayer>(*ctx_.platform);
}

std::unique_ptr<IMixerVolume> KolvenFactory::CreateMixer() {
  return std::make_unique<CMixerVolume>(ctx_.platform->mixer());
}

// The main window does not yet give the sound manager its host (the
// script's channel records, the re-activation flag): the manager runs
// without one until it does.
std::unique_ptr<ISoundSystem> KolvenFactory::CreateSoundSystem() { return std::make_unique<CSoundSystem>(ctx_, nullptr); }

std::unique_ptr<ILayerManager> KolvenFactory::CreateLayerManager() {
  return std::make_unique<KolvenLayerManager>(ctx_, [](CLayerManager&) -> std::unique_ptr<IMessageWindowSet> {
    return std::make_unique<StandInMessageWindowSet>();
  });
}

std::unique_ptr<IImageArchive> KolvenFactory::CreateImageArchive() {
  return std::make_unique<ImageArchiveOn>(ctx_.app.m_programFolder);
}

std::unique_ptr<IArchiveSet> KolvenFactory::CreateArchiveSet(ArchiveKind) {
  return std::make_unique<ArchiveSetOn<IArchiveSet>>(ctx_.app.m_programFolder);
}

std::unique_ptr<ISaveFile> KolvenFactory::CreateSaveFile() { return std::make_unique<StandInSaveFile>(); }

std::unique_ptr<IScriptContext> KolvenFactory::CreateScriptContext() { return std::make_unique<CScriptContext>(); }

std::unique_ptr<CCursorSet> KolvenFactory::CreateCursorSet(plat::Window& window, IDataSet* data) {
  return std::make_unique<CCursorSet>(window, data);
}

std::unique_ptr<IPopupMenu> KolvenFactory::CreatePopupMenu() { return std::make_unique<StandInPopupMenu>(); }

std::unique_ptr<IScreenManager> KolvenFactory::CreateScreenManager() {
  return std::make_unique<StandInScreenManager>();
}

std::unique_ptr<IScreenImageExport> KolvenFactory::CreateScreenImageExport() {
  return std::make_unique<StandInScreenImageExport>();
}

std::unique_ptr<IItemPopup> KolvenFactory::CreateItemPopup() { return std::make_unique<StandInPopup>(); }

std::unique_ptr<IPopupWindow> KolvenFactory::CreateTextPopup(int32_t) { return std::make_unique<StandInPopup>(); }

std::unique_ptr<IPopupWindow> KolvenFactory::CreateLogWindow() { return std::make_unique<StandInPopup>(); }

}  // namespace engine
