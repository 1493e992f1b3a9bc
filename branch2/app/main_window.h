// MASTOV's main window: the shared main window's services (host window,
// script host, sound host, screen host, painting, message boxes through the
// modal overlay, private messages, the modal loop) with MASTOV's own
// creation of the engine objects, destruction, slow update, activation and
// window-mode switch. Its objects come from MastovFactory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window_base.h"
#include "branch2/app/cd_audio_service.h"
#include "branch2/app/mastov_factory.h"
#include "branch2/app/screens_game.h"
#include "branch2/media/image_archive.h"
#include "branch2/media/layer_manager.h"
#include "branch2/storage/archive_set.h"
#include "branch2/windows/button_window.h"
#include "branch2/windows/layer_panel_surfaces.h"
#include "branch2/windows/message_window_set.h"

namespace branch2 {

class CEngineApp;

class CMainWnd : public engine::CMainWndBase, public IScreenWindow {
 public:
  // The window-mode switch.
  static constexpr uint32_t kCmdWindowMode = 32804;

  // A null factory means MASTOV's.
  explicit CMainWnd(CEngineApp& app, std::unique_ptr<MastovFactory> factory = nullptr);
  // Deletes the engine objects in MASTOV's order.
  ~CMainWnd() override;

  // The creation in its fourteen steps; false (the creation's -1) ends the
  // start, with the message of the step that failed.
  bool OnCreate() override;
  // The window's destruction handler.
  void OnDestroy() override;
  void HandleMessage(const plat::Message& m) override;
  // The slow update in MASTOV's order.
  void SlowTick(uint32_t now) override;
  uint32_t IdleDue(uint32_t now) override;

  // Command 32804: window mode and desktop full screen in turn; nothing once
  // the quit is confirmed or the script has ended.
  void SwitchWindowMode();
  // "MASTOV.SAV" in data folder 1, at most n - 1 characters (CP932).
  std::string GetSaveFilePath(size_t n) const;
  // A save slot's size: 21000 + the flag bytes + 4 x the variables; the
  // whole file's (60 slots) with `whole_file`.
  uint32_t GetSlotSize(bool whole_file) const;
  // Levels 0-4 give the priorities -2 .. 2.
  bool SetThreadPriority(int32_t level);
  // A message box with the title as caption; meanwhile the in-message-box
  // byte is 1 and game input is off, both restored afterwards.
  int32_t ShowMessage(std::string_view text, uint32_t flags) override;
  // Invalidates and repaints at once the rectangle (null: the whole client).
  void Repaint(const plat::Rect* area, bool erase);
  bool IsForeground() const { return IsActiveWindow(); }
  void SetGameInputActive(bool on) { m_gameInputActive = on ? 1 : 0; }
  // The game-input-active byte is the script's right-button switch.
  // The mixer step around an external program in full screen: the saved
  // levels of lines 0, 1 and 2 kept, made the saved levels again and
  // applied afterwards (line 2 with all its controls), then line 0 at 255.
  void KeepMixerLevels(ProgramMixerLevels& levels) override;
  void RestoreMixerLevels(const ProgramMixerLevels& levels) override;
  void SetRightButtonActive(bool on) override {
    engine::CMainWndBase::SetRightButtonActive(on);
    SetGameInputActive(on);
  }

