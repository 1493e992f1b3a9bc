// The click areas over the real script stores: the hit test (rectangles,
// switches and the choice-layout map), the poll table, the key navigation
// by links and by geometry, and the clipped map writes.
#include "app/click_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/engine_factory.h"
#include "app/fake_area_input.h"
#include "engine/engine_objects.h"
#include "engine/keyboard_state.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "script/script_context.h"

namespace engine::testing {
namespace {

// The result variables lie away from the switch variables 10 + i that On() sets, so writing a
// result cannot turn an area on or off.
constexpr uint32_t kAreaVar = 100, kButtonVar = 101;

class ClickAreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_->app.m_programFolder = folder_.path();
    // No image archive yet: the test that loads a layout picture connects again with one.
    areas_.Connect(&script_, &layers_, nullptr, nullptr, &keyboard_);
  }
  // Area i on through variable 10 + i.
  void On(int32_t i, plat::Rect r) {
    // The 1 after the rectangle selects a variable as the switch; with 0 the number names a flag
    // instead, as area 2 does in the first test.
    areas_.DefineArea(i, r, 1, static_cast<uint16_t>(10 + i), 255, 255, 255);
    script_.SetVariable(10 + i, 1);
  }
  int32_t Var(int32_t n) { return script_.m_variables->Get(n); }
  // Layer n: a w x h 32-bit surface of one grey level.
  void PutLayer(int32_t n, int32_t w, int32_t h, uint8_t grey) {
    auto surface = std::make_unique<CSurface>();
    ASSERT_TRUE(surface->Create(w, h, 0));
    surface->Fill(grey, grey, grey);
    layers_.SetLayer(n, std::move(surface));
  }

  // The order of the members matters: the context comes out of the engine, the layers are built on
  // the context, and areas_ comes last, so it is destroyed before the script, layers, keyboard and
  // input it was given.
  fixtures::HeadlessEngine engine_;
  EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_areas"};
  CScriptContext script_;
  CLayerManager layers_{*ctx_};
  CKeyboardState keyboard_{nullptr};
  FakeAreaInput input_;
  CClickAreas areas_{input_};
};

TEST_F(ClickAreasTest, TheLowerNumberWinsAndASwitchedOffAreaIsNeverHit) {
  On(0, {100, 100, 300, 300});
  On(1, {200, 200, 400, 400});
  // The poll and the wait are passed the number of areas; a test that calls HitTest directly sets
  // it by hand.
  areas_.m_areaCount = 2;
  // (250, 250) lies in both rectangles and the lower number wins; (350, 350) lies in area 1 alone.
  EXPECT_EQ(areas_.HitTest(250, 250), 0);
  EXPECT_EQ(areas_.HitTest(350, 350), 1);
  EXPECT_EQ(areas_.HitTest(400, 400), -1) << "right and bottom are outside";
  // Area 2 by flag 7, off; the map names it everywhere.
  areas_.DefineArea(2, {0, 0, 0, 0}, 0, 7, 0, 0, 0);
  areas_.m_areaCount = 3;
  areas_.MarkChoiceLayout(0, 0, 0, 0, 0, 0, 0, 0, false);  // no layer: nothing made
  EXPECT_FALSE(areas_.HasChoiceLayout());
  PutLayer(5, 640, 480, 1);
  // The layer is filled with grey 1, not 0, so its pixels count as drawn and the 2 is written over
  // the whole map.
  areas_.MarkChoiceLayout(5, 0, 0, 640, 480, 0, 0, 2, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(600, 20), 2);
  EXPECT_EQ(areas_.HitTest(600, 20), -1) << "flag 7 is clear";
  script_.m_flags->SetBit(7, 1);
  EXPECT_EQ(areas_.HitTest(600, 20), 2);
  // The map says 2 here as well, yet the rectangle of area 0 still answers.
  EXPECT_EQ(areas_.HitTest(250, 250), 0);
}

