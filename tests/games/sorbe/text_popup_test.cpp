// SORBE's text popups: the typing of coded text against pictures the test
// draws itself, the page and the click wait, the inserted names and texts,
// the wait icon's frames, the modes, and malformed blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../popups/popup_world.h"
#include "games/sorbe/graphics/sprite_animations.h"
#include "games/sorbe/popups/log_wnd.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "popups/log_wnd.h"
#include "windows/cursor_set.h"
#include "windows/message_text.h"

namespace sorbe::testing {
namespace {

using engine::testing::Flat;
using engine::testing::Pixels;

using engine::testing::PopupWorld;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSkin = 0x305070;
constexpr int32_t kX = 100, kY = 120;
// Full-width Ａ..Ｆ and the name's two characters.
const char* const kA = "\x82\x60";
const char* const kB = "\x82\x61";
const char* const kC = "\x82\x62";
const char* const kN = "\x82\x6d";

struct SpriteLog final : ISpriteAnimations {
  void Play(int32_t a, int32_t b) override { calls.push_back("play " + std::to_string(a) + "-" + std::to_string(b)); }
  void Resume(int32_t a, int32_t b) override {
    calls.push_back("resume " + std::to_string(a) + "-" + std::to_string(b));
  }
  void Stop(int32_t k, int32_t a, int32_t b) override {
    calls.push_back("stop " + std::to_string(k) + " " + std::to_string(a) + "-" + std::to_string(b));
  }
  bool LoadAnimationLayer(int32_t, std::string_view) override { return true; }
  bool Assign(int32_t, int32_t, int32_t, int32_t) override { return true; }
  void CloseDefinitions() override {}
  void SetLoop(int32_t, int32_t) override {}
  void Move(int32_t, int32_t, int32_t) override {}
  void FreeAnimationLayer(int32_t) override {}
  std::vector<std::string> calls;
};

struct Host final : ITextPopupHost {
  bool IsSkipping() override { return skipping; }
  bool CanSkipMessage() override { return false; }
  bool ShiftHeld() override { return shift; }
  bool CtrlHeld() override { return false; }
  int32_t GetVariable(int32_t i) override { return i == 7 ? variable7 : 0; }
  void EndWait() override { ++ended; }
  ISpriteAnimations* Sprites() override { return &sprites; }
  bool IsWaitSoundPlaying() override { return voice; }
  bool IsVoicePlaying() override { return voice; }
  void CancelSkipAndAutoMode() override { ++cancels; }
  bool LogEnabled() override { return log; }
  bool skipping = false, shift = false, voice = false, log = false;
  int32_t variable7 = 0;
  int ended = 0, cancels = 0;
  SpriteLog sprites;
};

// The cursor set's override as the popups ask for it.
struct Cursors final : engine::CCursorSet {
  explicit Cursors(engine::testing::WindowWorld& w) : engine::CCursorSet(w.platform()->window(), nullptr) {}
  void SetOverrideCursor(int32_t n) override { override_slot = n; }
  void ClearOverrideCursor() override { override_slot = -1; }
  int32_t override_slot = -1;
};

// A literal run: 0xFF, the bytes, the zero.
Bytes Lit(const std::string& text) {
  Bytes b{0xFF};
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct World {
  explicit World(int32_t width = 200, int32_t height = 100, int32_t delay = 0) {
    set.host().SetParent(&pw.parent);
    popup = set.MakeTextPopup(0);
    popup->SetTextHost(&host);
    EXPECT_TRUE(popup->LoadSkinFrom(0, Flat(width, height, kSkin)));
    popup->SetDraggable(0);
    popup->SetPosition(kX, kY);
    popup->SetTypingDelay(delay);
    EXPECT_TRUE(popup->EnterTextMode());
  }
  void Type(const Bytes& block, int32_t steps = 1) {
    block_ = block;
    popup->StartText(block_.data(), static_cast<int32_t>(block_.size()));
    Steps(steps);
  }
  void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) popup->Tick();
  }
  // The picture the window should hold: the skin with `pieces` drawn as
  // the window draws text (its colours, font and size, and the shadow
  // while its third style byte is set).
  struct Piece {
    int32_t x, y;
    const char* text;
    uint32_t colour = 0xFFFFFF;
  };
  std::vector<uint32_t> Expected(const std::vector<Piece>& pieces) {
    const plat::Point size = popup->m_backBuffer->GetSize();
    auto s = Flat(size.x, size.y, kSkin);
    for (const Piece& p : pieces)
      s->DrawString(p.x, p.y, engine::MakeColorRef(p.colour >> 16 & 0xFF, p.colour >> 8 & 0xFF, p.colour & 0xFF), 0,
                    popup->font(), popup->m_fontHeight, p.text, popup->m_spacing != 0);
    return Pixels(*s);
  }
  std::vector<uint32_t> Shown() { return Pixels(*popup->m_backBuffer); }
  uint32_t Screen(int32_t x, int32_t y) { return pw.Frame(kX + x, kY + y); }
  void Press(bool down) {
    plat::Message m;
    m.kind = down ? plat::MsgKind::kButtonDown : plat::MsgKind::kButtonUp;
    m.code = plat::kVkLButton;
    m.x = kX + 8;
    m.y = kY + 8;
    pw.platform().input().pointer = plat::Point{m.x, m.y};
    pw.platform().input().pointer_in_window = true;
    pw.platform().input().SetSync(plat::kVkLButton, down);
    set.host().HandleInput(m);
  }
  void Click() {
    Press(true);
    Press(false);
  }

