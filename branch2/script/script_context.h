// The second branch's script context: the script core with the fields of
// its own commands and waits, the "ISF" data set with its cache, its own
// step and resumption of the waits, and the interface the main window holds
// it by. Its opcode table is MastovOpcodeTable() and its cipher
// MastovCipher().
//
// What is the core's serves as it stands: the pc, the instruction decode,
// the labels, the bounded stacks (a full sub-scenario stack stops with
// "スタックオーバーフロー"), the stores, the operand readers, the pending
// jump, the channel records, the save information, the click-wait cursors
// and the skip forms (the held skip is SetCtrlHeldSkip, the Shift state
// SetShiftHeldSkip). The result variable a screen's answer goes to is the
// core's m_confirmResultVariable; slide done is its m_canAdvance.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "script/script_context_base.h"

namespace engine {
class CCdAudioPlayer;
}  // namespace engine

namespace branch2 {

// The wait states besides the opcode of a pending instruction (the core's
// engine::WaitState is the first branch's).
enum WaitState : int32_t {
  kStateReady = -1,           // the next step may execute
  kStateStartPending = -2,    // the next resumption loads the start scenario
  kStateMessageClick = -10,   // the click wait after a message
  kStateAutoWithVoice = -11,  // automatic reading while a voice plays
  kStateAuto = -12,           // automatic reading
  kStateClick = -13,          // a plain click wait
  kStateTimed = -14,          // until the frame timer reaches m_waitUntil
};

class CScriptContext : public engine::ScriptContextBase {
 public:
  // The data set "ISF" of data folder 1, with a cache of this many files.
  static constexpr uint32_t kScenarioCache = 10;
  static constexpr size_t kSoundNamesSize = 533;  // 41 channel names of 13 bytes

  // Builds the "ISF" set over data folder 1. A set that holds no source
  // shows "連結ファイル %s が使用できません。" with "ISF" and leaves the
  // context stopped (the main window then refuses to start).
  CScriptContext();
  // Over a set of the caller's; a missing or empty one stops the same way.
  explicit CScriptContext(std::unique_ptr<engine::IDataSet> scenarios);
  ~CScriptContext() override;

  // Once per idle call with the frame timer's time (kept as m_now): 0 while
  // a system screen is open; the timed wait ends when its time has come;
  // the first call loads the start scenario and lets the screens commit
  // their settings; 1 when the step may run, else 0.
  uint32_t ResumeWait(uint32_t now) override;
  // Executes at most one instruction; 0 once the script was stopped. Nothing
  // runs while an instruction is pending, a system screen is open or the
  // message window slides; a pending jump ("LOADSYS", "SAVESYS") is called
  // as a sub-scenario in a step of its own. An opcode without a handler
  // ends the wait and is passed over; byte 0 is op 0, also at the code's
  // end; an instruction whose length does not fit the code stops the
  // script with "このシナリオは実行できません。".
  uint32_t Step() override;

  // IScriptContext.
  void Connect(const engine::ScriptLinks& links) override;

  // The second branch's persistent counts: the low 16 bits of the count of
  // each record (0 without the record).
  void ReadPersistentCounts() override;
  // Opcode 240 of kind 0: the "ISF" set built again over `base` in data
  // folder 1, with its cache.
  bool ReopenScenarioArchives(std::string_view base) override;
  // Opcode 240's kinds: 0 scenarios, 1 images, 2 effects, 4 voices, 5 music,
  // any other (3 among them) the data.
  engine::ArchiveKind ReopenKindOf(uint8_t code) const override;

  // --- Input and the click waits -------------------------------------------
  // A click: the left button or Enter pressed and released since the wait
  // looked first, or both between two looks (the window's quick-press
  // latch); an Enter pressed with Alt held never counts. A click clears the
  // input bytes.
  bool ClickDetected();
  // Forgets what was pressed so far: the input bytes and the window's
  // quick-press latch cleared.
  void ClearInputState() override;
  // The cancel request, the main window's game-input byte and its quick-save
  // permission cleared; the wait ended.
  void EndClickWait();
  // The automatic-reading deadline from now: 10 x the speed (the save
  // header's) x half the message window's columns (at least 20).
  void StartAutoDeadline();
  // The cursor set's default shape n.
  void SetWaitCursor(uint32_t n);
  // True when the voice or the replay name is empty, or both are the same.
  bool IsSameVoice() const;
  // The resumption of states -13 to -10; true when the wait ended.
  bool ClickWaitStep();

  // --- Fields of the second branch's own commands ------------------------
  // The script timer (ops 250-252) and the timed wait (ops 241, 251), whose
  // end is the core's m_waitUntil.
  uint32_t m_timerBase = 0;
  uint32_t m_timerStart = 0;
  // The automatic-reading deadline and its start (op 141; op 75 query 0).
  uint32_t m_autoDeadline = 0;
  uint32_t m_autoStart = 0;
  // The voice loaded, and the copy op 127 keeps for the replay.
  char m_voiceName[260] = {};
  char m_replayVoiceName[260] = {};
  // Op 55 kind 20: quick load allowed; kind 16: its byte.
  uint8_t m_quickLoadEnabled = 1;
  uint8_t m_setting16 = 0;
  // Op 141's value.
  int32_t m_waitParameter = 0;
  // The click detection's input bytes: the left button pressed, Enter's state.
  uint8_t m_leftPressed = 0;
  uint16_t m_enterState = 0;
  // The sound state a save slot keeps: the channel names and loop states.
  std::array<uint8_t, kSoundNamesSize> m_savedChannelNames{};
  std::array<uint8_t, kChannelCount> m_savedLoopStates{};

