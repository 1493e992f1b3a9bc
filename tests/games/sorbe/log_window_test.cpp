// SORBE's backlog over rings written directly: the messages and their
// reachable pages, the line offsets and sizes, whether there is history,
// the page pictures against ones the test draws itself, the label, the
// hit test, the keys and the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../popups/popup_world.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/sorbe/popups/log_wnd.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "windows/panel_text.h"

namespace sorbe::testing {
namespace {

using engine::testing::Flat;
using engine::testing::Pixels;

using engine::testing::PopupWorld;
constexpr int32_t kX = 100, kY = 120, kW = 400, kH = 160;

// A message as the text popups log it: a page start, then its lines.
void Message(CLogWnd& log, const std::vector<std::string>& lines, int32_t size = 20) {
  log.MarkPageBreak();
  for (const std::string& l : lines) {
    log.Append(l.c_str(), size);
    log.Append("\n", size);
  }
}

// Logs M0 to M(n-1), one line each. The newest message does not count as a backlog page, so n
// messages leave n - 1 pages: 13 of them give pages 0 to 11.
void Messages(CLogWnd& log, int32_t n) {
  for (int32_t i = 0; i < n; ++i) Message(log, {"M" + std::to_string(i)});
}

// A ring attached to popup 0, which gets its skin and its place before it enters text mode. The
// log holds a raw pointer to the popup; members are destroyed in reverse order, so the log goes
// first, then the popup, then the set that made it.
struct World {
  World() {
    set.host().SetParent(&pw.parent);
    popup = set.MakeTextPopup(0);
    EXPECT_TRUE(popup->LoadSkinFrom(0, Flat(kW, kH, 0x305070)));
    popup->SetDraggable(0);
    popup->SetPosition(kX, kY);
    EXPECT_TRUE(popup->EnterTextMode());
    log.AttachPopup(popup.get());
  }
  PopupWorld pw;
  CPopupSet set{pw.w.platform()};
  std::unique_ptr<CTextPopupWnd> popup;
  CLogWnd log;
};

TEST(SorbeLogWindow, LayoutAndHistoryOverRingsWrittenDirectly) {
  // count leaves out the newest message, while first and last bound the pages still within reach:
  // 150 messages give a count of 149 but pages 50 to 98. First and last are 0 both for no page and
  // for one, so the count tells those apart.
  struct Case {
    const char* name;
    std::function<void(World&)> write;
    bool history;
    int32_t count, first, last;
  } cases[] = {
      {"one message", [](World& w) { Messages(w.log, 1); }, false, 0, 0, 0},
      {"two messages", [](World& w) { Messages(w.log, 2); }, true, 1, 0, 0},
      {"150 messages", [](World& w) { Messages(w.log, 150); }, true, 149, 50, 98},
      {"popup 0 hidden",
       [](World& w) {
         // A hidden popup, like one being dragged, takes away HasHistory() but leaves the layout
         // alone: the three messages still count as two pages.
         Messages(w.log, 3);
         w.popup->SetHidden(true);
       },
       false, 2, 0, 1},
      {"popup 0 dragged",
       [](World& w) {
         Messages(w.log, 3);
         w.popup->m_dragging = 1;
       },
       false, 2, 0, 1},
      {"consecutive start records count once",
       [](World& w) {
         // The blank page and B both mark a start. Counted apart they would give 2 pages before C;
         // run together they give 1, with C as the newest.
         w.log.MarkPageBreak();
         w.log.Append("\n", 20);  // a page cleared with nothing on it
         Message(w.log, {"B"});
         Message(w.log, {"C"});
       },
       true, 1, 0, 0},
      // The first text of a fresh or cleared ring starts a message though no
      // page was cleared before it.
      {"a fresh ring's first text alone", [](World& w) { w.log.Append("A", 20); }, false, 0, 0, 0},
      {"a fresh ring's first text and one page after it",
       [](World& w) {
         w.log.Append("A", 20);
         w.log.Append("\n", 20);
         Message(w.log, {"B"});
       },
       true, 1, 0, 0},
      {"the first text after the ring was cleared",
       [](World& w) {
         Messages(w.log, 5);
         w.log.Clear();
         w.log.Append("A", 20);
         w.log.Append("\n", 20);
         Message(w.log, {"B"});
         Message(w.log, {"C"});
       },
       true, 2, 0, 1},
  };
  for (const Case& c : cases) {
    World w;
    c.write(w);
    EXPECT_EQ(w.log.HasHistory(), c.history) << c.name;
    w.log.Layout();
    EXPECT_EQ(w.log.MessageCount(), c.count) << c.name;
    EXPECT_EQ(w.log.FirstPage(), c.first) << c.name;
    EXPECT_EQ(w.log.LastPage(), c.last) << c.name;
  }
}

TEST(SorbeLogWindow, OffsetsGrowByAMessageGapAndEachLinesSizeAndTheSizesAreCollected) {
  World w;
  Message(w.log, {"A", "B"}, 20);
  Message(w.log, {"C"}, 24);
  // A tab and two digits switch the size inside a line. The 2x has one digit and the last tab has
  // nothing after it, so neither may add a size; 20 and 00 do not enter the list either.
  w.log.Append("D\t24E\t2xF\t20G\t00H\t", 20);
  w.log.Append("\n", 20);
  w.log.Append("\x82", 16);  // a lead byte ending the line
  w.log.Layout();
  // Offsets run on through the whole ring. A message start adds 36 and a line adds its own size
  // plus 4: A is at 36, B at 60, C at 60 + 24 + 36 = 120, and the line after C, which is 24 high
  // and has no page break behind it, at 148.
  EXPECT_EQ(w.log.Line(0).y, 36);
  EXPECT_EQ(w.log.Line(1).y, 36 + 24);
  EXPECT_EQ(w.log.Line(2).y, 36 + 24 + 24 + 36);
  EXPECT_EQ(w.log.Line(3).y, 36 + 24 + 24 + 36 + 28);
  EXPECT_EQ(w.log.Sizes(), (std::vector<int32_t>{24, 16}));

  CLogWnd many;
  std::string line;
  // Forty different sizes, 21 to 60, against a list that stops at 32: the last one kept is 21 + 31
  // = 52, and the later ones are dropped.
  for (int32_t s = 21; s < 21 + 40; ++s) line += "\t" + std::to_string(s) + "x";
  many.Append(line.c_str(), 20);
  many.Layout();
  ASSERT_EQ(many.Sizes().size(), 32u);
  EXPECT_EQ(many.Sizes().back(), 52);
}

// The page picture the test expects: black, the lines drawn run by run.
struct PieceRun {
  int32_t x, y, size;
  const char* text;
};

TEST(SorbeLogWindow, APageIsItsMessagesLinesDrawnRunByRunWithTheirSizesAndTheLabel) {
  World w;
  Message(w.log, {"\x82\x60\x82\x61"});
  // Message 1: a switch to 24 and back, a "\t00" run and a plain second line.
  w.log.MarkPageBreak();
  w.log.Append("\x82\x60", 20);
  w.log.Append("\x82\x61", 24);
  w.log.Append("\x82\x62", 20);
  w.log.Append("\n", 20);
  w.log.Append("ab", 20);
  w.log.Append("\x82\x63", 0);
  w.log.Append("c", 20);
  w.log.Append("\n", 20);
  Messages(w.log, 1);  // the newest, out of reach
  const uint32_t red = engine::MakeColorRef(255, 0, 0), blue = engine::MakeColorRef(0, 0, 255);
  w.log.SetTextColors(red, blue);
  w.log.SetPageLabel(engine::MakeColorRef(0, 255, 0), 0, 16, true, 300, 4);
  // Open(0) starts at the newest page within reach, here page 1 of 0 and 1; Open(1) starts at the
  // oldest.
  ASSERT_TRUE(w.log.Open(0));
  EXPECT_EQ(w.log.CurrentPage(), 1);

  auto f20 = engine::CreatePanelFont(20, true, false), f24 = engine::CreatePanelFont(24, true, false),
       f16 = engine::CreatePanelFont(16, true, false);
  auto expected = Flat(kW, kH, 0);
  // x starts at a margin of 16 and moves on by the width of the run: 16 + 20 = 36, then 36 + 24 =
  // 60. On the second line "ab" takes two half widths of 10, and the size 0 run leaves x at 36 for
  // "c". That line stands at 16 + 20 + 4 = 40; the 24 run above does not widen the step.
  const PieceRun runs[] = {{16, 16, 20, "\x82\x60"}, {36, 16, 24, "\x82\x61"}, {60, 16, 20, "\x82\x62"},
                           {16, 40, 20, "ab"},       {36, 40, 0, "\x82\x63"},  {36, 40, 20, "c"}};
  for (const PieceRun& r : runs)
    expected->DrawString(r.x, r.y, red, blue, r.size == 24 ? f24.get() : f20.get(), r.size, r.text, true);
  expected->DrawString(300, 4, engine::MakeColorRef(0, 255, 0), 0, f16.get(), 16, " 1/ 2", true);
  const std::vector<uint32_t> shown = Pixels(*w.log.PageSurface());
  // Without this, two blank pictures would compare equal and the test would pass with nothing
  // drawn.
  EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](uint32_t p) { return p != 0; }), 100);
  EXPECT_EQ(shown, Pixels(*expected));

  // Page 0, the oldest: a line of its own, the label two of two.
  w.log.DrawPage(0);
  auto oldest = Flat(kW, kH, 0);
  oldest->DrawString(16, 16, red, blue, f20.get(), 20, "\x82\x60\x82\x61", true);
  oldest->DrawString(300, 4, engine::MakeColorRef(0, 255, 0), 0, f16.get(), 16, " 2/ 2", true);
  EXPECT_EQ(Pixels(*w.log.PageSurface()), Pixels(*oldest));
  // The popup shows the page over its skin while open, its own text after.
  EXPECT_NE(w.popup->ShownSurface(), w.popup->m_backBuffer.get());
  w.log.OnClose();
  EXPECT_EQ(w.popup->ShownSurface(), w.popup->m_backBuffer.get());
}

