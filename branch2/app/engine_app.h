// MASTOV's application object: the shared start-up, message loop and exit
// with MASTOV's setup file, display check (no MIDI question), frame timer
// and idle step.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/engine_app.h"
#include "branch2/script/frame_timer.h"

namespace branch2 {

class CMainWnd;

class CEngineApp : public engine::CEngineApp {
 public:
  CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options = {});
  ~CEngineApp() override;

  // The program folder becomes the current directory, then the shared
  // start-up in its order.
  int32_t InitInstance() override;
  // 0 while the script has ended or the program is inactive. Otherwise the
  // skip keys, the frame timer, the shared cadences on its time, and while
  // the window is shown and not minimised one resumption and at most one
  // instruction; 1.
  int32_t OnIdle(int32_t count) override;
  int32_t ExitInstance() override;
  // "MASTOV.SUF": "ICON", "HELP", "TITLE", "BGMTYPE" (bit 2: CD audio, else
  // streamed music); no folder names, no "KEY"; "UserSetup"; without voice
  // data in data folder 1 the voice switch is off.
  int32_t ReadConfig() override;
  // MASTOV asks nothing about its devices before the window.
  int32_t CheckDevices() override { return 1; }
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override;
  // MASTOV's main window (null while there is none).
  CMainWnd* mainWindow();
  uint32_t IdleNow() override { return m_frameTimer.Now(); }

  CFrameTimer& frameTimer() { return m_frameTimer; }
  // The CD drive handed to the CD-audio player (-1: the first).
  int32_t m_cdDrive = -1;

 protected:
  CFrameTimer m_frameTimer;
};

}  // namespace branch2
