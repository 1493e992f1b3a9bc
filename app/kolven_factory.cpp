// KOLVEN's engine objects.
#include "app/engine_factory.h"
#include "app/kolven_popup_menu.h"
#include "app/main_window.h"
#include "app/save_slot_link.h"
#include "app/system_sheets.h"
#include "windows/message_window_set.h"
#include "engine/engine_context.h"
#include "engine/private_messages.h"
#include "platform/cd_audio.h"
#include "sound/cd_audio_player.h"
#include "sound/cd_track_decoder.h"
#include "engine/popup_service.h"
#include "graphics/archive_set_on.h"
#include "engine/host_window.h"
#include "graphics/gsf_player.h"
#include "graphics/layer_manager.h"
#include "graphics/movie_player.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "popups/item_popup_wnd.h"
#include "popups/log_wnd.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"
#include "screens/backlog_screen.h"
#include "screens/confirm_screen.h"
#include "screens/options_screen.h"
#include "screens/screen_image_export.h"
#include "screens/confirm_screen.h"
#include "screens/screen_manager.h"
#include "screens/slot_screens.h"
#include "script/script_context.h"
#include "sound/midi_player.h"
#include "sound/mixer_volume.h"
#include "sound/panel_sound.h"
#include "sound/sound_system.h"
#include "storage/archive_set.h"
#include "storage/save_file.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

// A main-window archive set on the archive set of storage/: the data folder
// is resolved in the game folder (an unknown one leaves the set empty).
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
    // Only a negative channel acts, by clearing the wait. A channel such as 5 is ignored and
    // leaves the script's waited channel as it was.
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
  // The cast gives null both when there is no host and when the host is some other kind of window;
  // the cues are then dropped without an error.
  CMainWnd* Window() { return dynamic_cast<CMainWnd*>(ctx_.host); }
  ISoundManager* Sound() { return Window() ? Window()->sound() : nullptr; }
  EngineContext& ctx_;
};

// KOLVEN's layer manager owns its frame-animation player and the cues' link.
class KolvenLayerManager final : public CLayerManager {
 public:
  KolvenLayerManager(EngineContext& ctx, WindowSetMaker make) : CLayerManager(ctx, std::move(make)), cues_(ctx) {
    // The members are already built when the constructor's body runs, so the player gets the
    // address of a finished cues_.
    SetFramePlayer(std::make_unique<CGsfPlayer>(ctx, *this, &cues_));
  }
  // cues_ is destroyed before the base class, which holds the player. Taking the player away here
  // ends it while its pointer to the cues is still good.
  ~KolvenLayerManager() override { SetFramePlayer(nullptr); }

 private:
  MainWindowCues cues_;
};

}  // namespace

// The class itself is local to this file; code elsewhere gets one through this function and sees
// only the interface.
std::unique_ptr<IGsfSoundCues> MakeMainWindowCues(EngineContext& ctx) { return std::make_unique<MainWindowCues>(ctx); }

std::unique_ptr<IMoviePlayer> KolvenFactory::CreateMoviePlayer(plat::Window& window) {
  return std::make_unique<CMoviePlayer>(ctx_, window);
}

std::unique_ptr<IMidiPlayer> KolvenFactory::CreateMidiPlayer() {
  return std::make_unique<CMidiPlayer>(*ctx_.platform, ctx_.profile.midi_song_slot);
}

std::unique_ptr<IMixerVolume> KolvenFactory::CreateMixer() {
  return std::make_unique<CMixerVolume>(ctx_.platform->mixer());
}

std::unique_ptr<ISoundSystem> KolvenFactory::CreateSoundSystem(ISoundHost* host) {
  return std::make_unique<CSoundSystem>(ctx_, host);
}

std::unique_ptr<ILayerManager> KolvenFactory::CreateLayerManager() {
  // The layer manager is given a maker, not a finished window set. The maker has no use for the
  // manager passed to it.
  return std::make_unique<KolvenLayerManager>(ctx_, [](CLayerManager&) -> std::unique_ptr<IMessageWindowSet> {
    return std::make_unique<CMessageWindowSet>();
  });
}

std::unique_ptr<IImageArchive> KolvenFactory::CreateImageArchive() {
  return std::make_unique<ImageArchiveOn>(ctx_.app.m_programFolder);
}

// The kind makes no difference here: each call gives a new, separate set of the same type on the
// game folder.
std::unique_ptr<IArchiveSet> KolvenFactory::CreateArchiveSet(ArchiveKind) {
  return std::make_unique<ArchiveSetOn<IArchiveSet>>(ctx_.app.m_programFolder);
}

