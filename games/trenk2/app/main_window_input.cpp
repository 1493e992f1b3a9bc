// TRENK2's own steps of the main window's input: the right button (hide
// the windows, or the popup menu at the point with display group 3 put
// aside), the keys (Tab as a right click at the cursor, Enter's press as a
// left release at the centre, Shift's auto mode), and the menu commands
// TRENK2 guards (the load and save commands, the hide command, the quit and
// title prompts) while a transition runs or the script has stopped.
#include <algorithm>

#include "app/click_areas.h"
#include "app/kolven_popup_menu.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "games/trenk2/windows/message_window_set.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screens/popup_menu.h"

namespace trenk2 {

namespace {

constexpr uint32_t kCmdHideWindows = 2002;
using engine::kCmdAutoMode;
using engine::kCmdBackToTitle;
using engine::kCmdLoad;
using engine::kCmdQuit;
using engine::kCmdSave;
constexpr const char* kTitleQuestion = "タイトルに戻ります。よろしいですか？";
constexpr const char* kQuitQuestion = "ゲームを終了します。よろしいですか？";

}  // namespace

bool CMainWnd::TransitionRunning() {
  auto* layers = dynamic_cast<engine::CLayerManager*>(m_layers.get());
  return layers && layers->m_transitionRunning != 0;
}

void CMainWnd::RightButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  CMessageWindowSet* set = windowSet();
  // Hidden windows come back by the same click that hid them.
  const int32_t state = GetMessageWindowsState();
  const bool on_window = state == 2 || (set && state == 1 && set->HitTestPoint(point.x, point.y) == 2);
  if (on_window && ctx_.settings.m_rightClickEnabled) {
    PostCommand(kCmdHideWindows);
  } else if (m_rightButtonActive && !m_popupMenuOpen) {
    ShowPopupMenu(point);
  }
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollClick();
  m_buttonDown[1] = 1;
}

void CMainWnd::UpdatePopupMenuItems() {
  if (auto* menu = dynamic_cast<engine::CPopupMenu*>(m_popupMenu.get()))
    menu->Update(engine::KolvenPopupMenu::StateOf(*this));
}

engine::CPopupMenu* CMainWnd::LoadPopupMenu() {
  auto* menu = dynamic_cast<engine::CPopupMenu*>(m_popupMenu.get());
  if (!menu || !uiHost() || !menu->Load(engine::CPopupMenu::kMenuId) || !menu->popup()) return nullptr;
  if (m_script) m_script->RememberPopupReturn();
  UpdatePopupMenuItems();
  return menu;
}

void CMainWnd::TrackWithGroupHidden(engine::CPopupMenu& menu, plat::Point point) {
  auto* layers = dynamic_cast<CLayerManager*>(m_layers.get());
  if (layers) layers->HideLayerGroups(kMenuHiddenGroup, true);
  RepaintRect(plat::kScreenRect);
  const uint8_t backlog = m_backlogAllowed;
  m_backlogAllowed = 0;
  m_popupMenuOpen = 1;
  TrackPopupMenu(*menu.popup(), point, true);
  // The end of the tracked menu is what clears the open byte.
  m_popupMenuOpen = 0;
  m_backlogAllowed = backlog;
  if (layers) layers->HideLayerGroups(kMenuHiddenGroup, false);
  RepaintRect(plat::kScreenRect);
}

void CMainWnd::ShowPopupMenu(plat::Point point) {
  if (engine::CPopupMenu* menu = LoadPopupMenu()) TrackWithGroupHidden(*menu, point);
}

