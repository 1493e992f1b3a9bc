// The panel: surface slots and the dirty rectangle as the player sees it on
// the headless frame, part tables, button-state composition, motions and
// fades; hit tests, focus moves, mouse and key handling, and the per-frame
// state machine, through a panel that records what it is asked to draw.
#include "windows/panel.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/keyboard_state.h"
#include "graphics/layer_manager.h"
#include "engine/text_helpers.h"
#include "platform/keys.h"
#include "window_world.h"

namespace engine {
namespace {

using testing::FlatSurface;
using testing::Rgb;
using testing::WindowWorld;

// Draws, clicks and state steps become tokens instead of pixels; a highlight also carries its
// flag, as in H1/1. The opening, active and resuming handlers do not call the base, so they leave
// the state where the test put it, while closing and mouse moves go on to the base after their
// note.
class RecordingPanel : public CPanel {
 public:
  // Refuses the items a test lists by answering kNoItem, and counts its calls so a test can bound
  // how long a focus search runs.
  int32_t FilterItem(int32_t item) override {
    ++filter_calls;
    return refused.count(item) ? kNoItem : item;
  }
  void DrawItemNormal(int32_t i, int32_t) override { Note("N" + std::to_string(i)); }
  void DrawItemHighlight(int32_t i, int32_t f) override { Note("H" + std::to_string(i) + "/" + std::to_string(f)); }
  void DrawItemPressed(int32_t i, int32_t) override { Note("P" + std::to_string(i)); }
  void OnItemClick(int32_t i) override { Note("C" + std::to_string(i)); }
  void OnStateOpening() override { Note("opening"); }
  void OnStateActive() override { Note("active"); }
  void OnStateResuming() override { Note("resuming"); }
  void OnStateClosing() override {
    Note("closing");
    CPanel::OnStateClosing();
  }
  void OnMouseMove(uint32_t flags, const plat::Point* p) override {
    if (note_moves) Note("move");
    CPanel::OnMouseMove(flags, p);
  }
  // What was asked since the last call, separated by spaces.
  std::string Take() {
    std::string s = calls.str();
    calls.str("");
    if (!s.empty()) s.pop_back();
    return s;
  }
  // Open comes first because it sets the opening state and releases the slots; the state is then
  // forced to active without running the opening step. Anything bound to a slot before this call
  // is lost.
  void Activate() {
    Open();
    m_state = kActive;
  }

  std::set<int32_t> refused;
  int filter_calls = 0;
  bool note_moves = false;

 private:
  void Note(const std::string& s) { calls << s << ' '; }
  std::ostringstream calls;
};

// The panel is declared after the world, so it is built later and destroyed earlier, and the world
// is there for the panel's whole life.
class PanelTest : public ::testing::Test {
 protected:
  WindowWorld w;
  RecordingPanel p;
};

TEST_F(PanelTest, ARepaintShowsExactlyTheUnionOfWhatWasDrawnOnTheScreenCopy) {
  EXPECT_FALSE(p.Invalidate());  // a new panel has nothing to repaint
  EXPECT_TRUE(w.repaints.empty());
  ASSERT_TRUE(p.BindSurface(0, kSlotBackBuffer));
  ASSERT_TRUE(p.BindSurface(1, kSlotLayer0));      // layer 0, 0x101010
  ASSERT_TRUE(p.BindSurface(2, kSlotLayer0 + 1));  // layer 1
  w.ClearFrame(0x123456);

  // The seventh argument is the target slot and the last two are the position in it. This blit
  // covers 20,30 to 30,40 and the next 100,200 to 105,205, so the union is 20,30 to 105,205, right
  // and bottom exclusive.
  ASSERT_TRUE(p.Blit(0, 1, 0, 0, 10, 10, 0, 20, 30));
  ASSERT_TRUE(p.Blit(0, 1, 0, 0, 5, 5, 0, 100, 200));
  *reinterpret_cast<uint32_t*>(w.back_buffer->ColorPlane().At32(300, 300)) = 0xFFFFFF;  // changed, not drawn
  EXPECT_TRUE(p.Invalidate());
  ASSERT_EQ(w.repaints.size(), 1u);
  const plat::Rect r = w.repaints[0];
  EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{20, 30, 105, 205}));
  struct {
    int32_t x, y;
    uint32_t rgb;
  } probes[] = {
      {20, 30, 0x101010},   {29, 39, 0x101010}, {104, 204, 0x101010},  // drawn
      {50, 100, 0x000000},                                            // inside the union: repainted as it is
      {19, 30, 0x123456},   {105, 204, 0x123456}, {20, 29, 0x123456},  // just outside
      {300, 300, 0x123456},                                           // outside: not repainted
  };
  // The frame was cleared to 0x123456 beforehand, so that colour marks a pixel the repaint did not
  // touch, while black inside the union is the screen copy's own content.
  for (auto pr : probes) EXPECT_EQ(w.Frame(pr.x, pr.y), pr.rgb) << pr.x << "," << pr.y;
  EXPECT_FALSE(p.Invalidate());  // the rectangle is empty again
  // Empty is kept as an inside-out rectangle, left and top at the screen size and right and bottom
  // at 0, so that taking minimum and maximum with the first drawn rectangle gives exactly that
  // rectangle.
  EXPECT_EQ((std::array{p.m_dirty.left, p.m_dirty.top, p.m_dirty.right, p.m_dirty.bottom}),
            (std::array{640, 480, 0, 0}));

