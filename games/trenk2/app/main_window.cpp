#include "games/trenk2/app/main_window.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/script/script_context.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "sound/cd_audio_player.h"
#include "windows/cursor_set.h"

namespace trenk2 {

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<Trenk2Factory> factory)
    : engine::CMainWnd(app, factory ? std::move(factory) : std::make_unique<Trenk2Factory>(app.ctx())) {
  // Accelerator table 166 is the shared key table; the menu switches of
  // items 6 to 18 start as KOLVEN's do: all on but items 11 and 18.
  m_menuEnables = {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
}

// The shared creation steps with TRENK2's system save file, its popups
// linked to this window.
bool CMainWnd::OnCreate() { return CreateInSteps(); }

void CMainWnd::MakeProgramObjects() { ConnectPopups(); }

bool CMainWnd::OpenSaveFile() {
  m_createLog.push_back("save file");
  if (!(m_saveFile = factory_->CreateSaveFile())) return false;
  m_saveFile->Open(SaveFileWritePath());
  return true;
}

void CMainWnd::OnDestroy() {
  ChangeDisplayMode(0, 0);
  if (m_script) m_script->WritePersistentData();
  StopForDestroy();
  if (m_cdAudio) m_cdAudio->Close();
  RestoreAllMixerLines();
  // The colour fade runs on the main thread: there is no worker to wait for.
}

void CMainWnd::PauseOrResumeMedia(bool resume) {
  if (!resume) {
    PauseWindowMedia();
    return;
  }
  ResumeMedia(false);
  if (m_movie && m_movie->State() == 2) m_movie->Resume();
}

void CMainWnd::ResumeMedia(bool play_again) {
  m_mediaResumed = 1;
  ResumeWindowMedia(play_again);
}

void CMainWnd::OnPaint(const plat::Rect* area) {
  // No system screens to show instead: the layer manager composes (the
  // screen, the scroll view's viewport and the message windows; during a
  // transition the screen alone), then what stays over it.
  PaintLayers(area);
  PaintOverlays(area ? *area : plat::kScreenRect);
}

bool CMainWnd::IsScrollViewRunning() {
  return m_layers && m_layers->IsScrollViewSetUp() && (m_layers->IsMode(1) || m_layers->IsMode(2));
}

bool CMainWnd::StepAnimation(uint32_t now) {
  if (!IsShownNotMinimized() || !m_layers) return false;
  if (m_layers->IsGsfPlaying()) return m_layers->RunGsf(now);
  if (!IsScrollViewRunning()) return false;
  m_layers->UpdateScrollAndShake(now);
  return true;
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  if (m_cdAudio) {
    m_cdAudio->UpdateFade(now);
    // A music stop waits for the CD as for a song or a stream: the device
    // closes, and KOLVEN's update below then ends the wait.
    if (m_musicStopPending == 1 && !m_fadeThreadRunning.load() && m_script &&
        m_script->GetMusicKind() == CScriptContext::kMusicCd && m_cdAudio->IsPlaying())
      m_cdAudio->Close();
  }
  // The layers' scroll and shake, the sound manager's fades, the channels'
  // ends, the waits they end, the music stop and (while active) the
  // message windows' typing: KOLVEN's update.
  engine::CMainWnd::SlowTick(now);
}

uint32_t CMainWnd::IdleDue(uint32_t now) {
  if (!IsShownNotMinimized()) return engine::kIdleNothingDue;
  if (m_cdAudio && m_cdAudio->IsFading()) return engine::kIdleEveryCall;
  return engine::CMainWnd::IdleDue(now);
}

}  // namespace trenk2