  // --- Save data (branch2/script/save_data.cpp) ---------------------------
  static constexpr size_t kThumbnailNameSize = 260;
  // Slot `slot` (0-59) saved with the thumbnail of layer `source` (-1 the
  // shown screen): false after "セーブに失敗しました。" when it could not be
  // written.
  bool SaveSlot(int32_t slot, int32_t source) { return SaveToSlot(slot, source); }
  // The slot's record read whole and applied (its save info, flags,
  // variables, sound state and thumbnail image name), the cancel request
  // cleared and "LOAD" started; nothing applied after the messages of an
  // empty slot or a record the file does not hold whole.
  bool LoadSlotData(int32_t slot);
  // LoadSlotData, then the message window closed with an empty text shown
  // and the click wait ended (the load screen and the quick load).
  bool LoadSlot(int32_t slot);
  // Op 239's load is the data step alone.
  bool LoadFromSlot(int32_t slot) override { return LoadSlotData(slot); }
  uint64_t GetSlotPartOffset(int32_t slot, int32_t part) { return GetSlotOffset(slot, part); }
  // The live channel names into the saved ones; the saved loop states: for
  // the music channel 1 while it plays, for the others 1 while they play
  // looped. Nothing without a sound manager.
  void PrepareSaveState();
  // The tail of a slot: the saved channel names (13 bytes each), the loop
  // states, the thumbnail image name.
  void WriteSlotTail(uint8_t* tail, size_t n) override;
  void ReadSlotTail(const uint8_t* tail, size_t n) override;
  // The bytes after a new flag record's count: ((packed bytes + 4) rounded
  // down to a multiple of 4) + 4.
  uint64_t PersistentFlagRoom(uint32_t count) const override;
  // Ops 73 and 74 reach the records by position, cut at the persistent
  // counts alone: the count a record stores (op 56 rewrites the flag
  // record's) does not cut them.
  bool PersistentRangesWithinStoredCount() const override { return false; }
  // The read-text flags into their record (at the main window's
  // destruction) and back (op 165).
  bool SaveSystemRecord() { return SaveSystemData(); }
  bool LoadSystemRecord() { return LoadGlobalFlags(); }
  // Ops 234 and 235: the thumbnail image every save draws while it is set;
  // the layer manager is told.
  void SetThumbnailImageName(std::string_view name);
  char m_thumbnailImageName[kThumbnailNameSize] = {};
  // --- Music, voices and the CD (branch2/script/sound_commands.cpp) ------
  // The message window's voice codes. Loading as op 120: true also while
  // the sound system is not ready; false without a sound manager, without
  // the voice or when it does not load. Playing: a voice in use stops; with
  // voices on, nothing skipping and a sound manager, the voice plays once
  // (waited for unless `not_waited` is 1). Fading as op 121, the name kept.
  bool LoadVoiceByName(std::string_view name);
  void PlayVoice(uint8_t not_waited);
  void FadeVoice(int32_t ms);
  // The music of ops 94 and 95 with the music on: the CD track `track`
  // (music kind 4) or the streamed music loaded (kind 2), with a fade-in of
  // `ms` when it is above 0, looped when `loop` is 1.
  void StartMusic(int32_t ms, uint8_t loop, int32_t track);
  // The music fades out over `ms` (stops when below 1; the CD closes at 0).
  void FadeMusic(int32_t ms);
  // The CD closes when `ms` is 0, else fades out over it.
  void StopCd(int32_t ms);
  // Op 115's stop of the music, then the CD device closed when open.
  void StopMusicAndCloseCd();
  // The colour fill of op 85 beside the music's fade: FadeMusic(t), then
  // the screen fades to the colour over t with the window's worker-busy
  // byte set, the window's slow update running at every poll of the clock
  // (the music and CD fades and the channel ends go on between frames) and a
  // confirmed quit stopping it before its next frame. It runs on the main
  // thread; the window's slow update ends the wait once it is done and the
  // music has stopped.
  void StartFillWorker(int32_t t, uint8_t red, uint8_t green, uint8_t blue);
  // Ops 94 and 95 start, fade and wait on the music through the above.
  engine::IMusicFades& MusicFades() override;
  // Ops 123, 124, 159 and 180 take the scaled fades and the CD through these.
  engine::ISoundHooks& SoundHooks() override;
  // Op 127: the voice name into the replay name.
  void KeepVoiceName() override;


 protected:
  // The loader's own messages: "%s の読み込みに失敗しました。" for a missing,
  // too short or unreadable scenario; "このシナリオは実行できません。" for one
  // refused; "デバッグモードのシナリオは実行できません。" and then the load
  // failure for the debug form; nothing for an unknown tag.
  bool OpensScenariosQuietly() const override { return true; }
  void ReportLoadFailure(engine::ScenarioLoadFailure why, std::string_view name) override;

 private:
  bool MessageClickStep();
  bool AutoReadingStep();
  // Whether the left bit of the keyboard state's down set is on.
  static bool LeftBitDown();
  // The arming gate while the button that started the wait is held: false,
  // its coming release no quick press.
  bool HoldGate();
};

// The script context an opcode handler runs on, when it is the second
// branch's (null otherwise).
CScriptContext* SecondBranch(engine::ScriptCore& s);

// Op 146's stop of the CD-audio player (none: nothing): closed when `ms` is
// 0, else faded out over it.
void StopCdAudio(engine::CCdAudioPlayer* cd, int32_t ms);

}  // namespace branch2