TEST(SorbeLogWindow, TheLabelCountsFromTheNewestPage) {
  // The number is last - page + 1: with pages 0 to 11, page 2 gives 10 and page 11 gives 1, padded
  // to two places. Full-width digits need both language 0 and half_width off; changing either one
  // gives the plain digits.
  struct Case {
    int32_t page;
    bool half_width;
    uint32_t language;
    std::string want;
  } cases[] = {
      {2, false, 0, engine::Sjis("１０／１２")}, {2, true, 0, "10/12"}, {2, false, 1, "10/12"},
      {11, false, 0, engine::Sjis("　１／１２")}, {11, true, 0, " 1/12"}, {3, false, 0, engine::Sjis("　９／１２")},
  };
  for (const Case& c : cases) {
    World w;
    Messages(w.log, 13);
    w.log.Layout();
    ASSERT_EQ(w.log.LastPage(), 11);
    w.log.SetPageLabel(0xFFFFFF, 0, 12, c.half_width, 0, 0);
    engine::EngineContext::Current()->language = c.language;
    EXPECT_EQ(w.log.LabelText(c.page), c.want) << c.page << " " << c.half_width << " " << c.language;
    // The language sits in the current engine context rather than in the log, so it is put back
    // before the next case.
    engine::EngineContext::Current()->language = 0;
  }
}

