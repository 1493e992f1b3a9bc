// TRENK2's popups on the popups' test world: KOLVEN's frame tiles, arrow
// keys, wheel and log window keys on TRENK2's classes; the item popup's
// six-colour text items and its right button; the text popup's typing delay.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../popups/popup_world.h"
#include "games/trenk2/popups/popups.h"

namespace trenk2 {
namespace {

using engine::testing::FrameCellColor;
using engine::testing::IconCellColor;
using engine::testing::kPlainColor;
using engine::testing::PopupWorld;
using engine::testing::Rgb;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// What the popups hand on to the main window, with the right button.
struct Parent : engine::IPopupParent {
  void OnWheelOpenHistory(int32_t delta) override { log.push_back("wheel " + std::to_string(delta)); }
  void OnRButtonDown(uint32_t, plat::Point p) override {
    log.push_back("right " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  std::vector<std::string> log;
};

struct Trenk2Popups {
  Trenk2Popups() { pw.set.host().SetParent(&parent); }
  // Items at these places in icon-grid mode (the first `count` counted).
  std::unique_ptr<CItemPopupWnd> Grid(const std::vector<plat::Point>& at, uint8_t count) {
    std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup<CItemPopupWnd>();
    EXPECT_TRUE(p->LoadSkin(0, "PLAIN"));
    EXPECT_TRUE(p->SetItemImage("ICONS", 16));
    p->SetDisplayMode(true);
    p->SetItemCount(count);
    for (size_t i = 0; i < at.size(); ++i) p->SetItem(static_cast<int32_t>(i), 0, at[i].x, at[i].y);
    return p;
  }
  PopupWorld pw;
  Parent parent;
};

TEST(Trenk2Popups, TheSkinFrameIsTiledFromTheFramePicturesGrid) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> p = t.pw.set.MakeItemPopup<CItemPopupWnd>();
  p->Resize(112, 100);
  ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
  ASSERT_EQ(p->m_width, 112);
  ASSERT_EQ(p->m_height, 100);
  // Corners, the edges every 16 across and 20 down, the centre tile inside.
  struct Probe {
    int32_t x, y, col, row;
  } probes[] = {{0, 0, 0, 0},   {16, 0, 1, 0},  {95, 9, 1, 0},  {96, 0, 2, 0},  {0, 10, 0, 1},  {15, 89, 0, 1},
                {60, 50, 1, 1}, {96, 70, 2, 1}, {0, 90, 0, 2},  {50, 95, 1, 2}, {111, 99, 2, 2}};
  for (const Probe& q : probes)
    EXPECT_EQ(Rgb(*p->m_background, q.x, q.y), FrameCellColor(q.col, q.row)) << q.x << "," << q.y;
}

TEST(Trenk2Popups, ASingleEnabledItemKeepsTheSelectionForEveryArrowKey) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> one = t.Grid({{20, 20}}, 1);
  for (uint32_t key : {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown})
    EXPECT_EQ(one->FindItemByArrow(0, key), 0) << key;
  // Uncounted records take no part: one counted of two is still alone.
  std::unique_ptr<CItemPopupWnd> counted = t.Grid({{20, 20}, {60, 20}}, 1);
  EXPECT_EQ(counted->FindItemByArrow(0, plat::kVkRight), 0);
}

TEST(Trenk2Popups, TheArrowKeysLightTheNextItemAndEnterChoosesIt) {
  Trenk2Popups t;
  // 0 1 / 2 3, 40 apart.
  std::unique_ptr<CItemPopupWnd> p = t.Grid({{10, 10}, {50, 10}, {10, 40}, {50, 40}}, 4);
  ASSERT_TRUE(p->CreatePopupWindow());
  std::vector<std::pair<int32_t, int32_t>> chosen;
  int ended = 0;
  p->SetChoiceSink({[&](int32_t v, int32_t value) { chosen.push_back({v, value}); }, [&] { ++ended; }});
  p->BeginChoiceWait(9);
  struct Step {
    uint32_t key;
    int32_t lit;
  } steps[] = {{plat::kVkRight, 0},  // nothing lit yet: the first item
               {plat::kVkRight, 1}, {plat::kVkRight, 0},  // wraps to the far left
               {plat::kVkDown, 2},  {plat::kVkLeft, 3},   {plat::kVkUp, 1}};
  for (const Step& s : steps) {
    p->OnKeyDown(s.key, 0, 0);
    EXPECT_EQ(p->m_chosenIndex, s.lit) << s.key;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p->m_items[static_cast<size_t>(i)].state, i == s.lit ? 1 : 0) << i;
  }
  EXPECT_EQ(t.pw.Frame(58, 18), IconCellColor(0, 0));  // item 1 lit on the screen
  p->OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, int32_t>>{{9, 1}}));
  EXPECT_EQ(ended, 1);
}

