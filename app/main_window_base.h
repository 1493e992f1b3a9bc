// The main-window base every program's window derives from: the one window
// and the owner of the engine objects all programs have (movie player, mixer,
// sound system, layer manager, image archive, script context, cursor set,
// screen manager, click areas, save file), made by the program's window
// through its factory and held for the window's life. The base switches
// between window mode and full screen, follows the program's activation
// (pausing and resuming the media, the play timer and the mixer), paints,
// shows the engine's message boxes through the modal overlay, runs other
// programs and the engine's modal loop, and handles the shared private
// messages. It is also what the script, the sound system and the screens ask
// of the window (IScriptHost, ISoundHost, IScreenManagerHost). Each program's
// window adds its own objects, creation, destruction, input and updates.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/click_areas.h"
#include "app/engine_factory.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/idle_services.h"
#include "engine/screen_host.h"
#include "engine/script_host.h"
#include "engine/sound_host.h"
#include "engine/window_services.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/types.h"

namespace plat::ui {
class Modal;
class UiHost;
}

namespace engine {

class CCursorSet;
class CEngineApp;
class MainWindowHost;
class EngineContext;
struct ScriptLinks;

class CMainWndBase : public IHostWindow, public IScriptHost, public ISoundHost, public IScreenManagerHost {
 public:
  CMainWndBase(CEngineApp& app, std::unique_ptr<EngineFactory> factory);
  // Deletes what the program's window left, the overlay last.
  ~CMainWndBase() override;
  CMainWndBase(const CMainWndBase&) = delete;
  CMainWndBase& operator=(const CMainWndBase&) = delete;

  // 1 on success, 0 when the window could not be created.
  virtual int32_t Create();
  // The window-creation handler: builds the engine objects in their order.
  // False fails the creation (the destruction handler then runs on what was made).
  virtual bool OnCreate() = 0;
  // The destruction handler, run while the window still exists.
  virtual void OnDestroy() = 0;
  // The destruction handler runs, the window goes away and the message loop is told to end.
  void DestroyWindow();
  // The player confirmed the quit: the window goes.
  virtual void QuitConfirmed();
  // The quit question's answer; `window` is the main window.
  static uint32_t OnQuitConfirmed(int32_t yes, uintptr_t window);
  // The confirmation screen through the screen manager: its kind (screen 3's
  // variant) and the question.
  void SetConfirmKind(int32_t screen, int32_t kind);
  bool OpenConfirmScreen(const char* text, ConfirmCallback callback, uintptr_t argument);
  bool HasWindow() const;
  bool IsShownNotMinimized() const;

  // The shared messages: activation, size, move, the private messages and
  // the request to come to the top. Each program routes its input first.
  virtual void HandleMessage(const plat::Message& m);

  // Display modes. 1 full screen, 0 window.
  virtual void SetDisplayMode(int32_t mode, int32_t force);
  // The display-change result (0 = success); nothing when the mode is the one
  // applied last (unless force is 1) or before the window is created.
  virtual int32_t ChangeDisplayMode(int32_t full, int32_t force);
  void ShowTaskbar(bool show, bool also_bars);
  void ShowShellBars(bool show);

  // Activation. An activation in full screen ends with the program's
  // child windows put back (RestoreChildWindows).
  void HandleActivation(bool active);
  // A deactivation pauses the media (PauseOrResumeMedia), lets go of the
  // popups' highlights and the cursor and stops the play timer; the
  // activation after it ends the skip unless Ctrl is held and lets
  // FollowShiftKey know that Shift is up unless it is held, then resumes
  // the media once (SORBE's window gives its own).
  virtual void PauseOrResume(bool resume);
  // The media's part of that: the MIDI song and the movie paused with the
  // wave and music lines put back; on the return the lines set again (while
  // active), the song and a paused movie going on, the cursor confinement
  // and the play timer back. A later program's window moves its own lines
  // and players.
  virtual void PauseOrResumeMedia(bool resume);
  // What Shift drives, told that the key is now pressed or let go (the
  // popup menu's filter, a sheet closed after Shift was let go, the
  // activation without it): KOLVEN's read skip held with the key.
  virtual void FollowShiftKey(bool pressed);
  // The program's child windows back where they were when full screen was
  // left for a deactivation (KOLVEN's have none to move).
  virtual void RestoreChildWindows() {}
  bool IsActiveWindow() const;
  void SetDeactivationMinimizes(bool b) { m_deactivationMinimizes = b ? 1 : 0; }
  bool GetDeactivationMinimizes() const { return m_deactivationMinimizes != 0; }
  // A modal dialog of the engine disables the window while it runs.
  void EnableWindow(bool enabled) { m_enabled = enabled; }
  bool IsWindowEnabled() const { return m_enabled; }
  // The skip modes: 0 the menu's message skip, 1 Ctrl pressed, -1 Ctrl
  // released or a skip stop.
  virtual void ToggleSkipMode(int32_t mode) = 0;