TEST(SorbeLogWindow, HitTestKeysAndPointerPageAndClose) {
  World w;
  Messages(w.log, 4);  // three pages
  ASSERT_TRUE(w.log.Open(1));
  EXPECT_EQ(w.log.CurrentPage(), 0);
  // 2 is the popup, 1 the rest of the client area, 0 outside it, and 3 the popup's edge once it
  // may be dragged.
  EXPECT_EQ(w.log.HitTest({kX + 50, kY + 50}), 2);
  EXPECT_EQ(w.log.HitTest({10, 10}), 1);
  EXPECT_EQ(w.log.HitTest({-5, 10}), 0);
  w.popup->SetDraggable(1);
  EXPECT_EQ(w.log.HitTest({kX + 2, kY + 50}), 3);
  w.popup->SetDraggable(0);

  // Keys post their page change, so the queue is run before the page is read. Return is tried on
  // its release, which is why the key can go either way.
  auto scroll = [&](uint32_t key, bool down) {
    if (down) w.log.OnKeyDown(key);
    else w.log.OnKeyUp(key);
    w.log.DispatchPosted();
    return w.log.CurrentPage();
  };
  EXPECT_EQ(scroll(plat::kVkNext, true), 1);
  EXPECT_EQ(scroll(plat::kVkDown, true), 2);
  EXPECT_EQ(scroll(plat::kVkUp, true), 1);
  EXPECT_EQ(scroll(plat::kVkPrior, true), 0);
  EXPECT_EQ(scroll(plat::kVkPrior, true), 0);
  EXPECT_EQ(scroll(plat::kVkReturn, false), 1);
  EXPECT_EQ(scroll(plat::kVkHome, true), 0);
  // A left click pages on; on the last page it closes on release.
  w.log.OnLButtonDown({10, 10});
  w.log.OnLButtonDown({10, 10});
  EXPECT_EQ(w.log.CurrentPage(), 2);
  // This release belongs to a press that turned the page, so it must not close the window; a close
  // posted here would be carried out by the DispatchPosted() below.
  w.log.OnLButtonUp({10, 10});
  w.log.OnLButtonDown({10, 10});
  w.log.DispatchPosted();
  EXPECT_TRUE(w.log.IsOpen());
  w.log.OnLButtonUp({10, 10});
  w.log.DispatchPosted();
  EXPECT_FALSE(w.log.IsOpen());

  // Three Down keys are enough to run past the end from any of the three pages.
  for (auto close : std::vector<std::function<void()>>{[&] { w.log.OnKeyDown(plat::kVkEscape); },
                                                       [&] { w.log.OnKeyDown(plat::kVkEnd); },
                                                       [&] { w.log.OnRButtonDown({10, 10}); },
                                                       [&] { scroll(plat::kVkDown, true), scroll(plat::kVkDown, true),
                                                             scroll(plat::kVkDown, true); }}) {
    ASSERT_TRUE(w.log.Open(0));
    close();
    w.log.DispatchPosted();
    EXPECT_FALSE(w.log.IsOpen());
  }
  // Outside the window a right click leaves it open.
  ASSERT_TRUE(w.log.Open(0));
  w.log.OnRButtonDown({-5, -5});
  w.log.DispatchPosted();
  EXPECT_TRUE(w.log.IsOpen());
  w.log.OnClose();
}

