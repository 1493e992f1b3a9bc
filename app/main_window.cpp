/*
 * Builds, runs and tears down the objects behind the main window. Creation goes through the
 * factory in one of two sequences, OnCreate or CreateInSteps with its overridable steps, and
 * either gives up with false at the first required part that fails. While the window runs,
 * messages come in through HandleMessage and OnPrivateMessage, SlowTick polls the sounds, a
 * pending music stop and the screens, and IdleDue tells how soon that polling is needed again.
 * Closing goes from OnClose to CloseWithoutQuestion, and OnDestroy saves the script's data and
 * stops the media before the destructor frees the objects.
 */
#include "app/main_window.h"

#include <algorithm>
#include <cstdio>

#include "app/engine_app.h"
#include "app/file_functions.h"
#include "app/window_host.h"
#include "engine/popup_service.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/ui/ui_host.h"
#include "screens/slot_thumbnails.h"
#include "script/script_context_base.h"
#include "storage/save_file.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

constexpr const char* kWarning = "警告";
// The sound system's questions (own status 1 and 2).
constexpr const char* kNoAdpcm =
    "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
constexpr const char* kNoSoundDevice =
    "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
constexpr const char* kQuitQuestion = "ゲームを終了しますか？";
constexpr int32_t kConfirmScreen = 3;
constexpr int32_t kConfirmQuit = 1;

}  // namespace

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<EngineFactory> factory)
    : CMainWndBase(app, std::move(factory)) {
  // The default factory needs ctx_, which exists only once the base is constructed, so it is made
  // here and not in the initializer list.
  if (!factory_) factory_ = std::make_unique<KolvenFactory>(ctx_);
}

// Deletes the engine objects in their order; every pointer may be null when
// the creation stopped early.
CMainWnd::~CMainWnd() {
  // The CD player fades through the mixer: it goes first.
  m_cdAudio.reset();
  ShowShellBars(true);
  // The engine context holds plain pointers to objects this window owns. Each is cleared only
  // while it still points at ours, so a host put there by someone else stays.
  if (ctx_.windows.host == m_windowHost.get()) ctx_.windows.host = nullptr;
  if (ctx_.windows.message_host == m_windowHost.get()) ctx_.windows.message_host = nullptr;
  m_script.reset();
  m_settingsSheet.reset();
  m_systemSheets.reset();
  m_layers.reset();
  m_imageArchive.reset();
  // The panel sound was made over m_sound and the effect and voice sets, so it leaves the context
  // and is freed before any of them.
  if (ctx_.windows.sound == m_panelSound.get()) ctx_.windows.sound = nullptr;
  m_panelSound.reset();
  m_sound.reset();
  m_midi.reset();
  m_midiArchives.reset();
  m_musicArchives.reset();
  m_effectArchives.reset();
  m_voiceArchives.reset();
  m_dataArchives.reset();
  m_movie.reset();
  m_logWindow.reset();
  m_itemPopup.reset();
  for (auto& p : m_textPopups) p.reset();
  m_cursorSet.reset();
  if (m_mixer) m_mixer->Close();
  m_mixer.reset();
  // The pointer is already null after CloseWithoutQuestion; this covers a window that goes by
  // another way.
  if (m_popupMenu) m_popupMenu->Destroy();
  m_popupMenu.reset();
  m_shellBars.clear();
  m_screenExport.reset();
  m_screens.reset();
  m_saveFile.reset();
  // The overlay and the modal loop go last, with the base.
}

// The caller gets a borrowed pointer: null for an unknown kind, and also for a known one whose set
// has not been made yet.
IArchiveSet* CMainWnd::archives(ArchiveKind kind) {
  switch (kind) {
    case kArchiveMidi: return m_midiArchives.get();
    case kArchiveMusic: return m_musicArchives.get();
    case kArchiveEffect: return m_effectArchives.get();
    case kArchiveVoice: return m_voiceArchives.get();
    case kArchiveData: return m_dataArchives.get();
    case kArchiveImage: return m_imageArchive.get();
    default: return nullptr;
  }
}

