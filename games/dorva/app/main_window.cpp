#include "games/dorva/app/main_window.h"

#include "engine/engine_context.h"
#include "games/dorva/app/click_areas.h"
#include "games/dorva/app/engine_app.h"
#include "games/dorva/screens/name_entry_dialog.h"
#include "games/dorva/script/name_entry.h"
#include "games/dorva/script/script_context.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"

namespace dorva {

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory)
    : trenk2::CMainWnd(app, factory ? std::move(factory) : std::make_unique<DorvaFactory>(app.ctx())) {}

CMainWnd::~CMainWnd() = default;

CScriptContext* CMainWnd::dorvaScript() { return dynamic_cast<CScriptContext*>(m_script.get()); }

// TRENK2's creation plays no CD here and keeps no system save file: the
// container is opened by each reader and writer only, so a run that
// writes nothing leaves no file behind.
bool CMainWnd::MakeCdAudio() { return true; }

bool CMainWnd::OpenSaveFile() { return true; }

void CMainWnd::MakeProgramObjects() {
  trenk2::CMainWnd::MakeProgramObjects();
  // The name entry (op 176) runs its dialogs modally on this window.
  m_nameEntry = std::make_unique<CNameEntryRunner>(this, ctx_.language);
  // DORVA's context and PELIM's (over SORBE's) both take it as a name-entry link.
  if (auto* link = dynamic_cast<CNameEntryLink*>(m_script.get())) link->SetNameEntry(m_nameEntry.get());
  // DORVA's click areas, which the script's connection then links.
  MakeClickAreas();
}

void CMainWnd::MakeClickAreas() {
  m_areaInput = std::make_unique<engine::PlatformClickAreaInput>(
      *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  m_clickAreas = std::make_unique<CClickAreas>(*m_areaInput);
}

void CMainWnd::OnClose() { CloseWithoutQuestion(); }

}  // namespace dorva
