// The interpreter state every program's script context is built on: the
// loaded scenario with its labels and program counter, the operand readers,
// the bounded stacks, the stores, the pending named call, the sound-channel
// records, the play timer, the save information and the skip modes.
//
// Every read of the code is bounded by the loaded code: a read that would
// run past it stops the script with "このシナリオは実行できません。".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_state.h"
#include "engine/data_sets.h"
#include "engine/script_host.h"
#include "engine/script_links.h"
#include "platform/local_time.h"
#include "storage/save_file.h"
#include "script/flag_set.h"
#include "script/read_message_flags.h"
#include "script/scenario_cipher.h"
#include "script/variable_set.h"

namespace engine {

class IMusicFades;
class ISoundHooks;
class OpcodeTable;
class OptionPageSet;

// Wait states (m_state) besides the opcode of a pending instruction.
enum WaitState : int32_t {
  kStateReady = -1,            // the next step may execute
  kStateStartPending = -2,     // the start scenario is loaded by the next resumption
  kStateClickSkippable = -10,  // click wait that a running skip ends
  kStateClickVoice = -11,      // click wait while the voice plays
  kStateClickAuto = -12,       // automatic-reading delay
  kStateClickPlain = -13,      // plain click wait: input only
  kStateTimerWait = 242,       // the clock reaching m_waitUntil
};

// Why a scenario could not be loaded.
enum class ScenarioLoadFailure {
  kMissing,     // no data source has it
  kTooShort,    // under 10 bytes
  kUnreadable,  // it could not be read whole
  kUnknownTag,  // its header carries none of the known tags
  kDebugForm,   // a debug build of the scenario
  kCannotRun,   // the integrity check refused it, or its header does not fit
};

// The sizes the running program's profile gives a new context's flag and
// variable stores (2048 each without an engine context).
int32_t ProfileFlagCount();
int32_t ProfileVariableCount();

// Sizes a program gives its script core.
struct ScriptCoreSetup {
  int32_t flag_count = ProfileFlagCount();
  int32_t variable_count = ProfileVariableCount();
  const ScenarioCipher* cipher = nullptr;  // KOLVEN's when null
  const OpcodeTable* opcodes = nullptr;    // KOLVEN's when null
  // Whether the skip keys held down (Ctrl, Shift) take part in the skip
  // answers (IsSkipping, CanSkipMessage, GetReadSkipFlags). KOLVEN's do; a
  // program whose frame handles those keys itself answers from the skip
  // byte and the read-skip bits alone.
  bool held_keys_skip = true;
};

class ScriptCore {
 public:
  static constexpr uint32_t kInitialCodeSize = 262144;
  static constexpr uint16_t kGosubDepth = 1024;
  static constexpr uint8_t kCallDepth = 17;
  static constexpr int kChannelCount = 41;
  static constexpr size_t kNameSize = 13;
  // The scenario names kept (the loaded one and the callers'): up to 13
  // characters and their terminator; each program keeps the name length of
  // its profile.
  static constexpr size_t kScenarioNameSize = 14;
  static constexpr size_t kScenarioNameBytes = 9;
  static constexpr size_t kSaveInfoSize = 160;

  // `scenarios` is the set the scenarios are loaded from (may be null: every
  // load then fails).
  ScriptCore(std::unique_ptr<IDataSet> scenarios, const ScriptCoreSetup& setup = {});
  virtual ~ScriptCore();
  ScriptCore(const ScriptCore&) = delete;
  ScriptCore& operator=(const ScriptCore&) = delete;

  void SetLinks(const ScriptLinks& links) { m_links = links; }
  const ScriptLinks& links() const { return m_links; }