TEST_F(ClickAreasTest, AMapOnlyHitIsDecidedByTheByteOfATwoByTwo256GPicture) {
  fixtures::IndexedPicture p;
  p.width = 2;
  p.height = 2;
  // Row by row: 0 and 1 above, 3 and 0 below. Placed at (10, 20), index 1 lands on (11, 20) and
  // index 3 on (10, 21).
  p.indices = {0, 1, 3, 0};
  ASSERT_TRUE(fixtures::WriteBytes(folder_.path() / "GGD",
                                   fixtures::Sm2Archive({{"MAP.GGD", fixtures::Encode256(p)}})));
  KolvenFactory factory(*ctx_);
  std::unique_ptr<IImageArchive> images = factory.CreateImageArchive();
  ASSERT_TRUE(images->Open(".\\", "GGD", "GGD"));
  // Connecting again replaces the null archive from SetUp; LoadChoiceLayout takes its picture from
  // here.
  areas_.Connect(&script_, &layers_, images.get(), nullptr, &keyboard_);
  // Area 0 stays off: the map's zero bytes (everywhere outside the picture) hit nothing.
  for (int32_t i = 1; i < 4; ++i) On(i, {0, 0, 0, 0});
  areas_.m_areaCount = 4;
  ASSERT_TRUE(areas_.LoadChoiceLayout("MAP", 10, 20));
  // The rectangles are empty, so a hit can come from the map alone. At (12, 20), just right of the
  // picture, the map holds 0, and area 0 is off, which gives -1.
  struct Case {
    int32_t x, y, area;
  } cases[] = {{10, 20, -1}, {11, 20, 1}, {10, 21, 3}, {11, 21, -1}, {12, 20, -1}, {9, 20, -1}};
  for (const Case& c : cases) EXPECT_EQ(areas_.HitTest(c.x, c.y), c.area) << c.x << "," << c.y;
  // Placed partly off the map, only the part on it is copied.
  areas_.FreeChoiceLayout();
  ASSERT_TRUE(areas_.LoadChoiceLayout("MAP", -1, -1));
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 0), 0) << "index at (1, 1)";
  // Only the picture's top left pixel still fits, at the last cell of the 640x480 map. One column
  // further right is no cell at all, which reads as -1 rather than 0.
  ASSERT_TRUE(areas_.LoadChoiceLayout("MAP", 639, 479));
  EXPECT_EQ(areas_.ChoiceLayoutAt(639, 479), 0);
  EXPECT_EQ(areas_.ChoiceLayoutAt(640, 479), -1);
  // At x = 641 no part of the picture falls on the map, and the load reports failure, as it does
  // for an unknown or an empty name.
  EXPECT_FALSE(areas_.LoadChoiceLayout("MAP", 641, 0));
  EXPECT_FALSE(areas_.LoadChoiceLayout("NONE", 0, 0));
  EXPECT_FALSE(areas_.LoadChoiceLayout("", 0, 0));
}

// The surface is 4x4. An offset of -2 puts its pixel (2, 2) on map cell (0, 0), so surface rows 2
// and 3 fill map rows 0 and 1, and row 2 of the map has no source.
TEST_F(ClickAreasTest, MarkingPastTheSurfaceOrTheMapWritesNothingOutside) {
  PutLayer(3, 4, 4, 9);
  // Layer 131 is layer 3; the rectangle runs far past both the surface and the map.
  areas_.MarkChoiceLayout(131, -50, -50, 2000, 2000, -2, -2, 7, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 0), 7) << "map row 0 reads surface row 2";
  EXPECT_EQ(areas_.ChoiceLayoutAt(0, 2), 0) << "map row 2 reads surface row 4: outside, skipped";
  // Dropping the map removes the marks made above, so the 0 read at (4, 3) below cannot be
  // confused with them.
  areas_.FreeChoiceLayout();
  areas_.MarkChoiceLayout(3, 0, 0, 2000, 2000, 0, 0, 7, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(3, 3), 7);
  EXPECT_EQ(areas_.ChoiceLayoutAt(4, 3), 0) << "past the surface: left as it was";
  // An empty pixel writes 0 unless empty pixels are skipped.
  PutLayer(4, 4, 4, 0);
  // The 7 from the previous marking is deliberately left in place: it survives when empty pixels
  // are skipped and turns into 0 when they are not.
  areas_.MarkChoiceLayout(4, 0, 0, 4, 4, 0, 0, 0, true);
  EXPECT_EQ(areas_.ChoiceLayoutAt(3, 3), 7);
  areas_.MarkChoiceLayout(4, 0, 0, 4, 4, 0, 0, 0, false);
  EXPECT_EQ(areas_.ChoiceLayoutAt(3, 3), 0);
}

