// DORVA's input steps: the right button only opens the popup menu, Tab
// opens it at (320, 200), the auto-mode command shows its cursor and
// check, and the load and save commands queue the script's own menus
// without ending the wait that runs.
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "games/dorva/app/main_window.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screens/popup_menu.h"
#include "windows/cursor_set.h"

namespace dorva {

namespace {

using engine::kCmdAutoMode;
using engine::kCmdLoad;
using engine::kCmdSave;

}  // namespace

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (m_historyOpen) return;
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  if (m_rightButtonActive && !m_popupMenuOpen) ShowMenuAt(point);
  m_buttonDown[1] = 1;
}

engine::CPopupMenu* CMainWnd::PrepareMenu() {
  engine::CPopupMenu* menu = LoadPopupMenu();
  if (!menu) return nullptr;
  // The menu is made anew each time: the auto-mode item's check follows
  // the mode as it stands.
  menu->popup()->Check(engine::kCmdAutoMode, m_script && m_script->IsAutoMode());
  return menu;
}

void CMainWnd::ShowMenuAt(plat::Point point) {
  engine::CPopupMenu* menu = PrepareMenu();
  if (!menu) return;
  m_lastMenuAt = point;
  TrackWithGroupHidden(*menu, point);
}

void CMainWnd::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (vk != plat::kVkTab || m_historyOpen) {
    trenk2::CMainWnd::OnKeyDown(vk, repeat, flags);
    return;
  }
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
  // A right press at the menu's fixed place, wherever the cursor is.
  plat::Message m{plat::MsgKind::kButtonDown, plat::kVkRButton};
  m.x = kKeyboardMenuAt.x;
  m.y = kKeyboardMenuAt.y;
  ctx_.platform->queue().Post(m);
}

void CMainWnd::OnCommand(uint32_t command) {
  switch (command) {
    case kCmdAutoMode: {
      if (TransitionRunning() || ScriptGone() || !m_script) return;
      const bool on = !m_script->IsAutoMode();
      m_script->SetAutoMode(on ? 1 : 0);
      if (m_cursorSet) m_cursorSet->SetDefaultCursor(on ? kAutoCursor : kPlainCursor);
      if (auto* menu = dynamic_cast<engine::CPopupMenu*>(m_popupMenu.get()); menu && menu->popup())
        menu->popup()->Check(engine::kCmdAutoMode, on);
      return;
    }
    case kCmdLoad:
    case kCmdSave:
      if (TransitionRunning() || ScriptGone()) return;
      if (ctx_.settings.m_scriptedLoadSave) {
        // The script's own menus run once the instruction that waits ends.
        if (m_script) m_script->SetPendingJump(command == kCmdLoad ? "LOADSYS" : "SAVESYS");
      } else {
        OpenLoadSaveSheet(command == kCmdLoad ? 1 : 2, 1, 0);
      }
      return;
    default:
      trenk2::CMainWnd::OnCommand(command);
      return;
  }
}

}  // namespace dorva
