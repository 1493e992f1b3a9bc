// The confirmation screen on the fixture art through the screen manager: the
// answers of Enter, Escape and the right button in every kind, the quit's
// wait for its sound, the arrows between the buttons, the message box's text
// and buttons on the headless frame, the screen put back, and the forms
// without art or with a text too long to keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/text_helpers.h"
#include "fixtures/confirm_art.h"
#include "platform/keys.h"
#include "screen_world.h"
#include "screens/confirm_screen.h"

namespace engine {
namespace {

using Colours = fixtures::ConfirmArtColours;
using testing::ScreenWorld;

constexpr uint32_t kCapture = 0x303030;  // the screen the world's capture gives

// The art is drawn through its alpha, which may leave a channel one lower.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  // Only the three low bytes are compared, one by one, and the top byte is ignored: 0x302F30
  // passes against 0x303030, 0x302E30 does not.
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(d) > 1)
      return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

// One call of the answer callback: the value given and the platform clock at that moment, from
// which the sound test works out how long the answer waited.
struct Answer {
  int32_t value;
  uint32_t at;
};

// Open hands Record and the fixture's own address to the manager, input goes through the manager,
// and the answer lands in `answers` once StepUntilClosed has run the closing frames. `t` is the
// frame time given to OnFrame; Now() is the platform's clock, and the two are kept apart.
class ConfirmScreenTest : public ::testing::Test {
 protected:
  explicit ConfirmScreenTest(bool with_art = true) {
    if (with_art) w.world.AddImages(fixtures::ConfirmArt());
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which does not compile
    // in a constructor.
    EXPECT_TRUE(w.manager.Init());
  }
  // The callback is a plain function with one integer of user data, so it is static and casts that
  // integer back to the fixture whose address Open passed.
  static uint32_t Record(int32_t answer, uintptr_t self) {
    auto* test = reinterpret_cast<ConfirmScreenTest*>(self);
    test->answers.push_back({answer, test->Now()});
    return 1;
  }
  uint32_t Now() { return w.world.platform()->clock().Now(); }
  CConfirmScreen& Screen() { return *static_cast<CConfirmScreen*>(w.manager.Screen(CScreenManager::kConfirm)); }
  // Opens the question and steps once, so it is drawn and takes input.
  void Open(int32_t kind, const char* text = nullptr) {
    w.manager.SetScreenVariant(CScreenManager::kConfirm, kind);
    ASSERT_TRUE(w.manager.OpenConfirm(text, &Record, reinterpret_cast<uintptr_t>(this)));
    // `t` is not reset between openings, so a test that opens the screen several times still gives
    // the manager rising frame times.
    w.manager.OnFrame(t += 50);
    // A fatal failure here leaves Open only; the calling test goes on with its next line.
    ASSERT_EQ(Screen().m_state, CPanel::kActive);
  }
  // At most four frames are spent on closing, so a screen that stays open fails the caller's
  // checks instead of hanging the test. One more frame follows in either case.
  void StepUntilClosed() {
    for (int i = 0; i < 4 && w.manager.IsAnyOpen(); ++i) w.manager.OnFrame(t += 50);
    w.manager.OnFrame(t += 50);
  }
  void Key(uint32_t vk) {
    w.manager.OnKeyDown(vk, 0, 0);
    w.manager.OnKeyUp(vk, 0, 0);
  }
  uint32_t Frame(int32_t x, int32_t y) { return w.world.Frame(x, y); }

