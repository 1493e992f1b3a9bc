// The commands of the message windows' choices and item texts. They act
// through the layer manager's forwarders; a window number the service does
// not have (8 or more for eight windows) names no window, and a command that
// would wait on it completes at once instead.
// A choice with input mode 0 and a started item text hand their wait to the
// window, which ends it when the player picks a record or the text is done.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/message_window_service.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr int32_t kChoiceWindows = 5;  // ops 26 and 27 reach windows 0 to 4

// How many windows ops 26 and 27 reach: 0 to 4, as far as the service has them.
int32_t ChoiceWindows(IMessageWindowService& m) { return std::min(kChoiceWindows, m.MessageWindowCount()); }

IMessageWindowService* Windows(ScriptCore& s) { return s.links().messages; }

// The rest of the instruction as a text, up to its terminator.
std::string RestText(const ScriptCore& s) {
  const uint32_t left = s.InstructionBytesLeft();
  const char* text = reinterpret_cast<const char*>(s.m_code.data() + s.m_pc);
  return std::string(text, strnlen(text, left));
}

// A colour reference: red in the low byte.
uint32_t ColourRef(uint32_t red, uint32_t green, uint32_t blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

uint32_t ReadColour(ScriptCore& s) {
  const uint8_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte();
  return ColourRef(r, g, b);
}

// Values whose low bytes are red, green and blue.
uint32_t ReadValueColour(ScriptCore& s) {
  const int32_t r = s.ReadValue(), g = s.ReadValue(), b = s.ReadValue();
  return ColourRef(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

// Op 19: u8 window, six colours of three bytes (red, green, blue).
uint32_t CmdSetChoiceColors(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  uint32_t c[6];
  for (uint32_t& v : c) v = ReadColour(s);
  if (IMessageWindowService* m = Windows(s)) m->SetChoiceColors(window, c[0], c[1], c[2], c[3], c[4], c[5]);
  return Completed(s);
}

// Op 21: u8 window, u8 record, values x, y, w, h, the rest: the text.
uint32_t CmdSetChoiceItem(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t item = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const std::string text = RestText(s);
  if (IMessageWindowService* m = Windows(s)) m->SetChoiceItem(window, item, text.c_str(), x, y, w, h);
  return Completed(s);
}

// Op 22: u8 window, value count, u8 flags (bit 1 show, 2 centre, 3 box).
uint32_t CmdBeginChoice(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t count = s.ReadValue();
  const uint8_t flags = s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) m->BeginChoice(window, count, flags);
  s.m_choiceWindow = window;
  return Completed(s);
}

// Op 23: u8 window.
uint32_t CmdEndChoice(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) m->EndChoice(window);
  s.m_choiceWindow = -1;
  return Completed(s);
}

// Op 24: u8 window, u16 variable, u8 mode. Mode 0 waits for the pick.
uint32_t CmdSetChoiceInput(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const uint16_t variable = s.ReadWord();
  const uint8_t mode = s.ReadByte();
  IMessageWindowService* m = Windows(s);
  if (!m || !NamesMessageWindow(*m, window)) return Completed(s);
  m->SetChoiceInput(window, variable, mode);
  if ((mode & 3) == 0) return 1;
  return Completed(s);
}

// Op 26.
uint32_t CmdClearChoiceItems(ScriptCore& s, int32_t) {
  if (IMessageWindowService* m = Windows(s)) {
    for (int32_t i = 0; i < ChoiceWindows(*m); ++i) m->ClearChoiceItems(i);
  }
  return Completed(s);
}

// Op 27.
uint32_t CmdShuffleChoiceItems(ScriptCore& s, int32_t) {
  if (IMessageWindowService* m = Windows(s)) {
    for (int32_t i = 0; i < ChoiceWindows(*m); ++i) m->ShuffleChoiceItems(i);
  }
  return Completed(s);
}

// Op 28: u8 window, values x, y, w, h, line text, values red, green, blue
// of the text colour and of the shadow colour. An empty text leaves the pc on
// its terminator, where the first colour value is then read.
uint32_t CmdAddChoiceLabel(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const std::string text = s.ReadLine(255);
  const uint32_t colour1 = ReadValueColour(s);
  const uint32_t colour2 = ReadValueColour(s);
  if (IMessageWindowService* m = Windows(s)) m->AddChoiceLabel(window, text.c_str(), x, y, w, h, colour1, colour2);
  return Completed(s);
}

// Op 214: u8 window, u8 mode, the rest: an item text. Mode n (not 0) stores
// it as item n; mode 0 types the items under it as their header and waits.
uint32_t CmdSetWindowChoiceText(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t mode = s.ReadByte();
  const int32_t length = static_cast<int32_t>(s.InstructionBytesLeft());
  const uint8_t* stream = s.m_code.data() + s.m_pc;
  IMessageWindowService* m = Windows(s);
  if (!m || !NamesMessageWindow(*m, window)) return Completed(s);
  if (mode != 0) {
    m->SetMessageWindowItemText(window, stream, length, mode);
    return Completed(s);
  }
  m->StartMessageWindowItemText(window, stream, length);
  return 1;
}

}  // namespace

void AddChoiceCommands(OpcodeTable& t) {
  t.Set(19, CmdSetChoiceColors).Set(21, CmdSetChoiceItem).Set(22, CmdBeginChoice).Set(23, CmdEndChoice);
  t.Set(24, CmdSetChoiceInput).Set(26, CmdClearChoiceItems).Set(27, CmdShuffleChoiceItems);
  t.Set(28, CmdAddChoiceLabel).Set(214, CmdSetWindowChoiceText);
}

}  // namespace engine
