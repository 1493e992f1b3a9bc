// MASTOV's message window in the real program (application, window, script,
// layer manager, message window, screens and sound system on the headless
// platform) over the fixture game "screens" with a START of each test's
// own: the window's menu button opens the system menu with the script's
// sound state kept for a save from it, and a message wait turns the
// backlog's recording on again after the scenario turned it off.
#include <cstring>
#include <string>
#include <vector>

#include "branch2/screens/screen_manager.h"
#include "engine/text_helpers.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/png_writer.h"
#include "mastov_program_fixture.h"
#include "platform/keys.h"
#include "windows/text_log_ring.h"

namespace branch2::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpMoveWindow = 32, kOpWindowImages = 33, kOpOpenWindow = 41, kOpShowText = 43,
                  kOpSystemSwitch = 55, kOpShowLayer = 81, kOpFillLayer = 83, kOpLoadMusic = 112,
                  kOpLoadEffect = 116, kOpPlayEffect = 117, kOpWaitClick = 141, kOpTimedWait = 241;
constexpr int32_t kSwitchTextLog = 19;
constexpr int32_t kEndWait = 1000000;
// The window's place, and where its menu button's pictures go in it: its
// four state pictures are parts 1-4 of the frame's second image.
constexpr plat::Point kWindowAt{20, 340};
constexpr plat::Rect kMenuButton{500, 20, 540, 50};
constexpr plat::Point kOnMenuButton{kWindowAt.x + 520, kWindowAt.y + 35};

// The menu button's second frame image: part n (1-4) a 40 x 30 picture of
// its own colour, all placed on the button.
fixtures::Bytes MenuButtonImage() {
  fixtures::Picture p = fixtures::FlatPicture(40, 120, 0);
  std::vector<engine::ImagePart> parts(1);
  for (int16_t n = 1; n <= 4; ++n) {
    const int16_t y = static_cast<int16_t>(30 * (n - 1));
    for (int32_t row = y; row < y + 30; ++row)
      for (int32_t x = 0; x < 40; ++x) p.pixels[static_cast<size_t>(row * 40 + x)] = 0xFF000000u | (0x40u * n);
    parts.push_back(engine::ImagePart{static_cast<int16_t>(kMenuButton.left), static_cast<int16_t>(kMenuButton.top),
                                      0, y, 40, 30});
  }
  return fixtures::EncodeFormat2(p, true, &parts);
}

class MastovMessageWindowRun : public MastovProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteGame("screens"));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.OGG", Tone(3000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"LOOP.OGG", Tone(500)}}));
    const fixtures::Bytes frame = fixtures::ScrambledContainer(
        fixtures::EncodePng(fixtures::FlatPicture(600, 120, fixtures::kMastovMessageFrameColour)));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "GGD", {{"FRAME", frame}, {"MBTN", MenuButtonImage()}}));
  }

  // Layer 0 filled and shown, window 0 with its frame and the menu button's
  // pictures, placed and opened.
  static void OpenWindow(ScenarioWriter& w) {
    w.Op(kOpFillLayer, Operands().Val(0).U8(0x10).U8(0x20).U8(0x30))
        .Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0))
        .Op(kOpWindowImages, Operands().U8(0).U8(0).Name("FRAME").Name("MBTN").Name("").Name("").Name("").Name(""))
        .Op(kOpMoveWindow, Operands().U8(0).Val(kWindowAt.x).Val(kWindowAt.y).Val(0).Val(0).U8(0))
        .Op(kOpOpenWindow, Operands().U8(0));
  }
  static void ShowText(ScenarioWriter& w, const char* utf8) {
    w.Op(kOpShowText, Operands().U8(0).Raw(fixtures::MastovTextRun(engine::Sjis(utf8))).U8(0));
  }
  static void MessageWait(ScenarioWriter& w) { w.Op(kOpWaitClick, Operands().U8(1).Val(0)); }

  // START: `w` and a long wait; the program started.
  bool Start(ScenarioWriter& w) {
    w.Op(kOpTimedWait, Operands().Val(kEndWait)).Op(0);
    return StartProgram({{"START", &w}});
  }
  void RunTurns(int n) {
    for (int i = 0; i < n; ++i) app_->RunOnce();
  }
  // The script in `state`, and a few idle calls more (a wait looks at the
  // button once before a press counts).
  bool InState(int32_t state) {
    if (!RunUntil([&] { return Script() && Script()->m_state == state; })) return false;
    RunTurns(5);
    return Script() && Script()->m_state == state;
  }
  // A press and a release of the left button at `p`, as the window gets them.
  void Click(plat::Point p) {
    plat::Message m{plat::MsgKind::kButtonDown, plat::kVkLButton};
    m.x = p.x;
    m.y = p.y;
    platform_->input().SetLive(plat::kVkLButton, true);
    Window()->HandleMessage(m);
    RunTurns(3);
    platform_->input().SetLive(plat::kVkLButton, false);
    m.kind = plat::MsgKind::kButtonUp;
    Window()->HandleMessage(m);
    RunTurns(3);
  }
  CScreenManager& Screens() { return *Window()->screenManager(); }
  // The text of every line in the backlog's ring, oldest first, each line
  // ended by "|" (tags left out).
  std::string Backlog() {
    const engine::CTextLogRing& ring = Window()->messageWindows()->window()->Ring();
    std::string out;
    for (int32_t i = ring.m_oldestIndex;; i = engine::CTextLogRing::Next(i)) {
      const engine::CTextLogLine& line = ring.m_lines[static_cast<size_t>(i)];
      for (const engine::LogRun& run : engine::SplitLogRuns(line.text, line.size)) out += run.text;
      out += "|";
      if (i == ring.m_writeIndex) break;
    }
    return out;
  }
};

