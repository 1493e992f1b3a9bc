#include "games/pelim/app/main_window.h"

#include "engine/engine_context.h"
#include "games/dorva/screens/name_entry_dialog.h"
#include "games/pelim/app/engine_app.h"
#include "games/pelim/script/script_context.h"
#include "platform/platform.h"

namespace pelim {

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory)
    : dorva::CMainWnd(app, factory ? std::move(factory) : std::make_unique<PelimFactory>(app.ctx())) {}

CMainWnd::~CMainWnd() = default;

CScriptContext* CMainWnd::pelimScript() { return dynamic_cast<CScriptContext*>(m_script.get()); }

bool CMainWnd::OnCreate() {
  plat::Window& w = ctx_.platform->window();
  auto step = [this](const char* name) { m_createLog.push_back(name); };
  // 1. The class library's own creation.
  step("window");
  if (!BaseCreate()) return false;
  m_created = 1;
  // 2. The movie player, KOLVEN's MIDI sequencer, the CD player and the mixer.
  step("objects");
  if (!CreatePlayers([this] { return MakeDefaultCdAudio(); })) return false;
  // 3. The sound system's questions in KOLVEN's words (No refuses the
  // window); the wave line at full level.
  step("sound system");
  if (!CreateSoundSystem()) return false;
  step("mixer");
  AfterSoundSystem();
  // 4. TRENK2's layer manager with PELIM's windows, the graphics set
  // (required) and the other sets.
  step("layer manager");
  if (!CreateLayersAndSets()) return false;
  // 5. The streamed-music archive file tested once; full screen shows the window.
  step("music file");
  m_musicArchiveFound = MusicArchiveFileFound() ? 1 : 0;
  if (FullScreen()) w.Show();
  // 6. PELIM's interpreter over the container (refused without its
  // scenario block) with the name entry of op 176.
  step("script context");
  if (!CreateScript()) return false;
  m_nameEntry = std::make_unique<dorva::CNameEntryRunner>(this, ctx_.language);
  if (CScriptContext* s = pelimScript()) s->SetNameEntry(m_nameEntry.get());
  // 7. The cursor set, the popup menu, TRENK2's popups and DORVA's click areas.
  step("cursor set");
  if (!LinkLayersCursorAndMenu()) return false;
  ConnectPopups();
  MakeClickAreas();
  ConnectScript();
  // The script plays its CD tracks (music kind 4) on the window's player.
  if (auto* script = dynamic_cast<engine::ScriptContextBase*>(m_script.get())) script->SetCdAudio(m_cdAudio.get());
  step("created");
  return true;
}

}  // namespace pelim
