// The main window's creation and destruction orders, the failures at each
// step of its creation, the sound system's questions, the private messages,
// painting, message boxes and the save-file helpers.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "fake_engine.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"

namespace engine::testing {
namespace {

// The objects in the order the destructor deletes them.
const std::vector<std::string> kDeleteOrder = {
    "script",        "layers",       "archives GGD",  "sound",        "midi",         "archives MIDI",
    "archives WMSC", "archives SE",  "archives VOICE", "archives DATA", "movie",        "log window",
    "item popup",    "text popup 0", "text popup 1",  "text popup 2", "text popup 3", "text popup 4",
    "cursors",       "mixer",        "popup menu",    "screen image export", "screens", "save file",
};

// Keeps log order. The substr drops the verb and its space, so "make text popup 0" gives "text
// popup 0"; the tests use this to compare what was made with what was deleted.
std::vector<std::string> Names(const EngineLog& log, const std::string& verb) {
  std::vector<std::string> out;
  for (const std::string& l : log.With(verb + " ")) out.push_back(l.substr(verb.size() + 1));
  return out;
}

// Runs the application on a headless platform with fakes that write each event to log_, so that
// tests can compare orders as lists of text. options_ and cfg_ must be filled before Start, which
// builds the platform and the application from them.
class MainWindowTest : public AppFixture {
 protected:
  // Starts the application with fakes; returns InitInstance's result.
  int32_t Start() {
    // The order matters: the context takes a pointer to the platform, and the application takes a
    // reference to the context.
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<FakeEngineApp>(*ctx_, folder_, log_, cfg_);
    // The raw pointer is kept before ownership moves to app_, because the fakes are reached
    // through the derived type. It is valid only as long as app_ holds this object.
    fake_app_ = app.get();
    app_ = std::move(app);
    return app_->InitInstance();
  }
  CMainWnd& wnd() { return *app_->mainWindow(); }
  FakeFactory& fakes() { return *fake_app_->fakes; }
  void Pump() {
    // A fixed number of turns lets posted messages be handled without waiting for the loop to end.
    for (int i = 0; i < 3; ++i) app_->RunOnce();
  }
  // Every object made was deleted, in the destructor's order.
  void ExpectCleanTeardown() {
    // The expected list is kDeleteOrder cut down to what was made, so the check also fits a
    // creation that stopped early. If only the movie, MIDI and mixer objects were made, it expects
    // "midi", "movie", "mixer". A missing, repeated or misplaced deletion fails.
    std::vector<std::string> made = Names(log_, "make");
    std::vector<std::string> want;
    for (const std::string& n : kDeleteOrder)
      if (std::find(made.begin(), made.end(), n) != made.end()) want.push_back(n);
    EXPECT_EQ(Names(log_, "delete"), want);
    // A name absent from kDeleteOrder would drop out of the expected list, and an object made
    // twice would count there once; the sizes then differ. An object added to the creation
    // therefore needs its place in kDeleteOrder.
    EXPECT_EQ(made.size(), want.size()) << "an object outside the known order";
  }

