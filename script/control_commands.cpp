// The commands that move the pc within and between scenarios (opcodes 1-8),
// the timers (241, 242, 255), the right-click and save enables (244, 245),
// the save caption (247), the message-frame settings (248, 249) and the play
// timer (250-252).
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr size_t kNameBuffer = ScriptCore::kNameSize + 1;

// Opcode 1: name. Both stacks are emptied; the scenario runs from its start.
uint32_t CmdJumpScenario(ScriptCore& s, int32_t) {
  char name[kNameBuffer];
  s.ReadName(name);
  if (s.m_stopped) return Completed(s);
  s.ResetStacks();
  s.LoadScenario(name);
  return ContinueAtPc(s);
}

// Opcode 2: name. The caller and the instruction after the call go on the
// sub-scenario stack.
uint32_t CmdCallScenario(ScriptCore& s, int32_t) {
  char name[kNameBuffer];
  s.ReadName(name);
  if (s.m_stopped) return Completed(s);
  if (!s.PushCall(s.m_scenarioName, s.NextInstruction())) {
    s.StackOverflow();
    return Completed(s);
  }
  s.LoadScenario(name);
  return ContinueAtPc(s);
}

// Opcode 3: back into the calling scenario, after the call.
uint32_t CmdReturnScenario(ScriptCore& s, int32_t) {
  char name[ScriptCore::kScenarioNameSize];
  uint32_t offset = 0;
  if (!s.PopCall(name, offset)) {
    s.StopWithMessage(Sjis("サブシナリオの戻り先がありません"));
    return Completed(s);
  }
  if (s.LoadScenario(name)) s.ReturnToOffset(offset);
  return ContinueAtPc(s);
}

// Opcode 4: u16 label.
uint32_t CmdGoto(ScriptCore& s, int32_t) {
  uint16_t label = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  s.JumpToLabel(label);
  return ContinueAtPc(s);
}

// Pushes the instruction after the current one and jumps to `label`.
uint32_t Gosub(ScriptCore& s, uint16_t label) {
  if (!s.PushGosub(s.NextInstruction())) {
    s.StackOverflow();
    return Completed(s);
  }
  s.JumpToLabel(label);
  return ContinueAtPc(s);
}

// Opcode 5: u16 label.
uint32_t CmdGosub(ScriptCore& s, int32_t) {
  uint16_t label = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  return Gosub(s, label);
}

// Opcode 6: back after the last gosub.
uint32_t CmdReturn(ScriptCore& s, int32_t) {
  uint32_t offset = 0;
  if (!s.PopGosub(offset)) {
    s.StopWithMessage(Sjis("サブルーチンの戻り先がありません"));
    return Completed(s);
  }
  s.ReturnToOffset(offset);
  return ContinueAtPc(s);
}

// Opcodes 7 and 8 (arg 1: a gosub): val n, u8 count, count x u16 labels.
// Label n is taken when 0 <= n < count; otherwise the command completes.
uint32_t CmdOnGoto(ScriptCore& s, int32_t gosub) {
  const int32_t n = s.ReadValue();
  const int32_t count = s.ReadByte();
  if (s.m_stopped || n < 0 || n >= count) return Completed(s);
  for (int32_t i = 0; i < n; ++i) s.ReadWord();
  uint16_t label = s.ReadWord();
  if (s.m_stopped) return Completed(s);
  if (gosub) return Gosub(s, label);
  s.JumpToLabel(label);
  return ContinueAtPc(s);
}

// Opcode 241: val ms.
uint32_t CmdStartTimer(ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  s.m_waitUntil = ScriptCore::ClockNow() + static_cast<uint32_t>(ms);
  return Completed(s);
}

// Opcodes 242 and 255: the instruction stays pending in its own state. The
// resumption ends state 242 when the clock reaches the timer; no engine wait
// ends state 255 (a scenario load or another part ends it).
uint32_t CmdWaitTimer(ScriptCore&, int32_t) { return 1; }

// Opcode 244: u8.
uint32_t CmdEnableRightClick(ScriptCore& s, int32_t) {
  const uint8_t v = s.ReadByte();
  if (IScriptHost* host = s.links().host) host->SetRightButtonActive(v != 0);
  return Completed(s);
}

// Opcode 245: u8; 1 enables loading as well.
uint32_t CmdEnableSaveLoad(ScriptCore& s, int32_t) {
  const uint8_t v = s.ReadByte();
  if (IScriptHost* host = s.links().host) {
    host->SetMenuEnable(kMenuEnableSave, v != 0);
    if (v == 1) host->SetMenuEnable(kMenuEnableLoad, true);
  }
  return Completed(s);
}

// Opcode 247: text of at most 255 bytes.
uint32_t CmdSetSaveCaption(ScriptCore& s, int32_t) {
  s.SetSaveTitle(s.ReadLine(255));
  return Completed(s);
}

// Opcode 248: u8 window, u8 bits: bold (no redraw), italic and shadow.
uint32_t CmdSetWindowFrameFlags(ScriptCore& s, int32_t) {
  const uint8_t window = s.ReadByte();
  const uint8_t bits = s.ReadByte();
  if (IMessageWindowService* m = s.links().messages) {
    m->SetMessageWindowStyleFlag(window, 0, (bits & 1) != 0, false);
    m->SetMessageWindowStyleFlag(window, 1, (bits & 2) != 0, true);
    m->SetMessageWindowStyleFlag(window, 2, (bits & 4) != 0, true);
  }
  return Completed(s);
}

// Opcode 249: u8 window, u8 slot, u8 red, u8 green, u8 blue.
uint32_t CmdSetWindowColor(ScriptCore& s, int32_t) {
  const uint8_t window = s.ReadByte();
  const uint8_t slot = s.ReadByte();
  const uint32_t red = s.ReadByte();
  const uint32_t green = s.ReadByte();
  const uint32_t blue = s.ReadByte();
  if (IMessageWindowService* m = s.links().messages)
    m->SetMessageWindowTextColor(window, slot, red | green << 8 | blue << 16);
  return Completed(s);
}

// Opcode 250: val ms.
uint32_t CmdStartPlayTimer(ScriptCore& s, int32_t) {
  s.StartPlayTimer(static_cast<uint32_t>(s.ReadValue()));
  return Completed(s);
}

// Opcode 251.
uint32_t CmdStopPlayTimer(ScriptCore& s, int32_t) {
  s.StopPlayTimer();
  return Completed(s);
}

// Opcode 252: u16 variable.
uint32_t CmdGetPlayTimer(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  s.SetVariable(var, static_cast<int32_t>(s.GetPlayTime()));
  return Completed(s);
}

}  // namespace

void AddControlCommands(OpcodeTable& t) {
  t.Set(1, CmdJumpScenario)
      .Set(2, CmdCallScenario)
      .Set(3, CmdReturnScenario)
      .Set(4, CmdGoto)
      .Set(5, CmdGosub)
      .Set(6, CmdReturn)
      .Set(7, CmdOnGoto, 0)
      .Set(8, CmdOnGoto, 1)
      .Set(241, CmdStartTimer)
      .Set(242, CmdWaitTimer)
      .Set(244, CmdEnableRightClick)
      .Set(245, CmdEnableSaveLoad)
      .Set(247, CmdSetSaveCaption)
      .Set(248, CmdSetWindowFrameFlags)
      .Set(249, CmdSetWindowColor)
      .Set(250, CmdStartPlayTimer)
      .Set(251, CmdStopPlayTimer)
      .Set(252, CmdGetPlayTimer)
      .Set(255, CmdWaitTimer);
}

}  // namespace engine