TEST(Trenk2Popups, TheWheelGoesToTheFocusPopupOrThePopupItselfUnlessTheLeftButtonIsHeld) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> p = t.Grid({{10, 10}}, 1);
  ASSERT_TRUE(p->CreatePopupWindow());
  t.pw.platform().input().SetSync(plat::kVkLButton, true);
  EXPECT_EQ(p->OnMsWheelRoll(120, plat::Point{10, 10}), 0);
  EXPECT_TRUE(t.parent.log.empty());
  t.pw.platform().input().SetSync(plat::kVkLButton, false);
  EXPECT_EQ(p->OnMsWheelRoll(120, plat::Point{10, 10}), 1);
  std::unique_ptr<CTextPopupWnd> focus = t.pw.set.MakeTextPopup<CTextPopupWnd>(0);
  t.pw.set.host().SetFocus(focus.get());
  EXPECT_EQ(p->OnMsWheelRoll(-120, plat::Point{10, 10}), 1);
  // Both reach the main window's history opener, the second through the focus popup.
  EXPECT_EQ(t.parent.log, (std::vector<std::string>{"wheel 120", "wheel -120"}));
}

TEST(Trenk2Popups, TextItemsTakeSixColoursAndTheKeyColourShowsTheWindowsBackground) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> p = t.pw.set.MakeItemPopup<CItemPopupWnd>();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  p->SetDisplayMode(false);
  p->SetItemCount(1);
  for (int32_t i : {32, 33, -1}) p->SetTextItem(i, "X", 1, 2, 3, 4);
  for (const engine::CItemRecord& r : p->m_items) EXPECT_EQ(r.used, 0);
  p->SetTextItem(0, "", 10, 10, 40, 20);
  const plat::Rect& r = p->m_items[0].rect;
  EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), std::vector<int32_t>({10, 10, 50, 30}));
  struct Case {
    uint32_t background, hl_background;
    bool highlighted;
    uint32_t want;
  } cases[] = {{kBlue, kGreen, false, kBlue},
               {kBlue, kGreen, true, kGreen},
               {0x000000, kGreen, false, kPlainColor},  // the key colour: no fill
               {kBlue, 0x000000, true, kPlainColor}};
  for (const Case& c : cases) {
    p->SetColors(kRed, c.background, 0, kRed, c.hl_background, 0);
    p->RestoreBackBuffer();
    p->DrawItem(0, c.highlighted);
    EXPECT_EQ(Rgb(*p->m_backBuffer, 12, 12), c.want) << c.background << " " << c.highlighted;
    EXPECT_EQ(Rgb(*p->m_backBuffer, 60, 12), kPlainColor);
  }
  // The bar: 15 in from both sides, one 20-pixel row for a 16-pixel font.
  p->m_bar = 1;
  p->SetColors(kRed, kBlue, 0, kRed, kGreen, 0);
  p->RestoreBackBuffer();
  p->DrawItem(0, false);
  EXPECT_EQ(Rgb(*p->m_backBuffer, 15, 10), kBlue);
  EXPECT_EQ(Rgb(*p->m_backBuffer, 80, 29), kBlue);
  EXPECT_EQ(Rgb(*p->m_backBuffer, 14, 12), kPlainColor);
  EXPECT_EQ(Rgb(*p->m_backBuffer, 81, 12), kPlainColor);
}