// The cursor shapes the backlog asks for.
struct CursorLog final : engine::CCursorSet {
  explicit CursorLog(engine::testing::WindowWorld& w) : engine::CCursorSet(w.platform()->window(), nullptr) {}
  void ShowCursorNow(int32_t n) override { shown = n; }
  int32_t shown = 99;
};

TEST(SorbeLogWindow, ThePointerShapeFollowsTheHitTest) {
  World w;
  auto cursors = std::make_unique<CursorLog>(w.pw.w);
  CursorLog* log = cursors.get();
  w.pw.w.cursors = std::move(cursors);
  Messages(w.log, 3);
  w.popup->SetDraggable(1);
  ASSERT_TRUE(w.log.Open(0));
  EXPECT_EQ(log->shown, CLogWnd::kBacklogCursor);
  const struct {
    plat::Point at;
    int32_t hit, cursor;
  } cases[] = {{{kX + 2, kY + 50}, 3, CLogWnd::kFrameCursor},
               {{kX + 50, kY + 50}, 2, CLogWnd::kBacklogCursor},
               {{10, 10}, 1, CLogWnd::kBacklogCursor},
               {{700, 10}, 0, CLogWnd::kHiddenCursor}};
  for (const auto& c : cases) {
    // Two cases in a row expect the backlog cursor, so the last shape is wiped first; a move that
    // asks for nothing would then show.
    log->shown = 99;
    EXPECT_EQ(w.log.HitTest(c.at), c.hit);
    w.log.OnMouseMove(c.at);
    EXPECT_EQ(log->shown, c.cursor) << c.hit;
  }
  w.log.OnClose();
}

// However a frame drag ends (the release, Ctrl, Alt, a page change, a
// right click that closes), popup 0 moves where the outline stands.
TEST(SorbeLogWindow, AFrameDragMovesPopupZeroByTheDragDistance) {
  const struct {
    const char* name;
    std::function<void(CLogWnd&)> end;
    bool open;
  } cases[] = {
      {"release", [](CLogWnd& l) { l.OnLButtonUp({kX + 32, kY + 60}); }, true},
      {"Ctrl", [](CLogWnd& l) { l.OnKeyDown(plat::kVkControl); }, true},
      {"Alt", [](CLogWnd& l) { l.OnSysKeyDown(plat::kVkMenu); }, true},
      {"page change",
       [](CLogWnd& l) {
         l.OnKeyDown(plat::kVkPrior);
         l.DispatchPosted();
       },
       true},
      {"right click",
       [](CLogWnd& l) {
         l.OnRButtonDown({10, 10});
         l.DispatchPosted();
       },
       false},
  };
  for (const auto& c : cases) {
    World w;
    Messages(w.log, 3);
    w.popup->SetDraggable(1);
    ASSERT_TRUE(w.log.Open(0));
    // The drag runs from {102, 170} to {132, 180}, a distance of 30 and 10. The outline follows
    // the pointer at once; the popup goes from {100, 120} to {130, 130} when the drag ends.
    w.log.OnLButtonDown({kX + 2, kY + 50});
    w.log.OnMouseMove({kX + 32, kY + 60});
    EXPECT_EQ(w.set.host().DragFrame().left, kX + 30) << c.name;
    c.end(w.log);
    EXPECT_EQ(w.popup->m_x, kX + 30) << c.name;
    EXPECT_EQ(w.popup->m_y, kY + 10) << c.name;
    EXPECT_TRUE(w.set.host().DragFrame().Empty()) << c.name;
    EXPECT_EQ(w.log.IsOpen(), c.open) << c.name;
    // The button let go afterwards moves nothing more.
    w.log.OnLButtonUp({kX + 90, kY + 90});
    EXPECT_EQ(w.popup->m_x, kX + 30) << c.name;
    if (w.log.IsOpen()) w.log.OnClose();
  }
}

TEST(SorbeLogWindow, ClearEmptiesTheRing) {
  World w;
  Messages(w.log, 5);
  w.log.Clear();
  // A ring with one message has no history either, so the first line and the write index are
  // looked at as well.
  EXPECT_FALSE(w.log.HasHistory());
  EXPECT_EQ(w.log.Line(0).text, "");
  EXPECT_EQ(w.log.m_writeIndex, 0);
}

}  // namespace
}  // namespace sorbe::testing
