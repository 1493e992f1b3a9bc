// SORBE's main frame: its message map as a table of routes, its own mouse,
// key and command handlers (the log window first, then the text windows,
// then the script), popup menu 131 with its states, the MCI notices of the
// sequencer and the CD player, and the keep-skip rules other programs share.
#include <algorithm>

#include "app/click_areas.h"
#include "app/frame_input.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/private_messages.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_popup_menu.h"
#include "games/sorbe/script/script_context.h"
#include "games/sorbe/sound/mci_midi_player.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "sound/cd_audio_player.h"

namespace sorbe {

namespace {

using R = CMainWnd::Route;

constexpr uint32_t kCmdHideWindows = 2002;
constexpr uint32_t kCmdProperties = 32775;
constexpr uint32_t kCmdMessageSkip = 32802;
constexpr uint32_t kCmdReadSkip = 32811;
// The message the shared frame never answered; SORBE's answers 0.
constexpr uint32_t kMsgAnswersZero = 0x411;
// The bit of the script's read-skip flags that OnReadMessageSkip flips and the popup menu shows as
// its read-skip state.
constexpr uint8_t kReadSkipBit = 2;

// Code 0 marks a message listed by name only; the searches below compare codes, so only the
// entries with a number can be told apart by them. The array's size is fixed by kMessageRoutes,
// which has to change together with the entries.
constexpr std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes> kMessageMap{{
    {"WM_ACTIVATEAPP", 0, R::kShared},
    {"WM_ACTIVATE", 0, R::kShared},
    {"WM_CREATE", 0, R::kFrame},
    {"WM_DESTROY", 0, R::kFrame},
    {"WM_CLOSE", 0, R::kFrame},
    {"WM_SIZE", 0, R::kFrame},
    {"WM_MOVE", 0, R::kFrame},
    {"WM_PAINT", 0, R::kFrame},
    {"WM_SETCURSOR", 0, R::kShared},
    {"WM_MOUSEMOVE", 0, R::kOwn},
    {"WM_LBUTTONDOWN", 0, R::kOwn},
    {"WM_LBUTTONUP", 0, R::kOwn},
    {"WM_LBUTTONDBLCLK", 0, R::kShared},
    {"WM_RBUTTONDOWN", 0, R::kOwn},
    {"WM_RBUTTONUP", 0, R::kOwn},
    {"WM_RBUTTONDBLCLK", 0, R::kShared},
    {"WM_MBUTTONDOWN", 0, R::kOwn},
    {"WM_MBUTTONUP", 0, R::kOwn},
    {"WM_MBUTTONDBLCLK", 0, R::kShared},
    {"WM_KEYDOWN", 0, R::kOwn},
    {"WM_KEYUP", 0, R::kOwn},
    {"WM_SYSKEYDOWN", 0, R::kShared},
    {"WM_PARENTNOTIFY", 0, R::kShared},
    {"MM_MCINOTIFY", engine::kMsgMciNotify, R::kOwn},
    {"stream stopped", engine::kMsgStreamStopped, R::kShared},
    {"window mode", 32804, R::kShared},
    {"hide windows", kCmdHideWindows, R::kOwn},
    {"LOAD", 32773, R::kShared},
    {"SAVE", 32774, R::kShared},
    {"properties", kCmdProperties, R::kOwn},
    {"help", 32776, R::kShared},
    {"debug", 32783, R::kNothing},
    {"debug", 32784, R::kNothing},
    {"debug", 32785, R::kNothing},
    {"debug", 32786, R::kNothing},
    {"debug", 32795, R::kNothing},
    {"debug", 32796, R::kNothing},
    {"debug", 32797, R::kNothing},
    {"debug", 32798, R::kNothing},
    {"debug", 32799, R::kNothing},
    {"WM_ENTERIDLE", 0, R::kShared},
    {"WM_MENUSELECT", 0, R::kShared},
    {"registered wheel message", 0, R::kNothing},
    {"WM_MOUSEWHEEL", 0, R::kLogWindow},
    {"movie event", engine::kMsgMovieEvent, R::kShared},
    {"thread priority", engine::kMsgThreadPriority, R::kShared},
    {"screen image", engine::kMsgScreenImage, R::kShared},
    {"CD fade-out done", engine::kMsgCdFadeOutDone, R::kOwn},
    {"message skip", kCmdMessageSkip, R::kOwn},
    {"answers 0", kMsgAnswersZero, R::kNothing},
    {"read-message skip", kCmdReadSkip, R::kOwn},
    {"show read messages again", 32812, R::kLogWindow},
    {"automatic mode", 32803, R::kShared},
    {"back to title", 32800, R::kShared},
    {"quit", 32801, R::kShared},
}};

bool InScreen(plat::Point p) { return plat::kScreenRect.Contains(p); }

// Repacks handler arguments for PassToLogWindow, which reads just the kind, the code and the
// point.
plat::Message Input(plat::MsgKind kind, uint32_t code, plat::Point p) {
  plat::Message m{kind, code};
  m.x = p.x;
  m.y = p.y;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// The map.

const std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes>& CMainWnd::MessageMap() { return kMessageMap; }

// The first entry with the code wins, and a code without an entry counts as shared.
CMainWnd::Route CMainWnd::RouteOf(uint32_t code) {
  for (const MessageRoute& r : kMessageMap)
    if (r.code == code) return r.route;
  return Route::kShared;
}

// Searches the table Routes() gives, where RouteOf reads kMessageMap directly; OnCommand decides
// by this one.
CMainWnd::Route CMainWnd::RouteIn(uint32_t code) const {
  for (const MessageRoute& r : Routes())
    if (r.code == code) return r.route;
  return Route::kShared;
}

void CMainWnd::OnCommand(uint32_t command) {
  switch (RouteIn(command)) {
    case Route::kNothing:
      return;
    case Route::kOwn:
      break;
    default:
      // Every route but kNothing and kOwn ends here, unknown codes included: 32812, routed to the
      // log window, goes to the shared handler, while 32783 was dropped above.
      engine::CMainWnd::OnCommand(command);
      return;
  }
  switch (command) {
    case kCmdHideWindows:
      OnHideWindows();
      break;
    case kCmdProperties:
      if (!ScriptGone()) ShowSettingsSheet();
      break;
    case kCmdMessageSkip:
      ToggleSkip(0);
      break;
    case kCmdReadSkip:
      OnReadMessageSkip();
      break;
    default:
      break;
  }
}

// The codes are tested directly and the map is not asked, so a change of route in the table alone
// does not change what happens here.
void CMainWnd::OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) {
  if (code == engine::kMsgMciNotify) {
    OnMciNotify(wparam, lparam);
  } else if (code == engine::kMsgCdFadeOutDone) {
    OnCloseCdAudio();
  } else if (code != kMsgAnswersZero) {
    engine::CMainWnd::OnPrivateMessage(code, wparam, lparam);
  }
}

// ---------------------------------------------------------------------------
// Mouse.

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  if (IsLogWindowOpen()) {
    PassToLogWindow(Input(plat::MsgKind::kButtonDown, plat::kVkRButton, point));
    return;
  }
  if (m_updatesEnabled) {
    // Drags are finished, not cancelled, before the menu takes over the mouse.
    EndChildDrags(false);
    ShowPopupMenu(point);
  }
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollClick();
  m_buttonDown[1] = 1;
}

void CMainWnd::ShowPopupMenu(plat::Point point) {
  auto* menu = dynamic_cast<SorbePopupMenu*>(m_popupMenu.get());
  // The menu has to be loaded before UpdatePopupMenuItems, which applies the states to its items.
  if (!menu || !menu->Load(engine::CPopupMenu::kMenuId)) return;
  UpdatePopupMenuItems();
  // A running shake stands still while the menu is up.
  const bool shake = m_layers && m_layers->IsMode(3);
  if (shake) {
    m_layers->SuspendMode(3, true);
    RepaintRect(plat::kScreenRect);
  }
  // Decided before the menu is tracked; the next left release that does not go to the log clears
  // it again.
  m_keepSkip = engine::KeepsSkipThroughMenu(m_script.get()) ? 1 : 0;
  // The menu opens even when right click was disabled, and enables it.
  m_backlogAllowed = 1;
  // Not cleared at the end of this function but by OnLButtonUp. While it is set, a middle release
  // does not toggle the windows, and the skip commands do not bring them back.
  m_popupMenuOpen = 1;
  if (menu->popup()) TrackPopupMenu(*menu->popup(), point, true);
  m_backlogAllowed = 1;
  // Only a shake suspended above is resumed, so one that was not running is left alone.
  if (shake) m_layers->SuspendMode(3, false);
}

void CMainWnd::UpdatePopupMenuItems() {
  auto* menu = dynamic_cast<SorbePopupMenu*>(m_popupMenu.get());
  if (!menu) return;
  SorbeMenuState st;
  st.enables = m_menuEnables;
  st.full_screen = FullScreen();
  st.display_modes = ctx_.app.m_displayCaps;
  st.windows_state = GetChildWindowsState();
  std::error_code ec;
  std::optional<std::filesystem::path> save = plat::ResolveInFolder(ctx_.app.m_programFolder, GetSaveFilePath());
  // The error code overload does not throw: a path that cannot be examined counts as no save file.
  st.save_file = save && std::filesystem::is_regular_file(*save, ec);
  st.help_file = !ctx_.app.m_helpFileName.empty();
  // Without a script these three keep the defaults of SorbeMenuState.
  if (m_script) {
    st.skipping = m_script->IsSkipping(true);
    st.read_skip = (m_script->GetReadSkipFlags() & kReadSkipBit) != 0;
    st.auto_mode = m_script->IsAutoMode();
  }
  if (auto* s = dynamic_cast<CScriptContext*>(m_script.get())) st.property_sheet = s->IsPropertySheetEnabled();
  st.log_lines = LogWindowHasLines();
  st.right_click = IsRightClickEnabled();
  menu->Apply(st);
}

bool CMainWnd::LogWindowHasLines() { return BacklogHasHistory(); }

void CMainWnd::OnRButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkRButton);
  if (IsLogWindowOpen()) {
    PassToLogWindow(Input(plat::MsgKind::kButtonUp, plat::kVkRButton, point));
  } else if (m_clickAreas && m_clickAreas->m_areaWaitMode == 2) {
    // A right release ends an area wait in mode 2 only, with -1; a left release ends one in any
    // mode but 0, with 1.
    m_clickAreas->EndClickAreaWait(point.x, point.y, -1);
  }
  m_buttonDown[1] = 0;
}

void CMainWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  // Cleared ahead of the early returns, so a press that is ignored or goes to the log leaves no
  // mark from an earlier one for OnLButtonUp to read.
  m_leftPressInClient = 0;
  // The Enter key's stand-in click (the button is not down) does nothing here.
  if (!ctx_.platform->AsyncKeyHeld(plat::kVkLButton)) return;
  if (IsLogWindowOpen()) {
    PassToLogWindow(Input(plat::MsgKind::kButtonDown, plat::kVkLButton, point));
    return;
  }
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkLButton);
  // The first five children are the text popups; the item popup behind them is not given the
  // frame's mouse.
  for (size_t i = 0; i < 5; ++i)
    if (IChildWindow* c = children_[i]; c && c->HasWindow()) c->OnFrameLButtonDown(point);
  // Remembered only when the setting lets a click cancel skipping; OnLButtonUp hands it to
  // LeftReleaseWithoutAreaWait.
  if (ctx_.settings.m_clickCancelsSkip) m_leftPressInClient = 1;
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->HitScrollView(point);
  if (!m_keyClick) m_buttonDown[0] = 1;
}

void CMainWnd::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkLButton);
  if (IsLogWindowOpen()) {
    // A released Enter's stand-in release is no release of the button: it
    // would end a frame drag the button still holds.
    if (!m_keyClick) PassToLogWindow(Input(plat::MsgKind::kButtonUp, plat::kVkLButton, point));
    m_buttonDown[0] = 0;
    return;
  }
  bool over_text_window = false;
  for (size_t i = 0; i < 5; ++i) {
    IChildWindow* c = children_[i];
    if (!c || !c->HasWindow()) continue;
    c->OnFrameLButtonUp(point);
    const plat::Rect r = c->ScreenRect();
    // Right and bottom edges are outside: a window from 100 to 300 contains x 299 but not 300. The
    // rectangle is read after the window has taken the release, so a place changed by it already
    // counts.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) over_text_window = true;
  }
  m_keepSkip = 0;
  m_popupMenuOpen = 0;
  // A release off the screen area still counts when it falls on a text popup, which may stand
  // outside it.
  if (InScreen(point) || over_text_window) {
    if (!m_clickAreas || m_clickAreas->m_areaWaitMode == 0)
      engine::LeftReleaseWithoutAreaWait(*this, HasChildClickTarget(), m_leftPressInClient);
    else
      m_clickAreas->EndClickAreaWait(point.x, point.y, 1);
  }
  // Needs a press that set m_buttonDown[0], so a release after a press made by key or given to the
  // log is no quick press.
  if (m_buttonDown[0]) m_quickPress = 1;
  m_buttonDown[0] = 0;
}

