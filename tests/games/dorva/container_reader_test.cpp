// The fixtures' reader of save containers (the demo's checker reads the
// runs' "DORVA.SAV" with it): what the writer wrote comes back field by
// field, the read marks decode as the engine codes them, and files that do
// not hold together are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "fixtures/bytes.h"
#include "fixtures/container_writer.h"
#include "script/flag_set.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;

TEST(ContainerReader, GivesBackTheWritersBlocksAndSlotFields) {
  const Bytes pixels(160 * 120 * 3, 0x5A);
  std::vector<int32_t> variables(16, 0);
  variables[3] = -7;
  const Bytes slot = fixtures::SlotBlock({2000, 1, 6, 1, 2, 3, 4, 0}, pixels, Bytes(2, 0x81), variables);
  const Bytes file = fixtures::ContainerFile(
      {{4, slot}, {30, fixtures::FlagRecord(8, {0, 2})}, {32, fixtures::ReadMarkBlock({0x28, 0x00})}});
  const auto c = fixtures::ReadContainer(file);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->blocks.size(), 3u);
  EXPECT_EQ(c->blocks.at(4), slot);
  EXPECT_EQ(c->blocks.at(30), fixtures::FlagRecord(8, {0, 2}));
  const auto f = fixtures::ReadSlotBlock(c->blocks.at(4), 16, 16);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->time[0], 2000);
  EXPECT_EQ(f->time[6], 4);
  EXPECT_EQ(f->pixels, pixels);
  EXPECT_EQ(f->tables.size(), 5u);
  EXPECT_EQ(f->flag_bytes, Bytes(2, 0x81));
  EXPECT_EQ(f->variables, variables);
  // Counts that do not fit the block's size.
  EXPECT_FALSE(fixtures::ReadSlotBlock(c->blocks.at(4), 16, 17));
}

TEST(ContainerReader, DecodesTheEnginesReadMarks) {
  const struct {
    int32_t bits;
    std::vector<int32_t> set;
  } cases[] = {{2048, {}}, {2048, {0}}, {16, {0, 1, 2, 3, 4}}, {9000, {31, 32, 8191, 8192}}};
  for (const auto& c : cases) {
    engine::CFlagSet flags(c.bits);
    for (int32_t n : c.set) flags.SetBit(n, 1);
    const auto marks = fixtures::DecodeReadMarks(flags.RunLengthBlock(), static_cast<size_t>(c.bits));
    ASSERT_TRUE(marks) << c.bits;
    for (int32_t n = 0; n < c.bits; ++n) {
      const bool want = std::find(c.set.begin(), c.set.end(), n) != c.set.end();
      EXPECT_EQ((*marks)[static_cast<size_t>(n)], want) << "flag " << n << " of " << c.bits;
    }
  }
  // The examples of the code: 2048 clear, and flag 0 alone set.
  EXPECT_EQ(fixtures::DecodeReadMarks(fixtures::ReadMarkBlock({0x28, 0x00}), 2048), std::vector<bool>(2048, false));
  auto first = fixtures::DecodeReadMarks(fixtures::ReadMarkBlock({0x81, 0x27, 0xFF}), 2048);
  ASSERT_TRUE(first);
  EXPECT_TRUE((*first)[0]);
  EXPECT_FALSE((*first)[1]);
}

TEST(ContainerReader, RefusesWhatDoesNotHoldTogether) {
  EXPECT_FALSE(fixtures::ReadContainer(Bytes(131, 0)));
  std::array<uint32_t, 33> index{};
  index[0] = 100;  // inside the index
  EXPECT_FALSE(fixtures::ReadContainer(fixtures::ContainerWithIndex(index, Bytes(8, 0))));
  index[0] = 500;  // past the end
  EXPECT_FALSE(fixtures::ReadContainer(fixtures::ContainerWithIndex(index, Bytes(8, 0))));
  // A code that runs past its block.
  EXPECT_FALSE(fixtures::DecodeReadMarks(fixtures::ReadMarkBlock({0x40, 0x01}), 64));
  EXPECT_FALSE(fixtures::DecodeReadMarks(Bytes{9, 0, 0, 0, 0x28}, 64));
}

}  // namespace
}  // namespace dorva::testing
