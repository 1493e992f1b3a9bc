// DORVA's save container, "DORVA.SAV" (PELIM keeps its saves in the same
// form): an index of 33 little-endian int32 block offsets (0 = no block) at
// the start, then the blocks in index order. Entries 0-29 are the save
// slots, 30 the persistent flag record, 31 the persistent variable record,
// 32 the read-message flags in run-length form. A block's size is not
// stored: it runs to the offset of the next used entry, the last one to the
// file's end.
//
// No file stays open. Every change writes a whole new container and puts it
// in place through plat::ReplaceFile ("SAVE.TMP" in the same folder, renamed
// over the container after it is on the disk), so the file always holds the
// old container or the new one.
//
// Offsets come from the file. A reader checks what it uses: its entry
// inside [132, length], and the next used entry (its block's end) not below
// it. A missing container, one shorter than its index, or a symbolic link
// out of the folder (never read; a write replaces the link) is empty. A
// writer copies every block, so it checks the whole index first (used
// entries in order, none past the end) and refuses a container that fails.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace dorva {

namespace fs = std::filesystem;

inline constexpr int32_t kContainerSlots = 30;
inline constexpr int32_t kFlagBlockEntry = 30;
inline constexpr int32_t kVariableBlockEntry = 31;
inline constexpr int32_t kReadMarkEntry = 32;
inline constexpr int32_t kIndexEntries = 33;
inline constexpr uint32_t kIndexSize = 4 * kIndexEntries;  // 132
inline constexpr const char* kTemporaryName = "SAVE.TMP";

using ContainerIndex = std::array<uint32_t, kIndexEntries>;

// What a writer does with one entry.
struct BlockAction {
  enum Kind { kCopy, kNew, kNone };
  Kind kind = kCopy;
  std::vector<uint8_t> bytes;  // kNew

  static BlockAction Copy() { return {}; }
  static BlockAction New(std::vector<uint8_t> b) { return {kNew, std::move(b)}; }
  static BlockAction None() { return {kNone, {}}; }
};
using BlockPlan = std::array<BlockAction, kIndexEntries>;

// A reader's answer about one block.
enum class BlockRead {
  kAbsent,   // no container, an empty entry or a container under 132 bytes
  kRead,     // the block's bytes
  kDamaged,  // the entry or its end lies outside the file, or a read failed
};

class CSaveContainer {
 public:
  // The first data folder and the profile's save-file name ("DORVA.SAV").
  explicit CSaveContainer(plat::FileOps& ops = plat::PosixFileOps());
  // A folder and name of the caller's (tests, tools).
  CSaveContainer(fs::path folder, std::string name, plat::FileOps& ops = plat::PosixFileOps());

  const fs::path& folder() const { return folder_; }
  const std::string& name() const { return name_; }
  plat::FileOps& ops() const { return ops_; }
  // The container's path (an existing entry of another case first).
  fs::path Path() const;
  bool Exists() const;

  // The index and the file's length; false (all entries 0, length 0) for a
  // missing container or one shorter than the index.
  bool ReadIndex(ContainerIndex& index, uint64_t& length) const;
  // The same, telling a container that is not there (or is shorter than the
  // index) from one that could not be read.
  BlockRead ReadIndexState(ContainerIndex& index, uint64_t& length) const;
  // Entry `entry`'s block.
  BlockRead ReadBlock(int32_t entry, std::vector<uint8_t>& out) const;
  // Entry `entry` is used (slots: false above 29 or for a short file).
  bool IsUsed(int32_t entry) const;

  // Makes the container with the zeroed index when there is none; whether
  // one is there afterwards.
  bool CreateSaveContainer() const;
  // Writes the whole container anew by the plan, one action per entry: a
  // new block at the current position, a copy of the old one (an entry
  // without a block stays empty) or none. A missing container is made with
  // the new blocks at once. False, with the old file untouched (or still
  // none) and no "SAVE.TMP" left,
  // when its index is out of order or past its end, or on any file error.
  bool Rewrite(const BlockPlan& plan) const;
  // The bytes Rewrite puts in place, from the old container's `bytes`
  // (empty: no container); false for a bad index.
  static bool Assemble(const std::vector<uint8_t>& old, const BlockPlan& plan, std::vector<uint8_t>& out);

  // The offset blocks begin at: the index's size.
  static constexpr uint32_t DataOffset() { return kIndexSize; }

 private:
  fs::path folder_;
  std::string name_;
  plat::FileOps& ops_;
};

// The index of a container's bytes (all zeros when shorter than the index).
ContainerIndex IndexOf(const std::vector<uint8_t>& bytes);
// A writer's check of the whole index against the length: every used entry
// at or above 132 and within the file, each not below the one before.
bool IndexInOrder(const ContainerIndex& index, uint64_t length);
// A reader's check and extent of one entry: [begin, end) within the file,
// or nullopt for a damaged entry; {0, 0} for an empty one.
std::optional<std::pair<uint64_t, uint64_t>> BlockExtent(const ContainerIndex& index, uint64_t length, int32_t entry);

// The persistent flag block op 72 reserves: the count and (count + 7) / 8
// + 4 zero bytes up to a multiple of 4.
std::vector<uint8_t> ReservedFlagBlock(uint32_t count);
// The persistent variable block op 72 reserves: the count and 4 x (count
// + 1) zero bytes.
std::vector<uint8_t> ReservedVariableBlock(uint32_t count);

}  // namespace dorva
