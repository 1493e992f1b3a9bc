// The scenario file: an 8-byte header, a label table and the byte code.
//   0  u32 table end = 8 + 4 x label count
//   4  u16 big-endian tag: the scrambling of bytes 8 to the end
//   6  key byte of the XOR scrambling · 7 reserved
//   8  label table: u32 offsets counted from the first code byte
//   table end: the code
// An enciphered file (scenario_cipher.h) ends with the 16-byte stored
// marker; the content cipher is undone before the tag is read.
#pragma once
#include <cstdint>
#include <vector>

#include "script/scenario_cipher.h"

namespace engine {

enum ScenarioTag : uint16_t {
  kTagComplement = 0x97D1,  // every byte complemented
  kTagRotate = 0x9597,      // every byte rotated left by 2 (undone by rotating right)
  kTagXor = 0x89CE,         // every byte XORed with the key byte
  kTagDebug = 0x8DF7,       // a debug build of the scenario: refused
};

constexpr uint32_t kScenarioHeaderSize = 8;
constexpr uint32_t kMinScenarioSize = 10;

enum class ScenarioParse {
  kOk,
  kTooShort,    // under 10 bytes: a silent stop
  kUnknownTag,  // a silent stop
  kDebugForm,   // "デバッグモードのシナリオは実行できません。"
  kCannotRun,   // the cipher tables do not verify, or the header does not fit
                // the file: "このシナリオは実行できません。"
};

struct ScenarioImage {
  // The code, followed by 4 zero bytes.
  std::vector<uint8_t> code;
  uint32_t code_size = 0;
  // Label offsets from the first code byte, as stored (checked when used).
  std::vector<uint32_t> labels;
  uint16_t tag = 0;
  bool enciphered = false;
};

// Undoes the cipher and the scrambling of a whole scenario file and splits
// it into labels and code. The file's bytes are changed in place.
ScenarioParse ParseScenario(std::vector<uint8_t>& file, const ScenarioCipher& cipher, ScenarioImage& out);

// The scramblings, both ways.
uint8_t ScrambleByte(uint16_t tag, uint8_t key, uint8_t plain);
uint8_t UnscrambleByte(uint16_t tag, uint8_t key, uint8_t stored);
bool IsKnownScrambling(uint16_t tag);

}  // namespace engine
