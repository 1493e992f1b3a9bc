#include "games/dorva/script/opcode_table.h"

#include <array>
#include <string>

#include "branch2/script/opcode_table.h"
#include "engine/message_window_service.h"
#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/name_commands.h"
#include "games/dorva/script/slot_commands.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/trenk2/script/opcode_table.h"
#include "script/script_core.h"

namespace dorva {

namespace {

// The click item's two colours in DORVA: always white.
constexpr uint32_t kClickItemColour = 0xFFFFFF;

// Op 28: u8 window, val x, y, width, height, the caption (at most 255
// bytes). Whatever follows the caption is left to the instruction's length:
// the item is white on white whatever colours a scenario carries there.
uint32_t CmdAddClickItem(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const std::string text = s.ReadLine(255);
  if (s.m_stopped) return engine::Completed(s);
  if (engine::IMessageWindowService* m = s.links().messages)
    m->AddChoiceLabel(window, text.c_str(), x, y, w, h, kClickItemColour, kClickItemColour);
  return engine::Completed(s);
}

// Op 141: a click wait elsewhere. DORVA's wait step has no click-wait state
// that would ever end it, so a wait left pending here would hold the
// scenario until a load or the title (and not even the menu's LOAD, which
// only queues its entry, would help): it ends at once, its operands
// skipped by the instruction's length.
uint32_t CmdClickWaitEndsAtOnce(engine::ScriptCore& s, int32_t) { return engine::Completed(s); }

bool Contains(const auto& codes, uint8_t code) {
  for (uint8_t c : codes)
    if (c == code) return true;
  return false;
}

const std::array<Origin, 256>& Origins() {
  static const std::array<Origin, 256> origins = [] {
    std::array<Origin, 256> o{};
    const engine::OpcodeTable& trenk2 = trenk2::Trenk2OpcodeTable();
    for (int c = 1; c < 256; ++c) {
      const auto code = static_cast<uint8_t>(c);
      if (trenk2[code].handler && !Contains(kTrenk2CodesDorvaLacks, code)) o[code] = Origin::kTrenk2;
    }
    for (uint8_t c : kKolvenFormCodes) o[c] = Origin::kKolven;
    for (int c = 225; c <= 229; ++c) o[static_cast<size_t>(c)] = Origin::kSorbe;
    for (uint8_t c : kNoOperationCodes) o[c] = Origin::kDorva;
    for (uint8_t c : {28, 56, 57, 72, 74, 141, 176, 177, 239}) o[c] = Origin::kDorva;
    return o;
  }();
  return origins;
}

}  // namespace

Origin OriginOf(uint8_t code) { return Origins()[code]; }

void AddDorvaCommands(engine::OpcodeTable& t) {
  t.Set(28, CmdAddClickItem);
  AddContainerCommands(t);
  t.Set(141, CmdClickWaitEndsAtOnce);
  t.Set(239, CmdSaveLoad);
  t.Set(176, CmdInputText).Set(177, CmdCopyString);
  for (uint8_t c : kNoOperationCodes) t.Set(c, branch2::IgnoredCommand);
}

const engine::OpcodeTable& DorvaOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
    const engine::OpcodeTable& trenk2 = trenk2::Trenk2OpcodeTable();
    const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
    engine::OpcodeTable own;
    AddDorvaCommands(own);
    engine::OpcodeTable t;
    for (int c = 1; c < 256; ++c) {
      const auto code = static_cast<uint8_t>(c);
      switch (OriginOf(code)) {
        case Origin::kKolven: t.Take(kolven, code); break;
        case Origin::kTrenk2: t.Take(trenk2, code); break;
        case Origin::kSorbe: t.Take(sorbe, code); break;
        case Origin::kDorva: t.Take(own, code); break;
        default: break;  // kNone: DORVA lacks the code
      }
    }
    return t;
  }();
  return table;
}

}  // namespace dorva