TEST(Trenk2Popups, ARightClickEndsAnAwaitedSelectionWithMinusOneOrPassesToTheMainWindow) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> p = t.Grid({{10, 10}}, 1);
  p->MoveTo(100, 50);
  ASSERT_TRUE(p->CreatePopupWindow());
  std::vector<int32_t> stored;
  int ended = 0;
  p->SetChoiceSink({[&](int32_t, int32_t v) { stored.push_back(v); }, [&] { ++ended; }});
  struct Case {
    bool waiting;
    uint32_t passes;
    uint32_t flags;
    std::vector<int32_t> stored;
    std::vector<std::string> main;
  } cases[] = {
      {true, 0, 0, {-1}, {}},                          // the script goes on with -1
      {true, 0, engine::kMkLButton, {}, {}},           // the left button down too: kept
      {true, 1, 0, {}, {"right 120,70"}},              // mode bit 2: the main window's
      {false, 0, 0, {}, {"right 120,70"}},             // no selection: the main window's
  };
  for (const Case& c : cases) {
    stored.clear();
    ended = 0;
    t.parent.log.clear();
    p->m_choiceWait = 0;
    if (c.waiting) p->BeginChoiceWait(4);
    p->m_rightPasses = c.passes;
    p->OnRButtonDown(c.flags, plat::Point{20, 20});
    EXPECT_EQ(stored, c.stored) << c.waiting << c.passes << c.flags;
    EXPECT_EQ(ended, static_cast<int>(c.stored.size()));
    EXPECT_EQ(t.parent.log, c.main);
  }
}

TEST(Trenk2Popups, HidingDuringADragGivesUpTheCaptureAndShowingGivesTheWindowBack) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> p = t.Grid({{10, 10}}, 1);
  p->MoveTo(100, 100);
  ASSERT_TRUE(p->CreatePopupWindow());
  ASSERT_TRUE(t.pw.Send(plat::MsgKind::kButtonDown, 101, 101));  // on the frame
  ASSERT_EQ(p->m_dragging, 1);
  ASSERT_EQ(t.pw.set.host().Capture(), p.get());
  EXPECT_TRUE(p->SetHidden(true));
  EXPECT_EQ(t.pw.set.host().Capture(), nullptr);
  EXPECT_EQ(p->m_visible, 0);
  EXPECT_EQ(t.pw.Frame(140, 130), engine::testing::kGameColor);
  EXPECT_FALSE(p->SetHidden(true));
  EXPECT_TRUE(p->SetHidden(false));
  EXPECT_EQ(p->m_visible, 1);
  EXPECT_EQ(t.pw.Frame(140, 130), kPlainColor);
  EXPECT_FALSE(p->SetHidden(false));
}

TEST(Trenk2Popups, TheTextPopupTypesAtTheSettingsTextSpeedAsItStands) {
  Trenk2Popups t;
  t.pw.w.ctx().settings.m_messageSpeed = 30;
  std::unique_ptr<CTextPopupWnd> trenk2 = t.pw.set.MakeTextPopup<CTextPopupWnd>(0);
  std::unique_ptr<engine::CTextPopupWnd> kolven = t.pw.set.MakeTextPopup(1);
  EXPECT_EQ(trenk2->m_charDelay, 30);
  EXPECT_EQ(kolven->m_charDelay, 60);
  // The rest as KOLVEN's: 32 string slots, the 16 x 16 work surface, an
  // empty 256-byte buffer, typing on.
  EXPECT_EQ(trenk2->m_slots.size(), 32u);
  EXPECT_EQ(trenk2->m_waitMarkUnder.GetSize().x, 16);
  EXPECT_EQ(trenk2->m_waitMarkUnder.GetSize().y, 16);
  EXPECT_EQ(trenk2->m_buffer.size(), 256u);
  EXPECT_EQ(trenk2->m_buffer[0], 0);
  EXPECT_EQ(trenk2->m_typingEnabled, 1);
  EXPECT_EQ(trenk2->GetWindowKind(), 0);
}

