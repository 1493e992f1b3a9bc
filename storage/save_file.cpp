#include "storage/save_file.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace engine {

namespace {

constexpr uint8_t kNewAutoModeWait = 13;
constexpr uint8_t kNewVoiceSwitch = 3;

// The save file on disk through a file layer, held open (and, for the
// program's own save file, locked for it alone).
//
// The length is taken once at the open and then followed through the
// writes: nobody else writes the file meanwhile, and a failed length query
// later must never make a full file look empty (records would then be
// placed over the ones there).
class FileSaveBackend final : public SaveFileBackend {
 public:
  FileSaveBackend(plat::FileOps& ops, int fd, uint64_t length) : ops_(ops), fd_(fd), length_(length) {}
  ~FileSaveBackend() override { ops_.Close(fd_); }

  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    return plat::ReadAllAt(ops_, fd_, out, n, offset);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    if (!plat::WriteAllAt(ops_, fd_, data, n, offset)) {
      // What a failed write past the end put down (the part of a record a
      // full disk had room for) is cut off again: the file keeps its old
      // length, and junk never gathers at its end.
      if (offset + n > length_) ops_.Truncate(fd_, length_);
      return false;
    }
    length_ = std::max<uint64_t>(length_, offset + n);
    return true;
  }
  uint64_t Length() override { return length_; }
  bool Flush() override { return ops_.Fdatasync(fd_) == 0; }

 private:
  plat::FileOps& ops_;
  int fd_;
  uint64_t length_;
};

// The file's length at `fd`, or nothing (the descriptor then closed).
std::unique_ptr<SaveFileBackend> BackendOn(plat::FileOps& ops, int fd) {
  plat::FileStat st;
  if (ops.FStat(fd, st) != 0 || !st.regular) {
    ops.Close(fd);
    return nullptr;
  }
  return std::make_unique<FileSaveBackend>(ops, fd, st.size);
}

}  // namespace

std::unique_ptr<SaveFileBackend> OpenSaveFileBackend(const std::filesystem::path& path, SaveFileOpen mode,
                                                     plat::FileOps& ops) {
  plat::OpenMode m = plat::OpenMode::kRead;
  switch (mode) {
    case SaveFileOpen::kRead: m = plat::OpenMode::kRead; break;
    case SaveFileOpen::kReadWrite: m = plat::OpenMode::kReadWrite; break;
    case SaveFileOpen::kCreate: m = plat::OpenMode::kCreateTruncate; break;
  }
  const int fd = ops.Open(path, m);
  if (fd < 0) return nullptr;
  return BackendOn(ops, fd);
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
  l.new_file_defaults = p.new_save_file_defaults;
  l.persistent_after_slots = p.persistent_records_after_slots;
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

bool CSaveFile::Open(const std::filesystem::path& path) { return Open(path, plat::PosixFileOps()); }

bool CSaveFile::Open(const std::filesystem::path& path, plat::FileOps& ops) {
  int fd = ops.Open(path, plat::OpenMode::kCreate);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ELOOP)) {
    // A file the player protected, or a link (never written through):
    // read, where a data file could be, and every write fails and is told.
    const bool link = errno == ELOOP;
    fd = ops.Open(path, plat::OpenMode::kRead);
    std::fprintf(stderr, "%s: %s; %s\n", path.c_str(),
                 link ? "a symbolic link, never written through" : "not writable, left as it is",
                 fd >= 0 ? "saves are refused" : errno == ELOOP ? "it leads out of its folder, not read either"
                                                                : "not read either");
  }
  if (fd < 0) return false;
  // Another copy of the program writing the same file would undo this one's records.
  if (ops.Lock(fd, true) != 0) {
    ops.Close(fd);
    return false;
  }
  std::unique_ptr<SaveFileBackend> backend = BackendOn(ops, fd);
  return backend && OpenOn(std::move(backend));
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
  m_header[kSkipModeAt] = layout_.new_file_skip_mode;
  if (!layout_.new_file_defaults) return;
  m_header[kAutoModeWaitAt] = kNewAutoModeWait;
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
