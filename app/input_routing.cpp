// Where the main window's mouse, keys and commands go: to the top system
// screen while one is open, else to the message windows and the click areas;
// the keys with fixed meanings, the accelerators, the menu commands with
// their questions, the two property sheets, the skip modes, the way back to
// the title, and the filter the engine's menus and dialogs see their input
// through.
#include <array>
#include <cctype>
#include <string>

#include "app/engine_app.h"
#include "app/main_window.h"
#include "engine/text_helpers.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_host.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

// Menu commands.
enum Command : uint32_t {
  kCmdHideWindows = 2002,
  // This one and the next call the scenarios PPMENU1 and PPMENU2; only the second empties the
  // script's stacks first.
  kCmdMenuScenario1 = 2005,
  kCmdMenuScenario2 = 2006,
  kCmdLoad = 32773,
  kCmdSave = 32774,
  kCmdProperties = 32775,
  kCmdHelp = 32776,
  kCmdBackToTitle = 32800,
  kCmdQuit = 32801,
  kCmdMessageSkip = 32802,
  kCmdAutoMode = 32803,
  kCmdWindowMode = 32804,
  kCmdReadSkip = 32811,
  kCmdShowReadText = 32812,
};

constexpr const char* kTitleQuestion = "タイトルに戻ります。よろしいですか？";
constexpr const char* kQuitQuestion = "ゲームを終了します。よろしいですか？";
// A mask, not a bit number. The menu command flips it with an exclusive or, so the other flag bits
// stay as they were.
constexpr uint8_t kReadSkipOn = 2;
// The sound loops below count on the voice coming straight after channels 0 to 31: a loop with <
// leaves it out, one with <= takes it in.
constexpr int32_t kVoiceChannel = 32;
constexpr uint32_t kVkF9 = 0x78, kVkF10 = 0x79, kVkF11 = 0x7A;
// The script waits in op 24 for a choice: a release ends no media wait then.
constexpr int32_t kOpChoiceInput = 24;

// Accelerator table 166: the key, the modifiers that must be held (and no
// others) and the command. Only F1 and Alt+Enter have an effect.
struct Accelerator {
  uint32_t vk;
  // Both are compared for equality, so F1 with Ctrl held matches nothing. Shift has no field
  // because a held Shift rules out every entry.
  bool ctrl, alt;
  uint32_t command;
};
constexpr std::array<Accelerator, 11> kAccelerators{{
    {plat::kVkF1, false, false, kCmdHelp},
    {plat::kVkReturn, false, true, kCmdWindowMode},
    {kVkF9, false, false, 32783},
    {kVkF10, false, false, 32784},
    {kVkF11, false, false, 32786},
    {'2', true, false, 32795},
    {'3', true, false, 32796},
    {'5', true, false, 32797},
    {'6', true, false, 32798},
    {'7', true, false, 32799},
    // A second entry for Ctrl+5, never reached: the first one wins.
    {'5', true, false, 32785},
}};

// Works as a range because the virtual key codes of left, up, right and down follow one another.
bool IsArrow(uint32_t vk) { return vk >= plat::kVkLeft && vk <= plat::kVkDown; }

// Help files the desktop can show; the others cannot be opened here.
bool IsShowableHelp(const std::string& name) {
  // The last dot counts: "guide.v2.HTM" gives "htm" and passes, while a name ending in a dot gives
  // an empty extension and is refused.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values, so a byte above 0x7F has to become unsigned first.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "htm" || ext == "html" || ext == "pdf" || ext == "txt";
}

}  // namespace

// A script that was never made does not count as gone: without one this is true only while
// quitting, so callers still test m_script themselves.
bool CMainWndBase::ScriptGone() { return m_quitting || (m_script && m_script->HasEnded()); }

// The command goes through the queue, so the handler that posts it finishes before OnCommand sees
// it through RouteInput.
void CMainWndBase::PostCommand(uint32_t command) {
  ctx_.platform->queue().Post(plat::Message{plat::MsgKind::kCommand, command});
}

