// TRENK2's forms of KOLVEN's commands (the text speed passed as set, the
// windows opened and closed at once, the engine-state queries it answers,
// the save/load sub-commands, the archive change that stops the script only
// for the scenarios) and its message box (179).
#include <string>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/windows/message_window_extras.h"
#include "graphics/layer_manager.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "script/script_core.h"

namespace trenk2 {

namespace {

// Opcode 75 by TRENK2's queries.
uint32_t CmdGetSystemState(engine::ScriptCore& s, int32_t) {
  return engine::RunGetSystemState(s, Trenk2SystemRules());
}

// The backlog kind of opcode 55.
constexpr uint8_t kBacklogSetting = 19;

// Opcode 55 by KOLVEN's rules; the backlog kind also sets the switch of
// TRENK2's windows, which append what they draw only while it is on.
uint32_t CmdSystemSetting(engine::ScriptCore& s, int32_t) {
  const uint8_t kind = s.InstructionBytesLeft() > 0 ? s.m_code[s.m_pc] : 0;
  const uint32_t done = engine::RunSystemSetting(s, Trenk2SystemRules());
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (kind != kBacklogSetting || !ctx) return done;
  // The shared logic has judged the value: the switch follows its outcome.
  auto* layers = dynamic_cast<engine::CLayerManager*>(s.links().messages);
  if (auto* extras = layers ? dynamic_cast<IMessageWindowExtras*>(layers->message_windows()) : nullptr)
    extras->SetBacklogSwitch(ctx->app.m_textLogEnabled != 0);
  return done;
}

// Opcode 179: val variable, text (at most 255 bytes), u8 style. A modal box
// on the main window with the title as caption; its answer's code goes to
// the variable.
uint32_t CmdMessageBox(engine::ScriptCore& s, int32_t) {
  const int32_t variable = s.ReadValue();
  const std::string text = s.ReadLine(255);
  const uint8_t style = s.ReadByte();
  if (s.m_stopped) return engine::Completed(s);
  const std::string shown = ExpandLineFeeds(text);
  const uint32_t flags = MessageBoxButtons(style);
  engine::EngineContext* ctx = engine::EngineContext::Current();
  int32_t answer = plat::kAnswerOk;
  if (ctx && ctx->host) answer = ctx->host->ShowMessageWithCaption(shown, ctx->app.m_titleText, flags);
  else answer = engine::ShowEngineMessage(shown, flags);
  s.SetVariable(variable, MessageBoxAnswerCode(answer));
  return engine::Completed(s);
}

}  // namespace

const engine::SystemCommandRules& Trenk2SystemRules() {
  static const engine::SystemCommandRules rules = [] {
    engine::SystemCommandRules r = engine::KolvenSystemRules();
    r.queries.reset(11);
    r.queries.reset(12);
    return r;
  }();
  return rules;
}

std::string ExpandLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (plat::IsSjisLeadByte(c) && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
    } else if (c == 0x5C && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int32_t MessageBoxAnswerCode(int32_t answer) {
  switch (answer) {
    case plat::kAnswerCancel: return 1;
    case plat::kAnswerYes: return 2;
    case plat::kAnswerNo: return 3;
    case plat::kAnswerRetry: return 4;
    case plat::kAnswerAbort: return 5;
    case plat::kAnswerIgnore: return 6;
    default: return 0;
  }
}

uint32_t MessageBoxButtons(uint8_t style) {
  switch (style) {
    case 1: return plat::kBoxOkCancel;
    case 2: return plat::kBoxYesNo;
    case 3: return plat::kBoxYesNoCancel;
    case 4: return plat::kBoxRetryCancel;
    case 5: return plat::kBoxAbortRetryIgnore;
    default: return plat::kBoxOk;
  }
}

void AddTrenk2Commands(engine::OpcodeTable& t) {
  const engine::OpcodeTable& k = engine::KolvenOpcodeTable();
  // KOLVEN's handlers with their TRENK2 argument.
  for (uint8_t code : {38, 41, 42, 239, 240}) t.Set(code, k[code].handler, 1);
  t.Set(55, CmdSystemSetting);
  t.Set(75, CmdGetSystemState);
  t.Set(179, CmdMessageBox);
  AddTrenk2SoundCommands(t);
}

}  // namespace trenk2
