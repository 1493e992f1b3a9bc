// The flag commands (opcodes 48-54, 59, 60) and the variable commands
// (64-71, 76) over the context's stores.
//
// Script arithmetic wraps at 32 bits; a division or remainder by 0 gives 0,
// and -2147483648 / -1 gives -2147483648 (its remainder 0), so no operand
// can trap.

#include "engine/message_window_service.h"
#include "engine/text_helpers.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr uint32_t kVariableStatusKind = 20;

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) + b); }
int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) - b); }
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) * b); }
int32_t Div(int32_t a, int32_t b) { return b == 0 ? 0 : Wrap(static_cast<int64_t>(a) / b); }
int32_t Mod(int32_t a, int32_t b) { return b == 0 ? 0 : Wrap(static_cast<int64_t>(a) % b); }

// Jumps to `label` when `taken`, else completes.
uint32_t JumpIf(ScriptCore& s, bool taken, uint16_t label) {
  if (!taken || s.m_stopped) return Completed(s);
  s.JumpToLabel(label);
  return ContinueAtPc(s);
}

// u16 n, the highest number the store is to hold; a failure stops the script.
template <class Store>
uint32_t Allocate(ScriptCore& s, Store& store, const char* failure) {
  const uint16_t n = s.ReadWord();
  if (!s.m_stopped && !store.Resize(n + 1)) s.StopWithMessage(Sjis(failure));
  return Completed(s);
}

// u16 source, u16 destination, u16 count.
template <class Store>
uint32_t MoveWithin(ScriptCore& s, Store& store) {
  const uint16_t source = s.ReadWord();
  const uint16_t destination = s.ReadWord();
  const uint16_t count = s.ReadWord();
  store.MoveRange(source, destination, count);
  return Completed(s);
}

// Opcode 48.
uint32_t CmdAllocFlags(ScriptCore& s, int32_t) { return Allocate(s, *s.m_flags, "フラグの確保に失敗しました"); }

// Opcode 49: u16 flag, u8 mode (0 clear, 1 set, 2 toggle).
uint32_t CmdSetFlag(ScriptCore& s, int32_t) {
  const uint16_t flag = s.ReadWord();
  const uint8_t mode = s.ReadByte();
  s.m_flags->SetBit(flag, mode);
  return Completed(s);
}

// Opcode 50: u16 first, u16 last, u8 mode.
uint32_t CmdSetFlagRange(ScriptCore& s, int32_t) {
  const uint16_t first = s.ReadWord();
  const uint16_t last = s.ReadWord();
  const uint8_t mode = s.ReadByte();
  s.m_flags->SetRange(first, last, mode);
  return Completed(s);
}

// Opcodes 51 (arg 1: jump when set) and 59 (arg 0: when clear): u16 flag,
// u16 label.
uint32_t CmdJumpIfFlag(ScriptCore& s, int32_t when_set) {
  const uint16_t flag = s.ReadWord();
  const uint16_t label = s.ReadWord();
  return JumpIf(s, s.m_flags->TestBit(flag) == (when_set != 0), label);
}

// Opcode 52.
uint32_t CmdMoveFlags(ScriptCore& s, int32_t) { return MoveWithin(s, *s.m_flags); }

// Opcode 53: u8 mask, then the mask's records: the rest of the instruction.
uint32_t CmdDefineFlagMask(ScriptCore& s, int32_t) {
  const uint8_t mask = s.ReadByte();
  if (s.m_stopped) return Completed(s);
  const uint32_t end = s.NextInstruction();
  const uint32_t at = s.m_pc < end ? s.m_pc : end;
  s.m_flags->SetMask(mask, s.m_code.data() + at, end - at);
  return Completed(s);
}

// Opcodes 54 (arg 0: every masked flag set) and 60 (arg 1: a mode operand
// follows the mask): u8 mask, [u8 mode,] u16 label.
uint32_t CmdJumpIfMask(ScriptCore& s, int32_t with_mode) {
  const uint8_t mask = s.ReadByte();
  const uint32_t mode = with_mode ? s.ReadByte() : 0;
  const uint16_t label = s.ReadWord();
  return JumpIf(s, s.m_flags->TestMask(mask, mode), label);
}

// Opcode 64.
uint32_t CmdAllocVariables(ScriptCore& s, int32_t) {
  return Allocate(s, *s.m_variables, "変数の確保に失敗しました。");
}

// Opcode 65: u16 variable, val.
uint32_t CmdSetVariable(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  const int32_t v = s.ReadValue();
  s.m_variables->Set(var, v);
  return Completed(s);
}

// Opcodes 66 (arg 1) and 67 (arg -1): u16 variable.
uint32_t CmdStepVariable(ScriptCore& s, int32_t step) {
  const uint16_t var = s.ReadWord();
  if (step > 0)
    s.m_variables->Increment(var);
  else
    s.m_variables->Decrement(var);
  return Completed(s);
}

