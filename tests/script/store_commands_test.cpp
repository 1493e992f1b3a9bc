// The flag and variable commands, one row each: a tiny scenario from the
// scenario writer run through idle calls, then the flags and variables.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/random.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Variable 99 tells which way a jump went: 1 on, 2 at the label.
constexpr int32_t kWay = 99;
// Both differ from 0, the value of an unset variable, so a script that ends before reaching either
// assignment passes neither check.
constexpr int32_t kFellThrough = 1, kJumped = 2;

// One table entry. The test builds the scenario from code, starts it, runs setup on the new
// context, lets the script end and then calls check.
struct Row {
  const char* what;
  // Writes the row's instructions; `label` is bound to the jump target.
  std::function<void(ScenarioWriter&, int label)> code;
  // Runs after the context exists and before its first idle call, so it sets the state the
  // instructions will meet.
  std::function<void(CScriptContext&)> setup;
  std::function<void(CScriptContext&)> check;
};

// For rows that need nothing but the cleared flags and zero variables of a new context.
auto NoSetup = [](CScriptContext&) {};

// Expects flags `on` set and the flags of `off` clear.
std::function<void(CScriptContext&)> Flags(std::vector<int32_t> on, std::vector<int32_t> off) {
  // The lists are captured by value because the returned function runs long after the parameters
  // are gone.
  return [on, off](CScriptContext& s) {
    for (int32_t f : on) EXPECT_TRUE(s.m_flags->TestBit(f)) << "flag " << f;
    for (int32_t f : off) EXPECT_FALSE(s.m_flags->TestBit(f)) << "flag " << f;
  };
}
std::function<void(CScriptContext&)> Var(int32_t index, int32_t value) {
  return [index, value](CScriptContext& s) { EXPECT_EQ(s.m_variables->Get(index), value) << "variable " << index; };
}
std::function<void(CScriptContext&)> Way(int32_t way) { return Var(kWay, way); }
// Uses mode 1, which sets the flag whatever it was before.
std::function<void(CScriptContext&)> SetFlags(std::vector<int32_t> on) {
  return [on](CScriptContext& s) {
    for (int32_t f : on) s.m_flags->SetBit(f, 1);
  };
}
std::function<void(CScriptContext&)> SetVars(std::vector<std::pair<int32_t, int32_t>> values) {
  return [values](CScriptContext& s) {
    for (auto [i, v] : values) s.m_variables->Set(i, v);
  };
}
// A calculation of opcode 68 into variable 1: pairs, then the terminator.
Operands Calc(std::vector<std::pair<uint8_t, uint32_t>> pairs, uint8_t terminator = 0xFF) {
  // Variable number first, then an operation byte and a 32-bit operand per pair. The rows show the
  // operations: 0 adds, 1 subtracts, 2 multiplies, 3 divides, 4 takes the remainder. The first
  // pair is applied to 0, and products bind tighter than sums: 2, +3, x4 gives 2 + 12 = 14.
  Operands o;
  o.U16(1);
  for (auto [op, value] : pairs) o.U8(op).Raw32(value);
  return o.U8(terminator);
}
// N encodes a number and V a variable's index in the same 32-bit operand form, so both fit any
// pair of Calc.
uint32_t N(int32_t v) { return fixtures::ValueNumber(v); }
uint32_t V(int32_t i) { return fixtures::ValueVariable(i); }
// A mask record: first flag byte, the mask bytes; then the end byte.
Operands Mask(uint8_t k, uint16_t first_byte, Bytes bits) {
  Operands o;
  // Bit n of mask byte b stands for flag (first_byte + b) x 8 + n. Mask(3, 0, {0x06}) thus selects
  // flags 1 and 2 as mask 3, and Mask(4, 1, {0x81}) selects flags 8 and 15 as mask 4.
  o.U8(k).U16(first_byte).U16(static_cast<uint32_t>(bits.size())).Raw(bits).U8(0xFF);
  return o;
}

class StoreCommandsTest : public ScriptFixture {};

