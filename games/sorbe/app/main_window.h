// SORBE's main frame: KOLVEN's main window (app/main_window.h) with what
// SORBE owns besides (the sequencer, the CD-audio player) and without what
// it lacks (save file, screens, panel sound), its own
// creation, destruction and close, and the care of its six child windows
// (five text popups, the item popup) around display changes, activation and
// moves, with their per-frame work and SORBE's slow step.
#pragma once
#include <array>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "engine/message_window_service.h"
#include "games/sorbe/app/child_window.h"
#include "games/sorbe/app/sorbe_factory.h"
#include "games/sorbe/script/log_window_commands.h"
#include "games/sorbe/screens/child_window_places.h"

namespace engine {
class CCdAudioPlayer;
class CSystemSettingsPage;
struct SheetObjects;
class IPopupParent;
class CLogWnd;
}

namespace sorbe {

class CEngineApp;
class CLayerManager;
class ISpriteAnimHost;
class CVNQPSData;
class ITextPopupHost;
class ITextPopupSpeeds;
class CLogWnd;

class CMainWnd : public engine::CMainWnd, public ILogWindowCommands {
 public:
  static constexpr int32_t kChildWindows = 6;
  // Child window index of the item popup (0..4 the text popups).
  static constexpr int32_t kItemWindow = 5;

  CMainWnd(CEngineApp& app, std::unique_ptr<SorbeFactory> factory);
  ~CMainWnd() override;

  // The creation in its nine steps; false refuses the window.
  bool OnCreate() override;
  // Full screen left, the sequencer and the music stopped, a movie stopped,
  // mixer lines 0-2 given back. Nothing is written: SORBE keeps no file open.
  void OnDestroy() override;
  // The closing byte, the popup menu deleted (its pointer cleared) and the
  // window closed; no question.
  void OnClose() override;

  // The child windows recorded and hidden, the mode applied, the children
  // put back at their client places (shown as before, paint mode 0).
  void SetDisplayMode(int32_t mode, int32_t force) override;
  void RestoreChildWindows() override;
  // 1: the media resume (mixer lines, sequencer, CD, movie, cursor clip,
  // play timer); 0: they pause and the mixer lines get their levels back.
  void SuspendOnDeactivate(int32_t active);
  void PauseOrResume(bool resume) override { SuspendOnDeactivate(resume ? 1 : 0); }
  void ResumeMedia(bool play_again) override;
  void OnMove(int32_t x, int32_t y) override;

  bool IsOwnWindow(const void* window) const;
  bool IsAppActive() const { return m_active != 0; }
  bool IsChildWindowBusy() const;
  // 2 hides the item window and the text windows (4 down to 0); any other
  // mode shows text windows 0-4 and the item window.
  void SetChildWindowsShown(int32_t mode);
  // 1 a script-shown text window is visible, 2 none is (or by the item
  // window without such text windows), 0 there is none.
  int32_t GetChildWindowsState() const;
  void SetChildPaintMode(int32_t mode);
  void EnableChildWindows(bool enable);
  void UpdateCursorForChildWindows();
  // Channel 32 no longer plays: its state 0 and its sound released, a voice
  // wait ended, the voice state 0; true then.
  bool CheckVoiceEnd() override;

  // Every 17 ms (the frame count since the frame base).
  using engine::CMainWndBase::FrameTick;
  virtual void FrameTick(uint32_t frames, uint32_t now);
  void FrameUpdate(uint32_t frames, uint32_t now) override { FrameTick(frames, now); }
  // On every idle call: the media steps, the channels, the music stop of
  // the colour fade.
  void SlowTick(uint32_t now) override;
  uint32_t IdleDue(uint32_t now) override;
  // The popups and the sprite animations step on the frame ticks: while the
  // window is shown the idle loop wakes for each tick.
  bool WantsFrameTicks() const override { return IsShownNotMinimized(); }
  uint32_t IdleFrameTicks() override;
  // Menu command 32800: back to the title.
  void ReturnToTitle();
  void GoToTitle() override { ReturnToTitle(); }
  // The client point lies over a visible child window.
  bool OverChildWindow(plat::Point client) const;
  // The popups take the input over them (or for the one holding the
  // capture or the focus) first.
  void HandleMessage(const plat::Message& m) override;
  // The popups are windows above this one: a transition's frame put
  // straight onto it leaves them shown over the frame.
  bool PresentFrame(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) override;

  // The script's questions, answered by the child windows: the message
  // windows' state is theirs; a reactivation shows (or, mode 2, hides) them;
  // the log window holds the script while it is open.
  void Reactivate(int32_t mode) override { SetChildWindowsShown(mode); }
  int32_t GetMessageWindowsState() override { return GetChildWindowsState(); }
  bool IsLogWindowOpen() override { return m_logWindowOpen != 0; }
  // SORBE's one right-click-enabled byte is the shared backlog byte (1 at
  // construction): op 55 option 15 sets it whatever the value, op 58 query
  // 15 reads it, the right click sets it around the menu, and the menu's
  // "show read messages again" and the backlog's openers need it.
  void SetBacklogAllowed(bool) override { m_backlogAllowed = 1; }
  bool IsRightClickEnabled() const { return m_backlogAllowed != 0; }
  // Makes (or cuts) "SORBE.SAV" as 116 + 27 x S zero bytes, S by the
  // script's counts in force.
  bool CreateSaveFile(const std::filesystem::path& path);