  // --- Input (branch2/app/main_window_input.cpp) ---------------------------
  // The keys, buttons, wheel, commands and close requests; false for the
  // messages the shared handling takes.
  bool RouteMastovInput(const plat::Message& m);
  // The keys and the left release are the base's, in MASTOV's form
  // (KeyRouting and the hooks below).
  // The press ends a click-area wait (a keyboard selection, Enter's stand-in
  // or a point in the picture), then goes to the message windows.
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  void OnRButtonDown(uint32_t flags, plat::Point point);
  void OnRButtonUp(uint32_t flags, plat::Point point);
  void OnMButtonDown(uint32_t flags, plat::Point point);
  void OnMButtonUp(uint32_t flags, plat::Point point);
  void OnMouseMove(uint32_t flags, plat::Point point);
  void OnMouseWheel(uint32_t flags, int32_t delta, plat::Point point);
  // "ゲームを終了しますか？" on the confirmation screen in mode (3, 1) while
  // no movie plays; else (or when it cannot open) the quit is confirmed and
  // the window closes.
  void OnClose();
  void OnMastovCommand(uint32_t command);
  // Command 2002: the message windows slide out (state 1) or in.
  void OnHideWindows() override;
  // The skip operation: 0 a message skip, 1 the held skip, -1 its end.
  void ToggleSkipMode(int32_t n) override;
  // Ends the voice, sound-effect and movie waits a click ends; the voice
  // plays on.
  void OnClickHandler() override;
  // Page Up, Home, the wheel and 32812: the backlog while window 0 is busy.
  void OpenBacklog() override;
  // Back to the title (the options screen asks): the cancel request, the
  // frame animation, the effects 0-31, the cursor override, a playing movie
  // and the click-area wait ended; window 0 closed with an empty text
  // shown; the script restarted at "TITLE".
  void GoToTitle() override;

  // --- Quick save, quick load, the thumbnail strip (branch2/app/quick_save.cpp)
  // The quick slot (50-59) to save into: the first without a record, else
  // the one saved longest ago (to the millisecond; the first of equal
  // ones). To load from: the used one saved last (the first of equal
  // ones), -1 when none is used.
  int32_t FindQuickSlot(bool for_saving);
  // F3 released: while quick save is allowed, the movie player is there and
  // plays nothing and no confirmation is open, "SE001" plays; without the
  // header's quick switch the confirmation shows its notice first, whose
  // yes saves (a notice that cannot open counts as yes at once). True when
  // it saved now.
  bool QuickSave();
  // F4 released: while quick load is allowed, the script's quick-load switch
  // is on, a quick slot is used, no movie plays and no confirmation is open;
  // "SE001", the confirmation as for the save (a refusal arms the script's
  // input), then quick save and load disallowed and the newest quick slot
  // loaded, the screens committed. True when it loaded.
  bool QuickLoad();
  // The screen manager's 96 x 4320 strip of the 60 slots' thumbnails, all
  // of it or one slot.
  void LoadThumbnailSheet();
  void ReloadThumbnail(int32_t slot);
  CAlphaSurface* thumbnailStrip() { return m_screenManager ? m_screenManager->ThumbnailStrip() : nullptr; }
  // MASTOV's screen manager (null before it is made).
  CScreenManager* screenManager() { return m_screenManager; }

  // IScreenWindow: the quick slots and permissions as the title screen and
  // the confirmation use them, the strip read from the save file.
  bool HasQuickSave() override { return FindQuickSlot(false) >= 0; }
  bool QuickWithoutConfirm() override;
  bool LoadNewestQuickSave() override { return QuickLoadNow(); }
  engine::ConfirmCallback QuickLoadAnswer(uintptr_t* argument) override;
  void ClearQuickPermissions() override;
  void ReadThumbnails(CAlphaSurface& strip) override;
  uint32_t m_quickSaves = 0;
  uint32_t m_quickLoads = 0;

  // The second branch's data sets (null before they are made).
  CPlainSet* musicSet() { return m_musicSet.get(); }
  CPlainSet* effectSet() { return m_effectSet.get(); }
  CPlainSet* voiceSet() { return m_voiceSet.get(); }
  CPlainSet* dataSet() { return m_dataSet.get(); }
  ICdAudioService* cdAudio() { return m_cdAudio.get(); }
  engine::CClickAreas* clickAreas() { return m_clickAreas.get(); }
  // The second branch's layer manager (null when the factory made another).
  CLayerManager* layerManager() { return dynamic_cast<CLayerManager*>(m_layers.get()); }
  // The second branch's image loader over the image set "GGD".
  CImageArchive* images() { return m_images.get(); }
  // The holder of the one message window (null before it is made).
  CMessageWindowSet* messageWindows() { return m_messageWindows.get(); }

