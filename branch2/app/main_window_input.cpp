// MASTOV's main window input: keys, buttons, wheel and pointer to the open
// screen or else to the message windows, the click areas and the script's
// skips; the menu commands; the close request with its question. Every key
// and button message is recorded in the keyboard state the script's click
// waits read.
#include "app/click_areas.h"
#include "branch2/screens/confirm_screen.h"
#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "branch2/script/script_context.h"
#include "branch2/windows/message_buttons_layer.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"

namespace branch2 {

namespace {

// Values of the menu commands that OnMastovCommand switches on. Some reach it from a kCommand
// message, others are posted or passed straight from the key and button handlers here.
enum Command : uint32_t {
  kCmdHideWindows = 2002,
  kCmdLoadSystem = 32773,
  kCmdSaveSystem = 32774,
  kCmdHelp = 32776,
  kCmdMessageSkip = 32802,
  kCmdHandsFree = 32803,
  kCmdReadMessageSkip = 32811,
  kCmdShowReadText = 32812,
};

constexpr const char* kQuitQuestion = "ゲームを終了しますか？";
constexpr int32_t kConfirmScreen = 3;
constexpr int32_t kConfirmQuit = 1;
constexpr int32_t kVoiceChannel = 32;
constexpr uint8_t kReadSkipOn = 2;
constexpr uint32_t kVkF3 = 0x72, kVkF4 = 0x73;

}  // namespace

// Returns true for a message that is used up here, which includes messages taken without any
// effect. Only private messages with an unknown code give false, while kinds not listed leave the
// answer to RouteMouse.
bool CMainWnd::RouteMastovInput(const plat::Message& m) {
  using K = plat::MsgKind;
  switch (m.kind) {
    case K::kKeyDown:
      // F1 is the shared help accelerator.
      if (m.code == plat::kVkF1) OnMastovCommand(kCmdHelp);
      else OnKeyDown(m.code, static_cast<uint32_t>(m.param), 0);
      return true;
    case K::kSysKeyDown:
      // Alt+Enter switches the window mode; nothing else has an Alt form.
      if (m.code == plat::kVkReturn) OnMastovCommand(kCmdWindowMode);
      return true;
    case K::kKeyUp:
      OnKeyUp(m.code, 0, 0);
      return true;
    // Taken without going to OnKeyUp, so a key released together with Alt does not trigger the
    // quick save or quick load of TakeKeyUp.
    case K::kSysKeyUp:
      return true;
    case K::kCommand:
      OnMastovCommand(m.code);
      return true;
    case K::kClose:
      OnClose();
      return true;
    case K::kPrivate:
      if (m.code == engine::kMsgMciNotify) {
        // Only a successful end of play with the device still open is passed on. Other
        // notifications are dropped, and the message counts as handled either way.
        if (m.wparam == engine::kMciNotifySuccessful && m_cdAudio && m_cdAudio->IsDeviceOpen())
          m_cdAudio->OnPlayNotify();
        return true;
      }
      if (m.code == engine::kMsgCdFadeOutDone) {
        if (m_cdAudio) m_cdAudio->CloseDevice();
        return true;
      }
      if (m.code == kMsgNoticeExpired) {
        if (m_screenManager) m_screenManager->OnNoticeExpired(m.wparam);
        return true;
      }
      return false;
    default:
      return RouteMouse(*this, *ctx_.platform, m);
  }
}

// ---------------------------------------------------------------------------
// Keys: the base's routing with MASTOV's hooks.

bool CMainWnd::MessageWindowsBusyForSkip() { return m_layers && m_layers->IsAnyMessageWindowBusy(); }

// True says that the key was F3 or F4, not that anything was saved or loaded: the results of
// QuickSave and QuickLoad are dropped.
bool CMainWnd::TakeKeyUp(uint32_t vk) {
  if (vk != kVkF3 && vk != kVkF4) return false;
  vk == kVkF3 ? QuickSave() : QuickLoad();
  return true;
}

// ---------------------------------------------------------------------------
// Mouse.

void CMainWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  // Taken only while the button is really down (Enter's stand-in press is
  // not, unless the button is held too); the primary button is the left one.
  if (!ctx_.platform->AsyncKeyHeld(plat::kVkLButton)) return;
  // Recorded before the press is routed, so the script's click waits see it even when a screen
  // takes it or the window state below ends the handling.
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkLButton);
  m_buttonDown[0] = 1;
  if (IsSystemScreenOpen()) {
    m_screens->OnLButtonDown(flags, &point);
    return;
  }
  // In state 2 the press stays recorded, but neither the click areas nor the message windows get
  // it.
  if (GetMessageWindowsState() == 2) return;
  engine::CClickAreas* areas = m_clickAreas.get();
  // The wait ends when an area is selected, when a key made the click or when the point is on the
  // screen; the test of areas covers the whole group. With m_selectedArea at -1 and m_keyClick at
  // 0, a point outside kScreenRect leaves the wait running, while a selected area 0 ends it
  // wherever the point lies.
  if (((areas && areas->m_selectedArea >= 0) || m_keyClick || plat::kScreenRect.Contains(point)) && areas &&
      areas->m_areaWaitMode != 0)
    areas->EndClickAreaWait(point.x, point.y, 1);
  if (m_layers) {
    m_layers->MessageWindowsLButtonDown(flags, point.x, point.y);
    if (m_layers->IsScrollViewSetUp()) m_layers->HitScrollView(point);
  }
}

