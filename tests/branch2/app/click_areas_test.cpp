// MASTOV's click areas over its own layers and script stores: the hit test,
// the poll's priorities, the navigation by records and by geometry within
// the areas in use, the byte map from alpha and 8-bit layers, the solid
// highlight and the one the pointer's move replaces.
#include "branch2/app/click_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/fake_area_input.h"
#include "branch2/media/layer_manager.h"
#include "branch2/script/script_context.h"
#include "engine/keyboard_state.h"
#include "fixtures/headless_engine.h"
#include "fixtures/temp_folder.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"

namespace branch2 {
namespace {

constexpr uint32_t kAreaVar = 100, kButtonVar = 101;

class MastovClickAreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_->app.m_programFolder = folder_.path();
    ASSERT_TRUE(layers_.Init());
    areas_.Connect(&script_, nullptr, nullptr, nullptr, &keyboard_);
    areas_.ConnectBranch(&layers_, nullptr);
  }
  // Area i on through variable 10 + i.
  void On(int32_t i, plat::Rect r) {
    areas_.DefineArea(i, r, 1, static_cast<uint16_t>(10 + i), 10, 20, 30);
    script_.SetVariable(10 + i, 1);
  }
  int32_t Var(int32_t n) { return script_.m_variables->Get(n); }

  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  engine::EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_b2_areas"};
  CScriptContext script_;
  CLayerManager layers_{*ctx_};
  engine::CKeyboardState keyboard_{nullptr};
  engine::testing::FakeAreaInput input_;
  CClickAreas areas_{input_, engine_.platform()};
};

TEST_F(MastovClickAreasTest, HitTestTable) {
  On(0, {100, 100, 300, 300});
  On(1, {200, 200, 400, 400});
  areas_.DefineArea(2, {0, 0, 640, 480}, 0, 7, 0, 0, 0);  // flag 7, clear
  areas_.DefineArea(3, {0, 0, 640, 480}, 1, 13, 0, 0, 0);  // variable 13, 0
  areas_.m_areaCount = 4;
  struct Case {
    int32_t x, y, area;
  };
  for (const Case& c : {Case{250, 250, 0}, Case{350, 350, 1}, Case{150, 150, 0}, Case{400, 400, -1},
                        Case{10, 10, -1}, Case{-5, 10, -1}})
    EXPECT_EQ(areas_.HitTest(c.x, c.y), c.area) << c.x << "," << c.y;
  // With a map, area 0 is hit wherever the map holds 0.
  ASSERT_TRUE(layers_.CreateLayer(5, 20, 20));
  areas_.MarkChoiceLayout(5, 0, 0, 20, 20, 0, 0, 1, false);
  EXPECT_EQ(areas_.HitTest(10, 10), 0);
  EXPECT_EQ(areas_.HitTest(600, 400), 0);
  script_.SetVariable(10, 0);
  EXPECT_EQ(areas_.HitTest(600, 400), -1) << "area 0 off";
  EXPECT_EQ(areas_.HitTest(150, 150), -1);
  EXPECT_EQ(areas_.HitTest(350, 350), 1);
}