void CMainWnd::LinkProgramObjects(ScriptLinks& links) {
  links.midi = m_midi.get();
  links.popup_menu = m_popupMenu.get();
}

void CMainWnd::RememberPopupPlacements() {
  auto remember = [this](size_t i, const IPopupWindow* p) {
    // A slot is filled only while its rectangle is empty, so a second call before it is cleared
    // keeps the first placement. Slots 0 to 4 are the text popups and slot 5 is the item popup.
    if (!p || !p->HasWindow() || !m_savedPopupRects[i].Empty()) return;
    m_savedPopupRects[i] = p->ScreenRect();
    m_savedPopupVisible[i] = p->IsVisible();
  };
  for (size_t i = 0; i < 5; ++i) remember(i, m_textPopups[i].get());
  remember(5, m_itemPopup.get());
}

void CMainWnd::ClearPopupHighlights() {
  if (m_itemPopup) m_itemPopup->ClearHighlights();
}

void CMainWnd::CreateWindowObjects() {
  // The popups are objects only: none gets a window of its own.
  m_itemPopup = factory_->CreateItemPopup();
  for (int32_t i = 0; i < 5; ++i) m_textPopups[static_cast<size_t>(i)] = factory_->CreateTextPopup(i);
  m_logWindow = factory_->CreateLogWindow();
}

bool CMainWnd::OnCreate() {
  plat::Window& w = ctx_.platform->window();
  EngineSettings& s = ctx_.settings;
  if (!BaseCreate()) return false;
  m_created = 1;
  if (!(m_movie = factory_->CreateMoviePlayer(w))) return false;
  // The MIDI player must exist before CreateSoundSystem, which asks it for its device when there
  // is no sound device.
  if (!(m_midi = factory_->CreateMidiPlayer())) return false;
  if (!(m_mixer = factory_->CreateMixer())) return false;
  if (!CreateSoundSystem()) return false;
  if (ISoundManager* sm = sound()) sm->SetEffectMute(s.m_effectsOn == 0);
  m_mixer->SetVolume(0, 255);
  InstallWindowHost();
  if (!(m_layers = factory_->CreateLayerManager()) || !m_layers->Init()) return false;
  if (!OpenImageArchive()) return false;
  OpenArchiveSet(m_midiArchives, kArchiveMidi);
  OpenArchiveSet(m_musicArchives, kArchiveMusic);
  OpenArchiveSet(m_effectArchives, kArchiveEffect);
  OpenArchiveSet(m_voiceArchives, kArchiveVoice);
  OpenArchiveSet(m_dataArchives, kArchiveData);
  // Only a set object that could not be made refuses the window; whether its archive opened is not
  // tested here.
  if (!m_midiArchives || !m_musicArchives || !m_effectArchives || !m_voiceArchives || !m_dataArchives)
    return false;
  // The panel sound is optional: with none made, the context keeps the pointer it had and the
  // creation goes on.
  if ((m_panelSound = factory_->CreatePanelSound(m_sound.get(), m_effectArchives.get(), m_voiceArchives.get())))
    ctx_.windows.sound = m_panelSound.get();
  if (FullScreen()) w.Show();
  if (!(m_saveFile = factory_->CreateSaveFile())) return false;
  m_saveFile->Open(SaveFileWritePath());
  if (!(m_script = factory_->CreateScriptContext()) || !m_script->HasCodeBlock()) return false;
  // The layers are linked only now because the image and data sets, the save file and the script
  // they are given must all exist first.
  m_layers->Connect(LayerLinks{m_imageArchive.get(), m_dataArchives.get(), m_saveFile.get(), m_script.get()});
  if (!(m_cursorSet = factory_->CreateCursorSet(w, m_dataArchives.get()))) return false;
  m_cursorSet->SetDefaultCursor(-2);
  if (!(m_popupMenu = factory_->CreatePopupMenu())) return false;
  if (!(m_screens = factory_->CreateScreenManager())) return false;
  m_screens->ConnectHost(this);
  m_screens->Init();
  if (!(m_screenExport = factory_->CreateScreenImageExport())) return false;
  m_screenExport->ConnectData(m_layers.get(), m_imageArchive.get());
  ConnectScript();
  m_systemSheets = factory_->CreateSystemSheets(*this);
  return true;
}