// Returns whether the message was taken. Key presses pass the accelerators first, releases do not,
// and what is no key or command is left to RouteMouse.
bool CMainWnd::RouteInput(const plat::Message& m) {
  using K = plat::MsgKind;
  switch (m.kind) {
    case K::kKeyDown:
      // A press that an accelerator takes never reaches OnKeyDown, so neither the keyboard object
      // nor the message windows hear of it.
      if (!PreTranslateMessage(m)) OnKeyDown(m.code, static_cast<uint32_t>(m.param), 0);
      return true;
    case K::kSysKeyDown:
      // Alt has no effect of its own: only the accelerators see these.
      PreTranslateMessage(m);
      return true;
    case K::kKeyUp:
      OnKeyUp(m.code, 0, 0);
      return true;
    case K::kSysKeyUp:
      return true;
    case K::kCommand:
      OnCommand(m.code);
      return true;
    default:
      return RouteMouse(*this, *ctx_.platform, m);
  }
}

// Returns true when an entry matches, even if its command does nothing: Ctrl+2 runs 32795, which
// OnCommand ignores, and the key still goes no further.
bool CMainWnd::PreTranslateMessage(const plat::Message& m) {
  if (m.kind != plat::MsgKind::kKeyDown && m.kind != plat::MsgKind::kSysKeyDown) return false;
  const plat::Platform& p = *ctx_.platform;
  // Alt+Enter comes as a system key press, which counts as Alt being down without asking the
  // keyboard.
  const bool alt = m.kind == plat::MsgKind::kSysKeyDown || p.KeyHeld(plat::kVkMenu);
  const bool ctrl = p.KeyHeld(plat::kVkControl);
  const bool shift = p.KeyHeld(plat::kVkShift);
  for (const Accelerator& a : kAccelerators) {
    if (a.vk != m.code || a.alt != alt || a.ctrl != ctrl || shift) continue;
    OnCommand(a.command);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Mouse.

void CMainWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  // The Enter key's stand-in click (the button is not down) does nothing here.
  if (!ctx_.platform->AsyncKeyHeld(plat::kVkLButton)) return;
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkLButton);
  if (IsSystemScreenOpen()) {
    // A left button reaches the screen even while the program is inactive.
    m_screens->OnLButtonDown(flags, &point);
  } else if (m_layers && GetMessageWindowsState() != 2) {
    // State 2 means the message windows are hidden; a press is not passed to them then, and the
    // release brings them back in OnLButtonUp.
    m_layers->MessageWindowsLButtonDown(flags, point.x, point.y);
    if (m_layers->IsScrollViewSetUp()) m_layers->HitScrollView(point);
  }
  if (!m_keyClick) m_buttonDown[0] = 1;
}

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(plat::kVkRButton);
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnRButtonDown(flags, &point);
    m_buttonDown[1] = 1;
    return;
  }
  const bool scroll = m_layers && m_layers->IsScrollViewSetUp();
  // With the setting on, a press inside the screen asks for the windows to be toggled whatever
  // their state. With it off or outside, only hidden windows react, and that branch returns before
  // the sliding check.
  if (plat::kScreenRect.Contains(point) && ctx_.settings.m_rightClickEnabled) {
    PostCommand(kCmdHideWindows);
  } else if (GetMessageWindowsState() == 2) {
    PostCommand(kCmdHideWindows);
    if (scroll) m_layers->OnScrollClick();
    m_buttonDown[1] = 1;
    return;
  }
  // A click while a window slides in or out turns it back once more.
  if (m_rightButtonActive == 1 && m_layers && m_layers->IsAnyMessageWindowSliding()) PostCommand(kCmdHideWindows);
  if (scroll) m_layers->OnScrollClick();
  m_buttonDown[1] = 1;
}

// The held mark is cleared on every path, whether or not a screen or the click areas took the
// release.
void CMainWnd::OnRButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkRButton);
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnRButtonUp(flags, &point);
  } else if (m_clickAreas) {
    m_clickAreas->OnRightRelease(point.x, point.y);
  }
  m_buttonDown[1] = 0;
}

// Outside the system screens the middle button does nothing here but set its held mark.
void CMainWnd::OnMButtonDown(uint32_t flags, plat::Point point) {
  if (IsSystemScreenOpen() && m_active) m_screens->OnMButtonDown(flags, &point);
  m_buttonDown[2] = 1;
}

void CMainWnd::OnMButtonUp(uint32_t flags, plat::Point point) {
  if (IsSystemScreenOpen() && m_active) m_screens->OnMButtonUp(flags, &point);
  m_buttonDown[2] = 0;
}