  PopupWorld pw;
  CPopupSet set{pw.w.platform()};
  Host host;
  std::unique_ptr<CTextPopupWnd> popup;
  Bytes block_;
};

// Each full-width character's advance, as the window draws it.
int32_t Advance(World& w, const char* text) {
  auto s = Flat(64, 32, 0);
  return s->DrawString(0, 0, 0xFFFFFF, 0, w.popup->font(), w.popup->m_fontHeight, text, true);
}

TEST(SorbeTextPopup, TypedTextEqualsThePictureDrawnFromTheSameCharactersPositionsAndColours) {
  World w;
  ASSERT_NE(w.popup->font(), nullptr);
  const int32_t a = Advance(w, kA);
  // Red from the colour code, a new line, then white again.
  w.Type(Bytes{0x01, 0, 255, 0, 0} + Lit(std::string(kA) + kB) + Bytes{0x06, 0x01, 0, 255, 255, 255} + Lit(kC));
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA, 0xFF0000}, {16 + a, 18, kB, 0xFF0000}, {16, 16 + 20 + 2, kC}}));
  EXPECT_EQ(w.host.ended, 1);
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kIdle);
  // What the back buffer holds is on the screen.
  EXPECT_EQ(w.Screen(2, 2), kSkin);
}

TEST(SorbeTextPopup, ADelayTypesOneCharacterAStepAndAClickShowsTheRestAtOnce) {
  World w(200, 100, 2);
  const int32_t a = Advance(w, kA);
  w.Type(Lit(std::string(kA) + kB + kC));
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA}}));
  w.Steps(2);  // the delay counts down
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA}}));
  w.Steps(1);
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA}, {16 + a, 18, kB}}));
  EXPECT_EQ(w.host.ended, 0);
  w.Click();  // during typing: the rest at once
  EXPECT_EQ(w.popup->m_paced, 0u);
  w.Steps(3);
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA}, {16 + a, 18, kB}, {16 + 2 * a, 18, kC}}));
  EXPECT_EQ(w.host.ended, 1);
}

