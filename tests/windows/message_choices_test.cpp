// The message window's choices and item texts through the set of eight
// windows, as the main window's mouse and key routing reaches them: a
// three-way choice picked by a click and by Down, Down, Enter, the arrow
// rules, the shuffle, the query, the bounds of the records, and items typed
// side by side that wait at their line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/text_helpers.h"
#include "message_fakes.h"
#include "platform/keys.h"
#include "window_world.h"
#include "windows/message_window_set.h"

namespace engine {
namespace {

using fixtures::EncodeFull;
using fixtures::FlatPicture;
using testing::Cat;
using testing::FakeMessageHost;
using testing::FakeScript;
using testing::TextRun;
using testing::WindowWorld;

constexpr int32_t kWindowY = 340;          // window 0's top on the screen
constexpr int32_t kArea = 16;              // the text area's left and top in the window
constexpr uint32_t kHighlightBox = 0x800000;  // colour reference: dark blue
constexpr uint32_t kFrameRgb = 0x204060;
// The opaque box over the frame: full alpha blends as (box x 255 + frame) >> 8.
constexpr uint32_t kBoxOnFrame = 0x00007F;
constexpr int32_t kVariable = 50;

class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::vector<fixtures::ArchiveItem> images = {
        {"FRAME.GGD", EncodeFull(FlatPicture(640, 140, 0xFF000000u | kFrameRgb), fixtures::Coding::kLiterals)}};
    w.AddImages(images);
    w.ctx().windows.script = &script;
    w.ctx().windows.message_host = &host;
    w.ctx().app.m_idleClock = 1000;
    w.compose = [this](CSurface& work, const plat::Rect& r) { set.DrawAll(work, {r.left, r.top}, r); };
    ASSERT_TRUE(set.CreateWindows());
    ASSERT_TRUE(set.LoadMessageWindowImages(0, "FRAME", nullptr, nullptr, nullptr));
    set.MoveMessageWindow(0, 0, kWindowY);
    set.OpenMessageWindow(0);
    win = set.GetWindow(0);
    ASSERT_EQ(win->WindowState(), 1);
  }
  void TearDown() override {
    w.ctx().windows.script = nullptr;
    w.ctx().windows.message_host = nullptr;
  }

  // Three answers one under the other, 30 pixels apart, shown in a box of
  // their own; input mode 0 (the script waits for the pick).
  void BeginThreeWayChoice(uint32_t flags = 2) {
    set.SetChoiceColors(0, 0xFFFFFF, 0, 0, 0x00FFFF, 0, kHighlightBox);
    set.ClearChoiceItems(0);
    const char* answers[] = {"\x82\x60", "\x82\x61", "\x82\x62"};  // "Ａ", "Ｂ", "Ｃ"
    for (int32_t i = 0; i < 3; ++i) set.SetChoiceItem(0, i, answers[i], 0, 30 * i, 300, 24);
    set.BeginChoice(0, 3, flags);
    set.SetChoiceInput(0, kVariable, 0);
  }
  // The screen point inside answer i, right of its text.
  static plat::Point Answer(int32_t i) { return {kArea + 200, kWindowY + kArea + 30 * i + 12}; }
  void Click(plat::Point p) {
    set.MessageWindowsMouseMove(0, p.x, p.y);
    set.MessageWindowsLButtonDown(1, p.x, p.y);
    set.MessageWindowsLButtonUp(0, p.x, p.y);
  }
  // What the main window does with a key: down, up, and for Enter the click
  // made from the key, released off the screen.
  void Key(uint32_t vk) {
    set.MessageWindowsKeyDown(vk);
    set.MessageWindowsKeyUp(vk);
    if (vk != plat::kVkReturn) return;
    host.key_click = true;
    set.MessageWindowsLButtonUp(0, -1, -1);
    host.key_click = false;
  }
  std::vector<int32_t> Highlighted() const {
    std::vector<int32_t> lit;
    for (int32_t i = 0; i < win->m_choiceCount; ++i)
      if (win->m_choices[static_cast<size_t>(i)].state) lit.push_back(i);
    return lit;
  }