  // A blit into a layer slot marks nothing.
  ASSERT_TRUE(p.Blit(0, 1, 0, 0, 10, 10, 2, 0, 0));
  EXPECT_FALSE(p.Invalidate());
  // Text widens the rectangle but does not mark it: nothing is painted
  // until another drawing marks it.
  ASSERT_TRUE(p.DrawTextPlain(0, 10, 10, "AB", false, 16));
  EXPECT_FALSE(p.Invalidate());
  EXPECT_EQ(w.repaints.size(), 1u);
  // One pixel at 600,400 marks the rectangle that the text had already widened from 10,10, so the
  // repaint runs from 10,10 to 601,401 and the text appears with it.
  ASSERT_TRUE(p.Blit(0, 1, 0, 0, 1, 1, 0, 600, 400));
  EXPECT_TRUE(p.Invalidate());
  ASSERT_EQ(w.repaints.size(), 2u);
  const plat::Rect t = w.repaints[1];
  EXPECT_EQ((std::array{t.left, t.top, t.right, t.bottom}), (std::array{10, 10, 601, 401}));
}

TEST_F(PanelTest, SlotsBindByKindAndFollowTheSurfacesTheyShow) {
  CSurface frame;
  ASSERT_TRUE(frame.Create(8, 8, 0));
  struct {
    int32_t slot, kind;
    bool bound;
    CSurface* expected;  // null: check only `bound`
  } cases[] = {
      {0, kSlotBackBuffer, true, w.back_buffer.get()},
      {1, kSlotThumbnails, true, w.thumbnails.get()},
      {2, kSlotCapture, true, nullptr},
      {3, kSlotMessageWindow0, false, nullptr},  // window 0 has no frame yet
      {4, kSlotLayer0, true, w.layers[0].get()},
      {5, kSlotLayer0 + 7, true, w.layers[7].get()},
      {6, 12, false, nullptr},
      {7, kSlotExternal, false, nullptr},  // only BindExternalSurface binds it
      {8, -1, false, nullptr},
      {32, kSlotBackBuffer, false, nullptr},
      {-1, kSlotBackBuffer, false, nullptr},
  };
  // A failed bind must leave the slot without a surface, so the result and the lookup are checked
  // together. Slot numbers 32 and -1 are out of range: both the bind and the lookup have to take
  // them without touching a record.
  for (auto c : cases) {
    EXPECT_EQ(p.BindSurface(c.slot, c.kind), c.bound) << c.slot;
    EXPECT_EQ(p.SlotSurface(c.slot) != nullptr, c.bound) << c.slot;
    if (c.expected) {
      EXPECT_EQ(p.SlotSurface(c.slot), c.expected) << c.slot;
    }
  }
  EXPECT_EQ(Rgb(*p.SlotSurface(2), 0, 0), 0x303030u);  // the panel's own capture
  EXPECT_TRUE(p.IsScreenSlot(0));
  EXPECT_FALSE(p.IsScreenSlot(4));

  w.window0_frame = &frame;
  EXPECT_TRUE(p.BindSurface(3, kSlotMessageWindow0));
  EXPECT_TRUE(p.IsScreenSlot(3));
  // A slot shows what its owner holds now: a replaced layer or a window
  // without a frame never leaves it pointing at a freed surface.
  w.layers[0] = FlatSurface(4, 4, 0xABCDEF);
  EXPECT_EQ(p.SlotSurface(4), w.layers[0].get());
  // The bind of slot 3 succeeded earlier, but its surface is looked up again on use. With the
  // frame gone the lookup gives null, and a blit into the slot has to fail rather than draw.
  w.window0_frame = nullptr;
  EXPECT_EQ(p.SlotSurface(3), nullptr);
  EXPECT_FALSE(p.Blit(0, 4, 0, 0, 1, 1, 3, 0, 0));

  EXPECT_FALSE(p.BindExternalSurface(9, nullptr));
  EXPECT_TRUE(p.BindExternalSurface(9, &frame));
  EXPECT_EQ(p.SlotKind(9), kSlotExternal);
  EXPECT_FALSE(p.CreateSlotSurface(10, 0, 5));
  ASSERT_TRUE(p.CreateSlotSurface(10, 22, 22));
  const CSurface* made = p.SlotSurface(10);
  EXPECT_EQ(made->m_alphaMode, 1);
  ASSERT_NE(made->m_alphaPlane, nullptr);
  EXPECT_EQ(made->m_alphaPlane[0], 0);  // black and fully transparent
  EXPECT_EQ(Rgb(*made, 21, 21), 0u);
}