  // --- Scenario loading -------------------------------------------------
  // Loads the scenario `name` (an entry of the scenario set): false and
  // stopped on any failure, with the message the failure calls for
  // (ReportLoadFailure). Only a scenario that loaded whole replaces the one
  // before; the name is kept with the profile's name length.
  bool LoadScenario(std::string_view name);
  // Ends the voice and the waited effect, clears the override cursor,
  // empties both stacks, loads the scenario and ends the wait.
  bool StartScenario(std::string_view name);
  bool HasScenarioBuffer() const { return !m_code.empty(); }
  // Places the pc at label `index`; a label outside the table or the code
  // stops the script with "このシナリオは実行できません。" (false).
  bool JumpToLabel(uint32_t index);
  // Places the pc at a code offset, checked like a label.
  bool JumpToOffset(uint32_t offset);
  // Places the pc at a return offset: inside the code or at its very end
  // (after a call that was the last instruction); else the script stops
  // like JumpToLabel.
  bool ReturnToOffset(uint32_t offset);
  // Opens the scenario archives anew over the base name `base` in the first
  // data folder (default extension "ISF"); false when the new set holds no
  // archive (it is kept all the same). Each program makes its own kind of set.
  virtual bool ReopenScenarioArchives(std::string_view base);
  // The data kind opcode 240's kind byte names (KOLVEN: 0 scenarios,
  // 1 images, 2 effects, 3 MIDI, 4 voices, 5 music, any other the data).
  virtual ArchiveKind ReopenKindOf(uint8_t code) const;

  // --- Operand readers (each reads at the pc and moves it) ---------------
  uint8_t ReadByte();
  uint16_t ReadWord();
  int32_t ReadInt();
  // A value operand (CVariableSet::EvalOperand).
  int32_t ReadValue();
  // Bytes up to and with a zero, at most 13; after 13 without a zero, a zero
  // goes in the 14th place.
  void ReadName(char out[14]);
  // The same with 28 bytes.
  void ReadLongName(char out[29]);
  // A word of the current instruction: bytes up to a zero, a carriage
  // return or a space, at most 22, always terminated; the pc moves past the
  // ending byte (or past the 22nd byte when none came), never past the
  // instruction's end (a word cut there ends with it).
  void ReadToken(char out[23]);
  // The text up to a zero or CR, at most `max` bytes; the pc moves past the
  // text and one more byte. An empty text (terminator first) or max < 1
  // leaves the pc where it is, on the terminator.
  std::string ReadLine(int32_t max);
  // Copies the text up to a zero or CR, at most `max` bytes, into `out`
  // (which holds max + 1 bytes), always terminated; the pc moves past the
  // terminator, or one byte past `max` bytes of text. max < 1 only steps the
  // pc by one. False when `out` is missing or the code ends first.
  bool ReadLineToBuffer(char* out, int32_t max);
  // The length of the text at the pc (up to a zero, CR or the code's end).
  int32_t PeekLineLength() const;

  // --- Instructions --------------------------------------------------------
  // The instruction at `at`: opcode, whole length and the bytes of its
  // header (2, or 3 with a two-byte length). False when its header or its
  // length does not fit the code, or the length is shorter than the header.
  bool DecodeInstruction(uint32_t at, uint8_t& opcode, uint32_t& length, uint32_t& header) const;
  // The offset of the instruction after the current one.
  uint32_t NextInstruction() const { return m_instrStart + m_instrLength; }
  // Bytes of the instruction after the pc (0 when the pc passed its end).
  uint32_t InstructionBytesLeft() const {
    const uint32_t end = NextInstruction() < m_codeSize ? NextInstruction() : m_codeSize;
    return m_pc < end ? end - m_pc : 0;
  }
  // Executes the current instruction's handler from `table` (the pc stands
  // after its header): the handler's result, 1 for an opcode without one.
  uint32_t RunHandler(const OpcodeTable& table, uint8_t opcode);
  // Executes the instruction at the pc once a program's step has let it
  // run: the end instruction (0, ended), an instruction that does not fit
  // the code (stopped, 0), opcode 55 of 10 bytes or more refused with
  // "このシナリオは実行できません。" (ended, 0), else its handler of the
  // program's table and the pc moved on unless the handler placed it or
  // asked to yield (1).
  uint32_t ExecuteInstruction();

  // --- Stacks (bounded: a full stack refuses the push) -------------------
  void ResetStacks();
  bool PushGosub(uint32_t offset);
  bool PopGosub(uint32_t& offset);
  bool PushCall(std::string_view name, uint32_t offset);
  bool PopCall(char (&name)[kScenarioNameSize], uint32_t& offset);
  // Stops the script with "スタックオーバーフロー".
  void StackOverflow();
  // The pending named call: pushes the current scenario and pc on the
  // sub-scenario stack (a full stack stops the script with
  // "スタックオーバーフロー") and loads the scenario `name`. True.
  bool RunPendingCall(std::string_view name);

