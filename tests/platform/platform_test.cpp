// Every message box reaches the player: the system's own where it can be
// shown, else the engine's own drawn in the game window (made for it when
// there is none), else its text on standard error with the default button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"

namespace plat {
namespace {

size_t Count(const std::vector<uint32_t>& frame, uint32_t colour) {
  return static_cast<size_t>(std::count(frame.begin(), frame.end(), colour));
}

// What the window showed while the box was up.
struct Seen {
  bool exists = false, visible = false;
  size_t caption = 0;  // pixels of the caption bar's colour
};

class PlatformMessageBox : public ::testing::Test {
 protected:
  // Gives tests that need no options of their own a platform to start with.
  PlatformMessageBox() { Make({}); }
  void Make(HeadlessOptions o) {
    o.log_boxes = false;
    // Set after the caller's options, so each platform made here has to draw its own box or fall
    // back to text.
    o.system_boxes = false;
    // Looks at the window while the box is up, since a window made for the box is gone once
    // ShowMessageBox returns. Make does not clear seen_, so it holds the last box of the whole
    // test.
    o.on_box = [this](const BoxRecord&) {
      Window& w = platform_->window();
      seen_ = Seen{w.Exists(), w.IsVisible(), Count(w.Frame(), ui::colour::kCaption)};
    };
    // The new platform is built before the old one is destroyed, so both exist for a moment.
    platform_ = std::make_unique<HeadlessPlatform>(std::move(o));
  }
  int32_t Ask(uint32_t flags) {
    return platform_->ShowMessageBox(Utf8ToCp932("続行しますか？"), Utf8ToCp932("警告"), flags);
  }

  std::unique_ptr<HeadlessPlatform> platform_;
  Seen seen_;
};

TEST_F(PlatformMessageBox, WithoutTheSystemsBoxItIsDrawnInAWindowMadeForIt) {
  HeadlessOptions o;
  // No is not the button Enter would take in a Yes/No box, so getting it back shows that the
  // scripted answer was used.
  o.answers = {kAnswerNo};
  Make(o);
  EXPECT_EQ(Ask(kBoxYesNo), kAnswerNo);
  EXPECT_TRUE(seen_.exists);
  EXPECT_TRUE(seen_.visible);
  EXPECT_GT(seen_.caption, 1000u) << "the box's caption bar is in the window";
  ASSERT_EQ(platform_->boxes().size(), 1u);
  EXPECT_EQ(platform_->boxes()[0].caption_cp932, Utf8ToCp932("警告"));
  EXPECT_FALSE(platform_->window().Exists()) << "the window made for the box goes with it";
}

TEST_F(PlatformMessageBox, AHiddenGameWindowIsShownForItAndKeepsItsPicture) {
  Window& w = platform_->window();
  ASSERT_TRUE(w.Create("game", false, Point{0, 0}));
  std::vector<uint32_t> red(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFF0000);
  w.Present(red.data(), kScreenWidth, kScreenRect);
  // Queued before the box opens, so the box's own message handling must leave it for the program.
  platform_->queue().Post(Message{MsgKind::kPrivate, 7});
  EXPECT_EQ(Ask(kBoxOk), kAnswerOk);
  EXPECT_TRUE(seen_.visible);
  EXPECT_GT(seen_.caption, 1000u);
  EXPECT_TRUE(w.Exists());
  EXPECT_TRUE(w.IsVisible()) << "the game's window was about to be shown";
  // The whole screen was one colour, so a single pixel left over from the box would make the count
  // fall short.
  EXPECT_EQ(Count(w.Frame(), 0xFF0000), red.size()) << "the picture under the box is back";
  // The program's own message is still there for it.
  Message m;
  ASSERT_TRUE(platform_->TakeMessage(m));
  EXPECT_EQ(m.kind, MsgKind::kPrivate);
  EXPECT_EQ(m.code, 7u);
}

TEST_F(PlatformMessageBox, WhereNoWindowIsSeenTheTextGoesToStandardErrorAndEntersButtonIsTaken) {
  struct Case {
    uint32_t flags;
    int32_t answer;
    const char* taken;
  } cases[] = {
      {kBoxOk | kBoxIconStop, kAnswerOk, "OK"},
      {kBoxOkCancel, kAnswerOk, "OK"},
      {kBoxYesNo, kAnswerYes, "Yes"},
      {kBoxYesNoCancel | kBoxIconExclamation, kAnswerYes, "Yes"},
      {kBoxRetryCancel, kAnswerRetry, "Retry"},
      {kBoxAbortRetryIgnore, kAnswerAbort, "Abort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    HeadlessOptions o;
    o.windows_seen = false;
    // Neither answer is expected in any case: a Yes/No box must give Yes although No is scripted,
    // which proves the script is not read.
    o.answers = {kAnswerNo, kAnswerCancel};  // nobody gives them
    Make(o);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Ask(c.flags), c.answer);
    std::string err = ::testing::internal::GetCapturedStderr();
    // The text went in as CP932 and must come out as UTF-8, with the caption in brackets before
    // it.
    EXPECT_NE(err.find("[警告] 続行しますか？\n"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string(c.taken) + " taken"), std::string::npos) << err;
    EXPECT_FALSE(seen_.exists) << "no box was drawn";
    EXPECT_FALSE(platform_->window().Exists());
    EXPECT_TRUE(platform_->boxes().empty());
  }
}

TEST_F(PlatformMessageBox, TheSystemsBoxWhenItCanBeShown) {
  HeadlessOptions o;
  o.system_boxes = true;
  o.answers = {kAnswerNo};
  o.log_boxes = false;
  // Built directly because Make would turn system_boxes off again.
  HeadlessPlatform p(o);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(p.ShowMessageBox("x", "y", kBoxYesNo), kAnswerNo);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(p.window().Exists()) << "no window was made for it";
  // The system's box is recorded too, unlike one that went to standard error.
  EXPECT_EQ(p.boxes().size(), 1u);
}

}  // namespace
}  // namespace plat
