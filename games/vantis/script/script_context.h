// VANTIS's script context: SORBE's (its step, its resumption of the waits,
// its commands and save-file code) run with VANTIS's opcode table and
// cipher, over "VANTIS.SAV" with its 30 slots and their thumbnails. VANTIS
// has no CD-audio player and no read-message flags; it keeps the byte that
// asks the main window to make the sound manager again after a movie, and
// its windows' anchors.
//
// The stores of a new context are SORBE's (the profile's 1024 flags and 256
// variables); the persistent counts come from "VANTIS.SAV".
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "games/sorbe/script/script_context.h"

namespace vantis {

class CWindowAnchors;

// VANTIS's numbers of the file: 30 slots, 32 header entries (128 bytes),
// a 57640-byte thumbnail after a record's time.
const sorbe::OffsetFileLayout& VantisSaveLayout();

class CScriptContext : public sorbe::CScriptContext {
 public:
  // Over the scenario archives of the first data folder ("連結ファイル %s が
  // 使用できません。" and the stop when the set has none, as SORBE's).
  CScriptContext();
  // Over a set of the caller's (tests).
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);

  static engine::ScriptCoreSetup VantisSetup();

  // The movie command shut the sound manager down; the main window's update
  // makes it again once the movie has stopped, and clears the byte.
  bool IsSoundRestorePending() const { return m_soundRestorePending != 0; }
  void SetSoundRestorePending(bool on) { m_soundRestorePending = on ? 1 : 0; }
  // Skipping stops when the player clicks (op 55 option 10).
  void CancelSkipOnClick() { CancelSkip(); }

  const char* LoadRangeFailureText() const override { return "フラグ・変数の保存に失敗しました。"; }

  // --- The music (games/vantis/script/sound_commands.cpp) ---------------------------
  // Streamed for ".WAV" (any case) alone; every other name, ".ogg" too, is
  // a MIDI song.
  uint8_t MusicKindOf(std::string_view name) const override;
  // SORBE's change of music, except that a song the MIDI set does not have
  // changes nothing more, and the play modes count the music as playing
  // also with the music off, without a player, or after a failed play;
  // only a missing file or a failed load leaves the byte as it was.
  void PlayMusic(std::string_view name, uint8_t mode) override;
  // Before a movie: the streamed music stopped, its record left as the
  // mode that plays it again (2 looping, 4 once), its entry closed and
  // channel 33 released; then every channel released. A MIDI song plays on.
  void StopMusicForMovie();

  // The main window's anchors (ops 41, 46 and 47); may be absent.
  CWindowAnchors* m_anchors = nullptr;
  uint8_t m_soundRestorePending = 0;
};

// The context behind a handler of VANTIS's table (one checked downcast);
// null for any other program's.
CScriptContext* VantisContext(engine::ScriptCore& s);

}  // namespace vantis
