// DORVA's script context: TRENK2's (its step, its operand readers, its
// music routines for MIDI and streamed wave, its program runner) run with
// DORVA's opcode table and cipher, over DORVA's save container. DORVA has
// no CD audio: its main window never gives the context a CD-audio player,
// so the music kinds are 1 (MIDI) and 2 (streamed wave). No DORVA handler
// enters a click-wait state: the waits are -1 (ready), -2 (reload the
// stored scenario), 242 (timed) and 255 (until a load or the title).
// The main window gives the context its name entry (SetNameEntry) for op
// 176; without one the op changes nothing.
//
// The persistent counts are the counts the container's entries 30 and 31
// start with (both required), read when the script is connected; op 73
// stores into those entries, op 165 reads the read-message flags from
// entry 32 (a damaged entry stops the script with its message) and the
// program's end writes them there. The option pages bind variables only:
// the container keeps no option values.
#pragma once
#include <cstdint>
#include <memory>

#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/name_entry.h"
#include "games/trenk2/script/script_context.h"
#include "script/script_option_pages.h"

namespace dorva {

class CScriptContext : public trenk2::CScriptContext, public IContainerScript, public CNameEntryLink {
 public:
  // Over the scenario archives of the first data folder (as TRENK2's), the
  // container in the save folder under the profile's save-file name.
  CScriptContext();
  // Over a set of the caller's (tests).
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);
  // Over a set and a container of the caller's (tests, tools).
  CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, CSaveContainer container);

  static engine::ScriptCoreSetup DorvaSetup();

  engine::OptionPageSet* OptionPages() override { return &m_pages; }
  // The settings sheet shows the pages the script described in this set.
  bool HasOptionPage(int32_t n) const override { return m_pages.HasPage(n); }

  // --- The save container ------------------------------------------------------
  const CSaveContainer& Container() const override { return m_container; }
  void ReadPersistentCounts() override;
  bool StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) override;
  bool LoadGlobalFlags() override;
  void WritePersistentData() override;

 private:
  CSaveContainer m_container;
  // The container keeps no option values: the pages bind variables only.
  engine::VariableOptionPages m_pages{engine::ScriptVariables(*this)};
};

// DORVA's save container: the save folder and the profile's save-file name.
CSaveContainer DorvaSaveContainer();

// The context behind a handler of DORVA's table (one checked downcast);
// null for any other program's.
CScriptContext* DorvaContext(engine::ScriptCore& s);

}  // namespace dorva
