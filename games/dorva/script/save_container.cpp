#include "games/dorva/script/save_container.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include "engine/engine_context.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "storage/archive_set.h"

namespace dorva {

namespace {

// Copies read the old container in pieces of this size.
constexpr size_t kCopyPiece = 64 * 1024;

fs::path SaveFolder() { return engine::SaveFileFolder(); }

std::string SaveFileName() { return engine::SaveFileNameOr("DORVA.SAV"); }

// Whether an open's failure means there is no container of ours: none is
// there, or the name is a link out of the folder, which is never read (its
// contents are not the player's saves) and which the next write replaces
// by a container of its own.
bool Missing(int error) { return error == ENOENT || error == ELOOP; }

// Closes `fd` when the scope ends.
struct FdCloser {
  plat::FileOps& ops;
  int fd;
  ~FdCloser() {
    if (fd >= 0) ops.Close(fd);
  }
};

}  // namespace

ContainerIndex IndexOf(const std::vector<uint8_t>& bytes) {
  ContainerIndex index{};
  if (bytes.size() < kIndexSize) return index;
  for (size_t i = 0; i < index.size(); ++i) index[i] = plat::GetLe32(bytes.data() + 4 * i);
  return index;
}

bool IndexInOrder(const ContainerIndex& index, uint64_t length) {
  uint64_t previous = kIndexSize;
  for (uint32_t o : index) {
    if (o == 0) continue;
    if (o < previous || o > length) return false;
    previous = o;
  }
  return true;
}

std::optional<std::pair<uint64_t, uint64_t>> BlockExtent(const ContainerIndex& index, uint64_t length,
                                                         int32_t entry) {
  if (entry < 0 || entry >= kIndexEntries) return std::nullopt;
  const uint64_t begin = index[static_cast<size_t>(entry)];
  if (begin == 0) return std::make_pair(uint64_t{0}, uint64_t{0});
  if (begin < kIndexSize || begin > length) return std::nullopt;
  uint64_t end = length;
  for (int32_t e = entry + 1; e < kIndexEntries; ++e) {
    const uint64_t next = index[static_cast<size_t>(e)];
    if (next == 0) continue;
    if (next < begin || next > length) return std::nullopt;
    end = next;
    break;
  }
  return std::make_pair(begin, end);
}

std::vector<uint8_t> ReservedFlagBlock(uint32_t count) {
  const uint64_t room = ((uint64_t{count} + 7) / 8 + 4 + 3) & ~uint64_t{3};
  std::vector<uint8_t> b(static_cast<size_t>(4 + room), 0);
  plat::PutLe32(b.data(), count);
  return b;
}

std::vector<uint8_t> ReservedVariableBlock(uint32_t count) {
  std::vector<uint8_t> b(static_cast<size_t>(4 + 4 * (uint64_t{count} + 1)), 0);
  plat::PutLe32(b.data(), count);
  return b;
}

CSaveContainer::CSaveContainer(plat::FileOps& ops) : CSaveContainer(SaveFolder(), SaveFileName(), ops) {}

CSaveContainer::CSaveContainer(fs::path folder, std::string name, plat::FileOps& ops)
    : folder_(std::move(folder)), name_(std::move(name)), ops_(ops) {}

fs::path CSaveContainer::Path() const {
  std::optional<fs::path> p = plat::PathForWrite(folder_, name_);
  return p ? *p : folder_ / name_;
}

bool CSaveContainer::Exists() const {
  plat::FileStat st;
  return ops_.Stat(Path(), st) == 0;
}

BlockRead CSaveContainer::ReadIndexState(ContainerIndex& index, uint64_t& length) const {
  index.fill(0);
  length = 0;
  const int fd = ops_.Open(Path(), plat::OpenMode::kRead);
  if (fd < 0) return Missing(errno) ? BlockRead::kAbsent : BlockRead::kDamaged;
  FdCloser closer{ops_, fd};
  plat::FileStat st;
  if (ops_.FStat(fd, st) != 0 || !st.regular) return BlockRead::kDamaged;
  if (st.size < kIndexSize) return BlockRead::kAbsent;
  uint8_t b[kIndexSize];
  if (!plat::ReadAllAt(ops_, fd, b, sizeof b, 0)) return BlockRead::kDamaged;
  for (size_t i = 0; i < index.size(); ++i) index[i] = plat::GetLe32(b + 4 * i);
  length = st.size;
  return BlockRead::kRead;
}

bool CSaveContainer::ReadIndex(ContainerIndex& index, uint64_t& length) const {
  return ReadIndexState(index, length) == BlockRead::kRead;
}

BlockRead CSaveContainer::ReadBlock(int32_t entry, std::vector<uint8_t>& out) const {
  out.clear();
  if (entry < 0 || entry >= kIndexEntries) return BlockRead::kAbsent;
  const int fd = ops_.Open(Path(), plat::OpenMode::kRead);
  // Only a container that is not there is empty: one that cannot be read
  // now must not be taken for empty by a writer.
  if (fd < 0) return Missing(errno) ? BlockRead::kAbsent : BlockRead::kDamaged;
  FdCloser closer{ops_, fd};
  plat::FileStat st;
  if (ops_.FStat(fd, st) != 0 || !st.regular) return BlockRead::kDamaged;
  if (st.size < kIndexSize) return BlockRead::kAbsent;
  uint8_t b[kIndexSize];
  if (!plat::ReadAllAt(ops_, fd, b, sizeof b, 0)) return BlockRead::kDamaged;
  ContainerIndex index;
  for (size_t i = 0; i < index.size(); ++i) index[i] = plat::GetLe32(b + 4 * i);
  if (index[static_cast<size_t>(entry)] == 0) return BlockRead::kAbsent;
  const std::optional<std::pair<uint64_t, uint64_t>> extent = BlockExtent(index, st.size, entry);
  if (!extent) return BlockRead::kDamaged;
  out.resize(static_cast<size_t>(extent->second - extent->first));
  for (size_t at = 0; at < out.size(); at += kCopyPiece)
    if (!plat::ReadAllAt(ops_, fd, out.data() + at, std::min(kCopyPiece, out.size() - at), extent->first + at))
      return BlockRead::kDamaged;
  return BlockRead::kRead;
}

bool CSaveContainer::IsUsed(int32_t entry) const {
  ContainerIndex index;
  uint64_t length = 0;
  return entry >= 0 && entry < kIndexEntries && ReadIndex(index, length) && index[static_cast<size_t>(entry)] != 0;
}

bool CSaveContainer::CreateSaveContainer() const {
  const fs::path path = Path();
  plat::FileStat st;
  if (ops_.Stat(path, st) == 0) return true;
  // A container that is there but cannot be looked at now is never made
  // anew over the saves it holds.
  if (errno != ENOENT) return false;
  return plat::ReplaceFile(path.parent_path(), path.filename().string(), kTemporaryName,
                           std::vector<uint8_t>(kIndexSize, 0), ops_);
}

namespace {

// The one routine of every writer: the new container's bytes by the plan,
// the old blocks taken through `copy` (from an old offset into the new
// bytes). Placeholder index first, the blocks in entry order, the real
// index last.
bool Build(const ContainerIndex& index, uint64_t length, const BlockPlan& plan,
           const std::function<bool(uint64_t, uint8_t*, size_t)>& copy, std::vector<uint8_t>& out) {
  if (!IndexInOrder(index, length)) return false;
  ContainerIndex fresh{};
  std::array<std::pair<uint64_t, uint64_t>, kIndexEntries> from{};
  uint64_t size = kIndexSize;
  for (int32_t e = 0; e < kIndexEntries; ++e) {
    const BlockAction& a = plan[static_cast<size_t>(e)];
    uint64_t n = 0;
    if (a.kind == BlockAction::kNone) continue;
    if (a.kind == BlockAction::kNew) {
      n = a.bytes.size();
    } else {
      if (index[static_cast<size_t>(e)] == 0) continue;
      const std::optional<std::pair<uint64_t, uint64_t>> extent = BlockExtent(index, length, e);
      if (!extent) return false;
      from[static_cast<size_t>(e)] = *extent;
      n = extent->second - extent->first;
    }
    if (size > UINT32_MAX || n > UINT32_MAX - size) return false;
    fresh[static_cast<size_t>(e)] = static_cast<uint32_t>(size);
    size += n;
  }
  out.assign(static_cast<size_t>(size), 0);
  for (int32_t e = 0; e < kIndexEntries; ++e) {
    const BlockAction& a = plan[static_cast<size_t>(e)];
    const uint32_t at = fresh[static_cast<size_t>(e)];
    if (at == 0) continue;
    if (a.kind == BlockAction::kNew) {
      std::copy(a.bytes.begin(), a.bytes.end(), out.begin() + at);
    } else {
      const auto [begin, end] = from[static_cast<size_t>(e)];
      for (uint64_t done = 0; done < end - begin; done += kCopyPiece) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, end - begin - done));
        if (!copy(begin + done, out.data() + at + done, n)) return false;
      }
    }
  }
  for (size_t i = 0; i < fresh.size(); ++i) plat::PutLe32(out.data() + 4 * i, fresh[i]);
  return true;
}

}  // namespace

