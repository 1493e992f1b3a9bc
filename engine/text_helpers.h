// Small text helpers of the drawing and log code, and the engine's small
// owned string type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

void ZeroFill(void* buffer, size_t count);

// The engine's own texts are written in the sources as UTF-8 and shown as the
// CP932 bytes the original used.
std::string Sjis(std::string_view utf8);

// The original switched the runtime's multibyte code page to 932 around text
// work. Our lead-byte tests are fixed tables, so these only keep the state the
// callers expect (no process-wide locale is touched).
void SetMbcsCodePage932();
void RestoreMbcsCodePage();
bool MbcsCodePageSwitched();

// The extension of `name` (from its last '.') equals `ext` (with the dot)
// without regard to ASCII case; a name without a '.' has none.
bool HasExtension(std::string_view name, std::string_view ext);
// `name` with the extension ".WAV" (any case) replaced by ".OGG": the music,
// effects and voices of the game are Ogg files under their old names.
std::string WavNameAsOgg(std::string_view name);

// 2 when text[0] is a Shift-JIS lead byte and text[1] a (nonzero) trail byte, else 1.
int GetSjisCharByteCount(const char* text);
inline int GetCharByteCount(const char* text) { return GetSjisCharByteCount(text); }

// A small owned byte string, always zero-terminated after its length.
class CStringBuffer {
 public:
  CStringBuffer() = default;
  CStringBuffer(const CStringBuffer& o) { if (o.m_text) Assign(o.m_text, static_cast<int32_t>(o.m_length)); }
  CStringBuffer& operator=(const CStringBuffer& o);
  ~CStringBuffer() { delete[] m_text; }

  // length -1: the whole zero-terminated text. At most `length` bytes are
  // copied into a new zero-filled buffer of length + 1. A null text is refused.
  bool Assign(const char* text, int32_t length = -1);
  bool Append(const char* text);
  // Index of the first `c` at or after `start`; -1 when none or start >= length.
  int32_t FindChar(char c, int32_t start) const;

  const char* c_str() const { return m_text ? m_text : ""; }
  uint32_t size() const { return m_length; }
  bool empty() const { return m_length == 0; }
  std::string_view view() const { return std::string_view(c_str(), m_length); }

 private:
  char* m_text = nullptr;
  uint32_t m_length = 0;
};

}  // namespace engine
