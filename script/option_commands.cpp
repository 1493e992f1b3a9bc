// The commands that describe the scenario's option pages of the settings
// sheet (opcodes 224-228, 231, 232). Every command completes; one whose
// operands run past its own instruction is a malformed scenario and stops
// the script with "このシナリオは実行できません。".
#include <memory>
#include <string>

#include "engine/option_page_model.h"
#include "script/opcode_table.h"
#include "script/script_context.h"
#include "script/script_core.h"

namespace engine {

namespace {

OptionPageSet* Pages(ScriptCore& s) { return s.OptionPages(); }

// The operands read lay inside the instruction; else the script stops.
bool ReadWithin(ScriptCore& s) {
  if (s.m_stopped) return false;
  if (s.m_pc <= s.NextInstruction()) return true;
  s.StopCannotRun();
  return false;
}

std::string LongName(ScriptCore& s) {
  char name[29];
  s.ReadLongName(name);
  return name;
}

// Opcode 224: u8 page, lname title.
uint32_t CmdDefineOptionPage(ScriptCore& s, int32_t) {
  const uint8_t page = s.ReadByte();
  const std::string title = LongName(s);
  OptionPageSet* pages = Pages(s);
  if (ReadWithin(s) && pages) pages->DefinePage(page, title);
  return Completed(s);
}

// Opcode 225: u8 page, u8 group, text title (at most 64 bytes).
uint32_t CmdDefineOptionGroup(ScriptCore& s, int32_t) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const std::string title = s.ReadLine(64);
  OptionPageSet* pages = Pages(s);
  if (ReadWithin(s) && pages) pages->DefineGroup(page, group, title);
  return Completed(s);
}

// Opcodes 226 (radio, arg 0) and 227 (check box, arg 1): u8 page, u8 group,
// u8 item, u16 variable, lname text.
uint32_t CmdAddOptionSwitch(ScriptCore& s, int32_t check) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const uint8_t item = s.ReadByte();
  const uint16_t variable = s.ReadWord();
  const std::string text = LongName(s);
  OptionPageSet* pages = Pages(s);
  if (ReadWithin(s) && pages) {
    if (check)
      pages->AddCheck(page, group, item, variable, text);
    else
      pages->AddRadio(page, group, item, variable, text);
  }
  return Completed(s);
}

// Opcode 228: u8 page, u8 group, u8 item, u8 has-check, lname caption,
// lname left label, lname right label, u8 positions, val minimum, val
// maximum, val initial, u8 page size, u16 check variable, u16 variable.
uint32_t CmdAddOptionSlider(ScriptCore& s, int32_t) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const uint8_t item = s.ReadByte();
  std::unique_ptr<COptionSliderDef> slider = ReadSliderOperands(s, item, LongName);
  OptionPageSet* pages = Pages(s);
  if (ReadWithin(s) && pages) pages->AddSlider(page, group, item, std::move(slider));
  return Completed(s);
}

// Opcodes 231 (arg 0) and 232 (arg 1): u8 page, u8 group, u8 item.
uint32_t CmdSetOptionItemEnabled(ScriptCore& s, int32_t enable) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const uint8_t item = s.ReadByte();
  OptionPageSet* pages = Pages(s);
  if (ReadWithin(s) && pages) pages->SetItemEnabled(page, group, item, enable != 0);
  return Completed(s);
}

}  // namespace

std::unique_ptr<COptionSliderDef> ReadSliderOperands(ScriptCore& s, uint8_t item, std::string (*label)(ScriptCore&)) {
  const uint8_t has_check = s.ReadByte();
  auto slider = std::make_unique<COptionSliderDef>(label(s), item);
  slider->m_leftLabel = label(s);
  slider->m_rightLabel = label(s);
  slider->m_positions = s.ReadByte();
  slider->m_minimum = static_cast<int16_t>(s.ReadValue());
  slider->m_maximum = static_cast<int16_t>(s.ReadValue());
  slider->m_initial = static_cast<int16_t>(s.ReadValue());
  slider->m_pageSize = s.ReadByte();
  slider->m_checkVariable = s.ReadWord();
  slider->m_variable = s.ReadWord();
  slider->m_hasCheck = has_check;
  return slider;
}

void AddOptionPageCommands(OpcodeTable& t) {
  t.Set(224, CmdDefineOptionPage).Set(225, CmdDefineOptionGroup);
  t.Set(226, CmdAddOptionSwitch, 0).Set(227, CmdAddOptionSwitch, 1).Set(228, CmdAddOptionSlider);
  t.Set(231, CmdSetOptionItemEnabled, 0).Set(232, CmdSetOptionItemEnabled, 1);
}

// --- The option pages' store -----------------------------------------------------------

int32_t ScriptOptionPages::Variable(uint32_t i) const {
  return script_.m_variables ? script_.m_variables->Get(static_cast<int32_t>(i)) : 0;
}

void ScriptOptionPages::SetVariable(uint32_t i, int32_t v) { script_.SetVariable(static_cast<int32_t>(i), v); }

int32_t ScriptOptionPages::HeaderValue(int32_t index) const {
  const ISaveFile* save = script_.links().save;
  return save && index >= 0 && index < kValues ? save->OptionValue(index) : -1;
}

void ScriptOptionPages::SetHeaderValue(int32_t index, int32_t v) {
  ISaveFile* save = script_.links().save;
  if (save && index >= 0 && index < kValues) save->SetOptionValue(index, v);
}

VariableOptionPages::Binding ScriptVariables(ScriptCore& script) {
  return {[&script](uint32_t i) { return script.m_variables ? script.m_variables->Get(static_cast<int32_t>(i)) : 0; },
          [&script](uint32_t i, int32_t v) { script.SetVariable(static_cast<int32_t>(i), v); }};
}

}  // namespace engine