TEST(SorbeTextPopup, ClickWaitsPagesAndTheirPassesAsATable) {
  struct Case {
    const char* name;
    bool shift, skipping;
    int32_t height;  // 80: a page of two lines
    Bytes block;
    uint8_t state_after;  // after one step
    int32_t ended;
  } cases[] = {
      {"click wait", false, false, 100, Lit(kA) + Bytes{0x02} + Lit(kB), CTextPopupWnd::kClickWait, 0},
      {"shift passes it", true, false, 100, Lit(kA) + Bytes{0x02} + Lit(kB), CTextPopupWnd::kIdle, 1},
      {"skip passes it", false, true, 100, Lit(kA) + Bytes{0x02} + Lit(kB), CTextPopupWnd::kIdle, 1},
      {"full page waits", false, false, 80, Lit(kA) + Bytes{0x06} + Lit(kB) + Bytes{0x06} + Lit(kC),
       CTextPopupWnd::kClickWait, 0},
      // With Shift the full page is cleared and the typing goes on next step.
      {"shift clears it", true, false, 80, Lit(kA) + Bytes{0x06} + Lit(kB) + Bytes{0x06} + Lit(kC),
       CTextPopupWnd::kTyping, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(200, c.height);
    w.host.shift = c.shift;
    w.host.skipping = c.skipping;
    w.Type(c.block);
    EXPECT_EQ(w.popup->m_state, c.state_after);
    EXPECT_EQ(w.host.ended, c.ended);
    if (c.state_after == CTextPopupWnd::kTyping) {
      w.Steps(1);
      EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kC}}));
      EXPECT_EQ(w.host.ended, 1);
    }
  }
}

TEST(SorbeTextPopup, AClickAtTheWaitGoesOnAndAtAFullPageTheNextPageStartsAtTheTop) {
  World w(200, 80);
  auto cursors = std::make_unique<Cursors>(w.pw.w);
  Cursors* c = cursors.get();
  w.pw.w.cursors = std::move(cursors);
  w.Type(Lit(kA) + Bytes{0x06} + Lit(kB) + Bytes{0x06} + Lit(kC));
  ASSERT_EQ(w.popup->m_state, CTextPopupWnd::kClickWait);
  EXPECT_EQ(c->override_slot, 0);
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kA}, {16, 38, kB}}));
  w.Press(true);
  EXPECT_EQ(w.host.cancels, 1);
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kClickWait);  // the release ends it
  w.Press(false);
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kTyping);
  EXPECT_EQ(c->override_slot, -1);
  w.Steps(1);
  EXPECT_EQ(w.Shown(), w.Expected({{16, 18, kC}}));
  EXPECT_EQ(w.host.ended, 1);
}

TEST(SorbeTextPopup, WhileAVoicePlaysTheWaitKeepsTheNormalCursorAndAClickTurnsClickWaitsOff) {
  World w(200, 100, 5);
  w.host.voice = true;
  w.Type(Lit(std::string(kA) + kB) + Bytes{0x02} + Lit(kC));
  w.Click();
  EXPECT_EQ(w.popup->m_clickWaits, 0);
  w.Steps(6);  // the delay still counts down
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kIdle);  // the wait passed
  World v;
  auto cursors = std::make_unique<Cursors>(v.pw.w);
  Cursors* c = cursors.get();
  v.pw.w.cursors = std::move(cursors);
  v.host.voice = true;
  v.Type(Lit(kA) + Bytes{0x02});
  EXPECT_EQ(v.popup->m_state, CTextPopupWnd::kClickWait);
  EXPECT_EQ(c->override_slot, -1);
}

