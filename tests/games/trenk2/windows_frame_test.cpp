// TRENK2's message window beyond its typing: op 33's frame and face image
// and the face's redraw, the font ops (39, 40, 248), a new page's notice to
// the backlog, the history look, a release's own step, and op 55's backlog
// kind from TRENK2's interpreter to the window set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/image_writer.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/windows/message_window_set.h"
#include "graphics/layer_manager.h"
#include "script/script_fixture.h"
#include "windows/message_fakes.h"
#include "windows/message_frame_layer.h"
#include "windows/window_world.h"

namespace trenk2 {
namespace {

using engine::testing::Cat;
using engine::testing::FakeScript;
using engine::testing::TextRun;
using engine::testing::WindowWorld;
using Bytes = std::vector<uint8_t>;

// Drives a whole CMessageWindowSet through the calls behind the script ops, then reads back window
// 0's fields, the composed frame and the presented rectangles. The fixture's frame and face are
// flat pictures of different colours, so a single pixel tells which of them lies on top there.
// Load gives window 0 its images and opens it; Run then feeds it a byte stream and updates until
// typing stops. Load has to come before the font ops, which a window without a frame ignores. The
// last test goes the longer way: a scenario's op 55 runs in CScriptContext and reaches the window
// set through the layer manager.
constexpr uint32_t kFrameRgb = 0x204060, kFaceRgb = 0xAA0000;
constexpr plat::Point kAt{100, 300};

class Trenk2FrameTest : public ::testing::Test {
 protected:
  // The script is in the context before the windows are created. The compose hook lets w build its
  // frame from the set's own DrawAll, which is what w.Frame reads afterwards.
  void SetUp() override {
    w.ctx().windows.script = &script;
    static const std::vector<fixtures::ArchiveItem> images = {
        {"FRAME.GGD", fixtures::EncodeFull(fixtures::FlatPicture(200, 140, 0xFF000000u | kFrameRgb))},
        {"FACE.GGD", fixtures::EncodeFull(fixtures::FlatPicture(40, 30, 0xFF000000u | kFaceRgb))}};
    w.AddImages(images);
    ASSERT_TRUE(set.CreateWindows());
    w.compose = [this](engine::CSurface& work, const plat::Rect& r) { set.DrawAll(work, {r.left, r.top}, r); };
  }
  CMessageWindow& Win() { return *set.GetWindow(0); }
  // Only the face varies between callers, and an empty name means no face. Speed 0 takes the
  // pacing away, so a test that needs paced typing sets its speed after this call.
  void Load(const char* face) {
    const char* const names[6] = {"FRAME", face, "B1", "B2", "", ""};
    ASSERT_TRUE(set.LoadMessageWindowImageSet(0, names));
    set.MoveMessageWindow(0, kAt.x, kAt.y);
    set.SetMessageWindowTextSpeed(0, 0);
    set.OpenMessageWindow(0);
  }
  // Typing also stops at a click wait, so a return from here does not mean the stream reached its
  // end. The bound of 50 updates keeps a stream that stays in kTyping from hanging the test.
  void Run(const Bytes& stream) {
    set.ShowMessageText(0, stream.data(), static_cast<int32_t>(stream.size()));
    for (int i = 0; i < 50 && Win().m_mode == CMessageWindow::kTyping; ++i) Win().Update();
  }
  // Anything but exactly one repaint gives an empty vector, so comparing with a rectangle also
  // fails on none or on two. Clear w.repaints before the step to be measured.
  std::vector<int32_t> Repaint() {
    if (w.repaints.size() != 1) return {};
    const plat::Rect r = w.repaints[0];
    return {r.left, r.top, r.right, r.bottom};
  }

