#include "storage/save_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/byte_order.h"

namespace engine {

namespace {

constexpr uint8_t kNewAutoModeWait = 13;
constexpr uint8_t kNewVoiceSwitch = 3;

// All `n` bytes at `offset` through `io` (pread or pwrite), resumed after
// short transfers and interruptions.
template <class Byte, class Io>
bool Whole(Io io, int fd, Byte* p, size_t n, uint64_t offset) {
  while (n > 0) {
    ssize_t r = io(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

// The save file on disk, held open and locked for this program alone.
class FileSaveBackend final : public SaveFileBackend {
 public:
  explicit FileSaveBackend(int fd) : fd_(fd) {}
  ~FileSaveBackend() override { ::close(fd_); }

  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    return Whole(::pread, fd_, static_cast<uint8_t*>(out), n, offset);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    return Whole(::pwrite, fd_, static_cast<const uint8_t*>(data), n, offset);
  }
  uint64_t Length() override {
    struct stat st{};
    return ::fstat(fd_, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  bool Flush() override { return ::fdatasync(fd_) == 0; }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<SaveFileBackend> OpenSaveFileBackend(const std::filesystem::path& path, SaveFileOpen mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case SaveFileOpen::kRead: flags |= O_RDONLY; break;
    case SaveFileOpen::kReadWrite: flags |= O_RDWR; break;
    case SaveFileOpen::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSaveBackend>(fd);
}

SaveLayout SaveLayout::Of(const ProgramProfile& p) {
  SaveLayout l;
  l.entries = p.directory_entries;
  l.slots = p.slot_count;
  l.thumb_width = p.thumb_width;
  l.thumb_height = p.thumb_height;
  l.quick_slots = std::min(p.quick_slots, p.slot_count);
  l.slot_tail = p.slot_tail_bytes;
  l.sized_entries = p.sized_save_entries;
  l.new_file_skip_mode = p.new_file_skip_mode;
  return l;
}

bool MemorySaveBackend::ReadAt(uint64_t offset, void* out, size_t n) {
  if (offset > bytes.size() || n > bytes.size() - offset) return false;
  if (n) std::memcpy(out, bytes.data() + offset, n);
  return true;
}

bool MemorySaveBackend::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (fail_writes) return false;
  if (offset + n > bytes.size()) bytes.resize(static_cast<size_t>(offset + n));
  if (n) std::memcpy(bytes.data() + offset, data, n);
  return true;
}

CSaveFile::CSaveFile(const SaveLayout& layout)
    : m_directory(static_cast<size_t>(layout.entries) * SaveLayout::kEntrySize, 0), layout_(layout) {}

CSaveFile::~CSaveFile() { Close(); }

bool CSaveFile::Open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Another copy of the program writing the same file would undo this one's records.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return OpenOn(std::make_unique<FileSaveBackend>(fd));
}

bool CSaveFile::OpenOn(std::unique_ptr<SaveFileBackend> backend) {
  Close();
  if (!backend) return false;
  backend_ = std::move(backend);
  pos_ = 0;
  const uint64_t length = backend_->Length();
  if (length == 0) {
    NewFileBlocks();
    WriteHeaders();
    // A new file keeps 0 on disk until it is closed.
    for (uint32_t i = 0; i < SaveLayout::kOptionValues; ++i) SetOptionValue(static_cast<int32_t>(i), -1);
    return true;
  }
  // What a short (damaged) file lacks is taken from a new file's blocks.
  NewFileBlocks();
  const uint64_t header = std::min<uint64_t>(length, m_header.size());
  backend_->ReadAt(0, m_header.data(), static_cast<size_t>(header));
  if (length > m_header.size()) {
    const uint64_t dir = std::min<uint64_t>(length - m_header.size(), m_directory.size());
    backend_->ReadAt(m_header.size(), m_directory.data(), static_cast<size_t>(dir));
  }
  return true;
}

void CSaveFile::NewFileBlocks() {
  m_header.fill(0);
  std::fill(m_directory.begin(), m_directory.end(), 0);
  PutU32(0, layout_.RecordsStart());
  PutU32(4, layout_.entries);
  m_header[kAutoModeWaitAt] = kNewAutoModeWait;
  m_header[kSkipModeAt] = layout_.new_file_skip_mode;
  for (uint32_t i = 0; i < kVoiceSwitches; ++i) m_header[kVoiceSwitchesAt + i] = kNewVoiceSwitch;
}

void CSaveFile::Close() {
  if (!backend_) return;
  WriteHeaders();
  backend_.reset();
}

bool CSaveFile::WriteHeaders() {
  if (!backend_) return false;
  return backend_->WriteAt(0, m_header.data(), m_header.size()) &&
         backend_->WriteAt(m_header.size(), m_directory.data(), m_directory.size()) && backend_->Flush();
}

uint32_t CSaveFile::GetU32(uint32_t at) const { return plat::GetLe32(&m_header[at]); }

void CSaveFile::PutU32(uint32_t at, uint32_t v) { plat::PutLe32(&m_header[at], v); }

int32_t CSaveFile::OptionValue(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= SaveLayout::kOptionValues) return -1;
  return static_cast<int32_t>(GetU32(kOptionValuesAt + 4 * static_cast<uint32_t>(index)));
}

void CSaveFile::SetOptionValue(int32_t index, int32_t v) {
  if (index < 0 || static_cast<uint32_t>(index) >= SaveLayout::kOptionValues) return;
  PutU32(kOptionValuesAt + 4 * static_cast<uint32_t>(index), static_cast<uint32_t>(v));
}

uint32_t CSaveFile::EntryField(uint32_t entry, uint32_t at) const {
  if (entry >= layout_.entries) return 0;
  return plat::GetLe32(&m_directory[static_cast<size_t>(entry) * SaveLayout::kEntrySize + at]);
}

void CSaveFile::PutEntryField(uint32_t entry, uint32_t at, uint32_t v) {
  plat::PutLe32(&m_directory[static_cast<size_t>(entry) * SaveLayout::kEntrySize + at], v);
}

uint32_t CSaveFile::EntryOffset(uint32_t entry) const { return EntryField(entry, 0); }

uint32_t CSaveFile::EntrySize(uint32_t entry) const { return layout_.sized_entries ? EntryField(entry, 4) : 0; }

uint32_t CSaveFile::EntryTag(uint32_t entry) const { return layout_.sized_entries ? EntryField(entry, 8) : 0; }

uint64_t CSaveFile::NextRecordAfter(uint64_t offset) const {
  uint64_t next = 0;
  for (uint32_t e = 0; e < layout_.entries; ++e) {
    const uint64_t o = EntryOffset(e);
    if (o > offset && o >= layout_.RecordsStart() && (next == 0 || o < next)) next = o;
  }
  return next;
}

uint64_t CSaveFile::PlaceRecord(uint32_t entry, uint64_t size) {
  const uint64_t length = Length();
  const uint64_t end = std::max<uint64_t>(length, layout_.RecordsStart());
  const uint64_t at = EntryOffset(entry);
  // No record yet, or an offset that points into the blocks or past the
  // file's end: the record goes at the end.
  if (at < layout_.RecordsStart() || at > length) return end;
  const uint64_t next = NextRecordAfter(at);
  if (next == 0 || at + size <= next) return at;
  // It has outgrown its room: moved to the end, the neighbour left whole.
  return end;
}

bool CSaveFile::CommitRecord(uint32_t entry, uint64_t offset, uint64_t size) {
  if (!backend_ || entry >= layout_.entries || offset > 0xFFFFFFFFu || size > 0xFFFFFFFFu) return false;
  if (!backend_->Flush()) return false;
  bool changed = EntryOffset(entry) != offset;
  if (changed) PutEntryField(entry, 0, static_cast<uint32_t>(offset));
  if (layout_.sized_entries) {
    // A record written into its own room keeps the room's stored size.
    const uint32_t stored = EntryField(entry, 4);
    const uint32_t want = changed ? static_cast<uint32_t>(size) : std::max(stored, static_cast<uint32_t>(size));
    const uint32_t tag = layout_.TagOf(entry);
    if (want != stored || tag != EntryField(entry, 8)) changed = true;
    PutEntryField(entry, 4, want);
    PutEntryField(entry, 8, tag);
  }
  return !changed || WriteHeaders();
}

bool CSaveFile::WriteRecord(uint32_t entry, const std::vector<uint8_t>& bytes) {
  if (!backend_ || entry >= layout_.entries) return false;
  const uint64_t at = PlaceRecord(entry, bytes.size());
  return backend_->WriteAt(at, bytes.data(), bytes.size()) && CommitRecord(entry, at, bytes.size());
}

bool CSaveFile::WriteZeros(uint64_t offset, uint64_t count) {
  if (!backend_) return false;
  static constexpr size_t kBlock = 64 * 1024;
  const std::vector<uint8_t> zeros(static_cast<size_t>(std::min<uint64_t>(count, kBlock)), 0);
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, zeros.size()));
    if (!backend_->WriteAt(offset, zeros.data(), n)) return false;
    offset += n;
    count -= n;
  }
  return backend_->Flush();
}

uint64_t CSaveFile::GrowEntry(uint32_t entry, uint64_t size) {
  if (!backend_ || entry >= layout_.entries) return 0;
  const uint64_t at = PlaceRecord(entry, size);
  // A new place is cleared before the entry points at it; the old place
  // stays as it was until then.
  if (at != EntryOffset(entry) && !WriteZeros(at, size)) return 0;
  return CommitRecord(entry, at, size) ? at : 0;
}

bool CSaveFile::ReadAt(uint64_t offset, void* out, size_t n) {
  if (!backend_) return false;
  const uint64_t length = backend_->Length();
  if (offset > length || n > length - offset) return false;
  return backend_->ReadAt(offset, out, n);
}

size_t CSaveFile::ReadSlotRecord(int32_t slot, uint32_t offset, void* out, size_t n) {
  if (!backend_ || !out || slot < 0 || static_cast<uint32_t>(slot) >= layout_.slots) return 0;
  const uint32_t record = EntryOffset(static_cast<uint32_t>(slot));
  const uint64_t length = backend_->Length();
  const uint64_t at = uint64_t{record} + offset;
  if (record == 0 || at >= length) return 0;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(n, length - at));
  return backend_->ReadAt(at, out, count) ? count : 0;
}

bool CSaveFile::Read(void* buffer, size_t n) {
  if (!ReadAt(pos_, buffer, n)) return false;
  pos_ += n;
  return true;
}

bool CSaveFile::Write(const void* buffer, size_t n) {
  if (!backend_ || !backend_->WriteAt(pos_, buffer, n)) return false;
  pos_ += n;
  return true;
}

}  // namespace engine