TEST_F(StoreCommandsTest, EveryFlagAndVariableCommand) {
  const Row rows[] = {
      // --- Flags ---
      {"48: the highest flag number", [](ScenarioWriter& w, int) { w.Op(48, Operands().U16(100)); }, SetFlags({5, 2000}),
       [](CScriptContext& s) {
         // The operand is the highest number, not the count: 100 leaves flags 0 to 100, which is
         // 101 bits.
         EXPECT_EQ(s.m_flags->m_bitCount, 101);
         EXPECT_TRUE(s.m_flags->TestBit(5)) << "kept";
         EXPECT_FALSE(s.m_flags->TestBit(2000)) << "gone with the smaller set";
       }},
      {"48: grows", [](ScenarioWriter& w, int) { w.Op(48, Operands().U16(4999)).Op(49, Operands().U16(4999).U8(1)); },
       NoSetup, Flags({4999}, {})},
      {"49: set, clear, toggle, another mode",
       [](ScenarioWriter& w, int) {
         // Flag 1 is set, 2 cleared, 3 toggled on and 4 toggled off. Mode 3 leaves flag 5 as setup
         // made it. Flag 60000 lies outside the 5000 flags and is ignored without stopping the
         // script.
         w.Op(49, Operands().U16(1).U8(1))
             .Op(49, Operands().U16(2).U8(0))
             .Op(49, Operands().U16(3).U8(2))
             .Op(49, Operands().U16(4).U8(2))
             .Op(49, Operands().U16(5).U8(3))
             .Op(49, Operands().U16(60000).U8(1));
       },
       SetFlags({2, 4, 5}), Flags({1, 3, 5}, {2, 4})},
      {"50: a range", [](ScenarioWriter& w, int) { w.Op(50, Operands().U16(10).U16(20).U8(1)); }, NoSetup,
       Flags({10, 15, 20}, {9, 21})},
      {"50: first after last", [](ScenarioWriter& w, int) { w.Op(50, Operands().U16(20).U16(10).U8(1)); }, NoSetup,
       Flags({}, {10, 15, 20})},
      {"50: toggled", [](ScenarioWriter& w, int) { w.Op(50, Operands().U16(0).U16(3).U8(2)); }, SetFlags({1, 2}),
       Flags({0, 3}, {1, 2})},
      {"51: jumps on a set flag", [](ScenarioWriter& w, int l) { w.Op(51, Operands().U16(7).Label(l)); },
       SetFlags({7}), Way(kJumped)},
      {"51: not on a clear one", [](ScenarioWriter& w, int l) { w.Op(51, Operands().U16(7).Label(l)); }, NoSetup,
       Way(kFellThrough)},
      {"59: jumps on a clear flag", [](ScenarioWriter& w, int l) { w.Op(59, Operands().U16(7).Label(l)); }, NoSetup,
       Way(kJumped)},
      {"59: not on a set one", [](ScenarioWriter& w, int l) { w.Op(59, Operands().U16(7).Label(l)); }, SetFlags({7}),
       Way(kFellThrough)},
      {"52: move, overlapping", [](ScenarioWriter& w, int) { w.Op(52, Operands().U16(0).U16(1).U16(4)); },
       SetFlags({0, 2}), Flags({1, 3}, {2, 4})},
      {"53 and 54: all masked flags set", [](ScenarioWriter& w, int l) {
         // 0x06 selects flags 1 and 2. Setup sets both here, so the jump is taken; the next row
         // sets flag 1 alone and goes on.
         w.Op(53, Mask(3, 0, {0x06})).Op(54, Operands().U8(3).Label(l));
       },
       SetFlags({1, 2}), Way(kJumped)},
      {"53 and 54: one masked flag clear", [](ScenarioWriter& w, int l) {
         w.Op(53, Mask(3, 0, {0x06})).Op(54, Operands().U8(3).Label(l));
       },
       SetFlags({1}), Way(kFellThrough)},
      {"54: a mask never defined", [](ScenarioWriter& w, int l) { w.Op(54, Operands().U8(9).Label(l)); }, NoSetup,
       Way(kFellThrough)},
      {"53 with a two-byte length and 60 mode 2 (some set)", [](ScenarioWriter& w, int l) {
         // With 130 mask bytes the operands come to 136 bytes: 1 for the number, 2 and 2 for the
         // header, 130 for the mask and 1 for the end. Only the first mask byte selects flags, 8
         // and 15, and flag 8 being set is enough for mode 2.
         Bytes bits(130, 0);
         bits[0] = 0x81;
         w.Op(53, Mask(4, 1, bits), fixtures::LengthForm::kLong).Op(60, Operands().U8(4).U8(2).Label(l));
       },
       SetFlags({8}), Way(kJumped)},
      {"60 mode 1: every masked flag clear", [](ScenarioWriter& w, int l) {
         // Flag 8 is set, so "every masked flag clear" fails although flag 15 is clear.
         w.Op(53, Mask(4, 1, {0x81})).Op(60, Operands().U8(4).U8(1).Label(l));
       },
       SetFlags({8}), Way(kFellThrough)},
      {"60 mode 3: some masked flag clear", [](ScenarioWriter& w, int l) {
         // The same mask and flags as in the row before, but here the clear flag 15 is enough for
         // the jump.
         w.Op(53, Mask(4, 1, {0x81})).Op(60, Operands().U8(4).U8(3).Label(l));
       },
       SetFlags({8}), Way(kJumped)},
      {"60 mode 0 on an empty mask", [](ScenarioWriter& w, int l) {
         // The end byte follows the mask number directly, so no flag is selected and "all set"
         // holds with nothing to contradict it. This differs from a mask never defined, which does
         // not hold.
         w.Op(53, Operands().U8(5).U8(0xFF)).Op(60, Operands().U8(5).U8(0).Label(l));
       },
       NoSetup, Way(kJumped)},
      // --- Variables ---
      {"64: the highest variable number", [](ScenarioWriter& w, int) { w.Op(64, Operands().U16(10)); },
       SetVars({{3, 8}, {20, 1}}),
       [](CScriptContext& s) {
         // As with the flags, 10 is the highest number and 11 values remain. The closing
         // assignment to variable 99 then falls outside the set and is ignored, so this row cannot
         // check the way.
         EXPECT_EQ(s.m_variables->m_count, 11);
         EXPECT_EQ(s.m_variables->Get(3), 8);
         EXPECT_EQ(s.m_variables->Get(20), 0);
       }},
      {"65: a number, a negative number, another variable",
       [](ScenarioWriter& w, int) {
         // The third instruction names variable 4 as its source, so its value at run time, -99, is
         // copied.
         w.Op(65, Operands().U16(1).Val(12345)).Op(65, Operands().U16(2).Val(-7)).Op(65, Operands().U16(3).Var(4));
       },
       SetVars({{4, -99}}),
       [](CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(1), 12345);
         EXPECT_EQ(s.m_variables->Get(2), -7);
         EXPECT_EQ(s.m_variables->Get(3), -99);
       }},
      {"65: a random number below 100 (start value 1: 41)", [](ScenarioWriter& w, int) {
         // The first number drawn from start value 1 is 41, and 41 mod 100 stays 41.
         w.Op(65, Operands().U16(1).Random(100));
       },
       NoSetup, Var(1, 41)},
      {"66 and 67, wrapping", [](ScenarioWriter& w, int) {
         // 66 adds one and 67 subtracts one. Both wrap in 32 bits: INT_MAX becomes INT_MIN and the
         // reverse.
         w.Op(66, Operands().U16(1)).Op(67, Operands().U16(2)).Op(66, Operands().U16(3));
       },
       SetVars({{1, INT_MAX}, {2, INT_MIN}, {3, 5}}),
       [](CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(1), INT_MIN);
         EXPECT_EQ(s.m_variables->Get(2), INT_MAX);
         EXPECT_EQ(s.m_variables->Get(3), 6);
       }},
      {"68: 2 + 3 x 4 = 14", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, N(2)}, {0, N(3)}, {2, N(4)}})); },
       NoSetup, Var(1, 14)},
      {"68: 2 x 3 + 4 = 10", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, N(2)}, {2, N(3)}, {0, N(4)}})); },
       NoSetup, Var(1, 10)},
      {"68: 7 / 0 - 1 = -1", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, N(7)}, {3, N(0)}, {1, N(1)}})); },
       NoSetup, Var(1, -1)},
      {"68: only the terminator", [](ScenarioWriter& w, int) { w.Op(68, Calc({})); }, SetVars({{1, 5}}), Var(1, 0)},
      {"68: remainder by 0", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, N(7)}, {4, N(0)}})); }, NoSetup,
       Var(1, 0)},
      {"68: 17 mod 5 - 3", [](ScenarioWriter& w, int) {
         // The remainder is taken before the subtraction: 17 mod 5 = 2, and 2 - 3 = -1.
         w.Op(68, Calc({{0, N(17)}, {4, N(5)}, {1, N(3)}}));
       },
       NoSetup, Var(1, -1)},
      {"68: -2147483648 / -1", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, V(5)}, {3, N(-1)}})); },
       SetVars({{5, INT_MIN}}), Var(1, INT_MIN)},
      {"68: -2147483648 mod -1", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, V(5)}, {4, N(-1)}})); },
       SetVars({{5, INT_MIN}}), Var(1, 0)},
      {"68: -2147483648 x -1, then + 0", [](ScenarioWriter& w, int) {
         // The true product, 2147483648, does not fit and wraps back to INT_MIN. Adding 0 makes
         // the finished product pass through the sum as well.
         w.Op(68, Calc({{0, V(5)}, {2, N(-1)}, {0, N(0)}}));
       },
       SetVars({{5, INT_MIN}}), Var(1, INT_MIN)},
      {"68: overflow of a sum", [](ScenarioWriter& w, int) { w.Op(68, Calc({{0, V(5)}, {0, N(1)}, {0, N(0)}})); },
       SetVars({{5, INT_MAX}}), Var(1, INT_MIN)},
      {"68: overflow of a product", [](ScenarioWriter& w, int) {
         // 0x7FFFFFFF x 2 is 0xFFFFFFFE, which reads as -2.
         w.Op(68, Calc({{0, V(5)}, {2, N(2)}}));
       },
       SetVars({{5, 0x7FFFFFFF}}), Var(1, -2)},
      {"68: a terminator whose low bits read as additive", [](ScenarioWriter& w, int) {
         // 0x10 must end the calculation like 0xFF does, and the open product 2 x 3 must still
         // reach the result.
         w.Op(68, Calc({{0, N(2)}, {2, N(3)}}, 0x10));
       },
       NoSetup, Var(1, 6)},
      {"69: fill", [](ScenarioWriter& w, int) { w.Op(69, Operands().U16(3).U16(6).Val(9)); }, SetVars({{7, 1}}),
       [](CScriptContext& s) {
         // Both ends of the range are filled; the neighbours 2 and 7 show that nothing beyond them
         // is.
         for (int i = 3; i <= 6; ++i) EXPECT_EQ(s.m_variables->Get(i), 9);
         EXPECT_EQ(s.m_variables->Get(2), 0);
         EXPECT_EQ(s.m_variables->Get(7), 1);
       }},
      {"69: a random fill draws for each variable, after one dropped", [](ScenarioWriter& w, int) {
         w.Op(69, Operands().U16(3).U16(5).Random(100));
       },
       NoSetup,
       [](CScriptContext& s) {
         // Repeats the script's draws with a second generator from the same start value. One draw
         // is thrown away first, then one is taken per variable in ascending order; any other
         // number or order of draws would give different values.
         RuntimeRandom r;
         r.SetState(1);
         RandomBelow(100, r);
         for (int i = 3; i <= 5; ++i) EXPECT_EQ(s.m_variables->Get(i), RandomBelow(100, r)) << i;
       }},
      {"69: last before first", [](ScenarioWriter& w, int) { w.Op(69, Operands().U16(6).U16(3).Val(9)); }, NoSetup,
       Var(4, 0)},
      {"70: move, overlapping", [](ScenarioWriter& w, int) { w.Op(70, Operands().U16(1).U16(2).U16(3)); },
       SetVars({{1, 10}, {2, 20}, {3, 30}}),
       [](CScriptContext& s) {
         // Three values move from 1 to 2. Copying upward in place would spread the 10 over all
         // three targets; the expected 10, 20, 30 require the old values to survive.
         EXPECT_EQ(s.m_variables->Get(2), 10);
         EXPECT_EQ(s.m_variables->Get(3), 20);
         EXPECT_EQ(s.m_variables->Get(4), 30);
       }},
      {"71: equal, then assign", [](ScenarioWriter& w, int) {
         // A test is a value, a relation and a value, followed by a connector that tells what
         // comes next: 0 a jump target, 1 a variable and the value to assign, 7 a further test,
         // 255 nothing. Here 4 equals 4, so variable 2 gets 77.
         w.Op(71, Operands().Var(1).U8(0).Val(4).U8(1).U16(2).Val(77));
       },
       SetVars({{1, 4}}), Var(2, 77)},
      {"71: unequal: only completes", [](ScenarioWriter& w, int) {
         // The assignment's operands must still be read past, otherwise the instruction after it
         // would start in the wrong place and the script would not end normally.
         w.Op(71, Operands().Var(1).U8(0).Val(5).U8(1).U16(2).Val(77));
       },
       SetVars({{1, 4}}), Var(2, 0)},
      {"71: relation 6 never holds", [](ScenarioWriter& w, int l) {
         w.Op(71, Operands().Val(1).U8(6).Val(1).U8(0).Label(l));
       },
       NoSetup, Way(kFellThrough)},
      {"71: two tests that hold, then a jump", [](ScenarioWriter& w, int l) {
         // Relation 1 holds for 1 and 2, and relation 5 holds for variable 1's value 3 and 0. Both
         // tests must hold for the jump.
         w.Op(71, Operands().Val(1).U8(1).Val(2).U8(7).Var(1).U8(5).Val(0).U8(0).Label(l));
       },
       SetVars({{1, 3}}), Way(kJumped)},
      {"71: the second test fails", [](ScenarioWriter& w, int l) {
         // Differs from the row above in the last number: relation 5 fails for 3 and 3, and one
         // failed test is enough to go on.
         w.Op(71, Operands().Val(1).U8(1).Val(2).U8(7).Var(1).U8(5).Val(3).U8(0).Label(l));
       },
       SetVars({{1, 3}}), Way(kFellThrough)},
      {"71: connector 255 ends it", [](ScenarioWriter& w, int l) {
         // The test holds, but no action follows the connector, so the script simply continues.
         w.Op(71, Operands().Val(1).U8(4).Val(1).U8(255));
       },
       NoSetup, Way(kFellThrough)},
      {"76: kind 20 sets window 0's visible count", [](ScenarioWriter& w, int) {
         w.Op(76, Operands().U16(1).U8(20)).Op(76, Operands().U16(2).U8(19));
       },
       SetVars({{1, 33}, {2, 44}}), [](CScriptContext&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Restarted for each row, so the expected random numbers do not depend on the rows before it.
    ctx_->random.SetState(1);
    ScenarioWriter w;
    const int label = w.NewLabel();
    row.code(w, label);
    // The common ending: going on stores 1 and ends, while the label stores 2 and ends. The first
    // end is needed, since without it the script would run into the label's code and store 2 both
    // ways.
    w.Op(65, Operands().U16(kWay).Val(kFellThrough)).Op(0);
    w.Bind(label).Op(65, Operands().U16(kWay).Val(kJumped)).Op(0);
    auto s = Start(w.Build());
    // Enough for flag 4999 while 60000 stays outside. It comes before setup so that the flags
    // setup uses exist.
    s->m_flags->Resize(5000);
    row.setup(*s);
    // A script that does not end within the limit gives -1, so this also catches a row that hangs.
    EXPECT_GT(RunToEnd(*s), 0);
    // Tells a normal end from a stop on bad operands, which the next test sees as 1.
    EXPECT_EQ(s->m_stopped, 0u);
    row.check(*s);
  }
  EXPECT_EQ(stand_ins_.messages.visible, 33u) << "76 kind 20 (kind 19 does nothing)";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StoreCommandsTest, OperandsRunningOffTheCodeStopCleanly) {
  // Each command cut short inside its operands, at the very end of the code.
  for (uint8_t op : {48, 49, 50, 51, 52, 53, 54, 59, 60, 64, 65, 66, 67, 68, 69, 70, 71, 76}) {
    SCOPED_TRACE(static_cast<int>(op));
    // The engine is shared by all rounds and its boxes add up, so each round is compared with the
    // count before it.
    size_t boxes = Boxes().size();
    ScenarioWriter w;
    // One operand byte: too short for a 16-bit number, and for 54 and 60 just the mask number
    // without the rest.
    w.Op(op, Operands().U8(1));
    auto s = Start(w.Build());
    // The result is ignored on purpose; what counts is the stop mark after at most five calls.
    RunToEnd(*s, 5);
    // For 53 one byte is a complete start: it names the mask, and a mask without data or end byte
    // is accepted as it stands.
    EXPECT_EQ(s->m_stopped, op == 53 ? 0u : 1u);
    EXPECT_LE(Boxes().size(), boxes + 1);
  }
}

}  // namespace
}  // namespace engine::testing
