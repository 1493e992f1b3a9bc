#include "app/main_window.h"

#include "app/engine_app.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace engine {

CMainWnd::CMainWnd(CEngineApp& app)
    : app_(app), ctx_(app.ctx()), m_screen(static_cast<size_t>(plat::kScreenWidth) * plat::kScreenHeight, 0) {}

CMainWnd::~CMainWnd() {
  if (ctx_.host == this) ctx_.host = nullptr;
}

int32_t CMainWnd::Create() {
  plat::Window& w = ctx_.platform->window();
  const AppState& a = ctx_.app;
  bool full = ctx_.settings.m_fullScreen != 0;
  if (!w.Create(a.m_titleText, full, plat::Point{a.m_windowX, a.m_windowY})) return 0;
  const plat::IconImage& icon = app_.AppIcon();
  w.SetIcon(icon.argb.data(), icon.width, icon.height);
  ctx_.host = this;
  if (!OnCreate()) {
    w.Destroy();
    ctx_.host = nullptr;
    return 0;
  }
  w.Show();
  RepaintRect(plat::kScreenRect);
  return 1;
}

bool CMainWnd::OnCreate() {
  m_created = 1;
  return true;
}

bool CMainWnd::HasWindow() const { return ctx_.platform->window().Exists(); }

bool CMainWnd::IsShownNotMinimized() const {
  const plat::Window& w = ctx_.platform->window();
  return w.Exists() && w.IsVisible() && !w.IsMinimized();
}

void CMainWnd::DestroyWindow() {
  plat::Window& w = ctx_.platform->window();
  if (!w.Exists()) return;
  m_destroying = 1;
  w.Destroy();
  ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kQuit});
}

void CMainWnd::QuitConfirmed() {
  m_quitting = 1;
  DestroyWindow();
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  using K = plat::MsgKind;
  CKeyboardState* kb = ctx_.keyboard;
  switch (m.kind) {
    case K::kKeyDown:
    case K::kSysKeyDown:
      if (kb) kb->KeyDown(m.code);
      break;
    case K::kKeyUp:
    case K::kSysKeyUp:
      if (kb) kb->KeyUp(m.code);
      break;
    case K::kButtonDown:
    case K::kButtonUp: {
      bool down = m.kind == K::kButtonDown;
      int idx = m.code == plat::kVkLButton ? 0 : m.code == plat::kVkRButton ? 1 : 2;
      m_buttonDown[static_cast<size_t>(idx)] = down ? 1 : 0;
      if (kb) down ? kb->KeyDown(m.code) : kb->KeyUp(m.code);
      break;
    }
    case K::kAppDeactivate:
      m_active = 0;
      m_screenCursorDone = 0;
      m_activationPending = 0;
      m_buttonDown = {};
      break;
    case K::kAppActivate:
      m_active = 1;
      m_activationPending = 1;
      break;
    case K::kRaise: {
      plat::Window& w = ctx_.platform->window();
      if (w.IsMinimized()) w.Restore();
      w.Raise();
      break;
    }
    case K::kClose:
      QuitConfirmed();
      break;
    default:
      break;
  }
}

void CMainWnd::FrameTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  if (!ctx_.platform->PointerInClient()) {
    m_buttonDown = {};
    if (ctx_.keyboard) ctx_.keyboard->ClearDownAndUp();
  }
}

bool CMainWnd::StepAnimation(uint32_t now) {
  if (!IsShownNotMinimized() || !layers_) return false;
  return layers_->RunGsf(now);
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  if (layers_) layers_->UpdateScrollAndShake(now);
  if (sound_ && script_) {
    sound_->UpdateFades(now);
    if (!sound_->IsChannelPlaying(33)) script_->SetChannelState(33, 0);
    int32_t waited = script_->GetWaitedSeChannel();
    bool ended = false;
    for (int32_t c = 0; c < 32; ++c) {
      if (sound_->IsChannelPlaying(c)) continue;
      if (script_->GetChannelState(c) == 4) {
        script_->SetChannelState(c, 0);
        ended = true;
        sound_->StopChannel(c, true);
      }
      if (c == waited) {
        script_->ClearWaitedSeChannel();
        waited = -1;
        FinishScriptInstruction();
      }
    }
    if (script_->GetVoiceState()) ended = CheckVoiceEnd();
    if (ended) UpdateWaitCursor();
  }
  if (m_musicStopPending == 1 && !m_fadeThreadRunning && script_) {
    uint8_t kind = script_->GetMusicKind();
    if (kind == 1 && midi_ && midi_->IsPlaying()) {
      midi_->Stop();
    } else if (kind == 2 && sound_ && sound_->IsChannelPlaying(33)) {
      sound_->StopChannel(33, true);
    } else {
      FinishScriptInstruction();
      m_musicStopPending = 0;
      m_rightButtonActive = m_savedRightButton;
    }
  }
  if (m_active) {
    if (!m_screenCursorDone) {
      if (screens_ && screens_->IsAnyScreenOpen()) screens_->RestoreTopScreenCursor();
      m_screenCursorDone = 1;
    }
    if (screens_) screens_->Step(ctx_.app.GameClock());
    if (layers_) layers_->UpdateMessageWindows();
  }
}

bool CMainWnd::CheckVoiceEnd() {
  if (!sound_ || !script_ || sound_->IsChannelPlaying(32)) return false;
  script_->SetChannelState(32, 1);
  if (script_->GetVoiceState() == 2) FinishScriptInstruction();
  script_->SetVoiceState(0);
  return true;
}

void CMainWnd::UpdateWaitCursor() {
  if (!cursors_) return;
  if (layers_ && layers_->IsMessageWindowWaitingForClick()) cursors_->SetOverrideCursor(0);
  else cursors_->ClearOverrideCursor();
}

void CMainWnd::FinishScriptInstruction() {
  if (script_) script_->EndWait();
}

int32_t CMainWnd::ShowMessage(std::string_view text, uint32_t flags) {
  return ShowMessageWithCaption(text, ctx_.app.m_titleText, flags);
}

int32_t CMainWnd::ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) {
  uint8_t right = m_rightButtonActive;
  uint8_t modal = m_modal;
  m_rightButtonActive = 0;
  m_modal = 1;
  int32_t r = ctx_.platform->ShowMessageBox(text, caption, flags);
  m_modal = modal;
  m_rightButtonActive = right;
  return r;
}

void CMainWnd::RepaintRect(const plat::Rect& area) {
  if (area.Empty()) return;
  ctx_.platform->window().Present(m_screen.data(), plat::kScreenWidth, area);
}

}  // namespace engine