// The pictures differ in their part tables: none, an empty one and one of three entries. The mask
// holds item numbers as pixel values, with 255 for no item.
class PanelImagesTest : public PanelTest {
 protected:
  void SetUp() override {
    using fixtures::EncodeFormat2;
    using fixtures::FlatPicture;
    const std::vector<ImagePart> none, three = {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}};
    fixtures::IndexedPicture mask;
    mask.width = 700;  // wider and taller than the screen: cut to 640x480
    mask.height = 500;
    mask.indices.assign(700 * 500, 255);
    // Writes a 10 by 10 block of one item number into the mask. The row stride is the full 700
    // pixels of the picture, not the 640 that remain after the cut.
    auto square = [&](int x0, int y0, uint8_t v) {
      for (int y = y0; y < y0 + 10; ++y)
        for (int x = x0; x < x0 + 10; ++x) mask.indices[static_cast<size_t>(y) * 700 + x] = v;
    };
    square(10, 10, 3);
    square(100, 100, 7);
    // This block reaches 644,484, past the cut at 640 by 480, so 5 by 5 pixels of it remain and
    // 639,479 is the last one that can be hit.
    square(635, 475, 4);
    static const std::vector<fixtures::ArchiveItem> images = {
        {"NOTAB.GGD", EncodeFormat2(FlatPicture(4, 4, 0xFF808080), true)},
        {"EMPTY.GGD", EncodeFormat2(FlatPicture(4, 4, 0xFF808080), true, &none)},
        {"THREE.GGD", EncodeFormat2(FlatPicture(4, 4, 0xFF808080), true, &three)},
        {"MASK.GGD", fixtures::Encode256(mask, fixtures::Coding::kLiterals)}};
    w.AddImages(images);
  }
};

TEST_F(PanelImagesTest, PartCountsAndParts) {
  ASSERT_TRUE(p.LoadSurfaceImage(1, "NOTAB"));
  ASSERT_TRUE(p.LoadSurfaceImage(2, "EMPTY"));
  ASSERT_TRUE(p.LoadSurfaceImage(3, "THREE"));
  ASSERT_TRUE(p.BindSurface(0, kSlotBackBuffer));
  struct {
    int32_t slot, count;
  } cases[] = {{1, 0}, {2, -1}, {3, 2}, {0, 0}, {32, 0}, {-1, 0}, {5, 0}};
  // The count is the table's length less one, as entry 0 is not counted: three entries give 2 and
  // an empty table gives -1. A picture without a table, an unbound slot and a slot number out of
  // range all give 0, so a caller must be ready for both 0 and -1.
  for (auto c : cases) EXPECT_EQ(p.GetImagePartCount(c.slot), c.count) << c.slot;

  CPanelPart part;
  // Entry 2 is 10, 20, 30, 40, 50, 60, read as target position, source position and size. The
  // mode, 1, comes from the last argument and the source slot, 3, from the slot asked.
  ASSERT_TRUE(p.GetImagePartWithMode(&part, 3, 2, 1));
  EXPECT_EQ((std::array{part.mode, part.dest_x, part.dest_y, part.src_x, part.src_y, part.width, part.height,
                        part.src_slot}),
            (std::array{1, 10, 20, 30, 40, 50, 60, 3}));
  EXPECT_FALSE(p.GetImagePart(&part, 0, 1));  // slot 0 has no part table for the panel
  EXPECT_FALSE(p.GetImagePart(nullptr, 3, 1));
  EXPECT_FALSE(p.GetImagePart(&part, 3, kMaxImageParts + 1));
}

TEST_F(PanelImagesTest, AMissingImageIsReportedAndAMissingMaskIsNot) {
  EXPECT_FALSE(p.LoadSurfaceImage(4, "GONE"));
  ASSERT_EQ(w.Boxes().size(), 1u);
  EXPECT_EQ(w.Boxes()[0], "GONE" + Sjis(" の読み込みに失敗しました。"));
  // Mask failures are silent, so the box count below stays at the one that the missing surface
  // image raised.
  EXPECT_FALSE(p.LoadHitMask("GONE"));
  EXPECT_FALSE(p.LoadHitMask("THREE"));  // not an 8-bit picture
  EXPECT_EQ(w.Boxes().size(), 1u);
  EXPECT_FALSE(p.m_hitMask);
}

TEST_F(PanelImagesTest, HitTestsGoThroughTheMaskThenTheRectangles) {
  ASSERT_TRUE(p.LoadHitMask("MASK"));
  p.SetHitRect(5, plat::Rect{50, 50, 80, 80});
  p.SetHitRect(6, plat::Rect{60, 60, 90, 90});
  // This rectangle covers the screen and has the highest index, so it would win the overlapping
  // points if it counted. Disabling it shows that the enabled flag is honoured.
  p.SetHitRect(9, plat::Rect{0, 0, 640, 480});
  p.m_hitRects[9].enabled = 0;
  p.refused = {7};
  struct {
    int32_t x, y, item;
  } cases[] = {
      {15, 15, 3},     // the mask's item
      {105, 105, 255}, // the mask's item, refused by the panel: no fall-through
      {639, 479, 4},   // the mask's last pixel
      {55, 55, 5},     // mask 255 falls through to the rectangles
      {70, 70, 6},     // two rectangles: the higher index wins
      {60, 60, 5},     // the left and top edges are outside a rectangle
      {50, 55, 255},
      {89, 89, 6},
      {90, 89, 255},
      {-1, 5, 255},    // outside the mask
      {700, 10, 255},
  };
  // A rectangle holds a point strictly right of its left edge and below its top edge, and strictly
  // before its right and bottom. So 60,60 misses item 6, whose corner it is, and falls to item 5,
  // while 89,89 is the last point inside item 6.
  for (auto c : cases) {
    plat::Point pt{c.x, c.y};
    EXPECT_EQ(p.HitTest(&pt), c.item) << c.x << "," << c.y;
  }
  EXPECT_EQ(p.HitTest(nullptr), kNoItem);
}

