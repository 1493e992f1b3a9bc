/*
 * Keeps registry keys in memory as nested maps and mirrors them in one text file. Every public
 * call takes the mutex and goes through LoadLocked, which reads the file at first use; changes
 * rewrite the whole file through SaveLocked. A "K" line names a key, and the "V" lines after it
 * hold that key's values as name, type and data. Names and data are written in hex, so spaces and
 * line breaks in them cannot upset the parsing.
 */
#include "platform/registry.h"

#include <sstream>

#include "platform/files.h"

namespace plat {

namespace {

std::string Hex(const void* data, size_t size) {
  static const char* d = "0123456789abcdef";
  std::string s;
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    s.push_back(d[p[i] >> 4]);
    s.push_back(d[p[i] & 15]);
  }
  // The reader splits lines at white space, so an empty field would vanish; "-" holds its place.
  return s.empty() ? "-" : s;
}

// Reverses Hex: "4a" gives 4 * 16 + 10 = 74. Only lower-case digits are accepted, and on failure
// `out` may hold the bytes decoded so far.
bool Unhex(const std::string& s, std::vector<uint8_t>& out) {
  out.clear();
  if (s == "-") return true;
  if (s.size() % 2) return false;
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i += 2) {
    int a = nib(s[i]), b = nib(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out.push_back(static_cast<uint8_t>(a * 16 + b));
  }
  return true;
}

}  // namespace

// Lowers ASCII letters only, so "HKCU" becomes "hkcu". Lookups and insertions must both use it, as
// the maps compare bytes exactly.
std::string RegistryStore::Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool RegistryStore::LoadLocked() {
  if (loaded_) return true;
  loaded_ = true;
  std::string text;
  std::error_code ec;
  // A link out of its folder is not read: the keys start empty, and the
  // next write replaces the link by a file.
  if (!std::filesystem::exists(file_, ec) || LinkLeadsOut(file_)) return true;
  // The file exists but cannot be read; callers that check this result answer kRegAccessDenied.
  if (!ReadWholeFile(file_, text)) return false;
  std::istringstream in(text);
  std::string line;
  Key* cur = nullptr;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    std::vector<uint8_t> bytes;
    if (tag == "K") {
      std::string k;
      ls >> k;
      if (!Unhex(k, bytes)) continue;
      // Map elements keep their address when others are added, so the pointer stays good for the
      // "V" lines that follow.
      cur = &keys_[std::string(bytes.begin(), bytes.end())];
    } else if (tag == "V" && cur) {
      std::string n, d;
      uint32_t type = 0;
      ls >> n >> type >> d;
      std::vector<uint8_t> name;
      if (!Unhex(n, name) || !Unhex(d, bytes)) continue;
      (*cur)[std::string(name.begin(), name.end())] = Value{type, bytes};
    }
  }
  return true;
}

bool RegistryStore::SaveLocked() {
  std::string out;
  for (const auto& [k, values] : keys_) {
    out += "K " + Hex(k.data(), k.size()) + "\n";
    for (const auto& [n, v] : values)
      out += "V " + Hex(n.data(), n.size()) + " " + std::to_string(v.type) + " " +
             Hex(v.data.data(), v.data.size()) + "\n";
  }
  return WriteWholeFile(file_, out.data(), out.size());
}

bool RegistryStore::KeyExists(std::string_view key) {
  std::lock_guard<std::mutex> lock(mu_);
  LoadLocked();
  return keys_.count(Fold(key)) > 0;
}

int32_t RegistryStore::CreateKey(std::string_view key) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!LoadLocked()) return kRegAccessDenied;
  if (keys_.count(Fold(key))) return kRegOk;
  // Indexing alone inserts the key, with no values yet.
  keys_[Fold(key)];
  return SaveLocked() ? kRegOk : kRegWriteFault;
}

int32_t RegistryStore::SetValue(std::string_view key, std::string_view name, uint32_t type,
                                const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!LoadLocked()) return kRegAccessDenied;
  auto it = keys_.find(Fold(key));
  // A value never creates its key: CreateKey has to come first.
  if (it == keys_.end()) return kRegNotFound;
  const auto* p = static_cast<const uint8_t*>(data);
  it->second[Fold(name)] = Value{type, std::vector<uint8_t>(p, p + size)};
  return SaveLocked() ? kRegOk : kRegWriteFault;
}

int32_t RegistryStore::GetValue(std::string_view key, std::string_view name, uint32_t& type,
                                std::vector<uint8_t>& data) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!LoadLocked()) return kRegAccessDenied;
  auto it = keys_.find(Fold(key));
  if (it == keys_.end()) return kRegNotFound;
  auto v = it->second.find(Fold(name));
  if (v == it->second.end()) return kRegNotFound;
  type = v->second.type;
  data = v->second.data;
  return kRegOk;
}

}  // namespace plat