bool CMainWnd::CreateSoundSystem(const char* no_adpcm, const char* no_device) {
  EngineSettings& s = ctx_.settings;
  if (!(m_sound = factory_->CreateSoundSystem(this))) return false;
  uint32_t result = 0;
  // The status byte packs two numbers: the low half is the kind of trouble and the high half the
  // step it came from. With status 0x32 and result 0x12345678, kind is 2, step is 3 and the
  // message ends in " ( CODE = 3:5678 )", as only the low 16 bits of the result are shown.
  uint8_t status = m_sound->Init(&result);
  uint32_t kind = status & 0x0F;
  uint32_t step = status >> 4;
  const char* text = nullptr;
  if (kind == 1) {
    text = no_adpcm ? no_adpcm : kNoAdpcm;
  } else if (kind == 2) {
    // The switches go off before the question is asked, whatever the answer. Music stays on when a
    // MIDI device can still play it.
    s.m_voiceOn = 0;
    s.m_effectsOn = 0;
    if (!m_midi->IsDeviceAvailable()) s.m_musicOn = 0;
    text = no_device ? no_device : kNoSoundDevice;
  }
  if (!text) return true;
  char code[48];
  std::snprintf(code, sizeof code, " ( CODE = %u:%x )", step, result & 0xFFFFu);
  std::string message = Sjis(text) + code;
  // Any answer but No lets the creation go on.
  return ShowMessageWithCaption(message, Sjis(kWarning), plat::kBoxYesNo) != plat::kAnswerNo;
}

void CMainWnd::OpenArchiveSet(std::unique_ptr<IArchiveSet>& slot, ArchiveKind kind) {
  slot = factory_->CreateArchiveSet(kind);
  if (slot) OpenSetOf(*slot, kind, ctx_.app.m_archiveNames[static_cast<size_t>(kind)]);
}

bool CMainWnd::CreateInSteps() {
  plat::Window& w = ctx_.platform->window();
  // A step's name is logged before its work starts, so after a refusal the log ends near the place
  // that failed. Some names are logged together ahead of one call: a failure in
  // CreateLayersAndSets leaves "data sets" last even when the layer manager was the cause.
  auto step = [this](const char* name) { m_createLog.push_back(name); };
  step("window");
  if (!BaseCreate()) return false;
  m_created = 1;
  step("objects");
  // The lambda lets the overridable MakeCdAudio run at its place between the MIDI player and the
  // mixer.
  if (!CreatePlayers([this] { return MakeCdAudio(); })) return false;
  // Without a sound device the voices and effects (and, without MIDI, the
  // music) are off; No refuses the window.
  step("sound system");
  if (!CreateProgramSoundSystem()) return false;
  step("mixer");
  // This uses m_mixer without a test, which holds because CreatePlayers refuses the window when no
  // mixer is made.
  AfterSoundSystem();
  step("layer manager");
  step("image set");
  step("data sets");
  if (!CreateLayersAndSets()) return false;
  if (TestsMusicArchiveFile()) {
    step("music file");
    m_musicArchiveFound = MusicArchiveFileFound() ? 1 : 0;
  } else {
    step("shown");
  }
  if (FullScreen()) w.Show();
  if (!OpenSaveFile()) return false;
  // The screen image a script asks for (op 253, message 0x592) goes to the
  // shared export the cursor step makes.
  step("script context");
  if (!CreateScript()) return false;
  step("cursor set");
  step("popup menu");
  if (!LinkLayersCursorAndMenu()) return false;
  MakeProgramObjects();
  ConnectScript();
  // The script (a context of any program built on the shared base) reaches
  // the CD player the window owns.
  if (auto* script = dynamic_cast<ScriptContextBase*>(m_script.get())) script->SetCdAudio(m_cdAudio.get());
  step("created");
  return true;
}