TEST_F(MastovClickAreasTest, PollTable) {
  On(0, {0, 0, 100, 100});
  On(1, {200, 0, 300, 100});
  areas_.DefineArea(2, {400, 0, 500, 100}, 1, 12, 0, 0, 0);  // off
  struct Row {
    const char* what;
    plat::Point pointer;
    int8_t selected;
    bool flag_a, flag_b;
    std::vector<uint32_t> down, up, held;
    bool escape;
    int32_t area, button;
  } rows[] = {
      {"outside, no selection", {700, 10}, -1, false, false, {}, {}, {}, false, -2, 0},
      {"outside with a selection, left down", {-1, 10}, 0, false, false, {plat::kVkLButton}, {}, {}, false, -2, 2},
      {"outside with a selection", {-1, 10}, 1, false, false, {}, {}, {}, false, 1, 0},
      {"no selection: the area under the pointer", {250, 50}, -1, false, false, {}, {}, {}, false, 1, 0},
      {"a disabled selection", {250, 50}, 2, false, false, {}, {}, {}, false, -1, 0},
      {"B: Enter up", {50, 50}, -1, false, true, {}, {plat::kVkReturn}, {}, false, 0, 2},
      {"B: left up beats the escape", {50, 50}, -1, true, true, {}, {plat::kVkLButton}, {}, true, 0, 2},
      {"B: escape with A", {50, 50}, -1, true, true, {}, {}, {}, true, 0, -1},
      {"B: escape without A", {50, 50}, -1, false, true, {}, {}, {}, true, 0, 0},
      {"B: left down alone", {50, 50}, -1, false, true, {plat::kVkLButton}, {}, {}, false, 0, 0},
      {"left down beats the right", {50, 50}, -1, false, false, {plat::kVkLButton, plat::kVkRButton}, {}, {}, false,
       0, 2},
      {"right down without A", {50, 50}, -1, false, false, {plat::kVkRButton}, {}, {plat::kVkReturn}, false, 0, -1},
      {"Esc held beats Enter held", {50, 50}, -1, false, false, {}, {}, {plat::kVkEscape, plat::kVkReturn}, false, 0,
       -1},
      {"Enter held", {50, 50}, -1, false, false, {}, {}, {plat::kVkReturn}, false, 0, 2},
      // Esc and Enter count while the keys are held now, not by the recorded
      // presses, which each poll clears.
      {"Esc only in the down set", {50, 50}, -1, false, false, {plat::kVkEscape}, {}, {}, false, 0, 0},
      {"Enter only in the down set", {50, 50}, -1, false, false, {plat::kVkReturn}, {}, {}, false, 0, 0},
  };
  plat::InputState& live = engine_.platform()->input();
  for (const Row& r : rows) {
    input_.pointer = r.pointer;
    input_.cancel = r.escape;
    areas_.m_selectedArea = r.selected;
    keyboard_.ClearDownAndUp();
    for (uint32_t vk : r.down) keyboard_.KeyDown(vk);
    for (uint32_t vk : r.up) {
      keyboard_.KeyDown(vk);
      keyboard_.KeyUp(vk);
    }
    for (uint32_t vk : r.held) live.SetLive(static_cast<uint8_t>(vk), true);
    areas_.PollClickAreas(kAreaVar, kButtonVar, 3, r.flag_a, r.flag_b);
    for (uint32_t vk : r.held) live.SetLive(static_cast<uint8_t>(vk), false);
    EXPECT_EQ(Var(kAreaVar), r.area) << r.what;
    EXPECT_EQ(Var(kButtonVar), r.button) << r.what;
    EXPECT_FALSE(input_.cancel) << r.what;
    EXPECT_FALSE(keyboard_.IsDown(plat::kVkLButton) || keyboard_.IsUp(plat::kVkLButton)) << r.what;
  }
  // Not while a screen is open.
  script_.SetVariable(kAreaVar, 55);
  input_.screen_open = true;
  areas_.PollClickAreas(kAreaVar, kButtonVar, 3, false, false);
  EXPECT_EQ(Var(kAreaVar), 55);
}

