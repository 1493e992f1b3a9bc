/*
 * Builds SORBE's factory and main window and drives the program from its idle step. OnIdle moves
 * the frame in whole 17 ms steps, then runs the slow step and one script step, unless the script
 * has ended, the program is inactive or a child window is busy. The tick bases carry the remainder
 * of one call over to the next.
 */
#include "games/sorbe/app/engine_app.h"

#include "games/sorbe/app/main_window.h"
#include "platform/platform.h"

namespace sorbe {

namespace fs = std::filesystem;

CEngineApp::CEngineApp(engine::EngineContext& ctx, fs::path program_folder, engine::StartOptions options,
                       FactoryMaker make_factory)
    : engine::CEngineApp(ctx, std::move(program_folder), std::move(options)),
      make_factory_(std::move(make_factory)) {}

std::unique_ptr<engine::EngineFactory> CEngineApp::MakeProgramFactory() {
  if (make_factory_) return make_factory_(ctx_);
  return std::make_unique<SorbeFactory>(ctx_);
}

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() {
  std::unique_ptr<SorbeFactory> f = make_factory_ ? make_factory_(ctx_) : std::make_unique<SorbeFactory>(ctx_);
  return std::make_unique<CMainWnd>(*this, std::move(f));
}

CMainWnd* CEngineApp::mainWindow() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

int32_t CEngineApp::OnIdle(int32_t) {
  idle_found_nothing_ = true;
  if (g_scriptEnded) return 0;
  CMainWnd* w = mainWindow();
  if (!w) return 0;
  const uint32_t now = platform_.clock().Now();
  if (!w->IsAppActive()) {
    // Whole periods are dropped and the phase kept: base 950 at time 1000 becomes 984, so no ticks
    // pile up while inactive.
    m_frameBase = now - (now - m_frameBase) % 17;
    m_slowBase = now - (now - m_slowBase) % 50;
    return 1;
  }
  if (w->IsChildWindowBusy()) return 1;
  ctx_.app.m_idleClock = now;
  // Wrap-safe: the time since the base, not the two clock values, is compared.
  if (now - m_frameBase > 17) {
    w->FrameTick((now - m_frameBase) / 17, now);
    m_frameBase = now - (now - m_frameBase) % 17;
  }
  w->SlowTick(now);
  RunScriptStep(*w, now);
  return 1;
}

}  // namespace sorbe
