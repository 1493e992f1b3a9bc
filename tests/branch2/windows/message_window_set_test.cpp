// MASTOV's message-window holder: every window number reaching the one
// window, nothing without a window, the busy answers, the script's commands
// (33 with six names, 38, 43, 24, 214 and 249 with window 9, 26 and 27
// once) through the holder as the script's message-window service, a new
// scenario ending the window's mode, what a waiting window asks of the
// loop's sleep (its turning indicator's steps), the layer manager's capture
// holding the window only while it is shown, and one text typed onto the
// screen.
#include "branch2/windows/message_window_set.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "branch2/script/mastov_script_fixture.h"
#include "engine/idle_services.h"
#include "fixtures/mastov_game_writer.h"

namespace branch2::testing {
namespace {

constexpr uint8_t kFrameRed = 0xC0, kFrameGreen = 0x80, kFrameBlue = 0x40;

// Images by name: opaque flat surfaces of the frame's colour.
class FlatImages final : public IPanelSurfaces {
 public:
  CAlphaSurface* LayerSurface(int32_t) override { return nullptr; }
  CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  CAlphaSurface* CapturedScreen() override { return nullptr; }
  CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> CaptureScreen() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
    auto it = sizes.find(std::string(name));
    if (it == sizes.end()) return nullptr;
    auto s = std::make_unique<CAlphaSurface>();
    if (!s->Create(it->second.x, it->second.y, 0)) return nullptr;
    s->Fill(kFrameRed, kFrameGreen, kFrameBlue, 255);
    return s;
  }
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view) override { return nullptr; }
  std::map<std::string, plat::Point> sizes{{"FRAME", {600, 120}}, {"SECOND", {64, 32}}, {"THIRD", {64, 32}}};
};

// The holder, noting the choice inputs it is given.
class NotingSet final : public CMessageWindowSet {
 public:
  using CMessageWindowSet::CMessageWindowSet;
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override {
    inputs.push_back(i);
    CMessageWindowSet::SetChoiceInput(i, variable, mode);
  }
  void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) override {
    item_texts.push_back(i);
    CMessageWindowSet::StartMessageWindowItemText(i, stream, length);
  }
  void ClearChoiceItems(int32_t i) override { clears.push_back(i); }
  void ShuffleChoiceItems(int32_t i) override { shuffles.push_back(i); }
  std::vector<int32_t> inputs, item_texts, clears, shuffles;
};

class MessageWindowSetTest : public MastovScriptFixture {
 protected:
  void SetUp() override {
    MastovScriptFixture::SetUp();
    ctx_->app.m_idleClock = 1000;
    ASSERT_TRUE(set.Create());
  }
  CMessageWindow& Win() { return *set.window(); }
  void LoadAndOpen() {
    ASSERT_TRUE(set.LoadMessageWindowImages(0, "FRAME", nullptr, nullptr, nullptr));
    set.MoveMessageWindow(0, 20, 340);
    set.OpenMessageWindow(0);
    ASSERT_EQ(set.GetState(), 1);
  }
  // The script over the holder as its message windows.
  std::unique_ptr<CScriptContext> StartOnSet(const ScenarioWriter& w) {
    auto s = Start(w);
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &set;
    s->Connect(links);
    set.SetScript(s.get());
    return s;
  }
  // Idle calls with the window's update between them, until the script's
  // end: the calls taken, -1 when it did not come.
  int RunWithWindow(CScriptContext& s, int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
      const uint32_t r = IdleCall(s);
      set.Update();
      if (r == 0 || TakeCloseRequests() > 0) return i;
      platform_->vclock().Advance(5);
      ctx_->app.m_idleClock += 5;
    }
    return -1;
  }
  FlatImages images;
  NotingSet set{&images};
};