void CMainWnd::OnMButtonDown(uint32_t flags, plat::Point point) { m_buttonDown[2] = 1; }

void CMainWnd::OnMButtonUp(uint32_t flags, plat::Point point) {
  // Posted rather than called, so the windows change when the command is handled, after this
  // handler has returned.
  if (!IsLogWindowOpen() && !m_popupMenuOpen) PostCommand(kCmdHideWindows);
  m_buttonDown[2] = 0;
}

void CMainWnd::OnMouseMove(uint32_t flags, plat::Point point) {
  if (ScriptGone()) return;
  if (IsLogWindowOpen()) {
    PassToLogWindow(Input(plat::MsgKind::kMouseMove, 0, point));
    return;
  }
  if (m_clickAreas) m_clickAreas->OnPointerMove(point.x, point.y);
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollDrag(flags, point);
}

// ---------------------------------------------------------------------------
// Keys.

void CMainWnd::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // A Return message without the key physically held is dropped before it can reach the keyboard
  // state.
  if (vk == plat::kVkReturn && !ctx_.platform->AsyncKeyHeld(plat::kVkReturn)) return;
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
  // These keys cancel a drag (true), where the right button finishes it (false). This and the key
  // state are handled even after the script is gone.
  if (vk == plat::kVkMenu || vk == plat::kVkEscape || vk == plat::kVkControl) EndChildDrags(true);
  if (!ScriptGone()) engine::CMainWnd::OnKeyDown(vk, repeat, flags);
}

