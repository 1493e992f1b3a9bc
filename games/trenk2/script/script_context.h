// TRENK2's script context: KOLVEN's context run with TRENK2's opcode table
// and cipher, whose step also holds while the main window blocks the script.
// The music kinds add CD audio (4) beside MIDI (1) and streamed wave (2);
// the CD-audio player is the one the main window gives when it connects the
// script (ScriptContextBase::SetCdAudio).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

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
  // Over a set with another program's setup (DORVA's cipher and table).
  CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, const engine::ScriptCoreSetup& setup);

  static engine::ScriptCoreSetup Trenk2Setup();
  // The scenario archives of the first data folder, as the default context
  // opens them.
  static std::unique_ptr<engine::IDataSet> OpenScenarioSet();

  // 0 once stopped; 1 without executing while a wait is pending or the main
  // window's script-blocking byte is set; a queued "LOADSYS"/"SAVESYS" is
  // called (1); else one instruction of TRENK2's table.
  uint32_t Step() override;

  // The current text window (-1: none), op 42 clears it.
  int32_t CurrentTextWindow() const { return m_choiceWindow; }

  // --- The music (games/trenk2/script/sound_commands.cpp) ------------------
  // Op 112: the name kept, channel 33's state by the mode, the music in
  // force stopped by its kind; the name with ".WAV" in the wave music sets
  // streams on channel 33 (kind 2), else the MIDI song of the name (kind
  // 1). Modes 0 and 2 play it (silent with the music off) and count it as
  // playing. A failure shows its message and leaves channel 33's state 0.
  void PlayMusic(const std::string& name, uint8_t mode);
  // Op 113: the loaded MIDI song or stream again, faded in over `ms`.
  void RestartMusic(int32_t ms, uint8_t loop);
  // Op 94's music: as RestartMusic; a `track` above 0 makes it the CD's
  // (the music in force stopped first), and the CD plays that track with
  // its line at the music volume, raised from 0 over `ms` when above 0.
  void StartTransitionMusic(int32_t ms, uint8_t loop, int32_t track);
  // Op 145: the MIDI song or stream stopped, the CD track played as above.
  void PlayCd(int32_t track, uint8_t loop, int32_t ms);
  // Op 146 is the shared StopCdMusic: the CD closed (ms 0) or faded out
  // over `ms`; not playing.
  // Ops 114, 94/95 and 85: the music faded by its kind (stopped, or the CD
  // closed, for ms < 1); no longer playing.
  void FadeOutMusic(int32_t ms);
  // Op 85 without time: the music stopped at once by its kind.
  void StopMusic();
  engine::IMusicFades& MusicFades() override;
  engine::ISoundHooks& SoundHooks() override;

  // The music's name as the script gave it.
  std::string m_musicName;

 private:
  // The music in force stops by its kind (the CD only with `cd_too`).
  void StopCurrentMusic(bool cd_too);
  // The CD plays `track` (looping by `loop`) with the fade-in of `ms`.
  void PlayCdTrack(int32_t track, uint8_t loop, int32_t ms);
};

// The context behind a handler of TRENK2's table (one checked downcast);
// null for any other program's.
CScriptContext* Trenk2Context(engine::ScriptCore& s);

}  // namespace trenk2