  // The save/load sheet "データ" (op 229): any mode but 0 makes the save
  // file first when missing; mode 0 keeps the save pages, 1 the load pages,
  // 2 and more all six with page mode - 2 shown. The sheet's result; after
  // 10 (a slot loaded) "LOAD" runs.
  int32_t ShowSaveLoadSheet(int32_t mode) override;
  // The menu's sheet (1 from LOAD, 2 from SAVE): the load pages when the
  // save file exists, the save pages when saving is enabled, the command's
  // group first; no sheet (-1) without pages.
  int32_t ShowSaveLoadSheetFromMenu(int32_t mode);
  // Commands 32773 and 32774.
  void OpenLoadSaveSheet(int32_t kinds, int32_t which, int32_t page) override;
  // The six windows as the sheet's pages save and restore them.
  IChildWindowPlaces& ChildPlaces();

  // The settings sheet "プロパティ" (command 32775, op 230): SORBE's system
  // page and the option pages the script defined, run modally over the
  // disabled child windows. The sheet's result.
  int32_t ShowSettingsSheet();
  // Command 32775 and op 230 open the settings sheet.
  void OpenPropertySheet(int32_t) override { ShowSettingsSheet(); }
  bool OpenOptionsSheet() override {
    ShowSettingsSheet();
    return true;
  }

  engine::IMixerVolume* mixerVolume() { return m_mixer.get(); }
  // The layer manager as SORBE's (null for another kind, in tests).
  CLayerManager* sorbeLayers() const;
  // The ring of the lines the text popups wrote.
  engine::CLogWnd* textLog() const { return m_textLog.get(); }
  IChildWindow* child(int32_t i) const { return i >= 0 && i < kChildWindows ? children_[static_cast<size_t>(i)] : nullptr; }

  // ---- Messages, popup menu and commands (main_frame_messages.cpp) ----
  // Where a message of the map goes: the shared window's handler acting on
  // this window's objects, the frame's creation and window handlers, this
  // window's own, the log window's, or nothing.
  enum class Route : uint8_t { kShared, kFrame, kOwn, kLogWindow, kNothing };
  struct MessageRoute {
    const char* message;
    // The command or private message number (0 for the window messages).
    uint32_t code;
    Route route;
  };
  static constexpr size_t kMessageRoutes = 55;
  static const std::array<MessageRoute, kMessageRoutes>& MessageMap();
  // The route of a command or private message (kShared when the map lacks it).
  static Route RouteOf(uint32_t code);
  // The map this window reads (SORBE's; a later program's window gives its
  // own) and a command's route in it (kShared when it lacks the code).
  virtual std::span<const MessageRoute> Routes() const { return MessageMap(); }
  Route RouteIn(uint32_t code) const;

  void OnCommand(uint32_t command) override;
  void OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) override;
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  void OnLButtonUp(uint32_t flags, plat::Point point) override;
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  void OnRButtonUp(uint32_t flags, plat::Point point) override;
  void OnMButtonDown(uint32_t flags, plat::Point point) override;
  void OnMButtonUp(uint32_t flags, plat::Point point) override;
  void OnMouseMove(uint32_t flags, plat::Point point) override;
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  // Command 2002: the shown child windows hidden, else shown.
  void OnHideWindows() override;
  // Command 32802 passes 0; a request below 0 never shows hidden windows.
  void ToggleSkip(int32_t request);
  void ToggleSkipMode(int32_t mode) override { ToggleSkip(mode); }
  // Command 32811: read-message skip (bit 1) switched.
  void OnReadMessageSkip();
  // A notice of the one MCI message: `result` its code, `device` the id of
  // the device it comes from. Only a successful end acts, on its own device.
  int32_t OnMciNotify(uintptr_t result, intptr_t device);
  // The CD player's fade-out ended.
  int32_t OnCloseCdAudio();
  // Menu 131 loaded anew, its texts and states set, tracked at `point`.
  void ShowPopupMenu(plat::Point point);
  void UpdatePopupMenuItems();

  void EndChildDrags(bool cancel);
  void LeaveChildMode2(bool on);
  bool HasChildClickTarget() const;
  bool CancelSkipIfActive();
  bool GetKeepSkip() const { return m_keepSkip != 0; }
  void SetKeepSkip(bool on) { m_keepSkip = on ? 1 : 0; }
  void SetPopupMenuOpen(bool on) { m_popupMenuOpen = on ? 1 : 0; }
  uint8_t m_keepSkip = 0;
  uint8_t m_leftPressInClient = 0;

