// SORBE's commands of other programs' parts: the archive sets opened anew
// (KOLVEN's command over SORBE's sets) and the save/load sheet the host
// shows, which later programs run on their own sheets.
#include "games/sorbe/script/opcode_table.h"
#include "engine/script_host.h"
#include "script/script_core.h"

namespace sorbe {

namespace {

// Opcode 229: u8 mode. The host's save/load sheet in that mode.
uint32_t CmdShowSaveLoadSheet(engine::ScriptCore& s, int32_t) {
  const uint8_t mode = s.ReadByte();
  if (s.m_stopped) return engine::Completed(s);
  if (engine::IScriptHost* host = s.links().host) host->ShowSaveLoadSheet(mode);
  return engine::Completed(s);
}

}  // namespace

void AddSorbeProgramCommands(engine::OpcodeTable& t) {
  const engine::OpcodeEntry& reopen = engine::KolvenOpcodeTable()[240];
  t.Set(229, CmdShowSaveLoadSheet).Set(240, reopen.handler, reopen.arg);
}

}  // namespace sorbe