  ScreenWorld w;
  std::vector<Answer> answers;
  uint32_t t = 0;
};

TEST_F(ConfirmScreenTest, EnterEscapeAndTheRightButtonAnswerInEveryKind) {
  enum Input { kEnter, kEscape, kRightButton };
  struct Row {
    int32_t kind;
    Input input;
    int32_t answer;
  };
  const Row rows[] = {
      {0, kEnter, 1}, {0, kEscape, 0}, {0, kRightButton, 0}, {1, kEnter, 1}, {1, kEscape, 0},
      {1, kRightButton, 0}, {2, kEnter, 1}, {2, kEscape, 0}, {2, kRightButton, 0}, {5, kEnter, 1},
      {5, kEscape, 0}, {5, kRightButton, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("kind " + std::to_string(r.kind) + ", input " + std::to_string(r.input));
    // Emptied for each row, so the size of 1 checked below counts the answers of this opening
    // alone.
    answers.clear();
    Open(r.kind, Sjis("よろしいですか").c_str());
    const plat::Point p{600, 10};
    if (r.input == kEnter) Key(plat::kVkReturn);
    if (r.input == kEscape) Key(plat::kVkEscape);
    if (r.input == kRightButton) w.manager.OnRButtonDown(0, &p);
    EXPECT_TRUE(answers.empty()) << "the answer waits for the screen to close";
    StepUntilClosed();
    ASSERT_EQ(answers.size(), 1u) << "one answer per opening";
    EXPECT_EQ(answers[0].value, r.answer);
    EXPECT_FALSE(w.manager.IsAnyOpen());
  }
}

TEST_F(ConfirmScreenTest, TheQuitWaitsForItsYesSoundOnlyWithSound) {
  struct Row {
    int32_t kind;
    bool sound;
    uint32_t key;
    uint32_t wait;
  };
  const Row rows[] = {
      {1, true, plat::kVkReturn, 300}, {1, false, plat::kVkReturn, 0}, {1, true, plat::kVkEscape, 0},
      {2, true, plat::kVkReturn, 0},
  };
  // Kept because the row without sound puts null in its place and the later rows need the real one
  // again.
  IPanelSound* sound = w.world.ctx().windows.sound;
  for (const Row& r : rows) {
    SCOPED_TRACE("kind " + std::to_string(r.kind) + (r.sound ? " with sound" : " without sound"));
    answers.clear();
    // Set before Open, so that the whole opening, from first frame to answer, runs with or without
    // sound.
    w.world.ctx().windows.sound = r.sound ? sound : nullptr;
    Open(r.kind);
    Key(r.key);
    // Read after the key has been handled, so the difference is only the time that passes while
    // the screen closes. The 50 added to `t` for a frame does not count: three rows expect exactly
    // 0.
    const uint32_t before = Now();
    StepUntilClosed();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].at - before, r.wait);
  }
  w.world.ctx().windows.sound = sound;
}

TEST_F(ConfirmScreenTest, TheQuestionPictureShowsYesHighlightedAndIsPutBack) {
  Open(1);
  // In the button colours index 1 is the highlighted state and 0 the normal one. A fresh question
  // has yes highlighted.
  EXPECT_TRUE(Near(Frame(200, 260), Colours::kYes[1]));
  EXPECT_TRUE(Near(Frame(340, 260), Colours::kNo[0]));
  EXPECT_TRUE(Near(Frame(130, 110), Colours::kQuitBox));
  EXPECT_EQ(testing::Rgb(*w.manager.BackBuffer(), 10, 10), kCapture) << "around the box the screen shows through";
  Key(plat::kVkReturn);
  StepUntilClosed();
  EXPECT_EQ(Frame(200, 260), kCapture);
  EXPECT_EQ(Frame(130, 110), kCapture);
}

TEST_F(ConfirmScreenTest, ArrowsAlternateBetweenTheButtons) {
  Open(2);
  struct Row {
    uint32_t key;
    int32_t focus;
  };
  // The focus starts on yes, item 0. With two buttons each arrow moves to the other one and wraps,
  // so right twice gives 1 and then 0.
  const Row rows[] = {{plat::kVkRight, 1}, {plat::kVkRight, 0}, {plat::kVkLeft, 1}, {plat::kVkLeft, 0},
                      {plat::kVkDown, 1},  {plat::kVkUp, 0},    {plat::kVkUp, 1},   {plat::kVkDown, 0}};
  for (const Row& r : rows) {
    Key(r.key);
    EXPECT_EQ(Screen().m_focusItem, r.focus) << "key " << r.key;
    EXPECT_TRUE(Near(Frame(200, 260), Colours::kYes[r.focus == 0 ? 1 : 0])) << "key " << r.key;
    EXPECT_TRUE(Near(Frame(340, 260), Colours::kNo[r.focus == 1 ? 1 : 0])) << "key " << r.key;
  }
  // With neither a focus nor a hover item: right and down go to yes, left and up to no.
  for (uint32_t key : {plat::kVkRight, plat::kVkDown, plat::kVkLeft, plat::kVkUp}) {
    // Both must be cleared for this case, and again before each key, since the key itself sets the
    // focus.
    Screen().m_focusItem = Screen().m_hoverItem = kNoItem;
    Key(key);
    EXPECT_EQ(Screen().m_focusItem, key == plat::kVkRight || key == plat::kVkDown ? 0 : 1) << "key " << key;
  }
  // Enter answers what has the focus.
  Key(plat::kVkReturn);
  StepUntilClosed();
  ASSERT_EQ(answers.size(), 1u);
  // The loop above ended with the up key, which put the focus on item 1, the no button, so Enter
  // gives 0 here and not its usual 1.
  EXPECT_EQ(answers[0].value, 0);
}

