// TRENK2's main window: KOLVEN's (app/main_window.h) with the CD-audio
// player among its objects (its messages are KOLVEN's window's), without
// engine-drawn screens or panel sound, with its own creation in nine steps
// and destruction, and its activation (skip and auto mode kept only while
// their keys are held; the media paused and resumed with mixer lines 0-2).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "games/trenk2/app/trenk2_factory.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace engine {
class CCdAudioPlayer;
class CPopupMenu;
class IPopupParent;
}
namespace sorbe {
class CVNQPSData;
}

namespace trenk2 {

class CEngineApp;
class CMessageWindowSet;

class CMainWnd : public engine::CMainWnd {
 public:
  // The CD drive of the start (the default device) and the tracks it plays.
  static constexpr int32_t kCdDrive = -1;
  static constexpr int32_t kFirstTrack = 2;
  static constexpr int32_t kLastTrack = 17;

  CMainWnd(CEngineApp& app, std::unique_ptr<Trenk2Factory> factory);

  // The creation in its nine steps; false refuses the window.
  bool OnCreate() override;
  // Full screen left, the persistent data written, the media stopped, the
  // mixer lines 0-2 given back.
  void OnDestroy() override;

  // The media's part of the shared activation: on deactivation the MIDI
  // and CD players and the movie pause, mixer lines 0-2 go back to their
  // saved levels; on the return the media resume (ResumeMedia) and a
  // paused movie goes on.
  void PauseOrResumeMedia(bool resume) override;
  // Shift drives auto mode: pressed, it starts auto mode by its menu
  // command when nothing blocks it; let go (in the popup menu, while a
  // sheet was up, or away from the program), auto mode ends.
  void FollowShiftKey(bool pressed) override;
  // Line 0 at 255 and lines 1 and 2 at the music volume (while active), the
  // MIDI and CD players resumed, the movie (played again when asked), the
  // cursor clip and the play timer.
  void ResumeMedia(bool play_again) override;

  // The scroll step in the frame animation's place while the scroll view runs.
  bool StepAnimation(uint32_t now) override;
  bool IsScrollViewRunning();
  void SlowTick(uint32_t now) override;
  uint32_t IdleDue(uint32_t now) override;
  // Around a companion program in full screen (op 9): the saved levels of
  // lines 0-2 kept and given back, line 0 at full level.
  void KeepMixerLevels(ProgramMixerLevels& levels) override { KeepSavedLevels(levels); }
  void RestoreMixerLevels(const ProgramMixerLevels& levels) override { RestoreSavedLevels(levels); }

  // ---- The save/load sheet (games/trenk2/app/save_load_sheet.cpp) ----
  // The image pages of the sheet: template 183, ten slots a page.
  static constexpr int32_t kImagePageTemplate = 183;
  static constexpr int32_t kSheetSlotsPerPage = 10;
  // The menus' sheet: SORBE's sheet of three load and three save image
  // pages over the system save file, the pages the flags leave taken out;
  // none opens without a page. The script is held meanwhile.
  int32_t RunLoadSaveSheet(bool save, bool load, int32_t first) override;
  int32_t LoadSaveGroupPages() const override;
  // Op 229: mode 0 the save pages, 1 the load pages, 2 and above both from
  // page mode - 2. A non-zero mode first makes sure the system save file
  // exists (made, never cut, when it is missing): -1 and "セーブデータの作成に失
  // 敗しました。" when it cannot be made; a window without one (DORVA's) has
  // none to make. A load ends with the loaded game's reset.
  int32_t ShowSaveLoadSheet(int32_t mode) override;
  // The sheet's pages as they stand, before any is taken out; a program's
  // own sheet in DORVA's window (null: none opens).
  virtual std::unique_ptr<sorbe::CVNQPSData> MakeSaveLoadSheet();
  // ---- The settings sheet (games/trenk2/app/settings_page.cpp) ----
  // "プロパティ": TRENK2's system page and the option pages the script
  // defined, run modally with the script held, on `page`. The sheet's result.
  // Command 32775 and op 230 open the settings sheet.
  void OpenPropertySheet(int32_t page) override { ShowSettingsSheet(page); }
  bool OpenOptionsSheet() override {
    ShowSettingsSheet(0);
    return true;
  }
  int32_t ShowSettingsSheet(int32_t page);

  // The script is held while a sheet or the history view is open.
  bool IsScriptBlocked() override { return m_scriptBlocked != 0 || m_historyOpen != 0; }
  // After a load: every message window's wait cancelled, its choice ended,
  // the window closed.
  void ResetWindowsForLoadedGame() override;
  // Set while a sheet is open: the script takes no step.
  uint8_t m_scriptBlocked = 0;

