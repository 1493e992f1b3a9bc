// The scenario's option pages: the group heights and the page layout, the
// commands that describe them (224-228, 231, 232), the values they exchange
// with the save file's header, and the guards against malformed commands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/option_page_model.h"
#include "../screens/memory_option_pages.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Only the value range and the check box vary between tests; the page size is fixed at 10. The
// caller owns the result and hands it on to a group's slot or to AddSlider.
std::unique_ptr<COptionSliderDef> Slider(uint16_t var, int16_t min, int16_t max, uint16_t positions,
                                         uint32_t has_check = 0, uint16_t check_var = 0, int16_t initial = 0) {
  auto s = std::make_unique<COptionSliderDef>("s", 0);
  s->m_variable = var;
  s->m_minimum = min;
  s->m_maximum = max;
  s->m_positions = positions;
  s->m_hasCheck = has_check;
  s->m_checkVariable = check_var;
  s->m_initial = initial;
  s->m_pageSize = 10;
  return s;
}

// The expected heights build on 17 for an empty group. Each slider adds 28, giving 45 and then 73.
// Three radios take the same 27 as a single check, while a fourth check opens another row and adds
// 15 to make 42. Radios and checks do not share a row, so one of each needs 47.
TEST(OptionPageModel, GroupHeightsFollowTheRowRules) {
  enum K { R, C, S };
  struct Case {
    std::vector<K> items;
    int16_t height;
  } cases[] = {
      {{}, 17},
      {{C}, 27},
      {{C, C, C, C}, 42},
      {{R, S}, 65},
      {{R, R, R}, 27},
      {{C, R}, 47},
      {{S}, 45},
      {{S, S}, 73},
      {{S, R}, 65},
  };
  for (const Case& c : cases) {
    // Slots beyond the listed items stay null, which is how a group holds fewer items than it has
    // room for.
    COptionGroupDef g("g");
    for (size_t i = 0; i < c.items.size(); ++i) {
      const auto idx = static_cast<uint16_t>(i);
      if (c.items[i] == R) g.m_items[i] = std::make_unique<COptionRadioDef>("r", idx, 1);
      if (c.items[i] == C) g.m_items[i] = std::make_unique<COptionCheckDef>("c", idx, 1);
      if (c.items[i] == S) g.m_items[i] = Slider(1, 0, 10, 10);
    }
    g.ComputeHeight();
    EXPECT_EQ(g.m_height, c.height) << "items " << c.items.size();
  }
}

TEST(OptionPageModel, RelayoutDropsFromTheFirstGroupThatDoesNotFit) {
  MemoryPages pages;
  pages.DefinePage(0, "page");
  for (int32_t g = 0; g < 4; ++g) pages.DefineGroup(0, g, "g");
  // 65 + 65, then 65 would pass 162: groups 2 and 3 go, though 3 would fit alone.
  for (int32_t g = 0; g < 3; ++g) {
    pages.AddRadio(0, g, 0, 10, "r");
    // No layout call follows, because adding items is what lays the page out again. A radio row
    // with a slider is 65 high, as in the height table, so two groups make 130 and a third would
    // make 195.
    pages.AddSlider(0, g, 1, Slider(11, 0, 10, 10));
  }
  const COptionPageDef* p = pages.Page(0);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->m_groups[0], nullptr);
  EXPECT_NE(p->m_groups[1], nullptr);
  EXPECT_EQ(p->m_groups[2], nullptr);
  EXPECT_EQ(p->m_groups[3], nullptr);
  EXPECT_EQ(p->m_height, 130);
}

TEST(OptionPageModel, SliderPositionsMapToValuesAndAStepOfZeroIsOne) {
  // The step is the range divided by the positions, here 100 / 10 = 10, so position 3 is 30 and 30
  // maps back to 3.
  auto s = Slider(1, 0, 100, 10);
  EXPECT_EQ(s->ValueAt(3), 30);
  EXPECT_EQ(s->ValueAt(10), 100);
  EXPECT_EQ(s->ValueAt(0), 0);
  EXPECT_EQ(s->PositionOf(30), 3);
  // A range narrower than the positions: one value unit per position, no division by zero.
  auto narrow = Slider(1, 0, 5, 10);
  EXPECT_EQ(narrow->Step(), 1);
  EXPECT_EQ(narrow->PositionOf(4), 4);
  EXPECT_EQ(narrow->PagePositions(), 10);
  // An empty range with no positions still counts as one position, and its value stays 7, the only
  // one in range. A value far below the minimum maps to position 0.
  auto none = Slider(1, 7, 7, 0);
  EXPECT_EQ(none->Positions(), 1);
  EXPECT_EQ(none->ValueAt(1), 7);
  EXPECT_EQ(none->PositionOf(-30000), 0);
}

