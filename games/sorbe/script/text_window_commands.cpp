// SORBE's own commands of its five text windows: place and size (32), skin
// (33), speed (38), open (41), close (42), and 215, read and left alone.
// The other window commands are the shared ones, which reach the windows
// through the message-window service.
#include <algorithm>

#include "engine/engine_context.h"
#include "engine/message_window_service.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/sorbe/script/script_context.h"
#include "games/sorbe/script/text_windows.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

ITextWindows* Windows(engine::ScriptCore& s) { return dynamic_cast<ITextWindows*>(s.links().messages); }

// Op 32: u8 window, values x, y, w, h, u8 flags. Bit 1 places (and, unless
// bit 3, moves), bit 2 resizes, bit 4 set takes the window out of the ones
// shown and hidden together.
uint32_t CmdPlaceTextWindow(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const uint8_t flags = s.ReadByte();
  if (ITextWindows* t = Windows(s)) {
    if (flags & 2) t->PlaceTextWindow(window, x, y, !(flags & 8));
    if (flags & 4) t->ResizeTextWindow(window, w, h);
    t->SetTextWindowHideable(window, !(flags & 16));
  }
  return engine::Completed(s);
}

// Op 33: u8 window, u8 kind, then one to six names: 2-3, 4 and 5-6 each
// only while the instruction has bytes left. A skin that cannot be loaded
// stops the script.
uint32_t CmdLoadTextWindowSkin(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const uint8_t kind = s.ReadByte();
  char names[6][23] = {};
  s.ReadToken(names[0]);
  if (s.InstructionBytesLeft()) {
    s.ReadToken(names[1]);
    s.ReadToken(names[2]);
  }
  if (s.InstructionBytesLeft()) s.ReadToken(names[3]);
  if (s.InstructionBytesLeft()) {
    s.ReadToken(names[4]);
    s.ReadToken(names[5]);
  }
  ITextWindows* t = Windows(s);
  const char* const given[6] = {names[0], names[1], names[2], names[3], names[4], names[5]};
  if (t && !t->LoadTextWindowSkin(window, kind, given)) s.m_stopped = 1;
  return engine::Completed(s);
}

// Op 38: u8 window, value switch: on, the user's message speed as the
// delay and the window's text-speed byte 1; off, no delay and byte 0.
uint32_t CmdSetTextWindowSpeed(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t on = s.ReadValue();
  engine::EngineContext* ctx = engine::EngineContext::Current();
  const int32_t delay = on && ctx ? ctx->settings.m_messageSpeed : 0;
  if (CScriptContext* c = SorbeContext(s)) c->SetUsesUserTextSpeed(window, on ? 1 : 0);
  if (ITextWindows* t = Windows(s)) t->SetTextWindowDelay(window, delay);
  return engine::Completed(s);
}

// Op 41: u8 window: text mode.
uint32_t CmdOpenTextWindow(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  if (ITextWindows* t = Windows(s)) t->OpenTextWindow(window);
  return engine::Completed(s);
}

// Op 42: u8 window: its mode left; no choice window.
uint32_t CmdCloseTextWindow(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  if (ITextWindows* t = Windows(s)) t->CloseTextWindow(window);
  s.m_choiceWindow = -1;
  return engine::Completed(s);
}

// Op 215: value, u16 count, then count names of up to 13 bytes: read, and
// nothing done with them.
uint32_t CmdReadNameList(engine::ScriptCore& s, int32_t) {
  s.ReadValue();
  const uint16_t count = s.ReadWord();
  char name[14];
  for (uint32_t i = 0; i < count && s.InstructionBytesLeft() > 0; ++i) s.ReadName(name);
  return engine::Completed(s);
}

}  // namespace

void AddSorbeTextWindowCommands(engine::OpcodeTable& table) {
  // 39, 40, 45 and 46 are the shared handlers; the service routes them.
  engine::OpcodeTable kolven;
  engine::AddMessageCommands(kolven);
  for (uint8_t code : {39, 40, 45, 46}) table.Set(code, kolven[code].handler, kolven[code].arg);
  table.Set(32, CmdPlaceTextWindow).Set(33, CmdLoadTextWindowSkin).Set(38, CmdSetTextWindowSpeed);
  table.Set(41, CmdOpenTextWindow).Set(42, CmdCloseTextWindow).Set(215, CmdReadNameList);
}

}  // namespace sorbe