  // ---- The message windows' history view (main_window_history.cpp) -----------
  // The wheel turned away from the player or the history key (Page Up the
  // last page, Home the first) opens the view of the window that shows the
  // current text; while it is open the keys, the wheel and the clicks go
  // to it and the script waits.
  void OnWheelOpenHistory(int32_t delta) override;
  void OnKeyOpenHistory(uint32_t key) override;
  // The popup menu's "既読文の再表示(&R)": the history view on its last page,
  // under the wheel's conditions (this window has no backlog screen).
  void OpenBacklog() override { OpenHistory(-1); }
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  void OnLButtonUp(uint32_t flags, plat::Point point) override;
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  void OnMouseMove(uint32_t flags, plat::Point point) override;
  // Opens the view on `page` (-1 the last) when nothing stands against it.
  bool OpenHistory(int32_t page);
  void CloseHistory();
  bool IsHistoryOpen() const { return m_historyOpen != 0; }
  CMessageWindowSet* windowSet();

  // ---- The popups' side (main_window_popups.cpp) ------------------------------
  // The popups hand their keys, wheel and passed-on right clicks to this
  // window (set at the creation; taken back with the window).
  void ConnectPopups();
  std::shared_ptr<engine::IPopupParent> m_popupParent;
  // ---- The message map (main_window_messages.cpp) ----
  // Where a message of the map goes: TRENK2's own handler or KOLVEN's acting
  // on TRENK2's objects. A button, command or private message the map lacks
  // goes nowhere.
  enum class Route : uint8_t { kShared, kOwn };
  struct MessageRoute {
    const char* message;
    // The platform's kind of the message (kNone: it has none of its own).
    plat::MsgKind kind;
    // The button, command or private message number (0: any).
    uint32_t code;
    Route route;
  };
  static constexpr size_t kMessageRoutes = 42;
  static const std::array<MessageRoute, kMessageRoutes>& MessageMap();
  // The map's entry of a message, null when it lacks one.
  static const MessageRoute* RouteOf(plat::MsgKind kind, uint32_t code);
  void HandleMessage(const plat::Message& m) override;
  // The picture composed by the layer manager, the popups' overlay over it.
  void OnPaint(const plat::Rect* area) override;

  // ---- TRENK2's input steps and guarded commands (main_window_input.cpp) ----
  // A right click on a shown window with the hiding switch hides the
  // windows (command 2002); else, with right-click menus allowed, the popup
  // menu opens at the point with display group 3 put aside while it is up.
  void RightButtonDown(uint32_t flags, plat::Point point);
  void ShowPopupMenu(plat::Point point);
  void UpdatePopupMenuItems();
  // The group of layers the popup menu hides while it is up.
  static constexpr int32_t kMenuHiddenGroup = 3;
  // Menu 131 loaded anew with its texts and states, the script's return
  // remembered; null when it cannot be shown.
  engine::CPopupMenu* LoadPopupMenu();
  // The loaded menu tracked at `point` with display group 3 hidden around
  // it, the backlog off and the menu-open byte set meanwhile.
  void TrackWithGroupHidden(engine::CPopupMenu& menu, plat::Point point);
  // Tab (a right click at the cursor, kept on the screen) and Shift (auto
  // mode, when nothing blocks it); false for the keys KOLVEN's routine takes.
  bool KeyDownStep(uint32_t vk, uint32_t repeat, uint32_t flags);
  // The load, save and hide commands and the quit and title prompts do
  // nothing while a transition runs or the script has stopped; the prompts
  // hold the script while they ask.
  void OnCommand(uint32_t command) override;
  // KOLVEN's title command with the scroll view reset first.
  void GoToTitle() override;
  bool TransitionRunning();
  // Asks `question` (Yes/No) with the script held; true for Yes.
  bool AskBlocking(const char* question);

  // Set when Enter's press acted (a release at the centre, or the end of a
  // click-area wait): its release goes no further.
  uint8_t m_enterPressTaken = 0;

  uint8_t m_historyOpen = 0;
  uint8_t m_historyHidWindows = 0;
  uint8_t m_historySavedRightClick = 0;
  uint8_t m_historySwallowKeyUp = 0;
  uint8_t m_historySwallowLeftUp = 0;

 protected:
  // TRENK2's creation steps: the system save file made and opened, the
  // popups linked to this window before the script is connected.
  bool OpenSaveFile() override;
  void MakeProgramObjects() override;
  // The key-ups of the keys the open history view took (and of the key
  // that closed it) go no further.
  bool TakeKeyUp(uint32_t vk) override;
  // A left click at a click-area wait reports 2, as Enter does.
  InputForm KeyRouting() const override {
    InputForm form;
    form.area_release_button = 2;
    return form;
  }
};

}  // namespace trenk2