bool CMainWnd::CreatePlayers(const std::function<bool()>& make_cd) {
  plat::Window& w = ctx_.platform->window();
  if (!(m_movie = factory_->CreateMoviePlayer(w))) return false;
  if (!(m_midi = factory_->CreateMidiPlayer())) return false;
  if (make_cd && !make_cd()) return false;
  if (!(m_mixer = factory_->CreateMixer())) return false;
  // The CD player is made before the mixer exists, so it is handed the mixer afterwards.
  if (m_cdAudio) m_cdAudio->SetMixer(m_mixer.get());
  return true;
}

bool CMainWnd::MakeDefaultCdAudio() {
  constexpr int32_t kDefaultDrive = -1, kFirstTrack = 2, kLastTrack = 17;
  return (m_cdAudio = factory_->MakeCdAudioPlayer(kDefaultDrive, kFirstTrack, kLastTrack)) != nullptr;
}

void CMainWnd::AfterSoundSystem() {
  // The effects follow their switch, as the shared sound commands expect.
  if (ISoundManager* sm = sound()) sm->SetEffectMute(ctx_.settings.m_effectsOn == 0);
  m_mixer->SetVolume(0, 255);
  InstallWindowHost();
}

bool CMainWnd::CreateLayersAndSets() {
  if (!(m_layers = factory_->CreateLayerManager()) || !m_layers->Init()) return false;
  if (!OpenImageArchive()) return false;
  // Unlike OnCreate, a set the factory does not make leaves its slot null here and does not refuse
  // the window.
  OpenArchiveSet(m_midiArchives, kArchiveMidi);
  OpenArchiveSet(m_musicArchives, kArchiveMusic);
  OpenArchiveSet(m_effectArchives, kArchiveEffect);
  OpenArchiveSet(m_voiceArchives, kArchiveVoice);
  OpenArchiveSet(m_dataArchives, kArchiveData);
  return true;
}

bool CMainWnd::MusicArchiveFileFound() {
  return FileExists(DataFolderPath(1), ctx_.app.m_archiveNames[kArchiveMusic]);
}

bool CMainWnd::CreateScript() { return (m_script = factory_->CreateScriptContext()) && m_script->HasCodeBlock(); }

bool CMainWnd::LinkLayersCursorAndMenu() {
  m_layers->Connect(LayerLinks{m_imageArchive.get(), m_dataArchives.get(), m_saveFile.get(), m_script.get()});
  if (!(m_cursorSet = factory_->CreateCursorSet(ctx_.platform->window(), m_dataArchives.get()))) return false;
  m_cursorSet->SetDefaultCursor(-2);
  if (!(m_popupMenu = factory_->CreatePopupMenu())) return false;
  // The export is optional here, while OnCreate requires it; OnPrivateMessage tests the pointer
  // before using it.
  if ((m_screenExport = factory_->CreateScreenImageExport()))
    m_screenExport->ConnectData(m_layers.get(), m_imageArchive.get());
  return true;
}

void CMainWnd::InstallWindowHost() {
  m_windowHost = std::make_unique<MainWindowHost>(*this);
  ctx_.windows.host = m_windowHost.get();
  ctx_.windows.message_host = m_windowHost.get();
}

