// The second branch's click waits: opcode 141 and the resumption of its
// states (-13 a plain click wait, -10 the click wait after a message, -12
// and -11 automatic reading without and with a voice), on the keyboard
// state's down set the main window fills and the frame timer's time (m_now).
#include <algorithm>
#include <cstring>

#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "script/script_core.h"
#include "storage/save_file.h"

namespace branch2 {

namespace {

constexpr int32_t kVoiceChannel = 32;
// Enter's states in the click detection: up, pressed, pressed with Alt held.
constexpr uint16_t kEnterUp = 0, kEnterPressed = 1, kEnterWithAlt = 2;
constexpr uint32_t kMinColumns = 20;

engine::CKeyboardState* Keyboard() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? ctx->keyboard : nullptr;
}

bool AltHeld() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx && ctx->platform && ctx->platform->AsyncKeyHeld(plat::kVkMenu);
}

// Voice on and text off: the voice alone moves the text on.
bool VoiceOnly() {
  const engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx && ctx->settings.m_voiceOn == 1 && ctx->settings.m_textShown == 0;
}

// Opcode 141: u8 mode, val (kept as the wait parameter). Mode 0 waits for a
// click; any other mode is the wait after a message, which a skip passes
// and automatic reading ends by itself.
uint32_t CmdWaitClick(engine::ScriptCore& s, int32_t) {
  const uint8_t mode = s.ReadByte();
  const int32_t value = s.ReadValue();
  CScriptContext* c = SecondBranch(s);
  if (s.m_stopped || !c) return engine::Completed(s);
  c->m_waitParameter = value;
  c->ClearInputState();
  c->m_autoDeadline = 0;
  c->m_autoStart = 0;
  if (c->m_cancelWait) {
    c->EnableTextLog();
    c->ClearInputState();
    c->EndClickWait();
    return 1;
  }
  if (mode == 0) {
    c->SetWaitCursor(c->m_cursorWait);
    c->m_state = kStateClick;
    return 1;
  }
  engine::IScriptHost* host = c->links().host;
  if (c->m_quickLoadEnabled && host) {
    host->SetMenuEnable(engine::kMenuEnableSave, true);
    host->SetMenuEnable(engine::kMenuEnableLoad, true);
  }
  c->EnableTextLog();
  if (c->IsSkipOrAutoActive()) {
    c->SetWaitCursor(c->m_cursorSkip);
    c->EndClickWait();
    return 1;
  }
  if (!c->IsAutoMode()) {
    c->SetWaitCursor(c->m_cursorWait);
    c->m_state = kStateMessageClick;
  } else {
    c->StartAutoDeadline();
    c->SetWaitCursor(c->m_cursorAuto);
    c->m_state = c->GetVoiceState() != 0 ? kStateAutoWithVoice : kStateAuto;
  }
  c->m_waitInputArmed = 1;
  return 1;
}

}  // namespace

void AddClickWaitCommands(engine::OpcodeTable& t) { t.Set(141, CmdWaitClick); }

bool CScriptContext::LeftBitDown() {
  engine::CKeyboardState* k = Keyboard();
  return k && k->IsDown(plat::kVkLButton);
}

bool CScriptContext::HoldGate() {
  // The button that started the wait is no quick press when it is let go.
  if (m_links.host) m_links.host->ClearInputBytes();
  return false;
}

bool CScriptContext::ClickDetected() {
  engine::CKeyboardState* k = Keyboard();
  const bool left = k && k->IsDown(plat::kVkLButton);
  const bool enter = k && k->IsDown(plat::kVkReturn);
  bool click = false;
  // Alt is looked at first: Alt+Enter switches the window mode and must
  // never also answer a wait.
  if (m_enterState == kEnterUp && AltHeld()) m_enterState = kEnterWithAlt;
  else if (m_enterState == kEnterUp && enter) m_enterState = kEnterPressed;
  else if (!enter) {
    if (m_enterState == kEnterPressed) click = true;
    m_enterState = kEnterUp;
  }
  if (!m_leftPressed && left) m_leftPressed = 1;
  else if (m_leftPressed && !left) click = true;
  // A press let go before this look (both in one message pump) is still a
  // click; taken on every look so that a release seen above is not counted twice.
  engine::IScriptHost* host = m_links.host;
  if (host && host->TakeQuickPress() && !left && !enter) click = true;
  if (click) {
    m_leftPressed = 0;
    m_enterState = 0;
  }
  return click;
}