void CMainWnd::OnMouseMove(uint32_t flags, plat::Point point) {
  if (ScriptGone()) return;
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnMouseMove(flags, &point);
    return;
  }
  // The message windows follow the pointer only while the program is active; the click areas below
  // follow it regardless.
  if (m_active && m_layers) m_layers->MessageWindowsMouseMove(flags, point.x, point.y);
  // The wait's highlight follows the pointer; a moved pointer takes the
  // selection back from the keys.
  if (m_clickAreas) m_clickAreas->OnPointerMove(point.x, point.y);
  if (m_layers && m_layers->IsScrollViewSetUp()) m_layers->OnScrollDrag(flags, point);
}

void CMainWnd::OnMouseWheel(uint32_t flags, int32_t delta, plat::Point point) {
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnMouseWheel(flags, delta, &point);
    return;
  }
  OnWheelOpenHistory(delta);
}

// ---------------------------------------------------------------------------
// Keys and the left release, as KOLVEN's and MASTOV's windows take them.

bool CMainWndBase::MessageWindowsBusyForSkip() { return m_layers && m_layers->IsAnyMessageWindowSliding(); }

void CMainWndBase::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  plat::Platform& p = *ctx_.platform;
  // An Enter posted while the key is up (the menus' own) is not a press.
  if (vk == plat::kVkReturn && !p.AsyncKeyHeld(plat::kVkReturn)) return;
  // Noted before the screen check, so the keyboard object also knows of keys that a system screen
  // takes.
  if (ctx_.keyboard) ctx_.keyboard->KeyDown(vk);
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnKeyDown(vk, repeat, flags);
    return;
  }
  const InputForm form = KeyRouting();
  const int32_t s = GetMessageWindowsState();
  switch (vk) {
    case plat::kVkReturn:
      // Remembered for OnKeyUp, which turns a held Enter into m_quickPress.
      m_enterHeld = 1;
      if (s != 2) {
        const plat::Point middle{plat::kScreenWidth / 2, plat::kScreenHeight / 2};
        // Tells the handlers below that this click stands for a key. It must go back to 0
        // afterwards, or real clicks would be taken for Enter.
        m_keyClick = 1;
        OnLButtonDown(0, middle);
        // OnLButtonDown passes a press on only when the real button is down. This covers the other
        // case, so the windows get one press from Enter, not two.
        if (form.enter_presses_windows && m_layers && !p.AsyncKeyHeld(plat::kVkLButton))
          m_layers->MessageWindowsLButtonDown(0, middle.x, middle.y);
        m_keyClick = 0;
        if (m_layers) m_layers->MessageWindowsKeyDown(vk);
      }
      // An InputForm ends the area wait either here on the press or in OnLButtonUp on the release;
      // the same flag decides both, so one Enter does not end two waits.
      if (form.area_wait_ends_on_press && m_clickAreas && m_clickAreas->m_areaWaitMode != 0)
        m_clickAreas->EndClickAreaWait(0, 0, 1);
      break;
    case plat::kVkShift:
      if (m_script) m_script->SetShiftHeldSkip(1);
      // State 1 means shown, so here the toggle can only bring the windows back. An open popup
      // menu keeps them as they are.
      if (s != 1 && !IsPopupMenuOpen()) OnHideWindows();
      break;
    case plat::kVkControl:
      // A held key repeats its press; the test for a skip already held by Ctrl lets only the first
      // one through.
      if (!MessageWindowsBusyForSkip() && !(m_script && m_script->IsCtrlHeldSkip())) ToggleSkipMode(1);
      break;
    case plat::kVkEscape:
    case plat::kVkSpace:
      OnHideWindows();
      break;
    default:
      // The message windows take an arrow first (a choice's highlight).
      if (IsArrow(vk)) {
        if (m_layers) m_layers->MessageWindowsKeyDown(vk);
        if (m_clickAreas) m_clickAreas->OnArrowKey(vk);
      }
      break;
  }
}

