/*
 * Loads scenarios and interprets their byte code, one instruction per call. LoadScenario replaces
 * code, labels and pc together, once the whole file has parsed. ExecuteInstruction decodes the
 * instruction at m_pc, puts its opcode in m_state and runs the handler; the result, m_yield and
 * m_pcMoved then decide whether m_pc goes on to the next instruction. The readers take operands at
 * m_pc and advance it, with Need stopping the script when one does not fit the code. Failures are
 * recorded in m_stopped, not thrown.
 */
#include "script/script_core.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/idle_services.h"
#include "engine/scenario_notice.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "script/opcode_table.h"
#include "script/scenario_file.h"
#include "storage/archive_set.h"

namespace engine {

namespace {

constexpr uint8_t kCarriageReturn = 13;
// Opcode 55 (a system setting) of 10 bytes or more is refused before its
// handler runs.
constexpr uint8_t kOpSystemSetting = 55;
constexpr int32_t kVoiceChannel = 32;

// Keeps at most the smaller of `max` and size - 1 bytes and fills the rest with zeros, so the
// result is closed by a zero. `name` must not point into `out`, which is wiped before the copy.
void CopyName(char* out, size_t size, std::string_view name, size_t max) {
  std::memset(out, 0, size);
  std::memcpy(out, name.data(), std::min({name.size(), max, size - 1}));
}

// The profile's scenario-name length (KOLVEN's without an engine context).
size_t ScenarioNameLength() {
  EngineContext* ctx = EngineContext::Current();
  const size_t n = ctx ? ctx->profile.scenario_name_length : ScriptCore::kScenarioNameBytes;
  // Leaves room for the closing zero in buffers of kScenarioNameSize, whatever the profile says.
  return std::clamp<size_t>(n, 1, ScriptCore::kScenarioNameSize - 1);
}

constexpr int32_t kStoreSizeWithoutProfile = 2048;

}  // namespace

int32_t ProfileFlagCount() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->profile.flag_count : kStoreSizeWithoutProfile;
}

int32_t ProfileVariableCount() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->profile.variable_count : kStoreSizeWithoutProfile;
}

// Until a scenario loads, the code is all zeros, so a step meets the end instruction. A cipher
// given in `setup` must outlive this object: ScenarioCipher holds an atomic and cannot be copied,
// so m_cipher refers to it.
ScriptCore::ScriptCore(std::unique_ptr<IDataSet> scenarios, const ScriptCoreSetup& setup)
    : m_scenarioNameLength(ScenarioNameLength()),
      m_scenarioArchives(std::move(scenarios)),
      m_code(kInitialCodeSize, 0),
      m_codeSize(kInitialCodeSize),
      m_gosubStack(kGosubDepth, 0),
      m_heldKeysSkip(setup.held_keys_skip ? 1 : 0),
      m_variables(std::make_unique<CVariableSet>(setup.variable_count)),
      m_flags(std::make_unique<CFlagSet>(setup.flag_count)),
      m_readMarks(std::make_unique<CReadMessageFlags>()),
      m_globalFlags(std::make_unique<CFlagSet>()),
      m_cipher(setup.cipher ? *setup.cipher : ScenarioCipher::Kolven()),
      m_opcodes(setup.opcodes ? setup.opcodes : &KolvenOpcodeTable()) {}

ScriptCore::~ScriptCore() = default;

uint32_t ScriptCore::ClockNow() {
  EngineContext* ctx = EngineContext::Current();
  return ctx && ctx->platform ? ctx->platform->clock().Now() : 0;
}

// --- Loading -------------------------------------------------------------------

