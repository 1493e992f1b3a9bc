// TRENK2's layout of the scenario option pages beside KOLVEN's: the rows of
// radios and check boxes 15 apart whatever came before, a slider 20 below
// the row before it and 8 more only with labels, every group's first item
// starting a control group, a row after a slider below its bar; the model
// keeping only the groups that fit as the page places them; six group
// boxes under both layouts; and a repeatable sweep over random models under
// both layouts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memory_option_pages.h"
#include "screens/option_pages.h"
#include "screens/scenario_option_page.h"

namespace engine::testing {
namespace {

using Role = OptionControlPlan::Role;

std::unique_ptr<COptionSliderDef> Slider(uint16_t var, bool labels, int16_t min = 0, int16_t max = 100,
                                        uint16_t positions = 4) {
  auto s = std::make_unique<COptionSliderDef>("cap", 0);
  if (labels) {
    s->m_leftLabel = "L";
    s->m_rightLabel = "R";
  }
  s->m_variable = var;
  s->m_minimum = min;
  s->m_maximum = max;
  s->m_positions = positions;
  s->m_pageSize = 1;
  return s;
}

// The tops (relative to the group box's top) of the controls of `role` in
// group 0 of `fill`'s page under `layout`, and whether each starts a group.
struct Laid {
  std::vector<int32_t> tops;
  std::vector<bool> starts;
};
Laid Lay(OptionLayout layout, Role role, const std::function<void(MemoryPages&)>& fill) {
  MemoryPages pages;
  pages.SetLayout(layout);
  pages.DefinePage(0, "p");
  pages.DefineGroup(0, 0, "g");
  fill(pages);
  Laid out;
  for (const OptionControlPlan& p : PlanOptionPage(*pages.Page(0), pages)) {
    if (p.group != 0 || p.role != role) continue;
    out.tops.push_back(p.du.top - 7);
    out.starts.push_back(p.group_start);
  }
  return out;
}

TEST(Trenk2OptionLayout, RowsAndSlidersAsATable) {
  const auto four_radios = [](MemoryPages& m) {
    for (int i = 0; i < 4; ++i) m.AddRadio(0, 0, i, 10, "r");
  };
  const auto radios_then_check = [](MemoryPages& m) {
    m.AddRadio(0, 0, 0, 10, "r");
    m.AddCheck(0, 0, 1, 11, "c");
  };
  const auto check_then_slider = [](bool labels) {
    return [labels](MemoryPages& m) {
      m.AddCheck(0, 0, 0, 11, "c");
      m.AddSlider(0, 0, 1, Slider(12, labels));
    };
  };
  const auto slider_then_check = [](MemoryPages& m) {
    m.AddSlider(0, 0, 0, Slider(12, true));
    m.AddCheck(0, 0, 1, 11, "c");
  };
  struct Case {
    const char* what;
    OptionLayout layout;
    Role role;
    std::function<void(MemoryPages&)> fill;
    std::vector<int32_t> tops;
  } cases[] = {
      {"four radios: the fourth a row 15 lower", OptionLayout::kTrenk2, Role::kRadio, four_radios, {12, 12, 12, 27}},
      {"KOLVEN: the same", OptionLayout::kKolven, Role::kRadio, four_radios, {12, 12, 12, 27}},
      {"a check box after radios: 15 lower", OptionLayout::kTrenk2, Role::kCheck, radios_then_check, {27}},
      {"KOLVEN: 20 lower", OptionLayout::kKolven, Role::kCheck, radios_then_check, {32}},
      {"a slider without labels: 20 below the row", OptionLayout::kTrenk2, Role::kSlider, check_then_slider(false), {32}},
      {"a slider with labels: 28 below the row", OptionLayout::kTrenk2, Role::kSlider, check_then_slider(true), {40}},
      {"KOLVEN: 28 either way", OptionLayout::kKolven, Role::kSlider, check_then_slider(false), {40}},
      {"a check box after a slider: at the bar's bottom", OptionLayout::kTrenk2, Role::kCheck, slider_then_check, {40}},
      {"KOLVEN: 30 lower", OptionLayout::kKolven, Role::kCheck, slider_then_check, {50}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lay(c.layout, c.role, c.fill).tops, c.tops) << c.what;
}

TEST(Trenk2OptionLayout, TheGroupsFirstItemStartsAControlGroupCheckBoxesToo) {
  const auto checks = [](MemoryPages& m) {
    m.AddCheck(0, 0, 0, 11, "a");
    m.AddCheck(0, 0, 1, 12, "b");
  };
  EXPECT_EQ(Lay(OptionLayout::kTrenk2, Role::kCheck, checks).starts, (std::vector<bool>{true, false}));
  EXPECT_EQ(Lay(OptionLayout::kKolven, Role::kCheck, checks).starts, (std::vector<bool>{false, false}));
}

TEST(Trenk2OptionLayout, TwoSlidersInARowDoNotOverlapAndGroupsStackOneApart) {
  MemoryPages pages;
  pages.SetLayout(OptionLayout::kTrenk2);
  pages.DefinePage(0, "p");
  pages.DefineGroup(0, 0, "a");
  pages.DefineGroup(0, 1, "b");
  pages.AddSlider(0, 0, 0, Slider(12, true));
  pages.AddSlider(0, 0, 1, Slider(13, false));
  pages.AddCheck(0, 1, 0, 14, "c");
  std::vector<plat::Rect> bars, boxes;
  for (const OptionControlPlan& p : PlanOptionPage(*pages.Page(0), pages)) {
    if (p.role == Role::kSlider) bars.push_back(p.du);
    if (p.role == Role::kGroupBox) boxes.push_back(p.du);
  }
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_LE(bars[0].bottom, bars[1].top);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].top, 7);
  EXPECT_EQ(boxes[1].top, boxes[0].bottom + 1);
  EXPECT_EQ(boxes[0].left, 7);
  EXPECT_EQ(boxes[0].right, 228);
}

// Page 0 of `pages` under `layout` with all six groups, `fill` giving group
// g its items.
void DefineSixGroups(MemoryPages& pages, OptionLayout layout, const std::function<void(MemoryPages&, int32_t)>& fill) {
  pages.SetLayout(layout);
  pages.DefinePage(0, "p");
  for (int32_t g = 0; g < COptionPageDef::kGroups; ++g) {
    pages.DefineGroup(0, g, "g");
    fill(pages, g);
  }
}

// Six groups of 27, 17, 27, 27, 17 and 27 units, each 1 below the one
// before: TRENK2's boxes span their own heights, KOLVEN's end at 7 + the
// heights so far.
TEST(Trenk2OptionLayout, SixGroupBoxesUnderBothLayouts) {
  using Box = std::array<int32_t, 4>;
  struct Case {
    OptionLayout layout;
    std::vector<Box> boxes;
  } cases[] = {
      {OptionLayout::kTrenk2,
       {{7, 7, 228, 34}, {7, 35, 228, 52}, {7, 53, 228, 80}, {7, 81, 228, 108}, {7, 109, 228, 126}, {7, 127, 228, 154}}},
      {OptionLayout::kKolven,
       {{7, 7, 228, 34}, {7, 35, 228, 51}, {7, 53, 228, 78}, {7, 81, 228, 105}, {7, 109, 228, 122}, {7, 127, 228, 149}}},
  };
  for (const Case& c : cases) {
    MemoryPages pages;
    DefineSixGroups(pages, c.layout, [](MemoryPages& m, int32_t g) {
      if (g % 3 == 0) m.AddCheck(0, g, 0, static_cast<uint16_t>(g), "c");
      if (g % 3 == 2) {
        m.AddRadio(0, g, 0, static_cast<uint16_t>(g), "a");
        m.AddRadio(0, g, 1, static_cast<uint16_t>(g), "b");
      }
    });
    std::vector<Box> got;
    for (const OptionControlPlan& p : PlanOptionPage(*pages.Page(0), pages))
      if (p.role == Role::kGroupBox) got.push_back(Box{p.du.left, p.du.top, p.du.right, p.du.bottom});
    EXPECT_EQ(got, c.boxes) << static_cast<int>(c.layout);
  }
}

// Six groups of one check box (27 units each) fill KOLVEN's 162 exactly;
// placed from 7 down with 1-unit gaps the sixth would end at 174, past the
// page's 156, so TRENK2's model keeps five.
TEST(Trenk2OptionLayout, TheModelKeepsOnlyTheGroupsThatFitAsThePagePlacesThem) {
  struct Case {
    OptionLayout layout;
    int32_t groups_kept;
    int32_t height;
  } cases[] = {{OptionLayout::kKolven, 6, 162}, {OptionLayout::kTrenk2, 5, 5 * 27 + 4}};
  for (const Case& c : cases) {
    MemoryPages pages;
    DefineSixGroups(pages, c.layout, [](MemoryPages& m, int32_t g) { m.AddCheck(0, g, 0, 1, "c"); });
    const COptionPageDef* page = pages.Page(0);
    ASSERT_NE(page, nullptr);
    int32_t kept = 0, bottom = 0;
    for (const OptionControlPlan& p : PlanOptionPage(*page, pages))
      if (p.role == Role::kGroupBox) {
        ++kept;
        bottom = p.du.bottom;
      }
    EXPECT_EQ(kept, c.groups_kept) << static_cast<int>(c.layout);
    EXPECT_EQ(page->m_height, c.height);
    if (c.layout == OptionLayout::kTrenk2) EXPECT_LE(bottom, COptionPageDef::kPageBottom);
  }
}

// Random models under both layouts: every control inside the template's
// width and inside its group's box (under TRENK2's, every box inside the
// page's height), every position within 0..N.
TEST(Trenk2OptionLayout, RandomModelsStayInsideThePageAndTheirRanges) {
  std::mt19937 rng(20261217);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    for (OptionLayout layout : {OptionLayout::kKolven, OptionLayout::kTrenk2}) {
      MemoryPages pages;
      pages.SetLayout(layout);
      pages.DefinePage(0, "p");
      const int groups = pick(1, 6);
      for (int g = 0; g < groups; ++g) {
        pages.DefineGroup(0, g, "g");
        const int items = pick(0, 6);
        for (int i = 0; i < items; ++i) {
          const auto var = static_cast<uint16_t>(pick(0, 40));
          switch (pick(0, 2)) {
            case 0: pages.AddRadio(0, g, i, var, "r"); break;
            case 1: pages.AddCheck(0, g, i, var, "c"); break;
            default: {
              const auto lo = static_cast<int16_t>(pick(-50, 50));
              const auto hi = static_cast<int16_t>(lo + pick(0, 200));
              pages.AddSlider(0, g, i, Slider(var, pick(0, 1) != 0, lo, hi, static_cast<uint16_t>(pick(0, 30))));
            }
          }
          pages.vars[var] = pick(-300, 300);
        }
      }
      const COptionPageDef* page = pages.Page(0);
      if (!page) continue;
      plat::Rect box{};
      const std::vector<OptionControlPlan> plan = PlanOptionPage(*page, pages);
      // No two controls the player acts on overlap.
      auto acts = [](Role r) { return r == Role::kRadio || r == Role::kCheck || r == Role::kSlider || r == Role::kSliderCheck; };
      for (size_t a = 0; a < plan.size(); ++a)
        for (size_t b = a + 1; b < plan.size(); ++b)
          if (acts(plan[a].role) && acts(plan[b].role))
            EXPECT_TRUE(plan[a].du.Intersect(plan[b].du).Empty())
                << "round " << round << " layout " << static_cast<int>(layout) << " ids " << plan[a].id << " "
                << plan[b].id;
      for (const OptionControlPlan& p : plan) {
        SCOPED_TRACE("round " + std::to_string(round) + " control " + std::to_string(p.id));
        EXPECT_GE(p.du.left, 0);
        EXPECT_LE(p.du.right, 235);
        if (p.role == Role::kGroupBox) {
          box = p.du;
          if (layout == OptionLayout::kTrenk2) EXPECT_LE(box.bottom, COptionPageDef::kPageBottom);
          continue;
        }
        EXPECT_GE(p.du.top, box.top);
        EXPECT_LE(p.du.bottom, box.bottom);
        if (p.role == Role::kSlider) {
          EXPECT_GE(p.position, 0);
          EXPECT_LE(p.position, p.positions);
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
