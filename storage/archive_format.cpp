/*
 * Turns the head of an archive into a list of entries and finds names in it. ParseArchiveDirectory
 * looks for the magic, hands the bytes to one of two table parsers, then checks every entry
 * against the source's length and notes whether the list is in order. FindArchiveEntry relies on
 * those order flags to decide whether a failed bisection can be believed. The parsed directory is
 * plain data with no tie to its source; the one piece of shared state is a probe counter kept per
 * thread.
 */
#include "storage/archive_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// Halving 131072 takes 17 steps to come down to 1, and one more probe covers the last move.
constexpr uint32_t kMaxProbes = 18;
// Up to this many entries the bisection of a sorted directory finds every
// name within its probe budget; beyond it a miss is checked by a scan.
constexpr size_t kBisectionReach = 131072;

thread_local uint32_t t_probes = 0;

uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Works on unsigned bytes, so bytes of 0x80 and above sort after ASCII.
unsigned char FoldByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

std::string_view Stem(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

ArchiveEntry EntryFrom(const uint8_t* record, uint32_t offset, uint32_t size) {
  ArchiveEntry e;
  std::memcpy(e.name.data(), record, kEntryNameSize);
  e.offset = offset;
  e.size = size;
  return e;
}

bool ParseSm2(const ByteSource& src, ArchiveDirectory& out, uint32_t least) {
  uint8_t head[kSm2HeaderSize];
  if (!src.ReadExact(0, head, sizeof head)) return false;
  uint32_t count = U32At(head + 8);
  // The header read has succeeded, so the size is at least 32 and the subtraction cannot wrap. A
  // 132-byte file has room for 5 entries; a count of 6 is refused before anything is allocated for
  // it.
  uint64_t room = (src.Size() - kSm2HeaderSize) / kSm2EntrySize;
  if (count < least || count > room || count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(count) * kSm2EntrySize);
  if (!src.ReadExact(kSm2HeaderSize, raw.data(), raw.size())) return false;
  out.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = raw.data() + static_cast<size_t>(i) * kSm2EntrySize;
    out.entries.push_back(EntryFrom(r, U32At(r + 12), U32At(r + 16)));
  }
  return true;
}

// Both headerless forms: the older one's last record ends the list, the
// packed one's is an entry running to the end of the file.
bool ParseHeaderless(const ByteSource& src, ArchiveDirectory& out) {
  const bool packed = out.form == kArchivePacked;
  uint8_t head[2];
  if (!src.ReadExact(0, head, 2)) return false;
  size_t d = static_cast<size_t>(head[0]) | static_cast<size_t>(head[1]) << 8;
  size_t records = d / kOlderRecordSize;
  if (!packed && records < 2) return false;
  // The whole table must lie in the file (a short read refuses it).
  std::vector<uint8_t> raw(d);
  if (!src.ReadExact(2, raw.data(), d)) return false;
  // A table of 48 bytes holds three records. With offsets 50, 80 and 200 the older form gives two
  // entries of 30 and 120 bytes; the packed form adds a third from 200 to the end of the file.
  const size_t entries = packed ? records : records - 1;
  out.entries.reserve(entries);
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* r = raw.data() + i * kOlderRecordSize;
    uint32_t offset = U32At(r + 12);
    uint64_t next = i + 1 < records ? U32At(r + kOlderRecordSize + 12) : src.Size();
    // Descending offsets would give a negative size; an offset past the end
    // of the file is checked with the entry's end below.
    if (next < offset) return false;
    // A last entry in a very large file may exceed 32 bits. Capping it keeps it from wrapping to a
    // small size, and the caller's limit then refuses it.
    out.entries.push_back(EntryFrom(r, offset, static_cast<uint32_t>(std::min<uint64_t>(next - offset, UINT32_MAX))));
  }
  return true;
}

template <typename Key>
bool SortedBy(const std::vector<ArchiveEntry>& entries, Key key) {
  // Neighbours with equal names still count as sorted.
  for (size_t i = 1; i < entries.size(); ++i)
    if (CompareFoldedNames(key(entries[i - 1]), key(entries[i])) > 0) return false;
  return true;
}

}  // namespace