  // Members are destroyed in reverse order, so the window set goes first, while the script and the
  // world it works with still exist.
  WindowWorld w;
  FakeScript script;
  CMessageWindowSet set;
};

TEST_F(Trenk2FrameTest, OpThirtyThreeGivesTheFrameAndTheFaceDrawnUnderTheText) {
  Load("FACE");
  ASSERT_TRUE(Win().m_faceImage);
  w.ClearFrame();
  Win().Redraw();
  // The face is 40 by 30 at the window's origin, so (5, 5) lies on it and (45, 5) is just past its
  // right edge, on the bare frame.
  EXPECT_EQ(w.Frame(kAt.x + 5, kAt.y + 5), kFaceRgb);
  EXPECT_EQ(w.Frame(kAt.x + 45, kAt.y + 5), kFrameRgb);
  // The text goes over the face.
  Run(Cat({TextRun("\x81\xa1\x81\xa1"), Bytes{5}}));
  int text_on_face = 0;
  // Text begins 16 pixels in from the left and top, so the part of the face it can cover is x 16
  // to 39 and y 16 to 29.
  for (int32_t y = 16; y < 30; ++y)
    for (int32_t x = 16; x < 40; ++x) text_on_face += w.Frame(kAt.x + x, kAt.y + y) != kFaceRgb;
  EXPECT_GT(text_on_face, 20);
  // The face moves with one present of the old and new places; its redraw
  // presents its rectangle alone.
  w.repaints.clear();
  set.SetMessageWindowFacePosition(0, 150, 10);
  // The old place is (0, 0)-(40, 30) and the new one (150, 10)-(190, 40), so the one rectangle
  // around both is (0, 0)-(190, 40), moved by kAt.
  EXPECT_EQ(Repaint(), (std::vector<int32_t>{kAt.x, kAt.y, kAt.x + 190, kAt.y + 40}));
  EXPECT_EQ(w.Frame(kAt.x + 155, kAt.y + 15), kFaceRgb);
  EXPECT_EQ(w.Frame(kAt.x + 5, kAt.y + 5), kFrameRgb);
  w.repaints.clear();
  set.RefreshMessageWindowFaces();
  EXPECT_EQ(Repaint(), (std::vector<int32_t>{kAt.x + 150, kAt.y + 10, kAt.x + 190, kAt.y + 40}));
}

TEST_F(Trenk2FrameTest, AMissingFaceIsReportedAndTheWindowGoesOnWithoutOne) {
  const size_t boxes = w.Boxes().size();
  Load("NOFACE");
  EXPECT_FALSE(Win().m_faceImage);
  // The missing face costs one message box, and the window still opens.
  EXPECT_EQ(w.Boxes().size(), boxes + 1);
  EXPECT_EQ(Win().WindowState(), 1);
  // A frame without a face name has none; a new frame drops the old face.
  Load("FACE");
  ASSERT_TRUE(Win().m_faceImage);
  Load("");
  EXPECT_FALSE(Win().m_faceImage);
  // With no face loaded this call has nothing to redraw and must simply return.
  set.RefreshMessageWindowFaces();
  // The four-name form the layer manager forwards takes the second as the face.
  ASSERT_TRUE(set.LoadMessageWindowImages(0, "FRAME", "FACE", nullptr, ""));
  EXPECT_TRUE(Win().m_faceImage);
  const char* const missing[6] = {"NOFRAME", "FACE", "", "", "", ""};
  EXPECT_FALSE(set.LoadMessageWindowImageSet(0, missing));
  // A missing frame, unlike a missing face, fails the load and leaves the window closed, even
  // though the face it names exists.
  EXPECT_EQ(Win().WindowState(), 0);
}

// The rows run in order on one window, and each starts from the state the row before it left, so
// moving or adding a row changes what the later ones expect.
TEST_F(Trenk2FrameTest, FontOpsTable) {
  // Before the frame the ops change nothing.
  set.SetMessageWindowFontSize(0, 30);
  set.SetMessageWindowFontStyle(0, 0);
  EXPECT_EQ(Win().m_fontHeight, 20);
  EXPECT_EQ(Win().m_bold, 1);
  Load("");
  struct Case {
    const char* what;
    std::function<void()> op;
    int32_t height, weight;
    bool italic;
    uint8_t shadow;
  };
  const std::vector<Case> cases = {
      {"op 39", [&] { set.SetMessageWindowFontSize(0, 24); }, 24, 900, false, 0},
      {"op 39 at a size no font takes", [&] { set.SetMessageWindowFontSize(0, 0); }, 24, 900, false, 0},
      {"op 40 light", [&] { set.SetMessageWindowFontStyle(0, 0); }, 24, 400, false, 0},
      {"op 40 bold, italic, shadow", [&] { set.SetMessageWindowFontStyle(0, 7); }, 24, 900, true, 1},
      {"op 248 bold off, no font yet", [&] { set.SetMessageWindowStyleFlag(0, 0, false, false); }, 24, 900, true, 1},
      {"op 248 shadow off, the font anew", [&] { set.SetMessageWindowStyleFlag(0, 2, false, true); }, 24, 400, true,
       0},
      {"op 248 of another flag", [&] { set.SetMessageWindowStyleFlag(0, 3, true, true); }, 24, 400, true, 0},
  };
  for (const Case& c : cases) {
    c.op();
    EXPECT_EQ(Win().m_fontHeight, c.height) << c.what;
    // The font's own request is checked beside m_fontHeight, because a stored setting and the font
    // in use can differ, as the op 248 rows show.
    EXPECT_EQ(Win().m_font->Request().height, c.height) << c.what;
    EXPECT_EQ(Win().m_font->Request().weight, c.weight) << c.what;
    EXPECT_EQ(Win().m_font->Request().italic, c.italic) << c.what;
    EXPECT_EQ(Win().m_shadow, c.shadow) << c.what;
  }
}

TEST_F(Trenk2FrameTest, TheFontSizeLaysOutTheLinesAndTagsTheBacklog) {
  Load("");
  set.ClearTextLog();
  Run(Cat({TextRun("A"), Bytes{5}}));
  set.SetMessageWindowFontSize(0, 24);
  set.SetMessageWindowFontStyle(0, 3);
  Run(Cat({TextRun("B"), Bytes{6}, TextRun("C"), Bytes{5}}));
  // The first line starts at 16, and a line at size 24 takes 24 + 4 = 28 pixels, so the second
  // starts at 44.
  EXPECT_EQ(Win().m_y, 16 + 28) << "a line of the size's height and 4";
  const std::string a = engine::FirstBranchOneByteTable().Char('A');
  const std::string b = engine::FirstBranchOneByteTable().Char('B');
  // Both runs land on one backlog line, since code 5 ends a run without ending the line. Each
  // change of font puts in a tag of a tab, the size and a style digit: 20 and 0 before A, 24 and 1
  // before B. The line's height is that of its tallest run, 24.
  EXPECT_EQ(Win().m_lines[0].text, "\t200" + a + "\t241" + b);
  EXPECT_EQ(Win().m_lines[0].height, 24);
  EXPECT_EQ(Win().m_lines[1].size, 24);
}

TEST_F(Trenk2FrameTest, TheShadowSwitchDrawsTheShadowInFrameColourOne) {
  Load("");
  // The colour has red in its low byte, so 0x0000FF is pure red, while w.Frame gives red in the
  // high byte.
  set.SetMessageWindowTextColor(0, 1, 0x0000FF);
  auto lit_red = [&] {
    int n = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        // The shadow lies half over what is under it.
        const uint32_t p = w.Frame(kAt.x + x, kAt.y + y);
        // Half red over the frame's 0x204060 gives red (0x20 + 0xFF) / 2 = 0x8F and green 0x40 / 2
        // = 0x20, which passes. The bare frame fails on its red of 0x20, and white text fails on
        // its green.
        n += (p >> 16) >= 0x80 && ((p >> 8) & 0xFF) < 0x30;
      }
    return n;
  };
  Run(Cat({TextRun("\x81\xa1"), Bytes{5}}));
  EXPECT_EQ(lit_red(), 0);
  set.SetMessageWindowFontStyle(0, 5);
  // Code 3 clears the page first, so the character is drawn again at the top left, inside the 60
  // by 60 pixels that lit_red counts.
  Run(Cat({Bytes{3}, TextRun("\x81\xa1"), Bytes{5}}));
  EXPECT_GT(lit_red(), 5);
}

TEST_F(Trenk2FrameTest, ANewPageEndsTheBacklogsPage) {
  Load("");
  set.ClearTextLog();
  Run(Cat({TextRun("A"), Bytes{3}, TextRun("B"), Bytes{6}, TextRun("C"), Bytes{5}}));
  // This refers to the window's own ring, so the checks further down see it as it is after the log
  // is cleared and refilled.
  const auto& lines = Win().m_lines;
  EXPECT_EQ(lines[0].message_start, 0);
  EXPECT_EQ(lines[1].message_start, 1) << "the line after the new page begins a message";
  EXPECT_EQ(lines[2].message_start, 0);
  // With the backlog switched off the page ends nowhere.
  set.ClearTextLog();
  set.SetBacklogSwitch(false);
  Run(Cat({Bytes{3}, TextRun("D"), Bytes{5}}));
  // A new page met while the backlog is off must leave no pending mark, or the first line logged
  // after switching it on again would wrongly begin a message.
  EXPECT_EQ(Win().m_messageStartPending, 0);
  EXPECT_TRUE(lines[0].text.empty());
  set.SetBacklogSwitch(true);
  Run(Cat({TextRun("E"), Bytes{5}}));
  EXPECT_FALSE(lines[0].text.empty());
}

TEST_F(Trenk2FrameTest, TheHistoryLookAndItsOperations) {
  const CMessageLogLayer::HistorySettings d = Win().m_history;
  EXPECT_EQ((std::vector<uint32_t>{d.text, d.text_shadow, d.page, d.page_shadow}),
            (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 255, 0xFF0000}));
  EXPECT_EQ((std::vector<int32_t>{d.page_x, d.page_y, d.page_size, d.show_page, d.stored, d.line_gap}),
            (std::vector<int32_t>{464, 4, 20, 1, 30, 2}));
  // The setters are called through the interface, and one call has to reach all of the set's
  // windows, not just window 0.
  IMessageWindowExtras& extras = set;
  extras.SetHistoryColors(1, 2);
  extras.SetPageNumber(3, 4, 5, 6, 7, true);
  extras.SetLineGap(8, 9);
  for (int i = 0; i < CMessageWindowSet::kWindows; ++i) {
    const CMessageLogLayer::HistorySettings& h = set.GetWindow(i)->m_history;
    EXPECT_EQ((std::vector<int64_t>{h.text, h.text_shadow, h.page, h.page_shadow, h.page_x, h.page_y,
                                    h.page_size, h.show_page, h.stored, h.line_gap}),
              (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 1, 8, 9}))
        << i;
  }
}