  // --- Failures ----------------------------------------------------------------
  // Stops the script for good; with a text, shows it first (error icon).
  void Stop();
  void StopWithMessage(std::string_view text_cp932);
  // "このシナリオは実行できません。" and stop.
  void StopCannotRun();

  // --- Wait state ------------------------------------------------------------
  int32_t GetWaitState() const { return m_state; }
  void EndWait() { m_state = kStateReady; }
  void SetYield(bool b) { m_yield = b ? 1 : 0; }
  bool CanAdvance() const { return m_canAdvance != 0; }
  void SetCanAdvance(bool b) { m_canAdvance = b ? 1 : 0; }

  // --- Click waits (script/click_wait.cpp) --------------------------------------
  // The message windows record their text in the backlog again: the byte
  // op 55 kind 19 clears, which every message wait sets.
  static void EnableTextLog();
  // Ends a click wait (states -13..-10 and 141); in any other state the next
  // click wait ends at once instead.
  void CancelWait();
  // Clears the three polling fields and the main window's button and key bytes.
  void ClearInputState();
  // True once per completed press and release of the button, Enter (without
  // Alt) or joystick button 1.
  bool PollClickInput();
  // Clears the cancel request, the right-button and save enables (the
  // script's commands set them again) and ends the wait.
  void FinishClickWait();
  bool IsSkipOrAutoActive() const;
  // The automatic-reading delay from `now`: ((L / 2) x d + 1) x 20 ms with d
  // the save header's wait factor (0: no delay) and L message window 0's
  // visible-character count.
  void StartAutoDelay(uint32_t now);
  // One resumption of the click wait in m_state; true when it ended.
  bool ClickWaitStep(uint32_t now);
  // When ClickWaitStep may end the wait without input (an idle due time):
  // the automatic-reading delay's end; every call while the voice's end or
  // a running skip is to be seen; else only input ends it.
  uint32_t ClickWaitDue(uint32_t now) const;

