// The content cipher of enciphered scenarios. Its values (an alphabet of the
// 36 characters 0-9 and A-Z in an order of its own, a 2048-character key
// table over it, a 16-byte end marker and the byte the marker is stored
// XORed with) are one data object per program, shared by the loader and by
// the writers that make scenarios. It keeps scenarios from being read as
// plain bytes; it is no protection of anything.
//
// A file is enciphered when its last 16 bytes, each XORed with the mask, are
// the marker. The key table carries its key: a "derived character" at
// position p is DigitToChar(CharToDigit(t[p + 1024]) - CharToDigit(t[p]));
// positions 256-257 give the key length K (1..16) in hexadecimal, 258-271 the
// 14 check characters, 272.. the key. Check j is
//   DigitToChar(sum over i < K of CharToDigit(key[i]) * (i + j + 1)
//               + sum over p < 1024, p mod 14 = j of CharToDigit(t[p])).
// The key stream of block b is K characters, character i being
// DigitToChar(CharToDigit(key[i]) + CharToDigit(t[(b mod 64) * 16 + i])); it
// is XORed over the file up to the marker.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct ScenarioCipherTables {
  std::string_view alphabet;   // 36 characters
  std::string_view key_table;  // 2048 characters
  std::array<uint8_t, 16> marker;
  uint8_t mask;
};

// KOLVEN's values (script/kolven_cipher_tables.cpp).
extern const ScenarioCipherTables kKolvenCipherTables;

class ScenarioCipher {
 public:
  static constexpr size_t kMarkerSize = 16;

  explicit ScenarioCipher(const ScenarioCipherTables& tables);
  static const ScenarioCipher& Kolven();

  // alphabet[n mod 36], the modulo taken mathematically.
  char DigitToChar(int n) const;
  // The digit of an alphabet character (letters in either case); 0 for any
  // other character.
  int CharToDigit(char c) const;
  // `len` characters (the whole text when len < 1) read as hexadecimal
  // digits, letters in either case, a letter beyond F counting 16 to 35;
  // stops at a zero or any other character.
  static int ParseHex(std::string_view text, int len);
  // The derived character at key-table position p (0..1023).
  char DerivedChar(int p) const;

  // The tables carry a key of 1..16 characters that matches its check
  // characters. Checked once; a success is remembered.
  bool Verify() const;
  // The key, when the tables verify.
  bool DeriveKey(std::string& key) const;
  // Character i of the key stream of block `block`.
  char KeyStreamChar(std::string_view key, uint64_t block, size_t i) const;

  // The last 16 bytes are the masked marker.
  bool IsEnciphered(const uint8_t* data, size_t size) const;
  // XORs data[0 .. n-1] with the key stream (both directions); false, data
  // untouched, when the tables do not verify.
  bool Apply(uint8_t* data, size_t n) const;
  // The 16 bytes an enciphered file ends with.
  std::array<uint8_t, kMarkerSize> StoredMarker() const;

 private:
  const ScenarioCipherTables& t_;
  std::array<int8_t, 256> digit_of_{};
  mutable std::atomic<bool> verified_{false};
};

}  // namespace engine
