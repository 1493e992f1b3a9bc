/*
 * Hands the message windows' calls on to the one ScriptCore behind s_, keeping no state of its
 * own. Where it reaches into the core's variables or flag set directly, it first checks that the
 * object exists and otherwise falls back to a neutral result.
 */
#include "script/message_script_link.h"

#include "script/script_core.h"

namespace engine {

void ScriptMessageLink::EndTextWait() { s_.EndWait(); }
bool ScriptMessageLink::IsSkipping(bool strict) { return s_.IsSkipping(strict); }
bool ScriptMessageLink::CanSkipMessage() { return s_.CanSkipMessage(false); }
uint8_t ScriptMessageLink::GetReadSkipFlags() { return s_.GetReadSkipFlags(); }
void ScriptMessageLink::SetReadSkipFlags(uint8_t bits) { s_.SetReadSkipFlags(bits); }
// A null title becomes an empty one here, whereas SetSaveText passes its pointer on unchanged.
void ScriptMessageLink::SetSaveTitle(const char* text) { s_.SetSaveTitle(text ? text : ""); }
void ScriptMessageLink::SetSaveText(const char* text) { s_.SetSaveText(text); }
void ScriptMessageLink::SetCanAdvance(bool can) { s_.SetCanAdvance(can); }
int32_t ScriptMessageLink::GetVariable(int32_t i) { return s_.m_variables ? s_.m_variables->Get(i) : 0; }
void ScriptMessageLink::SetVariable(int32_t i, int32_t value) { s_.SetVariable(i, value); }
// Without variables the raw operand is the value, so 5 gives 5.
int32_t ScriptMessageLink::EvalValue(uint32_t operand) {
  return s_.m_variables ? s_.m_variables->EvalOperand(operand) : static_cast<int32_t>(operand);
}
// Without the flag set no message counts as read.
bool ScriptMessageLink::IsMessageRead(int32_t n) { return s_.m_globalFlags && s_.m_globalFlags->TestBit(n); }
void ScriptMessageLink::MarkMessageRead(int32_t n) {
  if (s_.m_globalFlags) s_.m_globalFlags->SetBit(n, 1);
}

}  // namespace engine
