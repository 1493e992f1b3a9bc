// The main window's side of the message windows' history view: when it may
// open, what opening and closing do around it (the history byte, hidden
// windows shown, the right click held, the windows' updates and the script
// stopped) and the input it takes while open.
#include "engine/engine_context.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/windows/message_window_set.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"

namespace trenk2 {

CMessageWindowSet* CMainWnd::windowSet() {
  auto* layers = dynamic_cast<engine::CLayerManager*>(m_layers.get());
  return layers ? dynamic_cast<CMessageWindowSet*>(layers->message_windows()) : nullptr;
}

bool CMainWnd::OpenHistory(int32_t page) {
  CMessageWindowSet* set = windowSet();
  if (!set || m_historyOpen || set->HistoryWindow() >= 0 || !m_backlogAllowed || ScriptGone()) return false;
  auto* layers = dynamic_cast<engine::CLayerManager*>(m_layers.get());
  if (layers && layers->m_transitionRunning) return false;
  if (!set->HasLogHistory()) return false;
  // The window that shows the current text, window 0 before any.
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  int32_t window = script ? script->CurrentTextWindow() : -1;
  if (window < 0 || window >= CMessageWindowSet::kWindows) window = 0;
  if (set->HoldsChoice(window)) return false;
  CMessageWindow* w = set->GetWindow(window);
  // More than one message page, and the window to show them.
  if (!w || !w->m_open || w->LayoutHistory() < 2) return false;
  const bool hidden = set->WindowsState() == 2;
  m_historyOpen = 1;
  if (hidden) set->HideAll(false);
  // The main window's right-click state is held while the view is open.
  m_historySavedRightClick = m_rightButtonActive;
  m_rightButtonActive = 0;
  if (!set->OpenHistory(window, page)) {
    // No half-open view: everything goes back as it was.
    m_rightButtonActive = m_historySavedRightClick;
    if (hidden) set->HideAll(true);
    m_historyOpen = 0;
    return false;
  }
  m_historyHidWindows = hidden ? 1 : 0;
  return true;
}

void CMainWnd::CloseHistory() {
  if (!m_historyOpen) return;
  CMessageWindowSet* set = windowSet();
  if (set) set->CloseHistory();
  m_rightButtonActive = m_historySavedRightClick;
  if (set && m_historyHidWindows) set->HideAll(true);
  m_historyHidWindows = 0;
  m_historyOpen = 0;
}

void CMainWnd::OnWheelOpenHistory(int32_t delta) {
  if (m_historyOpen) {
    CMessageWindowSet* set = windowSet();
    if (!set || !set->HistoryWheel(delta)) CloseHistory();
    return;
  }
  // Turned away from the player.
  if (delta > 0) OpenHistory(-1);
}

void CMainWnd::OnKeyOpenHistory(uint32_t key) {
  if (key == plat::kVkPrior) OpenHistory(-1);
  else if (key == plat::kVkHome) OpenHistory(0);
}

void CMainWnd::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!m_historyOpen) {
    if (!KeyDownStep(vk, repeat, flags)) engine::CMainWnd::OnKeyDown(vk, repeat, flags);
    return;
  }
  CMessageWindowSet* set = windowSet();
  m_historySwallowKeyUp = 1;
  if (!set || !set->HistoryKey(vk)) CloseHistory();
}

bool CMainWnd::TakeKeyUp(uint32_t vk) {
  if (vk == plat::kVkReturn && m_enterPressTaken) {
    // The press did the release's work: only the key's hold ends.
    m_enterPressTaken = 0;
    if (m_enterHeld) m_quickPress = 1;
    m_enterHeld = 0;
    StopSkipOnKeyUp();
    return true;
  }
  if (!m_historyOpen && !m_historySwallowKeyUp) return false;
  if (!m_historyOpen) m_historySwallowKeyUp = 0;
  return true;
}

void CMainWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  if (!m_historyOpen) {
    engine::CMainWnd::OnLButtonDown(flags, point);
    return;
  }
  // A click on the window or on the screen closes the view; its release
  // goes no further.
  CMessageWindowSet* set = windowSet();
  m_historySwallowLeftUp = 1;
  if (!set || set->HitTestPoint(point.x, point.y) >= 1) CloseHistory();
}

void CMainWnd::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (m_historyOpen || m_historySwallowLeftUp) {
    if (!m_historyOpen) m_historySwallowLeftUp = 0;
    return;
  }
  engine::CMainWnd::OnLButtonUp(flags, point);
}

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (m_historyOpen) return;
  RightButtonDown(flags, point);
}

void CMainWnd::OnMouseMove(uint32_t flags, plat::Point point) {
  if (m_historyOpen) return;
  engine::CMainWnd::OnMouseMove(flags, point);
}

}  // namespace trenk2
