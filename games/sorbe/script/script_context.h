// SORBE's script context: the shared script core run with SORBE's opcode
// table and cipher, its own step (which waits while the log window is open)
// and resumption of the waits (no click-wait states), the state SORBE's
// commands keep besides the core's, the persistent sections of "SORBE.SAV"
// and the slot records of its save sheet.
//
// A script window number n names text window n for 0 to 4 and the item
// window for 5 or more.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/option_page_model.h"
#include "games/sorbe/script/save_file.h"
#include "script/script_context_base.h"
#include "script/script_option_pages.h"

namespace engine {
class CCdAudioPlayer;
class IMidiPlayer;
class IMusicFades;
}

namespace sorbe {

class ISpriteAnimations;

class CScriptContext : public engine::ScriptContextBase {
 public:
  static constexpr int32_t kTextWindows = 5;

  // Over the scenario archives "QVSNR" (the profile's scenario name) of the
  // first data folder, entry extension "ISF". A set without an archive
  // shows "連結ファイル %s が使用できません。" with the base name and leaves
  // the context stopped.
  CScriptContext();
  // Over a set of the caller's (tests).
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);
  // Closes a music entry still open.
  ~CScriptContext() override;

  // SORBE's setup of the core: its cipher and table, the held keys left to
  // the frame.
  static engine::ScriptCoreSetup SorbeSetup();

  // --- The step --------------------------------------------------------------------
  // 0 while the sequencer fades; state -2 loads the start scenario (1); 242
  // ends at the op 241 time; -1 gives 1; every other state 0.
  uint32_t ResumeWait(uint32_t now) override;
  uint32_t IdleDue(uint32_t now) override;
  // 0 once stopped; 1 without executing while a wait is pending or the log
  // window is open; else one instruction of SORBE's table.
  uint32_t Step() override;

  // The links, then the persistent counts (from "SORBE.SAV" by default).
  void Connect(const engine::ScriptLinks& links) override;
  engine::OptionPageSet* OptionPages() override { return &m_optionPages; }
  bool HasOptionPage(int32_t n) const override { return m_optionPages.HasPage(n); }

  // --- SORBE's state ------------------------------------------------------------
  // Text window n's text-speed byte; 0 for a number outside 0-4.
  bool UsesUserTextSpeed(int32_t n) const;
  void SetUsesUserTextSpeed(int32_t n, uint8_t on);
  // The main window's right-click byte: any value enables right click.
  void SetRightClickEnabled(uint8_t value);
  bool IsRightClickEnabled() const;
  // The property-sheet byte (1 at construction).
  bool IsPropertySheetEnabled() const { return m_autoModeAllowed != 0; }
  void SetPropertySheetEnabled(uint8_t on) { m_autoModeAllowed = on; }

  // --- The music (games/sorbe/script/sound_commands.cpp) ----------------------------
  // The music kinds: 1 a MIDI song on the sequencer, 2 streamed on channel
  // 33, 4 compact-disc audio (no SORBE command sets it).
  static constexpr uint8_t kMusicMidi = 1, kMusicStreamed = 2, kMusicCd = 4;
  // Mode 0 plays looping, 1 only loads, 2 plays once: the name becomes the
  // current music, the music in force stops by its kind, the new one is
  // loaded by the kind its name gives and, for the play modes, started
  // (silent with music off, yet counted as playing). A failure shows the
  // command's message and leaves channel 33 free.
  virtual void PlayMusic(std::string_view name, uint8_t mode);
  // Plays the loaded music again (looping when `loop` is 1); it counts as
  // playing in every case.
  virtual void RestartMusic(uint8_t loop);
  // Fades the music out over `ms` (stops it for none); no longer playing.
  virtual void FadeOutMusic(int32_t ms);
  // Stops the music at once; no longer playing.
  virtual void StopMusic();
  // The position of the music in ms by its kind, 0 when none plays.
  virtual uint32_t MusicPosition();
  // The kind the music `name` is played as: streamed for ".WAV" and ".ogg"
  // (any case), else MIDI.
  virtual uint8_t MusicKindOf(std::string_view name) const;
  // The sequencer the MIDI kind plays on (the window's MIDI player), and a
  // fade's length in its own unit (SORBE's counts milliseconds).
  virtual engine::IMidiPlayer* Sequencer() const;
  virtual int32_t SequencerFadeLength(int32_t ms) const { return ms; }
  // The colour fade of op 85 fades and stops the music by the routines above.
  engine::IMusicFades& MusicFades() override;
  // The current music's name as the script gave it.
  std::string m_musicName;