  // Deletions are logged as well, so the log is still read after the application has ended.
  EngineLog log_;
  FakeConfig cfg_;
  // Borrowed from app_ and set by Start alone; a test that builds its application by hand can't
  // use fakes().
  FakeEngineApp* fake_app_ = nullptr;
};

// The log is compared whole, so a step that is added, dropped or moved fails here and the list has
// to change with it.
TEST_F(MainWindowTest, CreationFollowsItsStepsInOrder) {
  ASSERT_EQ(Start(), 1);
  std::vector<std::string> want = {
      "make movie",
      "make midi",
      "make mixer",
      "make sound",
      "sound init",
      "sound mute effects 0",
      "mixer set 0 255",
      "make layers",
      "layers init",
      "make archives GGD",
      "archives GGD open .\\ GGD GGD",
      "make archives MIDI",
      "archives MIDI open .\\ MIDI MID",
      "make archives WMSC",
      "archives WMSC open .\\ WMSC ogg",
      "make archives SE",
      "archives SE open .\\ SE ogg",
      "make archives VOICE",
      "archives VOICE open .\\ VOICE ogg",
      "make archives DATA",
      "archives DATA open .\\ DATA ",
      "make save file",
      "save file open KOLVEN.SAV",
      "make script",
      "make cursors",
      "cursors default -2",
      "make popup menu",
      "make screens",
      "screens init",
      "make screen image export",
      "script connect",
      "make item popup",
      "make text popup 0",
      "make text popup 1",
      "make text popup 2",
      "make text popup 3",
      "make text popup 4",
      "make log window",
  };
  EXPECT_EQ(log_.lines, want);
  EXPECT_EQ(wnd().m_created, 1);
  EXPECT_EQ(fakes().save->opened, folder_ / "KOLVEN.SAV");
  // The default cursor is the arrow of slot 12.
  EXPECT_EQ(fakes().cursors->GetCurrentSlot(), 12);
  // The slot number is only the cursor object's own record; this checks that the window really
  // shows the arrow.
  const plat::CursorImage* shown = platform_->hwindow().ShownCursor();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->shape, plat::SystemCursor::kArrow);
}

TEST_F(MainWindowTest, DestructionHandlerThenDestructorInTheirOrders) {
  ASSERT_EQ(Start(), 1);
  Pump();
  fakes().movie->state = 1;  // a movie plays at the end
  // Marks the end of the lines from creation and the first turns, so that the comparison starts
  // with the first line logged by ExitInstance.
  const long mark = static_cast<long>(log_.lines.size());
  app_->ExitInstance();
  std::vector<std::string> handler = {
      "script persist", "midi stop", "midi clear", "sound stop 33", "movie stop", "mixer restore 0", "mixer restore 1",
  };
  // Must stop the test when the log is too short, as the iterators below would otherwise run past
  // its end.
  ASSERT_GE(log_.lines.size(), mark + handler.size());
  EXPECT_EQ(std::vector<std::string>(log_.lines.begin() + mark, log_.lines.begin() + mark + static_cast<long>(handler.size())),
            handler);
  ExpectCleanTeardown();
  // The mixer is closed and the popup menu destroyed before they are deleted.
  auto at = [&](const std::string& s) { return std::find(log_.lines.begin(), log_.lines.end(), s) - log_.lines.begin(); };
  // A line that is absent gets the log's size as its position, so a mixer that was never closed
  // fails too. That the deletion itself took place is already proved by ExpectCleanTeardown.
  EXPECT_LT(at("mixer close"), at("delete mixer"));
  EXPECT_LT(at("popup menu destroy"), at("delete popup menu"));
}

// Each step of the creation that can fail ends Create with 0, and what was
// made so far goes cleanly (run under AddressSanitizer).
TEST_F(MainWindowTest, FailureAtAnyStepEndsCreationCleanly) {
  // Each row changes one thing in a fresh FakeConfig and gives the result expected from
  // InitInstance. The lambdas capture nothing, which is what lets them be stored as plain function
  // pointers.
  struct Case {
    const char* what;
    void (*set)(FakeConfig&);
    int32_t result;
  } cases[] = {
      {"movie", [](FakeConfig& c) { c.refuse = "movie"; }, 0},
      {"midi", [](FakeConfig& c) { c.refuse = "midi"; }, 0},
      {"mixer", [](FakeConfig& c) { c.refuse = "mixer"; }, 0},
      {"sound", [](FakeConfig& c) { c.refuse = "sound"; }, 0},
      {"layers made", [](FakeConfig& c) { c.refuse = "layers"; }, 0},
      {"layers init", [](FakeConfig& c) { c.layers_init = false; }, 0},
      {"image archive made", [](FakeConfig& c) { c.refuse = "archives GGD"; }, 0},
      {"image archive empty", [](FakeConfig& c) { c.image_archives = 0; }, 0},
      {"MIDI archives", [](FakeConfig& c) { c.refuse = "archives MIDI"; }, 0},
      {"WMSC archives", [](FakeConfig& c) { c.refuse = "archives WMSC"; }, 0},
      {"SE archives", [](FakeConfig& c) { c.refuse = "archives SE"; }, 0},
      {"VOICE archives", [](FakeConfig& c) { c.refuse = "archives VOICE"; }, 0},
      {"DATA archives", [](FakeConfig& c) { c.refuse = "archives DATA"; }, 0},
      {"save file made", [](FakeConfig& c) { c.refuse = "save file"; }, 0},
      {"script made", [](FakeConfig& c) { c.refuse = "script"; }, 0},
      {"script buffer", [](FakeConfig& c) { c.script_code_block = false; }, 0},
      {"cursors", [](FakeConfig& c) { c.refuse = "cursors"; }, 0},
      {"popup menu", [](FakeConfig& c) { c.refuse = "popup menu"; }, 0},
      {"screens made", [](FakeConfig& c) { c.refuse = "screens"; }, 0},
      {"screen image export made", [](FakeConfig& c) { c.refuse = "screen image export"; }, 0},
      // Results the creation does not examine.
      {"archives do not open", [](FakeConfig& c) { c.archives_open = false; }, 1},
      {"save file does not open", [](FakeConfig& c) { c.save_open = false; }, 1},
      {"screens init", [](FakeConfig& c) { c.screens_init = false; }, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The fixture is cycled by hand to give each row a new start. log_ and cfg_ are fields of this
    // class, which does not override SetUp, so they are reset separately.
    TearDown();
    SetUp();
    log_ = EngineLog{};
    cfg_ = FakeConfig{};
    k.set(cfg_);
    EXPECT_EQ(Start(), k.result);
    // After a failure the window is already gone when Start returns, so ExitInstance is not called
    // and the deletions must be in the log by now. The MIDI check holds both ways: with the movie
    // refused there is neither a "make midi" nor a "midi stop", with the mixer refused there are
    // both.
    if (k.result == 0) {
      EXPECT_EQ(app_->mainWindow(), nullptr);
      EXPECT_FALSE(platform_->window().Exists());
      // The host points at the window while it is being created, so it has to be cleared or it
      // would dangle.
      EXPECT_EQ(ctx_->host, nullptr);
      // The destruction handler ran on what existed.
      EXPECT_EQ(log_.Has("make midi"), log_.Has("midi stop"));
    } else {
      app_->ExitInstance();
    }
    ExpectCleanTeardown();
  }
}

TEST_F(MainWindowTest, RefusedBaseCreationMakesNothing) {
  class NoBase : public FakeEngineApp {
   public:
    using FakeEngineApp::FakeEngineApp;
    // The factory is handed on to the window as usual, so the empty log at the end shows that the
    // window never asked it for an object.
    std::unique_ptr<CMainWnd> MakeWindow(std::unique_ptr<FakeFactory> f) override {
      struct W : CMainWnd {
        using CMainWnd::CMainWnd;
        bool BaseCreate() override { return false; }
      };
      return std::make_unique<W>(*this, std::move(f));
    }
  };
  platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
  ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
  // Built by hand instead of through Start, which would make an ordinary FakeEngineApp whose base
  // creation succeeds.
  app_ = std::make_unique<NoBase>(*ctx_, folder_, log_, cfg_);
  EXPECT_EQ(app_->InitInstance(), 0);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(MainWindowTest, SoundSystemQuestions) {
  // The low four bits of status choose the question: 1 asks about ADPCM, 2 about DirectSound, and
  // 0 and 3 ask nothing. CODE shows the high four bits and then the low 16 bits of result in
  // hexadecimal: status 0x12 with result 0x88780078 gives "1:78".
  struct Case {
    uint8_t status;
    uint32_t result;
    int32_t answer;
    bool midi;
    int32_t created;
    const char* text;  // UTF-8, empty: no question
    // Settings expected afterwards. Kind 2 turns voice and effects off even when the answer is No,
    // while kind 1 leaves them on. Music follows the MIDI device: it is off only in the row
    // without one.
    uint32_t voice, effects, music;
  } cases[] = {
      {0x00, 0, plat::kAnswerYes, true, 1, "", 1, 1, 1},
      {0x01, 0x1234, plat::kAnswerYes, true, 1,
       "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？ ( CODE = 0:1234 )",
       1, 1, 1},
      {0x01, 0, plat::kAnswerNo, true, 0, "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？ ( CODE = 0:0 )", 1, 1, 1},
      {0x12, 0x88780078u, plat::kAnswerYes, true, 1,
       "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 1:78 )", 0, 0, 1},
      {0x32, 0xFFFF, plat::kAnswerYes, false, 1,
       "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 3:ffff )", 0, 0, 0},
      {0x02, 0, plat::kAnswerNo, true, 0,
       "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 0:0 )", 0, 0, 1},
      {0x03, 0, plat::kAnswerNo, true, 1, "", 1, 1, 1},  // other kinds: nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    TearDown();
    SetUp();
    log_ = EngineLog{};
    cfg_ = FakeConfig{};
    cfg_.sound_status = k.status;
    cfg_.sound_result = k.result;
    cfg_.midi_device = k.midi;
    // The answer has to be in place before Start, because the box comes up and is answered inside
    // it.
    options_.answers = {k.answer};
    EXPECT_EQ(Start(), k.created);
    const auto& boxes = platform_->boxes();
    if (*k.text == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      // Stops before boxes[0] is read if no box was recorded.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text_cp932, Sjis(k.text));
      EXPECT_EQ(boxes[0].caption_cp932, Sjis("警告"));
      EXPECT_EQ(boxes[0].flags, static_cast<uint32_t>(plat::kBoxYesNo));
    }
    // The settings belong to the context, which outlives a refused start, so they can be checked
    // after the answer No as well.
    const EngineSettings& s = ctx_->settings;
    EXPECT_EQ(s.m_voiceOn, k.voice);
    EXPECT_EQ(s.m_effectsOn, k.effects);
    EXPECT_EQ(s.m_musicOn, k.music);
    // Without a running channel manager nothing is muted; with one, effects
    // are muted exactly when they are off.
    if (k.created) {
      // For status 0x12 the low four bits are 2, so no mute line may appear; for 0x03 they are 3,
      // so the usual line with 0 is expected.
      EXPECT_EQ(log_.With("sound mute"), (k.status & 0x0F) == 2 ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"sound mute effects 0"});
    }
    // After a No the window was already destroyed within Start; only a running application still
    // has to be ended before the deletions are compared.
    if (k.created) app_->ExitInstance();
    ExpectCleanTeardown();
  }
}

// No sound output and no system box: the warning is drawn in the game
// window, shown for it before the rest of the creation; with no window seen
// at all it is on standard error and Yes (Enter's) goes on without sound.
TEST_F(MainWindowTest, TheSoundWarningReachesThePlayerWithoutTheSystemsBox) {
  const std::string warning = "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？ ( CODE = 1:78 )";
  // The same warning takes two routes: a box drawn in the game window when it can be seen, or text
  // on standard error when no window is seen.
  for (bool seen : {true, false}) {
    SCOPED_TRACE(seen);
    TearDown();
    SetUp();
    log_ = EngineLog{};
    cfg_ = FakeConfig{};
    cfg_.sound_status = 0x12;
    cfg_.sound_result = 0x88780078u;
    options_.system_boxes = false;
    options_.windows_seen = seen;
    bool shown_during = false;
    size_t box_pixels = 0;
    // The window is examined inside the callback because that runs while the box is up. Counting
    // pixels in the face colour shows that the box was really drawn, not merely recorded.
    options_.on_box = [&](const plat::BoxRecord&) {
      const plat::Window& w = platform_->window();
      shown_during = w.IsVisible();
      box_pixels = static_cast<size_t>(std::count(w.Frame().begin(), w.Frame().end(), plat::ui::colour::kFace));
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start(), 1);
    // Ends the capture in each round; googletest allows only one capture of standard error at a
    // time.
    std::string err = ::testing::internal::GetCapturedStderr();
    if (seen) {
      ASSERT_EQ(platform_->boxes().size(), 1u);
      EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis(warning.c_str()));
      EXPECT_TRUE(shown_during);
      EXPECT_GT(box_pixels, 10000u) << "the box's face is in the window";
      EXPECT_EQ(err, "");
    } else {
      // On this route no box is recorded, so the warning can be found only in the captured text.
      EXPECT_TRUE(platform_->boxes().empty());
      // The text on standard error is compared as UTF-8, whereas the recorded boxes hold code page
      // 932.
      EXPECT_NE(err.find("[警告] " + warning + "\n"), std::string::npos) << err;
      EXPECT_NE(err.find("Yes taken"), std::string::npos) << err;
    }
    EXPECT_EQ(ctx_->settings.m_voiceOn, 0u);
    EXPECT_EQ(ctx_->settings.m_effectsOn, 0u);
    EXPECT_TRUE(platform_->window().IsVisible());
    app_->ExitInstance();
    ExpectCleanTeardown();
  }
}

TEST_F(MainWindowTest, EffectsOffAtStartAreMuted) {
  // Must be written before Start, since the effects setting is applied during creation. The mute
  // line then ends in 1 instead of the usual 0.
  WriteSetup("[GameInfo]\r\nUserSetup=0,1,0,1,128,128,128,3,1\r\n");
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(log_.Has("sound mute effects 1"));
}

TEST_F(MainWindowTest, MissingImageArchiveStopsStartUpWithItsMessage) {
  cfg_.image_archives = 0;
  // The title is stored in code page 932, and the message box below must carry it as its caption.
  WriteSetup("[StartUpInfo]\r\nTITLE=" + plat::Utf8ToCp932("題") + "\r\n");
  // Both start at -1, a value the window isn't expected to hold, so the checks below also fail if
  // the box never came up.
  int32_t right_during = -1, modal_during = -1;
  options_.on_box = [&](const plat::BoxRecord&) {
    // The main window is still being made: look at it through the host.
    auto* w = static_cast<CMainWnd*>(ctx_->host);
    right_during = w->m_rightButtonActive;
    modal_during = w->m_modal;
  };
  EXPECT_EQ(Start(), 0);
  ASSERT_EQ(platform_->boxes().size(), 1u);
  const plat::BoxRecord& b = platform_->boxes()[0];
  EXPECT_EQ(b.text_cp932, Sjis("連結ファイル GGD が使用できません。"));
  EXPECT_EQ(b.caption_cp932, Sjis("題"));
  // The mask leaves only the icon bits, so this says nothing about the buttons.
  EXPECT_EQ(b.flags & plat::kBoxIconMask, static_cast<uint32_t>(plat::kBoxIconStop));
  EXPECT_EQ(right_during, 0);
  EXPECT_EQ(modal_during, 1);
  // Nothing after the image archive was made.
  EXPECT_FALSE(log_.Has("make archives MIDI"));
  // ExitInstance must cope with having no main window, as it still has the setup file to write
  // after a failed start.
  app_->ExitInstance();
  EXPECT_NE(ReadSetup().find("UserSetup="), std::string::npos) << "the setup file is still written";
}

TEST_F(MainWindowTest, MessageBoxesClearTheRightButtonAndSetModalWhileUp) {
  ASSERT_EQ(Start(), 1);
  CMainWnd& w = wnd();
  // Set to 1 first, so that both the clearing during the box and the restoring after it can be
  // seen.
  w.m_rightButtonActive = 1;
  int seen_right = -1, seen_modal = -1;
  // The platform already exists here, so the callback goes into its own options; a change to
  // options_ would come too late.
  platform_->options().on_box = [&](const plat::BoxRecord&) {
    seen_right = w.m_rightButtonActive;
    seen_modal = w.m_modal;
  };
  platform_->options().answers = {plat::kAnswerNo};
  EXPECT_EQ(w.ShowMessage(Sjis("本文"), plat::kBoxYesNo), plat::kAnswerNo);
  EXPECT_EQ(seen_right, 0);
  EXPECT_EQ(seen_modal, 1);
  EXPECT_EQ(w.m_rightButtonActive, 1);
  EXPECT_EQ(w.m_modal, 0);
  // ShowMessage takes the game's title as caption; only ShowMessageWithCaption replaces it.
  EXPECT_EQ(platform_->boxes().back().caption_cp932, ctx_->app.m_titleText);
  w.ShowMessageWithCaption("x", Sjis("警告"), plat::kBoxOk);
  EXPECT_EQ(platform_->boxes().back().caption_cp932, Sjis("警告"));
}

TEST_F(MainWindowTest, PaintingGoesToTheOpenScreenElseTheLayers) {
  ASSERT_EQ(Start(), 1);
  CMainWnd& w = wnd();
  FakeLayers& layers = *fakes().layers;
  // Start-up may already have painted, so the counts are compared with this one instead of with
  // zero.
  int before = layers.paints;
  w.RepaintRect(plat::Rect{10, 20, 30, 40});
  EXPECT_EQ(layers.paints, before + 1);
  EXPECT_EQ(layers.painted.left, 10);
  EXPECT_EQ(layers.painted.bottom, 40);
  // The window is 640 pixels wide, so 20 * 640 + 10 = 12810 is the top left pixel of the repainted
  // rectangle.
  EXPECT_EQ(platform_->window().Frame()[20 * 640 + 10], layers.colour) << "presented at once";
  // Left and right are both 5, so the rectangle has no width although it is 45 high, and the paint
  // count must stay put.
  w.RepaintRect(plat::Rect{5, 5, 5, 50});  // empty: nothing
  EXPECT_EQ(layers.paints, before + 1);
  fakes().screens->open = true;
  w.RepaintRect(plat::Rect{0, 0, 8, 8});
  EXPECT_EQ(fakes().screens->paints, 1);
  EXPECT_EQ(layers.paints, before + 1);
  EXPECT_EQ(platform_->window().Frame()[0], 0xABCDEFu);
  // PaintLayers goes to the layers directly, even though a screen is still open and RepaintRect
  // would choose that.
  w.PaintLayers(nullptr);
  EXPECT_EQ(layers.paints, before + 2);
}

TEST_F(MainWindowTest, ClosingTheWindowAsksTheQuitQuestionFirst) {
  ASSERT_EQ(Start(), 1);
  FakeScreens& s = *fakes().screens;
  auto post = [this](plat::Message m) {
    platform_->queue().Post(m);
    Pump();
  };
  post(plat::Message{plat::MsgKind::kClose});
  std::vector<std::string> asked = log_.With("screens ");
  // Guards the index below: with fewer than two lines, size() - 2 would wrap round to a huge
  // number.
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[asked.size() - 2], "screens variant 3 1");
  EXPECT_EQ(asked.back(), "screens open confirm");
  EXPECT_EQ(s.confirm_text, Sjis("ゲームを終了しますか？"));
  // The close message only opens the question; the window has to stay until the callback brings a
  // Yes.
  EXPECT_TRUE(wnd().HasWindow());
  post(plat::Message{plat::MsgKind::kClose});
  EXPECT_EQ(log_.With("screens open confirm").size(), 1u) << "asked once while the question is up";