TEST_F(ConfirmScreenTest, TheMessageBoxCentresItsTextOnNinePixelsAByte) {
  const std::string text = Sjis("ＡＡＡＡＡＡＡＡＡＡ");
  // Ten full-width characters of two bytes each in Shift-JIS; the centring counts bytes, so the
  // text is 180 pixels wide.
  ASSERT_EQ(text.size(), 20u);
  Open(0, text.c_str());
  EXPECT_TRUE(Near(Frame(160, 130), Colours::kMessageBox));
  EXPECT_TRUE(Near(Frame(270, 280), Colours::kBoxYes[1])) << "yes highlighted";
  EXPECT_TRUE(Near(Frame(350, 280), Colours::kBoxNo[0])) << "no in its normal state";
  // The first column with ink in the text's rows.
  int32_t first = -1;
  // Columns are searched from left to right. The break leaves only the inner loop; the outer one
  // stops because `first` is no longer negative. Without any ink it stays -1 and the lower bound
  // fails.
  for (int32_t x = 154; x < 490 && first < 0; ++x)
    for (int32_t y = 220; y < 238; ++y)
      if (!Near(Frame(x, y), Colours::kMessageBox)) {
        first = x;
        break;
      }
  EXPECT_GE(first, 232) << "154 + (336 - 9 x 20) / 2";
  // 154 + 78 is 232, and the first ink may lie up to three columns further right, as a glyph need
  // not fill its cell to the left edge.
  EXPECT_LT(first, 236);
  Key(plat::kVkEscape);
  StepUntilClosed();
  EXPECT_EQ(Frame(160, 130), kCapture) << "the screen under the box is put back";
  EXPECT_EQ(Frame(270, 280), kCapture);
}

TEST_F(ConfirmScreenTest, ATextIsKeptUpTo254Bytes) {
  for (size_t n : {size_t{254}, size_t{255}}) {
    const std::string text(n, 'a');
    Open(0, text.c_str());
    // A text of 255 bytes is dropped whole, not cut to 254, so m_text is then empty.
    EXPECT_EQ(std::string(Screen().m_text), n == 254 ? text : "") << n << " bytes";
    Key(plat::kVkEscape);
    StepUntilClosed();
  }
}

TEST_F(ConfirmScreenTest, AnUnknownKindDrawsNothingButAnswers) {
  // A colour other than kCapture, so that putting down either the captured screen or a box would
  // change the pixel read below.
  w.world.ClearFrame(0x111111);
  Open(5);
  EXPECT_EQ(Frame(200, 260), 0x111111u);
  EXPECT_TRUE(w.world.repaints.empty());
  Key(plat::kVkReturn);
  StepUntilClosed();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value, 1);
}

class ConfirmWithoutArtTest : public ConfirmScreenTest {
 protected:
  ConfirmWithoutArtTest() : ConfirmScreenTest(false) {}
};

TEST_F(ConfirmWithoutArtTest, TheMissingPicturesAreReportedAndTheQuestionStillAnswers) {
  Open(1);
  const std::vector<std::string> boxes = w.world.Boxes();
  // Both pictures are reported by the time the question is open, although only kind 1 is asked
  // for.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], Sjis("end_k.gg3 の読み込みに失敗しました。"));
  EXPECT_EQ(boxes[1], Sjis("kakunin.gg3 の読み込みに失敗しました。"));
  Key(plat::kVkReturn);
  StepUntilClosed();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value, 1);
}

}  // namespace
}  // namespace engine