  // --- Save slots and persistent records (script/save_slots.cpp) ------------
  // The layout of this program's save file.
  static SaveLayout SaveFileLayout();
  bool IsSaveSlotUsed(int32_t slot);
  // Writes the slot record (time, thumbnail of `layer`, save information,
  // flags, variables): false, after "セーブに失敗しました。", when it could not
  // be written; false without a message for a slot outside the file.
  bool SaveToSlot(int32_t slot, int32_t layer);
  // Reads the slot's record whole and applies the save information, the
  // flags and the variables, then loads "LOAD"; the header's option values
  // go to the option pages' variables in any case (a program whose profile
  // says so applies them only after a record read whole). A slot without a record
  // ("セーブデータがありません。") or one that cannot be read whole
  // ("セーブデータの読み込みに失敗しました。") applies nothing and gives false.
  // A program may load otherwise (op 239's load goes through it).
  virtual bool LoadFromSlot(int32_t slot);
  // LoadFromSlot without loading "LOAD": the slot's state is applied (or,
  // after the same messages, nothing of it) and the option values in any case.
  bool ReadSlotState(int32_t slot);
  // The bytes of a slot record after its variables (the layout's tail):
  // written into `tail` (zeros as given by default), and read back from a
  // record read whole, before anything else of it is applied.
  virtual void WriteSlotTail(uint8_t* tail, size_t n) {}
  virtual void ReadSlotTail(const uint8_t* tail, size_t n) {}
  // The used slot saved last among the normal slots, never a quick slot
  // (-1 when none; the lowest slot of equal times, compared to the second).
  int32_t FindNewestSlot();
  // The slot's save time (slot -1: now); false without a record.
  bool ReadSlotTime(int32_t slot, plat::SystemTime& out);
  // The slot's save information (slot -1: the context's own; the slots and
  // the entry after them); false without a record or when it cannot be read.
  bool ReadSlotInfo(int32_t slot, uint8_t out[kSaveInfoSize]);
  // The file offset of a part of slot (or entry) `slot`, 0..slots: part 1 or
  // 2 the record, 4 the bitmap header, 3 the save information, 6 the flags,
  // 7 the variables (after the current flag count's bytes). 0 for other
  // parts, other slots and entries without a record.
  uint64_t GetSlotOffset(int32_t slot, int32_t part);
  // The slot's thumbnail, expanded to 32-bit pixels (blue, green, red, 0),
  // into the save screens' thumbnail store. A slot without a record, or one
  // whose picture cannot be read whole, is black there (and gives false).
  bool ReadSlotThumbnail(int32_t slot);
  // Every slot's thumbnail, slot after slot; false when the store could not
  // be made.
  bool ReadAllSaveThumbnails();
  // The thumbnail store: width x height x 4 bytes per slot, slot after slot.
  std::vector<uint8_t> m_saveThumbnails;
  // The header's option-item values into the variables of the scenario's
  // option pages (there are none until the scenario defines them).
  virtual void ApplyOptionValuesToVariables() {}
  // How ops 94 and 95 start, fade and wait on the music (script/music_fades.h).
  virtual IMusicFades& MusicFades();
  // What the program's music and timing add to the shared sound commands
  // (script/sound_rules.h).
  virtual ISoundHooks& SoundHooks();
  // Op 127: the voice name kept for a replay (nothing where the program
  // keeps no such copy).
  virtual void KeepVoiceName() {}
  // The second flag set into its record once it is ready; its record back.
  bool SaveSystemData();
  // Opcode 165's read, once the store has grown. A program that finds the
  // record damaged may stop the script (opcode 165 then leaves the flags
  // not ready, so nothing writes them back over the damaged record).
  virtual bool LoadGlobalFlags();
  // The element counts of the persistent flag and variable records.
  virtual void ReadPersistentCounts();
  // Opcode 73's store of `count` items from `first` (flags: kind 0,
  // variables: kind 1) into the persistent record from element `position`;
  // by default into the open save file's record. False after a failure the
  // player was told of.
  virtual bool StorePersistentRange(int32_t position, int32_t first, int32_t count, uint8_t kind);
  // Ops 73 and 74 keep within the count the record itself stores as well as
  // within the persistent count.
  virtual bool PersistentRangesWithinStoredCount() const { return true; }
  // The scenario's option pages (null when the program has none).
  virtual OptionPageSet* OptionPages() { return nullptr; }
  // The zero bytes op 72 leaves after a new flag record's count of `count`
  // flags: the packed bytes and 4 more, padded up to a multiple of 4.
  virtual uint64_t PersistentFlagRoom(uint32_t count) const;
  // The 32-bit count a record starts with (0 when entry `entry` has none).
  uint32_t ReadRecordCount(uint32_t entry);
  void SetPersistentCounts(uint32_t flags, uint32_t variables) {
    m_persistentFlagCount = flags;
    m_persistentVariableCount = variables;
  }
  // `bytes` as the record of directory entry `entry`, placed by the save
  // file (moved to the end when it has outgrown its room) and written before
  // the entry points at it. False on any write error or without a file.
  bool WriteSaveRecord(uint32_t entry, const std::vector<uint8_t>& bytes);
  // Where that record of `size` bytes goes (the save file's placement; a
  // first persistent record after the slots' room where the layout asks).
  uint64_t PlaceSaveRecord(uint32_t entry, uint64_t size);

  // --- Play timer (ms of the engine clock) ----------------------------------
  void StartPlayTimer(uint32_t ms);
  void StopPlayTimer() { m_playTimerRunning = 0; }
  uint32_t GetPlayTime();
  void PausePlayTimer(bool pause);

  // --- Save information --------------------------------------------------------
  void SetSaveInfo(const uint8_t in[kSaveInfoSize]);
  void GetSaveInfo(uint8_t out[kSaveInfoSize]) const;
  void SetSaveTitle(std::string_view text);
  bool SetSaveText(const char* text);