  // IScriptHost: the sets by kind, sounds from the second branch's sets
  // (looked up quietly, whatever the caller asks: the commands report a
  // missing sound with their own messages).
  engine::IDataSet* ArchiveSetOf(engine::ArchiveKind kind) override;
  // Op 240: the set of the kind (images, effects, voices, music, other
  // data) built again in place over `base` with its folder, cache and
  // access hint, the streamed music's file closed first. False when it then
  // holds no source.
  bool ReopenArchiveSet(engine::ArchiveKind kind, std::string_view base) override;
  engine::IDataSet* FindSeFile(std::string_view name, bool quiet) override;
  engine::IDataSet* FindVoiceFile(std::string_view name, bool quiet) override;
  engine::IDataSet* FindBgmFile(std::string_view name, bool quiet) override;
  std::unique_ptr<engine::IEntryStream> OpenBgmStreamFile(std::string_view name) override;

  // What creation and destruction did, in order (the steps by name).
  std::vector<std::string> m_lifeLog;
  uint8_t m_inMessageBox = 0;
  uint8_t m_gameInputActive = 0;
  uint8_t m_displaySwitch = 1;

 protected:
  // The keys' and the left release's form: a click-area wait ends with the
  // press, Enter presses the message windows, a release over hidden
  // windows only shows them, the hold ends as a real release comes; Ctrl's
  // held skip waits while a window is busy; F3 and F4 are the quick save
  // and load.
  InputForm KeyRouting() const override { return InputForm{true, true, true, true}; }
  bool MessageWindowsBusyForSkip() override;
  bool TakeKeyUp(uint32_t vk) override;
  // MASTOV's window has no popups; its button window (made with the
  // message windows) never gets a window of its own.
  void CreateWindowObjects() override;
  // The script's message-window commands reach the holder itself, its
  // popup commands the button window.
  void LinkProgramObjects(engine::ScriptLinks& links) override;
  // The holder and the panels' surfaces over the layer manager, given to
  // the layer manager (nothing without the second branch's layers).
  bool CreateMessageWindows();
  // The holder let go by the layer manager, then deleted.
  void DeleteMessageWindows();
  // Step 4: the sound system and its two questions; false when the answer is No.
  bool CreateMastovSoundSystem();
  // The set of `kind` over its base name, in its data folder with its cache
  // and access hint.
  std::unique_ptr<CPlainSet> MakeSet(engine::ArchiveKind kind);
  // `set` built again over `base` in the place of `kind`; false (and the
  // set empty) when it cannot be built.
  bool BuildSet(CArchiveSet& set, engine::ArchiveKind kind, std::string_view base);
  // The window's set of `kind` (null for the scenarios, the context's own).
  CArchiveSet* SetOf(engine::ArchiveKind kind);

  CEngineApp& mastov_app_;
  MastovFactory* mastov_;
  std::unique_ptr<ICdAudioService> m_cdAudio;
  std::unique_ptr<CPlainSet> m_musicSet;
  std::unique_ptr<CPlainSet> m_effectSet;
  std::unique_ptr<CPlainSet> m_voiceSet;
  std::unique_ptr<CPlainSet> m_dataSet;
  // The screens' sounds (Ctx().windows.sound) over the sound system and the
  // "SE" and "VOICE" sets.
  std::unique_ptr<engine::IPanelSound> m_panelSound;
  std::unique_ptr<CImageArchive> m_images;
  std::unique_ptr<CButtonWindowHolder> m_buttonWindow;  // loads through m_images
  std::unique_ptr<CLayerPanelSurfaces> m_panelSurfaces;
  std::unique_ptr<CMessageWindowSet> m_messageWindows;
  CScreenManager* m_screenManager = nullptr;  // held by m_screens
  CMainWndScreensGame m_screensGame{*this};

 private:
  // "SE001", then, without the header's quick switch, the confirmation
  // screen in mode (3, kind) with the text: true when it opened (its
  // answer calls `answer`); false when the action is to run at once.
  bool AskFirst(int32_t kind, const char* utf8, engine::ConfirmCallback answer);
  bool QuickSaveNow();
  bool QuickLoadNow();
  static uint32_t OnQuickSaveConfirmed(int32_t yes, uintptr_t window);
  static uint32_t OnQuickLoadConfirmed(int32_t yes, uintptr_t window);
};

}  // namespace branch2
