// SORBE's op 56 writer (the flag range into "SORBE.SAV", in place) through
// the fault-injecting file layer: one row per call, failing it, cutting it
// short or crashing there. A failed write or flush is reported, never a
// success; the slots and the variable section stay byte for byte as they
// were, in the file and on the disk after a crash.
#include <gtest/gtest.h>

#include "fixtures/bytes.h"
#include "fixtures/faulty_file_ops.h"
#include "games/sorbe/script/save_file.h"
#include "script/flag_set.h"

namespace sorbe::testing {
namespace {

using fixtures::Bytes;
using fixtures::FaultyFileOps;

const std::filesystem::path kPath = "/game/SORBE.SAV";
const uint64_t kSlot = SlotSize(32, 64);

Bytes At(const Bytes& file, uint32_t entry, size_t size) {
  if (file.size() < kSaveHeaderSize) return {};
  const uint32_t at = fixtures::U32At(file, 4 * entry);
  if (at == 0 || at > file.size() || file.size() - at < size) return {};
  return Bytes(file.begin() + at, file.begin() + at + static_cast<ptrdiff_t>(size));
}

// Slots 0 and 5 and the variable section.
std::vector<Bytes> Others(const Bytes& file) {
  return {At(file, 0, kSlot), At(file, 5, kSlot), At(file, kVariableSectionEntry, 4 + 4 * 16)};
}

TEST(SorbeSaveSweepTest, FlagRangeUnderFaults) {
  engine::MemorySaveBackend made(Bytes(static_cast<size_t>(kSaveHeaderSize + kSaveSlots * kSlot), 0));
  ASSERT_TRUE(ReserveSections(made, kSlot, 200, 16));
  SlotRecord r;
  r.flags.assign(32, 0x3C);
  r.variables.assign(64, -2);
  ASSERT_TRUE(WriteSlot(made, 0, r));
  r.variables.assign(64, 9);
  ASSERT_TRUE(WriteSlot(made, 5, r));
  const Bytes before = made.bytes;
  const std::vector<Bytes> others = Others(before);
  for (const Bytes& b : others) ASSERT_FALSE(b.empty());
  engine::CFlagSet flags(256);
  flags.SetRange(10, 60, 1);

  int rows = 0;
  fixtures::SweepFaults([&](FaultyFileOps& ops) { ops.Put(kPath, before); },
                        [&](FaultyFileOps& ops) {
                          auto f = engine::OpenSaveFileBackend(kPath, engine::SaveFileOpen::kReadWrite, ops);
                          return f && SaveFlagRange(*f, kSlot, flags, 0, 99) == SectionResult::kDone;
                        },
                        [&](const fixtures::SweepRow& row, FaultyFileOps& ops, bool ok) {
                          SCOPED_TRACE(row.Name());
                          ++rows;
                          if ((row.call == FaultyFileOps::Call::kWrite ||
                               row.call == FaultyFileOps::Call::kFdatasync) &&
                              row.fault != FaultyFileOps::Fault::kShortWrite)
                            EXPECT_FALSE(ok) << "never a success";
                          const Bytes file = row.fault == FaultyFileOps::Fault::kCrash
                                                 ? ops.Durable().at(kPath.string())
                                                 : ops.Get(kPath);
                          EXPECT_EQ(Others(file), others);
                          if (ok) {
                            const Bytes section = At(file, kFlagSectionEntry, 4 + 13);
                            ASSERT_FALSE(section.empty());
                            EXPECT_EQ(fixtures::U32At(section, 0), 100u);
                            EXPECT_EQ(section[4 + 1], 0xFC) << "flags 10-15";
                          }
                        });
  EXPECT_GT(rows, 5);
}

}  // namespace
}  // namespace sorbe::testing
