// KOLVEN's main window: the main-window base (app/main_window_base.h) with
// KOLVEN's own objects (the MIDI player, the popups, the popup menu, the
// property sheets, the screen image export, the five archive sets by kind),
// their creation and destruction in KOLVEN's order, its input routing with
// the accelerators and menu commands, and its slow update.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "app/main_window_base.h"

namespace engine {

class CMainWnd : public CMainWndBase {
 public:
  // A null factory means KOLVEN's.
  explicit CMainWnd(CEngineApp& app, std::unique_ptr<EngineFactory> factory = nullptr);
  ~CMainWnd() override;

  bool OnCreate() override;
  void OnDestroy() override;
  // The window's close request (the window manager's close button, Alt+F4):
  // asks the quit question on the confirmation screen first; once the quit
  // is confirmed, or when the question cannot be asked, the window goes.
  virtual void OnClose();
  // The close that asks nothing: the closing byte, the popup menu destroyed
  // and its pointer cleared, the window destroyed (the later programs'
  // close box is this step alone).
  void CloseWithoutQuestion();

  void HandleMessage(const plat::Message& m) override;

  // ---- Input routing, keys and menu commands (app/input_routing.cpp) ----
  void ToggleSkipMode(int32_t mode) override;
  // The mouse as the window gets it (client points; a later program's
  // window gives its own handlers); the keys and the left release are the
  // base's. While a system screen is open they go to the top screen, else
  // to the message windows and the click areas.
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  virtual void OnRButtonDown(uint32_t flags, plat::Point point);
  virtual void OnRButtonUp(uint32_t flags, plat::Point point);
  virtual void OnMButtonDown(uint32_t flags, plat::Point point);
  virtual void OnMButtonUp(uint32_t flags, plat::Point point);
  virtual void OnMouseMove(uint32_t flags, plat::Point point);
  void OnMouseWheel(uint32_t flags, int32_t delta, plat::Point point);
  // The accelerators: a key of the table becomes its command; true when the
  // message was taken so.
  bool PreTranslateMessage(const plat::Message& m);
  // A menu command (the popup menu's, an accelerator's, a panel's).
  virtual void OnCommand(uint32_t command);
  // Hides the message windows when one is shown, else shows them.
  void OnHideWindows() override;
  // The backlog screen, when the script allows it and the log holds history.
  void OpenBacklog() override;
  virtual void OnWheelOpenHistory(int32_t delta);
  // What the later programs' creation did, step by step (tests read it).
  std::vector<std::string> m_createLog;
  // Whether the streamed-music archive file was in its folder at the
  // creation (looked for once, by the programs that look).
  uint8_t m_musicArchiveFound = 0;

  // Asks whether to quit; yes: the window goes.
  void ConfirmQuit();
  // The settings sheet and the save/load sheet (kinds bit 0 load, bit 1
  // save; `which` 2 starts with the load pages when both are offered), run
  // modally; nothing without the sheets.
  virtual void OpenPropertySheet(int32_t page);
  virtual void OpenLoadSaveSheet(int32_t kinds, int32_t which, int32_t page);
  // The save/load sheet with the load pages (`load`), the save pages
  // (`save`) or both, shown from page `first`: its end result (10: a game
  // was loaded), -1 when none ran. KOLVEN's runs its system sheets; a
  // program with a sheet of its own gives it here.
  virtual int32_t RunLoadSaveSheet(bool save, bool load, int32_t first);
  // The pages of one group of the sheet (the load pages, then the save pages).
  virtual int32_t LoadSaveGroupPages() const { return 5; }

  // The screen-image message besides the shared ones; with a CD player its
  // device's notice (a successful end of its own play) and the end of its
  // fade-out (the player closed).
  void OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) override;
  void KeepPropertySheetOnTop();

  void SlowTick(uint32_t now) override;
  // Each engine object answers for its own part; a pending music stop, the
  // screen cursor to restore and a playing movie need every call.
  uint32_t IdleDue(uint32_t now) override;

  // IScriptHost
  void SetTextPopupValue(uint8_t value) override;
  // Keeps a copy and posts the screen-image message; its handler gives the
  // oldest copy to the screenshot export.
  void RequestScreenImage(const ScreenImageRequest& request) override;
  IDataSet* FindSeFile(std::string_view name, bool quiet) override;
  IDataSet* FindVoiceFile(std::string_view name, bool quiet) override;
  IDataSet* FindBgmFile(std::string_view name, bool quiet) override;

  // ISoundHost: the music set's entry for streaming, by the same lookup rule.
  std::unique_ptr<IEntryStream> OpenBgmStreamFile(std::string_view name) override;

  IMidiPlayer* midi() override { return m_midi.get(); }
  // The CD-audio player of a program that makes one (KOLVEN makes none).
  CCdAudioPlayer* cdAudio() { return m_cdAudio.get(); }
  IArchiveSet* archives(ArchiveKind kind) override;
  IPopupMenu* popupMenu() { return m_popupMenu.get(); }
  IScreenImageExport* screenImageExport() { return m_screenExport.get(); }

  std::array<plat::Rect, 6> m_savedPopupRects{};
  std::array<bool, 6> m_savedPopupVisible{};