TEST_F(PanelTest, FocusMovesFollowTheLinksAndNeverReadPastTheRecords) {
  p.Activate();
  // The fourth link is where the right arrow leads, and the eighth is the one followed when this
  // item itself was refused. From 1 the right arrow reaches 2, which is refused, so the search
  // takes 2's eighth link to 3 and never its fourth link to 9.
  p.SetNavLinks(0, 0, 0, 0, 1, 0, 0, 0, 0);
  p.SetNavLinks(1, 0, 0, 0, 2, 0, 0, 0, 0);
  p.SetNavLinks(2, 0, 0, 0, 9, 0, 0, 0, 3);  // refused: its second link goes on to 3
  p.SetNavLinks(3, 0, 0, 0, 70, 0, 0, 0, 0);  // an item without a record
  p.SetNavLinks(10, 0, 0, 0, 11, 0, 0, 0, 0);
  p.SetNavLinks(11, 0, 0, 0, 0, 0, 0, 0, 12);
  p.SetNavLinks(12, 0, 0, 0, 0, 0, 0, 0, 11);  // 11 and 12 refused: a loop
  p.refused = {2, 11, 12};
  p.SetDefaultFocus(0);
  struct {
    int32_t focus, hover;
    uint32_t key;
    const char* calls;
    int32_t focus_after;
  } cases[] = {
      {255, 255, plat::kVkRight, "H0/1", 0},        // nothing focused: the default focus
      {0, 255, plat::kVkRight, "N0 H1/1", 1},
      {1, 255, plat::kVkRight, "N1 H3/1", 3},       // past the refused item
      {3, 255, plat::kVkRight, "N3 H70/1", 70},
      {70, 255, plat::kVkRight, "N70 H255/1", 255},  // no record: no link
      {10, 255, plat::kVkRight, "N10 H255/1", 255},  // gives up after 64 tries
      {255, 1, plat::kVkRight, "N1 H3/1", 3},       // the hover item becomes the focus first
      {1, 255, plat::kVkUp, "N1 H0/1", 0},
      {1, 255, plat::kVkReturn, "N1 H1/0", 1},      // not an arrow: it stays
  };
  // The old focus is drawn normal before the new one is highlighted. The flag after the slash is 1
  // when an arrow moved the focus and 0 when the key was no arrow. The hover item is cleared in
  // each case, so mouse and keys do not leave two items highlighted.
  for (auto c : cases) {
    p.m_focusItem = c.focus;
    p.m_hoverItem = c.hover;
    p.filter_calls = 0;
    p.MoveFocus(c.key);
    EXPECT_EQ(p.Take(), c.calls) << c.focus << " " << c.key;
    EXPECT_EQ(p.m_focusItem, c.focus_after);
    EXPECT_EQ(p.m_hoverItem, kNoItem);
    // Items 11 and 12 are both refused and point at each other, so without a limit the search
    // would never end; giving up leaves no focus.
    EXPECT_LE(p.filter_calls, 65);
  }
}

// The panel is opened before the rectangles are set, and the two rectangles do not touch: on1 and
// on2 each lie in one of them and off lies in neither.
class PanelInputTest : public PanelTest {
 protected:
  void SetUp() override {
    p.Activate();
    p.SetHitRect(1, plat::Rect{10, 10, 50, 50});
    p.SetHitRect(2, plat::Rect{60, 10, 100, 50});
  }
  plat::Point on1{20, 20}, on2{70, 20}, off{300, 300};
};

TEST_F(PanelInputTest, AnItemActsOnTheButtonGoingDown) {
  p.OnMouseMove(0, &on1);
  EXPECT_EQ(p.Take(), "H1/1");
  p.OnLButtonDown(0, &on1);
  EXPECT_EQ(p.Take(), "N1 P1 C1");
  EXPECT_EQ(p.m_lastClicked, 1);
  // The release makes no click token: the click was already sent by the press. Item 1 goes back to
  // normal and item 2 is highlighted with flag 0, where a mouse move would give 1.
  p.OnLButtonUp(0, &on2);  // released over another item: only highlighted
  EXPECT_EQ(p.Take(), "N1 H2/0");
  EXPECT_EQ(p.m_hoverItem, 2);
  p.OnLButtonUp(0, &off);
  EXPECT_EQ(p.Take(), "N2");
  EXPECT_EQ(p.m_hoverItem, kNoItem);
  // The releases moved the hover but left the focus on item 1, which is why item 1 is redrawn here
  // although item 2 was the last one highlighted. The same press again finds no focus and draws
  // nothing.
  p.OnLButtonDown(0, &off);  // outside every item: the clicked item loses its focus
  EXPECT_EQ(p.Take(), "N1");
  p.OnLButtonDown(0, &off);
  EXPECT_EQ(p.Take(), "");
}

