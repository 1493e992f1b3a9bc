// VANTIS's main frame: SORBE's (games/sorbe/app/main_window.h) with other
// media objects (KOLVEN's MIDI sequencer, no CD-audio player, VANTIS's sound
// manager) and no log window; the anchors of its child windows; its own
// 51-entry message map with KOLVEN's two script-defined popup-menu items;
// its activation's mixer step (line 1 read and kept, line 2 left alone);
// its slow step making the sound manager again after a movie; and its text
// popups' host (Ctrl the one key that passes waits, nothing for a log).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "games/sorbe/app/main_window.h"

namespace vantis {

class CEngineApp;
class CScriptContext;
class CWindowAnchors;

// The movie window's mode notice (its stop ends the movie's wait).
constexpr uint32_t kMsgMciWndNotifyMode = 0x4C8;

class CMainWnd : public sorbe::CMainWnd {
 public:
  static constexpr size_t kMessageRoutes = 51;
  static const std::array<MessageRoute, kMessageRoutes>& VantisMessageMap();
  std::span<const MessageRoute> Routes() const override { return VantisMessageMap(); }

  CMainWnd(CEngineApp& app, std::unique_ptr<sorbe::SorbeFactory> factory);
  ~CMainWnd() override;

  // Full screen left, the media stopped (channel 33 and the sequencer
  // first), mixer lines 0 and 1 given back.
  void OnDestroy() override;
  // The child windows disabled and the updates off around the box.
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override;

  void OnCommand(uint32_t command) override;
  // SORBE's, with the script's return point remembered for the menu's
  // script items before the menu opens.
  void OnRButtonDown(uint32_t flags, plat::Point point) override;
  // The MCI notice is answered at once (the sequencer plays on its own
  // timer); the movie window's events become its mode notices, which go to
  // OnMciWndNotifyMode.
  void OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) override;
  // Only the stop (525) from the open movie window's id ends the movie and
  // its wait; other modes and other ids change nothing. Answers 0.
  int32_t OnMciWndNotifyMode(uintptr_t id, intptr_t mode);
  // No log window: nothing opens one.
  void OnWheelOpenHistory(int32_t) override {}
  void OnKeyOpenHistory(uint32_t) override {}
  void OpenBacklog() override {}
  // SORBE's, then each window (5 down to 0) placed by its anchor when shown.
  void OnHideWindows() override;
  // SORBE's; request 0 switching skipping on also stops a playing voice.
  void ToggleSkipMode(int32_t mode) override;
  // A text window exists and the script skips or Ctrl is down.
  bool IsAnyTextWindowSkipping() override;
  // The script's skip cancelled by a click (CancelSkipOnClick); whether it
  // was skipping.
  bool CancelSkip();
  // The sound-restore step (no movie playing: the sound system started
  // again, line 0 at full level, the script linked to the new manager),
  // then SORBE's slow step.
  void SlowTick(uint32_t now) override;
  // For a movie: the sound manager shut down and dropped from the sound
  // system, and the script's links to it cleared.
  void DropSoundManager() override;
  // After the children are put back, the item window stands on its anchor.
  void SetDisplayMode(int32_t mode, int32_t force) override;
  void RestoreChildWindows() override;
  void OnMove(int32_t x, int32_t y) override;
  // Op 211 and the popup return: the return point remembered, the items
  // updated, the menu tracked at (320, 200).
  void ShowScriptPopupMenu();
  // Op 229, the menu's LOAD and SAVE, the way back to the title: SORBE's,
  // with VANTIS's media stopped where a game is left.
  int32_t ShowSaveLoadSheet(int32_t mode) override;
  void OpenLoadSaveSheet(int32_t kinds, int32_t which, int32_t page) override;
  void GoToTitle() override;

  CScriptContext* vantisScript();
  CWindowAnchors* anchors() const { return m_anchors.get(); }

 protected:
  bool MakeCdAudio() override { return true; }
  // KOLVEN's two questions, no refusal without a device (No ends it).
  bool CreateProgramSoundSystem() override { return CreateSoundSystem(); }
  bool TestsMusicArchiveFile() const override { return false; }
  std::unique_ptr<sorbe::ITextPopupHost> MakeTextPopupHost() override;
  std::unique_ptr<engine::CLogWnd> MakeLogWindow() override { return nullptr; }
  void ResumeMixerAndMedia(bool play_again) override;
  // Op 9's mixer step is KOLVEN's (lines 0 and 1 read and set again).
  void KeepMixerLevels(ProgramMixerLevels& levels) override { engine::CMainWndBase::KeepMixerLevels(levels); }
  void RestoreMixerLevels(const ProgramMixerLevels& levels) override {
    engine::CMainWndBase::RestoreMixerLevels(levels);
  }
  void LinkProgramObjects(engine::ScriptLinks& links) override;
  std::unique_ptr<sorbe::CVNQPSData> MakeDataSheet() override;
  std::unique_ptr<engine::CSystemSettingsPage> MakeSettingsPage(const engine::SheetObjects& base) override;
  // Where a game is left (a load, the title): a movie stopped and closed,
  // the sequencer stopped and its song cleared, channel 33 stopped.
  void StopRunningMedia();
  // The script's links to the channels set to the manager there is now
  // (none while a movie plays).
  void RelinkSound();

  std::unique_ptr<CWindowAnchors> m_anchors;
};

}  // namespace vantis
