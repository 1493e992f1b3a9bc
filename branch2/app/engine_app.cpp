#include "branch2/app/engine_app.h"

#include <optional>
#include <system_error>

#include "branch2/app/main_window.h"
#include "engine/engine_context.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "storage/archive_set.h"

namespace branch2 {

namespace fs = std::filesystem;

CEngineApp::CEngineApp(engine::EngineContext& ctx, fs::path program_folder, engine::StartOptions options)
    : engine::CEngineApp(ctx, std::move(program_folder), std::move(options)), m_frameTimer(ctx.platform->clock()) {}

CEngineApp::~CEngineApp() {
  // The window goes while the frame timer it uses is still there.
  main_wnd_.reset();
}

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() { return std::make_unique<CMainWnd>(*this); }

CMainWnd* CEngineApp::mainWindow() { return static_cast<CMainWnd*>(main_wnd_.get()); }

int32_t CEngineApp::InitInstance() {
  // Relative names of the game's files start from the game folder.
  std::error_code ec;
  fs::current_path(ctx_.app.m_programFolder, ec);
  return engine::CEngineApp::InitInstance();
}

int32_t CEngineApp::ReadConfig() {
  engine::EngineSettings& s = ctx_.settings;
  engine::AppState& a = ctx_.app;
  LoadSetupFile();
  a.m_registryKeyPath = engine::CStringBuffer();
  ReadIconHelpTitle();
  s.m_bgmType = (ReadBgmType() & 4) ? 4 : 2;
  a.m_startScenarioName = ctx_.profile.start_scenario;
  for (std::string& f : a.m_dataFolders) f = ".\\";
  a.m_archiveNames = {"ISF", "GGD", "", "WMSC", "SE", "VOICE", "DATA"};
  PlaceWindowCentred();
  SetDefaultSettings();
  ReadUserSetup();
  // Voice data is a file or a folder "VOICE" in data folder 1.
  std::optional<fs::path> first = engine::ResolveDataFolder(0);
  if (!first || !plat::ResolveInFolder(*first, "VOICE")) {
    a.m_dataFolders[3] = a.m_dataFolders[0];
    s.m_voiceOn = 0;
    a.m_voiceAvailable = 0;
  }
  return 1;
}

int32_t CEngineApp::ExitInstance() {
  int32_t r = engine::CEngineApp::ExitInstance();
  m_frameTimer.Stop();
  return r;
}

int32_t CEngineApp::OnIdle(int32_t) {
  idle_found_nothing_ = true;
  if (g_scriptEnded) return 0;
  engine::CMainWndBase* w = main_wnd_.get();
  if (!w || !w->IsActive()) return 0;
  ClearReleasedSkipKeys(*w);
  m_frameTimer.Update();
  const uint32_t now = m_frameTimer.Now();
  // The panels and message windows count on the same time.
  ctx_.app.m_idleClock = now;
  ctx_.app.m_pausedTime = 0;
  IdleCadence cadence = BeginIdleCadence(*w, now);
  RunScriptStep(*w, now);
  EndIdleCadence(cadence, now);
  return 1;
}

}  // namespace branch2