// The text popup's page, margin and character steps in the paged form
// (SORBE's), beside KOLVEN's on the same world.
TEST(Trenk2Popups, TheTextPopupsPageMarginsAndCharactersTakeThePagedForm) {
  Trenk2Popups t;
  std::unique_ptr<CTextPopupWnd> trenk2 = t.pw.set.MakeTextPopup<CTextPopupWnd>(0);
  std::unique_ptr<engine::CTextPopupWnd> kolven = t.pw.set.MakeTextPopup(1);
  const std::string kana = "\x82\xa0";
  struct Width {
    const char* what;
    const char* text;
    int32_t paged, kolven;
  } widths[] = {
      {"a one-byte character: half the font size", "A", 8, 16},
      {"a space: half", " ", 8, 8},
      {"a double-byte character: the font size", kana.c_str(), 16, 16},
  };
  for (const Width& w : widths) {
    EXPECT_EQ(trenk2->CharWidth(w.text), w.paged) << w.what;
    EXPECT_EQ(trenk2->MeasureChar(w.text), w.paged) << w.what;
    EXPECT_EQ(kolven->MeasureChar(w.text), w.kolven) << w.what;
  }
  EXPECT_EQ(trenk2->CharWidth(nullptr), 16) << "no character: the font size";

  // A resize of a framed popup: the margins 16 across and 10 down; the
  // paged form leaves the pen where it was.
  for (engine::CTextPopupWnd* p : {static_cast<engine::CTextPopupWnd*>(trenk2.get()), kolven.get()}) {
    ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
    p->m_cursorX = 50;
    p->m_cursorY = 40;
    ASSERT_TRUE(p->Resize(192, 100));
    EXPECT_EQ((std::vector<int32_t>{p->m_textLeft, p->m_textTop, p->m_textRight, p->m_textBottom}),
              (std::vector<int32_t>{16, 10, 176, 90}));
  }
  EXPECT_EQ((std::vector<int32_t>{trenk2->m_cursorX, trenk2->m_cursorY}), (std::vector<int32_t>{50, 40}));
  EXPECT_EQ((std::vector<int32_t>{kolven->m_cursorX, kolven->m_cursorY}), (std::vector<int32_t>{16, 10}));

  // A new page: the pen at the line start of the top line, typing paced,
  // the column count restarted; the paged form redraws the column at the
  // text area's right edge too.
  trenk2->MoveTo(100, 100);
  kolven->MoveTo(100, 300);
  for (engine::CTextPopupWnd* p : {static_cast<engine::CTextPopupWnd*>(trenk2.get()), kolven.get()}) {
    ASSERT_TRUE(p->CreatePopupWindow());
    p->m_backBuffer->FillRectRgb(plat::Rect{p->m_textRight, 20, p->m_textRight + 1, 30}, 255, 0, 0);
    p->RedrawArea(0, 0, p->m_width, p->m_height);
    ASSERT_EQ(t.pw.Frame(p->m_x + p->m_textRight, p->m_y + 25), kRed);
    p->m_lineStart = 30;
    p->m_cursorX = 120;
    p->m_cursorY = 60;
    p->m_typingEnabled = 0;
    p->m_columns = 7;
    p->NewPage();
    EXPECT_EQ((std::vector<int32_t>{p->m_cursorX, p->m_cursorY, p->m_typingEnabled}),
              (std::vector<int32_t>{30, 10, 1}));
  }
  EXPECT_EQ(trenk2->m_columns, 0u);
  EXPECT_NE(t.pw.Frame(trenk2->m_x + trenk2->m_textRight, trenk2->m_y + 25), kRed);
  EXPECT_EQ(t.pw.Frame(kolven->m_x + kolven->m_textRight, kolven->m_y + 25), kRed) << "KOLVEN's stops short of it";
}