void CMainWndBase::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(vk);
  if (IsSystemScreenOpen()) {
    if (m_active) m_screens->OnKeyUp(vk, repeat, flags);
    return;
  }
  // The program's own handling comes first. When it takes the key, nothing below runs, neither the
  // end of a Ctrl or Shift skip nor the backlog keys.
  if (TakeKeyUp(vk)) return;
  if (m_layers && GetMessageWindowsState() != 2) m_layers->MessageWindowsKeyUp(vk);
  switch (vk) {
    case plat::kVkControl:
      ToggleSkipMode(-1);
      break;
    case plat::kVkShift:
      if (m_script) m_script->SetShiftHeldSkip(0);
      break;
    case plat::kVkReturn:
      // A press and release between two looks of a wait still count once.
      if (m_enterHeld) m_quickPress = 1;
      m_enterHeld = 0;
      if (GetMessageWindowsState() == 2) OnHideWindows();
      // The release is a left release off the screen (the click areas see area -1).
      m_keyClick = 1;
      // The point lies outside the screen, so m_keyClick is what makes OnLButtonUp count this
      // release.
      OnLButtonUp(0, plat::Point{-1, -1});
      m_keyClick = 0;
      StopSkipOnKeyUp();
      break;
    case plat::kVkEscape:
      m_cancelKey = 1;
      break;
    default:
      break;
  }
  OnKeyOpenHistory(vk);
}

// Serves mouse releases as well as Enter's. KeepsSkipRunning has the first word; otherwise a
// running skip or a skippable message is cancelled.
void CMainWndBase::StopSkipOnKeyUp() {
  if (KeepsSkipRunning()) return;
  if (m_script && (m_script->IsSkipping(false) || m_script->CanSkipMessage(false))) m_script->CancelSkip();
}

void CMainWndBase::OnKeyOpenHistory(uint32_t key) {
  if (key == plat::kVkPrior || key == plat::kVkHome) OpenBacklog();
}

// Turns the end of a hold into one quick press. A second call for the same release changes
// nothing, since the mark is already 0.
void CMainWndBase::EndLeftHold() {
  if (m_buttonDown[0]) m_quickPress = 1;
  m_buttonDown[0] = 0;
}

void CMainWndBase::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (ctx_.keyboard) ctx_.keyboard->KeyUp(plat::kVkLButton);
  const InputForm form = KeyRouting();
  // In this form the hold ends before any handler runs, so they already find m_quickPress set; the
  // other form does it in the last line. Enter's release is left out here because it holds no
  // button.
  if (form.hold_ends_first && !m_keyClick) EndLeftHold();
  if (IsSystemScreenOpen()) {
    m_screens->OnLButtonUp(flags, &point);
    // The screen has had the click, so the mark is dropped without leaving a quick press for the
    // script.
    if (!form.hold_ends_first) m_buttonDown[0] = 0;
    return;
  }
  CClickAreas* areas = m_clickAreas.get();
  if (GetMessageWindowsState() == 2) {
    OnHideWindows();
    if (form.hidden_release_only_shows) return;
  } else {
    if (m_layers) m_layers->MessageWindowsLButtonUp(flags, point.x, point.y);
    m_popupMenuOpen = 0;
    if ((areas && areas->m_selectedArea >= 0) || m_keyClick || plat::kScreenRect.Contains(point)) {
      // A running area wait takes the release in place of OnClickHandler, even in the form where
      // the press has already dealt with it.
      if (areas && areas->m_areaWaitMode != 0) {
        if (!form.area_wait_ends_on_press) areas->EndClickAreaWait(point.x, point.y, form.area_release_button);
      } else if (!(m_script && m_script->GetWaitState() == kOpChoiceInput)) {
        OnClickHandler();
      }
    }
  }
  // A real release ends the arrow keys' selection and selects what lies under the pointer. Enter's
  // release skips this, as its point of -1, -1 would lose the area chosen by the keys.
  if (!m_keyClick && areas) {
    areas->m_keyNavStarted = 0;
    areas->m_selectedArea = static_cast<int8_t>(areas->HitTest(point.x, point.y));
  }
  if (!form.hold_ends_first) EndLeftHold();
}

// ---------------------------------------------------------------------------
// Message windows, skips and the backlog.