  // --- Modes -----------------------------------------------------------------------
  bool UsesUserTextSpeed() const { return m_useTextSpeed != 0; }
  bool IsSkipping(bool strict) const { return m_skipping || (!strict && m_heldKeysSkip && m_ctrlHeldSkip); }
  void SetSkipping(uint8_t v);
  void CancelSkip();
  void SetCtrlHeldSkip(uint8_t v);
  bool CanSkipMessage(bool strict) const;
  void SetReadSkip(bool on);
  uint8_t GetReadSkipFlags() const;
  void SetReadSkipFlags(uint8_t bits);
  void SetShiftHeldSkip(uint8_t v);
  bool IsAutoMode() const { return m_autoMode != 0; }
  void SetAutoMode(uint8_t v) { m_autoMode = v; }
  bool IsAutoModeAllowed() const { return m_autoModeAllowed != 0; }
  void SetAutoModeAllowed(uint8_t v) { m_autoModeAllowed = v; }
  bool IsMusicPlaying() const { return m_musicPlaying != 0; }
  void StopMusicState() { m_musicPlaying = 0; }
  uint8_t GetMusicKind() const { return m_musicKind; }
  uint8_t GetMusicLoop() const { return m_musicLoop; }
  void SetMusicLoop(uint8_t v) { m_musicLoop = v; }
  int32_t GetWaitedSeChannel() const { return m_waitedSeChannel; }
  void SetWaitedSeChannel(int32_t ch) { m_waitedSeChannel = static_cast<int8_t>(ch); }
  uint8_t GetVoiceState() const { return m_voiceState; }
  void SetVoiceState(uint8_t v) { m_voiceState = v; }
  // 0 outside channels 0..40; the setter ignores them.
  uint8_t GetChannelState(int32_t ch) const;
  void SetChannelState(int32_t ch, uint8_t v);
  void SetVariable(int32_t i, int32_t v) {
    if (m_variables) m_variables->Set(i, v);
  }

  // The engine clock now (0 without an engine context).
  static uint32_t ClockNow();

