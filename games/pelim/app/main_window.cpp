/*
 * Builds the window over PELIM's factory unless the caller supplies one, and gives typed access to
 * its script.
 */
#include "games/pelim/app/main_window.h"

#include "engine/engine_context.h"
#include "games/pelim/app/engine_app.h"
#include "games/pelim/script/script_context.h"
#include "platform/platform.h"

namespace pelim {

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory)
    : dorva::CMainWnd(app, factory ? std::move(factory) : std::make_unique<PelimFactory>(app.ctx())) {}

CMainWnd::~CMainWnd() = default;

// Null when there is no script or it is of another type, so callers must check.
CScriptContext* CMainWnd::pelimScript() { return dynamic_cast<CScriptContext*>(m_script.get()); }

}  // namespace pelim