  // The question takes the keys and the buttons; the right one only while the program is active.
  // (Escape: a posted Enter without the key held is no press.)
  plat::Message key{plat::MsgKind::kKeyDown};
  key.code = plat::kVkEscape;
  post(key);
  plat::Message right{plat::MsgKind::kButtonDown};
  right.code = plat::kVkRButton;
  wnd().m_active = 0;
  post(right);
  wnd().m_active = 1;
  post(right);
  // The right button was posted twice but appears once, because the press made while m_active was
  // 0 is dropped. Key 27 is Escape.
  EXPECT_EQ(s.input, (std::vector<std::string>{"key 27", "right"}));

  // No: the game goes on, its next click wait first waiting for all input to be released.
  ASSERT_NE(s.callback, nullptr);
  // The test plays the player's answer by calling the stored callback with the stored argument: 0
  // is No and 1 is Yes.
  s.callback(0, s.argument);
  EXPECT_EQ(fakes().script->armed, 1);
  Pump();
  EXPECT_TRUE(wnd().HasWindow());
  // Yes: the window goes.
  s.open = s.confirm_open = false;
  s.callback(1, s.argument);
  Pump();
  EXPECT_FALSE(wnd().HasWindow());
  // The window was asked to close twice and answered once with Yes, yet its destruction may run
  // only once.
  EXPECT_EQ(log_.With("popup menu destroy").size(), 1u);
}

