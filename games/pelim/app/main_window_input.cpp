// PELIM's right press and left release: the popup menu of the right press
// records whether a skip was in force (the keep-skip byte), which keeps
// the key routine from ending it until the next left release.
#include "app/click_areas.h"
#include "app/frame_input.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "games/pelim/app/main_window.h"
#include "platform/keys.h"
#include "popups/vnq_wnd.h"
#include "screens/popup_menu.h"

namespace pelim {

namespace {

// The wait state of a choice taking input (op 24): a release leaves it be.
constexpr int32_t kChoiceWait = 24;
// The running mode of the shake.
constexpr uint8_t kShakeMode = 3;

}  // namespace

void CMainWnd::EndPopupDrags() {
  if (auto* item = dynamic_cast<engine::CVNQWnd*>(m_itemPopup.get())) item->EndDrag(false);
  for (const std::unique_ptr<engine::IPopupWindow>& p : m_textPopups)
    if (auto* text = dynamic_cast<engine::CVNQWnd*>(p.get())) text->EndDrag(false);
}

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  if (m_historyOpen) return;
  if (!m_scriptBlocked) {
    EndPopupDrags();
    ShowKeepSkipMenu(point);
  }
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollClick();
  m_buttonDown[1] = 1;
}

void CMainWnd::ShowKeepSkipMenu(plat::Point point) {
  engine::CPopupMenu* menu = PrepareMenu();
  if (!menu) return;
  // A running shake stands still while the menu is up.
  const bool shake = m_layers && m_layers->IsMode(kShakeMode);
  if (shake) {
    m_layers->SuspendMode(kShakeMode, true);
    RepaintRect(plat::kScreenRect);
  }
  m_keepSkip = 0;
  RepaintRect(plat::kScreenRect);
  if (engine::KeepsSkipThroughMenu(m_script.get())) m_keepSkip = 1;
  const uint8_t right_click = m_backlogAllowed;
  m_backlogAllowed = 0;
  m_popupMenuOpen = 1;
  m_lastMenuAt = point;
  TrackPopupMenu(*menu->popup(), point, true);
  m_backlogAllowed = right_click;
  if (shake) m_layers->SuspendMode(kShakeMode, false);
}

void CMainWnd::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkLButton);
  if (m_historyOpen || m_historySwallowLeftUp) {
    if (!m_historyOpen) m_historySwallowLeftUp = 0;
    return;
  }
  if (m_layers) m_layers->MessageWindowsLButtonUp(flags, point.x, point.y);
  m_keepSkip = 0;
  RepaintRect(plat::kScreenRect);
  m_popupMenuOpen = 0;
  engine::CClickAreas* areas = m_clickAreas.get();
  const bool area_wait = areas && areas->m_areaWaitMode != 0;
  const bool capture = HoldsFullScreenCapture();
  if ((areas && areas->m_selectedArea >= 0) || capture || plat::kScreenRect.Contains(point)) {
    if (area_wait)
      areas->EndClickAreaWait(point.x, point.y, 1);
    else if (!(m_script && m_script->GetWaitState() == kChoiceWait))
      OnClickHandler();
  }
  if (!area_wait && !capture && areas) {
    areas->m_keyNavStarted = 0;
    areas->m_selectedArea = static_cast<int8_t>(areas->HitTest(point.x, point.y));
  }
  EndLeftHold();
}

}  // namespace pelim