TEST(SorbeTextPopup, LinesWrapBeforeTheCharacterAndNamesMakeTheLinesHang) {
  World probe;
  const int32_t a = Advance(probe, kA);
  ASSERT_EQ(a, 16);  // the cell of a 16-pixel font
  struct Case {
    const char* name;
    int32_t fixed_indent;
    Bytes block;
    std::vector<World::Piece> picture;
  } cases[] = {
      // Width 80: right edge 64, three characters to a line.
      {"wrap", -1, Lit(std::string(kA) + kB + kC + kA), {{16, 18, kA}, {32, 18, kB}, {48, 18, kC}, {16, 38, kA}}},
      // A name of table width 2 (cell 8): the lines hang at 16 + 16.
      {"name", -1, Bytes{0x04, 1} + Lit(std::string(kA) + kB + kC), {{16, 18, kN}, {32, 18, kA}, {48, 18, kB}, {32, 38, kC}}},
      {"fixed indent", 4, Bytes{0x04, 1} + Lit(std::string(kA) + kB + kC),
       {{16, 18, kN}, {20, 18, kA}, {36, 18, kB}, {20, 38, kC}}},
      // Code 0x00 ends the hanging.
      {"line start", -1, Bytes{0x04, 1} + Lit(kA) + Bytes{0x06, 0x00} + Lit(kB), {{16, 18, kN}, {32, 18, kA}, {16, 38, kB}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(80, 100);
    ASSERT_TRUE(w.popup->SetItemTextWidth(2));
    w.popup->SetItemText(1, kN, 2);
    w.popup->m_fixedIndent = c.fixed_indent;
    w.Type(c.block);
    EXPECT_EQ(w.Shown(), w.Expected(c.picture));
  }
}

TEST(SorbeTextPopup, InsertedTextsNumbersAndSpriteCodes) {
  World w;
  ASSERT_TRUE(w.popup->SetItemTextWidth(4));
  w.popup->SetItemText(2, (std::string(kB) + kC).c_str(), 4);
  w.host.variable7 = -12;
  const int32_t a = Advance(w, kA);
  // Item line 2 as running text, then variable 7 in two columns.
  w.Type(Bytes{0x09, 2, 0x0A, 7, 0, 2, 0, 0x0B, 1, 3, 0x0C, 2, 2, 0x10, 0, 15, 0x07, 9});
  const std::string number = engine::FullWidthNumber(-12, 2, 0);
  std::vector<std::string> chars;
  for (size_t i = 0; i + 1 < number.size(); i += 2) chars.push_back(number.substr(i, 2));
  ASSERT_FALSE(chars.empty());
  std::vector<World::Piece> picture{{16, 18, kB}, {16 + a, 18, kC}};
  for (size_t i = 0; i < chars.size(); ++i)
    picture.push_back({16 + a * (2 + static_cast<int32_t>(i)), 18, chars[i].c_str()});
  EXPECT_EQ(w.Shown(), w.Expected(picture));
  EXPECT_EQ(w.host.sprites.calls, (std::vector<std::string>{"play 1-3", "stop 0 2-2", "resume 0-15"}));
  EXPECT_EQ(w.host.ended, 1);
}

TEST(SorbeTextPopup, TheItemTableIgnoresLinesOutsideItAndNeverOverrunsABuffer) {
  World w;
  ASSERT_TRUE(w.popup->SetItemTextWidth(510));
  w.popup->SetItemText(300, "X", 1);
  char out[8] = "junk";
  w.popup->GetItemText(300, out, sizeof out);
  EXPECT_STREQ(out, "");
  const std::string long_line(510, 'a');
  w.popup->SetItemText(5, long_line.c_str(), 255);
  w.popup->GetItemText(5, out, sizeof out);
  EXPECT_STREQ(out, "aaaaaaa");
  EXPECT_EQ(w.popup->m_itemBytes[5], 255);
  // Inserted, the line is cut to the insertion buffer: 255 letters, 21 a
  // line, three lines a page.
  w.Type(Bytes{0x09, 5});
  int32_t pages = 1;
  while (w.popup->m_state == CTextPopupWnd::kClickWait && pages < 50) {
    w.Click();
    w.Steps(1);
    ++pages;
  }
  EXPECT_EQ(w.host.ended, 1);
  EXPECT_EQ(pages, 5);
}

TEST(SorbeTextPopup, MalformedBlocksEndTheTextWithoutReadingPastThem) {
  struct Case {
    const char* name;
    Bytes block;
  } cases[] = {
      {"colour cut", {0x01, 0, 255}},
      {"name cut", {0x04}},
      {"number cut", {0x0A, 7, 0, 2}},
      {"sprite cut", {0x0B, 1}},
      {"skip cut", {0x07}},
      {"lead byte last", {0xFF, 0x82}},
      {"lead byte before the zero", {0xFF, 0x82, 0x00}},
      {"run without its zero", {0xFF, 'A', 'B'}},
      {"unknown codes", {0x20, 0x7F, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // The block on the heap, exactly its size: ASan sees any read past it.
    auto bytes = std::make_unique<uint8_t[]>(c.block.size());
    std::copy(c.block.begin(), c.block.end(), bytes.get());
    w.popup->StartText(bytes.get(), static_cast<int32_t>(c.block.size()));
    w.Steps(3);
    EXPECT_EQ(w.host.ended, 1);
    EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kIdle);
  }
}

TEST(SorbeTextPopup, AWordWiderThanTheWindowIsDrawnAtTheLineStartInsteadOfPagingForEver) {
  World w(40, 60);  // right edge 24: no full-width character fits
  w.Type(Lit(std::string(kA) + kB));
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kClickWait);  // the second line
  w.Click();
  w.Steps(1);
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kIdle);
  EXPECT_EQ(w.host.ended, 1);
}

TEST(SorbeTextPopup, AHiddenPopupLetsTheScriptGoOnAtOnce) {
  World w;
  w.popup->LeaveCurrentMode();
  ASSERT_FALSE(w.popup->IsShown());
  w.Type(Lit(kA) + Bytes{0x02});
  EXPECT_EQ(w.host.ended, 1);
  EXPECT_EQ(w.popup->m_state, CTextPopupWnd::kIdle);
}

TEST(SorbeTextPopup, AWaitIconOfFourFramesWithDelayFiveChangesEverySixthStep) {
  World w;
  // Four 16 x 16 frames of their own colours.
  auto sheet = Flat(64, 16, 0);
  const uint32_t colours[4] = {0x110000, 0x002200, 0x000033, 0x440044};
  for (int32_t f = 0; f < 4; ++f)
    sheet->FillRectRgb(plat::Rect{16 * f, 0, 16 * f + 16, 16}, colours[f] >> 16 & 0xFF, colours[f] >> 8 & 0xFF,
                       colours[f] & 0xFF);
  w.popup->SetWaitIconSheet(std::move(sheet));
  w.popup->SetWaitIcon(150, 70, 5);
  w.Type(Lit(kA) + Bytes{0x02});
  ASSERT_EQ(w.popup->m_state, CTextPopupWnd::kClickWait);
  std::vector<uint32_t> seen{w.Screen(158, 78)};
  for (int32_t i = 0; i < 13; ++i) {
    w.Steps(1);
    seen.push_back(w.Screen(158, 78));
  }
  std::vector<uint32_t> want;
  for (int32_t step = 0; step <= 13; ++step) want.push_back(colours[(step / 6) % 4]);
  EXPECT_EQ(seen, want);
  w.Click();
  EXPECT_EQ(w.Screen(158, 78), kSkin);  // erased
  // An 8-pixel sheet has no frame: taken as none.
  World n;
  n.popup->SetWaitIconSheet(Flat(8, 16, 0x00FF00));
  EXPECT_EQ(n.popup->m_iconFrames, 0);
  n.Type(Lit(kA) + Bytes{0x02});
  n.Steps(20);
  EXPECT_EQ(n.popup->m_state, CTextPopupWnd::kClickWait);
}

// The ticks between the wait icon's steps only count down: the popup says
// how many, and skipping them, all at once, keeps the icon's steps where
// they were. It skips no more than it said, and nothing it was not asked.
TEST(SorbeTextPopup, TheWaitIconsCountdownCanBeSleptThrough) {
  World w;
  EXPECT_EQ(w.popup->IdleFrames(), IChildWindow::kNoFrameWork) << "no text: no tick has work";
  w.popup->SetWaitIconSheet(Flat(32, 16, 0x00FF00));
  w.popup->SetWaitIcon(150, 70, 5);
  w.popup->SetTypingDelay(2);
  w.Type(Lit(kA) + Bytes{0x02}, 0);
  for (int32_t i = 0; i < 20 && w.popup->m_state == CTextPopupWnd::kTyping; ++i) {
    EXPECT_EQ(w.popup->IdleFrames(), 0u) << "typing wants each tick";
    w.Steps(1);
  }
  ASSERT_EQ(w.popup->m_state, CTextPopupWnd::kClickWait);
  EXPECT_EQ(w.popup->m_iconFrame, 0);
  EXPECT_EQ(w.popup->IdleFrames(), 5u);
  w.popup->SkipFrames(5);
  EXPECT_EQ(w.popup->m_iconFrame, 0);
  w.Steps(1);
  EXPECT_EQ(w.popup->m_iconFrame, 1) << "the sixth tick steps, as without the sleep";
  EXPECT_EQ(w.popup->IdleFrames(), 5u);
  w.popup->SkipFrames(9);  // the loop came late: the rest are lost, as before
  w.Steps(1);
  EXPECT_EQ(w.popup->m_iconFrame, 0);
  w.popup->SkipFrames(3);  // not asked since the last tick
  w.Steps(1);
  EXPECT_EQ(w.popup->m_iconFrame, 0);
  EXPECT_EQ(w.popup->m_iconCountdown, 4);
  w.host.shift = true;
  EXPECT_EQ(w.popup->IdleFrames(), 0u) << "a held Shift ends the wait at the next tick";
  w.host.shift = false;
}

TEST(SorbeTextPopup, LeavingAModeFallsBackToTheOtherAndLeavingTheLastHides) {
  World w;
  ASSERT_TRUE(w.popup->EnterSelectionMode(0, 1));
  EXPECT_EQ(w.popup->IsSelecting(), 3);
  EXPECT_TRUE(w.popup->LeaveCurrentMode());
  EXPECT_EQ(w.popup->m_mode, 1);
  EXPECT_TRUE(w.popup->IsShown());
  EXPECT_TRUE(w.popup->LeaveCurrentMode());
  EXPECT_EQ(w.popup->m_mode, 0);
  EXPECT_FALSE(w.popup->IsShown());
  EXPECT_FALSE(w.popup->LeaveCurrentMode());
  EXPECT_EQ(w.popup->IsSelecting(), 0);
}

TEST(SorbeTextPopup, ASelectionOnAShownWindowShowsItsItemsAtOnce) {
  World w;
  w.Type(Lit(kA));
  w.popup->SetTextItem(0, kB, 16, 40, 100, 24);
  ASSERT_TRUE(w.popup->EnterSelectionMode(1, 2));
  // The back buffer holds the item over the skin (the text gone), and so
  // does the screen (where the window is not see-through), before any
  // pointer move lights an item.
  const std::vector<uint32_t> held = w.Shown();
  EXPECT_EQ(held, w.Expected({{16, 40, kB}}));
  const int32_t width = w.popup->m_backBuffer->GetSize().x;
  int differing = 0;
  for (size_t i = 0; i < held.size(); ++i)  // black is see-through
    differing += held[i] != 0 && w.Screen(static_cast<int32_t>(i) % width, static_cast<int32_t>(i) / width) != held[i];
  EXPECT_EQ(differing, 0);
}

TEST(SorbeTextPopup, CharacterWidthsPerLanguage) {
  World w;
  engine::EngineContext& ctx = w.pw.w.ctx();
  ctx.language = 0;
  EXPECT_EQ(w.popup->CharWidth(kA), 16);
  EXPECT_EQ(w.popup->CharWidth("a"), 8);
  EXPECT_EQ(w.popup->CharWidth(nullptr), 16);
  ctx.language = 1;
  ctx.app.m_fixedPitchMetrics = 1;
  EXPECT_EQ(w.popup->CharWidth("W"), 8);
  ctx.app.m_fixedPitchMetrics = 0;
  EXPECT_EQ(w.popup->CharWidth("W"), w.popup->font()->TextExtent("W"));
  ctx.language = 0;
}

TEST(SorbeTextPopup, InLanguageOneInsertedTextWrapsByWords) {
  World w(120, 100);  // right edge 104
  engine::EngineContext& ctx = w.pw.w.ctx();
  ctx.language = 1;
  ctx.app.m_fixedPitchMetrics = 1;  // 8 pixels a letter
  ASSERT_TRUE(w.popup->SetItemTextWidth(64));
  w.popup->SetItemText(0, "aaaa bbbb cccc", 14);
  w.Type(Bytes{0x09, 0});
  // "aaaa bbbb" fits (16 + 9 x 8 = 88); "cccc" would end at 16 + 14 x 8.
  EXPECT_EQ(w.popup->m_penY, 16 + 20);
  EXPECT_GT(w.popup->m_penX, 16);
  EXPECT_LE(w.popup->m_penX, 16 + 4 * 16);
  ctx.language = 0;
  ctx.app.m_fixedPitchMetrics = 0;
}

TEST(SorbeTextPopup, TheLogGetsTheCharactersTheLinesAndThePageStarts) {
  World w(200, 80);
  engine::CLogWnd log;
  w.popup->SetLogWindow(&log);
  w.host.log = true;
  ASSERT_TRUE(w.popup->SetItemTextWidth(4));
  w.popup->SetItemText(0, kN, 2);
  // A name and a character, a new line, then a page of its own.
  w.Type(Bytes{0x04, 0} + Lit(kA) + Bytes{0x06} + Lit(kB) + Bytes{0x03} + Lit(kC));
  EXPECT_EQ(w.host.ended, 1);
  auto text_of = [&](int32_t i) {
    std::string t = log.Line(i).text;
    std::string out;
    for (size_t k = 0; k < t.size(); ++k) {
      if (t[k] == '\t') {
        k += 2;  // the run's size tag
        continue;
      }
      out += t[k];
    }
    return out;
  };
  EXPECT_EQ(text_of(0), std::string(kN) + kA);
  EXPECT_NE(log.Line(0).text.find("\t16"), std::string::npos);  // the font size
  EXPECT_EQ(text_of(1), kB);
  EXPECT_EQ(text_of(2), kC);
  EXPECT_EQ(log.Line(2).pageStart, 1);
  EXPECT_EQ(log.Line(1).pageStart, 0);
  // Without the log setting nothing is written.
  World q;
  engine::CLogWnd quiet;
  q.popup->SetLogWindow(&quiet);
  q.Type(Lit(kA));
  EXPECT_EQ(quiet.Line(0).text, "");
}

// The backlog of a game just started: the first page typed is a message
// of its own, though no page was cleared before it; the page on the screen
// is not reachable.
TEST(SorbeTextPopup, TheFirstPageTypedIsTheBacklogsOldest) {
  World w(200, 80);
  CLogWnd log;
  w.popup->SetLogWindow(&log);
  log.AttachPopup(w.popup.get());
  w.host.log = true;
  w.Type(Lit(kA));
  EXPECT_FALSE(log.HasHistory());
  w.Type(Lit(kA) + Bytes{0x03} + Lit(kB) + Bytes{0x03} + Lit(kC));
  EXPECT_TRUE(log.HasHistory());
  log.Layout();
  ASSERT_EQ(log.MessageCount(), 2);
  EXPECT_EQ(log.MessageStarts()[0], 0);
  EXPECT_NE(log.Line(0).text.find(kA), std::string::npos);
}

}  // namespace
}  // namespace sorbe::testing
