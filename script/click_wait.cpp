// The click waits: opcode 141 and its four wait states, the input polling,
// the automatic-reading delay, the release gate, and the cursors of
// opcode 189.
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr int32_t kVoiceChannel = 32;
constexpr uint32_t kJoystickButton1 = 0x10;

bool AltHeld() {
  EngineContext* ctx = EngineContext::Current();
  return ctx && ctx->platform && ctx->platform->AsyncKeyHeld(plat::kVkMenu);
}

// Opcode 141: u8 mode, val (read and not used).
uint32_t CmdWaitClick(ScriptCore& s, int32_t) {
  uint8_t mode = s.ReadByte();
  s.ReadValue();
  s.ClearInputState();
  if (s.m_cancelWait) {
    s.EnableTextLog();
    s.ClearInputState();
    s.FinishClickWait();
    return 1;
  }
  auto show = [&s](uint32_t n) {
    if (s.links().cursors) s.links().cursors->SetDefaultCursor(static_cast<int32_t>(n));
  };
  if (mode == 0) {
    show(s.m_cursorWait);
    s.m_state = kStateClickPlain;
    return 1;
  }
  s.EnableTextLog();
  if (s.IsSkipOrAutoActive()) {
    show(s.m_cursorSkip);
    s.FinishClickWait();
    return 1;
  }
  if (s.m_autoMode == 1) {
    show(s.m_cursorAuto);
    if (s.m_voiceState == 0) {
      s.StartAutoDelay(ScriptCore::ClockNow());
      s.m_state = kStateClickAuto;
    } else {
      s.m_state = kStateClickVoice;
    }
    s.m_waitInputArmed = 1;
    return 1;
  }
  show(s.m_cursorWait);
  const EngineContext* ctx = EngineContext::Current();
  bool voice_only = ctx && ctx->settings.m_voiceOn == 1 && ctx->settings.m_textShown == 0;
  s.m_state = voice_only && s.m_voiceState != 0 ? kStateClickVoice : kStateClickSkippable;
  s.m_waitInputArmed = 1;
  return 1;
}

// Opcode 189: val wait cursor, val automatic-mode cursor, val skip cursor,
// val (read and not used).
uint32_t CmdSetWaitCursors(ScriptCore& s, int32_t) {
  s.m_cursorWait = static_cast<uint32_t>(s.ReadValue());
  s.m_cursorAuto = static_cast<uint32_t>(s.ReadValue());
  s.m_cursorSkip = static_cast<uint32_t>(s.ReadValue());
  s.ReadValue();
  return Completed(s);
}

}  // namespace

void AddWaitCommands(OpcodeTable& t) {
  t.Set(141, CmdWaitClick).Set(189, CmdSetWaitCursors);
}

void ScriptCore::EnableTextLog() {
  if (EngineContext* ctx = EngineContext::Current()) ctx->app.m_textLogEnabled = 1;
}

void ScriptCore::CancelWait() {
  if ((m_state >= kStateClickPlain && m_state <= kStateClickSkippable) || m_state == 141)
    EndWait();
  else
    m_cancelWait = 1;
}

void ScriptCore::ClearInputState() {
  // The original also read the live state of both buttons and Enter to drop
  // their "pressed since the last look" bits; our live state has no such
  // bits, so only the polling fields and the window's bytes are cleared.
  m_inputButtonSeen = 0;
  m_inputKeyState = 0;
  m_inputPrevBit = 0;
  if (m_links.host) m_links.host->ClearInputBytes();
}

bool ScriptCore::PollClickInput() {
  IScriptHost* host = m_links.host;
  if (!host) return false;
  const bool button = host->IsButtonDown();
  const bool key = host->IsKeyDown();
  const bool alt = AltHeld();
  const uint16_t joystick = (host->JoystickButtons() & kJoystickButton1) ? 1 : 0;
  bool result = false;
  if (joystick != m_inputPrevBit && joystick == 0) result = true;
  m_inputPrevBit = joystick;
  // A key pressed with Alt held (state 2) never counts.
  if (key) {
    if (m_inputKeyState == 0) m_inputKeyState = alt ? 2 : 1;
  } else {
    if (m_inputKeyState == 1) result = true;
    m_inputKeyState = 0;
  }
  if (m_inputButtonSeen == 0 && button)
    m_inputButtonSeen = 1;
  else if (m_inputButtonSeen == 1 && !button)
    result = true;
  // A press that went down and up between two polls counts too.
  if (host->TakeQuickPress() && !button && !key) result = true;
  if (result) {
    m_inputButtonSeen = 0;
    m_inputKeyState = 0;
    m_inputPrevBit = 0;
  }
  return result;
}

void ScriptCore::FinishClickWait() {
  m_cancelWait = 0;
  if (IScriptHost* host = m_links.host) {
    host->SetRightButtonActive(false);
    host->SetMenuEnable(kMenuEnableSave, false);
  }
  EndWait();
}

bool ScriptCore::IsSkipOrAutoActive() const { return GetReadSkipFlags() == 3 || IsSkipping(false); }