TEST_F(MainWindowTest, ClosingEndsAtOnceWhenTheQuestionCannotBeAsked) {
  ASSERT_EQ(Start(), 1);
  // With no question on screen no answer could ever arrive, so the close has to go through at once
  // or the window could not be closed.
  fakes().screens->confirm_opens = false;
  platform_->queue().Post(plat::Message{plat::MsgKind::kClose});
  Pump();
  EXPECT_FALSE(wnd().HasWindow());
}

TEST_F(MainWindowTest, PrivateMessages) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainWnd& w = wnd();
  FakeScript& script = *fakes().script;
  // Thread priority.
  platform_->queue().Post(plat::Message{plat::MsgKind::kPrivate, kMsgThreadPriority, 0, 0, 0, 1});
  Pump();
  // The last value of the posted message arrives as the priority.
  EXPECT_EQ(platform_->priorities(), std::vector<int32_t>{1});
  EXPECT_FALSE(w.SetMainThreadPriority(4)) << "raising is refused to a normal user";
  // A movie event: the clock changed, then complete.
  FakeMovie& movie = *fakes().movie;
  movie.state = 1;
  // Two events are queued for a single message, so the handler must keep reading until it has seen
  // the completion, 2.
  movie.events = {1, 2};
  // 243 is the wait state in which the end of a movie releases the script; with 44, further down,
  // end_waits must not rise.
  script.wait_state = 243;
  int ends = script.end_waits;
  fakes().cursors->SetOverrideCursor(-14);
  uint32_t t0 = platform_->clock().Now();
  // Emptied so that the movie lines compared below come from this one call.
  log_.lines.clear();
  w.OnPrivateMessage(kMsgMovieEvent, 0, 0);
  EXPECT_EQ(log_.With("movie"), (std::vector<std::string>{"movie events", "movie events", "movie stop"}));
  // The headless clock must move on by at least 200 within the call, so the handler waits before
  // it is done.
  EXPECT_GE(platform_->clock().Now() - t0, 200u);
  EXPECT_EQ(script.end_waits, ends + 1);
  EXPECT_EQ(w.m_deactivationMinimizes, 0);
  // The override of -14 set above must be gone, and -1 stands for none.
  EXPECT_EQ(fakes().cursors->m_overrideSlot, -1);
  // Not while no movie plays, and a pending instruction other than the movie is left alone.
  log_.lines.clear();
  w.OnPrivateMessage(kMsgMovieEvent, 0, 0);
  // The first completion stopped the movie, so a late event must not even be read.
  EXPECT_TRUE(log_.With("movie").empty());
  movie.state = 1;
  movie.events = {2};
  script.wait_state = 44;
  w.OnPrivateMessage(kMsgMovieEvent, 0, 0);
  EXPECT_EQ(script.end_waits, ends + 1);
}