void CMainWnd::OnHideWindows() {
  // A toggle despite its name: in state 1 the windows are told to hide, in any other state to
  // show. Callers that only want them shown must test for state 1 first.
  if (ScriptGone()) return;
  if (m_layers) m_layers->HideAllMessageWindows(GetMessageWindowsState() == 1);
  if (ctx_.keyboard) ctx_.keyboard->ResetClickLatches();
}

// Mode 0 flips the lasting skip, 1 starts the skip held by Ctrl, and a negative mode ends it. The
// windows' faces are redrawn even when the script has ended, but not when there is none.
void CMainWnd::ToggleSkipMode(int32_t mode) {
  if (!m_script) return;
  if (!ScriptGone()) {
    // Read before anything changes: true when no skip runs yet, so mode 0 would switch one on.
    const bool on = !m_script->IsSkipping(true);
    if (GetMessageWindowsState() != 1) {
      // A skip started while the windows are hidden shows them.
      if (mode >= 0 && on && !m_popupMenuOpen) OnHideWindows();
      if (mode < 0) m_script->SetCtrlHeldSkip(0);
    }
    ISoundManager* sm = sound();
    // True only with a sound manager, so the branches below may use sm without testing it again.
    const bool voice = sm && sm->IsChannelPlaying(kVoiceChannel);
    if (mode == 0) {
      m_script->SetSkipping(on ? 1 : 0);
      // Only starting a skip cuts the voice; switching it off lets the voice play on.
      if (on && voice) sm->StopChannel(kVoiceChannel, false);
    } else if (mode == 1) {
      m_script->SetCtrlHeldSkip(1);
      if (voice) sm->StopChannel(kVoiceChannel, false);
    } else {
      m_script->SetCtrlHeldSkip(0);
    }
  }
  if (m_layers) m_layers->RefreshMessageWindowFaces();
}

// Builds a number from 0 to 3: 1 for the running skip, 2 for the read skip, so both together give
// 3. Without apply it only reports, which lets FilterModalInput compare before and after.
int32_t CMainWndBase::UpdateSkipMenuState(bool apply) {
  int32_t state = 0;
  if (m_script) {
    if (m_script->GetReadSkipFlags() & kReadSkipOn) state += 2;
    if (m_script->IsSkipping(false)) state += 1;
  }
  if (apply) ApplySkipMenuState(state);
  return state;
}

void CMainWnd::ApplySkipMenuState(int32_t state) {
  // Takes the number apart again: state 2 marks the read skip and clears the plain one.
  if (m_popupMenu) m_popupMenu->UpdateSkipItems((state & 1) != 0, (state & 2) != 0);
}

void CMainWnd::OpenBacklog() {
  // The wheel, the Page Up and Home keys and the menu command all come through here, so these
  // conditions hold for each of them.
  if (!m_backlogAllowed || !m_layers || !m_layers->HasLogHistory() || ScriptGone()) return;
  if (m_screens) m_screens->OpenBacklog();
}

void CMainWnd::OnWheelOpenHistory(int32_t delta) {
  // Turned away from the player.
  if (delta > 0) OpenBacklog();
}


// ---------------------------------------------------------------------------
// Media waits a click ends.

bool CMainWndBase::StopVoiceForClick() {
  // Returns true only if a voice was really playing and has been stopped; CancelMediaWait updates
  // the cursor by that answer.
  ISoundManager* sm = sound();
  if (!sm || !m_script || !sm->IsChannelPlaying(kVoiceChannel)) return false;
  m_script->SetChannelState(kVoiceChannel, 1);
  sm->StopChannel(kVoiceChannel, false);
  // Has to be read before the next line clears the state, or the instruction would not be
  // finished.
  if (m_script->GetVoiceState() == 2) FinishScriptInstruction();
  m_script->SetVoiceState(0);
  return true;
}

void CMainWndBase::CancelMediaWait() {
  ISoundManager* sm = sound();
  if (sm && m_script) {
    // A voice playing while the voice state is 0 is left alone: the test stops StopVoiceForClick
    // from being called at all.
    const bool voice_stopped = m_script->GetVoiceState() != 0 && StopVoiceForClick();
    const int32_t ch = m_script->GetWaitedSeChannel();
    // A negative channel means no sound is waited for, and 32 belongs to the voice handled above,
    // so only 0 to 31 pass.
    if (ch >= 0 && ch < kVoiceChannel && sm->IsChannelPlaying(ch)) {
      sm->StopChannel(ch, false);
      m_script->ClearWaitedSeChannel();
      FinishScriptInstruction();
      UpdateWaitCursor();
    } else if (voice_stopped) {
      UpdateWaitCursor();
    }
  }
  // Stands outside the sound check, so a movie in state 1 ends even without a sound manager or
  // script.
  if (m_movie && m_movie->State() == 1) EndMovie(true);
}

