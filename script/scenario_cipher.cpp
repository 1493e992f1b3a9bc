/*
 * Enciphers and deciphers data by XOR with a key stream taken from a character table. The key is
 * not stored outright: its characters, length and check characters are digit differences between
 * the table's two halves. Apply gets the key from DeriveKey, which runs Verify first, so an
 * inconsistent table leaves the data unchanged. IsEnciphered looks for a masked marker at the end;
 * Apply does not test for it, so the caller picks the length.
 */
#include "script/scenario_cipher.h"

#include <cstring>

namespace engine {

namespace {
constexpr int kRadix = 36;
constexpr size_t kTableSize = 2048;
constexpr int kLengthAt = 256;
constexpr int kChecksAt = 258;
constexpr int kCheckCount = 14;
constexpr int kKeyAt = 272;
constexpr size_t kMaxKey = 16;
}  // namespace

ScenarioCipher::ScenarioCipher(const ScenarioCipherTables& tables) : t_(tables) {
  digit_of_.fill(-1);
  for (size_t i = 0; i < t_.alphabet.size() && i < kRadix; ++i) {
    unsigned char c = static_cast<unsigned char>(t_.alphabet[i]);
    digit_of_[c] = static_cast<int8_t>(i);
    if (c >= 'A' && c <= 'Z') digit_of_[c + 32] = static_cast<int8_t>(i);
  }
}

const ScenarioCipher& ScenarioCipher::Kolven() {
  static const ScenarioCipher cipher(kKolvenCipherTables);
  return cipher;
}

char ScenarioCipher::DigitToChar(int n) const {
  int m = n % kRadix;
  // The remainder takes the sign of n, and DerivedChar passes negative differences: 3 - 10 = -7
  // becomes 29.
  if (m < 0) m += kRadix;
  return static_cast<size_t>(m) < t_.alphabet.size() ? t_.alphabet[static_cast<size_t>(m)] : '0';
}

int ScenarioCipher::CharToDigit(char c) const {
  int d = digit_of_[static_cast<unsigned char>(c)];
  return d < 0 ? 0 : d;
}

// Takes letters up to Z, not just F, so "1G" gives 1 * 16 + 16 = 32, which Verify refuses as a key
// length.
int ScenarioCipher::ParseHex(std::string_view text, int len) {
  size_t n = len < 1 ? text.size() : static_cast<size_t>(len);
  int v = 0;
  for (size_t i = 0; i < n && i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    else break;
    v = v * 16 + d;
  }
  return v;
}

char ScenarioCipher::DerivedChar(int p) const {
  return DigitToChar(CharToDigit(t_.key_table[static_cast<size_t>(p) + 1024]) -
                     CharToDigit(t_.key_table[static_cast<size_t>(p)]));
}

bool ScenarioCipher::Verify() const {
  // Only success is remembered; a failed check runs again on the next call.
  if (verified_.load(std::memory_order_acquire)) return true;
  if (t_.alphabet.size() != kRadix || t_.key_table.size() != kTableSize) return false;
  // The alphabet holds each of 0-9 and A-Z once; the table only its characters.
  for (char c : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    if (t_.alphabet.find(c) == std::string_view::npos) return false;
  for (char c : t_.key_table)
    if (digit_of_[static_cast<unsigned char>(c)] < 0) return false;
  char length_text[2] = {DerivedChar(kLengthAt), DerivedChar(kLengthAt + 1)};
  int k = ParseHex(std::string_view(length_text, 2), 2);
  if (k < 1 || static_cast<size_t>(k) > kMaxKey) return false;
  for (int j = 0; j < kCheckCount; ++j) {
    int total = 0;
    // The weight i + j + 1 makes the sum depend on key order: in check 0, digits 5, 7 add 19 but
    // 7, 5 add 17.
    for (int i = 0; i < k; ++i) total += CharToDigit(DerivedChar(kKeyAt + i)) * (i + j + 1);
    for (int p = j; p < 1024; p += kCheckCount) total += CharToDigit(t_.key_table[static_cast<size_t>(p)]);
    if (DigitToChar(total) != DerivedChar(kChecksAt + j)) return false;
  }
  verified_.store(true, std::memory_order_release);
  return true;
}

bool ScenarioCipher::DeriveKey(std::string& key) const {
  key.clear();
  if (!Verify()) return false;
  char length_text[2] = {DerivedChar(kLengthAt), DerivedChar(kLengthAt + 1)};
  int k = ParseHex(std::string_view(length_text, 2), 2);
  for (int i = 0; i < k; ++i) key.push_back(DerivedChar(kKeyAt + i));
  return true;
}

char ScenarioCipher::KeyStreamChar(std::string_view key, uint64_t block, size_t i) const {
  // Each block has a 16-character row in the table's first half, repeating after 64 blocks: block
  // 65 with i = 3 reads 16 + 3 = 19.
  size_t p = static_cast<size_t>(block % 64) * 16 + i;
  return DigitToChar(CharToDigit(key[i]) + CharToDigit(t_.key_table[p]));
}

bool ScenarioCipher::IsEnciphered(const uint8_t* data, size_t size) const {
  if (size < kMarkerSize) return false;
  const uint8_t* tail = data + size - kMarkerSize;
  for (size_t i = 0; i < kMarkerSize; ++i)
    if (static_cast<uint8_t>(tail[i] ^ t_.mask) != t_.marker[i]) return false;
  return true;
}

// A second call restores the data if it starts at the same byte, since the stream restarts at
// block 0 each time.
bool ScenarioCipher::Apply(uint8_t* data, size_t n) const {
  std::string key;
  if (!DeriveKey(key)) return false;
  const size_t k = key.size();
  char stream[kMaxKey];
  for (size_t j = 0; j < n; ++j) {
    size_t i = j % k;
    if (i == 0)
      for (size_t c = 0; c < k; ++c) stream[c] = KeyStreamChar(key, j / k, c);
    data[j] = static_cast<uint8_t>(data[j] ^ static_cast<uint8_t>(stream[i]));
  }
  return true;
}

std::array<uint8_t, ScenarioCipher::kMarkerSize> ScenarioCipher::StoredMarker() const {
  std::array<uint8_t, kMarkerSize> out{};
  // IsEnciphered undoes this same XOR, so data ending in these bytes passes its test.
  for (size_t i = 0; i < kMarkerSize; ++i) out[i] = static_cast<uint8_t>(t_.marker[i] ^ t_.mask);
  return out;
}

}  // namespace engine