// The area variable gets the area under the pointer, -2 when there is none, or -1 when Enter or
// Escape answers in click mode. The button variable gets 2 for the left button or Enter, -1 for
// the right button or Escape, and 0 for no answer. The rows outside click mode use held keys,
// those inside it use releases or the cancel signal.
TEST_F(ClickAreasTest, ThePollTable) {
  On(0, {0, 0, 100, 100});
  struct Row {
    const char* what;
    plat::Point pointer;
    int8_t selected;
    bool right, click;
    // Keys in `down` stay held during the poll; keys in `up` are pressed and let go before it.
    std::vector<uint32_t> down, up;
    bool cancel;
    uint32_t joystick;
    int32_t area, button;
  } rows[] = {
      {"outside, nothing selected", {700, 10}, -1, false, false, {}, {}, false, 0, -2, 0},
      {"outside, left held, area selected", {-1, 10}, 0, false, false, {plat::kVkLButton}, {}, false, 0, -2, 2},
      {"inside, selected", {50, 50}, 0, false, false, {}, {}, false, 0, 0, 0},
      {"Enter released in click mode", {50, 50}, -1, false, true, {}, {plat::kVkReturn}, false, 0, -1, 2},
      {"Escape with the right button in click mode", {50, 50}, -1, true, true, {}, {}, true, 0, -1, -1},
      {"Escape without the right button", {50, 50}, -1, false, true, {}, {}, true, 0, -1, 0},
      {"a complete click in click mode", {50, 50}, 0, false, true, {}, {plat::kVkLButton}, false, 0, 0, 2},
      {"joystick 0, then Escape held", {50, 50}, 0, false, false, {plat::kVkEscape}, {}, false, 0x10, 0, -1},
      {"joystick 1 then Enter held", {50, 50}, 0, false, false, {plat::kVkReturn}, {}, false, 0x20, 0, 2},
      {"right held with the right button", {50, 50}, 0, true, false, {plat::kVkRButton}, {}, false, 0, 0, -1},
  };
  for (const Row& r : rows) {
    input_.pointer = r.pointer;
    input_.cancel = r.cancel;
    input_.joystick = r.joystick;
    areas_.m_selectedArea = r.selected;
    // The keyboard is shared by the rows, so keys left over from one would answer the next.
    keyboard_.ClearDownAndUp();
    for (uint32_t vk : r.down) keyboard_.KeyDown(vk);
    for (uint32_t vk : r.up) {
      keyboard_.KeyDown(vk);
      keyboard_.KeyUp(vk);
    }
    areas_.PollClickAreas(kAreaVar, kButtonVar, 1, r.right, r.click);
    EXPECT_EQ(Var(kAreaVar), r.area) << r.what;
    EXPECT_EQ(Var(kButtonVar), r.button) << r.what;
    // The poll uses up the cancel signal and both states of Enter, even in rows where they did not
    // decide the result; a second poll must not see them again.
    EXPECT_FALSE(input_.cancel) << r.what;
    EXPECT_FALSE(keyboard_.IsDown(plat::kVkReturn) || keyboard_.IsUp(plat::kVkReturn)) << r.what;
  }
  // A system screen open: nothing is written.
  script_.SetVariable(kAreaVar, 55);
  input_.screen_open = true;
  areas_.PollClickAreas(kAreaVar, kButtonVar, 1, false, false);
  EXPECT_EQ(Var(kAreaVar), 55);
}