  WindowWorld w;
  FakeScript script;
  FakeMessageHost host;
  CMessageWindowSet set;
  CMessageWindow* win = nullptr;
};

using Picks = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(ChoiceTest, AClickOnTheSecondAnswerPutsItsIndexInTheVariableAndEndsTheWait) {
  BeginThreeWayChoice();
  EXPECT_EQ(win->m_textMode, CMessageWindow::kTextChoice);
  w.ClearFrame();
  const plat::Point second = Answer(1);
  set.MessageWindowsMouseMove(0, second.x, second.y);
  EXPECT_EQ(Highlighted(), std::vector<int32_t>{1});
  EXPECT_TRUE(host.captured);
  // The highlighted box shows in its colour; the others keep the frame.
  EXPECT_EQ(w.Frame(second.x + 50, second.y), kBoxOnFrame);
  EXPECT_EQ(w.Frame(Answer(0).x + 50, Answer(0).y), 0x123456u) << "not repainted";
  EXPECT_TRUE(script.set.empty());

  set.MessageWindowsLButtonDown(1, second.x, second.y);
  set.MessageWindowsLButtonUp(0, second.x, second.y);
  EXPECT_EQ(script.set, (Picks{{kVariable, 1}}));
  EXPECT_EQ(script.ended, 1);
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(win->m_choiceInput, CMessageWindow::kInputNone);
  EXPECT_EQ(host.media_cancels, 0);

  // The input is over: another click picks nothing and cuts a media wait.
  Click(Answer(2));
  EXPECT_EQ(script.set.size(), 1u);
  EXPECT_EQ(host.media_cancels, 1);
}

// Enter on the text's own click wait (no choice): its release goes on as a
// click does; a press made while the text still typed does not end the wait
// that follows.
TEST_F(ChoiceTest, EnterEndsTheTextsClickWaitAsAClickDoes) {
  const auto stream = Cat({TextRun("\x82\x60"), {0x02}, TextRun("\x82\x61")});
  auto type_until_wait = [this] {
    for (int i = 0; i < 100 && win->m_waitState == CMessageWindow::kTyping; ++i) {
      w.ctx().app.m_idleClock += 5;
      win->Update();
    }
  };
  win->SetTextSpeed(10);
  win->ShowText(stream.data(), static_cast<int32_t>(stream.size()));
  set.MessageWindowsKeyDown(plat::kVkReturn);  // still typing
  type_until_wait();
  ASSERT_EQ(win->m_waitState, CMessageWindow::kClickWait);
  set.MessageWindowsKeyUp(plat::kVkReturn);  // its release, the click made from it
  host.key_click = true;
  set.MessageWindowsLButtonUp(0, -1, -1);
  host.key_click = false;
  EXPECT_EQ(win->m_waitState, CMessageWindow::kClickWait) << "the press came before the wait";

  Key(plat::kVkReturn);
  EXPECT_EQ(win->m_waitState, CMessageWindow::kTyping);
  EXPECT_EQ(win->m_typing, 0) << "the rest of the page comes at once";
  EXPECT_EQ(host.media_cancels, 1);
  type_until_wait();
  EXPECT_EQ(script.ended, 1);
}

TEST_F(ChoiceTest, DownDownEnterPicksTheSecondAnswer) {
  BeginThreeWayChoice();
  Key(plat::kVkDown);
  EXPECT_EQ(Highlighted(), std::vector<int32_t>{0}) << "nothing lit: the record nearest the top left";
  Key(plat::kVkDown);
  EXPECT_EQ(Highlighted(), std::vector<int32_t>{1});
  EXPECT_TRUE(script.set.empty());
  Key(plat::kVkReturn);
  EXPECT_EQ(script.set, (Picks{{kVariable, 1}}));
  EXPECT_EQ(script.ended, 1);
  // Down from the last answer wraps to the first.
  Key(plat::kVkDown);
  Key(plat::kVkDown);
  EXPECT_EQ(Highlighted(), std::vector<int32_t>{0});
}

