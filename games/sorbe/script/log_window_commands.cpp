// SORBE's log commands: the log cleared (160), the backlog's text colours
// (161), its page label (162), and three values kept for nothing (166).
#include "games/sorbe/script/log_window_commands.h"

#include "games/sorbe/script/opcode_table.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

ILogWindowCommands* Log(engine::ScriptCore& s) { return dynamic_cast<ILogWindowCommands*>(s.links().host); }

// Three bytes, low first: red, green, blue, a colour reference as it stands.
uint32_t ReadColour(engine::ScriptCore& s) {
  const uint32_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte();
  return r | g << 8 | b << 16;
}

uint32_t CmdClearLog(engine::ScriptCore& s, int32_t) {
  if (ILogWindowCommands* l = Log(s)) l->ClearLog();
  return engine::Completed(s);
}

uint32_t CmdLogTextColors(engine::ScriptCore& s, int32_t) {
  const uint32_t text = ReadColour(s), shadow = ReadColour(s);
  if (ILogWindowCommands* l = Log(s)) l->SetLogTextColors(text, shadow);
  return engine::Completed(s);
}

uint32_t CmdLogPageLabel(engine::ScriptCore& s, int32_t) {
  const uint32_t colour = ReadColour(s), shadow = ReadColour(s);
  const int32_t size = s.ReadWord();
  const bool half_width = s.ReadByte() != 0;
  const int32_t x = s.ReadWord(), y = s.ReadWord();
  if (ILogWindowCommands* l = Log(s)) l->SetLogPageLabel(colour, shadow, size, half_width, x, y);
  return engine::Completed(s);
}

uint32_t CmdLogExtra(engine::ScriptCore& s, int32_t) {
  const uint8_t a = s.ReadByte();
  const uint16_t b = s.ReadWord(), c = s.ReadWord();
  if (ILogWindowCommands* l = Log(s)) l->SetLogExtra(a, b, c);
  return engine::Completed(s);
}

}  // namespace

void AddSorbeLogWindowCommands(engine::OpcodeTable& table) {
  table.Set(160, CmdClearLog);
  table.Set(161, CmdLogTextColors);
  table.Set(162, CmdLogPageLabel);
  table.Set(166, CmdLogExtra);
}

}  // namespace sorbe