// Of the eight links, index 3 is the way right and index 7 its alternate, tried when the first
// target is off. Area 1 is on and nearer to area 0 than area 3 is, so ending on 3 also shows that
// links go before geometry.
TEST_F(ClickAreasTest, ANegativeLinkKeepsTheSelectionAndLinksSkipInactiveAreas) {
  On(0, {0, 0, 10, 10});
  On(1, {20, 0, 30, 10});
  areas_.DefineArea(2, {40, 0, 50, 10}, 1, 12, 0, 0, 0);  // off
  On(3, {60, 0, 70, 10});
  areas_.m_areaCount = 4;
  // Right of 0 is 2 (off), whose alternate right is 3; left of 0 is -1.
  areas_.SetAreaLinks(0, {-1, -1, -1, 2, -1, -1, -1, -1});
  areas_.SetAreaLinks(2, {-1, -1, -1, -1, -1, -1, -1, 3});
  areas_.m_selectedArea = 0;
  areas_.m_keyNavStarted = 1;
  areas_.OnArrowKey(plat::kVkLeft);
  EXPECT_EQ(areas_.m_selectedArea, 0) << "a link of -1 keeps the selection";
  areas_.OnArrowKey(plat::kVkUp);
  EXPECT_EQ(areas_.m_selectedArea, 0);
  areas_.OnArrowKey(plat::kVkRight);
  EXPECT_EQ(areas_.m_selectedArea, 3) << "past the inactive area to its alternate";
  EXPECT_EQ(areas_.m_clickAreas[3].highlighted, 1);
  EXPECT_EQ(areas_.m_clickAreas[0].highlighted, 0);
  // A ring of inactive areas ends after 64 steps with the selection kept.
  areas_.SetAreaLinks(3, {-1, -1, -1, 2, -1, -1, -1, -1});
  // Area 3 leads right to 2, and the alternate of 2 is 2 itself, which is off. Without a limit on
  // the steps this search would not end.
  areas_.SetAreaLinks(2, {-1, -1, -1, -1, -1, -1, -1, 2});
  areas_.OnArrowKey(plat::kVkRight);
  EXPECT_EQ(areas_.m_selectedArea, 3);
}

// Moving right from 2 finds nothing further and wraps to 0; moving up from 1 wraps within the
// column to 3. Area 3 shares no height with the upper row, so Right leaves it where it is.
TEST_F(ClickAreasTest, GeometricNavigationAndItsWrap) {
  // A row of three (0, 1, 2 from the left) and one below the middle (3).
  On(0, {0, 0, 10, 10});
  On(1, {20, 0, 30, 10});
  On(2, {40, 0, 50, 10});
  On(3, {20, 20, 30, 30});
  areas_.m_areaCount = 4;
  struct Case {
    int32_t from;
    uint32_t vk;
    int32_t to;
  } cases[] = {
      {2, plat::kVkRight, 0},  // wraps to the left-most of the row
      {0, plat::kVkRight, 1}, {1, plat::kVkLeft, 0},  {0, plat::kVkLeft, 2},
      {1, plat::kVkDown, 3},  {3, plat::kVkUp, 1},    {1, plat::kVkUp, 3},
      {3, plat::kVkDown, 1},  {3, plat::kVkRight, 3}, // nothing beside it
  };
  for (const Case& c : cases) EXPECT_EQ(areas_.NavigateGeometric(c.from, c.vk), c.to) << c.from << " " << c.vk;
  // Nothing selected: the key start decides, searching forwards for Right.
  areas_.SelectArea(66);  // 66 mod 64 = 2
  EXPECT_EQ(areas_.m_keyStartArea, 2);
  areas_.SelectArea(-1);
  EXPECT_EQ(areas_.m_keyStartArea, 2) << "-1 keeps the start";
  // The pointer rests outside all four rectangles, so it offers no area to start from. The search
  // begins with the key start itself, and since area 2 is on, it is taken at once instead of its
  // neighbour.
  input_.pointer = {600, 400};
  areas_.OnArrowKey(plat::kVkRight);
  EXPECT_EQ(areas_.m_selectedArea, 2);
}