// ---------------------------------------------------------------------------
// Menu commands.

void CMainWnd::OnCommand(uint32_t command) {
  // Once the script has ended or the program is quitting, every command is dropped, the quit
  // question included.
  if (ScriptGone()) return;
  IScriptContext* script = m_script.get();
  switch (command) {
    case kCmdWindowMode:
      SetDisplayMode(FullScreen() ? 0 : 1, 0);
      if (ctx_.keyboard) ctx_.keyboard->ResetClickLatches();
      break;
    case kCmdHideWindows:
      OnHideWindows();
      break;
    case kCmdLoad:
    case kCmdSave:
      if (ctx_.settings.m_scriptedLoadSave) {
        // The scenario has its own load and save menus.
        if (script) {
          // The jump is set before the wait is cancelled, so it is already in place when the
          // script goes on.
          script->SetPendingJump(command == kCmdLoad ? "LOADSYS" : "SAVESYS");
          script->CancelWait();
        }
      } else {
        // The first argument holds the groups as bits, 1 for load and 2 for save, so each command
        // opens a sheet with just its own group.
        OpenLoadSaveSheet(command == kCmdLoad ? 1 : 2, 1, 0);
      }
      break;
    case kCmdProperties:
      OpenPropertySheet(0);
      break;
    case kCmdHelp:
      OpenHelp();
      break;
    case kCmdMessageSkip:
      ToggleSkipMode(0);
      break;
    case kCmdReadSkip: {
      if (!script) break;
      const uint8_t bits = script->GetReadSkipFlags();
      script->SetReadSkipFlags(static_cast<uint8_t>(bits ^ kReadSkipOn));
      // bits still holds the old flags: 1 becomes 3 and enters here, 3 becomes 1 and does not.
      // Switching the read skip on ends the plain skip, stops the voice and shows the windows.
      if (!(bits & kReadSkipOn)) {
        script->SetSkipping(0);
        ISoundManager* sm = sound();
        if (sm && sm->IsChannelPlaying(kVoiceChannel)) sm->StopChannel(kVoiceChannel, false);
        if (GetMessageWindowsState() != 1 && !m_popupMenuOpen) OnHideWindows();
      }
      if (m_layers) m_layers->RefreshMessageWindowFaces();
      break;
    }
    case kCmdShowReadText:
      OpenBacklog();
      break;
    case kCmdAutoMode:
      if (script) script->SetAutoMode(script->IsAutoMode() ? 0 : 1);
      break;
    case kCmdBackToTitle:
      if (ShowMessage(Sjis(kTitleQuestion), plat::kBoxYesNo | plat::kBoxIconQuestion) == plat::kAnswerYes)
        GoToTitle();
      break;
    case kCmdQuit:
      ConfirmQuit();
      break;
    case kCmdMenuScenario1:
    case kCmdMenuScenario2: {
      if (!script) break;
      const char* name = command == kCmdMenuScenario1 ? "PPMENU1" : "PPMENU2";
      if (command == kCmdMenuScenario2) script->ResetStacks();
      if (!script->CallMenuScenario(name)) ShowMessage(Sjis(std::string(name) + "を呼び出せません。"), plat::kBoxOk);
      // Done even when the call failed and the message was shown, so the current instruction is
      // finished in both cases.
      script->SetYield(true);
      FinishScriptInstruction();
      break;
    }
    default:
      // 32783-32786 and 32795-32799: entries of the table without an effect.
      break;
  }
}

void CMainWndBase::OpenHelp() {
  // Every failure is quiet: no name, an extension outside the list or a file not found simply
  // opens nothing.
  const std::string& name = ctx_.app.m_helpFileName;
  if (name.empty() || !IsShowableHelp(name)) return;
  std::optional<std::filesystem::path> path = plat::ResolveInFolder(DataFolderPath(1), name);
  if (path) ctx_.platform->processes().OpenWithDesktop(path->string());
}