TEST_F(MainWindowTest, SaveFileHelpers) {
  ASSERT_EQ(Start(), 1);
  CMainWnd& w = wnd();
  EXPECT_EQ(w.GetSaveFilePath(), ".\\KOLVEN.SAV");
  EXPECT_EQ(w.SaveSlotSize(false), 29448u);
  // With true the size covers 50 slots: 50 * 29448 = 1472400.
  EXPECT_EQ(w.SaveSlotSize(true), 1472400u);
  fakes().script->flags = 2049;
  fakes().script->variables = 10;
  // 2049 flags at eight to a byte need 257 bytes, as 256 hold only 2048; ten variables of four
  // bytes add 40. With the fixed 21000 that makes 21297.
  EXPECT_EQ(w.SaveSlotSize(false), 21000u + 257u + 40u) << "flag bytes are rounded up";
  // Where the records begin, as the sheets' directory readers ask the file.
  ASSERT_NE(w.saveFile(), nullptr);
  EXPECT_EQ(w.saveFile()->HeaderFirstField(), 3344u);
}

TEST_F(MainWindowTest, ReactivateAndWindowsState) {
  ASSERT_EQ(Start(), 1);
  CMainWnd& w = wnd();
  // Only the difference is checked, as creation may have raised the window before.
  int raised = platform_->hwindow().raise_count_;
  // 2 hides the message windows and 0 shows them again, and both calls raise the main window,
  // hence the two raises expected below.
  w.Reactivate(2);
  w.Reactivate(0);
  EXPECT_EQ(log_.With("layers"), (std::vector<std::string>{"layers init", "layers hide windows", "layers show windows"}));
  EXPECT_EQ(platform_->hwindow().raise_count_, raised + 2);
  // The state is read from the layers at the time of the call, so a change made there shows at
  // once.
  fakes().layers->windows_state = 2;
  EXPECT_EQ(w.GetMessageWindowsState(), 2);
}

}  // namespace
}  // namespace engine::testing
