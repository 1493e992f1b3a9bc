// MASTOV's confirmation screen: the answers by mouse and keys, the notice
// that only its timer ends (on the main thread, and only for itself), the
// mode table's bounds, the text limit, and what a yes does in modes 1 and 4.
#include "branch2/screens/confirm_screen.h"

#include <gtest/gtest.h>

#include "branch2/screens/title_screen.h"
#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;

class ConfirmScreenTest : public ScreenTest {
 protected:
  // The callback is a plain function, so the fixture travels through it as an integer and is cast
  // back here. Every call appends, which makes a second answer to the same question visible.
  static uint32_t Answer(int32_t yes, uintptr_t self) {
    reinterpret_cast<ConfirmScreenTest*>(self)->answers.push_back(yes);
    return 0;
  }
  // OpenConfirm takes no mode, so the mode has to be set on the manager first. The result is that
  // of the opening: false when the screen did not open.
  bool Ask(int32_t mode, const char* text = "") {
    manager.SetScreenMode(CScreenManager::kConfirm, mode);
    return manager.OpenConfirm(text, &ConfirmScreenTest::Answer, reinterpret_cast<uintptr_t>(this));
  }
  CConfirmScreen& Screen() { return ScreenAs<CConfirmScreen>(CScreenManager::kConfirm); }
  // Grows over the whole test unless it is cleared, so a test with several questions can check all
  // its answers in order.
  std::vector<int32_t> answers;
};

TEST_F(ConfirmScreenTest, TheQuestionIsDrawnOverTheCanvasAndEachInputAnswersOnce) {
  const plat::Point yes = Middle(A::kYes), no = Middle(A::kNo);
  struct Case {
    const char* what;
    // Some of these lambdas capture the button positions, which a plain function pointer could not
    // hold.
    std::function<void(ConfirmScreenTest&)> act;
    int32_t answer;
    const char* sound;
  } cases[] = {
      {"click yes", [&](ConfirmScreenTest& t) { t.Click(yes); }, 1, "SE001@35"},
      {"click no", [&](ConfirmScreenTest& t) { t.Click(no); }, 0, "SE002@35"},
      {"right click", [&](ConfirmScreenTest& t) { t.manager.OnRButtonDown(0, &yes); }, 0, "SE002@35"},
      {"escape", [](ConfirmScreenTest& t) { t.Key(plat::kVkEscape); }, 0, "SE002@35"},
      {"enter on the focus", [](ConfirmScreenTest& t) { t.Key(plat::kVkReturn); }, 1, "SE001@35"},
  };
  // The modes that take an answer from the mouse and the keys; the notice, which ignores both, has
  // its own test.
  for (int32_t mode : {0, 1, 2, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(mode));
      answers.clear();
      ASSERT_TRUE(Ask(mode));
      // The pointer rests away from both buttons, so the highlight on yes comes from the starting
      // focus and not from hovering. That same focus is why Enter answers 1.
      ASSERT_TRUE(FrameAt(plat::Point{5, 5}));
      // The box and yes highlighted over the capture.
      EXPECT_TRUE(Near(Rgb(Canvas(), A::kBox.left + 2, A::kBox.top + 2), PartColour(A::kQuestion, 1)));
      EXPECT_TRUE(Near(Rgb(Canvas(), yes.x, yes.y), PartColour(A::kConfirmButtons, 2)));
      EXPECT_TRUE(Near(Rgb(Canvas(), no.x, no.y), PartColour(A::kConfirmButtons, 4)));
      EXPECT_EQ(Rgb(Canvas(), 5, 5), A::kCapture);
      // Drops whatever sounded during the opening, so that only the sound of the answer is
      // compared.
      Sounds();
      c.act(*this);
      CloseAll();
      // Comparing the whole list also catches an input that answers twice.
      EXPECT_EQ(answers, std::vector<int32_t>{c.answer});
      EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
      // The picture without the box is back.
      EXPECT_EQ(Rgb(Canvas(), yes.x, yes.y), A::kCapture);
    }
  }
}

TEST_F(ConfirmScreenTest, TheNoticeIgnoresInputAndAnswersYesOnTheMainThreadAfterTwoSeconds) {
  ASSERT_TRUE(Ask(CConfirmScreen::kModeNotice, "saved"));
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(Near(Rgb(Canvas(), A::kBox.left + 2, A::kBox.top + 2), PartColour(A::kQuestion, 1)));
  const plat::Point yes = Middle(A::kYes);
  // Each of these four inputs would answer a question in the other modes; here they must leave no
  // answer, and the frame below must still find the notice open.
  Click(yes);
  manager.OnRButtonDown(0, &yes);
  Key(plat::kVkEscape);
  Key(plat::kVkReturn);
  // One millisecond short of the limit: nothing may be posted yet. The single millisecond added
  // further down reaches it exactly.
  Advance(CConfirmScreen::kNoticeMs - 1);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(Posted().empty());
  EXPECT_TRUE(answers.empty());
  Advance(1);
  // The timer only posts; nothing is answered before the message is taken.
  EXPECT_TRUE(answers.empty());
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kPrivate);
  EXPECT_EQ(posted[0].code, kMsgNoticeExpired);
  // Twice the full time again posts nothing more, so the timer does not repeat.
  Advance(CConfirmScreen::kNoticeMs * 2);
  EXPECT_TRUE(Posted().empty());  // one expiry only
  // The message carries the token of the notice it belongs to, and handing it over is what gives
  // the yes.
  manager.OnNoticeExpired(posted[0].wparam);
  CloseAll();
  EXPECT_EQ(answers, std::vector<int32_t>{1});
  // The same message a second time finds its notice gone, and must neither open anything nor
  // answer again.
  manager.OnNoticeExpired(posted[0].wparam);
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ConfirmScreenTest, AnExpiryTakenLateClicksNothingOnALaterNotice) {
  ASSERT_TRUE(Ask(CConfirmScreen::kModeNotice));
  ASSERT_TRUE(Frame());
  // Kept now, while the first notice is still open, to play the part of a message that is taken
  // too late.
  const uintptr_t first = Screen().m_noticeToken;
  // Releasing the screen gives no answer: the list at the end holds only the yes of the second
  // notice.
  manager.ReleaseScreen(CScreenManager::kConfirm);
  CloseAll();
  Posted();  // the mouse move of the last close
  ASSERT_TRUE(Ask(CConfirmScreen::kModeNotice));
  ASSERT_TRUE(Frame());
  // The token is not that of the open notice, so the call is ignored and the second notice keeps
  // running until its own time is up.
  manager.OnNoticeExpired(first);
  EXPECT_EQ(Screen().m_state, CPanel::kRunning);
  Advance(CConfirmScreen::kNoticeMs);
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);  // the first timer died with its notice
  manager.OnNoticeExpired(posted[0].wparam);
  CloseAll();
  EXPECT_EQ(answers, std::vector<int32_t>{1});
}