  // --- State --------------------------------------------------------------------
  uint32_t m_stopped = 0;
  uint8_t m_ended = 0;
  // The characters of a scenario name kept (the profile's, at most 13).
  const size_t m_scenarioNameLength;
  std::unique_ptr<IDataSet> m_scenarioArchives;
  uint8_t m_pcMoved = 0;
  std::vector<uint32_t> m_labels;  // offsets from the first code byte
  std::vector<uint8_t> m_code;     // the code and 4 zero bytes
  uint32_t m_codeSize = 0;         // bytes of code, the bound of every read
  uint32_t m_pc = 0;               // offset of the next byte to read
  uint32_t m_instrStart = 0;       // offset of the current instruction's opcode
  int32_t m_state = -2;
  char m_scenarioName[kScenarioNameSize] = {};
  // Indexed by the call depth, which reaches the stack's size.
  std::array<uint8_t, kCallDepth + 1> m_debugByDepth{};
  int32_t m_depth = 0;
  std::vector<uint32_t> m_gosubStack;
  uint16_t m_gosubCount = 0;
  uint8_t m_callCount = 0;
  char m_callNames[kCallDepth][kScenarioNameSize] = {};
  uint32_t m_callOffsets[kCallDepth] = {};
  uint8_t m_playTimerRunning = 0;
  uint8_t m_playTimerPaused = 0;
  uint32_t m_playTimeMs = 0;
  uint32_t m_playTimerBase = 0;
  char m_saveTitle[80] = {};
  char m_saveText[80] = {};
  uint8_t m_useTextSpeed = 1;
  uint8_t m_skipping = 0;
  uint8_t m_autoMode = 0;
  uint8_t m_autoModeAllowed = 1;
  uint8_t m_ctrlHeldSkip = 0;
  uint8_t m_readSkipBits = 0;  // bit 0 the current message was read before, bit 1 read-text skip on
  uint8_t m_shiftHeldSkip = 0;
  const uint8_t m_heldKeysSkip;  // ScriptCoreSetup::held_keys_skip
  std::unique_ptr<CVariableSet> m_variables;
  std::unique_ptr<CFlagSet> m_flags;
  std::unique_ptr<CReadMessageFlags> m_readMarks;
  std::unique_ptr<CFlagSet> m_globalFlags;
  uint8_t m_globalFlagsReady = 0;
  uint8_t m_musicKind = 0;  // 1 MIDI, 2 streamed on channel 33
  uint8_t m_musicPlaying = 0;
  uint8_t m_musicLoop = 0;
  std::array<uint8_t, kChannelCount> m_channelState{};
  char m_channelFile[kChannelCount][kNameSize + 1] = {};  // 13 bytes a name and a terminator
  uint8_t m_musicEntryOpen = 0;
  int8_t m_waitedSeChannel = -1;
  uint8_t m_voiceState = 0;
  uint32_t m_now = 0;
  uint32_t m_waitUntil = 0;
  uint8_t m_yield = 0;
  uint8_t m_pendingJump = 0;
  char m_pendingJumpName[kScenarioNameBytes] = {};
  uint8_t m_canAdvance = 1;
  uint32_t m_instrLength = 0;  // whole length of the current instruction
  // Click waits.
  uint32_t m_autoWaitStart = 0;
  uint8_t m_waitInputArmed = 0;
  uint32_t m_cursorWait = 0;
  uint32_t m_cursorAuto = 0;
  uint32_t m_cursorSkip = 0;
  uint16_t m_inputButtonSeen = 0;
  uint16_t m_inputKeyState = 0;
  uint16_t m_inputPrevBit = 0;
  uint8_t m_cancelWait = 0;
  // The read mark noted for the current message (ops 163 and 164) and the
  // window of the open choice (-1: none).
  uint32_t m_markedMessage = 0;
  uint8_t m_markPending = 0;
  int32_t m_choiceWindow = -1;
  // The last screen-image request (opcode 253), cleared before each.
  ScreenImageRequest m_screenSaveRequest;
  uint32_t m_persistentFlagCount = 0;
  uint32_t m_persistentVariableCount = 0;
  // The variable a screen's answer goes to (the confirmation of opcode 179).
  uint32_t m_confirmResultVariable = 0;
  // The answer routine of the screens opcode 179 opens (`context` the core):
  // the variable above := `result`; the wait ends only while opcode 179's
  // is still the one pending (a new scenario may have given it up).
  static uint32_t OnScreenResult(int32_t result, uintptr_t context);

 protected:
  // The loader opens a scenario quietly: ReportLoadFailure tells of a
  // missing one itself.
  virtual bool OpensScenariosQuietly() const { return false; }
  // Stops the script after a failed load of `name`, with the program's
  // messages. KOLVEN's: the set has told of a missing scenario; one too
  // short or with an unknown tag stops silently; the debug form shows
  // "デバッグモードのシナリオは実行できません。"; one unreadable or refused
  // "このシナリオは実行できません。".
  virtual void ReportLoadFailure(ScenarioLoadFailure why, std::string_view name);

  const ScenarioCipher& m_cipher;
  const OpcodeTable* m_opcodes;
  ScriptLinks m_links;

 private:
  // The click-wait states' steps.
  bool SkippableWaitStep(uint32_t now);
  bool VoiceWaitStep(uint32_t now);
  bool AutoDelayStep(uint32_t now);
  // Shows a click-wait cursor as the cursor set's default.
  void ShowWaitCursor(uint32_t n);
  // The shared release gate: false while the gate is armed and the button is
  // still down; disarms it once the button is up.
  bool PassReleaseGate();
  // The cursor `n` and the end of the wait: true.
  bool FinishWithCursor(uint32_t n);
  // Room for `n` more bytes at the pc; else the script stops.
  bool Need(uint32_t n);
  // Copies a zero-terminated name of at most `max` bytes; out holds max + 1.
  void ReadNameOf(char* out, size_t max);
};

// The file name of `path` (a CP932 path): what follows its last '\\', '/'
// or ':' (drive and folders dropped).
std::string_view PathFileName(std::string_view path);

// The extension of `path` as a path splitter gives it (from the last "." of
// the file name, with the dot) equals `ext` without regard to case.
bool PathHasExtension(std::string_view path, std::string_view ext);

}  // namespace engine