TEST_F(MastovClickAreasTest, NavigationByRecordsAndByGeometry) {
  // A row 0, 1, 2; 3 below 1 overlapping it; 4 at 1's left edge too (the
  // later index wins among equal coordinates); 5 off to the side, no overlap.
  On(0, {0, 0, 10, 10});
  On(1, {20, 0, 30, 10});
  On(2, {40, 0, 50, 10});
  On(3, {22, 20, 28, 30});
  On(4, {20, 40, 30, 50});
  On(5, {100, 100, 110, 110});
  areas_.m_areaCount = 6;
  struct Case {
    int32_t from;
    uint32_t vk;
    int32_t to;
  } cases[] = {
      {0, plat::kVkRight, 1}, {1, plat::kVkLeft, 0},  {1, plat::kVkRight, 2}, {2, plat::kVkRight, 0},  // far side
      {0, plat::kVkLeft, 2},  {1, plat::kVkDown, 3},  {3, plat::kVkDown, 4},  {4, plat::kVkDown, 1},   // far side
      {1, plat::kVkUp, 4},    {4, plat::kVkUp, 3},    {5, plat::kVkLeft, 5},  {5, plat::kVkUp, 5},     // no overlap
      {0, plat::kVkDown, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(areas_.NavigateGeometric(c.from, c.vk), c.to) << c.from << " key " << c.vk;
  // Equal coordinates: areas 6 and 7 both right below 0; the later wins.
  On(6, {0, 20, 10, 30});
  On(7, {0, 20, 10, 30});
  areas_.m_areaCount = 8;
  EXPECT_EQ(areas_.NavigateGeometric(0, plat::kVkDown), 7);
  // Records: right of 0 is 2 when on; when off its secondary right is followed.
  areas_.SetAreaLinks(0, {-1, -1, -1, 2, -1, -1, -1, -1});
  EXPECT_EQ(areas_.NavigateByLinks(0, plat::kVkRight), 2);
  script_.SetVariable(12, 0);
  areas_.SetAreaLinks(2, {-1, -1, -1, -1, -1, -1, -1, 5});
  EXPECT_EQ(areas_.NavigateByLinks(0, plat::kVkRight), 5);
  // A ring of disabled areas keeps the index.
  areas_.SetAreaLinks(2, {-1, -1, -1, -1, -1, -1, -1, 2});
  EXPECT_EQ(areas_.NavigateByLinks(0, plat::kVkRight), 0);
}

TEST_F(MastovClickAreasTest, HeldEscAndEnterCountOnEveryPoll) {
  On(0, {0, 0, 100, 100});
  input_.pointer = {50, 50};
  plat::InputState& live = engine_.platform()->input();
  for (uint32_t vk : {plat::kVkEscape, plat::kVkReturn}) {
    const int32_t expected = vk == plat::kVkEscape ? -1 : 2;
    keyboard_.KeyDown(vk);
    live.SetLive(static_cast<uint8_t>(vk), true);
    for (int poll = 0; poll < 2; ++poll) {
      areas_.PollClickAreas(kAreaVar, kButtonVar, 1, false, false);
      EXPECT_EQ(Var(kButtonVar), expected) << vk << " poll " << poll;
    }
    live.SetLive(static_cast<uint8_t>(vk), false);
    areas_.PollClickAreas(kAreaVar, kButtonVar, 1, false, false);
    EXPECT_EQ(Var(kButtonVar), 0) << vk << " released";
  }
}

TEST_F(MastovClickAreasTest, NavigationKeepsToTheAreasInUse) {
  On(0, {0, 0, 10, 10});
  On(1, {20, 0, 30, 10});
  areas_.SetAreaLinks(0, {-1, -1, -1, 1, -1, -1, -1, -1});
  struct Case {
    uint8_t count;
    int32_t links_from_0, geometric_from_1;
  };
  // Area 1 is on, but only in use with a count of 2.
  for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 0}}) {
    areas_.m_areaCount = c.count;
    EXPECT_EQ(areas_.NavigateByLinks(0, plat::kVkRight), c.links_from_0) << int{c.count};
    EXPECT_EQ(areas_.NavigateGeometric(1, plat::kVkRight), c.geometric_from_1) << int{c.count};
  }
  // The arrow keys' search for an area that is on skips those not in use.
  // From area 1 as the start, with nothing under the pointer.
  areas_.m_areaCount = 1;
  areas_.SelectArea(1);
  input_.pointer = {25, 5};
  areas_.OnArrowKey(plat::kVkRight);
  EXPECT_EQ(areas_.m_selectedArea, 0);
}

