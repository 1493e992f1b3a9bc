/*
 * Supplies the default factory type at construction, then gives each main window a factory from
 * NewFactory().
 */
#include "games/dorva/app/engine_app.h"

#include "games/dorva/app/main_window.h"

namespace dorva {

CEngineApp::CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder,
                       engine::StartOptions options, FactoryMaker make_factory)
    : trenk2::CEngineApp(ctx, std::move(program_folder), std::move(options),
                         MakerOr<DorvaFactory>(std::move(make_factory))) {}

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() {
  return std::make_unique<CMainWnd>(*this, NewFactory());
}

// The cast also gives null when the main window is of another class, so callers must check.
CMainWnd* CEngineApp::dorvaWindow() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

}  // namespace dorva
