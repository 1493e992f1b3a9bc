/*
 * Runs the display check of the start over a headless desktop. A test sets the options and writes
 * the setup file first, because MakeApp builds the platform from those options and ReadConfig
 * loads the file; CheckDisplay then gives the go-on result, and leaves its choice of window or
 * full screen in the settings. The later tests go through Run or InitInstance, where the outcome
 * shows as an exit code, a window, and the setup file written back.
 */
#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "platform/keys.h"

namespace engine::testing {
namespace {

class CheckDisplayTest : public AppFixture {};

// The desktop runs at 60 Hz, and the listed modes share its depth and rate. For 640x480 with
// with_640 the list holds the same mode twice, which the first row of the table uses.
plat::DisplayInfo Desktop(int w, int h, int depth, bool with_640) {
  plat::DisplayInfo d;
  d.desktop = plat::DisplayMode{w, h, depth, 60};
  if (with_640) d.modes.push_back(plat::DisplayMode{640, 480, depth, 60});
  d.modes.push_back(plat::DisplayMode{w, h, depth, 60});
  return d;
}

TEST_F(CheckDisplayTest, DecisionTable) {
  struct Case {
    const char* what;
    plat::DisplayInfo display;
    bool hold_f8;
    bool midi;
    std::vector<int32_t> answers;
    // Written as the whole setup file; the first number of UserSetup is the full-screen choice.
    const char* setup;
    int32_t want_result;
    uint8_t want_full;
    const char* want_box;  // UTF-8, "" for none
  } cases[] = {
      {"desktop of 640x480: always full screen", Desktop(640, 480, 32, true), true, true, {},
       "[GameInfo]\r\nUserSetup=0\r\n", 1, 1, ""},
      {"no 640x480 mode: window", Desktop(1024, 768, 32, false), false, true, {}, "[GameInfo]\r\nUserSetup=1\r\n", 1,
       0, ""},
      {"mode present: the setup's choice", Desktop(1024, 768, 32, true), false, true, {},
       "[GameInfo]\r\nUserSetup=1\r\n", 1, 1, ""},
      {"F8 held: window", Desktop(1024, 768, 32, true), true, true, {}, "[GameInfo]\r\nUserSetup=1\r\n", 1, 0, ""},
      {"mode only at another refresh rate: window", plat::DisplayInfo{{1024, 768, 32, 75}, {{640, 480, 32, 60}}},
       false, true, {}, "[GameInfo]\r\nUserSetup=1\r\n", 1, 0, ""},
      {"depth 8: stop", Desktop(1024, 768, 8, true), false, true, {}, "", 0, 0,
       "現在の環境では色数が少ないため、アプリケーションを実行できません。\nハイカラー以上のモードで実行して下さい。"},
      {"no MIDI, answered No: stop", Desktop(1024, 768, 32, true), false, false, {plat::kAnswerNo}, "", 0, 0,
       "この環境ではＭＩＤＩの再生が出来ません。続行しますか？"},
      {"no MIDI, answered Yes: go on", Desktop(1024, 768, 32, true), false, false, {plat::kAnswerYes}, "", 1, 0,
       "この環境ではＭＩＤＩの再生が出来ません。続行しますか？"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSetup(c.setup);
    options_.display = c.display;
    options_.midi_available = c.midi;
    options_.answers = c.answers;
    CEngineApp& app = MakeApp();
    // The key can be set only now, since MakeApp has just replaced the platform; it must be down
    // before CheckDisplay looks at it.
    if (c.hold_f8) platform_->input().SetLive(plat::kVkF8, true);
    app.ReadConfig();
    EXPECT_EQ(app.CheckDisplay(), c.want_result);
    EXPECT_EQ(app.settings().m_fullScreen, c.want_full);
    if (*c.want_box) {
      ASSERT_EQ(platform_->boxes().size(), 1u);
      EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis(c.want_box));
      EXPECT_EQ(platform_->boxes()[0].caption_cp932, Sjis("警告"));
    } else {
      EXPECT_TRUE(platform_->boxes().empty());
    }
  }
}

// The volumes 10, 20, 30 and the speed 2 differ from the start values 128 and 3, so a file
// overwritten with defaults would fail the search.
TEST_F(CheckDisplayTest, StartUpWritesTheSetupFileBackEvenWhenItStops) {
  WriteSetup("[GameInfo]\r\nUserSetup=1,1,1,1,10,20,30,2,1\r\n");
  options_.display = Desktop(1024, 768, 8, true);
  CEngineApp& app = MakeApp();
  EXPECT_EQ(app.Run(), 1);
  EXPECT_FALSE(platform_->window().Exists());
  EXPECT_NE(ReadSetup().find("UserSetup=1,1,1,1,10,20,30,2,1\r\n"), std::string::npos);
}

TEST_F(CheckDisplayTest, WindowSwitchWorksLikeF8AndIsWrittenBack) {
  WriteSetup("[GameInfo]\r\nUserSetup=1,1,1,1,128,128,128,3,1\r\n");
  StartOptions o;
  // The setup asks for full screen with its leading 1; the option overrides it, and the resulting
  // 0 reaches the file.
  o.force_window = true;
  o.max_ms = 100;
  CEngineApp& app = MakeApp(o);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_NE(ReadSetup().find("UserSetup=0,1,1,1"), std::string::npos);
}

TEST_F(CheckDisplayTest, SecondInstanceWithTheSameTitleRaisesTheFirst) {
  WriteSetup("[StartUpInfo]\r\nTITLE=" + Sjis("同じ題") + "\r\n");
  CEngineApp& first = MakeApp();
  ASSERT_EQ(first.InitInstance(), 1);
  // MakeApp assigns platform_, ctx_ and app_ anew, which would destroy the running first copy, so
  // its three owners move into locals.
  auto first_platform = std::move(platform_);
  auto first_ctx = std::move(ctx_);
  auto first_app = std::move(app_);

  CEngineApp& second = MakeApp();
  EXPECT_EQ(second.Run(), 0);
  EXPECT_EQ(second.start_result(), StartResult::kOtherInstance);
  EXPECT_FALSE(platform_->window().Exists());

  // The first copy is asked to come to the front.
  auto* fp = first_platform.get();
  fp->hwindow().Minimize();
  // Bounded at 400 turns with a pause of 1 ms, so a request that never arrives fails the test
  // instead of hanging it.
  for (int i = 0; i < 400 && fp->hwindow().raise_count_ == 0; ++i) {
    first_app->RunOnce();
    usleep(1000);
  }
  EXPECT_EQ(fp->hwindow().raise_count_, 1);
  EXPECT_FALSE(fp->hwindow().IsMinimized());

  // Another title runs beside it.
  WriteSetup("[StartUpInfo]\r\nTITLE=other\r\n");
  CEngineApp& third = MakeApp();
  EXPECT_EQ(third.InitInstance(), 1);
  third.ExitInstance();
  first_app->ExitInstance();
  // The application was built on a reference to the context, so it goes first, then the context;
  // the platform lasts until the scope ends.
  first_app.reset();
  first_ctx.reset();
}

}  // namespace
}  // namespace engine::testing