std::string_view ArchiveEntry::Name() const {
  const char* end = static_cast<const char*>(std::memchr(name.data(), 0, name.size()));
  return std::string_view(name.data(), end ? static_cast<size_t>(end - name.data()) : name.size());
}

bool MemoryByteSource::ReadExact(uint64_t offset, void* buffer, size_t n) const {
  // Comparing with the bytes left, rather than adding offset and length, avoids an overflow for
  // huge offsets.
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(buffer, data_ + offset, n);
  return true;
}

bool ParseArchiveDirectory(const ByteSource& src, ArchiveDirectory& out, ArchiveForm headerless) {
  out = ArchiveDirectory{};
  const bool packed = headerless == kArchivePacked;
  char magic[sizeof kSm2Magic];
  bool has_magic = src.ReadExact(0, magic, sizeof magic) && std::memcmp(magic, kSm2Magic, sizeof magic) == 0;
  // The older form's files are never shorter than the magic.
  if (!has_magic && !packed && src.Size() < sizeof magic) return false;
  out.form = has_magic ? kArchiveSm2 : packed ? kArchivePacked : kArchiveOlder;
  bool ok = has_magic ? ParseSm2(src, out, packed ? 0 : 1) : ParseHeaderless(src, out);
  if (ok) {
    for (const ArchiveEntry& e : out.entries) {
      // The sum is made in 64 bits, because offset plus size can pass 2^32 and would then look
      // small.
      if (static_cast<uint64_t>(e.offset) + e.size > src.Size() ||
          e.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    out.entries.clear();
    return false;
  }
  out.sorted_by_name = SortedBy(out.entries, [](const ArchiveEntry& e) { return e.Name(); });
  // Order by full name does not imply order by stem: "a-b.x" sorts before "a.x" because "-" is
  // below ".", yet the stem "a" sorts before "a-b".
  out.sorted_by_stem = SortedBy(out.entries, [](const ArchiveEntry& e) { return Stem(e.Name()); });
  return true;
}

int CompareFoldedNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldByte(a[i]), y = FoldByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is the start of the other, the shorter comes first: "BGM" is less than
  // "bgm.wav".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Among entries that compare equal, a scan returns the first, while the bisection returns
// whichever it lands on.
int32_t FindArchiveEntry(const ArchiveDirectory& dir, std::string_view name) {
  t_probes = 0;
  const bool whole = name.find('.') != std::string_view::npos;
  auto candidate = [whole](const ArchiveEntry& e) { return whole ? e.Name() : Stem(e.Name()); };
  const std::vector<ArchiveEntry>& entries = dir.entries;
  const int32_t count = static_cast<int32_t>(entries.size());
  auto scan = [&]() -> int32_t {
    for (int32_t i = 0; i < count; ++i) {
      ++t_probes;
      if (CompareFoldedNames(name, candidate(entries[static_cast<size_t>(i)])) == 0) return i;
    }
    return -1;
  };
  if (count == 0) return -1;
  if (dir.form != kArchiveSm2) return scan();

  int32_t step = count, pos = 0, last = 0;
  for (uint32_t probe = 0; probe < kMaxProbes; ++probe) {
    // With 5 entries the first probe is index 3; a smaller name goes to 1, then to 0 or 2. The
    // step rounds up and never falls below 1, so a miss uses all the probes, with the position
    // clamped to the list.
    step = (step + 1) / 2;
    pos += last < 0 ? -step : step;
    if (pos < 0) pos = 0;
    if (pos > count - 1) pos = count - 1;
    ++t_probes;
    last = CompareFoldedNames(name, candidate(entries[static_cast<size_t>(pos)]));
    if (last == 0) return pos;
  }
  bool in_order = whole ? dir.sorted_by_name : dir.sorted_by_stem;
  // A miss is final only when the list is in the order compared by and small enough for the probe
  // budget; otherwise the scan decides, and its comparisons add to the same counter.
  if (in_order && entries.size() <= kBisectionReach) return -1;
  return scan();
}

uint32_t LastArchiveProbeCount() { return t_probes; }

}  // namespace engine
