/*
 * Turns the raw bytes of a scenario file, in place, into an image of labels and code.
 * ParseScenario undoes the layers from the outside in: the cipher over everything before the
 * marker, then the byte scrambling named in the header, and only then copies out the table and the
 * code. After a result other than kOk the buffer may be partly decoded and the image partly
 * filled.
 */
#include "script/scenario_file.h"

namespace engine {

namespace {
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool IsKnownScrambling(uint16_t tag) { return tag == kTagComplement || tag == kTagRotate || tag == kTagXor; }

uint8_t ScrambleByte(uint16_t tag, uint8_t key, uint8_t b) {
  switch (tag) {
    case kTagComplement: return static_cast<uint8_t>(~b);
    case kTagRotate: return static_cast<uint8_t>((b << 2) | (b >> 6));
    case kTagXor: return static_cast<uint8_t>(b ^ key);
    default: return b;
  }
}

uint8_t UnscrambleByte(uint16_t tag, uint8_t key, uint8_t b) {
  switch (tag) {
    case kTagComplement: return static_cast<uint8_t>(~b);
    // The rotation by 2 undone: 0x81 is stored as 0x06, and 0x06 gives 0x01 | 0x80 = 0x81 again.
    case kTagRotate: return static_cast<uint8_t>((b >> 2) | (b << 6));
    case kTagXor: return static_cast<uint8_t>(b ^ key);
    default: return b;
  }
}

ScenarioParse ParseScenario(std::vector<uint8_t>& file, const ScenarioCipher& cipher, ScenarioImage& out) {
  out = ScenarioImage{};
  if (file.size() < kMinScenarioSize) return ScenarioParse::kTooShort;
  // The marker is not part of the scenario: the body ends before it.
  size_t body = file.size();
  if (cipher.IsEnciphered(file.data(), file.size())) {
    body -= ScenarioCipher::kMarkerSize;
    if (!cipher.Apply(file.data(), body)) return ScenarioParse::kCannotRun;
    out.enciphered = true;
  }
  // The first size check counts the marker: an enciphered file of 20 bytes passes it with a body
  // of only 4.
  if (body < kScenarioHeaderSize) return ScenarioParse::kCannotRun;
  out.tag = static_cast<uint16_t>(file[4] << 8 | file[5]);
  if (out.tag == kTagDebug) return ScenarioParse::kDebugForm;
  if (!IsKnownScrambling(out.tag)) return ScenarioParse::kUnknownTag;
  const uint8_t key = file[6];
  for (size_t i = kScenarioHeaderSize; i < body; ++i) file[i] = UnscrambleByte(out.tag, key, file[i]);

  uint32_t table_end = U32At(file.data());
  if (table_end < kScenarioHeaderSize || table_end > body) return ScenarioParse::kCannotRun;
  // Rounds down: a table end of 19 gives 2 labels, and the code then starts at 16.
  const size_t labels = (table_end - kScenarioHeaderSize) / 4;
  const size_t code_at = kScenarioHeaderSize + 4 * labels;
  out.labels.resize(labels);
  for (size_t i = 0; i < labels; ++i) out.labels[i] = U32At(file.data() + kScenarioHeaderSize + 4 * i);
  out.code_size = static_cast<uint32_t>(body - code_at);
  out.code.assign(file.begin() + static_cast<std::ptrdiff_t>(code_at), file.begin() + static_cast<std::ptrdiff_t>(body));
  out.code.resize(out.code.size() + 4, 0);
  return ScenarioParse::kOk;
}

}  // namespace engine