 protected:
  void CreateWindowObjects() override;
  void LinkProgramObjects(ScriptLinks& links) override;
  void RememberPopupPlacements() override;
  void ClearPopupHighlights() override;
  void ApplySkipMenuState(int32_t state) override;
  // Step 6 of the creation: the sound system and its questions. False: the player said No.
  // `no_adpcm` and `no_device` are the program's two questions (KOLVEN's by default).
  bool CreateSoundSystem(const char* no_adpcm = nullptr, const char* no_device = nullptr);
  // The slow update's channel step: the music channel's state, the effects
  // played once that ended, the waited effect, the voice. True when a sound ended.
  bool CheckChannelEnds();
  // The windows' side of this window made and put in the engine context.
  void InstallWindowHost();
  // The destruction's first steps: the destroying byte, the cursor
  // confinement freed, the MIDI song stopped and closed, the music channel
  // and a movie stopped.
  void StopForDestroy();
  // For the later programs' windows with a CD player and three mixer lines
  // (KOLVEN itself keeps its own two-line steps): every line there is put
  // back as it was before the program; the MIDI song, the CD and a movie
  // paused with the lines put back; the lines set again (wave at full, the
  // music lines at the setting, while the window is active), the MIDI and
  // the CD going on, a paused movie played again when asked, the cursor
  // confinement and the play timer back.
  void RestoreAllMixerLines();
  void PauseWindowMedia();
  void ResumeWindowMedia(bool play_again);
  void OpenArchiveSet(std::unique_ptr<IArchiveSet>& slot, ArchiveKind kind);
  // ---- The later programs' creation (SORBE's and TRENK2's lines and the
  // programs built on them), false refusing the window: the class
  // library's creation; the players; the sound system with its questions;
  // the mixer; the layer manager and the sets; the music file looked for
  // where the program looks; the window shown in full screen; the system
  // save file; the script context; the cursor set and the popup menu; the
  // program's own objects; the script connected and given the CD player.
  // The virtual steps after it are where the programs differ. ----
  bool CreateInSteps();
  // The CD-audio player (the default device's, tracks 2 to 17, unless the
  // program keeps none); false refuses the window.
  virtual bool MakeCdAudio() { return MakeDefaultCdAudio(); }
  // The sound system with its two questions in the program's words.
  virtual bool CreateProgramSoundSystem() { return CreateSoundSystem(); }
  // Whether the creation looks for the streamed-music archive file.
  virtual bool TestsMusicArchiveFile() const { return false; }
  // The system save file made and opened (none by default).
  virtual bool OpenSaveFile() { return true; }
  // The program's own objects, made after the popup menu and before the
  // script is connected.
  virtual void MakeProgramObjects() {}
  // ---- The creation's steps ----
  // The movie player, the MIDI player, the program's CD-audio player
  // (`make_cd`, none when null) and the mixer the CD plays on.
  bool CreatePlayers(const std::function<bool()>& make_cd);
  // The CD-audio player of the default device for tracks 2 to 17.
  bool MakeDefaultCdAudio();
  // After the sound system: the effects follow their switch, the wave line
  // at full level, the windows' host installed.
  void AfterSoundSystem();
  // The layer manager, the graphics set (required) and the other five sets,
  // each opened when it can be.
  bool CreateLayersAndSets();
  // Whether the streamed music's archive file is in the second data folder.
  bool MusicArchiveFileFound();
  // The script context, refused without its scenario block.
  bool CreateScript();
  // The layers linked to the sets, the system save file (none in the
  // programs that keep none) and the script;
  // the cursor set with its default shape, the popup menu, the screen
  // image export on the layers.
  bool LinkLayersCursorAndMenu();
  // Hands an input message to its handler; true when it was one.
  bool RouteInput(const plat::Message& m);
  // Runs `run` with the state of an engine modal: the right button off,
  // the window modal; a Ctrl released meanwhile ends its skip, a Shift
  // released meanwhile is told to FollowShiftKey.
  template <class F>
  int32_t AsSheet(bool settings, F run);
  // The same for a run of another program's sheet.
  int32_t RunAsSheet(bool settings, const std::function<int32_t()>& run);
  // What a game loaded from the save/load sheet resets before "LOAD" runs.
  void ResetForLoadedGame();
  // The program's message windows put back after a load, first of the steps
  // of ResetForLoadedGame (KOLVEN's need nothing there).
  virtual void ResetWindowsForLoadedGame() {}

  std::unique_ptr<IItemPopup> m_itemPopup;
  std::array<std::unique_ptr<IPopupWindow>, 5> m_textPopups;
  std::unique_ptr<IPopupWindow> m_logWindow;
  std::unique_ptr<IArchiveSet> m_dataArchives;
  std::unique_ptr<IArchiveSet> m_voiceArchives;
  std::unique_ptr<IArchiveSet> m_effectArchives;
  std::unique_ptr<IArchiveSet> m_midiArchives;
  std::unique_ptr<IArchiveSet> m_musicArchives;
  // The panels' sound side over m_sound (in the engine context while both exist).
  std::unique_ptr<IPanelSound> m_panelSound;
  std::unique_ptr<IMidiPlayer> m_midi;
  // Made by the program's creation when it has one; paused and resumed with
  // the program's media.
  std::unique_ptr<CCdAudioPlayer> m_cdAudio;
  std::unique_ptr<IPopupMenu> m_popupMenu;
  std::unique_ptr<ISettingsSheet> m_settingsSheet;
  std::unique_ptr<ISystemSheets> m_systemSheets;
  std::unique_ptr<IScreenImageExport> m_screenExport;
  std::deque<ScreenImageRequest> m_screenRequests;
};

}  // namespace engine
