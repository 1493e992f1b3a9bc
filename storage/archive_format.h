// The two packed archive forms, parsed from any source of bytes and checked
// against its length, and the entry lookup over a parsed directory. Kept
// apart from the archive set so other archive classes can reuse them.
//
// "SM2MPX10" form (all numbers u32 little-endian):
//   0  magic "SM2MPX10" · 8 entry count (>= 1) · 12 end of the directory
//   (32 + 20 x count, not used) · 16 reserved · 32 count x 20-byte entries:
//   name[12], offset from the start of the file, size; sorted by name.
// The headerless forms (any file not starting with the magic) share one
// layout: 0 u16 D · 2 D / 16 records of name[12], u32 offset; an entry's
// size is the next record's offset minus its own. They differ in the last
// record:
//   older form: it only ends the list (so at least two records are needed);
//   packed form (the second branch's): it is an entry too, running to the
//   end of the file; a table of fewer than 16 bytes holds no entry.
// Which headerless form a file is read in is the caller's choice: nothing in
// the bytes tells them apart.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum ArchiveForm : uint8_t {
  kArchiveOlder = 1,
  kArchiveSm2 = 2,
  kArchivePacked = 3,
};

constexpr char kSm2Magic[8] = {'S', 'M', '2', 'M', 'P', 'X', '1', '0'};
constexpr size_t kSm2HeaderSize = 32;
constexpr size_t kSm2EntrySize = 20;
constexpr size_t kOlderRecordSize = 16;
constexpr size_t kEntryNameSize = 12;

// One directory entry: the name is zero-padded and need not be terminated.
struct ArchiveEntry {
  std::array<char, kEntryNameSize> name{};
  uint32_t offset = 0;
  uint32_t size = 0;

  // The name up to its terminator (at most 12 bytes).
  std::string_view Name() const;
};

// Where the bytes of an archive come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `n` bytes at `offset`; false when fewer are there.
  virtual bool ReadExact(uint64_t offset, void* buffer, size_t n) const = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadExact(uint64_t offset, void* buffer, size_t n) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

struct ArchiveDirectory {
  ArchiveForm form = kArchiveOlder;
  std::vector<ArchiveEntry> entries;
  // The names are in the order the lookup bisects by (full names, and the
  // parts before the first "."): a miss of the bisection is then final.
  bool sorted_by_name = false;
  bool sorted_by_stem = false;
};

// Reads and checks the directory: a short read, a count the file cannot
// hold, descending offsets, an entry reaching past the end of the file or an
// entry larger than 2^31 - 1 bytes refuses the whole archive. `headerless`
// is the form a file without the magic is read in (kArchiveOlder or
// kArchivePacked), and brings its program's rule for empty directories: with
// the older form a directory needs an entry in either form, with the packed
// form a table of fewer than 16 bytes and an "SM2MPX10" count of 0 are
// archives without entries.
bool ParseArchiveDirectory(const ByteSource& source, ArchiveDirectory& out, ArchiveForm headerless = kArchiveOlder);

// Compares two names byte by byte with ASCII letters folded to lower case
// (the order of the "SM2MPX10" directory): <0, 0, >0.
int CompareFoldedNames(std::string_view a, std::string_view b);

// The index of the entry `name` names, -1 when none. A name with a "." is
// compared with whole entry names, one without with the entry names up to
// their first ".". The "SM2MPX10" directory is bisected (at most 18 probes);
// when that misses in a directory that is not in the bisection's order, a
// scan of every entry makes sure. The headerless forms are searched from the
// first entry.
int32_t FindArchiveEntry(const ArchiveDirectory& dir, std::string_view name);

// The number of comparisons the last FindArchiveEntry of this thread made
// (for tests of the bisection's budget).
uint32_t LastArchiveProbeCount();

}  // namespace engine