// Input needs an open panel in state 3 or 4. A held right button or key stops the left button,
// press and release alike; a held left button or key stops a right press; a held right button
// stops moves; a held left or right button stops keys. The middle button stops none of the
// operations tried with it.
TEST_F(PanelInputTest, TheGuardsByStateAndHeldFlags) {
  enum Op { kDown, kUp, kRight, kMove, kKey };
  struct {
    int32_t state;
    uint8_t open;
    std::array<uint8_t, 4> held;  // left, right, middle, key
    Op op;
    bool acts;
  } cases[] = {
      {3, 1, {0, 0, 0, 0}, kDown, true},  {4, 1, {0, 0, 0, 0}, kDown, true},
      {2, 1, {0, 0, 0, 0}, kDown, false}, {5, 1, {0, 0, 0, 0}, kDown, false},
      {3, 0, {0, 0, 0, 0}, kDown, false}, {6, 1, {0, 0, 0, 0}, kDown, false},
      {3, 1, {0, 1, 0, 0}, kDown, false}, {3, 1, {0, 0, 0, 1}, kDown, false},
      {3, 1, {1, 0, 1, 0}, kDown, true},  {3, 1, {0, 1, 0, 0}, kUp, false},
      {3, 1, {0, 0, 0, 1}, kUp, false},   {3, 1, {1, 0, 0, 0}, kRight, false},
      {3, 1, {0, 0, 0, 1}, kRight, false}, {3, 1, {0, 1, 0, 0}, kRight, true},
      {3, 1, {0, 1, 0, 0}, kMove, false}, {3, 1, {1, 0, 0, 1}, kMove, true},
      {3, 1, {1, 0, 0, 0}, kKey, false},  {3, 1, {0, 1, 0, 0}, kKey, false},
      {3, 1, {0, 0, 1, 0}, kKey, true},
  };
  for (auto c : cases) {
    p.m_state = c.state;
    p.m_open = c.open;
    p.m_held = c.held;
    // The cases share one panel, so the items are reset each time: one left from the case before
    // would be redrawn and look like a reaction.
    p.m_hoverItem = p.m_focusItem = p.m_keyItem = kNoItem;
    // A right press and Enter act on the focused item here, so without a focus an accepted one
    // could not be told from a refused one.
    if (c.op == kRight || c.op == kKey) p.m_focusItem = 2;
    // A position off the screen keeps the move to on1 from being taken as an unmoved pointer.
    p.m_lastPointer = plat::Point{-1, -1};
    switch (c.op) {
      case kDown: p.OnLButtonDown(0, &on1); break;
      case kUp: p.OnLButtonUp(0, &on1); break;
      case kRight: p.OnRButtonDown(0, &on1); break;
      case kMove: p.OnMouseMove(0, &on1); break;
      case kKey: p.OnKeyDown(plat::kVkReturn, 0, 0); break;
    }
    EXPECT_EQ(!p.Take().empty(), c.acts) << "state " << c.state << " op " << c.op;
  }
}

TEST_F(PanelInputTest, EnterActsOncePerPressAndEscClicksNoItem) {
  p.m_focusItem = 1;
  // Enter presses and clicks the focused item at once and sets the held flag, which makes the
  // auto-repeats below do nothing. The release highlights the item again and keeps its focus, so
  // the next Enter works without a new move.
  p.OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(p.Take(), "P1 C1");
  p.OnKeyDown(plat::kVkReturn, 1, 0);  // held: the repeats do nothing
  p.OnKeyDown(plat::kVkReturn, 1, 0);
  EXPECT_EQ(p.Take(), "");
  p.OnKeyUp(plat::kVkReturn, 0, 0);
  EXPECT_EQ(p.Take(), "H1/0");
  EXPECT_EQ(p.m_focusItem, 1);
  EXPECT_EQ(p.m_keyItem, kNoItem);
  p.OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(p.Take(), "P1 C1");
  p.OnKeyUp(plat::kVkReturn, 0, 0);
  p.Take();

  // With hover on 2 and focus on 1, Escape restores both and then sends the press and the click
  // with 255, which is kNoItem. A panel's draw and click handlers must therefore accept kNoItem as
  // an item number.
  p.m_hoverItem = 2;
  p.OnKeyDown(plat::kVkEscape, 0, 0);
  EXPECT_EQ(p.Take(), "N2 N1 P255 C255");
  EXPECT_EQ(p.m_lastClicked, kNoItem);
  p.OnKeyUp(plat::kVkEscape, 0, 0);
  EXPECT_EQ(p.m_held[CPanel::kHeldKey], 0);
}

TEST_F(PanelTest, TheFrameStepDispatchesByState) {
  struct {
    int32_t state;
    bool result;
    const char* calls;
  } cases[] = {{0, false, ""},         {1, false, ""},         {2, true, "opening"}, {3, true, "active"},
               {4, true, "resuming"},  {6, false, ""}};
  for (auto c : cases) {
    p.m_open = 1;
    p.m_state = c.state;
    EXPECT_EQ(p.OnFrame(100, &p.m_lastPointer), c.result) << c.state;
    EXPECT_EQ(p.Take(), c.calls) << c.state;
  }
  // Closing stands apart from the table because its handler runs the base step, which releases the
  // panel and so changes the state and the open flag. The frame that closes still answers true;
  // the one after it answers false.
  p.m_state = CPanel::kClosing;
  EXPECT_TRUE(p.OnFrame(100, &p.m_lastPointer));
  EXPECT_EQ(p.Take(), "closing");
  // Closing released the panel: the next frame says it is closed.
  EXPECT_EQ(p.m_state, CPanel::kClosed);
  EXPECT_EQ(p.m_open, 0);
  EXPECT_FALSE(p.OnFrame(100, &p.m_lastPointer));
}