bool ScriptCore::LoadScenario(std::string_view name) {
  m_ended = 0;
  // Index 0 stands for a scenario outside any call, kCallDepth for the deepest one.
  uint8_t& debug = m_debugByDepth[static_cast<size_t>(std::clamp<int32_t>(m_depth, 0, kCallDepth))];
  debug = 0;
  if (!m_scenarioArchives || !m_scenarioArchives->OpenFile(name, OpensScenariosQuietly())) {
    ReportLoadFailure(ScenarioLoadFailure::kMissing, name);
    return false;
  }
  const int32_t size = m_scenarioArchives->GetFileSize();
  // Also catches a negative size, which would become a huge size_t below.
  if (size < static_cast<int32_t>(kMinScenarioSize)) {
    m_scenarioArchives->CloseFile();
    ReportLoadFailure(ScenarioLoadFailure::kTooShort, name);
    return false;
  }
  std::vector<uint8_t> file(static_cast<size_t>(size));
  const bool whole = m_scenarioArchives->Read(file.data(), size) == size;
  m_scenarioArchives->CloseFile();
  // Keeps ExecuteInstruction from moving the pc afterwards. Without it a 12-byte instruction that
  // loads a scenario would end at m_instrStart + 12 = 12 in the new code and skip its beginning.
  m_pcMoved = 1;
  if (!whole) {
    ReportLoadFailure(ScenarioLoadFailure::kUnreadable, name);
    return false;
  }
  ScenarioImage image;
  switch (ParseScenario(file, m_cipher, image)) {
    case ScenarioParse::kOk:
      break;
    case ScenarioParse::kTooShort:
      ReportLoadFailure(ScenarioLoadFailure::kTooShort, name);
      return false;
    case ScenarioParse::kUnknownTag:
      ReportLoadFailure(ScenarioLoadFailure::kUnknownTag, name);
      return false;
    case ScenarioParse::kDebugForm:
      debug = 1;
      ReportLoadFailure(ScenarioLoadFailure::kDebugForm, name);
      return false;
    case ScenarioParse::kCannotRun:
      ReportLoadFailure(ScenarioLoadFailure::kCannotRun, name);
      return false;
  }
  // Only a scenario that loaded whole replaces the one before.
  m_code = std::move(image.code);
  m_codeSize = image.code_size;
  m_labels = std::move(image.labels);
  m_pc = 0;
  m_instrStart = 0;
  CopyName(m_scenarioName, sizeof m_scenarioName, name, m_scenarioNameLength);
  if (m_links.windows) m_links.windows->OnNewScenario();
  return true;
}

void ScriptCore::ReportLoadFailure(ScenarioLoadFailure why, std::string_view) {
  switch (why) {
    case ScenarioLoadFailure::kMissing:
    case ScenarioLoadFailure::kTooShort:
    case ScenarioLoadFailure::kUnknownTag:
      Stop();
      break;
    case ScenarioLoadFailure::kDebugForm:
      StopWithMessage(Sjis("デバッグモードのシナリオは実行できません。"));
      break;
    case ScenarioLoadFailure::kUnreadable:
    case ScenarioLoadFailure::kCannotRun:
      StopCannotRun();
      break;
  }
}

// Starts afresh instead of calling: voice, waited sound and override cursor are dropped and the
// stacks emptied, so nothing can return to the scenario before. The stacks go first because
// LoadScenario picks its debug slot by m_depth. The wait ends even when the load fails.
bool ScriptCore::StartScenario(std::string_view name) {
  if (m_voiceState) {
    if (m_links.sound) m_links.sound->StopChannel(kVoiceChannel, true);
    m_voiceState = 0;
    m_channelState[kVoiceChannel] = 0;
  }
  if (m_waitedSeChannel != -1) {
    if (m_links.sound) m_links.sound->StopChannel(m_waitedSeChannel, false);
    SetChannelState(m_waitedSeChannel, 0);
    m_waitedSeChannel = -1;
  }
  if (m_links.cursors) m_links.cursors->ClearOverrideCursor();
  ResetStacks();
  bool ok = LoadScenario(name);
  EndWait();
  return ok;
}

// Label offsets are kept as the file gives them; JumpToOffset checks this one at its use.
bool ScriptCore::JumpToLabel(uint32_t index) {
  if (index >= m_labels.size()) {
    StopCannotRun();
    return false;
  }
  return JumpToOffset(m_labels[index]);
}

// With 100 bytes of code, 99 is the last offset accepted; ReturnToOffset also takes 100, where a
// call made by the last instruction returns. Only m_pc is set here: unless m_pcMoved or m_yield is
// set too, or the handler returns 0, ExecuteInstruction overwrites it.
bool ScriptCore::JumpToOffset(uint32_t offset) {
  if (offset >= m_codeSize) {
    StopCannotRun();
    return false;
  }
  m_pc = offset;
  return true;
}