void CMainWnd::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(vk);
  if (!ScriptGone()) engine::CMainWnd::OnKeyUp(vk, repeat, flags);
  // The log gets the release in addition to the shared handler, and is asked for only after that
  // has run. The empty point is not used for a key.
  if (IsLogWindowOpen()) PassToLogWindow(Input(plat::MsgKind::kKeyUp, vk, {}));
}

// ---------------------------------------------------------------------------
// Commands.

void CMainWnd::OnHideWindows() {
  if (ScriptGone()) return;
  // State 1 asks for 2 and any other state asks for 1, so the skip commands, which call this only
  // when the state is not 1, always ask for 1.
  SetChildWindowsShown(GetChildWindowsState() == 1 ? 2 : 1);
  if (ctx_.keyboard) ctx_.keyboard->ResetClickLatches();
}

// Request 0 flips skipping; any other value leaves it as it is and only lets waiting windows go on
// if it is active. A negative request also leaves hidden windows hidden.
void CMainWnd::ToggleSkip(int32_t request) {
  if (!m_script || ScriptGone()) return;
  const bool skipping = m_script->IsSkipping(true);
  if (GetChildWindowsState() != 1 && request >= 0 && !skipping && !m_popupMenuOpen) OnHideWindows();
  if (request == 0) m_script->SetSkipping(skipping ? 0 : 1);
  // Asked again because the line above may have changed it; the value read earlier would be the
  // old one.
  LeaveChildMode2(m_script->IsSkipping(true));
}

void CMainWnd::OnReadMessageSkip() {
  if (!m_script || ScriptGone()) return;
  const uint8_t bits = m_script->GetReadSkipFlags();
  const uint8_t now = static_cast<uint8_t>(bits ^ kReadSkipBit);
  m_script->SetReadSkipFlags(now);
  // Switching the bit on stops a skip in progress; switching it off leaves skipping alone.
  if (!(bits & kReadSkipBit)) m_script->SetSkipping(0);
  if (GetChildWindowsState() != 1 && !m_popupMenuOpen) OnHideWindows();
  // Flags 1 become 3 and release the click waits; flags 0 become 2 and do not, nor do 3 becoming
  // 1.
  if (now == 3) LeaveChildMode2(true);
}

int32_t CMainWnd::OnMciNotify(uintptr_t result, intptr_t device) {
  // Notices of a superseded, aborted or failed play are ignored, so only a play that reached its
  // end moves a device on.
  if (result != engine::kMciNotifySuccessful) return 0;
  // Both devices post the same notice: each end goes to its own device.
  const auto id = static_cast<uint32_t>(device);
  // The id must not be 0, so a player that reports 0 as its device is not matched by a notice
  // carrying 0.
  if (auto* midi = dynamic_cast<CMciMidiPlayer*>(m_midi.get()); midi && id != 0 && id == midi->device()) {
    if (midi->IsLooping()) {
      midi->OnPlayEnd();
    } else {
      midi->StopSong();
      // A song that does not repeat is over for the script too: its channel 33 is set to 0.
      if (m_script) m_script->SetChannelState(33, 0);
    }
  }
  if (m_cdAudio && id != 0 && id == m_cdAudio->deviceId()) m_cdAudio->OnPlayNotify();
  return 0;
}

int32_t CMainWnd::OnCloseCdAudio() {
  if (m_cdAudio) m_cdAudio->Close();
  return 0;
}

// ---------------------------------------------------------------------------
// Small services.

void CMainWnd::EndChildDrags(bool cancel) {
  for (size_t i = 0; i < 5; ++i)
    if (children_[i]) children_[i]->EndDrag(cancel);
}

void CMainWnd::LeaveChildMode2(bool on) {
  if (!on) return;
  // Mode 2 is the wait for a click; a popup that is still typing is left to finish by itself.
  for (size_t i = 0; i < 5; ++i)
    if (children_[i] && children_[i]->Mode() == 2) children_[i]->LeaveClickWait();
}

bool CMainWnd::HasChildClickTarget() const {
  // Looks at all the children, the item popup included, unlike the loops over the five text
  // popups.
  return std::any_of(children_.begin(), children_.end(), [](IChildWindow* c) { return c && c->HasClickTarget(); });
}

bool CMainWnd::CancelSkipIfActive() { return engine::CancelSkipIfActive(m_script.get()); }

}  // namespace sorbe
