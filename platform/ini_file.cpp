/*
 * Holds a text file as a list of lines, each split into its text and its own line end, so that
 * joining them again gives back the same bytes. Lookups keep no index: they scan for the first
 * matching header, then for the first matching key before the next header, so later duplicates are
 * not reached. SetString changes the lines in memory only, and Save writes them out.
 */
#include "platform/ini_file.h"

#include "platform/files.h"
#include "platform/text.h"

namespace plat {

namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// ASCII case fold that leaves the trail bytes of double-byte characters alone.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // A trail byte can fall in the range of the ASCII letters, so the pair is compared exactly: 83
    // 41 and 83 61 are different characters, though folding the second byte would make them equal.
    // The sizes match, so b has a byte at i + 1 too.
    if (IsSjisLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; false when the line is not a section header.
bool SectionName(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  // Text after the bracket is ignored: "[ a ] x" names the section "a", and "[]" gives an empty
  // name.
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

IniFile::IniFile(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t nl = bytes.find('\n', i);
    Line l;
    if (nl == std::string_view::npos) {
      l.text = std::string(bytes.substr(i));
      i = bytes.size();
    } else {
      size_t end = nl;
      if (end > i && bytes[end - 1] == '\r') {
        --end;
        l.end = "\r\n";
      } else {
        l.end = "\n";
      }
      l.text = std::string(bytes.substr(i, end - i));
      i = nl + 1;
    }
    lines_.push_back(std::move(l));
  }
}

int IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (SectionName(lines_[i].text, name) && EqualNoCase(name, Trim(section))) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  std::string_view name;
  while (i < lines_.size() && !SectionName(lines_[i].text, name)) ++i;
  return static_cast<int>(i);
}

int IniFile::FindKey(int header, std::string_view key) const {
  int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[static_cast<size_t>(i)].text, k, v) && EqualNoCase(k, Trim(key))) return i;
  }
  return -1;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               size_t size) const {
  // Without this, size - 1 below would wrap round to the largest size_t and nothing would be cut.
  if (size == 0) return std::string();
  std::string_view value = def;
  int s = FindSection(section);
  int k = s >= 0 ? FindKey(s, key) : -1;
  if (k >= 0) {
    std::string_view kk;
    KeyOf(lines_[static_cast<size_t>(k)].text, kk, value);
    // Removes one pair of equal quotes; a lone quote or a mixed pair stays. A default is not
    // unquoted, but the cut below applies to it too.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
  }
  if (value.size() > size - 1) {
    value = value.substr(0, size - 1);
  }
  return std::string(value);
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(Trim(key)) + "=" + std::string(value);
  int s = FindSection(section);
  if (s < 0) {
    // A last line without an end would otherwise run into the new header.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
    std::string header = "[";
    header.append(Trim(section)).append("]");
    lines_.push_back(Line{header, "\r\n"});
    lines_.push_back(Line{line, "\r\n"});
    return;
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    lines_[static_cast<size_t>(k)].text = line;
    return;
  }
  // After the section's last non-blank line.
  int end = SectionEnd(s);
  // Blank lines before the next header stay there: with the header at 0, a key at 1, a blank line
  // at 2 and the next header at 3, at goes from 3 to 2. It stops at s + 1 at the lowest, so at - 1
  // is a valid index.
  int at = end;
  while (at - 1 > s && Trim(lines_[static_cast<size_t>(at - 1)].text).empty()) --at;
  if (lines_[static_cast<size_t>(at - 1)].end.empty()) lines_[static_cast<size_t>(at - 1)].end = "\r\n";
  lines_.insert(lines_.begin() + at, Line{line, "\r\n"});
}

std::string IniFile::Bytes() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += l.end;
  }
  return out;
}

bool IniFile::Load(const std::filesystem::path& path, IniFile& out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    out = IniFile();
    // A missing file leaves ec clear; a failed check sets it and gives false, with out already
    // emptied. A failed read below leaves out untouched.
    return !ec;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  out = IniFile(bytes);
  return true;
}

bool IniFile::Save(const std::filesystem::path& path) const {
  std::string b = Bytes();
  return WriteWholeFile(path, b.data(), b.size());
}

bool IniFile::LooksLikeText(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1A) return false;
  }
  return true;
}

}  // namespace plat
