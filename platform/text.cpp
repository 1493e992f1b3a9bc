/*
 * Converts between code page bytes, UTF-8 and UTF-32 through iconv, in two ways. The string
 * conversions open a converter for each call and put a question mark where a byte does not
 * convert, so the caller gets no sign of a loss. The decoding for drawing keeps its converters
 * open per thread and gives up at the first sequence that does not convert.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <string>

namespace plat {

namespace {

const char* CodePageName(int cp) {
  switch (cp) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1252: return "CP1252";
    // An unknown number is treated as 932, not refused.
    default: return "CP932";
  }
}

std::string Convert(std::string_view in, const char* to, const char* from) {
  std::string out;
  if (in.empty()) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, replace the rest.
    for (char c : in) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return out;
  }
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // The resize may move the buffer, so the write position is kept as an offset: 40 full bytes
      // grow to 80, and writing goes on at byte 40.
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    // An unconvertible or incomplete sequence: one '?' for the byte, go on.
    ++src;
    // From UTF-8, a three-byte character the target lacks gives three marks, as its two remaining
    // bytes then fail one by one.
    --src_left;
    if (dst_left == 0) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    *dst++ = '?';
    --dst_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  iconv_close(cd);
  return out;
}

// One converter to UTF-32 per code page and thread, opened on first use.
class Utf32Converters {
 public:
  ~Utf32Converters() {
    for (auto& [cp, cd] : open_) iconv_close(cd);
  }
  iconv_t For(int cp) {
    auto it = open_.find(cp);
    if (it != open_.end()) return it->second;
    // The byte order is named, so iconv writes no byte order mark and the caller can join the
    // bytes low first.
    iconv_t cd = iconv_open("UTF-32LE", CodePageName(cp));
    open_.emplace(cp, cd);
    return cd;
  }

 private:
  std::map<int, iconv_t> open_;
};

}  // namespace

bool DecodeCodePage(std::string_view text, int cp, std::u32string& out) {
  out.clear();
  if (text.empty()) return true;
  thread_local Utf32Converters converters;
  iconv_t cd = converters.For(cp);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The converter is reused, and the call before may have stopped midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // No code page here turns one byte into more than one character.
  std::string buffer(text.size() * 4, '\0');
  char* src = const_cast<char*>(text.data());
  size_t src_left = text.size();
  char* dst = buffer.data();
  size_t dst_left = buffer.size();
  // A character cut off at the end of the text fails here too; `out` is still empty.
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0) return false;
  size_t n = (buffer.size() - dst_left) / 4;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(buffer[i * 4 + k])); };
    // Low byte first: 42 30 00 00 becomes 0x3042, whatever the machine's own byte order.
    out[i] = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
  }
  return true;
}

std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932"); }
std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8"); }
std::string CodePageToUtf8(std::string_view text, int cp) { return Convert(text, "UTF-8", CodePageName(cp)); }
std::string Utf8ToCodePage(std::string_view utf8, int cp) { return Convert(utf8, CodePageName(cp), "UTF-8"); }

}  // namespace plat