TEST(OptionPageModel, ItemNumbersOf24AndMoreAndMissingGroupsChangeNothing) {
  MemoryPages pages;
  pages.DefinePage(0, "page");
  pages.DefineGroup(0, 0, "g");
  // The 3 is planted to catch a leak either way: a rejected item must neither copy it into the
  // header nor overwrite it with the header's -1.
  pages.vars[5] = 3;
  pages.AddRadio(0, 0, 24, 5, "r");
  pages.AddCheck(0, 0, 200, 5, "c");
  pages.AddSlider(0, 0, 24, Slider(5, 0, 10, 10));
  pages.AddRadio(0, 6, 0, 5, "r");
  pages.AddRadio(5, 0, 0, 5, "r");
  pages.AddRadio(1, 0, 0, 5, "r");
  pages.SetItemEnabled(0, 0, 24, false);
  // -1 marks a value that has not been set, so an untouched header holds nothing else.
  for (int32_t v : pages.header) ASSERT_EQ(v, -1);
  EXPECT_EQ(pages.vars[5], 3);
  EXPECT_EQ(pages.Group(0, 0)->m_height, 17);
}

TEST(OptionPageModel, OptionValuesGoBetweenTheHeaderAndTheVariables) {
  MemoryPages pages;
  pages.DefinePage(1, "page");
  pages.DefineGroup(1, 2, "g");
  const int32_t base = OptionPageSet::ValueIndex(1, 2, 0);
  // Values lie in one flat array, 24 to a group and 144 to a page: 144 + 2 * 24 = 192. An item
  // number of 24 would therefore land on the next group's first value, which is why such numbers
  // are refused.
  EXPECT_EQ(base, 192);
  // Not set: the header takes the variable's low byte.
  pages.vars[40] = 0x1FF;
  pages.AddCheck(1, 2, 0, 40, "c");
  EXPECT_EQ(pages.header[base], 0xFF);
  // Set: the variable takes the header's value.
  pages.header[base + 1] = 1;
  pages.AddRadio(1, 2, 1, 41, "r");
  EXPECT_EQ(pages.vars[41], 1);
  // A check-enabled slider: check variable in the high half, value in the low half.
  pages.vars[43] = 1;
  // With the header unset, the slider starts from its initial value -3. The check variable's 1
  // goes to the high half and -3 becomes 0xFFFD in the low half, giving 0x1FFFD.
  pages.AddSlider(1, 2, 2, Slider(42, -10, 10, 20, 1, 43, -3));
  EXPECT_EQ(pages.vars[42], -3);
  EXPECT_EQ(pages.header[base + 2], 0x1FFFD);
  // Both halves are read back as signed 16-bit numbers: 0xFFFF gives -1 and 0x0005 gives 5. The
  // initial value of 0 passed next is ignored because the header is already set.
  pages.header[base + 2] = static_cast<int32_t>(0xFFFF0005u);
  pages.AddSlider(1, 2, 2, Slider(42, -10, 10, 20, 1, 43, 0));
  EXPECT_EQ(pages.vars[42], 5);
  EXPECT_EQ(pages.vars[43], -1);
}

TEST(OptionPageModel, ASliderWithoutACheckBoxKeepsItsWholeValueAndLeavesItsCheckVariable) {
  MemoryPages pages;
  pages.DefinePage(0, "page");
  pages.DefineGroup(0, 0, "g");
  pages.vars[77] = 1234;
  // Without a check box the header holds -5 as a plain number. Splitting it into halves would
  // write -1 over the 1234 in variable 77.
  pages.AddSlider(0, 0, 3, Slider(50, -10, 10, 20, 0, 77, -5));
  EXPECT_EQ(pages.header[3], -5);
  EXPECT_EQ(pages.vars[50], -5);
  pages.vars[50] = 9;
  // The header wins over the variable, so the 9 set just before is replaced by -5.
  pages.ApplyValuesToVariables();
  EXPECT_EQ(pages.vars[50], -5);
  EXPECT_EQ(pages.vars[77], 1234);
  // Defined again over a header that holds its value.
  pages.AddSlider(0, 0, 3, Slider(50, -10, 10, 20, 0, 77, 8));
  EXPECT_EQ(pages.vars[50], -5);
  EXPECT_EQ(pages.vars[77], 1234);
}

// --- Through the script's commands ---------------------------------------------------------

