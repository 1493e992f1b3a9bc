// The commands between the scenario and the engine's user interface: the
// opcodes accepted without effect, the confirmation prompt (179), the popup
// menu's scenario items and the sub-scenarios they call with their returns
// (208-212), window 0's voice prefixes and log speaker default (215, 218),
// and the save, load and options screens (229, 230).
#include <cstring>
#include <string>

#include "engine/engine_objects.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "platform/message_box.h"
#include "script/opcode_table.h"
#include "script/script_context.h"
#include "script/script_context_base.h"
#include "script/script_core.h"
#include "engine/user_messages.h"

namespace engine {

namespace {

constexpr int32_t kConfirmScreen = 3;

// Opcode 179: val variable, text (at most 255 bytes, not shown), u8 kind.
// The confirmation screen asks; its answer lands in the variable and ends
// the wait. When the screen is already up or cannot be opened, the command
// completes at once (nothing would ever end its wait).
uint32_t CmdConfirm(ScriptCore& s, int32_t) {
  const int32_t variable = s.ReadValue();
  s.ReadLine(255);
  const uint8_t kind = s.ReadByte();
  IScreenManager* screens = s.links().screens;
  if (s.m_stopped || !screens || screens->IsOpen(kConfirmScreen)) return Completed(s);
  screens->SetScreenVariant(kConfirmScreen, kind);
  s.m_confirmResultVariable = static_cast<uint32_t>(variable);
  if (!screens->OpenConfirm("", ScriptCore::OnScreenResult, reinterpret_cast<uintptr_t>(&s))) return Completed(s);
  return 1;
}

// Opcode 208: u8 item, text (at most 32 bytes).
uint32_t CmdSetPopupMenuItemText(ScriptCore& s, int32_t) {
  const uint8_t item = s.ReadByte();
  const std::string text = s.ReadLine(32);
  if (IPopupMenu* m = s.links().popup_menu) m->SetItemText(item, text);
  return Completed(s);
}

// Opcode 209: u8 item, u8 state.
uint32_t CmdEnablePopupMenuItem(ScriptCore& s, int32_t) {
  const uint8_t item = s.ReadByte();
  const uint8_t state = s.ReadByte();
  if (IPopupMenu* m = s.links().popup_menu) m->SetItemEnabled(item, state);
  return Completed(s);
}

// Opcode 210: u8 placement mode.
uint32_t CmdSetPopupMenuMode(ScriptCore& s, int32_t) {
  const uint8_t mode = s.ReadByte();
  if (IPopupMenu* m = s.links().popup_menu) m->SetPlacement(mode);
  return Completed(s);
}

// Opcodes 211 (arg 1: the menu opens again) and 212 (arg 0): back to the
// point the popup menu's sub-scenario was called from.
uint32_t CmdPopupReturn(ScriptCore& s, int32_t reopen) {
  char name[ScriptCore::kScenarioNameSize];
  uint32_t offset = 0;
  if (!s.PopCall(name, offset)) {
    s.StopWithMessage(reopen ? Sjis("PPORT:サブシナリオの戻り先がありません。")
                             : Sjis("PPCRT:サブシナリオの戻り先がありません。"));
    return 1;
  }
  if (!s.LoadScenario(name) || !s.ReturnToOffset(offset)) return ContinueAtPc(s);
  s.EndWait();
  if (reopen)
    if (IPopupMenu* m = s.links().popup_menu) m->Show();
  return 0;
}

// Opcode 215: val list, u16 count, then count texts of at most 13 bytes.
uint32_t CmdAddVoicePrefixes(ScriptCore& s, int32_t) {
  const int32_t list = s.ReadValue();
  const uint16_t count = s.ReadWord();
  IMessageWindowService* windows = s.links().messages;
  for (uint32_t k = 0; k < count && !s.m_stopped && s.m_pc < s.NextInstruction(); ++k) {
    char text[14];
    if (!s.ReadLineToBuffer(text, 13)) break;
    if (windows) windows->AddMessageWindowVoicePrefix(list, text);
  }
  return Completed(s);
}

// Opcode 218: val speaker.
uint32_t CmdSetLogSpeakerDefault(ScriptCore& s, int32_t) {
  const int32_t v = s.ReadValue();
  if (IMessageWindowService* windows = s.links().messages) windows->SetLogSpeakerDefault(static_cast<uint8_t>(v));
  return Completed(s);
}

// Opcode 229: u8 v: 0 or 2 the save screen, 1 or 3 the load screen.
uint32_t CmdOpenSaveLoadScreen(ScriptCore& s, int32_t) {
  const uint8_t v = s.ReadByte();
  if (IScreenManager* screens = s.links().screens; screens && !s.m_stopped) {
    if (v == 0 || v == 2)
      screens->OpenSave();
    else if (v == 1 || v == 3)
      screens->OpenLoad();
  }
  return Completed(s);
}

// Opcode 230.
uint32_t CmdOpenOptionsScreen(ScriptCore& s, int32_t) {
  if (s.m_stopped) return Completed(s);
  if (IScriptHost* host = s.links().host; host && host->OpenOptionsSheet()) return Completed(s);
  if (IScreenManager* screens = s.links().screens) screens->OpenOptions();
  return Completed(s);
}

}  // namespace

uint32_t ScriptCore::OnScreenResult(int32_t result, uintptr_t context) {
  auto* c = reinterpret_cast<ScriptCore*>(context);
  c->SetVariable(static_cast<int32_t>(c->m_confirmResultVariable), result);
  if (c->GetWaitState() == 179) c->EndWait();
  return 0;
}

void AddMenuCommands(OpcodeTable& t) {
  for (uint8_t op : {100, 102, 103, 104, 190, 191, 233}) t.Set(op, [](ScriptCore& s, int32_t) { return Completed(s); });
  t.Set(179, CmdConfirm);
  t.Set(208, CmdSetPopupMenuItemText).Set(209, CmdEnablePopupMenuItem).Set(210, CmdSetPopupMenuMode);
  t.Set(211, CmdPopupReturn, 1).Set(212, CmdPopupReturn, 0);
  t.Set(215, CmdAddVoicePrefixes).Set(218, CmdSetLogSpeakerDefault);
  t.Set(229, CmdOpenSaveLoadScreen).Set(230, CmdOpenOptionsScreen);
}

// --- The popup menu's sub-scenarios -------------------------------------------------

void ScriptContextBase::RememberPopupReturn() {
  std::memcpy(m_popupReturnName, m_scenarioName, sizeof m_popupReturnName);
  const bool pending = m_state >= 0 && !m_pcMoved && m_pc > m_instrStart && m_pc <= NextInstruction();
  m_popupReturnOffset = pending ? m_instrStart : m_pc;
}

// The menu's two scenario entries, as the window's menu commands run them.
void ScriptContextBase::RunPopupEntry(int32_t item) {
  if (m_ended || m_stopped || (item != 0 && item != 1)) return;
  const char* name = item == 0 ? "PPMENU1" : "PPMENU2";
  if (item == 1) ResetStacks();
  // A sub-scenario that is not there is reported and the game goes on where it was.
  if (!CallMenuScenario(name)) ShowEngineMessage(Sjis(std::string(name) + "を呼び出せません。"), plat::kBoxOk);
  SetYield(true);
  ScriptCore::EndWait();
}

}  // namespace engine