TEST_F(PanelInputTest, TheFrameStepFollowsThePointerAndTheButtons) {
  p.note_moves = true;
  w.buttons = {true, false, true};
  // The frame step reads the buttons into the held flags, turns a changed pointer position into a
  // mouse move, and then runs the state step, as the token order shows. The move still acts with
  // left and middle held, since only a held right button stops it.
  EXPECT_TRUE(p.OnFrame(0, &on1));
  EXPECT_EQ(p.Take(), "move H1/1 active");
  EXPECT_EQ((std::array{p.m_held[0], p.m_held[1], p.m_held[2]}), (std::array<uint8_t, 3>{1, 0, 1}));
  EXPECT_EQ(p.m_lastPointer.x, 20);
  EXPECT_TRUE(p.OnFrame(17, &on1));  // unmoved
  EXPECT_EQ(p.Take(), "active");
  EXPECT_EQ(p.m_frameTime, 17u);
}

TEST_F(PanelTest, OpeningKeepsTheInputFlagAndCursorAndClosingClearsTheHeldKeys) {
  CKeyboardState keys(w.platform());
  w.ctx().keyboard = &keys;
  w.cursors->SetDefaultCursor(-2);
  w.input_active = false;
  keys.KeyDown(plat::kVkReturn);
  // Bound before the open so that the null lookup afterwards proves the open released it.
  ASSERT_TRUE(p.BindSurface(0, kSlotBackBuffer));
  EXPECT_TRUE(p.Open());
  EXPECT_EQ(p.m_state, CPanel::kOpening);
  EXPECT_EQ(p.m_savedCursor, -2);
  EXPECT_EQ(p.m_savedInputActive, 0);
  EXPECT_EQ(p.SlotSurface(0), nullptr);  // opening starts from released slots
  w.TakeSound();
  // The qualified call runs the base step directly, past the recording override. The sounds taken
  // just before are dropped, so what remains is the closing's own releases, channel 40 before 39.
  p.CPanel::OnStateClosing();
  EXPECT_FALSE(keys.IsDown(plat::kVkReturn));
  EXPECT_TRUE(keys.WentDown(plat::kVkReturn));  // the latches stay
  std::vector<testing::SoundEvent> released = {{"release", 40, "", 0}, {"release", 39, "", 0}};
  EXPECT_EQ(w.TakeSound(), released);
  // The keyboard object is local to this test, so its pointer is taken out before the object goes
  // away.
  w.ctx().keyboard = nullptr;

  SetGameInputActive(true);
  EXPECT_TRUE(w.input_active);
  SetDefaultCursor(-13);
  EXPECT_EQ(w.cursors->GetCurrentSlot(), 1);
}

TEST_F(PanelTest, ButtonStatesAreComposedRowByRowOverTheirBackground) {
  using fixtures::Picture;
  // The overlay has three columns of 20 pixels, red, green and blue, one per button state. Its top
  // row has alpha 0 and the rest 255, so both the background and the overlay can be seen in the
  // result.
  Picture overlay{60, 12, std::vector<uint32_t>(60 * 12)};
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 60; ++x)
      overlay.At(x, y) = (y == 0 ? 0x00000000u : 0xFF000000u) | (x < 20 ? 0xFF0000u : x < 40 ? 0x00FF00u : 0x0000FFu);
  const std::vector<ImagePart> parts = {
      {0, 0, 0, 0, 0, 0}, {100, 50, 0, 0, 20, 10}, {100, 50, 20, 0, 20, 10}, {100, 50, 40, 0, 20, 12}};
  w.AddImages({{"BUTTON.GGD", fixtures::EncodeFormat2(overlay, true, &parts)}});
  ASSERT_TRUE(p.BindSurface(1, kSlotLayer0));  // the background, 0x101010
  ASSERT_TRUE(p.LoadSurfaceImage(2, "BUTTON"));
  ASSERT_TRUE(p.CreateSlotSurface(3, 200, 100));
  CPanelButtonRecord rec;
  // The arguments give background slot 1, overlay slot 2 and then the part numbers of the states,
  // with -1 for a state that does not exist.
  SetButtonStateParts(&rec, 1, 2, 1, 2, 3, -1);
  // The states are laid side by side in slot 3, and the record is rewritten to read from there:
  // source x becomes 0, 20 and 40, making 60 wide. The row is as high as its tallest state, 12,
  // though the first two are 10, so the next button starts at row 12 and not over this one.
  ASSERT_TRUE(p.ComposeButtonStates(3, &rec));
  auto at = [](const CPanelPart& c) { return std::array{c.dest_x, c.dest_y, c.src_x, c.src_y, c.width, c.height, c.src_slot}; };
  EXPECT_EQ(at(rec.parts[0]), (std::array{100, 50, 0, 0, 20, 10, 3}));
  EXPECT_EQ(at(rec.parts[1]), (std::array{100, 50, 20, 0, 20, 10, 3}));
  EXPECT_EQ(at(rec.parts[2]), (std::array{100, 50, 40, 0, 20, 12, 3}));
  EXPECT_EQ(p.m_composedWidth, 60);
  EXPECT_EQ(p.m_nextFreeRow, 12);
  const CSurface& work = *p.SlotSurface(3);
  // An opaque overlay pixel blends to 254 of 255 (the blend divides by 256).
  EXPECT_EQ(Rgb(work, 5, 5), 0xFE0000u);
  EXPECT_EQ(Rgb(work, 25, 5), 0x00FE00u);
  EXPECT_EQ(Rgb(work, 45, 11), 0x0000FEu);
  EXPECT_EQ(Rgb(work, 5, 0), 0x101010u);  // the overlay's clear row shows the background
  EXPECT_EQ(Rgb(work, 65, 5), 0u);        // nothing beyond the states

  ASSERT_TRUE(p.ComposeButtonStates(3, &rec));  // the next button goes in the next row
  EXPECT_EQ(rec.parts[0].src_y, 12);
  EXPECT_EQ(p.m_nextFreeRow, 24);

  CPanelButtonRecord broken;
  SetButtonStateParts(&broken, 1, 9, 1, 2, -1, -1);  // slot 9 is unbound
  // A failed composition must not move the row counter or the width, or the buttons composed after
  // it would be placed wrongly.
  EXPECT_FALSE(p.ComposeButtonStates(3, &broken));
  EXPECT_EQ(p.m_composedWidth, 60);
  EXPECT_EQ(p.m_nextFreeRow, 24);
}

