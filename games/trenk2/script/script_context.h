// TRENK2's script context: KOLVEN's context run with TRENK2's opcode table
// and cipher, whose step also holds while the main window blocks the script.
// The music kinds add CD audio (4) beside MIDI (1) and streamed wave (2);
// the CD-audio player is the one the main window gives when it connects the
// script (ScriptContextBase::SetCdAudio).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "script/script_context.h"

namespace trenk2 {

class CScriptContext : public engine::CScriptContext {
 public:
  static constexpr uint8_t kMusicMidi = 1, kMusicStreamed = 2, kMusicCd = 4;
  // The waited effect channel's "none" as TRENK2 stores it.
  static constexpr int32_t kNoWaitedChannel = 255;

  // Over the scenario archives (the profile's scenario name, entry
  // extension "ISF") of the first data folder; a set without an archive
  // shows "連結ファイル %s が使用できません。" with the base name and leaves
  // the context stopped.
  CScriptContext();
  // Over a set of the caller's (tests).
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);

  // 0 once stopped; 1 without executing while a wait is pending or the main
  // window's script-blocking byte is set; a queued "LOADSYS"/"SAVESYS" is
  // called (1); else one instruction of TRENK2's table.
  uint32_t Step() override;

  // The current text window (-1: none), op 42 clears it.
  int32_t CurrentTextWindow() const { return m_choiceWindow; }

  // STAND-IN: the CD-audio codes (144 track range, 145 play, 146 stop) are
  // recorded and end their wait until T07 gives their routines.
  struct CdRequest {
    uint8_t opcode = 0;
    int32_t values[3] = {};
  };
  std::vector<CdRequest> m_cdRequests;
};

// The context behind a handler of TRENK2's table (one checked downcast);
// null for any other program's.
CScriptContext* Trenk2Context(engine::ScriptCore& s);

}  // namespace trenk2