class OptionCommandsTest : public ScriptFixture {
 protected:
  static Operands Page(uint8_t p, const char* title) { return Operands().U8(p).Name(title); }
  static Operands Group(uint8_t p, uint8_t g, const char* title) { return Operands().U8(p).U8(g).Text(title); }
  static Operands Switch(uint8_t p, uint8_t g, uint8_t i, uint16_t var, const char* text) {
    return Operands().U8(p).U8(g).U8(i).U16(var).Name(text);
  }
  // The operands must stand in the order the command reads them; note that the check variable
  // comes before the slider's own variable.
  static Operands SliderOp(uint8_t p, uint8_t g, uint8_t i, uint8_t check, uint8_t positions, int32_t min,
                           int32_t max, int32_t initial, uint16_t check_var, uint16_t var) {
    return Operands().U8(p).U8(g).U8(i).U8(check).Name("cap").Name("L").Name("R").U8(positions).Val(min).Val(max).Val(
        initial).U8(5).U16(check_var).U16(var);
  }
  static Operands Item(uint8_t p, uint8_t g, uint8_t i) { return Operands().U8(p).U8(g).U8(i); }
};

TEST_F(OptionCommandsTest, TheCommandsDescribeThePagesAndTheHeaderKeepsTheValues) {
  ScenarioWriter w;
  w.Op(224, Page(0, "Sound")).Op(225, Group(0, 0, "Voices"));
  w.Op(226, Switch(0, 0, 0, 100, "A")).Op(226, Switch(0, 0, 1, 100, "B"));
  w.Op(227, Switch(0, 0, 2, 101, "C"));
  w.Op(228, SliderOp(0, 0, 3, 1, 10, 0, 100, 40, 102, 103));
  // Op 231 disables an item and op 232 enables it again, so item 1 ends enabled and item 2 stays
  // disabled.
  w.Op(231, Item(0, 0, 1)).Op(232, Item(0, 0, 1)).Op(231, Item(0, 0, 2));
  w.Op(224, Page(1, "Gone")).Op(224, Page(1, "")).Op(0);
  auto s = Start(w.Build());
  // The variables must be set before the run, because an unset header copies them as the items are
  // defined. Items 0 and 1 share variable 100, so both store 1, and the 1 in variable 102 becomes
  // the slider's high half.
  s->m_variables->Set(100, 1);
  s->m_variables->Set(102, 1);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_FALSE(s->m_stopped);
  EXPECT_TRUE(s->HasOptionPage(0));
  EXPECT_FALSE(s->HasOptionPage(1)) << "an empty title removes the page";
  const OptionPageSet& pages = s->m_optionPages;
  EXPECT_EQ(pages.Page(0)->m_title, "Sound");
  EXPECT_EQ(pages.Group(0, 0)->m_title, "Voices");
  EXPECT_EQ(pages.Item(0, 0, 1)->m_enabled, 1);
  EXPECT_EQ(pages.Item(0, 0, 2)->m_enabled, 0);
  EXPECT_EQ(s->m_variables->Get(103), 40);
  EXPECT_EQ(stand_ins_.save.OptionValue(0), 1);
  EXPECT_EQ(stand_ins_.save.OptionValue(1), 1);
  EXPECT_EQ(stand_ins_.save.OptionValue(2), 0);
  EXPECT_EQ(stand_ins_.save.OptionValue(3), 0x10000 + 40);
  // After a load the header's values come back into the variables.
  s->m_variables->Set(103, 0);
  s->m_variables->Set(102, 0);
  // Both variables were cleared first, so 40 and 1 can only come from the header, where they are
  // stored together as 0x10000 + 40.
  s->ApplyOptionValuesToVariables();
  EXPECT_EQ(s->m_variables->Get(103), 40);
  EXPECT_EQ(s->m_variables->Get(102), 1);
}

TEST_F(OptionCommandsTest, OperandsThatRunPastTheirInstructionStopTheScript) {
  ScenarioWriter w;
  w.Op(224, Page(0, "Sound"));
  // A group command whose length leaves out its title's end.
  w.OpWithLength(225, Group(0, 0, "Voices"), 5, fixtures::LengthForm::kShort);
  // These bytes end in a zero, so a title read past the declared length would still find an end.
  // The stop and the absent group show that the instruction's length is the limit.
  w.Raw({'x', 'y', 'z', 0}).Op(0);
  auto s = Start(w.Build());
  RunToEnd(*s);
  EXPECT_TRUE(s->m_stopped);
  EXPECT_EQ(s->m_optionPages.Group(0, 0), nullptr);
  ASSERT_FALSE(Boxes().empty());
  // The player is told in a message box, in Shift-JIS, that the scenario cannot be run.
  EXPECT_EQ(Boxes().back(), Sjis("このシナリオは実行できません。"));
}

}  // namespace
}  // namespace engine::testing
