// SORBE's commands that fill the option pages' groups (opcodes 225-228):
// a group title naming automatic advance in any of its wordings gets one
// fixed title, item labels are tokens (up to 22 bytes, ending at a space),
// and no option value is kept besides the bound variables. They reach the
// model only through the script core, so later programs' tables take them
// as they are. Every command ends the wait; no operand is read past its
// own instruction.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/option_page_model.h"
#include "engine/text_helpers.h"
#include "games/sorbe/script/opcode_table.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

using engine::COptionGroupDef;
using engine::COptionPageDef;
using engine::OptionPageSet;
using engine::ScriptCore;

constexpr int32_t kTitleMax = 64;

// The titles of automatic advance the scripts use, replaced by one.
const std::string& AutoAdvanceTitle() {
  static const std::string title = engine::Sjis("ｵｰﾄｸﾘｯｸ設定");
  return title;
}

bool NamesAutoAdvance(std::string_view title) {
  static const std::array<std::string, 6> wordings = {
      engine::Sjis("ﾊﾝｽﾞﾌﾘｰ設定"),  engine::Sjis("ハンズフリー設定"), engine::Sjis("ＴＥ－ＢＵＲＡ設定"),
      engine::Sjis("自動送り設定"), engine::Sjis("自動送りモード"),   engine::Sjis("オートメッセージ設定")};
  for (const std::string& w : wordings)
    if (title == w) return true;
  return false;
}

// A label: the instruction's next word.
std::string Token(ScriptCore& s) {
  char word[23];
  s.ReadToken(word);
  return word;
}

// The group the item goes to: page and group in range and both defined.
COptionGroupDef* TargetGroup(ScriptCore& s, uint8_t page, uint8_t group, uint8_t item) {
  OptionPageSet* pages = s.OptionPages();
  if (s.m_stopped || !pages || page >= OptionPageSet::kPages || group >= COptionPageDef::kGroups ||
      item >= COptionGroupDef::kItems)
    return nullptr;
  return pages->Group(page, group);
}

// A group's radios share the variable of the first one in slot order.
void BindRadiosToFirst(COptionGroupDef& group) {
  const engine::COptionRadioDef* first = nullptr;
  for (auto& item : group.m_items) {
    if (!item || item->m_kind != engine::OptionKind::kRadio) continue;
    auto* radio = static_cast<engine::COptionRadioDef*>(item.get());
    if (!first)
      first = radio;
    else
      radio->m_variable = first->m_variable;
  }
}

// Opcode 225: u8 page, u8 group, line title (at most 64 bytes).
uint32_t CmdSetOptionGroup(ScriptCore& s, int32_t) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const auto max = static_cast<int32_t>(std::min<uint32_t>(kTitleMax, s.InstructionBytesLeft()));
  std::string title = s.ReadLine(max);
  if (NamesAutoAdvance(title)) title = AutoAdvanceTitle();
  OptionPageSet* pages = s.OptionPages();
  if (!s.m_stopped && pages && page < OptionPageSet::kPages && group < COptionPageDef::kGroups)
    pages->DefineGroup(page, group, title);
  return engine::Completed(s);
}

// Opcodes 226 (radio, arg 0) and 227 (check box, arg 1): u8 page, u8 group,
// u8 item, u16 variable, token label.
uint32_t CmdAddOptionSwitch(ScriptCore& s, int32_t check) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const uint8_t item = s.ReadByte();
  const uint16_t variable = s.ReadWord();
  const std::string label = Token(s);
  if (COptionGroupDef* g = TargetGroup(s, page, group, item)) {
    OptionPageSet& pages = *s.OptionPages();
    g->RemoveItem(item);
    if (check) {
      pages.AddCheck(page, group, item, variable, label);
    } else {
      pages.AddRadio(page, group, item, variable, label);
      // The layout may have dropped the group.
      if (COptionGroupDef* kept = pages.Group(page, group)) BindRadiosToFirst(*kept);
    }
  }
  return engine::Completed(s);
}

// Opcode 228: u8 page, u8 group, u8 item, u8 has-check, token caption,
// token left label, token right label, u8 positions, val minimum, val
// maximum, val initial, u8 page size, u16 check variable, u16 variable.
uint32_t CmdAddOptionSlider(ScriptCore& s, int32_t) {
  const uint8_t page = s.ReadByte();
  const uint8_t group = s.ReadByte();
  const uint8_t item = s.ReadByte();
  std::unique_ptr<engine::COptionSliderDef> slider = engine::ReadSliderOperands(s, item, Token);
  if (COptionGroupDef* g = TargetGroup(s, page, group, item)) {
    g->RemoveItem(item);
    // The bound variable takes the third value (the model sets it first).
    s.OptionPages()->AddSlider(page, group, item, std::move(slider));
  }
  return engine::Completed(s);
}

}  // namespace

void AddSorbeOptionCommands(engine::OpcodeTable& t) {
  t.Set(225, CmdSetOptionGroup);
  t.Set(226, CmdAddOptionSwitch, 0).Set(227, CmdAddOptionSwitch, 1).Set(228, CmdAddOptionSlider);
}

}  // namespace sorbe