void CScriptContext::ClearInputState() {
  // The live state has no "pressed since the last look" bits to drop: what
  // is pending is the input bytes and the window's quick-press latch (a
  // button held when the wait begins is no quick press when let go).
  m_leftPressed = 0;
  m_enterState = 0;
  if (m_links.host) m_links.host->ClearInputBytes();
}

void CScriptContext::EndClickWait() {
  m_cancelWait = 0;
  if (engine::IScriptHost* host = m_links.host) {
    host->SetRightButtonActive(false);
    host->SetMenuEnable(engine::kMenuEnableSave, false);
  }
  EndWait();
}

void CScriptContext::StartAutoDeadline() {
  const uint32_t speed = m_links.save ? m_links.save->AutoModeWait() : 0;
  const uint32_t columns = m_links.messages ? m_links.messages->GetMessageWindowStatus() : 0;
  m_autoStart = m_now;
  m_autoDeadline = m_now + 10 * speed * (std::max(columns, kMinColumns) / 2);
}

void CScriptContext::SetWaitCursor(uint32_t n) {
  if (m_links.cursors) m_links.cursors->SetDefaultCursor(static_cast<int32_t>(n));
}

bool CScriptContext::IsSameVoice() const {
  if (m_voiceName[0] == 0 || m_replayVoiceName[0] == 0) return true;
  return std::strncmp(m_voiceName, m_replayVoiceName, sizeof m_voiceName) == 0;
}

bool CScriptContext::ClickWaitStep() {
  if (engine::CKeyboardState* k = Keyboard()) k->Poll();
  // A hidden message window ends no wait: what is pressed meanwhile is dropped.
  if (m_links.host && m_links.host->GetMessageWindowsState() == 2) {
    ClearInputState();
    return false;
  }
  switch (m_state) {
    case kStateClick:
      if (!ClickDetected()) return false;
      EndClickWait();
      return true;
    case kStateMessageClick:
      return MessageClickStep();
    case kStateAuto:
    case kStateAutoWithVoice:
      return AutoReadingStep();
    default:
      return false;
  }
}

bool CScriptContext::MessageClickStep() {
  if (IsSkipOrAutoActive()) {
    SetWaitCursor(m_cursorSkip);
    EndClickWait();
    return true;
  }
  if (IsAutoMode()) {
    const bool voice = GetVoiceState() != 0;
    if (!voice) StartAutoDeadline();
    SetWaitCursor(m_cursorAuto);
    m_state = voice ? kStateAutoWithVoice : kStateAuto;
    m_waitInputArmed = 1;
    return false;
  }
  // The button that started or answered the wait must be let go first.
  if (m_waitInputArmed) {
    if (LeftBitDown()) return HoldGate();
    m_leftPressed = 0;
    m_waitInputArmed = 0;
  }
  if (!ClickDetected()) return false;
  EndClickWait();
  return true;
}

bool CScriptContext::AutoReadingStep() {
  if (!IsAutoMode() && !VoiceOnly()) {
    SetWaitCursor(m_cursorWait);
    m_state = kStateMessageClick;
    m_waitInputArmed = 1;
    return MessageClickStep();
  }
  if (IsSkipOrAutoActive()) {
    SetWaitCursor(m_cursorSkip);
    EndClickWait();
    return true;
  }
  if (m_waitInputArmed) {
    if (LeftBitDown()) return HoldGate();
    // The deadline counts from the release of the button held at the start.
    m_autoDeadline = m_autoDeadline - m_autoStart + m_now;
    m_autoStart = m_now;
    m_leftPressed = 0;
    m_waitInputArmed = 0;
  }
  if (ClickDetected()) {
    EndClickWait();
    return true;
  }
  if (plat::TimeDiff(m_now, m_autoDeadline) < 0) return false;
  if (m_links.sound && m_links.sound->IsChannelPlaying(kVoiceChannel)) return false;
  SetChannelState(kVoiceChannel, 1);
  EndClickWait();
  return true;
}

}  // namespace branch2
