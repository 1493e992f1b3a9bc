// The log window: the size tags of its lines, the ring of 512 lines, the
// page indicator, the page changes and its take-over of text popup 0.
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "popup_world.h"

namespace engine::testing {
namespace {

// Exercises CLogWnd from raw text to a page drawn in a popup. Append splits text at newlines into
// ring lines with size tags, and MarkPageBreak closes a page. BuildPages, or Create on opening,
// turns the lines into pages, and RenderPage draws one and sets the indicator text. Keys and wheel
// rolls only queue entries in posted(), so their effect shows after DispatchPosted. The first
// tests need just a bare log; the later ones share LogWorld, which ties the log to a text popup.
TEST(LogWindow, ASizeTagStartsALineAndMarksEveryChangeOfSize) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> appends;
    std::string line0;
  } cases[] = {
      {"same size", {{"AB", 16}, {"CD", 16}}, "\t16ABCD"},
      {"size change", {{"AB", 16}, {"C", 24}}, "\t16AB\t24C"},
      {"back again", {{"A", 16}, {"B", 8}, {"C", 16}}, "\t16A\t08B\t16C"},
      {"two-byte characters", {{"\x82\xA0x", 12}}, "\t12\x82\xA0x"},
      {"empty text", {{"", 16}, {"A", 16}}, "\t16A"},
      {"a new line starts with its own tag", {{"A\nB", 16}}, "\t16A"},
  };
  for (const Case& c : cases) {
    CLogWnd log;
    for (const auto& [text, size] : c.appends) log.Append(text.c_str(), size);
    EXPECT_EQ(log.Line(0).text, c.line0) << c.name;
  }
  CLogWnd log;
  log.Append("A\nB", 16);
  EXPECT_EQ(log.Line(1).text, "\t16B");
  EXPECT_EQ(log.Line(1).height, 16);
  log.Append("C", 20);
  EXPECT_EQ(log.Line(1).height, 20);
  EXPECT_EQ(log.Line(1).size, 20);
  EXPECT_EQ(log.m_changed, 1);
}

// Each append ends its line, so the 512th moves the write index from 511 round to 0. That slot is
// emptied at once, which drops L0 and makes slot 1 the oldest before any new text arrives.
TEST(LogWindow, The513thLineOverwritesTheOldest) {
  CLogWnd log;
  for (int32_t i = 0; i < 512; ++i) log.Append(("L" + std::to_string(i) + "\n").c_str(), 12);
  EXPECT_EQ(log.m_writeIndex, 0);
  EXPECT_EQ(log.m_oldestIndex, 1);
  EXPECT_EQ(log.Line(0).text, "");  // reset for the 513th
  log.Append("L512", 12);
  EXPECT_EQ(log.Line(0).text, "\t12L512");
  EXPECT_EQ(log.Line(1).text, "\t12L1");
  EXPECT_EQ(log.Line(511).text, "\t12L511");
}