void CMainWnd::ConfirmQuit() {
  // Any answer other than Yes, such as closing the box, keeps the game running.
  if (ShowMessage(Sjis(kQuitQuestion), plat::kBoxYesNo | plat::kBoxIconQuestion) != plat::kAnswerYes) return;
  plat::Window& w = ctx_.platform->window();
  if (w.Exists()) w.Minimize();
  QuitConfirmed();
}

void CMainWndBase::GoToTitle() {
  if (m_script) m_script->ClearCancelRequest();
  if (m_layers) m_layers->StopAnimation();
  // Stops channels 0 to 31; the loop ends before the voice channel.
  if (ISoundManager* sm = sound())
    for (int32_t c = 0; c < kVoiceChannel; ++c) sm->StopChannel(c, false);
  if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  if (m_movie && m_movie->State() == 1) EndMovie(true);
  if (m_clickAreas) m_clickAreas->CancelWait();
  if (m_layers) {
    m_layers->CloseAllMessageWindows();
    m_layers->EndAllChoices();
  }
  // Started last, once the animation, movie, waits and choices of the old scenario have been
  // ended.
  if (m_script) m_script->StartScenario("TITLE");
}

// ---------------------------------------------------------------------------
// The property sheets.

template <class F>
int32_t CMainWnd::AsSheet(bool settings, F run) {
  plat::Platform& p = *ctx_.platform;
  // The old values are kept and put back, not set to 0, so a sheet opened inside another leaves
  // the outer one's marks standing.
  const uint8_t right = m_rightButtonActive, modal = m_modal, in_sheet = m_inSettingsSheet;
  m_rightButtonActive = 0;
  m_modal = 1;
  if (settings) m_inSettingsSheet = 1;
  // Only keys held before the sheet opened are compared afterwards; run returns when the sheet
  // closes, and by then a release may have passed this window by.
  const bool ctrl = p.AsyncKeyHeld(plat::kVkControl);
  const bool shift = p.AsyncKeyHeld(plat::kVkShift);
  const int32_t result = run();
  // A Ctrl let go while the sheet was up ends its skip; a Shift let go
  // ends what Shift drives.
  if (ctrl && !p.AsyncKeyHeld(plat::kVkControl)) ToggleSkipMode(-1);
  if (shift && !p.AsyncKeyHeld(plat::kVkShift)) FollowShiftKey(false);
  m_rightButtonActive = right;
  m_modal = modal;
  m_inSettingsSheet = in_sheet;
  return result;
}

// The template's body is in this file only, so code elsewhere comes in through this plain
// function.
int32_t CMainWnd::RunAsSheet(bool settings, const std::function<int32_t()>& run) { return AsSheet(settings, run); }

void CMainWnd::OpenPropertySheet(int32_t page) {
  if (!m_systemSheets) return;
  AsSheet(true, [&] { return m_systemSheets->RunSettingsSheet(page); });
}

int32_t CMainWnd::RunLoadSaveSheet(bool save, bool load, int32_t first) {
  // Without sheets the answer is -1, which OpenLoadSaveSheet does not take for a loaded game.
  return m_systemSheets ? m_systemSheets->RunLoadSaveSheet(save, load, first) : -1;
}

void CMainWnd::OpenLoadSaveSheet(int32_t kinds, int32_t which, int32_t page) {
  // Saving is offered only while its menu entry is enabled.
  const bool save = (kinds & 2) && m_menuEnables[kMenuEnableSave];
  std::optional<std::filesystem::path> file = plat::ResolveInFolder(ctx_.app.m_programFolder, GetSaveFilePath());
  std::error_code ec;
  // Loading is offered only when the save file exists. With the error code a path that cannot be
  // read counts as missing and throws nothing.
  const bool load = (kinds & 1) && file && std::filesystem::is_regular_file(*file, ec);
  // The load pages come before the save pages. If a group had 10 pages, save page 3 would open as
  // 13; with the save group alone nothing is added and it stays 3.
  const int32_t first = page + (save && load && which == 2 ? LoadSaveGroupPages() : 0);
  const int32_t result = AsSheet(false, [&] { return RunLoadSaveSheet(save, load, first); });
  // A result of 10 means a game was loaded; any other leaves the running scenario alone.
  if (result == 10) ResetForLoadedGame();
}