// Ends what the script may be waiting for: the voice, then a sound effect, then a playing movie.
// The wait cursor is refreshed once after the two sound steps, and only if one of them did
// something.
void CMainWnd::OnClickHandler() {
  engine::ISoundManager* sm = sound();
  engine::IScriptContext* script = m_script.get();
  if (sm && script) {
    bool acted = false;
    // Null for a script context of another class; the voice step then depends on the channel
    // playing alone.
    auto* s2 = dynamic_cast<CScriptContext*>(script);
    // The voice plays on; only its wait ends.
    if ((!s2 || s2->IsSameVoice()) && sm->IsChannelPlaying(kVoiceChannel)) {
      script->SetChannelState(kVoiceChannel, 1);
      // The state has to be read before it is set to 0 below, or the instruction waiting on the
      // voice would not be finished.
      if (script->GetVoiceState() == 2) FinishScriptInstruction();
      script->SetVoiceState(0);
      acted = true;
    }
    const int32_t ch = script->GetWaitedSeChannel();
    // Accepts channels 0 to 31, since 32 is the voice handled above and a negative number means no
    // wait. Unlike the voice, the effect is really stopped.
    if (ch >= 0 && ch < kVoiceChannel && sm->IsChannelPlaying(ch)) {
      sm->StopChannel(ch, false);
      script->ClearWaitedSeChannel();
      FinishScriptInstruction();
      acted = true;
    }
    if (acted) UpdateWaitCursor();
  }
  if (m_movie && m_movie->State() == 1) {
    m_displaySwitch = 0;
    // True because a script wait may have to end with the movie; GoToTitle passes false for the
    // same stop.
    EndMovie(true);
  }
}

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  if (IsSystemScreenOpen()) {
    // An inactive window still uses up the press here, so it cannot fall through to the game
    // behind the screen.
    if (m_active) m_screens->OnRButtonDown(flags, &point);
    return;
  }
  // Also stands for m_layers being present, which is why the later uses of scroll do not test the
  // pointer again.
  const bool scroll = m_layers && m_layers->IsScrollViewSetUp();
  if (plat::kScreenRect.Contains(point) && ctx_.settings.m_rightClickEnabled) {
    PostCommand(kCmdHideWindows);
  } else if (GetMessageWindowsState() == 2) {
    // State 2 stops here, before the click-area wait at the end, so this click cannot also cancel
    // that wait.
    PostCommand(kCmdHideWindows);
    if (scroll) m_layers->OnScrollClick();
    return;
  } else if (m_gameInputActive == 1) {
    if (m_layers && m_layers->IsAnyMessageWindowBusy()) {
      PostCommand(kCmdHideWindows);
    } else {
      // The menu's opening keeps the sound state a save from it writes.
      OpenSystemMenuScreen(dynamic_cast<CScriptContext*>(m_script.get()), m_screens.get());
    }
  }
  if (scroll) m_layers->OnScrollClick();
  // Only wait mode 2 can be ended by the right button. It reports -1, where the left button
  // reports 1.
  if (m_clickAreas && m_clickAreas->m_areaWaitMode == 2) m_clickAreas->EndClickAreaWait(point.x, point.y, -1);
}

