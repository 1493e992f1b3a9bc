/*
 * Starts as DORVA's application object does, but with PELIM's factory as the default maker and
 * PELIM's main window.
 */
#include "games/pelim/app/engine_app.h"

#include "games/pelim/app/main_window.h"

namespace pelim {

CEngineApp::CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder,
                       engine::StartOptions options, FactoryMaker make_factory)
    : dorva::CEngineApp(ctx, std::move(program_folder), std::move(options),
                        MakerOr<PelimFactory>(std::move(make_factory))) {}

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() {
  return std::make_unique<CMainWnd>(*this, NewFactory());
}

// Also null when main_wnd_ holds a window of another type.
CMainWnd* CEngineApp::pelimWindow() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

}  // namespace pelim
