/*
 * Fills a text popup's item line, either from the player's typing or from another line. Both
 * commands read all their operands before testing anything, and change nothing when the script has
 * stopped or a window is out of range. Typed text must pass CheckNameInput before it is stored; a
 * refusal shows its message and runs the dialog again.
 */
#include "games/dorva/script/name_commands.h"

#include <string>

#include "engine/engine_context.h"
#include "engine/script_popups.h"
#include "engine/script_links.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/dorva/script/name_entry.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace dorva {

namespace {

// Script windows 0-4 are the text popups; the popup set would take any
// larger number for the item popup, which has no lines.
constexpr int32_t kTextWindows = 5;

// The byte a line entered by the player carries.
constexpr uint8_t kEnteredByte = 1;

bool IsLead(char c) { return plat::IsSjisLeadByte(static_cast<unsigned char>(c)); }

}  // namespace

// A character of the wrong width is reported first, then an entry with nothing in it, then one
// that is too long.
std::string CheckNameInput(std::string_view text, uint32_t language, int32_t maximum) {
  bool filled = false;
  for (size_t i = 0; i < text.size();) {
    const bool lead = IsLead(text[i]);
    const size_t n = lead && i + 1 < text.size() ? 2 : 1;
    if (language == 0) {
      // A lead byte without its second byte is no double-byte character.
      if (n < 2) return engine::Sjis("半角文字が含まれています。");
      // The bytes 81 40 are the full-width space; an entry made only of these leaves `filled`
      // false and counts as empty.
      if (text[i] != '\x81' || text[i + 1] != '\x40') filled = true;
    } else {
      if (lead) return "Zenkaku characters are included";
      filled = true;
    }
    i += n;
  }
  if (!filled) return engine::Sjis("何も入力されていません。");
  // The limit counts bytes: a maximum of 8 takes four double-byte characters, not five. A negative
  // maximum is refused before the cast would turn it into a huge one.
  if (maximum < 0 || text.size() > static_cast<size_t>(maximum)) return engine::Sjis("文字数が多すぎます。");
  return {};
}

uint32_t CmdInputText(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t line = s.ReadByte();
  if (s.m_stopped || window >= kTextWindows) return engine::Completed(s);
  engine::IScriptPopups* popups = s.links().popups;
  auto* link = dynamic_cast<CNameEntryLink*>(&s);
  INameEntry* entry = link ? link->NameEntry() : nullptr;
  if (!popups || !entry) return engine::Completed(s);
  const int32_t width = popups->ItemTextWidth(window);
  const std::string old = popups->GetItemText(window, line);
  const engine::EngineContext* ctx = engine::EngineContext::Current();
  const uint32_t language = ctx ? ctx->language : 0;
  // Starting from the old text makes a cancel write the line back unchanged.
  std::string value = old;
  entry->Begin();
  for (;;) {
    // Each retry offers the line's old text again, not the refused entry.
    entry->SetText(old);
    entry->SetMaxLength(width);
    std::string text;
    if (!entry->Run(text)) break;
    const std::string message = CheckNameInput(text, language, width);
    if (message.empty()) {
      value = text;
      break;
    }
    engine::ShowEngineMessage(message, plat::kBoxOk | plat::kBoxIconStop);
  }
  popups->SetItemText(window, line, value, kEnteredByte);
  return engine::Completed(s);
}

uint32_t CmdCopyString(engine::ScriptCore& s, int32_t) {
  const int32_t from = s.ReadByte();
  const int32_t from_line = s.ReadByte();
  const int32_t to = s.ReadByte();
  const int32_t to_line = s.ReadByte();
  if (s.m_stopped || from >= kTextWindows || to >= kTextWindows) return engine::Completed(s);
  if (engine::IScriptPopups* popups = s.links().popups)
    popups->SetItemText(to, to_line, popups->GetItemText(from, from_line), popups->ItemTextByte(from, from_line));
  return engine::Completed(s);
}

}  // namespace dorva