TEST_F(ChoiceTest, APressDraggedOffTheAnswersPicksNothingAndOneDraggedOntoAnotherPicksThatOne) {
  BeginThreeWayChoice();
  const plat::Point off{500, kWindowY + 120};  // in the window, on no answer
  set.MessageWindowsMouseMove(0, Answer(0).x, Answer(0).y);
  set.MessageWindowsLButtonDown(1, Answer(0).x, Answer(0).y);
  set.MessageWindowsMouseMove(1, off.x, off.y);
  EXPECT_TRUE(Highlighted().empty());
  set.MessageWindowsLButtonUp(0, off.x, off.y);
  EXPECT_TRUE(script.set.empty());
  EXPECT_EQ(script.ended, 0);
  // The press follows the pointer while the button is held.
  set.MessageWindowsMouseMove(0, Answer(0).x, Answer(0).y);
  set.MessageWindowsLButtonDown(1, Answer(0).x, Answer(0).y);
  set.MessageWindowsMouseMove(1, Answer(2).x, Answer(2).y);
  set.MessageWindowsLButtonUp(0, Answer(2).x, Answer(2).y);
  EXPECT_EQ(script.set, (Picks{{kVariable, 2}}));
}

TEST_F(ChoiceTest, TheQueryGivesThePickMinusTwoWithoutOneAndMinusOneWithTheRightButtonOverTheWindow) {
  BeginThreeWayChoice();
  set.SetChoiceInput(0, kVariable, 1);  // pick only: kept for the query
  set.SetChoiceInput(0, 7, 3);
  plat::InputState& input = w.platform()->input();
  input.pointer = Answer(1);
  input.SetLive(plat::kVkRButton, true);
  set.SetChoiceInput(0, 8, 3);
  input.SetLive(plat::kVkRButton, false);
  Click(Answer(2));
  EXPECT_EQ(script.ended, 0) << "mode 1 does not end the wait";
  set.SetChoiceInput(0, 9, 3);
  EXPECT_EQ(script.set, (Picks{{7, -2}, {8, -1}, {9, 2}}));
}

TEST_F(ChoiceTest, ABoxSpansTheWindowAndBlackBoxesStayTransparent) {
  BeginThreeWayChoice(2 | 8);  // shown, boxed
  w.ClearFrame();
  set.MessageWindowsMouseMove(0, Answer(2).x, Answer(2).y);
  // Box height ((16 + 19) / 20) x 20 = 20, centred on the record's 24 rows.
  const int32_t box_top = kWindowY + kArea + 60 + 2;
  EXPECT_EQ(w.Frame(15, box_top), kBoxOnFrame);
  EXPECT_EQ(w.Frame(624, box_top + 19), kBoxOnFrame);
  EXPECT_EQ(w.Frame(14, box_top), 0x123456u) << "outside the repainted box";
  set.MessageWindowsMouseMove(0, 600, 100);  // off the window: the box goes black, which shows the frame
  EXPECT_EQ(w.Frame(30, box_top + 1), kFrameRgb);
  EXPECT_TRUE(Highlighted().empty());
}

TEST_F(ChoiceTest, CountsAboveThirtyTwoAndRecordsPastTheLastAreKeptInBounds) {
  set.SetChoiceItem(0, 32, "X", 0, 0, 10, 10);
  set.SetChoiceItem(0, 255, "X", 0, 0, 10, 10);
  set.SetChoiceItem(0, -1, "X", 0, 0, 10, 10);
  set.SetChoiceItem(0, 0, "\x82\x60", 0, 0, 100, 20);
  for (int i = 0; i < 40; ++i) set.AddChoiceLabel(0, "L", 0, 0, 10, 10, 0xFFFFFF, 0);
  EXPECT_EQ(win->m_labelCount, 32);
  set.BeginChoice(0, 40, 2);
  EXPECT_EQ(win->m_choiceCount, 32);
  set.SetChoiceInput(0, kVariable, 0);
  // Records that are not used are neither drawn nor hit: a point on record
  // 5's place (never set) answers "none" (the count).
  EXPECT_EQ(win->HitTestChoice(kArea + 5, kWindowY + kArea + 5), 0);
  EXPECT_EQ(win->HitTestChoice(600, kWindowY + 130), 32);
  for (uint32_t vk : {plat::kVkUp, plat::kVkDown, plat::kVkLeft, plat::kVkRight}) Key(vk);
  EXPECT_EQ(Highlighted(), std::vector<int32_t>{0});
  Key(plat::kVkReturn);
  EXPECT_EQ(script.set, (Picks{{kVariable, 0}}));
  set.BeginChoice(0, -3, 2);
  EXPECT_EQ(win->m_choiceCount, 0);
  // Window numbers of 8 and more name no window.
  set.BeginChoice(8, 3, 2);
  set.SetChoiceInput(9, kVariable, 3);
  set.SetMessageWindowItemText(8, reinterpret_cast<const uint8_t*>("\xFF"), 1, 1);
  EXPECT_EQ(set.m_keyWindow, 0);
}