void CMainWnd::StopForDestroy() {
  m_destroying = 1;
  if (m_cursorClip) {
    // The stored rectangle is dropped along with the confinement, so a later ResumeWindowMedia
    // cannot confine the cursor again.
    m_cursorClip.reset();
    ctx_.platform->window().ClipCursor(plat::Rect{});
  }
  if (m_midi) {
    m_midi->Stop();
    m_midi->ClearCurrentSong();
  }
  if (ISoundManager* sm = sound()) sm->StopChannel(33, false);
  // A movie playing or paused stops, the window made inactive first.
  if (m_movie && (m_movie->State() == 1 || m_movie->State() == 2)) {
    m_deactivationMinimizes = 0;
    m_movie->Stop();
  }
}

void CMainWnd::RestoreAllMixerLines() {
  if (!m_mixer) return;
  for (int32_t line = 0; line < 3; ++line)
    if (line == 0 || m_mixer->HasLine(line)) m_mixer->RestoreLine(line, 0);
}

void CMainWnd::PauseWindowMedia() {
  if (m_midi) m_midi->SetPaused(1);
  if (m_cdAudio) m_cdAudio->SetPaused(true);
  if (m_movie) m_movie->Pause();
  RestoreAllMixerLines();
}

void CMainWnd::ResumeWindowMedia(bool play_again) {
  // Only the mixer levels depend on the window being active; the players below go on either way.
  // Both music lines get the same setting.
  if (m_mixer && m_active) {
    m_mixer->SetVolume(0, 255);
    for (int32_t line = 1; line < 3; ++line)
      if (m_mixer->HasLine(line)) m_mixer->SetVolume(line, ctx_.settings.m_musicVolume);
  }
  if (m_midi) m_midi->SetPaused(0);
  if (m_cdAudio) m_cdAudio->SetPaused(false);
  if (play_again && m_movie && m_movie->State() == 2) m_movie->Play();
  if (m_cursorClip) ctx_.platform->window().ClipCursor(*m_cursorClip);
  if (m_script) m_script->PausePlayTimer(false);
}

// The script's data is written while the script still exists, since the destructor frees it later.
// The closing loop sleeps in 100 ms steps until the fade thread is over and has no time limit, so
// the window's destruction lasts as long as that thread does.
void CMainWnd::OnDestroy() {
  ChangeDisplayMode(0, 0);
  if (m_script) m_script->WritePersistentData();
  StopForDestroy();
  if (m_mixer) {
    m_mixer->RestoreLine(0, 0);
    if (m_mixer->HasLine(1)) m_mixer->RestoreLine(1, 0);
  }
  while (m_fadeThreadRunning.load()) ctx_.platform->clock().Sleep(100);
}

void CMainWnd::OnClose() {
  const bool movie_playing = m_movie && m_movie->State() == 1;
  // The question is skipped when the quit is already under way, while a movie plays, and when
  // there are no screens to ask on. A second close request while the confirmation is open changes
  // nothing.
  if (!m_quitting && !movie_playing && m_screens) {
    if (m_screens->IsOpen(kConfirmScreen)) return;
    SetConfirmKind(kConfirmScreen, kConfirmQuit);
    // Once the screen opens, the window stays and the answer comes through OnQuitConfirmed. The
    // pointer is turned into a CMainWndBase pointer before it becomes an integer, because a base's
    // address may differ from the derived object's; the receiver must cast back to that same type.
    if (OpenConfirmScreen(Sjis(kQuitQuestion).c_str(), &CMainWnd::OnQuitConfirmed,
                          reinterpret_cast<uintptr_t>(static_cast<CMainWndBase*>(this))))
      return;
  }
  CloseWithoutQuestion();
}

void CMainWnd::CloseWithoutQuestion() {
  // Set before anything is destroyed: from here OnClose asks nothing and queued screen images are
  // dropped.
  m_quitting = 1;
  // The menu goes before the window, and its pointer with it: nothing
  // reaches a destroyed menu afterwards.
  if (m_popupMenu) {
    m_popupMenu->Destroy();
    m_popupMenu.reset();
  }
  DestroyWindow();
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  // The mouse, the keys and the commands (app/input_routing.cpp).
  if (RouteInput(m)) return;
  // The close request is taken here so that the base never handles it; OnClose is virtual and
  // decides what happens.
  if (m.kind == plat::MsgKind::kClose) {
    OnClose();
    return;
  }
  CMainWndBase::HandleMessage(m);
}

