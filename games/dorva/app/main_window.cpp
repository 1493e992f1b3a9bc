#include "games/dorva/app/main_window.h"

#include "engine/engine_context.h"
#include "games/dorva/app/click_areas.h"
#include "games/dorva/app/engine_app.h"
#include "games/dorva/screens/name_entry_dialog.h"
#include "games/dorva/script/script_context.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"

namespace dorva {

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<trenk2::Trenk2Factory> factory)
    : trenk2::CMainWnd(app, factory ? std::move(factory) : std::make_unique<DorvaFactory>(app.ctx())) {}

CMainWnd::~CMainWnd() = default;

CScriptContext* CMainWnd::dorvaScript() { return dynamic_cast<CScriptContext*>(m_script.get()); }

bool CMainWnd::OnCreate() {
  plat::Window& w = ctx_.platform->window();
  auto step = [this](const char* name) { m_createLog.push_back(name); };
  // 1. The class library's own creation.
  step("window");
  if (!BaseCreate()) return false;
  m_created = 1;
  // 2. The movie player, the MIDI player, the mixer and the sound system:
  // DORVA plays no CD.
  step("objects");
  if (!(m_movie = factory_->CreateMoviePlayer(w))) return false;
  if (!(m_midi = factory_->CreateMidiPlayer())) return false;
  if (!(m_mixer = factory_->CreateMixer())) return false;
  // 3. The sound system's questions, as TRENK2's.
  step("sound system");
  if (!CreateSoundSystem()) return false;
  if (engine::ISoundManager* sm = sound()) sm->SetEffectMute(ctx_.settings.m_effectsOn == 0);
  // 4. The wave line at full level.
  step("mixer");
  m_mixer->SetVolume(0, 255);
  InstallWindowHost();
  // 5. The layer manager.
  step("layer manager");
  if (!(m_layers = factory_->CreateLayerManager()) || !m_layers->Init()) return false;
  // 6. The graphics set, required; the other sets each when it opens.
  step("image set");
  if (!OpenImageArchive()) return false;
  step("data sets");
  OpenArchiveSet(m_midiArchives, engine::kArchiveMidi);
  OpenArchiveSet(m_musicArchives, engine::kArchiveMusic);
  OpenArchiveSet(m_effectArchives, engine::kArchiveEffect);
  OpenArchiveSet(m_voiceArchives, engine::kArchiveVoice);
  OpenArchiveSet(m_dataArchives, engine::kArchiveData);
  // 7. In full screen the window is shown.
  step("shown");
  if (FullScreen()) w.Show();
  // 8. No system save file: the container is opened by each reader and
  // writer only, so a run that writes nothing leaves no file behind.
  // 9. The script context over the container (refused without its
  // scenario), the cursor set with its default shape, the popup menu.
  step("script context");
  if (!(m_script = factory_->CreateScriptContext()) || !m_script->HasCodeBlock()) return false;
  // The name entry (op 176) runs its dialogs modally on this window.
  m_nameEntry = std::make_unique<CNameEntryRunner>(this, ctx_.language);
  if (CScriptContext* s = dorvaScript()) s->SetNameEntry(m_nameEntry.get());
  m_layers->Connect(engine::LayerLinks{m_imageArchive.get(), m_dataArchives.get(), nullptr, m_script.get()});
  step("cursor set");
  if (!(m_cursorSet = factory_->CreateCursorSet(w, m_dataArchives.get()))) return false;
  m_cursorSet->SetDefaultCursor(-2);
  step("popup menu");
  if (!(m_popupMenu = factory_->CreatePopupMenu())) return false;
  if ((m_screenExport = factory_->CreateScreenImageExport()))
    m_screenExport->ConnectData(m_layers.get(), m_imageArchive.get());
  // DORVA's click areas, which the script's connection then links.
  MakeClickAreas();
  ConnectScript();
  step("created");
  return true;
}

void CMainWnd::MakeClickAreas() {
  m_areaInput = std::make_unique<engine::PlatformClickAreaInput>(
      *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  m_clickAreas = std::make_unique<CClickAreas>(*m_areaInput);
}

void CMainWnd::OnClose() { CloseWithoutQuestion(); }

}  // namespace dorva
