// The run-length form of the read-message flags: a table of stores and
// their codes, both ways, the failures of a damaged block and random stores
// through both directions.
#include <gtest/gtest.h>

#include <random>

#include "engine/store_file.h"
#include "fixtures/bytes.h"
#include "fixtures/container_writer.h"
#include "fixtures/faulty_file_ops.h"
#include "script/flag_set.h"

namespace dorva::testing {
namespace {

using fixtures::Bytes;

// Checks how CFlagSet packs its bits into runs and unpacks them again. StoreOf turns a list of
// runs into a store, which the table test encodes, compares with codes written out by hand and
// loads into a second store that starts out full. The other tests load broken blocks, write
// through a file descriptor and send random stores there and back. A block is a four-byte
// little-endian count of code bytes, then the codes; m_bits is compared whole, so spare bits
// matter too.
struct RunOf {
  bool on;
  int32_t length;
};

// A store of `bits` flags made of the runs, from flag 0 on.
engine::CFlagSet StoreOf(int32_t bits, const std::vector<RunOf>& runs) {
  engine::CFlagSet f(bits);
  int32_t at = 0;
  for (const RunOf& r : runs) {
    // SetRange takes the first and the last flag, hence the minus one: {true, 32} after 32 clear
    // flags sets 32 to 63. A clear run only moves `at` on.
    if (r.on) f.SetRange(at, at + r.length - 1, 1);
    at += r.length;
  }
  return f;
}

// The top bit of a code's first byte is the flag value, the next two bits say how many more bytes
// belong to it, and the rest is the length, high byte first. 0x27 0xFF is thus clear, one more
// byte, 0x07FF = 2047. The lengths around 31, 8191 and 0x1FFFFF are where a code has to grow by a
// byte.
TEST(RunLengthTest, CodesOfStores) {
  struct Case {
    const char* what;
    int32_t bits;
    std::vector<RunOf> runs;
    Bytes codes;
  } cases[] = {
      {"2048 clear", 2048, {}, {0x28, 0x00}},
      {"2048, only flag 0", 2048, {{true, 1}}, {0x81, 0x27, 0xFF}},
      {"31 set, one byte", 32, {{true, 31}}, {0x9F, 0x01}},
      {"32 clear, two bytes", 64, {{false, 32}, {true, 32}}, {0x20, 0x20, 0xA0, 0x20}},
      {"8191 set", 8192, {{true, 8191}}, {0xBF, 0xFF, 0x01}},
      {"8192 clear, three bytes", 8200, {{false, 8192}, {true, 8}}, {0x40, 0x20, 0x00, 0x88}},
      {"0x1FFFFF set", 0x200000, {{true, 0x1FFFFF}}, {0xDF, 0xFF, 0xFF, 0x01}},
      {"0x200000 clear, four bytes", 0x200008, {{false, 0x200000}, {true, 8}}, {0x60, 0x20, 0x00, 0x00, 0x88}},
      {"10 flags walk their two whole bytes", 10, {}, {0x10}},
      {"the spare bits of the last byte are coded", 10, {{true, 10}}, {0x8A, 0x06}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::CFlagSet f = StoreOf(c.bits, c.runs);
    const Bytes block = f.RunLengthBlock();
    EXPECT_EQ(block, fixtures::ReadMarkBlock(c.codes));
    engine::CFlagSet back(c.bits);
    back.SetRange(0, c.bits - 1, 1);  // all cleared first
    engine::MemoryStoreFile file(fixtures::ReadMarkBlock(c.codes));
    ASSERT_TRUE(back.LoadRunLength(file));
    EXPECT_EQ(back.m_bits, f.m_bits);
    // The same block through a store file.
    engine::MemoryStoreFile out;
    ASSERT_TRUE(f.SaveRunLength(out));
    EXPECT_EQ(out.bytes(), block);
  }
}

TEST(RunLengthTest, DamagedBlocks) {
  struct Case {
    const char* what;
    Bytes block;
    bool loads;
    std::vector<int32_t> set;  // after a load
  } cases[] = {
      {"a four-byte run longer than the store stops at its end", fixtures::ReadMarkBlock({0xE0, 0x00, 0x10, 0x00}),
       true, {0, 15}},
      {"a run past the end after others", fixtures::ReadMarkBlock({0x03, 0xBF, 0xFF}), true, {3, 15}},
      {"a two-byte code with one byte left", fixtures::ReadMarkBlock({0x81, 0xA7}), false, {}},
      {"a four-byte code with three left", fixtures::ReadMarkBlock({0xE0, 0x00, 0x00}), false, {}},
      {"N above the block", Bytes{5, 0, 0, 0, 0x81}, false, {}},
      {"N negative", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, false, {}},
      {"no count", Bytes{1, 0}, false, {}},
      {"N 0 clears all", fixtures::ReadMarkBlock({}), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::CFlagSet f(16);
    // Flag 7 is the witness: a refused load must leave it set, while a block with N 0 must clear
    // it.
    f.SetBit(7, 1);
    const std::vector<uint8_t> before = f.m_bits;
    engine::MemoryStoreFile file(c.block);
    ASSERT_EQ(f.LoadRunLength(file), c.loads);
    if (!c.loads) {
      EXPECT_EQ(f.m_bits, before) << "nothing changed";
      continue;
    }
    for (int32_t i = 0; i < 16; ++i) {
      // `set` holds the first and last set flag. In 0x03 0xBF 0xFF, three clear flags are followed
      // by 8191 set ones, of which 13 fit, giving 3 to 15.
      const bool want = !c.set.empty() && i >= c.set[0] && i <= c.set[1];
      EXPECT_EQ(f.TestBit(i), want) << "flag " << i;
    }
  }
}

TEST(RunLengthTest, TheBlockOnARawFile) {
  fixtures::FaultyFileOps ops;
  const int fd = ops.Open("/f/MARKS", plat::OpenMode::kCreateTruncate);
  ASSERT_GE(fd, 0);
  // These two bytes move the descriptor to offset 2, so a save that went back to the start of the
  // file would overwrite them.
  ASSERT_EQ(ops.Write(fd, "ab", 2), 2);
  engine::CFlagSet f(2048);
  f.SetBit(0, 1);
  ASSERT_TRUE(f.SaveRunLengthToHandle(ops, fd));
  ops.Close(fd);
  EXPECT_EQ(ops.Get("/f/MARKS"), (Bytes{'a', 'b', 3, 0, 0, 0, 0x81, 0x27, 0xFF})) << "at the file's position";
  fixtures::FaultyFileOps failing;
  failing.FailAt(fixtures::FaultyFileOps::Call::kWrite, 1, fixtures::FaultyFileOps::Fault::kEnospc);
  const int fd2 = failing.Open("/f/MARKS", plat::OpenMode::kCreateTruncate);
  EXPECT_FALSE(f.SaveRunLengthToHandle(failing, fd2));
}

TEST(RunLengthTest, RandomStoresComeBack) {
  std::mt19937 random(20261217);
  for (int32_t bits : {1, 7, 8, 9, 31, 33, 1000, 8191, 65536, 1 << 20}) {
    for (int mean : {1, 40, 9000}) {
      SCOPED_TRACE(::testing::Message() << bits << " flags, runs about " << mean);
      engine::CFlagSet f(bits);
      std::geometric_distribution<int32_t> length(1.0 / mean);
      bool on = random() & 1;
      for (int32_t at = 0; at < bits;) {
        // The distribution starts at 0, so the added 1 keeps a run from being empty and lets `at`
        // advance; for p = 1/40 it also turns the mean of 39 into 40. The min cuts the last run at
        // the store's end.
        const int32_t d = std::min(bits - at, length(random) + 1);
        if (on) f.SetRange(at, at + d - 1, 1);
        at += d;
        on = !on;
      }
      engine::MemoryStoreFile file(f.RunLengthBlock());
      engine::CFlagSet back(bits);
      ASSERT_TRUE(back.LoadRunLength(file));
      EXPECT_EQ(back.m_bits, f.m_bits);
    }
  }
}

}  // namespace
}  // namespace dorva::testing