TEST_F(PanelTest, AMotionMovesAcrossTheScreenCopyAndPutsTheBackgroundBack) {
  w.back_buffer->Fill(0, 0, 255);
  w.AddImages({{"SPRITE.GGD", fixtures::EncodeFormat2(fixtures::FlatPicture(10, 10, 0xFFFFFFFF), true)}});
  p.Activate();
  ASSERT_TRUE(p.LoadSurfaceImage(1, "SPRITE"));
  // The last two numbers are the duration and the delay: the sprite rests until 200 and arrives at
  // 1200. Its place is 100 * (time - 200) / 1000 rounded down, so 700 gives 50 and 1199 gives 99.
  ASSERT_TRUE(p.StartMotion(0, 1, plat::Rect{0, 0, 10, 10}, plat::Point{0, 100}, plat::Point{100, 100}, 1000, 200));
  const CSurface& back = *w.back_buffer;
  struct {
    uint32_t time;
    int32_t x;  // where the sprite's left edge is
  } steps[] = {{100, 0}, {200, 0}, {700, 50}, {1199, 99}, {1200, 100}};
  for (auto s : steps) {
    w.repaints.clear();
    EXPECT_TRUE(p.OnFrame(s.time, &p.m_lastPointer));
    EXPECT_EQ(p.Take(), "") << s.time;  // the state step waits while it moves
    // Row 105 cuts through the sprite, which spans rows 100 to 109, and 120 pixels reach past its
    // last position. A background not put back would show as a white trail where blue is expected.
    for (int32_t x = 0; x < 120; ++x) {
      const bool sprite = x >= s.x && x < s.x + 10;
      // An opaque white pixel blends over blue to 254, 254, 255.
      ASSERT_EQ(Rgb(back, x, 105), sprite ? 0xFEFEFFu : 0x0000FFu) << s.time << " x " << x;
    }
    EXPECT_FALSE(w.repaints.empty());
    EXPECT_EQ(w.Frame(s.x, 105), 0xFEFEFFu);
  }
  // The frame that reaches the end still skips the state step, but it counts the motion as
  // finished and drops the saved background; the next frame runs the state step again.
  EXPECT_EQ(p.m_motionsRunning, 0);
  EXPECT_FALSE(p.m_motions[0].background);
  EXPECT_TRUE(p.OnFrame(1300, &p.m_lastPointer));
  EXPECT_EQ(p.Take(), "active");
}

TEST_F(PanelTest, FadeBlitTakesTheEffectSpeedIntoAccount) {
  ASSERT_TRUE(p.BindSurface(0, kSlotBackBuffer));
  ASSERT_TRUE(p.BindSurface(1, kSlotLayer0 + 2));  // 0x303030
  struct {
    int32_t speed;
    int32_t faded_ms;  // -1: copied at once
  } cases[] = {{100, -1}, {50, 200}, {0, 400}, {120, -1}, {-20, 400}};
  // The fade lasts 400 * (100 - speed) / 100 ms, with the speed held to 0 to 100: 50 gives 200,
  // and -20 counts as 0 and gives 400. At 100 or more no time is left, so the picture is copied
  // without a fade. Either way the screen copy ends up the same.
  for (auto c : cases) {
    w.back_buffer->Fill(0, 0, 0);
    w.fades.clear();
    w.effect_speed = c.speed;
    w.ClearFrame();
    ASSERT_TRUE(p.FadeBlit(1, 0, 0, 50, 40, 10, 20, 400, 1));
    if (c.faded_ms < 0) {
      EXPECT_TRUE(w.fades.empty()) << c.speed;
    } else {
      ASSERT_EQ(w.fades.size(), 1u);
      EXPECT_EQ(w.fades[0], (std::pair<int32_t, int32_t>{c.faded_ms, 1}));
    }
    EXPECT_EQ(Rgb(*w.back_buffer, 10, 20), 0x303030u) << c.speed;
    EXPECT_EQ(Rgb(*w.back_buffer, 60, 20), 0u);
    EXPECT_EQ(w.Frame(59, 59), 0x303030u) << c.speed;
  }
}

