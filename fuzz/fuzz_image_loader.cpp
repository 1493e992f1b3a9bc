// The second branch's image loader over an entry in memory: LoadImage (and
// LoadPalette) of a set whose one source serves the fuzzed bytes as an entry,
// so the whole road runs: the set's file, the entry read whole, the container,
// libpng, the engine's formats and BMP.
//
// The first byte chooses the entry: bit 0 clear, the rest is the entry as it
// is; bit 0 set, the rest is a PNG put into a container (key 0, so the PNG's
// bytes are stored as they are), bit 1 adding a record table over the same
// bytes. A decoded picture is drawn once and must equal what the decoder makes
// of the same bytes without the set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "branch2/media/image_archive.h"
#include "branch2/media/image_container.h"

namespace {

constexpr std::string_view kName = "E.IMG";

class MemoryEntry final : public engine::IEntryStream {
 public:
  MemoryEntry(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  uint32_t Size() const override { return size_; }
  size_t ReadAt(uint32_t offset, void* buffer, size_t n) const override {
    if (offset >= size_) return 0;
    n = std::min<size_t>(n, size_ - offset);
    std::memcpy(buffer, data_ + offset, n);
    return n;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
};

// One entry, served on handles of its own (as LoadFile asks a source).
class MemorySource final : public branch2::CDataSource {
 public:
  MemorySource(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  bool Open(const branch2::fs::path&, bool) override { return true; }
  void Close() override {}
  bool Select(std::string_view) override { return false; }
  std::unique_ptr<engine::IEntryStream> OpenNew(std::string_view name) override {
    return name == kName ? std::make_unique<MemoryEntry>(data_, size_) : nullptr;
  }
  void Deselect() override {}
  int32_t GetSize() const override { return -1; }
  void Seek(int32_t) override {}
  uint32_t Read(void* buffer, uint32_t n) override { return ZeroRest(buffer, 0, n); }
  uint32_t GetOffset() const override { return 0; }
  void SetCapacity(uint32_t) override {}
  bool Add(std::string_view, CDataSource&) override { return false; }
  const uint8_t* GetData() const override { return nullptr; }
  int32_t Skip(int32_t) override { return -1; }

 private:
  const uint8_t* data_;
  uint32_t size_;
};

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t BigU32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t U16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// Pictures above a million pixels walk the same code as small ones and cost
// only time (fresh memory); the size limits themselves are unit-tested.
bool TooLarge(uint64_t w, uint64_t h) { return w * h > (uint64_t{1} << 20); }
bool TooLargeToWalk(const std::vector<uint8_t>& e) {
  const size_t n = e.size();
  auto absolute = [](uint32_t v) { return static_cast<uint64_t>(v & 0x80000000u ? 0u - v : v); };
  // A PNG anywhere it could be: its header's width and height.
  for (size_t at = 0; at + 24 <= n; ++at)
    if (e[at] == 0x89 && e[at + 1] == 'P' && std::memcmp(&e[at + 12], "IHDR", 4) == 0 &&
        TooLarge(BigU32(&e[at + 16]), BigU32(&e[at + 20])))
      return true;
  return (n >= 12 && TooLarge(U16(&e[8]), U16(&e[10]))) ||              // format 2
         (n >= 8 && TooLarge(U16(&e[4]), U16(&e[6]))) ||                // "FULL"
         (n >= 16 && TooLarge(absolute(U32(&e[8])), absolute(U32(&e[12]))));  // "256G"
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  namespace c = branch2::image_container;
  const uint8_t mode = data[0];
  std::vector<uint8_t> entry;
  if (mode & 1) {
    entry.assign(c::kSignature.begin(), c::kSignature.end());
    entry.resize(c::kHeaderSize, 0);
    // Stored key = signature: the key is 0.
    std::copy(c::kSignature.begin(), c::kSignature.end(), entry.begin() + c::kKeyAt);
    const uint32_t n = static_cast<uint32_t>(size - 1);
    PutU32(entry, c::kFlagsAt, mode & 2 ? c::kFlagRecords : 0);
    PutU32(entry, c::kPayloadOffsetAt, static_cast<uint32_t>(c::kHeaderSize));
    PutU32(entry, c::kPayloadSizeAt, n);
    PutU32(entry, c::kTableOffsetAt, static_cast<uint32_t>(c::kHeaderSize));
    PutU32(entry, c::kTableSizeAt, n);
  }
  entry.insert(entry.end(), data + 1, data + size);
  if (TooLargeToWalk(entry)) return 0;

  branch2::CImageArchive archive;
  archive.m_sources.push_back(std::make_unique<MemorySource>(entry.data(), static_cast<uint32_t>(entry.size())));
  std::unique_ptr<branch2::CAlphaSurface> s = archive.LoadImage(kName, true);
  if (archive.GetFileSize() != -1) __builtin_trap();  // the file is closed again
  std::unique_ptr<branch2::CAlphaSurface> again = archive.m_decoder.ReadImage(entry);
  if (!s != !again) __builtin_trap();
  if (s) {
    const engine::PixelPlane a = s->ColorPlane(), b = again->ColorPlane();
    if (a.width != b.width || a.height != b.height || s->HasAlphaPlane() != again->HasAlphaPlane() ||
        s->m_recordCount != again->m_recordCount ||
        std::memcmp(a.bits, b.bits, static_cast<size_t>(a.stride) * a.height) != 0)
      __builtin_trap();
    if (s->m_recordCount > branch2::CAlphaSurface::kMaxRecords) __builtin_trap();
    // Drawn once, so its planes are really walked.
    branch2::CAlphaSurface target;
    if (target.Create(64, 48, 0) && target.AllocAlphaPlane(64, 48, true)) {
      target.DrawTransparent(plat::Point{-3, -2}, *s, plat::Rect{0, 0, 70, 50});
      target.StretchFrom(*s, plat::Rect{0, 0, s->m_width, s->m_height}, plat::Rect{1, 1, 20, 17});
    }
  }
  if (std::unique_ptr<branch2::CAlphaSurface> p = archive.LoadPalette(kName))
    if (p->m_bitsPerPixel != 8) __builtin_trap();
  return 0;
}