std::unique_ptr<ISaveFile> KolvenFactory::CreateSaveFile() {
  // The profile decides the layout, so changing the profile's values can change how save files are
  // read and written.
  return std::make_unique<CSaveFile>(SaveLayout::Of(ctx_.profile));
}

std::unique_ptr<IScriptContext> KolvenFactory::CreateScriptContext() { return std::make_unique<CScriptContext>(); }

std::unique_ptr<CCursorSet> KolvenFactory::CreateCursorSet(plat::Window& window, IDataSet* data) {
  return std::make_unique<CCursorSet>(window, data);
}

std::unique_ptr<IPopupMenu> KolvenFactory::CreatePopupMenu() { return std::make_unique<KolvenPopupMenu>(ctx_); }

std::unique_ptr<IScreenManager> KolvenFactory::CreateScreenManager() {
  // The screens' side of the main window lives as long as the screens.
  auto slots = std::make_shared<MainWindowSaveSlots>(ctx_);
  // The maker holds its own share of slots, which therefore outlives this function. The save and
  // load screens get the same object.
  return std::make_unique<CScreenManager>(ctx_, [slots](int32_t n) -> std::unique_ptr<CPanel> {
    switch (n) {
      case CScreenManager::kOptions: return std::make_unique<COptionsScreen>();
      case CScreenManager::kSave: return std::make_unique<CSaveScreen>(slots);
      case CScreenManager::kLoad: return std::make_unique<CLoadScreen>(slots);
      case CScreenManager::kConfirm: return std::make_unique<CConfirmScreen>();
      case CScreenManager::kBacklog: return std::make_unique<CBacklogScreen>();
      // A number without a screen gives null, which the caller has to expect.
      default: return nullptr;
    }
  });
}

std::unique_ptr<IScreenImageExport> KolvenFactory::CreateScreenImageExport() {
  return std::make_unique<CScreenImageExport>(ctx_);
}

KolvenFactory::KolvenFactory(EngineContext& ctx) : ctx_(ctx) {}

// Defaulted here and not in the header because deleting the owned popup set and CD devices needs
// their full types.
KolvenFactory::~KolvenFactory() = default;

// The popups share one overlay host; KOLVEN never gives them a window, so
// the script's commands only prepare them.
IPopupService* KolvenFactory::Popups() {
  // Made on first use and then kept, so every caller shares one set. The pointer handed out owns
  // nothing and is good only while the factory lives.
  if (!popups_) popups_ = std::make_unique<CPopupSet>(ctx_.platform);
  return popups_.get();
}

std::unique_ptr<IItemPopup> KolvenFactory::CreateItemPopup() {
  // Called for its effect alone: it makes sure popups_ exists before the next line uses it. The
  // two functions below depend on it in the same way.
  Popups();
  return popups_->MakeItemPopup();
}

std::unique_ptr<IPopupWindow> KolvenFactory::CreateTextPopup(int32_t n) {
  Popups();
  return popups_->MakeTextPopup(n);
}

std::unique_ptr<IPopupWindow> KolvenFactory::CreateLogWindow() {
  Popups();
  return popups_->MakeLogWindow();
}

std::unique_ptr<IPanelSound> KolvenFactory::CreatePanelSound(ISoundSystem* sound, IDataSet* effects,
                                                             IDataSet* voices) {
  // CPanelSound works on the concrete sound system, not the interface. A null pointer or another
  // implementation gives null here, so callers must be ready for no panel sound.
  auto* system = dynamic_cast<CSoundSystem*>(sound);
  if (!system) return nullptr;
  return std::make_unique<CPanelSound>(*system, effects, voices, ctx_.profile.wav_names_as_ogg);
}

std::unique_ptr<ISystemSheets> KolvenFactory::CreateSystemSheets(CMainWnd& window) {
  return std::make_unique<CSystemSheets>(window);
}

std::unique_ptr<CCdAudioPlayer> KolvenFactory::MakeCdAudioPlayer(int32_t drive, int32_t first, int32_t last) {
  plat::CdTrackFolder tracks;
  tracks.game_folder = ctx_.app.m_programFolder;
  tracks.folder = ctx_.profile.cd_track_folder;
  tracks.stem = ctx_.profile.cd_track_stem;
  // The factory owns the device and the player below only borrows it, so a player must not outlive
  // the factory. Each call adds another device; earlier ones keep their addresses, because the
  // list holds pointers and not the devices themselves.
  drives_.push_back(std::make_unique<plat::CdAudioDevice>(*ctx_.platform, tracks, OpenCdTrack, kMsgMciNotify));
  return std::make_unique<CCdAudioPlayer>(ctx_.platform->queue(), drives_.back().get(), nullptr,
                                          ctx_.platform->clock(), drive, first, last);
}

}  // namespace engine