// Opcode 68: u16 variable, (u8 operator, val) pairs, a byte above 4. Sum S
// and term T: a multiplicative operator after a pair (the next byte's low
// four bits 2 or more, the end included) keeps building T; an additive one
// folds the pair into S.
uint32_t CmdCalc(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  int32_t sum = 0, term = 0;
  uint8_t op = s.ReadByte();
  while (op <= 4 && !s.m_stopped) {
    const int32_t x = s.ReadValue();
    const uint8_t next = s.ReadByte();
    if ((next & 0x0F) >= 2) {
      switch (op) {
        case 0: term = x; break;
        case 1: term = Sub(0, x); break;
        case 2: term = Mul(term, x); break;
        case 3: term = Div(term, x); break;
        default: term = Mod(term, x); break;
      }
    } else {
      switch (op) {
        case 0: sum = Add(sum, x); break;
        case 1: sum = Sub(sum, x); break;
        case 2: sum = Add(sum, Mul(term, x)), term = 0; break;
        case 3: sum = Add(sum, Div(term, x)), term = 0; break;
        default: sum = Add(sum, Mod(term, x)), term = 0; break;
      }
    }
    op = next;
  }
  if (!s.m_stopped) s.m_variables->Set(var, Add(term, sum));
  return Completed(s);
}

// Opcode 69: u16 first, u16 last, val. A random operand draws a new number
// for every variable (after one drawn and dropped).
uint32_t CmdFillVariables(ScriptCore& s, int32_t) {
  const int32_t first = s.ReadWord();
  const int32_t last = s.ReadWord();
  const uint32_t operand = static_cast<uint32_t>(s.ReadInt());
  if (s.m_stopped) return Completed(s);
  CVariableSet& vars = *s.m_variables;
  const int32_t v = vars.EvalOperand(operand);
  if (last < first) return Completed(s);
  if (operand & kValueRandomBit) {
    for (int32_t i = first; i <= last && i < vars.m_count; ++i) vars.Set(i, vars.EvalOperand(operand));
  } else {
    vars.Fill(first, last - first + 1, v);
  }
  return Completed(s);
}

// Opcode 70.
uint32_t CmdMoveVariables(ScriptCore& s, int32_t) { return MoveWithin(s, *s.m_variables); }

bool Holds(int32_t a, uint8_t relation, int32_t b) {
  switch (relation) {
    case 0: return a == b;
    case 1: return a < b;
    case 2: return a <= b;
    case 3: return a > b;
    case 4: return a >= b;
    case 5: return a != b;
    default: return false;
  }
}

// Opcode 71: tests (val, u8 relation, val), each followed by a connector:
// 0 then u16 label (jump), 1 then u16 variable and val (assign), 255 (end),
// another value: one more test, which must hold as well.
uint32_t CmdIf(ScriptCore& s, int32_t) {
  for (;;) {
    const int32_t a = s.ReadValue();
    const uint8_t relation = s.ReadByte();
    const int32_t b = s.ReadValue();
    if (s.m_stopped || !Holds(a, relation, b)) return Completed(s);
    const uint8_t connector = s.ReadByte();
    if (s.m_stopped) return Completed(s);
    if (connector == 0) return JumpIf(s, true, s.ReadWord());
    if (connector == 1) {
      const uint16_t var = s.ReadWord();
      const int32_t v = s.ReadValue();
      if (!s.m_stopped) s.m_variables->Set(var, v);
      return Completed(s);
    }
    if (connector == 255) return Completed(s);
  }
}

// Opcode 76: u16 variable, u8 kind. Kind 20: message window 0's
// visible-character count becomes the variable's value.
uint32_t CmdSetSystemValue(ScriptCore& s, int32_t) {
  const uint16_t var = s.ReadWord();
  const uint8_t kind = s.ReadByte();
  if (kind == kVariableStatusKind && s.links().messages)
    s.links().messages->SetMessageWindowStatus(static_cast<uint32_t>(s.m_variables->Get(var)));
  return Completed(s);
}

}  // namespace

void AddStoreCommands(OpcodeTable& t) {
  t.Set(48, CmdAllocFlags)
      .Set(49, CmdSetFlag)
      .Set(50, CmdSetFlagRange)
      .Set(51, CmdJumpIfFlag, 1)
      .Set(52, CmdMoveFlags)
      .Set(53, CmdDefineFlagMask)
      .Set(54, CmdJumpIfMask, 0)
      .Set(59, CmdJumpIfFlag, 0)
      .Set(60, CmdJumpIfMask, 1)
      .Set(64, CmdAllocVariables)
      .Set(65, CmdSetVariable)
      .Set(66, CmdStepVariable, 1)
      .Set(67, CmdStepVariable, -1)
      .Set(68, CmdCalc)
      .Set(69, CmdFillVariables)
      .Set(70, CmdMoveVariables)
      .Set(71, CmdIf)
      .Set(76, CmdSetSystemValue);
}

}  // namespace engine
