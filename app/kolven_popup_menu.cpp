/*
 * Takes a snapshot of the settings, held keys, window flags and script state, prepares the menu
 * from it and shows the menu at a fixed point. Show drives the run and StateOf supplies the
 * snapshot. A window without a script leaves the skip and auto fields at their defaults.
 */
#include "app/kolven_popup_menu.h"

#include "app/main_window.h"
#include "engine/engine_context.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/ui/ui_host.h"
#include "script/script_context.h"

namespace engine {

namespace {

// Where the menu's top left is, in game-screen pixels.
constexpr plat::Point kMenuAt{320, 200};

}  // namespace

PopupMenuState KolvenPopupMenu::StateOf(CMainWnd& w) {
  EngineContext& ctx = Ctx();
  PopupMenuState st;
  st.full_screen = w.m_displayMode == 1;
  st.display_caps = ctx.app.m_displayCaps;
  st.enables = w.m_menuEnables;
  st.windows_state = w.GetMessageWindowsState();
  st.help_file = !ctx.app.m_helpFileName.empty();
  if (ctx.platform) {
    st.shift_held = ctx.platform->KeyHeld(plat::kVkShift);
    st.ctrl_held = ctx.platform->KeyHeld(plat::kVkControl);
  }
  if (auto* s = dynamic_cast<CScriptContext*>(w.script())) {
    st.skipping = s->IsSkipping(true);
    st.read_skip = (s->GetReadSkipFlags() & 2u) != 0;
    st.auto_mode = s->IsAutoMode();
    st.auto_allowed = s->IsAutoModeAllowed();
  }
  st.log_history = w.layers() && w.layers()->HasLogHistory();
  st.backlog_allowed = w.m_backlogAllowed != 0;
  return st;
}

void KolvenPopupMenu::Show() {
  auto* w = dynamic_cast<CMainWnd*>(ctx_.host);
  if (!w || !w->uiHost() || !Load(kMenuId)) return;
  if (IScriptContext* s = w->script()) s->RememberPopupReturn();
  Update(StateOf(*w));
  // StateOf has to run before this, or the menu would take the backlog as barred. The old value is
  // put back afterwards, not 1, so a backlog the script had barred stays barred.
  const uint8_t backlog = w->m_backlogAllowed;
  w->m_backlogAllowed = 0;
  w->m_popupMenuOpen = 1;
  w->TrackPopupMenu(*popup(), kMenuAt, true);
  w->m_popupMenuOpen = 0;
  w->m_backlogAllowed = backlog;
}

}  // namespace engine
