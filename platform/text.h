// Text at the platform's edge. Inside the engine text is CP932 bytes, as the
// game data holds it; only names on disk, titles, message boxes and logs are
// converted.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Bytes that do not convert become '?'.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
// Another code page by number (932, 936, 949, 950, 1252).
std::string CodePageToUtf8(std::string_view text, int code_page);
std::string Utf8ToCodePage(std::string_view utf8, int code_page);
// Strict form for drawing: the characters of `text` in the code page, or
// false (and `out` empty) when any byte sequence is not a valid character.
bool DecodeCodePage(std::string_view text, int code_page, std::u32string& out);

// Shift-JIS lead and trail bytes.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

}  // namespace plat
