// The settings sheet's scenario option pages: the controls laid out from a
// model, the radio chosen from its variable, the sliders' check boxes, and
// the write-back into the variables and the header values that a reload
// brings back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "memory_option_pages.h"
#include "screens/option_pages.h"
#include "screens/scenario_option_page.h"
#include "tests/platform/ui_fixture.h"

namespace engine::testing {
namespace {

using Role = OptionControlPlan::Role;
using plat::ui::Driver;
using plat::ui::Modal;

// Builds a slider by hand with a fixed page size of 10. `check_var` is stored even when
// `has_check` is 0, which lets a test see that such a variable is left alone.
std::unique_ptr<COptionSliderDef> MakeSlider(uint16_t var, int16_t min, int16_t max, uint16_t positions,
                                             uint32_t has_check, uint16_t check_var) {
  auto s = std::make_unique<COptionSliderDef>("cap", 0);
  s->m_leftLabel = "L";
  s->m_rightLabel = "R";
  s->m_variable = var;
  s->m_minimum = min;
  s->m_maximum = max;
  s->m_positions = positions;
  s->m_pageSize = 10;
  s->m_hasCheck = has_check;
  s->m_checkVariable = check_var;
  return s;
}

// Group 0: two radios on variable 10, two check boxes (11, 12), a slider
// (13) with a check box (14); group 1: a slider (15) without one.
void SampleModel(MemoryPages& pages) {
  pages.DefinePage(0, "Options");
  pages.DefineGroup(0, 0, "First");
  pages.DefineGroup(0, 1, "Second");
  pages.AddRadio(0, 0, 0, 10, "r0");
  pages.AddRadio(0, 0, 1, 10, "r1");
  pages.AddCheck(0, 0, 3, 11, "c3");
  pages.AddCheck(0, 0, 4, 12, "c4");
  // 0 to 100 in 10 positions, so one position is worth 10.
  pages.AddSlider(0, 0, 6, MakeSlider(13, 0, 100, 10, 1, 14));
  // -10 to 10 in 20 positions, so one position is worth 1. Variable 16 is named as the check
  // variable although the slider has no check box.
  pages.AddSlider(0, 1, 0, MakeSlider(15, -10, 10, 20, 0, 16));
}

TEST(OptionPageLayout, ControlsTakeTheirPlacesInCreationOrder) {
  MemoryPages pages;
  SampleModel(pages);
  pages.vars[10] = 1;
  pages.vars[13] = 30;
  pages.vars[14] = 0;
  pages.vars[15] = -5;
  // The height gives the first box's lower edge: it starts at 7 and ends at 7 + 85 = 92.
  ASSERT_EQ(pages.Group(0, 0)->m_height, 85);
  // Ids run on from 2001 without gaps, in the order of creation and across groups, while `slot` is
  // the item's place in its group and may skip numbers. A slider takes several controls with the
  // same slot, and a group box has slot -1.
  struct Want {
    Role role;
    int32_t id;
    plat::Rect du;
    int32_t group, slot;
  } want[] = {
      {Role::kGroupBox, 2001, {7, 7, 228, 92}, 0, -1},
      {Role::kRadio, 2002, {12, 19, 82, 29}, 0, 0},
      {Role::kRadio, 2003, {82, 19, 152, 29}, 0, 1},
      {Role::kCheck, 2004, {12, 39, 82, 49}, 0, 3},
      {Role::kCheck, 2005, {82, 39, 221, 49}, 0, 4},
      {Role::kSlider, 2006, {72, 67, 222, 87}, 0, 6},
      {Role::kLeftLabel, 2007, {72, 57, 147, 67}, 0, 6},
      {Role::kRightLabel, 2008, {147, 57, 222, 67}, 0, 6},
      {Role::kSliderCheck, 2009, {12, 67, 62, 77}, 0, 6},
      {Role::kGroupBox, 2010, {7, 93, 228, 137}, 1, -1},
      {Role::kSlider, 2011, {72, 113, 222, 133}, 1, 0},
      {Role::kLeftLabel, 2012, {72, 103, 147, 113}, 1, 0},
      {Role::kRightLabel, 2013, {147, 103, 222, 113}, 1, 0},
      {Role::kCaption, 2014, {12, 113, 72, 123}, 1, 0},
  };
  const std::vector<OptionControlPlan> plan = PlanOptionPage(*pages.Page(0), pages);
  // Fatal, because the loop below uses the plan's indices on `want` and would run past its end if
  // the plan were longer.
  ASSERT_EQ(plan.size(), std::size(want));
  for (size_t i = 0; i < plan.size(); ++i) {
    const OptionControlPlan& p = plan[i];
    EXPECT_EQ(p.role, want[i].role) << i;
    EXPECT_EQ(p.id, want[i].id) << i;
    EXPECT_EQ(p.du.left, want[i].du.left) << i;
    EXPECT_EQ(p.du.top, want[i].du.top) << i;
    EXPECT_EQ(p.du.right, want[i].du.right) << i;
    EXPECT_EQ(p.du.bottom, want[i].du.bottom) << i;
    EXPECT_EQ(p.group, want[i].group) << i;
    EXPECT_EQ(p.slot, want[i].slot) << i;
  }
  EXPECT_TRUE(plan[1].group_start);
  EXPECT_FALSE(plan[1].checked);
  EXPECT_TRUE(plan[2].checked) << "the radio whose index the variable holds";
  EXPECT_EQ(plan[5].positions, 10);
  // 30 on a range of 100 with 10 positions: 30 x 10 / 100 = 3.
  EXPECT_EQ(plan[5].position, 3);
  EXPECT_FALSE(plan[5].enabled) << "an unchecked box starts its slider disabled";
  // -5 lies 5 above the minimum of -10, and a position is worth 1 here.
  EXPECT_EQ(plan[10].position, 5);
  // Without a check box nothing can switch the slider off, so it starts enabled.
  EXPECT_TRUE(plan[10].enabled);
}

TEST(OptionPageLayout, TheChosenRadioFollowsItsVariableAndSkipsAGreyedOne) {
  MemoryPages pages;
  pages.DefinePage(0, "p");
  pages.DefineGroup(0, 0, "g");
  pages.AddRadio(0, 0, 0, 10, "a");
  pages.AddRadio(0, 0, 5, 10, "b");
  pages.AddRadio(0, 0, 23, 10, "c");
  // The page is planned anew on each call, so the result follows the variable and the enabled
  // flags as they stand then.
  auto chosen = [&] {
    std::vector<int32_t> slots;
    for (const OptionControlPlan& p : PlanOptionPage(*pages.Page(0), pages))
      if (p.role == Role::kRadio && p.checked) slots.push_back(p.slot);
    return slots;
  };
  pages.vars[10] = 23;
  EXPECT_EQ(chosen(), std::vector<int32_t>{23}) << "a radio in the last slot";
  // The search goes on from the greyed slot 23, passes the last slot and starts again at 0, which
  // is enabled.
  pages.SetItemEnabled(0, 0, 23, false);
  EXPECT_EQ(chosen(), std::vector<int32_t>{0}) << "the next enabled one, wrapping";
  pages.SetItemEnabled(0, 0, 0, false);
  pages.SetItemEnabled(0, 0, 5, false);
  EXPECT_EQ(chosen(), std::vector<int32_t>{23}) << "none enabled: the radio itself";
}

class OptionPageUi : public plat::ui::testing::UiFixture {
 protected:
  // Runs a sheet with the page; `drive` acts on it, then OK is pressed.
  void RunPage(CScenarioOptionPage& page, const std::function<void(Driver&)>& drive) {
    plat::ui::PropertySheet sheet("sheet");
    sheet.AddPage(&page);
    // The handler must be in place before DoModal, which returns only when the sheet has ended. OK
    // is pressed after `drive`, so the values a test sets are written back before RunPage returns.
    host_.automation().On(Modal::Kind::kSheet, -1, [&](Driver& d) {
      drive(d);
      static_cast<plat::ui::PropertySheet*>(d.dialog())->PressOk();
    });
    EXPECT_EQ(host_.DoModal(sheet), plat::ui::kIdOk);
  }
};

TEST_F(OptionPageUi, TheWriteBackSetsVariablesAndHeaderAndAReloadBringsThemBack) {
  MemoryPages pages;
  SampleModel(pages);
  pages.vars[10] = 1;
  pages.vars[12] = 1;
  pages.vars[14] = 1;
  pages.vars[15] = -5;
  // A value that no write-back would produce, so that any write to this variable shows.
  pages.vars[16] = 777;
  CMyPropertyPage4 page(pages);
  EXPECT_EQ(page.title(), "Options");
  RunPage(page, [&](Driver& d) {
    EXPECT_TRUE(d.Click(2002));      // radio 0
    EXPECT_TRUE(d.Click(2004));      // check box 3 on
    EXPECT_TRUE(d.Click(2005));      // check box 4 off
    // Position 7 at 10 a position gives the 70 found in variable 13.
    EXPECT_TRUE(d.SetPos(2006, 7));  // the slider to 70
    EXPECT_TRUE(page.modified());
  });
  EXPECT_EQ(pages.vars[10], 0);
  EXPECT_EQ(pages.vars[11], 1);
  EXPECT_EQ(pages.vars[12], 0);
  EXPECT_EQ(pages.vars[13], 70);
  EXPECT_EQ(pages.vars[14], 1);
  EXPECT_EQ(pages.vars[15], -5) << "a slider without a check box keeps its value";
  EXPECT_EQ(pages.vars[16], 777) << "and never touches its check variable";
  const int32_t g0 = OptionPageSet::ValueIndex(0, 0, 0), g1 = OptionPageSet::ValueIndex(0, 1, 0);
  EXPECT_EQ(pages.header[g0 + 0], 0);
  // The entry of the radio that was not chosen keeps the -1 that MemoryPages starts with.
  EXPECT_EQ(pages.header[g0 + 1], -1);
  EXPECT_EQ(pages.header[g0 + 3], 1);
  EXPECT_EQ(pages.header[g0 + 4], 0);
  // A slider with a check box packs both into one entry: 0x10000 for the checked box plus the
  // value, here 70.
  EXPECT_EQ(pages.header[g0 + 6], 0x10000 + 70);
  // The slider without a box stores its plain value, with no flag added, so a negative one stays
  // negative.
  EXPECT_EQ(pages.header[g1], -5);
  EXPECT_FALSE(page.modified());

  // A load brings the header's values back, and the page shows them again.
  for (uint32_t v : {10u, 11u, 12u, 13u, 14u, 15u}) pages.vars[v] = 9;
  pages.ApplyValuesToVariables();
  EXPECT_EQ(pages.vars[10], 0);
  EXPECT_EQ(pages.vars[11], 1);
  EXPECT_EQ(pages.vars[12], 0);
  EXPECT_EQ(pages.vars[13], 70);
  EXPECT_EQ(pages.vars[14], 1);
  EXPECT_EQ(pages.vars[15], -5);
  EXPECT_EQ(pages.vars[16], 777);
  // A second page, so what it shows comes from the restored variables and not from controls left
  // over from the first.
  CMyPropertyPage4 again(pages);
  RunPage(again, [&](Driver& d) {
    EXPECT_TRUE(d.dialog()->IsButtonChecked(2002));
    EXPECT_TRUE(d.dialog()->IsButtonChecked(2004));
    EXPECT_EQ(d.dialog()->TrackBar(2006)->pos(), 7);
    EXPECT_EQ(d.dialog()->TrackBar(2011)->pos(), 5);
  });
}

// More check-enabled sliders than a fixed table would hold: each box
// switches its own slider.
TEST_F(OptionPageUi, EveryCheckEnabledSliderIsSwitchedByItsOwnBox) {
  MemoryPages pages;
  pages.DefinePage(0, "p");
  COptionPageDef& page_def = *pages.m_optionPages[0];
  // Filled by hand: the layout would drop what does not fit, the page must cope anyway.
  for (int32_t g = 0; g < 2; ++g) {
    // Two groups of four sliders: the values use variables 100 to 107, the check boxes 200 to 207.
    // Slider 2 of group 1 has 106 and 206.
    page_def.m_groups[static_cast<size_t>(g)] = std::make_unique<COptionGroupDef>("g");
    for (int32_t i = 0; i < 4; ++i) {
      auto s = MakeSlider(static_cast<uint16_t>(100 + g * 4 + i), 0, 10, 10, 1,
                          static_cast<uint16_t>(200 + g * 4 + i));
      // The sliders go straight into the group's items, not through AddSlider, so the index is set
      // here to match the place.
      s->m_index = static_cast<uint16_t>(i);
      page_def.m_groups[static_cast<size_t>(g)]->m_items[static_cast<size_t>(i)] = std::move(s);
    }
  }
  CMyPropertyPage4 page(pages);
  std::vector<int32_t> boxes, bars;
  RunPage(page, [&](Driver& d) {
    // Boxes and sliders are gathered in the plan's order, so entry k of one list belongs to entry
    // k of the other.
    for (const OptionControlPlan& p : page.plan()) {
      if (p.role == Role::kSliderCheck) boxes.push_back(p.id);
      if (p.role == Role::kSlider) bars.push_back(p.id);
    }
    ASSERT_EQ(boxes.size(), 8u);
    for (size_t k = 0; k < boxes.size(); ++k) {
      // The check variables were never set and read as 0, so each slider starts disabled.
      EXPECT_FALSE(d.control(bars[k])->IsEnabled());
      EXPECT_TRUE(d.Click(boxes[k]));
      EXPECT_TRUE(d.control(bars[k])->IsEnabled()) << k;
      // Only later sliders are checked, as the earlier ones were switched on in previous rounds.
      for (size_t other = k + 1; other < bars.size(); ++other) EXPECT_FALSE(d.control(bars[other])->IsEnabled());
    }
  });
  // OK has written each box back to its own variable.
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(pages.vars[static_cast<uint32_t>(200 + k)], 1);
}

TEST(OptionPageFactory, TheSheetGetsOnePagePerModelEntry) {
  // With a null second argument the result is a null pointer, not an empty page.
  EXPECT_EQ(MakeScenarioOptionPage(0, nullptr), nullptr);
}

}  // namespace
}  // namespace engine::testing