TEST_F(MastovClickAreasTest, TheMoveReplacesTheHighestHighlightedArea) {
  ASSERT_TRUE(layers_.CreateLayer(0, 640, 480));
  layers_.ShowLayer(0, 0, 0);
  On(0, {10, 10, 20, 20});
  On(1, {40, 10, 50, 20});
  On(5, {70, 10, 80, 20});
  auto drawn = [&](int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, layers_.Layer(0)->ColorPlane().At32(x, y), 4);
    return (v & 0xFFFFFFu) != 0;
  };
  // The wait highlights area 0 under the pointer; the right arrow then marks
  // area 1 too, without drawing it; area 5 is marked but not in use.
  input_.pointer = {15, 15};
  areas_.StartClickAreaWait(kAreaVar, kButtonVar, 2, false, false);
  areas_.OnArrowKey(plat::kVkRight);
  areas_.m_clickAreas[5].highlighted = 1;
  ASSERT_EQ(areas_.m_clickAreas[0].highlighted, 1);
  ASSERT_EQ(areas_.m_clickAreas[1].highlighted, 1);
  ASSERT_FALSE(drawn(45, 15));
  // A move over area 0: area 1 is the highlighted one, so it is drawn and
  // cleared, and area 0 drawn and set.
  areas_.OnPointerMove(15, 15);
  EXPECT_EQ(areas_.m_clickAreas[1].highlighted, 0);
  EXPECT_EQ(areas_.m_clickAreas[0].highlighted, 1);
  EXPECT_TRUE(drawn(45, 15));
  EXPECT_TRUE(drawn(15, 15));
  EXPECT_EQ(areas_.m_clickAreas[5].highlighted, 1);
  EXPECT_FALSE(drawn(75, 15));
}

TEST_F(MastovClickAreasTest, MapFromLayersStaysInsideBothBuffers) {
  // A 32-bit layer smaller than the range, read with negative offsets past
  // 640 x 480.
  ASSERT_TRUE(layers_.CreateLayer(3, 4, 4));
  layers_.FillLayer(3, 9, 9, 9);
  areas_.MarkChoiceLayout(131, -50, -50, 2000, 2000, -2, -2, 7, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 0), 7);
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 2), 0);
  areas_.MarkChoiceLayout(3, 600, 470, 100, 100, 600, 470, 5, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(639, 479), 0) << "past the layer";
  // A negative layer names none.
  areas_.FreeChoiceLayout();
  areas_.MarkChoiceLayout(-125, 0, 0, 10, 10, 0, 0, 7, false);
  EXPECT_FALSE(areas_.HasChoiceLayout());
  // An 8-bit layer is read by its index bytes.
  auto indexed = std::make_unique<CAlphaSurface>();
  std::vector<uint8_t> palette(1024, 0);
  ASSERT_TRUE(indexed->Create8(3, 2, palette.data()));
  indexed->m_bits[1] = 4;
  layers_.SetLayer(8, std::move(indexed));
  areas_.MarkChoiceLayout(8, 0, 0, 640, 480, 0, 0, 9, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(1, 0), 9);
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 0), 0);
  EXPECT_EQ(areas_.ChoiceLayoutAt(3, 0), 0);
}

TEST_F(MastovClickAreasTest, TheHighlightIsASolidFillThatASecondDrawLeaves) {
  ASSERT_TRUE(layers_.CreateLayer(0, 640, 480));
  layers_.ShowLayer(0, 5, 0);
  On(0, {10, 10, 20, 20});
  areas_.m_areaCount = 1;
  auto pixel = [&](int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, layers_.Layer(0)->ColorPlane().At32(x, y), 4);
    return v & 0xFFFFFFu;
  };
  for (int pass = 0; pass < 2; ++pass) {
    areas_.DrawClickArea(0);
    EXPECT_EQ(pixel(15, 10), 0x0A141Eu) << pass;  // (10, 20, 30) moved by the view position
    EXPECT_EQ(pixel(14, 10), 0u) << pass;
  }
}

}  // namespace
}  // namespace branch2