// The item popup's text items and the text popup's lines: index 32 and
// line 300 lie outside; op 36's count of 4 (two slots a count) gives lines
// of 8 bytes.
TEST(Trenk2Popups, TextItemsAndLinesOutsideTheirTablesAreIgnoredAndOp36GivesTheWidth) {
  Trenk2Popups t;
  std::unique_ptr<CItemPopupWnd> item = t.Grid({{10, 10}}, 1);
  item->SetTextItem(31, "last", 0, 0, 40, 20);
  item->SetTextItem(32, "past", 0, 0, 40, 20);
  EXPECT_EQ(item->m_items[31].used, 1);
  std::unique_ptr<CTextPopupWnd> text = t.pw.set.MakeTextPopup<CTextPopupWnd>(0);
  engine::IScriptPopups& popups = t.pw.set;
  ASSERT_TRUE(popups.SetStringSlots(0, 2 * 4));
  EXPECT_EQ(text->ItemTextWidth(), 8);
  popups.SetItemText(0, 5, "ABCDEFGHIJ", 3);
  EXPECT_EQ(popups.GetItemText(0, 5), "ABCDEFGH");
  EXPECT_EQ(text->ItemTextByte(5), 3);
  popups.SetItemText(0, 300, "far", 4);
  EXPECT_EQ(popups.GetItemText(0, 300), "");
  EXPECT_EQ(text->ItemTextByte(300), 0);
  for (int32_t line = 0; line < engine::kItemTextLines; ++line)
    if (line != 5) ASSERT_EQ(popups.GetItemText(0, line), "") << line;
}

TEST(Trenk2Popups, TheLogWindowKeysStepPageGoHomeAndClose) {
  Trenk2Popups t;
  std::unique_ptr<engine::CLogWnd> log = t.pw.set.MakeLogWindow();
  std::unique_ptr<CTextPopupWnd> popup = t.pw.set.MakeTextPopup<CTextPopupWnd>(0);
  ASSERT_TRUE(popup->LoadSkin(0, "PLAIN"));
  for (const char* page : {"one\n", "two\n", "three\n"}) {
    log->Append(page, 12);
    log->MarkPageBreak();
  }
  ASSERT_TRUE(log->Create());
  ASSERT_EQ(log->PageCount(), 3);
  ASSERT_EQ(log->m_currentPage, 2);
  log->OnKeyDown(plat::kVkHome);
  EXPECT_EQ(log->m_currentPage, 0);
  log->OnKeyDown(plat::kVkReturn);
  EXPECT_EQ(log->m_currentPage, 1);
  log->OnKeyDown(plat::kVkNext);
  ASSERT_EQ(log->posted().size(), 1u);
  EXPECT_EQ(log->posted().back().code, engine::kSbPageDown);
  log->DispatchPosted();
  EXPECT_EQ(log->m_currentPage, 2);
  log->OnKeyDown(plat::kVkReturn);  // at the last: the end is marked, its release closes
  EXPECT_TRUE(log->IsOpen());
  log->OnKeyUp(plat::kVkReturn);
  log->DispatchPosted();
  EXPECT_FALSE(log->IsOpen());
  ASSERT_TRUE(log->Create());
  log->OnKeyDown(plat::kVkEnd);
  log->DispatchPosted();
  EXPECT_FALSE(log->IsOpen());
  log.reset();  // its destruction with text popup 0 still there
  EXPECT_EQ(popup->m_logOwned, 0);
}

}  // namespace
}  // namespace trenk2