bool ScriptCore::ReturnToOffset(uint32_t offset) {
  // The code is followed by zero bytes: a return to its very end meets the
  // end instruction there.
  if (offset == m_codeSize) {
    m_pc = offset;
    return true;
  }
  return JumpToOffset(offset);
}

// The old set is replaced even when the new one is empty. The loaded code is a copy and is not
// affected.
bool ScriptCore::ReopenScenarioArchives(std::string_view base) {
  auto set = std::make_unique<CArchiveSet>();
  if (std::optional<fs::path> folder = ResolveDataFolder(0)) set->Open(*folder, base, "ISF");
  m_scenarioArchives = std::move(set);
  return !m_scenarioArchives->IsEmpty();
}

// --- Readers ---------------------------------------------------------------------

bool ScriptCore::Need(uint32_t n) {
  // Added in 64 bits: in 32 bits a pc of 10 and an n of 0xFFFFFFFF would wrap to 9 and pass.
  if (static_cast<uint64_t>(m_pc) + n <= m_codeSize) return true;
  // A handler may go on reading after a failure; the message is not repeated.
  if (!m_stopped) StopCannotRun();
  return false;
}

uint8_t ScriptCore::ReadByte() {
  if (!Need(1)) return 0;
  return m_code[m_pc++];
}