// Full-width digits need both language 0 and the flag; either one alone gives plain digits. Each
// number fills two places, padded on the left, and keeps only its last two digits: 112 and 205
// read "12/ 5".
TEST(LogWindow, ThePageIndicatorUsesFullWidthDigitsInJapaneseAndPlainDigitsOtherwise) {
  struct Case {
    int32_t current, last;
    uint32_t language;
    bool japanese_digits;
    std::string want;
  } cases[] = {
      {10, 12, 0, true, Sjis("１０／１２")}, {3, 12, 0, true, Sjis("　３／１２")},
      {1, 9, 0, true, Sjis("　１／　９")},   {10, 12, 1, true, "10/12"},
      {3, 12, 1, false, " 3/12"},             {10, 12, 0, false, "10/12"},
      {112, 205, 2, true, "12/ 5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CLogWnd::FormatPageIndicator(c.current, c.last, c.language, c.japanese_digits), c.want)
        << c.current << "/" << c.last << " language " << c.language;
}

// The log world: text popup 0 with a plain skin and the log window on it.
struct LogWorld {
  LogWorld() {
    EXPECT_TRUE(popup->LoadSkin(0, "PLAIN"));
    popup->SetLogWindow(log.get());
  }
  // Declaration order matters: the popup is given a bare pointer to the log, and members are
  // destroyed in reverse, so the popup goes before the log and both go before the world.
  PopupWorld pw;
  std::unique_ptr<CLogWnd> log = pw.set.MakeLogWindow();
  std::unique_ptr<CTextPopupWnd> popup = pw.set.MakeTextPopup(0);
};

// The indicator counts back from the newest page: index 2 of 12 reads 12 - 2 = 10, and index 11
// reads 1. The break after the last text adds no empty thirteenth page.
TEST(LogWindow, TwelvePagesWithTheThirdShownReadTenOverTwelve) {
  LogWorld lw;
  for (int32_t i = 0; i < 12; ++i) {
    lw.log->Append(("page " + std::to_string(i) + "\n").c_str(), 12);
    lw.log->MarkPageBreak();
  }
  lw.log->BuildPages();
  ASSERT_EQ(lw.log->PageCount(), 12);
  lw.log->RenderPage(2);
  EXPECT_EQ(lw.log->IndicatorText(), Sjis("１０／１２"));
  lw.log->RenderPage(11);
  EXPECT_EQ(lw.log->IndicatorText(), Sjis("　１／１２"));
  lw.pw.w.ctx().language = 1;
  lw.log->RenderPage(2);
  EXPECT_EQ(lw.log->IndicatorText(), "10/12");
}

TEST(LogWindow, TakingOverTextPopupZeroShowsTheLogAndReleasingItGivesThePopupBack) {
  LogWorld lw;
  ASSERT_TRUE(lw.popup->CreatePopupWindow());
  EXPECT_EQ(lw.pw.Frame(40, 30), kPlainColor);
  // The popups' text feeds the log.
  lw.popup->ShowText("WWWW");
  EXPECT_EQ(lw.log->Line(0).text, "\t16WWWW");
  // Clears the popup's own WWWW first, so that the pixels counted below come from the log's page.
  lw.popup->RestoreBackBuffer();
  lw.popup->RedrawAll();
  ASSERT_TRUE(lw.log->Create());
  EXPECT_EQ(lw.popup->m_logOwned, 1);
  EXPECT_TRUE(lw.log->IsOpen());
  // The log's page is drawn into the popup: text pixels differ from the skin.
  int32_t text_pixels = 0;
  for (int32_t y = 18; y < 32; ++y)
    for (int32_t x = 16; x < 50; ++x) text_pixels += lw.pw.Frame(x, y) != kPlainColor;
  EXPECT_GT(text_pixels, 0);
  // Keys go to the log window first.
  EXPECT_TRUE(lw.pw.Send(plat::MsgKind::kKeyDown, 0, 0, plat::kVkEnd));
  ASSERT_EQ(lw.log->posted().size(), 1u);
  EXPECT_TRUE(lw.log->DispatchPosted());
  EXPECT_FALSE(lw.log->IsOpen());
  EXPECT_EQ(lw.popup->m_logOwned, 0);
  EXPECT_EQ(lw.pw.Frame(20, 20), kPlainColor);
  // With the log closed, the same key is no longer consumed.
  EXPECT_FALSE(lw.pw.Send(plat::MsgKind::kKeyDown, 0, 0, plat::kVkEnd));
}

TEST(LogWindow, ScrollingDownPastTheLastPagePostsACloseInsteadOfMoving) {
  LogWorld lw;
  lw.log->Append("one\n", 12);
  lw.log->MarkPageBreak();
  lw.log->Append("two\n", 12);
  // Create builds the pages itself, and the text after the last break counts as a page without a
  // break of its own.
  ASSERT_TRUE(lw.log->Create());
  ASSERT_EQ(lw.log->PageCount(), 2);
  EXPECT_EQ(lw.log->m_currentPage, 1);  // it opens on the newest page
  lw.log->OnVScroll(kSbLineUp, 0);
  EXPECT_EQ(lw.log->m_currentPage, 0);
  // Already on the oldest page, so scrolling up stays at 0 and does not wrap.
  lw.log->OnVScroll(kSbLineUp, 0);
  EXPECT_EQ(lw.log->m_currentPage, 0);
  lw.log->OnVScroll(kSbPageDown, 0);
  EXPECT_EQ(lw.log->m_currentPage, 1);
  EXPECT_TRUE(lw.log->posted().empty());
  lw.log->OnVScroll(kSbLineDown, 0);
  EXPECT_EQ(lw.log->m_currentPage, 1);
  ASSERT_EQ(lw.log->posted().size(), 1u);
  EXPECT_EQ(lw.log->posted().front().kind, CLogWnd::Posted::kClose);
  EXPECT_TRUE(lw.log->IsOpen());
  lw.log->DispatchPosted();
  EXPECT_FALSE(lw.log->IsOpen());
  // The wheel posts page changes.
  ASSERT_TRUE(lw.log->Create());
  lw.log->OnMouseWheel(120);
  // A zero roll posts nothing, so the queue holds just the entry from the roll of 120.
  lw.log->OnMouseWheel(0);
  ASSERT_EQ(lw.log->posted().size(), 1u);
  EXPECT_EQ(lw.log->posted().front().code, kSbLineUp);
  lw.log->DispatchPosted();
  EXPECT_EQ(lw.log->m_currentPage, 0);
}

}  // namespace
}  // namespace engine::testing