TEST_F(MessageWindowSetTest, WithoutAWindowEveryOperationIsNothing) {
  CMessageWindowSet none(&images);
  const char* const names[6] = {"FRAME", nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(none.MessageWindowCount(), 0);
  EXPECT_FALSE(none.LoadMessageWindowImageSet(0, names));
  none.MoveMessageWindow(0, 1, 2);
  none.OpenMessageWindow(3);
  none.OpenMessageWindowWithSlide(0, 100);
  const uint8_t text[] = {0xFF, 'A', 0};
  none.ShowMessageText(9, text, 3);
  none.SetMessageWindowString(0, 1, "x", 1);
  none.SetMessageWindowTextColor(0, 0, 0xFF);
  none.SetMessageWindowStatus(7);
  none.SlideMessageWindow(true);
  none.Update();
  none.OnLButtonDown(0, plat::Point{1, 1});
  none.OnLButtonUp(0, plat::Point{1, 1});
  none.OnMouseMove(0, plat::Point{1, 1});
  none.OnKeyDown(13);
  none.CancelWait();
  none.ClearTextLog();
  CAlphaSurface target;
  ASSERT_TRUE(target.Create(8, 8, 0));
  none.DrawWindow(target, plat::Point{0, 0}, plat::Rect{0, 0, 8, 8});
  std::string voice;
  engine::LogPageRecord record;
  EXPECT_EQ(none.GetState(), 0);
  EXPECT_EQ(none.GetMessageWindowStatus(), 0u);
  EXPECT_FALSE(none.IsInClickWait());
  EXPECT_FALSE(none.IsSliding());
  EXPECT_FALSE(none.IsAnyMessageWindowBusy());
  EXPECT_FALSE(none.IsMessageWindowBusy());
  EXPECT_FALSE(none.HasLogHistory());
  EXPECT_EQ(none.GetLogPageCount(), 0);
  EXPECT_FALSE(none.GetLogVoiceName(0, voice));
  EXPECT_FALSE(none.GetLogRecord(0, record));
  EXPECT_EQ(none.GetFrameSurface(), nullptr);
  EXPECT_EQ(none.IdleDue(), engine::kIdleNothingDue);

  // The script's text command does not wait on a window that is not there.
  ScenarioWriter w;
  w.Op(43, Operands().U8(0).Raw({0xFF, 'A', 'B', 0}).U8(0)).Op(0);
  auto s = Start(w);
  engine::ScriptLinks links = stand_ins_.Links();
  links.messages = &none;
  s->Connect(links);
  EXPECT_GT(RunToEnd(*s, 20), 0);
}

TEST_F(MessageWindowSetTest, AnyWindowNumberReachesTheOneWindow) {
  LoadAndOpen();
  for (int32_t n : {0, 3, 9, 255, -1}) {
    SCOPED_TRACE(n);
    set.MoveMessageWindow(n, 10 + n, 300);
    EXPECT_EQ(Win().Position().x, 10 + n);
    set.SetMessageWindowString(n, 5, "abcdef", 3 + (n & 1));
    EXPECT_STREQ(Win().WindowString(5), (n & 1) ? "abcd" : "abc");
    set.SetMessageWindowTextColor(n, 1, 0x010203u + static_cast<uint32_t>(n & 0xFF));
    EXPECT_EQ(Win().FrameColor(1), 0x010203u + static_cast<uint32_t>(n & 0xFF));
    set.SetMessageWindowTextSpeed(n, 40 + n);
    EXPECT_EQ(Win().CharacterDelay(), 40 + n);
    set.SetMessageWindowStatus(static_cast<uint32_t>(100 + n));
    EXPECT_EQ(Win().GetColumnCount(), 100 + n);
    EXPECT_EQ(set.GetMessageWindowStatus(), static_cast<uint32_t>(100 + n));
    set.SetMessageWindowFontSize(n, 20);
    EXPECT_EQ(Win().FontHeight(), 20);
    set.SetMessageWindowFontStyle(n, 2);
    EXPECT_TRUE(Win().Italic());
    EXPECT_FALSE(Win().Bold());
    set.SetMessageWindowStyleFlag(n, 0, true, true);
    EXPECT_TRUE(Win().Bold());
    set.SetMessageWindowStyleFlag(n, 2, true, false);
    EXPECT_TRUE(Win().TextDrawingFlag());
    set.SetMessageWindowFacePosition(n, 7, 8);
    EXPECT_EQ(Win().FacePosition().x, 7);
    EXPECT_EQ(set.GetMessageWindowState(n), 1);
    EXPECT_TRUE(NamesMessageWindow(set, n));
  }
  EXPECT_EQ(set.MessageWindowCount(), 1);
  set.CloseMessageWindow(7);
  EXPECT_EQ(set.GetMessageWindowState(2), 0);
}

TEST_F(MessageWindowSetTest, BusyAnswersFollowTheWindow) {
  ASSERT_TRUE(set.LoadMessageWindowImages(0, "FRAME", nullptr, nullptr, nullptr));
  set.SetMessageWindowTextSpeed(0, 10);
  const uint8_t text[] = {0xFF, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0};
  struct Step {
    const char* what;
    std::function<void()> act;
    bool any_busy, window_busy;
  } steps[] = {
      {"closed", [] {}, false, false},
      {"typing while closed", [&] { set.ShowMessageText(0, text, sizeof text); }, false, false},
      {"opened", [&] { set.CancelWait(), set.OpenMessageWindow(0); }, false, true},
      {"typing", [&] { set.ShowMessageText(0, text, sizeof text); }, true, true},
      {"typed", [&] {
         for (int i = 0; i < 200 && Win().GetMode() == CMessageWindow::kTyping; ++i) {
           ctx_->app.m_idleClock += 20;
           set.Update();
         }
       }, false, true},
      {"a choice begun", [&] { set.BeginChoice(0, 2, 2); }, false, true},
      {"the choice taking input", [&] { set.SetChoiceInput(0, 3, 0); }, true, true},
      {"hidden", [&] { Win().SetActive(0, 0); }, false, false},
      {"closed again", [&] { set.CloseMessageWindow(0); }, false, false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(set.IsAnyMessageWindowBusy(), s.any_busy) << s.what;
    EXPECT_EQ(set.IsMessageWindowBusy(), s.window_busy) << s.what;
  }
}

TEST_F(MessageWindowSetTest, TheScriptsCommandsReachTheWindowWhateverTheirNumber) {
  ctx_->settings.m_messageSpeed = 9;
  ScenarioWriter w;
  w.Op(33, Operands().U8(9).U8(0).Name("FRAME").Name("SECOND").Name("THIRD").Name("BUTTON1").Name("BUTTON2").Name("X"))
      .Op(38, Operands().U8(9).Val(1))
      .Op(249, Operands().U8(9).U8(0).Val(0x1FF).Val(0x180).Val(0x17F))
      .Op(43, Operands().U8(9).Raw({0xFF, 'A', 'B', 'C', 0}).U8(0))
      .Op(24, Operands().U8(9).U16(3).U8(0))
      .Op(214, Operands().U8(9).U8(0).Raw({18, 0}))
      .Op(26)
      .Op(27)
      .Op(0);
  auto s = StartOnSet(w);
  // The window shown for the text: the command's opening slide is not part
  // of this script.
  const int calls = RunWithWindow(*s, 3);
  EXPECT_EQ(calls, -1);
  ASSERT_TRUE(Win().IsFrameLoaded());
  EXPECT_EQ(Win().SecondName(), "SECOND");
  EXPECT_NE(Win().ThirdImage(), nullptr);
  EXPECT_EQ(Win().ButtonImageName(0), "BUTTON1");
  EXPECT_EQ(Win().ButtonImageName(1), "BUTTON2");
  EXPECT_EQ(Win().CharacterDelay(), 4);
  EXPECT_EQ(Win().FrameColor(0), 0x7F80FFu);
  EXPECT_GT(RunWithWindow(*s), 0);
  EXPECT_EQ(Win().GetMode(), CMessageWindow::kIdle);  // the text ran to its end
  EXPECT_EQ(set.inputs, std::vector<int32_t>{9});     // and the choice input reached the holder
  EXPECT_EQ(set.item_texts, std::vector<int32_t>{9});  // as did the line set's start
  // Ops 26 and 27 reach the one window once each.
  EXPECT_EQ(set.clears, std::vector<int32_t>{0});
  EXPECT_EQ(set.shuffles, std::vector<int32_t>{0});
}

TEST_F(MessageWindowSetTest, OpTwentySevenOnThreeItemsLeavesNoneInPlace) {
  CMessageWindowSet real(&images);
  ASSERT_TRUE(real.Create());
  for (const uint32_t state : {1u, 2u, 3u, 99u, 4242u}) {
    ScenarioWriter w;
    w.Op(26);
    for (int k = 0; k < 3; ++k) w.Op(21, Operands().U8(9).U8(k).Val(0).Val(30 * k).Val(300).Val(24).Text("x"));
    w.Op(27).Op(0);
    auto s = Start(w);
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &real;
    s->Connect(links);
    real.SetScript(s.get());
    ctx_->random.SetState(state);
    for (int i = 0; i < 20 && IdleCall(*s) != 0; ++i) {
    }
    std::set<int32_t> places;
    for (int k = 0; k < 3; ++k) {
      const engine::CItemRecord& item = real.window()->ChoiceItem(k);
      ASSERT_EQ(item.used, 1);
      places.insert(item.rect.top);
      EXPECT_NE(item.rect.top, 16 + 30 * k) << "item " << k << ", generator state " << state;
    }
    EXPECT_EQ(places, (std::set<int32_t>{16, 46, 76})) << "the places only exchanged";
  }
}

TEST_F(MessageWindowSetTest, OpTwoFourteenTypesItsLinesAndTheScriptWaitsForThem) {
  LoadAndOpen();
  set.SetMessageWindowTextSpeed(0, 2);
  ScenarioWriter w;
  w.Op(214, Operands().U8(9).U8(1).Raw({0xFF, 'A', 'B', 'C', 0}))
      .Op(214, Operands().U8(9).U8(2).Raw({0xFF, 'D', 'E', 0}))
      .Op(214, Operands().U8(9).U8(0).Raw({18}))
      .Op(65, Operands().U16(30).Val(5))
      .Op(0);
  auto s = StartOnSet(w);
  for (int i = 0; i < 4; ++i) {
    IdleCall(*s);
    set.Update();
  }
  EXPECT_EQ(Win().GetMode(), CMessageWindow::kLineTyping);
  EXPECT_NE(s->m_variables->Get(30), 5) << "the script waits for the lines";
  EXPECT_GT(RunWithWindow(*s), 0);
  EXPECT_EQ(s->m_variables->Get(30), 5);
  EXPECT_EQ(Win().GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(Win().LinePen(1).x, 16 + 3 * 16);
  EXPECT_EQ(Win().LinePen(2).x, 16 + 2 * 16);
}

TEST_F(MessageWindowSetTest, ANewScenarioEndsTheWindowsMode) {
  LoadAndOpen();
  set.SetMessageWindowTextSpeed(0, 50);
  const uint8_t text[] = {0xFF, 'A', 'B', 'C', 'D', 0};
  set.ShowMessageText(0, text, sizeof text);
  ASSERT_EQ(Win().GetMode(), CMessageWindow::kTyping);
  EXPECT_EQ(set.IdleDue(), engine::kIdleEveryCall);
  static_cast<engine::IScenarioNotice&>(set).OnNewScenario();
  EXPECT_EQ(Win().GetMode(), CMessageWindow::kIdle);
  EXPECT_EQ(set.IdleDue(), engine::kIdleNothingDue);
}

// What the window asks of the loop's sleep while it waits: a text's click
// wait on the player alone asks nothing; in the script's click wait after a
// message the indicator turns, and the loop sleeps to its next picture
// (after each step, the step time); while skipping it steps again at once.
TEST_F(MessageWindowSetTest, AWaitingWindowAsksForTheIndicatorsStepsAlone) {
  LoadAndOpen();
  ScenarioWriter w;
  w.Op(43, Operands().U8(0).Raw({0xFF, 'A', 0, 2}).U8(0)).Op(0);
  auto s = StartOnSet(w);
  for (int i = 0; i < 40 && Win().GetMode() != CMessageWindow::kClickWait; ++i) {
    IdleCall(*s);
    set.Update();
    ctx_->app.m_idleClock += 5;
  }
  ASSERT_EQ(Win().GetMode(), CMessageWindow::kClickWait);
  set.Update();
  EXPECT_EQ(set.IdleDue(), engine::kIdleNothingDue) << "the text waits for a click";

  s->m_state = kStateMessageClick;
  set.Update();
  EXPECT_EQ(set.IdleDue(), CMessageButtonsLayer::kIndicatorStepMs);
  ctx_->app.m_idleClock += 150;
  EXPECT_EQ(set.IdleDue(), CMessageButtonsLayer::kIndicatorStepMs - 150);
  ctx_->app.m_idleClock += 50;
  EXPECT_EQ(set.IdleDue(), engine::kIdleEveryCall) << "its picture is due";
  set.Update();
  EXPECT_EQ(set.IdleDue(), CMessageButtonsLayer::kIndicatorStepMs);

  s->m_skipping = 1;
  EXPECT_EQ(set.IdleDue(), engine::kIdleEveryCall) << "a skip ends the wait at the next call";
}

class HolderOnLayersTest : public MessageWindowSetTest {
 protected:
  void SetUp() override {
    MessageWindowSetTest::SetUp();
    ASSERT_TRUE(platform_->window().Create("test", false, plat::Point{0, 0}));
    ASSERT_TRUE(layers.Init());
    layers.SetMessageWindows(&set);
    layers.FillLayer(0, 0x10, 0x20, 0x30);
    layers.ShowLayer(0, 0, 0);
  }
  void TearDown() override { layers.SetMessageWindows(nullptr); }
  // The captured pixel inside the window's rectangle (0xRRGGBB).
  uint32_t CapturedAt(int32_t x, int32_t y) {
    std::unique_ptr<CAlphaSurface> shot = layers.CaptureScreen();
    if (!shot) return 0xFFFFFFFFu;
    const uint8_t* p = shot->ColorPlane().Row(y) + x * 4;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  CLayerManager layers{*ctx_};
};

TEST_F(HolderOnLayersTest, ACaptureHoldsTheWindowOnlyWhileItIsShown) {
  constexpr uint32_t kLayer = 0x102030, kFrame = uint32_t{kFrameRed} << 16 | kFrameGreen << 8 | kFrameBlue;
  ASSERT_TRUE(set.LoadMessageWindowImages(0, "FRAME", nullptr, nullptr, nullptr));
  set.MoveMessageWindow(0, 20, 340);
  struct Step {
    const char* what;
    std::function<void()> act;
    uint32_t pixel;
  } steps[] = {
      {"loaded, not open", [] {}, kLayer},
      {"open", [&] { set.OpenMessageWindow(0); }, kFrame},
      {"slid out", [&] { set.SlideMessageWindow(true), set.Update(); }, kLayer},
      {"slid back", [&] { set.SlideMessageWindow(false), set.Update(); }, kFrame},
      {"closed", [&] { set.CloseMessageWindow(0); }, kLayer},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_FALSE(set.IsSliding()) << s.what;
    EXPECT_EQ(CapturedAt(30, 350), s.pixel) << s.what;
    EXPECT_EQ(CapturedAt(10, 350), kLayer) << s.what;  // left of the window
  }
}

TEST_F(HolderOnLayersTest, TheLayerManagerForwardsTheMainWindowsOperations) {
  LoadAndOpen();
  EXPECT_EQ(layers.GetMessageWindowsState(), 1);
  EXPECT_EQ(layers.GetMessageWindowState(5), 1);
  EXPECT_EQ(layers.MessageWindowCount(), 1);
  layers.SetMessageWindowStatus(12);
  EXPECT_EQ(Win().GetColumnCount(), 12);
  EXPECT_EQ(layers.GetMessageWindowStatus(), 12u);
  layers.SetMessageWindowTextColor(4, 2, 0x123456);
  EXPECT_EQ(Win().FrameColor(2), 0x123456u);
  const uint8_t text[] = {0xFF, 'A', 'B', 0};
  set.SetMessageWindowTextSpeed(0, 30);
  layers.ShowMessageText(3, text, sizeof text);
  EXPECT_TRUE(layers.IsAnyMessageWindowBusy());
  EXPECT_TRUE(layers.IsMessageWindowBusy());
  EXPECT_EQ(layers.IdleDue(0), engine::kIdleEveryCall);
  layers.CancelAllMessageWindowWaits();
  EXPECT_EQ(Win().GetMode(), CMessageWindow::kIdle);
  layers.CloseMessageWindow(6);
  EXPECT_EQ(layers.GetMessageWindowsState(), 0);
  layers.SetMessageWindows(nullptr);
  EXPECT_EQ(layers.MessageWindowCount(), 0);
  EXPECT_FALSE(layers.IsMessageWindowBusy());
}

// One text through the script, the holder and the window onto the screen:
// op 33 with six names, the opening of op 41, a text with a colour, a
// voice, kana and kanji, a click wait, a new line, a number and a string
// inserted and a page, typed at the text speed. At the click wait the
// captured screen is the frame with the same characters drawn one by one
// at the pen positions; a click lets the text finish and the script go on;
// the log was handed the pieces, the line breaks, the message's end, the
// speaker found from the voice name and the voice name.
TEST_F(HolderOnLayersTest, ATextTypedThroughTheScriptUpToItsClickWaitAndOn) {
  using engine::Sjis;
  ctx_->settings.m_messageSpeed = 20;  // 10 ms a character
  ctx_->app.m_textLogEnabled = 1;
  fixtures::Bytes text{1, 0, 255, 255, 0};  // colour slot 0: yellow
  const fixtures::Bytes voice{19, 'V', '0', '1', '2', '3', 0};
  text.insert(text.end(), voice.begin(), voice.end());
  const fixtures::Bytes first = fixtures::MastovTextRun(Sjis("テキスト漢字"));
  text.insert(text.end(), first.begin(), first.end());
  text.insert(text.end(), {2, 6, 10, 7, 0, 6, 1, 9, 3});
  const fixtures::Bytes last = fixtures::MastovTextRun(Sjis("です"));
  text.insert(text.end(), last.begin(), last.end());
  text.push_back(3);
  ScenarioWriter w;
  w.Op(65, Operands().U16(7).Val(1234))
      .Op(33, Operands().U8(0).U8(0).Name("FRAME").Name("SECOND").Name("THIRD").Name("B1").Name("B2").Name("B3"))
      .Op(32, Operands().U8(0).Val(20).Val(340).Val(0).Val(0).U8(0))
      .Op(37, Operands().U8(0).U8(3).Text(Sjis("ＡＢ")))
      .Op(215, Operands().Val(4).U16(1).Text("V01"))
      .Op(38, Operands().U8(0).Val(1))
      .Op(41, Operands().U8(0))
      .Op(43, Operands().U8(0).Raw(text).U8(0))
      .Op(65, Operands().U16(8).Val(1))
      .Op(0);
  auto s = StartOnSet(w);
  int calls = 0;
  uint32_t typing_started = 0;
  while (!set.IsInClickWait() && calls++ < 400) {
    IdleCall(*s);
    set.Update();
    if (!typing_started && Win().GetMode() == CMessageWindow::kTyping) typing_started = ctx_->app.m_idleClock;
    platform_->vclock().Advance(5);
    ctx_->app.m_idleClock += 5;
  }
  ASSERT_TRUE(set.IsInClickWait());
  // Six characters at 10 ms each, one an update: not at once, not slower
  // than the delay and a frame each.
  const uint32_t took = ctx_->app.m_idleClock - typing_started;
  EXPECT_GE(took, 50u);
  EXPECT_LE(took, 6 * 15u + 10);
  EXPECT_EQ(s->m_variables->Get(8), 0);

  // The screen: layer 0's colour, the frame, the characters over it.
  auto text_layer = std::make_unique<CAlphaSurface>();
  ASSERT_TRUE(text_layer->Create(600, 120, 0));
  ASSERT_TRUE(text_layer->AllocAlphaPlane(600, 120, true));
  const std::string chars = Sjis("テキスト漢字");
  for (size_t k = 0; k < chars.size() / 2; ++k) {
    const std::string one = chars.substr(2 * k, 2);
    text_layer->DrawStringAntialiased(16 + 16 * static_cast<int32_t>(k), 16 + 2, 0x00FFFF, 0, Win().TextFont(), 16,
                                      one.c_str(), true);
  }
  CAlphaSurface want;
  ASSERT_TRUE(want.Create(640, 480, 0));
  want.Fill(0x10, 0x20, 0x30, 0);
  want.FillRectRgb(plat::Rect{20, 340, 620, 460}, kFrameRed, kFrameGreen, kFrameBlue);
  want.DrawTransparent(plat::Point{20, 340}, *text_layer, plat::Rect{0, 0, 600, 120});
  std::unique_ptr<CAlphaSurface> shot = layers.CaptureScreen();
  ASSERT_TRUE(shot);
  int32_t differing = 0, inked = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const uint8_t* a = shot->ColorPlane().Row(y) + x * 4;
      const uint8_t* b = want.ColorPlane().Row(y) + x * 4;
      differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      // Text pixels: yellow over the frame's colour.
      inked += b[2] > kFrameRed + 0x20 && b[1] > kFrameGreen + 0x40 && b[0] < kFrameBlue;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 50);  // the characters are there

  set.OnLButtonDown(0, plat::Point{100, 400});
  set.OnLButtonUp(0, plat::Point{100, 400});
  EXPECT_GT(RunWithWindow(*s, 400), 0);
  EXPECT_EQ(s->m_variables->Get(8), 1);

  // The backlog's ring: the lines from the oldest, each with what its text
  // was shown in; the message's end marks the line after its last.
  const engine::CTextLogRing& ring = Win().Ring();
  std::string all;
  int32_t lines = 0;
  for (int32_t i = ring.m_oldestIndex; i != ring.m_writeIndex; i = engine::CTextLogRing::Next(i), ++lines) {
    const engine::CTextLogLine& line = ring.m_lines[static_cast<size_t>(i)];
    EXPECT_EQ(line.speaker, 4) << lines;
    EXPECT_STREQ(line.voice, "V0123") << lines;
    for (const engine::LogRun& run : engine::SplitLogRuns(line.text, line.size)) {
      EXPECT_EQ(run.size, 16) << ::testing::PrintToString(run.text);
      all += run.text;
    }
  }
  EXPECT_NE(all.find(Sjis("テキスト漢字")), std::string::npos) << all;
  EXPECT_NE(all.find(Sjis("０１２３４")), std::string::npos) << all;
  EXPECT_NE(all.find(Sjis("ＡＢです")), std::string::npos) << all;
  EXPECT_EQ(lines, 2);  // ended by the new line and the page
  EXPECT_TRUE(ring.m_lines[static_cast<size_t>(ring.m_writeIndex)].text.empty());
  EXPECT_EQ(ring.m_lines[static_cast<size_t>(ring.m_writeIndex)].message_start, 1) << "the message ended";
}

}  // namespace
}  // namespace branch2::testing