TEST_F(ChoiceTest, EndChoiceReturnsToTextOrClosesTheWindow) {
  BeginThreeWayChoice();
  set.EndChoice(0);
  EXPECT_EQ(win->m_textMode, CMessageWindow::kTextOn);
  EXPECT_EQ(win->m_choiceCount, 0);
  EXPECT_EQ(win->WindowState(), 1);

  BeginThreeWayChoice();
  set.CloseMessageWindow(0);  // the text closes; the choice keeps the window
  EXPECT_EQ(win->WindowState(), 1);
  EXPECT_EQ(win->m_textMode, CMessageWindow::kTextChoice);
  set.EndChoice(0);
  EXPECT_EQ(win->WindowState(), 0);
  EXPECT_EQ(win->m_textMode, CMessageWindow::kTextNone);
}

// Keys go to the window of the last choice begun, also after it ended.
TEST_F(ChoiceTest, KeysGoToTheWindowOfTheLastChoice) {
  ASSERT_TRUE(set.LoadMessageWindowImages(3, "FRAME", nullptr, nullptr, nullptr));
  set.OpenMessageWindow(3);
  set.SetChoiceItem(3, 0, "A", 0, 10, 50, 20);
  set.BeginChoice(3, 1, 2);
  set.EndChoice(3);
  EXPECT_EQ(set.m_keyWindow, 3);
  set.SetChoiceItem(3, 0, "A", 0, 10, 50, 20);
  set.BeginChoice(3, 1, 2);
  Key(plat::kVkDown);
  EXPECT_EQ(set.GetWindow(3)->m_choices[0].state, 1);
}

// A layout in the window's coordinates: rectangles at (left, top), 20 x 10.
struct Layout {
  std::vector<plat::Point> at;
  std::vector<int32_t> unused;
};