void ScriptCore::StartAutoDelay(uint32_t now) {
  const uint32_t d = m_links.save ? m_links.save->AutoModeWait() : 0;
  const uint32_t visible = m_links.messages ? m_links.messages->GetMessageWindowStatus() : 0;
  const uint32_t delay = d == 0 ? 0 : ((visible / 2) * d + 1) * 20;
  m_autoWaitStart = now;
  m_waitUntil = now + delay;
}

void ScriptCore::ShowWaitCursor(uint32_t n) {
  if (m_links.cursors) m_links.cursors->SetDefaultCursor(static_cast<int32_t>(n));
}

bool ScriptCore::FinishWithCursor(uint32_t n) {
  ShowWaitCursor(n);
  FinishClickWait();
  return true;
}

bool ScriptCore::PassReleaseGate() {
  if (!m_waitInputArmed) return true;
  if (m_links.host && m_links.host->IsButtonDown()) return false;
  m_inputButtonSeen = 0;
  m_waitInputArmed = 0;
  return true;
}

bool ScriptCore::ClickWaitStep(uint32_t now) {
  // A hidden window never ends a wait: what was pressed meanwhile is dropped.
  if (m_links.host && m_links.host->GetMessageWindowsState() == 2) {
    ClearInputState();
    return false;
  }
  switch (m_state) {
    case kStateClickPlain:
      if (!PollClickInput()) return false;
      FinishClickWait();
      return true;
    case kStateClickSkippable:
      return SkippableWaitStep(now);
    case kStateClickVoice:
      return VoiceWaitStep(now);
    case kStateClickAuto:
      return AutoDelayStep(now);
    default:
      return false;
  }
}

uint32_t ScriptCore::ClickWaitDue(uint32_t now) const {
  if (m_links.host && m_links.host->GetMessageWindowsState() == 2) return kIdleNothingDue;
  switch (m_state) {
    case kStateClickPlain:
      return kIdleNothingDue;
    case kStateClickSkippable:
      return IsSkipOrAutoActive() || m_autoMode == 1 ? kIdleEveryCall : kIdleNothingDue;
    case kStateClickAuto:
      if (!m_autoMode || IsSkipOrAutoActive()) return kIdleEveryCall;
      // The delay starts once the button that is down comes up.
      if (m_waitInputArmed) return m_links.host && m_links.host->IsButtonDown() ? kIdleNothingDue : kIdleEveryCall;
      return IdleDueAt(now, m_waitUntil);
    default:
      // The voice wait follows the voice channel, which no message reports.
      return kIdleEveryCall;
  }
}

bool ScriptCore::SkippableWaitStep(uint32_t now) {
  if (IsSkipOrAutoActive()) return FinishWithCursor(m_cursorSkip);
  if (m_autoMode == 1) {
    if (m_voiceState == 0) {
      StartAutoDelay(now);
      m_state = kStateClickAuto;
    } else {
      m_state = kStateClickVoice;
    }
    ShowWaitCursor(m_cursorAuto);
    m_waitInputArmed = 1;
    return false;
  }
  if (!PassReleaseGate()) return false;
  if (!PollClickInput()) return false;
  FinishClickWait();
  return true;
}

bool ScriptCore::VoiceWaitStep(uint32_t now) {
  const EngineContext* ctx = EngineContext::Current();
  const bool voice_only = ctx && ctx->settings.m_voiceOn == 1 && ctx->settings.m_textShown == 0;
  if (!voice_only && !m_autoMode) {
    m_state = kStateClickSkippable;
    ShowWaitCursor(m_cursorWait);
    m_waitInputArmed = 1;
    return SkippableWaitStep(now);
  }
  if (IsSkipOrAutoActive()) return FinishWithCursor(m_cursorSkip);
  if (PassReleaseGate() && PollClickInput()) {
    FinishClickWait();
    return true;
  }
  if (m_voiceState == 0 || !m_links.sound) {
    FinishClickWait();
    return true;
  }
  if (!m_links.sound->IsChannelPlaying(kVoiceChannel)) {
    SetChannelState(kVoiceChannel, 1);
    FinishClickWait();
    return true;
  }
  return false;
}

bool ScriptCore::AutoDelayStep(uint32_t now) {
  if (!m_autoMode) {
    m_state = kStateClickSkippable;
    ShowWaitCursor(m_cursorWait);
    m_waitInputArmed = 1;
    return SkippableWaitStep(now);
  }
  if (IsSkipOrAutoActive()) return FinishWithCursor(m_cursorSkip);
  if (m_waitInputArmed) {
    if (m_links.host && m_links.host->IsButtonDown()) return false;
    // The delay starts over once the button that was down is up.
    m_waitUntil = m_waitUntil - m_autoWaitStart + now;
    m_autoWaitStart = now;
    m_inputButtonSeen = 0;
    m_waitInputArmed = 0;
  }
  if (PollClickInput() || plat::TimeDiff(now, m_waitUntil) >= 0) {
    FinishClickWait();
    return true;
  }
  return false;
}

}  // namespace engine