// The wait reports 1 for the left button, where the poll reports 2; the right button is -1 in
// both.
TEST_F(ClickAreasTest, TheWaitEndsWithTheAreaAndTheButtonAndOnlyItsOwnInstruction) {
  On(0, {100, 100, 300, 300});
  On(1, {200, 200, 400, 400});
  // No script runs here, so the instruction number is set by hand; the wait ends the script's
  // state only while that still reads 133.
  script_.m_state = 133;
  areas_.StartClickAreaWait(kAreaVar, kButtonVar, 2, false, false);
  // A refused release leaves the wait running, so the left release at the same point can still
  // answer it.
  EXPECT_FALSE(areas_.OnRightRelease(250, 250)) << "the right button is not accepted";
  EXPECT_TRUE(areas_.OnLeftRelease(250, 250, false));
  EXPECT_EQ(Var(kAreaVar), 0);
  EXPECT_EQ(Var(kButtonVar), 1);
  EXPECT_EQ(script_.GetWaitState(), -1);
  // Right button accepted; a wait taken over by another command stays.
  areas_.StartClickAreaWait(kAreaVar, kButtonVar, 2, true, false);
  // Another instruction now owns the state: the results are still written, but 141 must stay, or
  // that instruction's wait would be cut short.
  script_.m_state = 141;
  EXPECT_TRUE(areas_.OnRightRelease(350, 350));
  EXPECT_EQ(Var(kAreaVar), 1);
  EXPECT_EQ(Var(kButtonVar), -1);
  EXPECT_EQ(script_.GetWaitState(), 141);
  // Enter's release reports area -1.
  script_.m_state = 133;
  areas_.StartClickAreaWait(kAreaVar, kButtonVar, 2, false, false);
  // The last argument tells Enter from a real click; the point (-1, -1) lies in no area.
  EXPECT_TRUE(areas_.OnLeftRelease(-1, -1, true));
  EXPECT_EQ(Var(kAreaVar), -1);
}

TEST_F(ClickAreasTest, TheHighlightIsInvertedOnTheVisibleLayerAndRemovedAtTheEnd) {
  PutLayer(0, 640, 480, 0);
  // The highlight is drawn on the visible layer, so layer 0 has to be shown before the wait
  // starts.
  layers_.ShowLayer(0, 0, 0);
  // Drops the top byte, so that the comparison is about colour alone. The layer is black, which
  // makes a nonzero result mean inverted.
  auto pixel = [this](int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, layers_.Layer(0)->ColorPlane().At32(x, y), 4);
    return v & 0x00FFFFFFu;
  };
  On(0, {100, 100, 200, 200});
  On(1, {300, 100, 400, 200});
  input_.pointer = {150, 150};
  script_.m_state = 133;
  // The wait looks up the area under the pointer at its start, without waiting for a first move.
  areas_.StartClickAreaWait(kAreaVar, kButtonVar, 2, false, false);
  EXPECT_NE(pixel(150, 150), 0u) << "the area under the pointer is highlighted";
  EXPECT_EQ(pixel(350, 150), 0u);
  // Inverting twice gives back the old pixels, so the old area has to be inverted exactly once
  // more before the selection moves to area 1.
  areas_.OnPointerMove(350, 150);
  EXPECT_EQ(pixel(150, 150), 0u) << "the old highlight drawn again is gone";
  EXPECT_NE(pixel(350, 150), 0u);
  EXPECT_EQ(areas_.m_selectedArea, 1);
  // The release both answers with area 1 and takes its highlight away, leaving the picture as it
  // was before the wait.
  areas_.OnLeftRelease(350, 150, false);
  EXPECT_EQ(pixel(350, 150), 0u);
  EXPECT_EQ(Var(kAreaVar), 1);
}

}  // namespace
}  // namespace engine::testing