  // --- The keys and the left release (app/input_routing.cpp) ---------------
  // As KOLVEN's and MASTOV's windows take them, where their forms differ
  // through the hooks below. While a system screen is open they go to the
  // top screen (the keys only while the program is active). Otherwise: Enter
  // presses the button at the window's middle (the press handler takes it
  // only while the button is held) and its release is a release at
  // (-1, -1); Shift and Ctrl start their skips; Escape and Space hide or
  // show the message windows; the arrows go to the message windows and the
  // click areas; Page Up and Home open the backlog on release. A release of
  // the button goes to the message windows and, when it counts (an area
  // selected, Enter's stand-in, or a point in the picture), ends a
  // click-area wait or runs the click handler; unless it was Enter's, the
  // area under the point becomes the selection.
  virtual void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags);
  virtual void OnLButtonUp(uint32_t flags, plat::Point point);
  // The program's press of the left button (client point).
  virtual void OnLButtonDown(uint32_t flags, plat::Point point) = 0;
  // Command 2002: the message windows hidden when one is shown, else shown.
  virtual void OnHideWindows() = 0;
  // A key-up ends a running skip when clicks cancel skips, unless the
  // program keeps the skip running (KeepsSkipRunning).
  void StopSkipOnKeyUp();
  // True while a click made through the popup menu is to leave a running
  // skip alone (PELIM's keep-skip byte); never by default.
  virtual bool KeepsSkipRunning() const { return false; }
  // The capture is held for the whole screen, so a release off the 640 x
  // 480 client area still counts for the message windows; never by default.
  virtual bool HoldsFullScreenCapture() const { return false; }
  // The backlog opener: the backlog screen under the program's conditions.
  virtual void OpenBacklog() = 0;
  // Page Up and Home: the backlog opener.
  virtual void OnKeyOpenHistory(uint32_t key);
  // The menu check: the program's popup menu is open; Shift then leaves the
  // message windows as they are.
  virtual bool IsPopupMenuOpen() const { return m_popupMenuOpen != 0; }
  // 0..3: read-text skip on (2) + skipping (1); `apply` also shows it in the
  // program's menu.
  int32_t UpdateSkipMenuState(bool apply);
  // Back to the title: the running waits, sounds, movie, animation and
  // message windows end and the scenario "TITLE" starts.
  void GoToTitle() override;
  // The help file from the second data folder, when the desktop can show it.
  void OpenHelp();
  // The filter of the engine's menus and dialogs: an Enter already held when
  // one opens does nothing, Tab closes the popup menu, Ctrl keeps its skip
  // going in the popup menu and Shift is told to FollowShiftKey there. True
  // consumes the message.
  bool FilterModalInput(plat::Message& m, plat::ui::Modal& top);
  // A menu or dialog starts its loop (counts as a message the filter passes).
  void ModalLoopStarted();