TEST_F(Trenk2FrameTest, AReleaseTakesItsOwnStepAndOpensNoHistoryView) {
  Load("");
  set.SetMessageWindowTextSpeed(0, 5);
  const Bytes s = Cat({TextRun("ABCD"), Bytes{2}, TextRun("E"), Bytes{5}});
  // Run is not used here, because it would type on to the click wait; the release has to come
  // while ABCD is still being typed.
  set.ShowMessageText(0, s.data(), static_cast<int32_t>(s.size()));
  Win().Update();
  // A release off the screen with no capture is no release.
  set.MessageWindowsLButtonUp(0, 700, 10);
  // The x of 700 is beyond the screen's right edge, and no press came before it to take the
  // capture, so the paced typing goes on.
  EXPECT_EQ(Win().m_pause, 1);
  EXPECT_FALSE(Win().IsHistoryOpen());
  set.MessageWindowsLButtonDown(1, kAt.x + 10, kAt.y + 10);
  set.MessageWindowsLButtonUp(0, kAt.x + 10, kAt.y + 10);
  EXPECT_EQ(Win().m_pause, 0) << "the release's own step: the rest of the run at once";
  EXPECT_FALSE(Win().IsHistoryOpen()) << "only the main window opens the view";
  // At a click wait the next line.
  Win().Update();
  ASSERT_EQ(Win().m_mode, CMessageWindow::kClickWait);
  set.MessageWindowsLButtonDown(1, kAt.x + 10, kAt.y + 10);
  set.MessageWindowsLButtonUp(0, kAt.x + 10, kAt.y + 10);
  EXPECT_EQ(Win().m_mode, CMessageWindow::kTyping);
  EXPECT_FALSE(Win().IsHistoryOpen());
}