void CMainWnd::OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) {
  // The notice carries the device id in lparam. It counts only for a successful end and an id that
  // is not 0 and matches the player's, so a late notice from another device is ignored. Without a
  // CD player both CD messages go on to the base.
  if (code == kMsgMciNotify && m_cdAudio) {
    const auto id = static_cast<uint32_t>(lparam);
    if (wparam == kMciNotifySuccessful && id != 0 && id == m_cdAudio->deviceId()) m_cdAudio->OnPlayNotify();
    return;
  }
  if (code == kMsgCdFadeOutDone && m_cdAudio) {
    m_cdAudio->Close();
    return;
  }
  if (code != kMsgScreenImage) {
    CMainWndBase::OnPrivateMessage(code, wparam, lparam);
    return;
  }
  if (m_screenRequests.empty()) return;
  ScreenImageRequest request = m_screenRequests.front();
  // The request is taken off the queue before the quit test, so each message uses up one request
  // even when nothing is saved, and the next message still meets its own.
  m_screenRequests.pop_front();
  // Nothing is saved once the program quits or the script has ended.
  if (m_quitting || (m_script && m_script->HasEnded())) return;
  if (m_screenExport) m_screenExport->HandleRequest(request);
}

void CMainWnd::KeepPropertySheetOnTop() {
  ISettingsSheet* sheet = m_settingsSheet.get();
  // The window's own settings sheet comes first; the system sheets are asked only when there is
  // none.
  if (!sheet && m_systemSheets) sheet = m_systemSheets->OpenSettingsSheet();
  if (sheet) sheet->KeepOnTop();
}

void CMainWnd::SetTextPopupValue(uint8_t value) {
  for (auto& p : m_textPopups)
    if (p) p->SetValueByte(value);
}

void CMainWnd::RequestScreenImage(const ScreenImageRequest& request) {
  // The copy is queued before the message is posted, and both are first in, first out. After
  // requests A and B, the first message handles A and the second B. The message carries only the
  // value, so the handler relies on the queue for the rest.
  m_screenRequests.push_back(request);
  plat::Message m{plat::MsgKind::kPrivate};
  m.code = kMsgScreenImage;
  m.wparam = request.value;
  ctx_.platform->queue().Post(m);
}

IDataSet* CMainWnd::FindSeFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_effectArchives.get(), name, quiet);
}

IDataSet* CMainWnd::FindVoiceFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_voiceArchives.get(), name, quiet);
}

IDataSet* CMainWnd::FindBgmFile(std::string_view name, bool quiet) {
  return FindSoundFile(m_musicArchives.get(), name, quiet);
}

std::unique_ptr<IEntryStream> CMainWnd::OpenBgmStreamFile(std::string_view name) {
  if (!m_musicArchives) return nullptr;
  std::string file = ctx_.profile.wav_names_as_ogg ? WavNameAsOgg(name) : std::string(name);
  // A dot anywhere in the name counts as an extension, and the name is then looked up as it is.
  // With the retry set and no Ogg renaming, "TRACK01" is tried as "TRACK01.WAV" and then
  // "TRACK01.OGG"; otherwise a default extension of "OGG" makes it "TRACK01.OGG" in a single
  // lookup.
  if (file.find('.') == std::string::npos) {
    // A name taken as it stands is found as FindSoundFile finds it: the
    // wave file first, then the Ogg file.
    if (!ctx_.profile.wav_names_as_ogg && ctx_.profile.bare_sound_name_retry[kArchiveMusic]) {
      if (std::unique_ptr<IEntryStream> wave = m_musicArchives->Locate(file + ".WAV")) return wave;
      return m_musicArchives->Locate(file + ".OGG");
    }
    // The set's default extension, as its own lookups add it.
    const std::string& ext = ctx_.profile.archive_extensions[kArchiveMusic];
    if (!ext.empty()) file += "." + ext;
  }
  return m_musicArchives->Locate(file);
}