void CMainWnd::OnRButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkRButton);
  if (IsSystemScreenOpen() && m_active) m_screens->OnRButtonUp(flags, &point);
}

void CMainWnd::OnMButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkMButton);
  if (IsSystemScreenOpen() && m_active) m_screens->OnMButtonDown(flags, &point);
}

void CMainWnd::OnMButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkMButton);
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnMButtonUp(flags, &point);
    return;
  }
  // Outside the screens the middle button acts on its release; its press is only recorded.
  PostCommand(kCmdHideWindows);
}

void CMainWnd::OnMouseMove(uint32_t flags, plat::Point point) {
  if (ScriptGone()) return;
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnMouseMove(flags, &point);
    return;
  }
  // Only the message windows need the window to be active. The click areas and the scroll view
  // follow the pointer regardless.
  if (m_active && m_layers) m_layers->MessageWindowsMouseMove(flags, point.x, point.y);
  if (m_clickAreas) m_clickAreas->OnPointerMove(point.x, point.y);
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollDrag(flags, point);
}

void CMainWnd::OnMouseWheel(uint32_t flags, int32_t delta, plat::Point point) {
  if (IsSystemScreenOpen()) {
    m_screens->OnMouseWheel(flags, delta, &point);
    return;
  }
  // Only an upward turn counts: a delta of 120 asks for the backlog, -120 does nothing.
  if (delta > 0) OpenBacklog();
}

// ---------------------------------------------------------------------------
// Close, commands, skips.

void CMainWnd::OnClose() {
  const bool movie_playing = m_movie && m_movie->State() == 1;
  // The question is skipped, and the window closed at once, when quitting has already begun, when
  // there is no movie player or screen set, or while a movie plays.
  if (!m_quitting && m_movie && !movie_playing && m_screens) {
    // A second close request while a confirm screen is open is ignored, so it neither stacks a
    // question nor closes the window.
    if (m_screens->IsOpen(kConfirmScreen)) return;
    SetConfirmKind(kConfirmScreen, kConfirmQuit);
    // If the screen opens, OnQuitConfirmed decides; if it fails to open, the code falls through
    // and closes. The pointer is passed as the base class, so the callback must cast it back to
    // that same type, because the two addresses may differ.
    if (OpenConfirmScreen(engine::Sjis(kQuitQuestion).c_str(), &CMainWnd::OnQuitConfirmed,
                          reinterpret_cast<uintptr_t>(static_cast<engine::CMainWndBase*>(this))))
      return;
  }
  // Set before the window is destroyed, so a close request arriving meanwhile does not ask again.
  m_quitting = 1;
  DestroyWindow();
}

