// The logic of the system settings (opcode 55), the jump on engine state
// (58) and the engine state read into a variable (75), as the programs share
// it. Each program's handlers read their own operands and give the kinds and
// queries that are their own, and leave the rest to these.
#pragma once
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

// Key `vk` is held: the keyboard state's answer, else the live state's.
bool KeyHeldNow(const EngineContext& ctx, uint32_t vk);

}  // namespace engine