bool CSaveContainer::Assemble(const std::vector<uint8_t>& old, const BlockPlan& plan, std::vector<uint8_t>& out) {
  const uint64_t length = old.size() < kIndexSize ? 0 : old.size();
  return Build(IndexOf(old), length, plan,
               [&old](uint64_t from, uint8_t* to, size_t n) {
                 std::copy_n(old.begin() + static_cast<ptrdiff_t>(from), n, to);
                 return true;
               },
               out);
}

bool CSaveContainer::Rewrite(const BlockPlan& plan) const {
  const fs::path path = Path();
  std::vector<uint8_t> bytes;
  const int fd = ops_.Open(path, plat::OpenMode::kRead);
  if (fd < 0) {
    // A missing container is made with the new blocks in one step: a
    // failure leaves none, not an empty one. One that is there but cannot
    // be read now is never made anew over the saves it holds.
    if (!Missing(errno) || !Assemble({}, plan, bytes)) return false;
  } else {
    FdCloser closer{ops_, fd};
    plat::FileStat st;
    if (ops_.FStat(fd, st) != 0 || !st.regular) return false;
    ContainerIndex index{};
    uint64_t length = 0;
    // A container shorter than its index holds nothing to keep.
    if (st.size >= kIndexSize) {
      uint8_t b[kIndexSize];
      if (!plat::ReadAllAt(ops_, fd, b, sizeof b, 0)) return false;
      for (size_t i = 0; i < index.size(); ++i) index[i] = plat::GetLe32(b + 4 * i);
      length = st.size;
    }
    // The old blocks go straight from the old file into their new places.
    if (!Build(index, length, plan,
               [this, fd](uint64_t from, uint8_t* to, size_t n) { return plat::ReadAllAt(ops_, fd, to, n, from); },
               bytes))
      return false;
  }
  return plat::ReplaceFile(path.parent_path(), path.filename().string(), kTemporaryName, bytes, ops_);
}

}  // namespace dorva