TEST_F(PanelTest, ScalingOnlyShrinks) {
  ASSERT_TRUE(p.BindSurface(1, kSlotLayer0 + 1));  // 0x202020
  ASSERT_TRUE(p.BindSurface(2, kSlotLayer0 + 4));
  // A target larger than its source is refused, and so is a zero width even where the height alone
  // would shrink. The accepted call reduces 20 by 20 to 10 by 10 at 5,5, so pixel 14 is the last
  // one written and 15 keeps the layer's colour.
  EXPECT_FALSE(p.ScalePart(1, 0, 0, 10, 10, 2, 0, 0, 20, 20));
  EXPECT_FALSE(p.ScalePart(1, 0, 0, 0, 10, 2, 0, 0, 0, 5));
  ASSERT_TRUE(p.ScalePart(1, 0, 0, 20, 20, 2, 5, 5, 10, 10));
  EXPECT_EQ(Rgb(*w.layers[4], 5, 5), 0x202020u);
  EXPECT_EQ(Rgb(*w.layers[4], 14, 14), 0x202020u);
  EXPECT_EQ(Rgb(*w.layers[4], 15, 15), 0x505050u);
  EXPECT_FALSE(p.m_isDirty);
}

TEST_F(PanelTest, TheReleaseKeepsRectanglesAndStrings) {
  p.SetStringSlot(3, "abc");
  p.SetStringSlot(32, "x");
  p.SetHitRect(4, plat::Rect{1, 1, 5, 5});
  p.SetNavLinks(4, 1, 2, 3, 4, 5, 6, 7, 8);
  p.Activate();
  // The release drops the navigation links and the open flag but keeps hit rectangles and strings,
  // so a panel that is used again has to set its links anew.
  p.ReleaseSurfaces();
  EXPECT_STREQ(p.StringSlot(3), "abc");
  EXPECT_EQ(p.StringSlot(32), nullptr);
  EXPECT_EQ(p.m_hitRects[4].enabled, 1);
  EXPECT_EQ(p.m_navLinks[4].valid, 0);
  EXPECT_EQ(p.m_open, 0);
}

TEST_F(PanelTest, TheLayerManagerServesThePanelsWhileItExists) {
  {
    // The manager enters itself in the context when it is built and takes itself out when it is
    // destroyed; the inner block ends its life early so that the state after it can be checked.
    CLayerManager layers(w.ctx());
    ASSERT_EQ(w.ctx().windows.layers, &layers);
    ASSERT_TRUE(layers.Init());
    layers.SetLayer(2, FlatSurface(64, 32, 0x445566));
    ASSERT_TRUE(p.BindSurface(1, kSlotLayer0 + 2));
    EXPECT_EQ(p.SlotSurface(1), layers.Layer(2));
    EXPECT_FALSE(p.BindSurface(2, kSlotLayer0 + 5));  // an absent layer
    EXPECT_FALSE(p.BindSurface(3, kSlotMessageWindow0));  // no message windows
    ASSERT_TRUE(p.BindSurface(4, kSlotCapture));
    EXPECT_EQ(p.SlotSurface(4)->m_width, 640);

    // Text in the layer manager's colour.
    layers.m_text.red = 255;
    layers.m_text.green = 0;
    layers.m_text.blue = 0;
    // The character is a filled square, so some pixel of its 16 by 16 box must have the pure text
    // colour whatever the exact shape of the glyph.
    ASSERT_TRUE(p.DrawTextPlain(1, 2, 2, Sjis("■").c_str(), false, 16));
    bool red = false;
    for (int32_t y = 2; y < 18; ++y)
      for (int32_t x = 2; x < 18; ++x) red |= Rgb(*layers.Layer(2), x, y) == 0xFF0000u;
    EXPECT_TRUE(red);
    EXPECT_GT(p.MeasureText(1, "ab", 16, 2, false), 0);

    // The fade puts the picture on the screen copy.
    ASSERT_TRUE(p.BindSurface(0, kSlotBackBuffer));
    w.effect_speed = 0;
    // The source starts at row 20, below the text drawn in rows 2 to 17, so the copied strip is
    // plain 0x445566. The probe at 120,105 comes from source pixel 20,25.
    ASSERT_TRUE(p.FadeBlit(1, 0, 20, 64, 12, 100, 100, 400, 0));
    EXPECT_EQ(Rgb(*w.back_buffer, 120, 105), 0x445566u);
    EXPECT_EQ(w.Frame(120, 105), 0x445566u);
  }
  // Gone: the slots find nothing.
  EXPECT_EQ(w.ctx().windows.layers, nullptr);
  // The slot is still bound to its layer kind, but the lookup goes through the context and finds
  // no manager, so it gives null instead of a pointer to a destroyed surface.
  EXPECT_EQ(p.SlotSurface(1), nullptr);
  EXPECT_FALSE(p.DrawTextPlain(0, 0, 0, "a", false, 16));
  w.ctx().windows.layers = &w;
}

}  // namespace
}  // namespace engine