bool CMainWnd::CheckChannelEnds() {
  ISoundManager* sound_ = sound();
  IScriptContext* script_ = m_script.get();
  if (!sound_ || !script_) return false;
  // The music channel, 33, lies outside the loop over effect channels 0 to 31, so its state is
  // cleared separately.
  if (!sound_->IsChannelPlaying(33)) script_->SetChannelState(33, 0);
  int32_t waited = script_->GetWaitedSeChannel();
  bool ended = false;
  for (int32_t c = 0; c < 32; ++c) {
    if (sound_->IsChannelPlaying(c)) continue;
    // State 4 marks an effect played once. Its state goes to 0 here, so the same end is not
    // counted again on the next tick.
    if (script_->GetChannelState(c) == 4) {
      script_->SetChannelState(c, 0);
      ended = true;
      sound_->StopChannel(c, true);
    }
    if (c == waited) {
      // The wait is cleared before the instruction is finished, so that a new wait set during that
      // call would not be wiped out.
      script_->ClearWaitedSeChannel();
      waited = -1;
      FinishScriptInstruction();
    }
  }
  if (script_->GetVoiceState()) ended = CheckVoiceEnd();
  return ended;
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  ISoundManager* sound_ = sound();
  IScriptContext* script_ = m_script.get();
  if (m_layers) m_layers->UpdateScrollAndShake(now);
  if (sound_ && script_) {
    sound_->UpdateFades(now);
    if (CheckChannelEnds()) UpdateWaitCursor();
  }
  // A pending music stop is carried through over several ticks. Nothing happens until the fade
  // thread is over; then one tick stops the MIDI song (kind 1) or channel 33 (kind 2), and a later
  // tick that finds it silent finishes the script's instruction, ends the pending state and gives
  // the right button back its saved state.
  if (m_musicStopPending == 1 && !m_fadeThreadRunning.load() && script_) {
    uint8_t kind = script_->GetMusicKind();
    if (kind == 1 && m_midi && m_midi->IsPlaying()) {
      m_midi->Stop();
    } else if (kind == 2 && sound_ && sound_->IsChannelPlaying(33)) {
      sound_->StopChannel(33, true);
    } else {
      FinishScriptInstruction();
      m_musicStopPending = 0;
      m_rightButtonActive = m_savedRightButton;
    }
  }
  if (m_active) {
    // The top screen's cursor is restored once, on the first active tick after the flag was
    // cleared, and not on every tick.
    if (!m_screenCursorDone) {
      if (m_screens && m_screens->IsAnyScreenOpen()) m_screens->RestoreTopScreenCursor();
      m_screenCursorDone = 1;
    }
    // The screens step on the game clock, whereas the scrolling and sound fades above use the time
    // passed in.
    if (m_screens) m_screens->Step(ctx_.app.GameClock());
    if (m_layers) m_layers->UpdateMessageWindows();
  }
}

uint32_t CMainWnd::IdleDue(uint32_t now) {
  // SlowTick does nothing for a hidden or minimized window, so no call is due either.
  if (!IsShownNotMinimized()) return kIdleNothingDue;
  if (m_musicStopPending == 1 || !m_screenCursorDone || (m_movie && m_movie->State() == 1)) return kIdleEveryCall;
  uint32_t due = kIdleNothingDue;
  // The message windows and screens run on the game clock, which moves with
  // the clock while the window is active.
  if (m_layers) due = std::min(due, m_layers->IdleDue(now - ctx_.app.m_pausedTime));
  if (ISoundManager* s = sound()) due = std::min(due, s->IdleDue());
  if (m_screens) due = std::min(due, m_screens->IdleDue());
  if (m_script) due = std::min(due, m_script->IdleDue(now));
  return due;
}

}  // namespace engine