uint16_t ScriptCore::ReadWord() {
  if (!Need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(m_code[m_pc] | m_code[m_pc + 1] << 8);
  m_pc += 2;
  return v;
}

int32_t ScriptCore::ReadInt() {
  if (!Need(4)) return 0;
  const uint8_t* p = &m_code[m_pc];
  // Built unsigned, since a top byte of 0x80 or more shifted by 24 does not fit an int.
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
  m_pc += 4;
  return static_cast<int32_t>(v);
}

int32_t ScriptCore::ReadValue() { return m_variables->EvalOperand(static_cast<uint32_t>(ReadInt())); }

// `out` needs max + 1 bytes. A zero ends the name and is consumed, but after `max` characters
// nothing further is read, so a zero behind a full name is still the next byte. When the code runs
// out, the part read so far is kept.
void ScriptCore::ReadNameOf(char* out, size_t max) {
  for (size_t i = 0; i < max; ++i) {
    if (!Need(1)) {
      out[i] = 0;
      return;
    }
    out[i] = static_cast<char>(m_code[m_pc++]);
    if (out[i] == 0) return;
  }
  out[max] = 0;
}

void ScriptCore::ReadName(char out[14]) { ReadNameOf(out, 13); }

void ScriptCore::ReadLongName(char out[29]) { ReadNameOf(out, 28); }

// Ends without a failure when the instruction has no bytes left, so a token at its end needs no
// separator. After 22 characters the separator stays unread.
void ScriptCore::ReadToken(char out[23]) {
  constexpr size_t kMax = 22;
  size_t n = 0;
  while (n < kMax && InstructionBytesLeft() > 0) {
    const uint8_t c = m_code[m_pc++];
    if (c == 0 || c == kCarriageReturn || c == ' ') break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
}

// Moves m_pc only when there is text: "AB" and its terminator advance it by 3, while an empty line
// leaves it on the terminator. After `max` characters the next byte is stepped over, whatever it
// is.
std::string ScriptCore::ReadLine(int32_t max) {
  if (max < 1) return {};
  uint32_t len = 0;
  while (len < static_cast<uint32_t>(max)) {
    if (static_cast<uint64_t>(m_pc) + len >= m_codeSize) {
      // Cannot succeed here; called because its failure stops the script.
      Need(len + 1);
      return {};
    }
    uint8_t c = m_code[m_pc + len];
    if (c == 0 || c == kCarriageReturn) break;
    ++len;
  }
  if (len == 0) return {};
  std::string text(reinterpret_cast<const char*>(&m_code[m_pc]), len);
  m_pc += len + 1;
  return text;
}

// `out` needs max + 1 bytes. An empty line counts as read, and its terminator is consumed. When
// the code ends first, the result is false and `out` holds the text so far.
bool ScriptCore::ReadLineToBuffer(char* out, int32_t max) {
  if (!out) return false;
  if (max < 1) {
    ++m_pc;
    return true;
  }
  for (int32_t len = 0; len < max; ++len) {
    if (!Need(1)) {
      out[len] = 0;
      return false;
    }
    uint8_t c = m_code[m_pc++];
    if (c == 0 || c == kCarriageReturn) {
      out[len] = 0;
      return true;
    }
    out[len] = static_cast<char>(c);
  }
  // A full buffer: the byte after the text is stepped over unread.
  out[max] = 0;
  ++m_pc;
  return true;
}

int32_t ScriptCore::PeekLineLength() const {
  uint32_t i = m_pc;
  while (i < m_codeSize && m_code[i] != 0 && m_code[i] != kCarriageReturn) ++i;
  return static_cast<int32_t>(i - std::min(m_pc, i));
}

// The length takes one byte, or two when the top bit of the first is set: 0x05 is 5 with a header
// of 2, while 0x81 0x02 is 1 * 256 + 2 = 258 with a header of 3. It counts the header too, so a
// smaller one is refused.
bool ScriptCore::DecodeInstruction(uint32_t at, uint8_t& opcode, uint32_t& length, uint32_t& header) const {
  const uint64_t end = m_codeSize;
  if (static_cast<uint64_t>(at) + 2 > end) return false;
  opcode = m_code[at];
  uint8_t b = m_code[at + 1];
  if (b & 0x80) {
    if (static_cast<uint64_t>(at) + 3 > end) return false;
    length = static_cast<uint32_t>((b & 0x7F) << 8 | m_code[at + 2]);
    header = 3;
  } else {
    length = b;
    header = 2;
  }
  return length >= header && static_cast<uint64_t>(at) + length <= end;
}

uint32_t ScriptCore::RunHandler(const OpcodeTable& table, uint8_t opcode) {
  const OpcodeEntry& e = table[opcode];
  // An opcode without a handler counts as done, and the script goes on behind it.
  if (!e.handler) {
    EndWait();
    return 1;
  }
  return e.handler(*this, e.arg);
}

// Returns 0 at the end instruction, at a length that does not fit and at the refused setting;
// otherwise 1, even when the handler returned 0.
uint32_t ScriptCore::ExecuteInstruction() {
  m_instrStart = m_pc;
  // The code is followed by zero bytes, so running off its end meets the
  // end instruction.
  if (m_pc <= m_codeSize && m_pc < m_code.size() && m_code[m_pc] == 0) {
    m_state = 0;
    m_ended = 1;
    return 0;
  }
  uint8_t opcode = 0;
  uint32_t length = 0, header = 0;
  if (!DecodeInstruction(m_pc, opcode, length, header)) {
    // A length of 0 would run the same instruction for ever, and one past
    // the code would read beyond it.
    StopCannotRun();
    return 0;
  }
  // Marks the instruction as pending: the next one waits until m_state is kStateReady again.
  m_state = opcode;
  m_instrLength = length;
  m_pc = m_instrStart + header;
  m_pcMoved = 0;
  // A yield asked for between steps (a menu entry that loaded a new
  // scenario while an instruction waited) is not this handler's: the pc it
  // placed is where this step began.
  m_yield = 0;
  if (opcode == kOpSystemSetting && length >= 10) {
    ShowEngineMessage(Sjis("このシナリオは実行できません。"), plat::kBoxIconStop);
    m_ended = 1;
    return 0;
  }
  const uint32_t result = RunHandler(*m_opcodes, opcode);
  if (result == 0) {
    m_yield = 0;
    return 1;
  }
  if (m_yield) {
    m_yield = 0;
    return 1;
  }
  // Counted from the start, so operands left unread are skipped: 12 bytes at 40 lead to 52 however
  // far the handler read.
  if (!m_pcMoved) m_pc = m_instrStart + length;
  return 1;
}

// --- Stacks ------------------------------------------------------------------------

void ScriptCore::ResetStacks() {
  m_gosubCount = 0;
  m_callCount = 0;
  m_depth = 0;
}

bool ScriptCore::PushGosub(uint32_t offset) {
  if (m_gosubCount >= kGosubDepth) return false;
  m_gosubStack[m_gosubCount++] = offset;
  return true;
}

bool ScriptCore::PopGosub(uint32_t& offset) {
  if (m_gosubCount == 0) return false;
  offset = m_gosubStack[--m_gosubCount];
  return true;
}

// `name` and `offset` are the place to return to, not the one called. The test of m_depth keeps
// the index into m_debugByDepth at kCallDepth or below after the increment.
bool ScriptCore::PushCall(std::string_view name, uint32_t offset) {
  if (m_callCount >= kCallDepth || m_depth >= kCallDepth) return false;
  CopyName(m_callNames[m_callCount], kScenarioNameSize, name, m_scenarioNameLength);
  m_callOffsets[m_callCount] = offset;
  ++m_callCount;
  ++m_depth;
  m_debugByDepth[static_cast<size_t>(m_depth)] = 0;
  return true;
}

// Only hands back the return point; loading that scenario and placing the pc are left to the
// caller.
bool ScriptCore::PopCall(char (&name)[kScenarioNameSize], uint32_t& offset) {
  if (m_callCount == 0 || m_depth <= 0) return false;
  --m_callCount;
  --m_depth;
  std::memcpy(name, m_callNames[m_callCount], kScenarioNameSize);
  offset = m_callOffsets[m_callCount];
  return true;
}

void ScriptCore::StackOverflow() { StopWithMessage(Sjis("スタックオーバーフロー")); }

bool ScriptCore::RunPendingCall(std::string_view name) {
  // Pushed before the load, which overwrites both m_scenarioName and m_pc.
  if (!PushCall(m_scenarioName, m_pc)) {
    StackOverflow();
    return true;
  }
  LoadScenario(name);
  return true;
}

// --- Failures ----------------------------------------------------------------------

void ScriptCore::Stop() { m_stopped = 1; }

void ScriptCore::StopWithMessage(std::string_view text) {
  ShowEngineMessage(text, plat::kBoxIconStop);
  m_stopped = 1;
}

void ScriptCore::StopCannotRun() {
  static const std::string text = Sjis("このシナリオは実行できません。");
  StopWithMessage(text);
}

// --- Play timer ----------------------------------------------------------------------

void ScriptCore::StartPlayTimer(uint32_t ms) {
  m_playTimerRunning = 1;
  m_playTimeMs = ms;
  m_playTimerBase = ClockNow();
}

// Each call adds the time since the base and moves the base to now, so no stretch counts twice:
// 500 ms with base 1000, read at 1300, gives 800 and base 1300. The unsigned difference also holds
// across one wrap of the clock.
uint32_t ScriptCore::GetPlayTime() {
  if (!m_playTimerRunning) return 0;
  if (m_playTimerPaused) return m_playTimeMs;
  uint32_t now = ClockNow();
  m_playTimeMs += now - m_playTimerBase;
  m_playTimerBase = now;
  return m_playTimeMs;
}

void ScriptCore::PausePlayTimer(bool pause) {
  // A repeated pause must do nothing, as it would add the same stretch again. Resuming sets a new
  // base, which leaves the pause out.
  if (!m_playTimerRunning || (m_playTimerPaused != 0) == pause) return;
  uint32_t now = ClockNow();
  if (pause) {
    m_playTimeMs += now - m_playTimerBase;
    m_playTimerPaused = 1;
  } else {
    m_playTimerPaused = 0;
    m_playTimerBase = now;
  }
}

// --- Save information ------------------------------------------------------------------

void ScriptCore::SetSaveInfo(const uint8_t in[kSaveInfoSize]) {
  // Title and text lie back to back, as GetSaveInfo writes them. No zero is added, so the block
  // has to bring its own.
  std::memcpy(m_saveTitle, in, sizeof m_saveTitle);
  std::memcpy(m_saveText, in + sizeof m_saveTitle, sizeof m_saveText);
}

void ScriptCore::GetSaveInfo(uint8_t out[kSaveInfoSize]) const {
  std::memcpy(out, m_saveTitle, sizeof m_saveTitle);
  std::memcpy(out + sizeof m_saveTitle, m_saveText, sizeof m_saveText);
}

void ScriptCore::SetSaveTitle(std::string_view text) {
  CopyName(m_saveTitle, sizeof m_saveTitle, text.substr(0, text.find('\0')), sizeof m_saveTitle - 1);
}

bool ScriptCore::SetSaveText(const char* text) {
  if (!text) return false;
  CopyName(m_saveText, sizeof m_saveText, text, sizeof m_saveText - 1);
  return true;
}

// --- Modes -------------------------------------------------------------------------------

void ScriptCore::SetSkipping(uint8_t v) {
  m_skipping = v;
  // Skipping and bit 1 of the read-skip bits exclude each other; SetReadSkipFlags clears
  // m_skipping in turn. Bit 0 stays, so 3 becomes 1.
  if (v == 1) m_readSkipBits &= static_cast<uint8_t>(~2u);
}

void ScriptCore::CancelSkip() {
  EngineContext* ctx = EngineContext::Current();
  if (!ctx || !ctx->settings.m_clickCancelsSkip) return;
  m_skipping = 0;
  m_readSkipBits &= static_cast<uint8_t>(~2u);
}

void ScriptCore::SetCtrlHeldSkip(uint8_t v) {
  m_ctrlHeldSkip = v;
  if (v == 1)
    m_readSkipBits &= static_cast<uint8_t>(~2u);
  else
    m_skipping = 0;
}

// Both bits set are enough. Unless `strict`, a held shift can stand in for bit 1, so bits of 1
// then do, but 0 or 2 do not; held ctrl rules this out.
bool ScriptCore::CanSkipMessage(bool strict) const {
  if (m_readSkipBits == 3) return true;
  return !strict && m_heldKeysSkip && m_shiftHeldSkip == 1 && m_ctrlHeldSkip == 0 && (m_readSkipBits & 1);
}

void ScriptCore::SetReadSkip(bool on) {
  m_readSkipBits = on ? static_cast<uint8_t>(m_readSkipBits | 2u) : static_cast<uint8_t>(m_readSkipBits & ~2u);
}

// Held shift shows as bit 1 without being stored: 1 reads as 3, and writing that back would store
// it.
uint8_t ScriptCore::GetReadSkipFlags() const {
  if (m_heldKeysSkip && m_shiftHeldSkip == 1 && m_ctrlHeldSkip == 0) return static_cast<uint8_t>(m_readSkipBits | 2u);
  return m_readSkipBits;
}

void ScriptCore::SetReadSkipFlags(uint8_t bits) {
  m_readSkipBits = bits;
  if (bits & 2u) m_skipping = 0;
}

void ScriptCore::SetShiftHeldSkip(uint8_t v) {
  // Acts on changes only, so repeated calls while the key is held do not stop the voice channel
  // again.
  if (v == m_shiftHeldSkip) return;
  m_shiftHeldSkip = v;
  if (v == 1) {
    m_skipping = 0;
    if (m_links.sound) m_links.sound->StopChannel(kVoiceChannel, false);
  } else {
    m_readSkipBits &= static_cast<uint8_t>(~2u);
  }
}

uint8_t ScriptCore::GetChannelState(int32_t ch) const {
  return ch >= 0 && ch < kChannelCount ? m_channelState[static_cast<size_t>(ch)] : 0;
}

void ScriptCore::SetChannelState(int32_t ch, uint8_t v) {
  // A number out of range, such as the -1 of no waited channel, is ignored.
  if (ch >= 0 && ch < kChannelCount) m_channelState[static_cast<size_t>(ch)] = v;
}

std::string_view PathFileName(std::string_view path) {
  // The file name starts after the last separator; a double-byte character
  // whose second byte is '\' is no separator.
  size_t name_at = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsSjisLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // The last separator wins: "A:\B\C.DAT" gives "C.DAT", and a path ending in a separator gives
    // an empty name.
    if (c == '\\' || c == '/' || c == ':') name_at = i + 1;
  }
  return path.substr(name_at);
}

// `ext` includes the dot: ".isf" matches "A.ISF", "isf" does not. An empty `ext` matches a name
// without a dot. Dots in folder names do not count, since the path is cut first.
bool PathHasExtension(std::string_view path, std::string_view ext) {
  std::string_view name = PathFileName(path);
  size_t dot = name.rfind('.');
  std::string_view found = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  if (found.size() != ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    auto fold = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; };
    if (fold(found[i]) != fold(ext[i])) return false;
  }
  return true;
}

}  // namespace engine
