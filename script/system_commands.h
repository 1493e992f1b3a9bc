// The logic of the system settings (opcode 55), the jump on engine state
// (58) and the engine state read into a variable (75), as the programs share
// it. Each program's handlers read their own operands and give the kinds and
// queries that are their own, and leave the rest to these.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

namespace engine {

class EngineContext;
class ScriptCore;
struct EngineSettings;

// Kinds below 20 take values up to their limit (0, 1 and 8: 2; 14: 3; the
// others 1); a value outside 0 to the limit changes nothing.
bool SystemSettingAllowed(uint8_t kind, uint32_t value);

// Kind 0: which message modes the options offer (value 0 all, 1 text and
// voice apart, 2 none) and the scheme itself. With value 1 the voice alone
// is kept where it can be heard (sound present, the voice on) and the text
// is Japanese (language 0); the text alone otherwise, except that with
// `keep_unknown_language` a language beyond the four known leaves the two
// switches as they are.
void SetMessageModeScheme(ScriptCore& s, EngineSettings& e, uint32_t value, uint32_t language,
                          bool keep_unknown_language);

// The kinds every program sets alike: 1-15, 18, 19 and 21-23 (the value
// already allowed). False, nothing changed, for any other kind.
bool ApplySharedSystemSetting(ScriptCore& s, EngineContext& ctx, uint8_t kind, uint32_t value);

// Whether query `query` of opcode 58 holds for `value`: queries 0-15 (10: a
// MIDI output is open); false for any other.
bool EngineStateHolds(ScriptCore& s, const EngineContext& ctx, uint8_t query, uint8_t value);

// The storing queries of opcode 75 every program answers alike (4, 5, 8, 9,
// 11, 12, 16 and 20; 4 reads the channel named by `variable`'s value): true
// with `value` set, false for any other query.
bool ReadSharedEngineState(ScriptCore& s, uint16_t variable, uint8_t query, int32_t& value);

// What a program's opcodes 55 and 75 take of the shared logic: the highest
// value each setting kind accepts (kAnyValue: every value), the kinds that
// act, and the queries opcode 75 answers (any other leaves its variable).
struct SystemCommandRules {
  static constexpr uint8_t kAnyValue = 0xFF;
  static constexpr size_t kKinds = 24;
  static constexpr size_t kQueries = 32;
  std::array<uint8_t, kKinds> limits{};
  std::bitset<kKinds> active;
  std::bitset<kQueries> queries;
  // The queries opcode 58 tests (any other continues with the next
  // instruction); KOLVEN's and SORBE's 0-15.
  std::bitset<kQueries> jump_queries{0xFFFF};
};
// KOLVEN's: the limits of SystemSettingAllowed, every kind, queries 0, 4,
// 5, 8-12, 16 and 20; jumps on queries 0-15.
const SystemCommandRules& KolvenSystemRules();

// Opcode 55 (u8 kind, u8 value) by `rules`: the wait ends first; a value
// above its kind's limit or a kind that does not act changes nothing.
uint32_t RunSystemSetting(ScriptCore& s, const SystemCommandRules& rules);
// Opcode 58 (u8 query, u8 value, u16 label) by `rules`: the pc moves to
// the label when a query of `rules.jump_queries` holds.
uint32_t RunJumpIfSystemState(ScriptCore& s, const SystemCommandRules& rules);
// Opcode 75 (u16 variable, u8 query) by `rules`: query 0 the op 241 time
// reached, 10 Ctrl held, the others as ReadSharedEngineState.
uint32_t RunGetSystemState(ScriptCore& s, const SystemCommandRules& rules);

// Key `vk` is held: the keyboard state's answer, else the live state's.
bool KeyHeldNow(const EngineContext& ctx, uint32_t vk);

}  // namespace engine
