// The second branch's own forms of two message-window commands: the text
// speed (38), taken from half the setting, and the frame colour (249),
// whose components are values; and the title screen (233).
#include "branch2/script/opcode_table.h"
#include "branch2/script/screen_requests.h"
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/message_window_service.h"
#include "engine/script_links.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using engine::Completed;
using engine::ScriptCore;

// Opcode 38: u8 window, val switch. On: the character delay is half the
// text-speed setting; off: no delay. The script remembers whether the
// setting's speed is in use.
uint32_t CmdSetTextSpeed(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t on = s.ReadValue();
  engine::EngineContext* ctx = engine::EngineContext::Current();
  const int32_t delay = on && ctx ? ctx->settings.m_messageSpeed / 2 : 0;
  s.m_useTextSpeed = on != 0 ? 1 : 0;
  if (engine::IMessageWindowService* m = s.links().messages) m->SetMessageWindowTextSpeed(window, delay);
  return Completed(s);
}

// Opcode 249: u8 window, u8 colour slot, val red, val green, val blue; each
// component is its value's low 8 bits.
uint32_t CmdSetFrameColor(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t slot = s.ReadByte();
  const uint32_t red = static_cast<uint32_t>(s.ReadValue()) & 0xFF;
  const uint32_t green = static_cast<uint32_t>(s.ReadValue()) & 0xFF;
  const uint32_t blue = static_cast<uint32_t>(s.ReadValue()) & 0xFF;
  if (engine::IMessageWindowService* m = s.links().messages)
    m->SetMessageWindowTextColor(window, slot, red | green << 8 | blue << 16);
  return Completed(s);
}

// Opcode 166: u8 (not used), u16 a, u16 b: the log's two spacing values.
uint32_t CmdSetLogSpacing(ScriptCore& s, int32_t) {
  s.ReadByte();
  const int32_t a = s.ReadWord();
  const int32_t b = s.ReadWord();
  if (engine::IMessageWindowService* m = s.links().messages) m->SetMessageWindowLogSpacing(a, b);
  return Completed(s);
}

// Opcode 233: val variable. The title screen opens; its choice goes into the
// variable (the script stands still while it is open).
uint32_t CmdOpenTitle(ScriptCore& s, int32_t) {
  const int32_t variable = s.ReadValue();
  if (auto* screens = dynamic_cast<IScriptScreens*>(s.links().screens); screens && !s.m_stopped)
    screens->OpenTitle(variable);
  return Completed(s);
}

}  // namespace

void AddWindowCommands(engine::OpcodeTable& t) {
  t.Set(38, CmdSetTextSpeed).Set(166, CmdSetLogSpacing).Set(249, CmdSetFrameColor).Set(233, CmdOpenTitle);
}

}  // namespace branch2
