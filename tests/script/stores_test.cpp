/*
 * Checks the script's stores directly, without a scenario: variables, flags with their condition
 * masks, and the marks of read messages. The tests go through numbers at and beyond the ends,
 * wrapping, overlapping moves and resizing. The save tests compare the stored bytes with records
 * written by hand, using a store file in memory. That file keeps a position which loading and
 * saving advance, so a test seeks to 0 before it uses a record again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/random.h"
#include "script/flag_set.h"
#include "script/read_message_flags.h"
#include "engine/store_file.h"
#include "script/variable_set.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low 30 bits, the number part of an operand, so that the two kind bits above can be
// added. Num(-5) is 0x3FFFFFFB.
uint32_t Num(int32_t n) { return static_cast<uint32_t>(n) & kValueNumberMask; }

// An operand holds a signed 30-bit number plus a variable bit and a random bit. With both bits set
// the variable is read first and its value becomes the bound of the draw.
TEST(VariableSetTest, ValueOperands) {
  CVariableSet v;
  v.Set(10, 7);
  v.Set(6, INT_MIN);
  v.Set(7, -9);
  struct Case {
    const char* what;
    uint32_t operand;
    int32_t want;
    bool draws;  // one random number is drawn (41 from start value 1)
  };
  // Bit 29 is the sign: 0x20000000 is -536870912 and 0x3FFFFFFF is -1. A negative bound negates
  // the draw below its size, so -10 gives -(41 mod 10) = -1. Variable 7 holds -9 and gives -(41
  // mod 9) = -5. Variable 5 was not set, so its bound is 0.
  const Case cases[] = {
      {"immediate", Num(10), 10, false},
      {"bits 0-29 all ones", 0x3FFFFFFFu, -1, false},
      {"negative", Num(-5), -5, false},
      {"largest", 0x1FFFFFFFu, 536870911, false},
      {"smallest", 0x20000000u, -536870912, false},
      {"variable", kValueVariableBit | Num(10), 7, false},
      {"variable outside the set", kValueVariableBit | Num(3000), 0, false},
      {"negative variable index", kValueVariableBit | Num(-1), 0, false},
      {"random below 10", kValueRandomBit | Num(10), 41 % 10, true},
      {"random below -10", kValueRandomBit | Num(-10), -(41 % 10), true},
      {"random below 0", kValueRandomBit | Num(0), 0, false},
      {"random below 1", kValueRandomBit | Num(1), 0, true},
      {"random below a variable", kValueVariableBit | kValueRandomBit | Num(10), 41 % 7, true},
      {"random below a negative variable", kValueVariableBit | kValueRandomBit | Num(7), -(41 % 9), true},
      {"random below a variable of 0", kValueVariableBit | kValueRandomBit | Num(5), 0, false},
      {"random below INT_MIN", kValueVariableBit | kValueRandomBit | Num(6), -41, true},
  };
  for (const Case& c : cases) {
    RuntimeRandom r;
    r.SetState(1);
    EXPECT_EQ(v.EvalOperand(c.operand, &r), c.want) << c.what;
    // The generator yields 41 and then 18467 from start value 1, so the next number shows whether
    // one was used up. A bound of 1 draws although the result can only be 0; a bound of 0 does not
    // draw.
    EXPECT_EQ(r.Next(), c.draws ? 18467 : 41) << c.what;
  }
}

TEST(VariableSetTest, SettersIgnoreIndicesOutsideAndWrap) {
  CVariableSet v;
  // Valid numbers are 0 to 2047, which makes 2048 the first one outside in the calls below.
  EXPECT_EQ(v.m_count, 2048);
  v.Set(-1, 5);
  v.Set(2048, 5);
  v.Increment(-1);
  v.Decrement(2048);
  EXPECT_EQ(v.Get(-1), 0);
  EXPECT_EQ(v.Get(2048), 0);
  v.Set(0, INT_MAX);
  v.Increment(0);
  EXPECT_EQ(v.Get(0), INT_MIN);
  v.Decrement(0);
  EXPECT_EQ(v.Get(0), INT_MAX);

  CVariableSet f(8);
  // The arguments are first, count and value. Five values from -3 cover -3 to 1, of which 0 and 1
  // exist.
  f.Fill(-3, 5, 9);
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{9, 9, 0, 0, 0, 0, 0, 0}));
  // 6 + INT_MAX does not fit in 32 bits, so the end must not be computed that way; the fill stops
  // at the last value instead.
  f.Fill(6, INT_MAX, 4);
  // Reaches from INT_MIN to -2 and so touches nothing. A wrong end would show as ones in the list.
  f.Fill(INT_MIN, INT_MAX, 1);
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{9, 9, 0, 0, 0, 0, 4, 4}));
  for (int i = 0; i < 8; ++i) f.Set(i, i);
  // From 0 to 1, four values: the old 0, 1, 2, 3 land in 1 to 4. The move two lines on goes
  // downward, so both directions of overlap are covered.
  f.MoveRange(0, 1, 4);
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{0, 0, 1, 2, 3, 5, 6, 7}));
  f.MoveRange(2, 1, 3);
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{0, 1, 2, 3, 3, 5, 6, 7}));
  f.MoveRange(6, 0, 3);  // source end outside: nothing
  f.MoveRange(-1, 0, 2);
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{0, 1, 2, 3, 3, 5, 6, 7}));
  // Shrinking keeps the values that still fit. A refused size, negative or above the maximum,
  // leaves the set as it is.
  ASSERT_TRUE(f.Resize(3));
  EXPECT_EQ(f.m_values, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(f.Resize(-1));
  EXPECT_FALSE(f.Resize(kMaxStoreElements + 1));
  EXPECT_EQ(f.m_count, 3);
}

TEST(VariableSetTest, RangeRecordsInPlace) {
  CVariableSet v(8);
  for (int i = 0; i < 8; ++i) v.Set(i, 0x10 + i);
  // A record of 4 values, all -1; values 2..3 go to positions 1..2.
  const Bytes record = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  MemoryStoreFile f(record);
  // The arguments are first, last and the position in the record, counted in values. Position 1
  // starts at byte 4 + 1 x 4 = 8, and the -1 values on either side must remain.
  ASSERT_TRUE(v.SaveRangeAt(f, 2, 3, 1));
  EXPECT_EQ(f.bytes(), (Bytes{4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0, 0, 0, 0x13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Past the record's own count only what fits is written.
  f.Seek(0);
  // The record has room for positions 0 to 3, so of eight values only variable 0 is written, to
  // bytes 16 to 19. Its count and size do not change.
  ASSERT_TRUE(v.SaveRangeAt(f, 0, 7, 3));
  EXPECT_EQ(f.bytes().size(), record.size());
  EXPECT_EQ(Bytes(f.bytes().begin() + 16, f.bytes().end()), (Bytes{0x10, 0, 0, 0}));
  // A negative position is refused and changes nothing.
  Bytes before = f.bytes();
  f.Seek(0);
  EXPECT_FALSE(v.SaveRangeAt(f, 0, 7, -1));
  EXPECT_EQ(f.bytes(), before);
  CVariableSet w(8);
  f.Seek(0);
  EXPECT_FALSE(w.LoadRangeAt(f, 0, 7, -2));
  f.Seek(0);
  // The first variable is limited before the positions are assigned: position 2 goes to variable 0
  // and position 3 to variable 1. The record now holds -1, 0x12, 0x13, 0x10.
  ASSERT_TRUE(w.LoadRangeAt(f, -5, 1, 2));  // first limited to 0
  EXPECT_EQ(w.Get(0), 0x13);
  EXPECT_EQ(w.Get(1), 0x10);
  // Whole saves.
  MemoryStoreFile all;
  ASSERT_TRUE(v.Save(all));
  // Eight values of four bytes; a whole save has no count in front, unlike a range record.
  EXPECT_EQ(all.bytes().size(), 32u);
  CVariableSet back(8);
  all.Seek(0);
  ASSERT_TRUE(back.Load(all));
  EXPECT_EQ(back.m_values, v.m_values);
  EXPECT_FALSE(back.Load(all)) << "nothing left to read";
}

TEST(FlagSetTest, BitsAndRanges) {
  CFlagSet f;
  EXPECT_EQ(f.m_bitCount, 2048);
  EXPECT_EQ(f.m_byteCount, 256);
  EXPECT_TRUE(f.SetBit(5, 2));
  EXPECT_TRUE(f.TestBit(5));
  EXPECT_TRUE(f.SetBit(5, 2));
  EXPECT_FALSE(f.TestBit(5));
  EXPECT_TRUE(f.SetBit(5, 1));
  // Mode 7 changes nothing but still succeeds, because the return value speaks for the flag number
  // and not for the mode.
  EXPECT_TRUE(f.SetBit(5, 7));
  EXPECT_TRUE(f.TestBit(5));
  EXPECT_TRUE(f.SetBit(5, 0));
  EXPECT_FALSE(f.TestBit(5));
  for (int32_t bad : {-1, 2048, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(f.SetBit(bad, 1)) << bad;
    EXPECT_FALSE(f.TestBit(bad)) << bad;
  }
  // An empty range is a success that sets nothing.
  EXPECT_TRUE(f.SetRange(10, 5, 1));
  // Flags are set one by one up to the first number outside: 2046 and 2047 are done before 2048
  // makes the call fail.
  EXPECT_FALSE(f.SetRange(2046, 2049, 1));
  EXPECT_TRUE(f.TestBit(2046));
  EXPECT_TRUE(f.TestBit(2047));
  EXPECT_FALSE(f.SetRange(-2, 1, 1));
  EXPECT_FALSE(f.TestBit(0)) << "stops at the first index outside";

  CFlagSet m;
  m.SetBit(0, 1);
  m.SetBit(2, 1);
  // Flags 0 to 3 are 1, 0, 1, 0 and go to 1 to 4; flag 0 keeps its value. That leaves 0, 1 and 3
  // set.
  m.MoveRange(0, 1, 4);
  EXPECT_EQ(m.m_bits[0], 0x0B) << "flags 0, 1, 3: shifted up without smearing";
  // Flags 1 to 3 are 1, 0, 1 and go to 0 to 2, while flag 3 stays set: 0x01 + 0x04 + 0x08 = 0x0D.
  m.MoveRange(1, 0, 3);
  EXPECT_EQ(m.m_bits[0], 0x0D);
  m.MoveRange(2045, 0, 4);  // source end outside
  m.MoveRange(0, -1, 2);
  EXPECT_EQ(m.m_bits[0], 0x0D);

  for (int i = 0; i < 16; ++i) m.SetBit(i, 1);
  // Ten flags need two bytes. Flag 10 lies in the second one but now counts as outside.
  ASSERT_TRUE(m.Resize(10));
  EXPECT_EQ(m.m_byteCount, 2);
  EXPECT_EQ(m.m_bits.size(), 2u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(m.TestBit(i));
  EXPECT_FALSE(m.TestBit(10));
  EXPECT_FALSE(m.Resize(-1));
  EXPECT_EQ(m.m_bitCount, 10);
}

TEST(FlagSetTest, ConditionMasks) {
  CFlagSet f;
  f.SetBit(0, 1);
  f.SetBit(2, 1);  // byte 0 = 0x05
  f.SetBit(9, 1);  // byte 1 = 0x02
  // A record is the first flag byte and the number of mask bytes, both 16 bits with the low byte
  // first, then the mask bytes. 0xFF in place of a further record ends the mask.
  const Bytes both_set = {0, 0, 1, 0, 0x05, 0xFF};
  const Bytes one_set = {0, 0, 2, 0, 0x01, 0x01, 0xFF};  // flag 0 set, flag 8 clear
  const Bytes none_set = {1, 0, 1, 0, 0x01, 0xFF};       // flag 8 clear
  const Bytes two_records = {0, 0, 1, 0, 0x04, 1, 0, 1, 0, 0x02, 0xFF};
  const Bytes beyond = {0x2C, 0x01, 1, 0, 0xFF, 0xFF};    // byte 300 of a 256-byte set
  const Bytes cut = {0, 0, 9, 0, 0x05};                   // count past the mask, no end
  const Bytes cut_header = {0, 0, 9};
  const Bytes empty = {0xFF};
  struct Case {
    const char* what;
    const Bytes* mask;
    bool want[4];
  };
  // The four answers are for modes 0 to 3: all masked flags set, none set, some set, some clear.
  // With an empty mask the first two hold and the last two do not.
  const Case cases[] = {
      {"empty", &empty, {true, true, false, false}},
      {"all masked set", &both_set, {true, false, true, false}},
      {"some masked set", &one_set, {false, false, true, true}},
      {"none masked set", &none_set, {false, true, false, true}},
      {"two records", &two_records, {true, false, true, false}},
      {"bytes past the set read clear", &beyond, {false, true, false, true}},
      {"a mask cut short is read as far as it goes", &cut, {true, false, true, false}},
      {"a cut record header ends the mask", &cut_header, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    // Each case replaces mask 3, so nothing of the former one may remain.
    f.SetMask(3, c.mask->data(), c.mask->size());
    for (uint32_t mode = 0; mode < 4; ++mode) EXPECT_EQ(f.TestMask(3, mode), c.want[mode]) << c.what << " mode " << mode;
    EXPECT_EQ(f.TestMask(3, 9), c.want[2]) << c.what << ": a mode above 3 acts as 2";
  }
  // A mask not yet defined fails even in mode 0, where a defined empty one holds.
  EXPECT_FALSE(f.TestMask(4, 0)) << "unset";
  EXPECT_FALSE(f.TestMask(100, 0));
  EXPECT_FALSE(f.TestMask(-1, 0));
  f.SetMask(100, empty.data(), 1);
  f.SetMask(-1, empty.data(), 1);
  EXPECT_FALSE(f.TestMask(100, 0));
}

TEST(FlagSetTest, RangeRecordsMatchHandMadeBytes) {
  CFlagSet f;
  for (int i : {3, 4, 6, 12}) f.SetBit(i, 1);
  MemoryStoreFile out;
  ASSERT_TRUE(f.SaveRange(out, 3, 12));
  // Ten flags, 3 to 12, are packed from bit 0 on. Flags 3, 4 and 6 become bits 0, 1 and 3, which
  // is 0x0B; flag 12 becomes bit 9, which is 0x02 in the second byte.
  EXPECT_EQ(out.bytes(), (Bytes{10, 0, 0, 0, 0x0B, 0x02}));
  MemoryStoreFile limited;
  ASSERT_TRUE(f.SaveRange(limited, 2040, 5000));  // last limited to 2047
  EXPECT_EQ(limited.bytes(), (Bytes{8, 0, 0, 0, 0}));
  MemoryStoreFile reversed;
  ASSERT_TRUE(f.SaveRange(reversed, 9, 2));
  EXPECT_EQ(reversed.bytes(), (Bytes{0, 0, 0, 0}));

  // A stored count of 3 read into 10..20: 10-12 from the record, 13-20 cleared.
  CFlagSet g;
  g.SetRange(10, 25, 1);
  MemoryStoreFile in(Bytes{3, 0, 0, 0, 0x05});
  ASSERT_TRUE(g.LoadRange(in, 10, 20));
  EXPECT_TRUE(g.TestBit(10));
  EXPECT_FALSE(g.TestBit(11));
  EXPECT_TRUE(g.TestBit(12));
  for (int i = 13; i <= 20; ++i) EXPECT_FALSE(g.TestBit(i)) << i;
  EXPECT_TRUE(g.TestBit(21));
  // A record that cannot be read changes nothing.
  MemoryStoreFile cut(Bytes{9, 0, 0, 0, 0xFF});
  EXPECT_FALSE(g.LoadRange(cut, 30, 40));
  EXPECT_FALSE(g.TestBit(30));
  // Negative indices are ignored: only flags 0..3 take bits 5..8.
  CFlagSet h;
  // Bit 8 is the one bit set. Counted from -5 it belongs to flag 3, so the bits for negative
  // numbers must be skipped and not shifted onto flag 0.
  MemoryStoreFile neg(Bytes{9, 0, 0, 0, 0x00, 0x01});
  ASSERT_TRUE(h.LoadRange(neg, -5, 3));
  EXPECT_TRUE(h.TestBit(3));
  EXPECT_EQ(h.m_bits[0], 0x08);
}

TEST(FlagSetTest, RangeRecordsInPlaceKeepNeighbouringBits) {
  CFlagSet f;  // all clear
  f.SetBit(1, 1);
  struct Case {
    const char* what;
    int32_t first, last, position;
    Bytes want;
  };
  const Bytes record = {20, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  // Only flag 1 is set, so each write puts zeros with a single one into a record full of ones. In
  // the first case bits 6 to 9 become 0, 1, 0, 0, giving 0xBF and 0xFC. In the third the count of
  // 20 leaves room for bits 18 and 19 alone.
  const Case cases[] = {
      {"bits 6..9 from flags 0..3", 0, 3, 6, {20, 0, 0, 0, 0xBF, 0xFC, 0xFF}},
      {"within the first byte", 0, 2, 1, {20, 0, 0, 0, 0xF5, 0xFF, 0xFF}},
      {"cut at the record's count", 0, 7, 18, {20, 0, 0, 0, 0xFF, 0xFF, 0xFB}},
      {"position past the count writes nothing", 0, 7, 20, record},
      {"a negative position is refused", 0, 7, -3, record},
      {"first after last", 5, 2, 0, record},
  };
  for (const Case& c : cases) {
    MemoryStoreFile file(record);
    bool ok = f.SaveRangeAt(file, c.first, c.last, c.position);
    // Writing nothing still succeeds; a negative position is the one refusal.
    EXPECT_EQ(ok, c.position >= 0) << c.what;
    EXPECT_EQ(file.bytes(), c.want) << c.what;
  }
  CFlagSet g;
  MemoryStoreFile file(Bytes{16, 0, 0, 0, 0xA5, 0x0F});
  ASSERT_TRUE(g.LoadRangeAt(file, 100, 107, 4));
  // Bits 4 to 11 of the record: the high half of 0xA5, lowest bit first, then the low half of
  // 0x0F.
  const bool want[8] = {false, true, false, true, true, true, true, true};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.TestBit(100 + i), want[i]) << i;
  file.Seek(0);
  EXPECT_FALSE(g.LoadRangeAt(file, 0, 7, -1));
  file.Seek(0);
  // Loading from a position at the count fails, whereas saving past the count succeeds without
  // writing.
  EXPECT_FALSE(g.LoadRangeAt(file, 0, 7, 16)) << "nothing left in the record";
  file.Seek(0);
  ASSERT_TRUE(g.LoadRangeAt(file, 2040, 2100, 0));  // last limited to 2047
  EXPECT_TRUE(g.TestBit(2040));
  EXPECT_FALSE(g.TestBit(2041));
}

TEST(FlagSetTest, WholeSaves) {
  CFlagSet f(20);
  f.SetBit(19, 1);
  MemoryStoreFile file;
  ASSERT_TRUE(f.Save(file));
  // Twenty flags take three bytes and no count. Flag 19 is bit 3 of the third byte.
  EXPECT_EQ(file.bytes(), (Bytes{0, 0, 0x08}));
  CFlagSet g(20);
  file.Seek(0);
  ASSERT_TRUE(g.Load(file));
  EXPECT_TRUE(g.TestBit(19));
  EXPECT_FALSE(g.Load(file));
}

TEST(ReadMessageFlagsTest, GrowsOnDemandWithinItsLimit) {
  CReadMessageFlags r;
  EXPECT_EQ(r.m_byteSize, 256u);
  EXPECT_EQ(r.m_bitSize, 2048u);
  r.Set(7, true);
  EXPECT_EQ(r.Test(7), 1u);
  r.Set(7, false);
  EXPECT_EQ(r.Test(7), 0u);
  // 5000 is past the 2048 bits present, so the store grows before the mark is set. It gains 5024
  // bytes, which is 157 x 32, and bits that were not set read as 0.
  r.Set(5000, true);
  EXPECT_EQ(r.m_byteSize, 256u + 5024u) << "grows by the number rounded down to 32";
  EXPECT_EQ(r.Test(5000), 1u);
  EXPECT_EQ(r.Test(4999), 0u);
  // Testing a number beyond the store gives 0 and does not make it grow.
  EXPECT_EQ(r.Test(0xFFFFFFFFu), 0u);
  r.Set(0xFFFFFFFFu, true);  // a negative number from the script
  r.Set(CReadMessageFlags::kMaxBits, true);
  EXPECT_EQ(r.m_byteSize, 256u + 5024u) << "numbers past the limit are ignored";
  // The highest number accepted; kMaxBits itself was ignored above.
  r.Set(CReadMessageFlags::kMaxBits - 1, true);
  EXPECT_EQ(r.Test(CReadMessageFlags::kMaxBits - 1), 1u);
  // Testing stays possible after the memory is released and answers 0.
  r.Free();
  EXPECT_EQ(r.Test(7), 0u);
}

}  // namespace
}  // namespace engine
