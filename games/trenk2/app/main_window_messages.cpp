// TRENK2's message map as a table of routes: each message or command the
// window answers goes to TRENK2's own handler or to KOLVEN's acting on
// TRENK2's objects; what the map lacks (the middle button, the commands
// without an effect, message 0x411) the window lets pass unanswered.
#include "engine/private_messages.h"
#include "games/trenk2/app/main_window.h"
#include "platform/keys.h"

namespace trenk2 {

namespace {

using R = CMainWnd::Route;
using K = plat::MsgKind;

// Kinds the map speaks of by code; a window message of another kind the
// platform gives (the window's creation, size, paint and the like have no
// message of their own here) always passes.
constexpr uint32_t kAnyCode = 0;

constexpr std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes> kMessageMap{{
    {"WM_ACTIVATEAPP", K::kAppActivate, kAnyCode, R::kShared},
    {"WM_ACTIVATE", K::kWindowActivate, kAnyCode, R::kShared},
    {"WM_CREATE", K::kNone, kAnyCode, R::kOwn},
    {"WM_DESTROY", K::kNone, kAnyCode, R::kShared},
    {"WM_CLOSE", K::kClose, kAnyCode, R::kShared},
    {"WM_SIZE", K::kMinimized, kAnyCode, R::kShared},
    {"WM_MOVE", K::kMoved, kAnyCode, R::kShared},
    {"WM_PAINT", K::kNone, kAnyCode, R::kOwn},
    {"WM_SETCURSOR", K::kNone, kAnyCode, R::kShared},
    {"WM_MOUSEMOVE", K::kMouseMove, kAnyCode, R::kOwn},
    {"WM_LBUTTONDOWN", K::kButtonDown, plat::kVkLButton, R::kOwn},
    {"WM_LBUTTONUP", K::kButtonUp, plat::kVkLButton, R::kOwn},
    {"WM_LBUTTONDBLCLK", K::kNone, kAnyCode, R::kOwn},
    {"WM_RBUTTONDOWN", K::kButtonDown, plat::kVkRButton, R::kOwn},
    {"WM_RBUTTONUP", K::kButtonUp, plat::kVkRButton, R::kShared},
    {"WM_RBUTTONDBLCLK", K::kNone, kAnyCode, R::kOwn},
    {"WM_KEYDOWN", K::kKeyDown, kAnyCode, R::kOwn},
    {"WM_KEYUP", K::kKeyUp, kAnyCode, R::kOwn},
    {"WM_SYSKEYDOWN", K::kSysKeyDown, kAnyCode, R::kShared},
    {"MM_MCINOTIFY", K::kPrivate, engine::kMsgMciNotify, R::kShared},
    {"stream stopped", K::kPrivate, engine::kMsgStreamStopped, R::kShared},
    {"window mode", K::kCommand, 32804, R::kShared},
    {"hide windows", K::kCommand, 2002, R::kOwn},
    {"load", K::kCommand, 32773, R::kOwn},
    {"save", K::kCommand, 32774, R::kOwn},
    {"properties", K::kCommand, 32775, R::kShared},
    {"help", K::kCommand, 32776, R::kShared},
    {"WM_ENTERIDLE", K::kNone, kAnyCode, R::kShared},
    {"WM_MENUSELECT", K::kNone, kAnyCode, R::kShared},
    {"registered wheel message", K::kNone, kAnyCode, R::kShared},
    {"WM_MOUSEWHEEL", K::kWheel, kAnyCode, R::kShared},
    {"movie event", K::kPrivate, engine::kMsgMovieEvent, R::kShared},
    {"thread priority", K::kPrivate, engine::kMsgThreadPriority, R::kShared},
    {"screen image", K::kPrivate, engine::kMsgScreenImage, R::kShared},
    {"message skip", K::kCommand, 32802, R::kShared},
    {"read-message skip", K::kCommand, 32811, R::kShared},
    {"show read messages again", K::kCommand, 32812, R::kShared},
    {"automatic mode", K::kCommand, 32803, R::kShared},
    {"back to title", K::kCommand, 32800, R::kOwn},
    {"quit", K::kCommand, 32801, R::kOwn},
    {"scenario menu item 1", K::kCommand, 2005, R::kShared},
    {"scenario menu item 2", K::kCommand, 2006, R::kShared},
}};

bool Matches(const CMainWnd::MessageRoute& r, K kind, uint32_t code) {
  return r.kind == kind && (r.code == kAnyCode || r.code == code);
}

}  // namespace

const std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes>& CMainWnd::MessageMap() { return kMessageMap; }

const CMainWnd::MessageRoute* CMainWnd::RouteOf(plat::MsgKind kind, uint32_t code) {
  // A restore is the size message as a minimise is.
  if (kind == K::kRestored) kind = K::kMinimized;
  for (const MessageRoute& r : kMessageMap)
    if (Matches(r, kind, code)) return &r;
  return nullptr;
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  const bool by_code =
      m.kind == K::kButtonDown || m.kind == K::kButtonUp || m.kind == K::kPrivate || m.kind == K::kCommand;
  // The CD player's end of a fade-out is our player's own notice (the device
  // closes on it), answered beside the map.
  const bool cd_notice = m.kind == K::kPrivate && m.code == engine::kMsgCdFadeOutDone;
  if (by_code && !cd_notice && !RouteOf(m.kind, m.code)) return;
  engine::CMainWnd::HandleMessage(m);
}

}  // namespace trenk2
