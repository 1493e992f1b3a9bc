/*
 * Measures CP932 characters, matches file-name extensions and implements an owned byte string.
 * Assign and Append fill a fresh buffer before they replace the old one, and set the length with
 * it. The code-page flag is mere state: the character test switches it on, but its answer does not
 * depend on it.
 */
#include "engine/text_helpers.h"

#include <cstring>

#include "platform/text.h"

namespace engine {

namespace {
// Kept per thread, so a switch on one thread does not show on another.
thread_local bool g_switched = false;
}

std::string Sjis(std::string_view utf8) { return plat::Utf8ToCp932(utf8); }

void ZeroFill(void* buffer, size_t count) {
  if (buffer && count) std::memset(buffer, 0, count);
}

void SetMbcsCodePage932() { g_switched = true; }
void RestoreMbcsCodePage() { g_switched = false; }
bool MbcsCodePageSwitched() { return g_switched; }

int GetSjisCharByteCount(const char* text) {
  if (!g_switched) SetMbcsCodePage932();
  if (!text) return 1;
  auto c0 = static_cast<unsigned char>(text[0]);
  if (!plat::IsSjisLeadByte(c0)) return 1;
  // A lead byte is never zero, so text[1] is at worst the terminator.
  auto c1 = static_cast<unsigned char>(text[1]);
  return (c1 != 0 && plat::IsSjisTrailByte(c1)) ? 2 : 1;
}

CStringBuffer& CStringBuffer::operator=(const CStringBuffer& o) {
  if (this == &o) return *this;
  if (o.m_text) {
    Assign(o.m_text, static_cast<int32_t>(o.m_length));
  } else {
    delete[] m_text;
    m_text = nullptr;
    m_length = 0;
  }
  return *this;
}

bool CStringBuffer::Assign(const char* text, int32_t length) {
  if (!text) return false;
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  char* buf = new char[n + 1]();
  // At most `length` bytes, and never past the text's own terminator.
  size_t copy = length < 0 ? n : strnlen(text, n);
  std::memcpy(buf, text, copy);
  // Freed only after the copy, because `text` may point into the old buffer.
  delete[] m_text;
  m_text = buf;
  // The requested length counts even when the text is shorter: Assign("ab", 5) gives size 5, the
  // last three bytes zero.
  m_length = static_cast<uint32_t>(n);
  return true;
}

bool CStringBuffer::Append(const char* text) {
  if (!text) return false;
  if (!m_text) return Assign(text);
  size_t add = std::strlen(text);
  char* buf = new char[m_length + add + 1]();
  // Copies by length, not up to the first zero, so zero padding left by Assign stays in front of
  // the added text.
  std::memcpy(buf, m_text, m_length);
  std::memcpy(buf + m_length, text, add);
  delete[] m_text;
  m_text = buf;
  m_length = static_cast<uint32_t>(m_length + add);
  return true;
}

int32_t CStringBuffer::FindChar(char c, int32_t start) const {
  if (start < 0 || static_cast<uint32_t>(start) >= m_length) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i < m_length; ++i)
    if (m_text[i] == c) return static_cast<int32_t>(i);
  return -1;
}

bool HasExtension(std::string_view name, std::string_view ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view e = name.substr(dot);
  if (e.size() != ext.size()) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(e[i]) != fold(ext[i])) return false;
  }
  return true;
}

std::string WavNameAsOgg(std::string_view name) {
  std::string out(name);
  // A match means the last four characters are the extension, so "a.wav" becomes "a.OGG".
  if (HasExtension(name, ".WAV")) out.replace(out.size() - 4, 4, ".OGG");
  return out;
}

}  // namespace engine