TEST_F(MastovMessageWindowRun, TheMenuButtonOpensTheSystemMenuWithTheSoundStateKeptOnce) {
  ScenarioWriter w;
  OpenWindow(w);
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0))
      .Op(kOpLoadEffect, Operands().Name("LOOP").Val(3))
      .Op(kOpPlayEffect, Operands().Val(64 + 3).Val(0));
  ShowText(w, "いち");
  MessageWait(w);
  ASSERT_TRUE(Start(w));
  ASSERT_TRUE(InState(kStateMessageClick)) << "the text waits";
  CScriptContext& s = *Script();
  ASSERT_FALSE(Screens().IsAnyOpen());
  s.m_savedChannelNames.fill(0);
  s.m_savedLoopStates.fill(0);

  Click(kOnMenuButton);
  EXPECT_TRUE(Screens().IsOpen(CScreenManager::kSystemMenu)) << "the menu button opens the system menu";
  EXPECT_EQ(Screens().m_top, 0);
  const auto saved_name = [&](int32_t ch) {
    const char* field = reinterpret_cast<const char*>(s.m_savedChannelNames.data()) + ch * 13;
    return std::string(field, strnlen(field, 13));
  };
  EXPECT_EQ(saved_name(33), "BGM01") << "the save state holds the music";
  EXPECT_EQ(saved_name(3), "LOOP");
  EXPECT_EQ(s.m_savedLoopStates[33], 1);
  EXPECT_EQ(s.m_savedLoopStates[3], 1) << "the looping effect";
  EXPECT_EQ(s.m_state, kStateMessageClick) << "the click is the menu's, not the wait's";

  // With the menu open the window's input is the menu's: a second click
  // there pushes nothing.
  RunTurns(50);
  Click(kOnMenuButton);
  EXPECT_EQ(Screens().m_top, 0);
  EXPECT_TRUE(Screens().IsOpen(CScreenManager::kSystemMenu));
}

TEST_F(MastovMessageWindowRun, AMessageWaitTurnsTheBacklogsRecordingBackOn) {
  ScenarioWriter w;
  OpenWindow(w);
  w.Op(kOpSystemSwitch, Operands().Val(kSwitchTextLog).Val(0));
  ShowText(w, "いち");
  MessageWait(w);
  ShowText(w, "にの");
  MessageWait(w);
  ASSERT_TRUE(Start(w));
  ASSERT_TRUE(InState(kStateMessageClick));
  EXPECT_EQ(ctx_->app.m_textLogEnabled, 1) << "the message wait records again";
  Click(plat::Point{100, 100});
  ASSERT_TRUE(InState(kStateMessageClick)) << "the next message waits";
  const std::string log = Backlog();
  EXPECT_NE(log.find(engine::Sjis("にの")), std::string::npos) << "the next message is in the backlog";
  EXPECT_EQ(log.find(engine::Sjis("いち")), std::string::npos) << "the first was shown while it was off";
}

}  // namespace
}  // namespace branch2::testing