TEST(ChoiceArrowTest, Table) {
  WindowWorld w;
  CMessageWindow win;
  // Two rows of three and one record on its own row below, with the middle
  // of the first row unused in one case.
  const std::vector<plat::Point> grid = {{20, 20}, {120, 20}, {220, 20}, {20, 60}, {120, 60}, {220, 60}, {120, 100}};
  struct Case {
    const char* what;
    std::vector<plat::Point> at;
    int32_t current;
    uint32_t key;
    int32_t want;
  } cases[] = {
      {"nothing lit: top left, whatever the key", grid, -1, plat::kVkRight, 0},
      {"nothing lit: top left, also for Up", grid, -1, plat::kVkUp, 0},
      {"a top of exactly 0 is never picked", {{0, 0}, {50, 30}}, -1, plat::kVkDown, 1},
      {"only tops above the window: the highest of them", {{0, 0}, {10, -20}, {5, -10}}, -1, plat::kVkDown, 1},
      {"only a top of 0: none", {{0, 0}}, -1, plat::kVkDown, -1},
      {"right moves along the row", grid, 0, plat::kVkRight, 1},
      {"left from the leftmost wraps to the rightmost of its row", grid, 3, plat::kVkLeft, 5},
      {"right from the rightmost wraps to the leftmost of its row", grid, 2, plat::kVkRight, 0},
      {"down goes to the record below", grid, 1, plat::kVkDown, 4},
      {"down from the bottom row wraps to the top", grid, 6, plat::kVkDown, 1},
      {"up from the top row wraps to the bottom", grid, 1, plat::kVkUp, 6},
      {"a lone record stays", {{40, 40}}, 0, plat::kVkLeft, 0},
      {"a current record that is not used: 0", grid, 9, plat::kVkLeft, 0},
      {"another key keeps the current one", grid, 4, plat::kVkReturn, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win.ClearChoiceItems();
    win.m_textArea = plat::Rect{0, 0, 640, 140};
    for (size_t i = 0; i < c.at.size(); ++i)
      win.SetChoiceItem(static_cast<int32_t>(i), "A", c.at[i].x, c.at[i].y, 20, 10);
    win.m_choiceCount = static_cast<uint8_t>(c.at.size());
    EXPECT_EQ(win.FindChoiceByArrow(c.current, c.key), c.want);
  }
}

TEST(ChoiceShuffleTest, NoRecordKeepsItsPlaceAndTheTextsStay) {
  WindowWorld w;
  CMessageWindow win;
  win.m_textArea = plat::Rect{0, 0, 640, 140};
  for (uint32_t start = 1; start < 40; ++start) {
    w.ctx().random.SetState(start);
    for (int32_t count : {1, 2, 5}) {
      SCOPED_TRACE(::testing::Message() << "start " << start << ", " << count << " records");
      win.ClearChoiceItems();
      // Records 0, 2, 4, ...: the unused ones between are passed over.
      for (int32_t i = 0; i < count; ++i) win.SetChoiceItem(2 * i, std::to_string(i).c_str(), 0, 10 * i, 5, 5);
      win.ShuffleChoiceItems();
      std::set<int32_t> tops;
      for (int32_t i = 0; i < count; ++i) {
        const CItemRecord& r = win.m_choices[static_cast<size_t>(2 * i)];
        EXPECT_EQ(r.text, std::to_string(i));
        if (count > 1) {
          EXPECT_NE(r.rect.top, 10 * i);
        }
        tops.insert(r.rect.top);
      }
      EXPECT_EQ(tops.size(), static_cast<size_t>(count)) << "the places are a permutation";
      EXPECT_EQ(win.m_choices[1].used, 0);
      if (count == 1) {
        EXPECT_EQ(win.m_choices[0].rect.top, 0);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Item texts.

class ItemTextTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    w.ctx().app.m_textLogEnabled = 1;
    // Four full-width characters a line.
    set.SetMessageTextArea(0, kArea, kArea, kArea + 4 * 16, 130);
    set.SetMessageWindowTextSpeed(0, 0);
  }
  void SetItem(int32_t n, const std::vector<uint8_t>& s) {
    set.SetMessageWindowItemText(0, s.data(), static_cast<int32_t>(s.size()), n);
  }
  void Start(const std::vector<uint8_t>& header) {
    set.StartMessageWindowItemText(0, header.data(), static_cast<int32_t>(header.size()));
  }
  int Ticks(int limit = 200) {
    int n = 0;
    while (win->m_waitState == CMessageWindow::kItemTyping && n < limit) {
      w.ctx().app.m_idleClock += 5;
      set.UpdateAll();
      ++n;
    }
    return n;
  }
  void ClickInWindow() {
    set.MessageWindowsLButtonDown(1, 300, 400);
    set.MessageWindowsLButtonUp(0, 300, 400);
  }
  std::string LogLine(int32_t back) const {
    const int32_t i = (win->m_writeIndex - back + CMessageLogLayer::kLines) % CMessageLogLayer::kLines;
    const auto runs = SplitLogRuns(win->m_lines[static_cast<size_t>(i)].text, 0);
    std::string text;
    for (const LogRun& r : runs) text += r.text;
    return text;
  }
};

TEST_F(ItemTextTest, TwoItemsWaitAtTheRightEdgeAndOneClickGoesOnWithANewPage) {
  SetItem(1, TextRun(Sjis("あいうえおか")));
  SetItem(2, Cat({TextRun(Sjis("きくけ")), {0x06}, TextRun(Sjis("こさ"))}));
  SetItem(33, TextRun("X"));  // past the items: ignored
  SetItem(-1, TextRun("X"));
  Start({0x12, 0x00});
  EXPECT_EQ(script.ended, 0);
  Ticks();
  ASSERT_EQ(win->m_waitState, CMessageWindow::kItemWait);
  EXPECT_EQ(win->m_itemPens[1].y, kArea);  // item 1 on the first line
  EXPECT_EQ(win->m_itemPens[2].y, kArea + 20);
  // Item 1 stopped at the edge, item 2 at its line end; each line went to the log.
  const int32_t written = win->m_writeIndex;
  EXPECT_EQ(LogLine(31), Sjis("あいうえ"));
  EXPECT_EQ(LogLine(30), Sjis("きくけ"));
  EXPECT_EQ(LogLine(29), "");

  ClickInWindow();
  EXPECT_EQ(win->m_waitState, CMessageWindow::kItemTyping);
  Ticks();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win->m_waitState, CMessageWindow::kIdle);
  // The new page's break, its 31 lines, then the header's last byte and 31 more.
  EXPECT_EQ((win->m_writeIndex - written + CMessageLogLayer::kLines) % CMessageLogLayer::kLines, 63);
  EXPECT_EQ(LogLine(62), Sjis("おか"));
  EXPECT_EQ(LogLine(61), Sjis("こさ"));
}

TEST_F(ItemTextTest, AHeaderThatEndsAtItsStartCodeStillTypesTheItems) {
  SetItem(1, TextRun(Sjis("あ")));
  Start({0x12});
  Ticks();
  EXPECT_EQ(script.ended, 1);
  EXPECT_EQ(win->m_itemLineTexts[1], "");
  EXPECT_EQ(LogLine(31), Sjis("あ"));
}

TEST_F(ItemTextTest, MalformedItemsAndHeadersEndWithoutReadingPastThem) {
  win->SetStringSlot(3, "\x82\x60\x82");
  const std::vector<std::vector<uint8_t>> items = {
      {0xFF, 'A', 0x82},  // a run cut on a lead byte
      {0xFF, 0x7F},       // a one-byte prefix at the end
      {0x09, 3},          // odd-length inserted text
      {0x04},             // a slot without its number
      {0x09},
      {0xFF, 0x80, 0x00, 0x06, 0x06},
  };
  const std::vector<std::vector<uint8_t>> headers = {
      {0x12}, {0x08, 1}, {0x11, 1, 0}, {0x13, 'A', 'B'}, {0x02, 0x12, 0x03}, {},
  };
  for (const auto& header : headers) {
    SCOPED_TRACE(::testing::PrintToString(header));
    script.ended = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      auto exact = std::make_unique<uint8_t[]>(items[i].size());
      std::copy(items[i].begin(), items[i].end(), exact.get());
      set.SetMessageWindowItemText(0, exact.get(), static_cast<int32_t>(items[i].size()), static_cast<int32_t>(i + 1));
    }
    auto exact = std::make_unique<uint8_t[]>(header.size() + 1);
    std::copy(header.begin(), header.end(), exact.get());
    set.StartMessageWindowItemText(0, exact.get(), static_cast<int32_t>(header.size()));
    for (int round = 0; round < 5 && win->m_waitState != CMessageWindow::kIdle; ++round) {
      Ticks();
      if (win->m_waitState == CMessageWindow::kItemWait) ClickInWindow();
    }
    EXPECT_EQ(script.ended, 1);
  }
}

TEST_F(ItemTextTest, OnAClosedWindowTheScriptGoesOnAtOnce) {
  set.CloseMessageWindow(0);
  SetItem(1, TextRun("A"));
  EXPECT_EQ(script.ended, 1);
  Start({0x12, 0});
  EXPECT_EQ(script.ended, 2);
  EXPECT_EQ(win->m_waitState, CMessageWindow::kIdle);
}

}  // namespace
}  // namespace engine