void CMainWnd::OnMastovCommand(uint32_t command) {
  engine::IScriptContext* script = m_script.get();
  switch (command) {
    case kCmdWindowMode:
      SwitchWindowMode();
      break;
    case kCmdHideWindows:
      OnHideWindows();
      break;
    case kCmdLoadSystem:
    case kCmdSaveSystem:
      if (ctx_.settings.m_scriptedLoadSave && script) {
        // The jump is noted before the wait is cancelled, so a script released by the cancel
        // already has its target.
        script->SetPendingJump(command == kCmdLoadSystem ? "LOADSYS" : "SAVESYS");
        script->CancelWait();
      }
      break;
    case kCmdHelp:
      if (!ScriptGone()) OpenHelp();
      break;
    case kCmdMessageSkip:
      ToggleSkipMode(0);
      break;
    case kCmdReadMessageSkip: {
      if (ScriptGone() || !script) break;
      const uint8_t bits = script->GetReadSkipFlags();
      // Flips only the value 2 and keeps the other flags: 1 becomes 3, and 3 becomes 1.
      script->SetReadSkipFlags(static_cast<uint8_t>(bits ^ kReadSkipOn));
      // Tests the flags from before the flip, so this runs when read skip has just been turned on.
      // Ordinary skipping and a playing voice are ended first.
      if (!(bits & kReadSkipOn)) {
        script->SetSkipping(0);
        engine::ISoundManager* sm = sound();
        if (sm && sm->IsChannelPlaying(kVoiceChannel)) sm->StopChannel(kVoiceChannel, false);
        if (GetMessageWindowsState() != 1) OnHideWindows();
      }
      break;
    }
    case kCmdShowReadText:
      if (!ScriptGone() && m_backlogAllowed) OpenBacklog();
      break;
    case kCmdHandsFree:
      if (!ScriptGone() && script) script->SetAutoMode(script->IsAutoMode() ? 0 : 1);
      break;
    default:
      // 32775, 32783-32786, 32795-32799: entries without an effect.
      break;
  }
}

void CMainWnd::OnHideWindows() {
  // Not while a screen that holds the game is open.
  const bool held = IsSystemScreenOpen() && !(m_screenManager && m_screenManager->AllScreensAllowUpdate());
  if (ScriptGone() || held) return;
  // State 1 passes true and other states false, so one command works in both directions. The skip
  // code calls this only outside state 1, to get the false case.
  if (m_layers) m_layers->HideAllMessageWindows(GetMessageWindowsState() == 1);
}

// Zero turns skipping on, a positive n sets the skip held by Ctrl and a negative n clears it.
// Nothing happens without a running script.
void CMainWnd::ToggleSkipMode(int32_t n) {
  if (!m_script || ScriptGone()) return;
  if (GetMessageWindowsState() != 1) {
    // Clearing the Ctrl skip must work in every window state, but must not change the windows.
    if (n < 0) {
      m_script->SetCtrlHeldSkip(0);
      return;
    }
    if (!m_script->IsSkipping(true)) OnHideWindows();
  }
  engine::ISoundManager* sm = sound();
  const bool voice = sm && sm->IsChannelPlaying(kVoiceChannel);
  if (n == 0) {
    // Read before skipping is set, so that the voice is cut only when skipping starts and not on a
    // repeated call.
    const bool was = m_script->IsSkipping(true);
    m_script->SetSkipping(1);
    if (!was && voice) sm->StopChannel(kVoiceChannel, false);
  } else if (n > 0) {
    m_script->SetCtrlHeldSkip(1);
    if (voice) sm->StopChannel(kVoiceChannel, false);
  } else {
    m_script->SetCtrlHeldSkip(0);
  }
}

// Clears waits, effects, movie and message window before the TITLE scenario starts, so that it
// does not begin on leftovers of the scene just left. Each part is optional.
void CMainWnd::GoToTitle() {
  if (m_script) m_script->ClearCancelRequest();
  if (m_layers) m_layers->StopAnimation();
  if (engine::ISoundManager* sm = sound()) {
    for (int32_t c = 0; c < kVoiceChannel; ++c) sm->StopChannel(c, false);
    if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  }
  // As the click handler stops it, without a wait to end: the script starts over.
  if (m_movie && m_movie->State() == 1) {
    m_displaySwitch = 0;
    EndMovie(false);
  }
  if (m_clickAreas) m_clickAreas->m_areaWaitMode = 0;
  if (m_layers) {
    m_layers->CloseMessageWindow(0);
    m_layers->ShowMessageText(0, nullptr, 0);
  }
  if (m_script) m_script->StartScenario("TITLE");
}

// The wheel and the menu command both come here, so the conditions are checked in this one place:
// permission, a busy message window and a live script.
void CMainWnd::OpenBacklog() {
  if (!m_backlogAllowed || !m_layers || !m_layers->IsMessageWindowBusy() || ScriptGone()) return;
  if (m_screens) m_screens->OpenBacklog();
}

}  // namespace branch2