void CMainWnd::ResetForLoadedGame() {
  ResetWindowsForLoadedGame();
  if (m_layers) {
    m_layers->ResetMode(255);
    m_layers->StopAnimation();
  }
  // Here the voice is stopped too: channels 0 to 32.
  if (ISoundManager* sm = sound())
    for (int32_t c = 0; c <= kVoiceChannel; ++c) sm->StopChannel(c, false);
  if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  if (m_movie && m_movie->State() == 1) EndMovie(true);
  if (m_clickAreas) m_clickAreas->CancelWait();
  if (!m_script) return;
  m_script->ResetStacks();
  // Without the LOAD scenario the loaded game cannot go on, so the main window is closed.
  if (!m_script->LoadScenario("LOAD")) {
    DestroyWindow();
    return;
  }
  FinishScriptInstruction();
}

// ---------------------------------------------------------------------------
// The filter of the engine's menus and dialogs.

void CMainWndBase::ModalLoopStarted() {
  // A press already let through (state 4) stays pending: the loop may start
  // after the modal's first input was handled.
  if (m_menuEnterState != 4 && !ctx_.platform->AsyncKeyHeld(plat::kVkReturn)) m_menuEnterState |= 1;
}

// Returns true when the input must not reach the menu or dialog. In m_menuEnterState, 1 records
// that Enter was seen up and 2 a new press after that. From 0 with Enter held, repeats are
// swallowed; the release gives 1, the next press 3, its release 4 with a press posted, and that
// posted press passes and sets 0.
bool CMainWndBase::FilterModalInput(plat::Message& m, plat::ui::Modal& top) {
  using K = plat::MsgKind;
  plat::Platform& p = *ctx_.platform;
  const bool menu = top.ModalKind() == plat::ui::Modal::Kind::kMenu;
  // Tab closes a menu as Escape does.
  if (menu && m.kind == K::kKeyDown && m.code == plat::kVkTab) {
    // Only the key is changed in the copy. The posted Escape comes back through this filter as an
    // ordinary press and is let through.
    plat::Message esc = m;
    esc.code = plat::kVkEscape;
    p.queue().Post(esc);
    m_popupMenuOpen = 0;
    return true;
  }
  // An Enter held when the menu or dialog appeared does nothing; a new
  // press acts when it is released.
  bool consumed = false;
  if (m.kind == K::kKeyDown && m.code == plat::kVkReturn) {
    if (m_menuEnterState & 1) m_menuEnterState |= 2;
    if (m_menuEnterState != 4) {
      consumed = true;
    } else {
      m_menuEnterState = 0;
    }
  } else if (m.kind == K::kKeyUp && m.code == plat::kVkReturn && m_menuEnterState == 3) {
    m_menuEnterState = 4;
    plat::Message press{K::kKeyDown, plat::kVkReturn};
    p.queue().Post(press);
    consumed = true;
  } else if (m.kind == K::kButtonUp && m.code == plat::kVkLButton) {
    // A click drops a half-finished Enter, so its later release posts no press.
    m_menuEnterState = 0;
  }
  // The test of consumed matters: a release that has just set 4 would otherwise become 5 in the
  // same call, and the posted press would be swallowed.
  if (!consumed && !p.AsyncKeyHeld(plat::kVkReturn)) m_menuEnterState |= 1;
  // Ctrl keeps its skip going while the popup menu is open, Shift what it
  // drives.
  if (menu && m_popupMenuOpen && m_script && !consumed) {
    const bool down = m.kind == K::kKeyDown;
    const bool up = m.kind == K::kKeyUp;
    const int32_t before = UpdateSkipMenuState(false);
    bool touched = false;
    if (m.code == plat::kVkShift && (down || up)) {
      FollowShiftKey(down);
      touched = true;
    } else if (m.code == plat::kVkControl && (down || up)) {
      ToggleSkipMode(down ? 1 : -1);
      touched = true;
    }
    // A release always refreshes the menu's marks, a press only when the state changed, so a held
    // key's repeats do not redraw them.
    if (touched && (up || UpdateSkipMenuState(false) != before)) UpdateSkipMenuState(true);
  }
  return consumed;
}

}  // namespace engine
