/*
 * Supplies TRENK2's window and factory to the shared application and drives its idle loop. An
 * active pass clears released skip keys, begins the cadence, runs the script step and ends the
 * cadence on a fresh clock reading; an inactive pass only advances the tick bases.
 */
#include "games/trenk2/app/engine_app.h"

#include "games/trenk2/app/main_window.h"
#include "platform/platform.h"

namespace trenk2 {

namespace fs = std::filesystem;

CEngineApp::CEngineApp(engine::EngineContext& ctx, fs::path program_folder, engine::StartOptions options,
                       FactoryMaker make_factory)
    : engine::CEngineApp(ctx, std::move(program_folder), std::move(options)),
      make_factory_(std::move(make_factory)) {}

std::unique_ptr<Trenk2Factory> CEngineApp::NewFactory() {
  if (make_factory_) return make_factory_(ctx_);
  return std::make_unique<Trenk2Factory>(ctx_);
}

std::unique_ptr<engine::EngineFactory> CEngineApp::MakeProgramFactory() { return NewFactory(); }

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() {
  return std::make_unique<CMainWnd>(*this, NewFactory());
}

CMainWnd* CEngineApp::trenk2Window() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

bool CEngineApp::AlternatesIdleSteps(engine::CMainWndBase& w) {
  if (engine::CEngineApp::AlternatesIdleSteps(w)) return true;
  // A window of another class casts to null, so the shared answer of false stands.
  auto* own = dynamic_cast<CMainWnd*>(&w);
  return own && own->IsScrollViewRunning();
}

void CEngineApp::FollowInactiveTime(uint32_t now) {
  // Each base moves by whole periods, which keeps the remainder: base 100 at now 140 becomes 134,
  // two 17 ms frames on with 6 ms still elapsed.
  m_frameBase = now - (now - m_frameBase) % 17;
  m_slowBase = now - (now - m_slowBase) % 50;
}

int32_t CEngineApp::OnIdle(int32_t) {
  idle_found_nothing_ = true;
  if (g_scriptEnded) return 0;
  engine::CMainWndBase* w = main_wnd_.get();
  if (!w) return 0;
  plat::Clock& clock = platform_.clock();
  if (!w->IsActive()) {
    FollowInactiveTime(clock.Now());
    return 1;
  }
  ctx_.app.m_idleClock = clock.Now();
  ClearReleasedSkipKeys(*w);
  const uint32_t now = clock.Now();
  IdleCadence cadence = BeginIdleCadence(*w, now);
  RunScriptStep(*w, now);
  EndIdleCadence(cadence, clock.Now());
  return 1;
}

}  // namespace trenk2
