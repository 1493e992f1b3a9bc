/*
 * Sets up the sorbe application for vantis: unless the caller brings its own factory maker, one
 * that makes a VantisFactory is handed to the base class. The program and the main window each get
 * a separate factory from it.
 */
#include "games/vantis/app/engine_app.h"

#include "games/vantis/app/main_window.h"

namespace vantis {

namespace {

std::unique_ptr<sorbe::SorbeFactory> MakeVantisFactory(engine::EngineContext& ctx) {
  return std::make_unique<VantisFactory>(ctx);
}

}  // namespace

CEngineApp::CEngineApp(engine::EngineContext& ctx, std::filesystem::path program_folder, engine::StartOptions options,
                       FactoryMaker make_factory)
    : sorbe::CEngineApp(ctx, std::move(program_folder), std::move(options),
                        make_factory ? std::move(make_factory) : FactoryMaker(&MakeVantisFactory)) {}

std::unique_ptr<engine::EngineFactory> CEngineApp::MakeProgramFactory() { return make_factory_(ctx_); }

std::unique_ptr<engine::CMainWndBase> CEngineApp::MakeMainWindow() {
  return std::make_unique<CMainWnd>(*this, make_factory_(ctx_));
}

// Null before the main window exists or when it is of another type.
CMainWnd* CEngineApp::vantisWindow() { return dynamic_cast<CMainWnd*>(main_wnd_.get()); }

}  // namespace vantis
