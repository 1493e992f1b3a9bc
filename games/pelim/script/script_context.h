// PELIM's script context: SORBE's (its step, its resumption of the waits,
// its commands, option pages and music records) run with PELIM's opcode
// table and cipher, over DORVA's save container. PELIM's main window is
// TRENK2's, whose held Ctrl and Shift reach the core as KOLVEN's do; it
// gives the CD-audio player when it connects the script.
//
// The persistent counts are the counts the container's entries 30 and 31
// start with (both required), read when the script is connected; op 73
// stores into those entries, op 165 reads the read-message flags from
// entry 32 and the program's end writes them there.
//
// The main window gives the context DORVA's name entry (SetNameEntry) for
// op 176; without one the op changes nothing.
//
// The music routines SORBE's music commands call are PELIM's
// (games/pelim/sound/music_routines.h): the CD track is music in force like
// the others. SORBE's Sequencer() and SequencerFadeLength() already are
// PELIM's (the window's MIDI player, KOLVEN's, in its own unit).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/name_entry.h"
#include "games/sorbe/script/script_context.h"
#include "script/message_script_link.h"

namespace pelim {

class CScriptContext : public sorbe::CScriptContext, public dorva::IContainerScript, public dorva::CNameEntryLink {
 public:
  // Over the scenario archives of the first data folder ("連結ファイル %s が
  // 使用できません。" and the stop when the set has none, as SORBE's), the
  // container in the save folder under the profile's save-file name.
  CScriptContext();
  // Over a set of the caller's (tests).
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);
  // Over a set and a container of the caller's (tests, tools).
  CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, dorva::CSaveContainer container);
  ~CScriptContext() override;

  static engine::ScriptCoreSetup PelimSetup();

  // SORBE's connection, and the script's side of the message windows
  // (TRENK2's windows end the text waits and store the choices through it).
  void Connect(const engine::ScriptLinks& links) override;

  // SORBE's step, except that a queued named entry ("LOADSYS", "SAVESYS"
  // of the menu commands) is called first, as TRENK2's step calls it: when
  // SORBE's step would execute, the call is made instead (1), and op 3
  // returns to the instruction that was next.
  uint32_t Step() override;

  // --- The music ---------------------------------------------------------------
  void PlayMusic(std::string_view name, uint8_t mode) override;
  void RestartMusic(uint8_t loop) override;
  void FadeOutMusic(int32_t ms) override;
  void StopMusic() override;

  // --- The save container ------------------------------------------------------
  const dorva::CSaveContainer& Container() const override { return m_container; }
  void ReadPersistentCounts() override;
  bool StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) override;
  // Op 165's read of entry 32 (KOLVEN's command): a missing entry leaves
  // every mark unread (true); a damaged one as well, and the script goes
  // on (false, no message).
  bool LoadGlobalFlags() override;
  // Once op 165 has made the read-message flags, entry 32 written anew.
  void WritePersistentData() override;

 private:
  dorva::CSaveContainer m_container;
  engine::ScriptMessageLink m_messageLink{*this};
};

// PELIM's save container: the save folder and the profile's save-file name.
dorva::CSaveContainer PelimSaveContainer();

// The context behind a handler of PELIM's table (one checked downcast);
// null for any other program's.
CScriptContext* PelimContext(engine::ScriptCore& s);

}  // namespace pelim