  // What became of a music change: no player for its kind (or no engine),
  // a song the MIDI set does not have, a missing or refused file (its
  // message shown, channel 33 free), a play that failed (the same), or
  // loaded (and started for the play modes with the music on).
  enum class MusicLoad : uint8_t { kNoPlayer, kSongMissing, kFailed, kPlayFailed, kLoaded };
  // PlayMusic's steps but the music-playing byte, which each program sets
  // by its own rule: the name and channel 33's state by the mode, the
  // music in force stopped by its kind, the new one loaded by the kind its
  // name gives and, for the play modes with the music on, started.
  MusicLoad ChangeMusic(std::string_view name, uint8_t mode);
  // The music in force stopped by its kind: a MIDI song that plays stopped
  // and cleared; the streamed track stopped, its open entry closed and
  // channel 33 released. A CD track is left alone.
  void StopMusicInForce();

  // --- "SORBE.SAV" --------------------------------------------------------------
  // The file's numbers (the profile's at construction).
  const OffsetFileLayout& SaveLayout() const { return m_saveLayout; }
  // A slot's size by the counts in force.
  uint64_t SlotSize() const;
  uint64_t GetSaveSlotSize() const { return SlotSize(); }
  // The header's size (4 for one entry).
  uint32_t GetSaveHeaderSize(bool one_entry = false) const { return m_saveLayout.HeaderSize(one_entry); }
  // Op 74's failure text (UTF-8): SORBE's "フラグ・変数のロードに失敗しました。".
  virtual const char* LoadRangeFailureText() const { return "フラグ・変数のロードに失敗しました。"; }
  // Opcode 74's reader: `count` items from `first` out of the section's
  // elements from `position`; a missing file or section is silent, an
  // offset beyond the file or another kind shows LoadRangeFailureText.
  bool LoadPersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind);
  // The counts of the persistent sections, from the file.
  void ReadPersistentCounts() override;
  // Opcode 73: nothing without a file or a section (success); an offset
  // beyond the file or another kind: "フラグ・変数の保存に失敗しました。".
  bool SavePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind);
  bool StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind) override {
    return SavePersistentRange(position, first, count, kind);
  }
  // The slot record of the context's state now: the local time, the save
  // information, the flags, the variables and the windows' positions.
  SlotRecord MakeSlotRecord(const std::array<plat::Point, kSlotWindowCount>& positions) const;
  // Slot `slot` written with the state now (the file made first when
  // missing); false when it could not be written.
  bool WriteSlotRecord(int32_t slot, const std::array<plat::Point, kSlotWindowCount>& positions);
  // Slot `slot`'s record by the counts in force; false when the file holds none.
  bool ReadSlotRecord(int32_t slot, SlotRecord& out) const;

  std::array<uint8_t, kTextWindows> m_textSpeed{1, 1, 1, 1, 1};
  // The layer manager's sprite animations (ops 92, 93, 100-105); may be absent.
  ISpriteAnimations* m_spriteAnimations = nullptr;

 protected:
  // A program built on SORBE's context: its own core setup (cipher, table)
  // and save-file layout; construction as SORBE's.
  CScriptContext(std::unique_ptr<engine::IDataSet> scenarios, const engine::ScriptCoreSetup& setup,
                 const OffsetFileLayout& layout);
  // The scenario archives (the profile's scenario name, entry extension
  // "ISF") of the first data folder.
  static std::unique_ptr<engine::IDataSet> OpenScenarioArchives();

 private:
  OffsetFileLayout m_saveLayout;
  // SORBE's save file keeps no option values: the pages bind variables only.
  engine::VariableOptionPages m_optionPages{engine::ScriptVariables(*this)};
};

// The first run of decimal digits in `text` as a number (found false and 0
// when the text has none; a run too long for 32 bits gives the largest).
std::pair<bool, int32_t> ParseTrackNumber(std::string_view text);

// The context behind a handler of SORBE's table (one checked downcast);
// null for any other program's.
CScriptContext* SorbeContext(engine::ScriptCore& s);

}  // namespace sorbe