bool CMainWnd::KeyDownStep(uint32_t vk, uint32_t repeat, uint32_t flags) {
  plat::Platform& p = *ctx_.platform;
  if (vk == plat::kVkTab) {
    if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
    // A right click at the cursor, brought inside the game screen.
    const plat::Point at = p.PointerPos();
    plat::Message m{plat::MsgKind::kButtonDown, plat::kVkRButton};
    m.x = std::clamp(at.x, 0, plat::kScreenWidth - 1);
    m.y = std::clamp(at.y, 0, plat::kScreenHeight - 1);
    p.queue().Post(m);
    return true;
  }
  // At a click-area wait Enter takes the area the keys selected (else the
  // one under the pointer) with button 2, Esc the pointer's with -1.
  engine::CClickAreas* areas = m_clickAreas.get();
  if ((vk == plat::kVkReturn || vk == plat::kVkEscape) && areas && areas->m_areaWaitMode != 0 &&
      GetMessageWindowsState() != 2) {
    if (vk == plat::kVkReturn && !p.AsyncKeyHeld(plat::kVkReturn)) return true;
    if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
    plat::Point at = p.PointerPos();
    const int32_t selected = areas->m_selectedArea;
    if (vk == plat::kVkReturn && areas->m_keyNavStarted && selected >= 0) {
      const plat::Rect& r = areas->m_clickAreas[static_cast<size_t>(selected)].rect;
      at = plat::Point{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    }
    // Its release ends no wait that starts after this one.
    if (vk == plat::kVkReturn) m_enterPressTaken = 1;
    areas->EndClickAreaWait(at.x, at.y, vk == plat::kVkReturn ? 2 : -1);
    return true;
  }
  if (vk == plat::kVkReturn) {
    // A press of the key held now (not one posted while it is up, nor a
    // key held since before) acts at once as a left release at the screen's
    // centre, then goes to the windows as a key (a lit choice is taken).
    if (!p.AsyncKeyHeld(plat::kVkReturn)) return true;
    if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
    m_enterHeld = 1;
    if (GetMessageWindowsState() == 2) return true;
    m_keyClick = 1;
    OnLButtonUp(0, plat::Point{plat::kScreenWidth / 2, plat::kScreenHeight / 2});
    m_keyClick = 0;
    if (m_layers) m_layers->MessageWindowsKeyDown(vk);
    m_enterPressTaken = 1;
    return true;
  }
  if (vk == plat::kVkShift) {
    if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
    FollowShiftKey(true);
    return true;
  }
  return false;
}

void CMainWnd::FollowShiftKey(bool pressed) {
  if (!m_script) return;
  if (!pressed) {
    m_script->SetAutoMode(0);
    return;
  }
  if (!IsScriptBlocked() && !ScriptGone() && !m_script->IsAutoMode()) OnCommand(kCmdAutoMode);
}

bool CMainWnd::AskBlocking(const char* question) {
  const uint8_t blocked = m_scriptBlocked;
  m_scriptBlocked = 1;
  const bool yes = ShowMessage(engine::Sjis(question), plat::kBoxYesNo | plat::kBoxIconQuestion) == plat::kAnswerYes;
  // After No the script goes on: the byte goes back as it was.
  m_scriptBlocked = blocked;
  return yes;
}

void CMainWnd::OnCommand(uint32_t command) {
  // A command the map lacks (the accelerators' entries without an effect) does nothing.
  if (!RouteOf(plat::MsgKind::kCommand, command)) return;
  switch (command) {
    case kCmdLoad:
    case kCmdSave:
    case kCmdHideWindows:
      if (TransitionRunning() || ScriptGone()) return;
      if (command == kCmdHideWindows && IsScriptBlocked()) return;
      break;
    case kCmdQuit:
      if (TransitionRunning() || ScriptGone()) return;
      if (AskBlocking(kQuitQuestion)) {
        plat::Window& w = ctx_.platform->window();
        if (w.Exists()) w.Minimize();
        QuitConfirmed();
      }
      return;
    case kCmdBackToTitle:
      if (TransitionRunning() || ScriptGone()) return;
      if (AskBlocking(kTitleQuestion)) GoToTitle();
      return;
    default:
      break;
  }
  engine::CMainWnd::OnCommand(command);
}

void CMainWnd::GoToTitle() {
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollClick();
  engine::CMainWnd::GoToTitle();
}

}  // namespace trenk2
