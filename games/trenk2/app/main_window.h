// TRENK2's main window: KOLVEN's (app/main_window.h) with a CD-audio player
// among its objects, without engine-drawn screens or panel sound, its own
// creation in nine steps and destruction, its activation (skip and auto
// mode kept only while their keys are held; the media paused and resumed
// with the mixer lines 0-2) and the CD player's messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "games/trenk2/app/trenk2_factory.h"

namespace engine {
class CCdAudioPlayer;
}

namespace trenk2 {

class CEngineApp;

class CMainWnd : public engine::CMainWnd {
 public:
  // The CD drive of the start (the default device) and the tracks it plays.
  static constexpr int32_t kCdDrive = -1;
  static constexpr int32_t kFirstTrack = 2;
  static constexpr int32_t kLastTrack = 17;
  static constexpr int32_t kClickAreaRecords = 64;
  static constexpr int32_t kItemRecords = 64;

  CMainWnd(CEngineApp& app, std::unique_ptr<Trenk2Factory> factory);
  ~CMainWnd() override;

  // The creation in its nine steps; false refuses the window.
  bool OnCreate() override;
  // Full screen left, the persistent data written, the media stopped, the
  // mixer lines 0-2 given back.
  void OnDestroy() override;

  // Activation: skip ends unless Ctrl is held, auto mode unless Shift is;
  // the media resume once (ResumeMedia). Deactivation: the MIDI and CD
  // players and the movie pause, mixer lines 0-2 go back to their saved
  // levels, the cursor is released.
  void PauseOrResume(bool resume) override;
  // Line 0 at 255 and lines 1 and 2 at the music volume (while active), the
  // MIDI and CD players resumed, the movie (played again when asked), the
  // cursor clip and the play timer.
  void ResumeMedia(bool play_again) override;

  // The scroll step in the frame animation's place while the scroll view runs.
  bool StepAnimation(uint32_t now) override;
  bool IsScrollViewRunning();
  void SlowTick(uint32_t now) override;
  uint32_t IdleDue(uint32_t now) override;
  // The CD device's notice and the end of its fade-out.
  void OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) override;

  engine::CCdAudioPlayer* cdAudio() { return m_cdAudio.get(); }
  int32_t clickAreaRecordCount() const { return static_cast<int32_t>(m_clickAreaRecords.size()); }
  int32_t itemRecordCount() const { return static_cast<int32_t>(m_itemRecords.size()); }
  bool AllRecordsEmpty() const;

  // What the creation did, step by step (tests read it).
  std::vector<std::string> m_createLog;

 protected:
  // The arrow keys' neighbours of a click area (op 136) and the click
  // items, all empty at construction.
  struct ClickAreaRecord {
    uint8_t neighbours[8]{};
    uint8_t valid = 0;
  };
  struct ItemRecord {
    int32_t value = 0;
    uint8_t used = 0;
  };
  std::vector<ClickAreaRecord> m_clickAreaRecords;
  std::vector<ItemRecord> m_itemRecords;
  std::unique_ptr<engine::CCdAudioPlayer> m_cdAudio;
};

}  // namespace trenk2