// Op 55's backlog kind through TRENK2's context and the real layer
// manager's window set.
class Trenk2BacklogSettingTest : public engine::testing::ScriptFixture {};

TEST_F(Trenk2BacklogSettingTest, OpFiftyFiveKindNineteenSwitchesEveryWindowsBacklog) {
  // The factory makes the layer manager build TRENK2's window set, and the cast below gets back
  // the concrete type whose windows the test inspects.
  engine::CLayerManager layers(*ctx_, [](engine::CLayerManager&) -> std::unique_ptr<engine::IMessageWindowSet> {
    return std::make_unique<CMessageWindowSet>();
  });
  ASSERT_TRUE(layers.Init());
  auto* set = dynamic_cast<CMessageWindowSet*>(layers.message_windows());
  ASSERT_NE(set, nullptr);
  struct Step {
    uint8_t kind, value, on;
  };
  // A value above the kind's limit changes nothing; another kind leaves it.
  const std::vector<Step> steps = {{19, 0, 0}, {19, 2, 0}, {18, 1, 0}, {19, 1, 1}, {19, 5, 1}, {19, 0, 0}};
  fixtures::ScenarioWriter w;
  for (const Step& st : steps) w.Op(55, fixtures::Operands().U8(st.kind).U8(st.value));
  w.Op(0);
  WriteScenarios({{"START", w.Build()}});
  CScriptContext s;
  engine::ScriptLinks links = stand_ins_.Links();
  links.messages = &layers;
  s.Connect(links);
  for (const Step& st : steps) {
    // The steps and calls pair up only because one IdleCall runs one op 55. If a call ran on to
    // the next op, the state read here would belong to a later step.
    ASSERT_EQ(IdleCall(s), 1u);
    for (int i = 0; i < CMessageWindowSet::kWindows; ++i)
      ASSERT_EQ(set->GetWindow(i)->m_backlogOn, st.on) << int(st.kind) << " " << int(st.value) << " window " << i;
  }
}

}  // namespace
}  // namespace trenk2