TEST_F(ConfirmScreenTest, AModeWithoutARowNeverOpens) {
  // -1 and 5 lie just outside modes 0 to 4; 7 and 255 lie further out.
  for (int32_t mode : {-1, 5, 7, 255}) {
    EXPECT_FALSE(Ask(mode)) << mode;
    EXPECT_FALSE(manager.IsAnyOpen());
    EXPECT_FALSE(manager.IsOpen(CScreenManager::kConfirm));
  }
  EXPECT_TRUE(answers.empty());
}

TEST_F(ConfirmScreenTest, ATextOf255BytesOrMoreIsNotKeptAndTheQuestionStillShows) {
  // 254 bytes is the longest text kept. One byte more and the text is dropped whole, not cut to
  // fit, yet the question still opens.
  const std::string kept(254, 'a'), dropped(255, 'b');
  ASSERT_TRUE(Ask(1, kept.c_str()));
  EXPECT_EQ(Screen().m_text, kept);
  manager.ReleaseScreen(CScreenManager::kConfirm);
  CloseAll();
  ASSERT_TRUE(Ask(1, dropped.c_str()));
  EXPECT_EQ(Screen().m_text, "");
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(Near(Rgb(Canvas(), A::kBox.left + 2, A::kBox.top + 2), PartColour(A::kQuestion, 1)));
}

TEST_F(ConfirmScreenTest, YesToQuitPausesWhileSoundIsThereAndYesToAQuickLoadClearsThePermissions) {
  for (bool sound : {true, false}) {
    host.with_sound = sound;
    ASSERT_TRUE(Ask(CConfirmScreen::kModeQuit));
    ASSERT_TRUE(Frame());
    Click(Middle(A::kYes));
    // Taken after the click and before the close, so the difference is the time spent while
    // closing: exactly kQuitPauseMs with sound, exactly 0 without.
    const uint32_t before = platform().clock().Now();
    CloseAll();
    EXPECT_EQ(platform().clock().Now() - before, sound ? CConfirmScreen::kQuitPauseMs : 0u) << sound;
  }
  // Two yeses to quitting have been given by now, and neither may touch the permissions; only a
  // yes to the quick load does.
  EXPECT_EQ(window.permission_clears, 0);
  ASSERT_TRUE(Ask(CConfirmScreen::kModeQuickLoad));
  ASSERT_TRUE(Frame());
  Click(Middle(A::kNo));
  CloseAll();
  EXPECT_EQ(window.permission_clears, 0);
  ASSERT_TRUE(Ask(CConfirmScreen::kModeQuickLoad));
  ASSERT_TRUE(Frame());
  Click(Middle(A::kYes));
  CloseAll();
  EXPECT_EQ(window.permission_clears, 1);
  // The two quits, then no and yes to the quick load.
  EXPECT_EQ(answers, (std::vector<int32_t>{1, 1, 0, 1}));
}

TEST_F(ConfirmScreenTest, YesAlsoClosesTheTitleUnderneathAndNoLeavesIt) {
  for (bool yes : {false, true}) {
    // The no comes first and leaves the title open, so the second pass finds it there and opens
    // none. The title is thus opened just once.
    if (!manager.IsOpen(CScreenManager::kTitle)) {
      ASSERT_TRUE(manager.OpenTitle(3));
      ASSERT_TRUE(Frame());
    }
    ASSERT_TRUE(Ask(CConfirmScreen::kModeQuickLoad));
    ASSERT_TRUE(Frame());
    Click(Middle(yes ? A::kYes : A::kNo));
    // A fixed number of frames lets the closing finish; after a no the title is meant to stay
    // open, so the test can't wait for everything to close.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(manager.IsOpen(CScreenManager::kTitle), !yes);
    EXPECT_EQ(manager.IsAnyOpen(), !yes);
  }
  // 3 is the number passed to OpenTitle above; no variable may exist under it afterwards.
  EXPECT_EQ(host.variables.count(3), 0u);  // a released title writes nothing
}

}  // namespace
}  // namespace branch2::testing