  // Window events.
  void OnActivateApp(bool active);
  void OnActivate(bool active);
  // A return from minimised or inactive enters full screen again (the child
  // windows restored) and resumes the media (ResumeMedia).
  void OnSize(bool minimized);
  virtual void OnMove(int32_t x, int32_t y);
  // The shared private messages: the thread priority, the stream's stop and
  // the movie's events.
  virtual void OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam);
  // Paints `area` (null: no update rectangle): the open screen's copy, else the layers.
  virtual void OnPaint(const plat::Rect* area);
  void PaintLayers(const plat::Rect* area);
  // The popups' overlay windows and an engine modal drawn again over the
  // game's picture repainted in `area`.
  void PaintOverlays(const plat::Rect& area);

  bool SetMainThreadPriority(int32_t level);
  // The save file's path as the data names it: the first data folder and the
  // program's save file name (CP932).
  std::string GetSaveFilePath() const;
  // Where the system save file is opened and made: the program's save file
  // in the first data folder, as the writers take it (a link there refused).
  std::filesystem::path SaveFileWritePath() const;
  uint32_t SaveSlotSize(bool all) const;
  void Reactivate(int32_t mode) override;
  int32_t GetMessageWindowsState() override;
  // The script's cursor confinement (client coordinates), none to free it.
  void SetCursorClip(const std::optional<plat::Rect>& area);

  // Idle ticks. The frame update gets the whole 17 ms periods since the
  // frame base with the time; KOLVEN's needs only the time.
  virtual void FrameUpdate(uint32_t frames, uint32_t now) { FrameTick(now); }
  virtual void FrameTick(uint32_t now);
  virtual bool StepAnimation(uint32_t now);
  virtual void SlowTick(uint32_t now) = 0;
  // The voice on channel 32 has ended: its state, the voice wait, the voice
  // state; true then.
  virtual bool CheckVoiceEnd();
  void UpdateWaitCursor();
  void FinishScriptInstruction();
  // When the slow update and the script next have something to do with no
  // input or message meanwhile, in ms from `now` (see kIdleEveryCall); nothing
  // is due while the window is hidden or minimised.
  virtual uint32_t IdleDue(uint32_t now) = 0;
  // The pointer check would let go of something: the pointer is outside the
  // client area (as of the last look at the devices) with a mouse button
  // byte or a key of the down or up set still set.
  bool PointerCheckHasWork() const;
  // The frame ticks (every 17 ms) have work of their own: a program whose
  // windows and animations step on the ticks alone answers true while they
  // may, so the idle loop wakes for each tick instead of for every call.
  virtual bool WantsFrameTicks() const { return false; }
  // Of such a window: how many of the coming frame ticks would only count
  // down (0: the next one has work), so the loop may sleep through them; the
  // tick it then wakes for gives FrameUpdate all the frames slept.
  virtual uint32_t IdleFrameTicks() { return 0; }
  bool IsActive() const { return m_active != 0; }

  // What the panels ask through MainWindowHost: a mouse button (0 left,
  // 1 right, 2 middle) held; a menu command handled as if chosen.
  bool IsButtonHeld(int32_t button) const;
  void SendCommand(uint32_t command);

  // IScreenManagerHost
  // The click's end of a sound or movie wait comes with the main window's
  // input handling; until then the joystick's release ends nothing.
  void ClearScriptInputState() override;
  void ScreenStackOverflow() override;
  // The message windows take the pointer (through the layer manager).
  void SetMessageWindowsPointer(const plat::Point* point) override;
  ISoundManager* SoundChannels() override { return sound(); }
  // The save file's slot thumbnails (black for unused slots).
  void ReadSlotThumbnails(CSurface& strip) override;
  // The options screen's side (app/main_window_screens.cpp).
  void SwitchDisplayMode(int32_t full) override;
  bool ReadHeaderSettings(HeaderSettings& out) override;
  void WriteHeaderSettings(const HeaderSettings& in) override;
  void SetScriptVariable(int32_t index, int32_t value) override;
  bool UsesUserTextSpeed() override;
  void SetMessageWindowTextSpeed(int32_t window, int32_t delay) override;
  bool IsSkipping(bool strict) override;
  uint8_t GetReadSkipFlags() override;
  void EndMessageSkip() override;

  // IHostWindow
  int32_t ShowMessage(std::string_view text, uint32_t flags) override;
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override;
  void RepaintRect(const plat::Rect& area) override;
  bool IsModal() const override { return m_modal != 0; }
  bool IsClosing() const override { return m_quitting != 0; }
  int32_t RunModalDialog(plat::ui::Dialog& dialog) override;
  int32_t TrackPopupMenu(plat::ui::Menu& menu, plat::Point at, bool post_command) override;

  // The overlay the engine's dialogs, message boxes and menus are drawn on
  // (null before the window exists).
  plat::ui::UiHost* uiHost() { return m_ui.get(); }
  // A message taken while an engine modal runs: its input goes to the
  // modal, the rest (activation, private messages) is handled as usual.
  void HandleModalMessage(const plat::Message& m);

  // IScriptHost
  bool IsButtonDown() const override { return m_buttonDown[0] != 0; }
  bool IsKeyDown() const override { return m_enterHeld != 0; }
  uint32_t JoystickButtons() override;
  void ClearInputBytes() override;
  bool TakeQuickPress() override { return std::exchange(m_quickPress, 0) != 0; }
  bool IsSystemScreenOpen() override;
  void CommitScreens() override;
  bool IsMidiFading() override;
  bool IsMidiDeviceOpen() override;
  void SetRightButtonActive(bool on) override { m_rightButtonActive = on ? 1 : 0; }
  bool IsRightButtonActive() const override { return m_rightButtonActive != 0; }
  void SetBacklogAllowed(bool on) override { m_backlogAllowed = on ? 1 : 0; }
  bool IsBacklogAllowed() const override { return m_backlogAllowed != 0; }
  // The program's text popups take the value (none in the base).
  void SetTextPopupValue(uint8_t value) override {}
  void SetScreenVariant(int32_t n, int32_t value) override;
  void SetScreenString(int32_t n, int32_t i, const std::string& text) override;
  void RunSlowTick(uint32_t now) override { SlowTick(now); }
  bool IsQuitting() override { return m_quitting != 0; }
  void HoldRightButton() override {
    m_savedRightButton = m_rightButtonActive;
    m_rightButtonActive = 0;
  }
  void SetColorFadeRunning(bool running) override { m_fadeThreadRunning = running ? 1 : 0; }
  void SetMusicStopPending() override { m_musicStopPending = 1; }
  void SetMenuEnable(MenuEnable item, bool on) override;
  // Steps aside while the program runs (hidden in a window, modal in full
  // screen, the sound paused), waits for it in a message loop and comes back.
  int32_t RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  // RunProgram's mixer step in full screen: the levels kept before the
  // program runs and given back after it (KOLVEN: lines 0 and 1 read and set
  // again). A later program's window gives its own.
  struct ProgramMixerLevels {
    std::array<uint8_t, 3> volumes{};
    std::array<bool, 3> kept{};
  };
  virtual void KeepMixerLevels(ProgramMixerLevels& levels);
  virtual void RestoreMixerLevels(const ProgramMixerLevels& levels);
  // The later programs' form: the saved levels (the mute states) of the
  // first `lines` lines (TRENK2 and SORBE 3, DORVA 2; at most 3) kept,
  // given back, and line 0 at full level.
  void KeepSavedLevels(ProgramMixerLevels& levels, int32_t lines = 3);
  void RestoreSavedLevels(const ProgramMixerLevels& levels);
  void OpenWithDesktop(const std::string& target) override;
  uint32_t NativeWindowId() override;
  bool ReopenArchiveSet(ArchiveKind kind, std::string_view base) override;
  void BringToTop() override;
  // A screen image for the program's export (none in the base).
  void RequestScreenImage(const ScreenImageRequest& request) override {}
  IDataSet* ArchiveSetOf(ArchiveKind kind) override { return archives(kind); }
  // `set` with the entry `name` open (a ".WAV" name looked up by the
  // program's rule), or null; without `quiet` the set reports a missing entry.
  IDataSet* FindSoundFile(IDataSet* set, std::string_view name, bool quiet);

  // ISoundHost
  void SetChannelState(int32_t channel, uint8_t state) override;
  bool IsReactivated() override { return m_reactivated != 0; }
  void ClearReactivated() override { m_reactivated = 0; }
  bool IsSettingsSheetOpen() override { return m_inSettingsSheet != 0; }

  // The engine objects (null while they do not exist).
  IScriptContext* script() { return m_script.get(); }
  ILayerManager* layers() { return m_layers.get(); }
  ISoundManager* sound() { return m_sound ? m_sound->manager() : nullptr; }
  // A click that ends a media wait: the voice the script waits for and a
  // waited effect stop, and the instruction finishes.
  void CancelMediaWait() override;
  IScreenManager* screens() { return m_screens.get(); }
  // The program's MIDI player (none in the base).
  virtual IMidiPlayer* midi() { return nullptr; }
  IMoviePlayer* movie() { return m_movie.get(); }
  IMixerVolume* mixer() { return m_mixer.get(); }
  CCursorSet* cursors() { return m_cursorSet.get(); }
  // The program's archive set of a kind (the base has the image archive).
  virtual IArchiveSet* archives(ArchiveKind kind);
  IImageArchive* imageArchive() { return m_imageArchive.get(); }
  ISaveFile* saveFile() { return m_saveFile.get(); }
  CClickAreas* clickAreas() { return m_clickAreas.get(); }

  uint8_t m_created = 0;
  uint8_t m_destroying = 0;
  uint8_t m_displayMode = 255;
  uint8_t m_deactivationMinimizes = 1;
  std::vector<uint32_t> m_shellBars;
  std::array<uint8_t, 3> m_buttonDown{};
  uint8_t m_enterHeld = 0;
  uint8_t m_quickPress = 0;  // a click or Enter press ended since the input bytes were cleared
  uint8_t m_quitting = 0;
  std::optional<plat::Rect> m_cursorClip;
  uint8_t m_modal = 0;
  uint8_t m_rightButtonActive = 0;
  uint8_t m_inSettingsSheet = 0;
  // The backlog byte and the menus' load and save bytes start at the
  // program's values (its profile).
  uint8_t m_backlogAllowed = 0;
  uint8_t m_popupMenuOpen = 0;
  std::array<uint8_t, 13> m_menuEnables{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
  uint8_t m_keyClick = 0;
  uint8_t m_cancelKey = 0;
  uint8_t m_reactivated = 0;
  // The program was paused (deactivated) at least once since its start.
  uint8_t m_wasPaused = 0;
  // Written by a colour-fade worker; destruction waits until it is clear.
  std::atomic<uint8_t> m_fadeThreadRunning{0};
  uint8_t m_savedRightButton = 0;
  uint8_t m_musicStopPending = 0;
  std::array<int32_t, 2> m_lastMovePoint{-1, -1};
  uint8_t m_keyNavStarted = 0;
  uint8_t m_active = 1;
  uint8_t m_screenCursorDone = 1;
  uint8_t m_activationPending = 1;
  uint8_t m_windowActive = 0;
  uint8_t m_minimized = 0;
  uint8_t m_sized = 0;
  uint8_t m_mediaResumed = 0;
  // The Enter sequence inside the engine's menus and dialogs: bit 0 Enter
  // was seen up, bit 1 pressed again; 4 the posted press passes.
  uint8_t m_menuEnterState = 0;

 protected:
  // The class library's own part of window creation; false fails it.
  virtual bool BaseCreate() { return true; }
  // What the window makes once it is created and shown (KOLVEN: its popups).
  virtual void CreateWindowObjects() {}
  // The program's objects the script is given besides the shared ones.
  virtual void LinkProgramObjects(ScriptLinks& links) {}
  // The program's windows that remember their places while full screen is
  // left for a deactivation; their highlights go with a pause.
  virtual void RememberPopupPlacements() {}
  virtual void ClearPopupHighlights() {}
  // Shows the skip state (UpdateSkipMenuState) in the program's menu.
  virtual void ApplySkipMenuState(int32_t state) {}
  // --- Where the programs' keys and left release differ (KOLVEN's by default)
  // The busy test: a message window too busy for Ctrl to start the held skip
  // (KOLVEN: one slides in or out).
  virtual bool MessageWindowsBusyForSkip();
  // A key the program takes on release before the others (MASTOV's F3 and
  // F4); true when it was taken.
  virtual bool TakeKeyUp(uint32_t vk) { return false; }
  // A release over the game that no click-area wait takes: the media waits
  // it ends.
  virtual void OnClickHandler() { CancelMediaWait(); }
  struct InputForm {
    // A click-area wait ends with the press (of the button or Enter), not
    // with the release.
    bool area_wait_ends_on_press = false;
    // Enter presses the message windows at the middle even with the button
    // up (their release counts only after their press).
    bool enter_presses_windows = false;
    // A release while the message windows are hidden only shows them.
    bool hidden_release_only_shows = false;
    // The button's hold ends (and its quick press is noted) as a real
    // release comes, before anything sees it; otherwise after the release,
    // for Enter's stand-in too, and not for a screen's.
    bool hold_ends_first = false;
    // The button code a left release gives a click-area wait.
    int32_t area_release_button = 1;
  };
  // The program's form of the keys and the left release (KOLVEN's: none of these).
  virtual InputForm KeyRouting() const { return {}; }
  // Step 10: the image archive set; false (after the message) when it has no archive.
  bool OpenImageArchive();
  // Opens `set` of `kind` over the base name in that kind's data folder.
  bool OpenSetOf(IArchiveSet& set, ArchiveKind kind, const std::string& base);
  // The game folder's path of data folder `n` (the folder itself when it does not resolve).
  std::filesystem::path DataFolderPath(size_t n) const;
  // Puts the window back in place after a size event or a switch.
  void PlaceWindow();
  virtual void ResumeMedia(bool play_again);
  // The movie stops as at its completion: the cursor override cleared, the
  // window active again (topmost in full screen).
  void EndMovie(bool finish_instruction);
  bool FullScreen() const;
  // The mixer line the music volume drives (the program's).
  int32_t MusicLine() const;
  // Runs `run` as a modal of the window: the right button is off, the
  // window modal and disabled meanwhile.
  template <class F>
  int32_t AsModal(F run);
  // Gives the script the objects around it.
  void ConnectScript();
  // Makes the click areas over the objects made so far.
  void CreateClickAreas();
  // The mouse messages to the handlers of the program's window `w`, with
  // the buttons held as of the message in the window system's bits; true
  // when it was one.
  template <class W>
  static bool RouteMouse(W& w, plat::Platform& p, const plat::Message& m);
  void PostCommand(uint32_t command);
  // A click stops the voice the script waits for; true when it was playing.
  bool StopVoiceForClick();
  // The left button no longer held; a hold that ended is a quick press.
  void EndLeftHold();
  // The script is gone (quitting or ended): no menu command acts then.
  bool ScriptGone();

  CEngineApp& app_;
  EngineContext& ctx_;
  std::unique_ptr<EngineFactory> factory_;
  bool m_enabled = true;

  std::unique_ptr<CCursorSet> m_cursorSet;
  std::unique_ptr<IScriptContext> m_script;
  std::unique_ptr<ISoundSystem> m_sound;
  std::unique_ptr<IImageArchive> m_imageArchive;
  std::unique_ptr<ILayerManager> m_layers;
  std::unique_ptr<IMoviePlayer> m_movie;
  std::unique_ptr<IMixerVolume> m_mixer;
  std::unique_ptr<IScreenManager> m_screens;
  std::unique_ptr<PlatformClickAreaInput> m_areaInput;
  std::unique_ptr<CClickAreas> m_clickAreas;
  // The save file stays open for the whole run and outlives the other objects.
  std::unique_ptr<ISaveFile> m_saveFile;

  class ModalLoop;
  std::unique_ptr<ModalLoop> m_uiLoop;
  std::unique_ptr<plat::ui::UiHost> m_ui;
  // The windows' side of this window (in the engine context while it exists).
  std::unique_ptr<MainWindowHost> m_windowHost;
};

template <class W>
bool CMainWndBase::RouteMouse(W& w, plat::Platform& p, const plat::Message& m) {
  using K = plat::MsgKind;
  const plat::Point point{m.x, m.y};
  const uint32_t flags = (p.KeyHeld(plat::kVkLButton) ? 1u : 0u) | (p.KeyHeld(plat::kVkRButton) ? 2u : 0u) |
                         (p.KeyHeld(plat::kVkMButton) ? 0x10u : 0u);
  switch (m.kind) {
    case K::kButtonDown:
      if (m.code == plat::kVkLButton) w.OnLButtonDown(flags, point);
      else if (m.code == plat::kVkRButton) w.OnRButtonDown(flags, point);
      else w.OnMButtonDown(flags, point);
      return true;
    case K::kButtonUp:
      if (m.code == plat::kVkLButton) w.OnLButtonUp(flags, point);
      else if (m.code == plat::kVkRButton) w.OnRButtonUp(flags, point);
      else w.OnMButtonUp(flags, point);
      return true;
    case K::kMouseMove:
      w.OnMouseMove(flags, point);
      return true;
    case K::kWheel:
      w.OnMouseWheel(flags, m.param, point);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
