// SORBE's choice commands. Ops 19 (colours), 21 (an item's text and
// rectangle) and 23 (the choice left) read what KOLVEN's read and reach the
// windows through the same service; ops 22 and 24 are SORBE's own, as a
// script window number 5 or more names the item window.
#include "engine/message_window_service.h"
#include "games/sorbe/script/choice_windows.h"
#include "games/sorbe/script/opcode_table.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

constexpr int32_t kTextWindows = 5;

// Op 22: u8 window, value count, u8 flags. The current choice window is a
// text window's number, -1 for the item window.
uint32_t CmdBeginSelection(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t count = s.ReadValue();
  const uint8_t flags = s.ReadByte();
  if (engine::IMessageWindowService* m = s.links().messages) m->BeginChoice(window, count, flags);
  s.m_choiceWindow = window < kTextWindows ? window : -1;
  return engine::Completed(s);
}

// Op 24: u8 window, u16 variable, u8 mode. With mode AND 3 = 0 the window
// ends the wait on the pick; a window that takes no such selection lets the
// script go on.
uint32_t CmdSelectChoice(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const uint16_t variable = s.ReadWord();
  const uint8_t mode = s.ReadByte();
  auto* windows = dynamic_cast<IChoiceWindows*>(s.links().messages);
  if (!windows) {
    if (engine::IMessageWindowService* m = s.links().messages) m->SetChoiceInput(window, variable, mode);
    return engine::Completed(s);
  }
  const bool waits = windows->SelectChoice(window, variable, mode);
  if ((mode & 3) == 0 && waits) return 1;
  return engine::Completed(s);
}

}  // namespace

void AddSorbeChoiceCommands(engine::OpcodeTable& table) {
  engine::OpcodeTable kolven;
  engine::AddChoiceCommands(kolven);
  for (uint8_t code : {19, 21, 23}) table.Set(code, kolven[code].handler, kolven[code].arg);
  table.Set(22, CmdBeginSelection).Set(24, CmdSelectChoice);
}

}  // namespace sorbe
