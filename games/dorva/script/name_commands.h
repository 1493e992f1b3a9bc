// The script's commands on the string variables (the text popups' item text
// lines) of DORVA and PELIM: op 176 lets the player enter a line through
// the name-entry dialog, op 177 copies one line into another.
#pragma once
#include <cstdint>

namespace engine {
class ScriptCore;
}  // namespace engine

namespace dorva {

// Op 176: u8 window (0-4), u8 line. The dialog comes back until the text
// passes CheckNameInput or is cancelled; the line then holds the text (the
// old one on a cancel) with byte 1. A window above 4, or a context without
// popups or a name entry, ends at once and changes nothing.
uint32_t CmdInputText(engine::ScriptCore& s, int32_t arg);
// Op 177: u8 source window, source line, target window, target line: the
// text (up to the target's width) and the byte copied. A window above 4
// ends at once and changes nothing.
uint32_t CmdCopyString(engine::ScriptCore& s, int32_t arg);

}  // namespace dorva
