// SORBE's main frame and its backlog: the openers, the nested loop that
// runs the open backlog, the input passed on to it and the log commands.
#include "games/sorbe/app/main_window.h"
#include "app/engine_app.h"
#include "engine/engine_context.h"
#include "games/sorbe/popups/log_wnd.h"
#include "platform/keys.h"
#include "windows/cursor_set.h"

namespace sorbe {

// The cast is unchecked, so m_textLog must hold a CLogWnd or be null; callers test for null.
CLogWnd* CMainWnd::backlog() const { return static_cast<CLogWnd*>(m_textLog.get()); }

bool CMainWnd::BacklogHasHistory() const { return backlog() && backlog()->HasHistory(); }

void CMainWnd::RequestLogWindow(int32_t mode) {
  if (IsLogWindowOpen() || !IsRightClickEnabled() || !BacklogHasHistory() ||
      IsClosing() || ScriptGone())
    return;
  ShowLogWindow(mode);
}

// Returns only when the backlog is closed again. The open flag is set before the nested loop
// because the frame's mouse and key handlers, reached through HandleMessage, use it to send input
// to the log instead of the game.
void CMainWnd::ShowLogWindow(int32_t mode) {
  CLogWnd* log = backlog();
  if (!log) return;
  m_logWindowOpen = 1;
  const uint8_t updates = m_updatesEnabled;
  m_updatesEnabled = 0;
  EnableChildWindows(false);
  if (log->Open(mode)) {
    // What the backlog posted to itself waits until the message that posted
    // it has been handled.
    app_.RunModalLoop(
        [this, log](const plat::Message& m) {
          HandleMessage(m);
          log->DispatchPosted();
        },
        [log] {
          log->DispatchPosted();
          // Posted work is done before the question, so a close among it ends the loop in the same
          // pass.
          return !log->IsOpen();
        });
    // The loop can also end with the backlog still open; it is closed here before the child
    // windows are enabled again.
    if (log->IsOpen()) log->OnClose();
  }
  EnableChildWindows(true);
  // The saved value is put back, not 1, so updates that were already off stay off.
  m_updatesEnabled = updates;
  m_logWindowOpen = 0;
}

// An open backlog takes both wheel directions; a closed one is opened by a positive delta only.
void CMainWnd::OnWheelOpenHistory(int32_t delta) {
  if (IsLogWindowOpen()) {
    if (backlog()) backlog()->OnMouseWheel(delta);
    return;
  }
  // Turned away from the player.
  if (delta > 0) RequestLogWindow(0);
}

void CMainWnd::OnKeyOpenHistory(uint32_t key) {
  if (key == plat::kVkUp || key == plat::kVkPrior) RequestLogWindow(0);
  else if (key == plat::kVkHome) RequestLogWindow(1);
}

void CMainWnd::ChooseLogCursor(plat::Point screen) {
  engine::CCursorSet* c = cursors();
  if (!c || !backlog()) return;
  // A hit value below 1 gives the normal cursor back; 1 and above show the backlog's own.
  if (backlog()->HitTest(screen) < 1) c->RestoreCursor();
  else c->ShowCursorNow(CLogWnd::kBacklogCursor);
}

void CMainWnd::PassToLogWindow(const plat::Message& m) {
  CLogWnd* log = backlog();
  if (!log || !log->IsOpen()) return;
  const plat::Point p{m.x, m.y};
  switch (m.kind) {
    case plat::MsgKind::kMouseMove:
      ChooseLogCursor(p);
      log->OnMouseMove(p);
      break;
    case plat::MsgKind::kButtonDown:
      if (m.code == plat::kVkLButton) log->OnLButtonDown(p);
      else if (m.code == plat::kVkRButton) log->OnRButtonDown(p);
      break;
    case plat::MsgKind::kButtonUp:
      // Only the left button's release has a receiver; a right release passed in by OnRButtonUp
      // ends here.
      if (m.code == plat::kVkLButton) log->OnLButtonUp(p);
      break;
    case plat::MsgKind::kKeyUp: log->OnKeyUp(m.code); break;
    default: break;
  }
}

void CMainWnd::ClearLog() {
  if (backlog()) backlog()->Clear();
}

void CMainWnd::SetLogTextColors(uint32_t text, uint32_t shadow) {
  if (backlog()) backlog()->SetTextColors(text, shadow);
}

void CMainWnd::SetLogPageLabel(uint32_t colour, uint32_t shadow, int32_t size, bool half_width, int32_t x,
                               int32_t y) {
  if (backlog()) backlog()->SetPageLabel(colour, shadow, size, half_width, x, y);
}

void CMainWnd::SetLogExtra(uint8_t a, uint16_t b, uint16_t c) {
  if (CLogWnd* log = backlog()) {
    log->m_extraByte = a;
    log->m_extraWord1 = b;
    log->m_extraWord2 = c;
  }
}

}  // namespace sorbe