  uint8_t m_updatesEnabled = 1;
  uint8_t m_soundSuspended = 0;
  uint8_t m_suspendRequest = 0;

 protected:
  void CreateWindowObjects() override;
  // The script's message windows are the child windows; its CD player the
  // frame's.
  void LinkProgramObjects(engine::ScriptLinks& links) override;

  struct ChildRecord {
    IChildWindow* window = nullptr;
    plat::Rect rect{};
    bool visible = false;
  };
  // The six child windows that have a window, in order, each hidden.
  std::vector<ChildRecord> RecordAndHideChildren();
  void PutBackChildren(const std::vector<ChildRecord>& records);

  // The input the open log window takes (the log window's own handling).
  virtual void PassToLogWindow(const plat::Message& m);
  // Whether the log window holds lines to show again.
  virtual bool LogWindowHasLines();
  // The run's mixer step in full screen: the lines' mute states kept and
  // given back, line 0 at full level.
  void KeepMixerLevels(ProgramMixerLevels& levels) override { KeepSavedLevels(levels); }
  void RestoreMixerLevels(const ProgramMixerLevels& levels) override { RestoreSavedLevels(levels); }

  // The save/load sheet with its pages (SORBE's text pages).
  virtual std::unique_ptr<CVNQPSData> MakeDataSheet();
  // What every program's data sheet works on from this window: the
  // context, the script and its core, the layer manager and the window.
  engine::SheetObjects DataSheetBase();
  // The settings sheet's first page (SORBE's system page giving the text
  // popups their typing delay).
  virtual std::unique_ptr<engine::CSystemSettingsPage> MakeSettingsPage(const engine::SheetObjects& base);
  // SORBE's creation steps: its CD-audio player is the default's (the
  // window is refused without one), the sound system asks its two
  // questions in SORBE's words, the streamed-music archive file is looked
  // for once, the click areas see the child windows.
  bool CreateProgramSoundSystem() override;
  bool TestsMusicArchiveFile() const override { return true; }
  void MakeProgramObjects() override;
  // What the text popups ask of the game (SORBE's answers).
  virtual std::unique_ptr<ITextPopupHost> MakeTextPopupHost();
  // The log window the text popups write to (SORBE's); null for a program
  // without one.
  virtual std::unique_ptr<engine::CLogWnd> MakeLogWindow();
  // The activation's step of the mixer lines and the media (SORBE's: line 0
  // at full level, lines 1 and 2 at the music volume, the players resumed).
  virtual void ResumeMixerAndMedia(bool play_again);
  // Runs the sheet modally over the disabled child windows; after 10 the
  // game loaded is started.
  int32_t RunDataSheet(CVNQPSData& sheet);

  std::unique_ptr<IChildWindowPlaces> m_childPlaces;
  std::unique_ptr<engine::IMessageWindowService> m_childMessages;
  // The sprite animations' variables and popups.
  std::unique_ptr<ISpriteAnimHost> m_spriteHost;
  std::array<IChildWindow*, kChildWindows> children_{};
  // What the popups hand on to this window.
  std::unique_ptr<engine::IPopupParent> m_popupParent;
  // What the text popups ask of the game.
  std::unique_ptr<ITextPopupHost> m_textHost;
  // The settings page's way to the text popups' typing delay.
  std::unique_ptr<ITextPopupSpeeds> m_popupSpeeds;
  // The lines the text popups have written, with their page starts (the
  // backlog's pages are laid out from them).
  std::unique_ptr<engine::CLogWnd> m_textLog;
  // Who hears of a new scenario: the layer manager and the text windows.
  std::unique_ptr<engine::IScenarioNotice> m_scenarioNotices;

  // ---- The backlog (log_window_messages.cpp) ----
 public:
  // The backlog over the ring (null before the window objects).
  CLogWnd* backlog() const;
  bool BacklogHasHistory() const;
  // Opens the backlog (mode 1 at the oldest page) when it is closed, right
  // click is enabled, there is history and the game runs on.
  void RequestLogWindow(int32_t mode);
  // The backlog run in a nested loop until it closes, the script held and
  // updates and the child windows off meanwhile.
  void ShowLogWindow(int32_t mode);
  void OpenBacklog() override { RequestLogWindow(0); }
  void OnWheelOpenHistory(int32_t delta) override;
  void OnKeyOpenHistory(uint32_t key) override;
  // The cursor over the open backlog: the default below hit 1, else the
  // backlog's.
  void ChooseLogCursor(plat::Point screen);
  // ILogWindowCommands.
  void ClearLog() override;
  void SetLogTextColors(uint32_t text, uint32_t shadow) override;
  void SetLogPageLabel(uint32_t colour, uint32_t shadow, int32_t size, bool half_width, int32_t x,
                       int32_t y) override;
  void SetLogExtra(uint8_t a, uint16_t b, uint16_t c) override;

 private:
  uint8_t m_logWindowOpen = 0;
};

}  // namespace sorbe
