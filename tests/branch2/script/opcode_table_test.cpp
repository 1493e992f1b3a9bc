// MASTOV's opcode table against the interpreter's list of codes: KOLVEN's
// handlers where the codes are shared or MASTOV's own are KOLVEN's, the
// ignored codes ending their waits, nothing elsewhere.
#include "branch2/script/opcode_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

// Checks MASTOV's opcode table entry by entry against four lists of codes, then runs the ignored
// codes in a script. Codes turns inclusive ranges into the lists, so {4, 10} gives seven codes.
// Two lists must have KOLVEN's handlers, one must have IgnoredCommand and the last must have
// handlers that differ from KOLVEN's. Together they hold 90 + 33 + 28 + 29 = 180 codes, and the
// table must be empty for the other 76 values. A code added to the table therefore has to enter
// exactly one list and change the count.
std::vector<int> Codes(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (const auto& [first, last] : ranges)
    for (int op = first; op <= last; ++op) out.push_back(op);
  return out;
}

const std::vector<int> kShared = Codes(
    {{4, 10},    {19, 19},   {21, 21},   {23, 24},   {26, 28},   {32, 33},   {37, 37},   {39, 41},
     {43, 44},   {48, 54},   {59, 60},   {64, 73},   {76, 76},   {80, 83},   {86, 86},
     {88, 95},   {98, 98},   {105, 105}, {118, 119}, {125, 126}, {128, 130}, {133, 134}, {136, 140},
     {142, 142}, {160, 160}, {163, 163}, {165, 165}, {167, 167}, {173, 174}, {179, 179}, {214, 215},
     {218, 218}, {229, 230}, {239, 239}, {243, 245}, {248, 248}, {255, 255}});
const std::vector<int> kKolvensOwn = Codes({{1, 3},     {16, 18},   {20, 20},   {22, 22},   {42, 42},
                                            {45, 46},   {56, 57},   {74, 74},   {87, 87},   {97, 97},
                                            {101, 101}, {111, 111}, {116, 117}, {122, 124}, {127, 127},
                                            {131, 132}, {159, 159}, {164, 164}, {175, 175}, {180, 180},
                                            {189, 189}, {240, 240}, {247, 247}});
const std::vector<int> kIgnored = Codes({{34, 36},   {100, 100}, {102, 104}, {135, 135}, {161, 162},
                                         {176, 177}, {188, 188}, {191, 191}, {208, 212}, {224, 228},
                                         {231, 232}, {242, 242}, {253, 253}});
// The interpreter's own, MASTOV's graphics, sound and window commands and its thumbnail image.
const std::vector<int> kInterpreters = {0,   55,  58,  75,  84,  85,  96,  99,  141, 241, 250, 251,
                                        252, 112, 113, 114, 115, 120, 121, 144, 145, 146, 190, 38,
                                        166, 249, 234, 235, 233};

TEST(MastovOpcodeTableTest, The180CodesAndTheirHandlers) {
  const engine::OpcodeTable& t = MastovOpcodeTable();
  const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
  EXPECT_EQ(t.Count(), 180);
  std::set<int> listed;
  // The set refuses a second insertion, which catches a code in two lists; it also serves the
  // final loop as the record of what is bound.
  for (const std::vector<int>* list : {&kShared, &kKolvensOwn, &kIgnored, &kInterpreters})
    for (int op : *list) EXPECT_TRUE(listed.insert(op).second) << op << " listed twice";
  for (const std::vector<int>* list : {&kShared, &kKolvensOwn}) {
    for (int op : *list) {
      SCOPED_TRACE(op);
      // Without this check, two empty entries would compare as equal handlers.
      ASSERT_NE(t[static_cast<uint8_t>(op)].handler, nullptr);
      EXPECT_EQ(t[static_cast<uint8_t>(op)].handler, kolven[static_cast<uint8_t>(op)].handler);
      // Op 116 is bound to report a missing file as a failed load.
      EXPECT_EQ(t[static_cast<uint8_t>(op)].arg, op == 116 ? 1 : kolven[static_cast<uint8_t>(op)].arg);
    }
  }
  for (int op : kIgnored) EXPECT_EQ(t[static_cast<uint8_t>(op)].handler, &IgnoredCommand) << op;
  for (int op : kInterpreters) {
    // An empty entry would also differ from KOLVEN's handler, so it has to be ruled out first.
    ASSERT_NE(t[static_cast<uint8_t>(op)].handler, nullptr) << op;
    EXPECT_NE(t[static_cast<uint8_t>(op)].handler, kolven[static_cast<uint8_t>(op)].handler) << op;
  }
  for (int op = 0; op < 256; ++op)
    if (!listed.count(op)) EXPECT_EQ(t[static_cast<uint8_t>(op)].handler, nullptr) << op;
}

class IgnoredRunTest : public MastovScriptFixture {};

TEST_F(IgnoredRunTest, IgnoredCodesEndTheirWaitsAndTheirOperandsAreSkipped) {
  ScenarioWriter w;
  // The operands are arbitrary. The handler does not read them, and the instruction's length
  // carries the pc to the next opcode.
  for (int op : kIgnored) w.Op(static_cast<uint8_t>(op), Operands().U8(0xFF).Val(1).Name("NAME"));
  w.Op(65, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w);
  const int calls = RunToEnd(*s);
  // One idle call for each of the 28 ignored codes, one for op 65 and one for op 0 make 30; a code
  // that kept waiting would raise the number.
  EXPECT_EQ(calls, static_cast<int>(kIgnored.size() + 2));
  EXPECT_EQ(s->m_variables->Get(1), 1);
  EXPECT_EQ(s->m_stopped, 0u);
}

}  // namespace
}  // namespace branch2::testing
