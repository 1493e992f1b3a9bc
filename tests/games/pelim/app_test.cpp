// PELIM's program in process: the real application and window on PELIM's
// fixture games (fixtures/pelim_game_writer.h) on the headless platform
// with PELIM's profile: the creation's steps and its sound question, the
// right press that keeps a skip running through the menu and holds the
// shake, the left release's cases, the CD track of op 145 through focus,
// loop, fade and the settings page, the option page's apply and its slider
// disabled while its enable box is clear, the item popup's highlighted
// text and the read marks from one run to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "app/click_areas.h"
#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/pelim_game_writer.h"
#include "fixtures/read_marks_runs.h"
#include "fixtures/shift_auto_mode.h"
#include "fixtures/slider_box_probe.h"
#include "fixtures/sound_files.h"
#include "games/dorva/popups/item_popup_wnd.h"
#include "games/pelim/app/engine_app.h"
#include "games/pelim/app/main_window.h"
#include "games/pelim/script/script_context.h"
#include "games/pelim/windows/message_window.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/trenk2/popups/popups.h"
#include "graphics/layer_manager.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "screens/popup_menu.h"
#include "screens/save_load_sheet.h"
#include "screens/scenario_option_page.h"
#include "screens/system_property_sheet.h"
#include "screens/system_settings_page.h"
#include "script/script_core.h"
#include "script/variable_set.h"
#include "sound/cd_audio_player.h"

namespace pelim::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using plat::ui::Driver;
using plat::ui::Modal;

constexpr uint32_t kCmdAutoMode = 32803;
constexpr int32_t kTimerWait = 242, kChoiceWait = 24;

class PelimAppTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 protected:
  PelimAppTest() : HeadlessAppFixture("vn_pelim_app_", "PELIM.SUF") {}
  // The real program on the game folder as it stands (after `prepare` on
  // the new platform), InitInstance's result.
  int32_t Start(const std::function<void(plat::HeadlessPlatform&)>& prepare = nullptr) {
    NewPlatform(engine::ProgramProfile::Pelim(), prepare);
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    return app_->InitInstance();
  }
  // The fixture game `kind` started and run until `ready` holds.
  CMainWnd& StartGame(const std::string& kind, const std::function<bool()>& ready) {
    EXPECT_TRUE(fixtures::WritePelimGame(kind, folder_));
    EXPECT_EQ(Start(), 1);
    RunUntil(ready);
    return W();
  }
  CMainWnd& W() { return *app_->pelimWindow(); }
  // PELIM's message window `i` of the layer manager's set.
  CMessageWindow* Window(int32_t i) {
    auto* layers = dynamic_cast<engine::CLayerManager*>(W().layers());
    auto* set = layers ? dynamic_cast<CMessageWindowSet*>(layers->message_windows()) : nullptr;
    return set ? dynamic_cast<CMessageWindow*>(set->GetWindow(i)) : nullptr;
  }
  CScriptContext* Script() { return app_ && app_->pelimWindow() ? W().pelimScript() : nullptr; }
  bool Waits(int32_t state) { return Script() && Script()->GetWaitState() == state; }
  plat::ui::Automation& Automation() { return W().uiHost()->automation(); }
  // The settings sheet opened on its option page 0: `drive` on it, then the
  // button `end` (OK or Cancel).
  void RunOptionPage(const std::function<void(engine::CScenarioOptionPage&, plat::ui::Driver&)>& drive,
                     int32_t end = plat::ui::kIdOk) {
    Automation().Clear();
    Automation().On(plat::ui::Modal::Kind::kSheet, engine::CVNQPropertySheetSystem::kSheetId,
                    [&](plat::ui::Driver& d) {
                      auto& sheet = static_cast<engine::CVNQPropertySheetSystem&>(*d.dialog());
                      d.SelectTab(1);
                      auto* page = dynamic_cast<engine::CScenarioOptionPage*>(sheet.optionPage(0));
                      ASSERT_NE(page, nullptr);
                      drive(*page, d);
                      d.Click(end);
                    });
    W().ShowSettingsSheet(0);
  }
  engine::CMainWndBase* MessageTarget() override { return W().HasWindow() ? &W() : nullptr; }
  void Click(uint32_t button, plat::Point p) { ClickOn(W(), button, p); }
  void RightClick(plat::Point p) { Click(plat::kVkRButton, p); }
};

// ---------------------------------------------------------------------------
// The creation.

TEST_F(PelimAppTest, TheCreationRunsSorbesStepsWithTheCdPlayerAndPelimsObjects) {
  CMainWnd& w = StartGame("timer", [this] { return Script() != nullptr; });
  EXPECT_EQ(w.m_createLog, (std::vector<std::string>{"window", "objects", "sound system", "mixer", "layer manager",
                                                     "image set", "data sets", "music file", "script context",
                                                     "cursor set", "popup menu", "created"}));
  ASSERT_NE(w.cdAudio(), nullptr);
  EXPECT_EQ(w.cdAudio()->firstTrack(), 2);
  EXPECT_EQ(w.cdAudio()->lastTrack(), 17);
  EXPECT_EQ(w.saveFile(), nullptr) << "the container is opened by its readers and writers";
  EXPECT_NE(dynamic_cast<trenk2::CItemPopupWnd*>(w.itemPopup()), nullptr) << "TRENK2's item popup";
  EXPECT_EQ(dynamic_cast<dorva::CItemPopupWnd*>(w.itemPopup()), nullptr) << "not DORVA's, which derives from it";
  EXPECT_EQ(w.GetKeepSkipFlag(), 0);
  ASSERT_NE(Script(), nullptr);
  EXPECT_NE(Script()->NameEntry(), nullptr) << "op 176's name entry runs on this window";
  app_->ExitInstance();
}

// Without the codec (PELIM's sound manager answers 0x12) or without a
// device the DirectSound question in KOLVEN's words: No ends before any
// frame, Yes plays on with the voices and effects off.
TEST_F(PelimAppTest, WithoutTheCodecOrADeviceTheDirectSoundQuestionDecides) {
  const char* kNoDevice = "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
  ASSERT_TRUE(fixtures::WritePelimGame("timer", folder_));
  struct Case {
    const char* what;
    std::function<void(plat::HeadlessPlatform&)> prepare;
    int32_t answer;
    bool runs;
    const char* code;  // empty: any code
  } cases[] = {
      {"no codec, No", [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, plat::kAnswerNo, false,
       " ( CODE = 1:0 )"},
      {"no codec, Yes", [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, plat::kAnswerYes, true,
       " ( CODE = 1:0 )"},
      {"no device, No", [](plat::HeadlessPlatform& p) { p.options().audio_available = false; }, plat::kAnswerNo,
       false, ""},
      {"no device, Yes", [](plat::HeadlessPlatform& p) { p.options().audio_available = false; }, plat::kAnswerYes,
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options_.answers = {c.answer};
    EXPECT_EQ(Start(c.prepare) == 1, c.runs);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind(Sjis(kNoDevice) + " ( CODE = ", 0), 0u) << BoxTexts()[0];
    if (*c.code) EXPECT_EQ(BoxTexts()[0], Sjis(kNoDevice) + c.code);
    EXPECT_EQ(platform_->boxes().back().caption_cp932, Sjis("警告"));
    if (!c.runs) EXPECT_EQ(platform_->hwindow().present_count_, 0) << "no frame presented";
    if (c.runs) {
      EXPECT_EQ(ctx_->settings.m_voiceOn, 0u);
      EXPECT_EQ(ctx_->settings.m_effectsOn, 0u);
    }
    app_->ExitInstance();
  }
}

// ---------------------------------------------------------------------------
// The right press and the keep-skip byte.

class PelimMenuTest : public PelimAppTest {
 protected:
  CMainWnd& StartPages() {
    return StartGame("pages", [this] { return W().GetMessageWindowsState() == 1 && Script() && !Waits(engine::kStateReady); });
  }
  // The next menu: what the bytes read while it is up, then `pick` (0: Esc).
  void OnMenu(uint32_t pick) {
    Automation().On(Modal::Kind::kMenu, engine::CPopupMenu::kMenuId, [this, pick](Driver& d) {
      keep_in_menu = W().GetKeepSkipFlag();
      right_click_in_menu = W().IsBacklogAllowed() ? 1 : 0;
      shake_in_menu = W().layers() && W().layers()->IsMode(3);
      if (pick)
        d.Choose(static_cast<int32_t>(pick));
      else
        d.Key(plat::kVkEscape);
    });
  }
  int32_t keep_in_menu = -1, right_click_in_menu = -1;
  bool shake_in_menu = true;
};

TEST_F(PelimMenuTest, ARightClickWhileSkippingKeepsTheSkipThroughAMenuItem) {
  struct Case {
    const char* what;
    bool skipping;
    uint8_t right_click;
  } cases[] = {
      {"skipping, right click on", true, 1},
      {"skipping, right click off", true, 0},
      {"no skip, right click on", false, 1},
      {"no skip, right click off", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "ISF");
    CMainWnd& w = StartPages();
    w.SetBacklogAllowed(c.right_click != 0);
    Script()->SetSkipping(c.skipping ? 1 : 0);
    OnMenu(kCmdAutoMode);
    RightClick({200, 200});
    EXPECT_EQ(keep_in_menu, c.skipping ? 1 : 0) << "the keep-skip byte while the menu is up";
    EXPECT_EQ(right_click_in_menu, 0) << "right click counts as disabled during the menu";
    EXPECT_EQ(w.IsBacklogAllowed() ? 1 : 0, c.right_click) << "and has its state again after it";
    EXPECT_EQ(w.GetKeepSkipFlag(), c.skipping ? 1 : 0);
    // The chosen item's command, and the key routine's skip ending, leave
    // the skip running while the byte is set.
    Pump();
    w.StopSkipOnKeyUp();
    EXPECT_EQ(Script()->IsSkipping(false), c.skipping);
    // The skip kept running passes the page the window waits at and every
    // page after it, up to the closing timer; without one the page waits.
    auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
    ASSERT_TRUE(layers && layers->message_windows());
    if (c.skipping) {
      EXPECT_TRUE(RunUntil([this] { return Waits(kTimerWait); }));
      EXPECT_FALSE(layers->message_windows()->IsAnyInClickWait());
      EXPECT_EQ(w.GetKeepSkipFlag(), 1) << "the pages' skip leaves the byte set";
    } else {
      Turns(200);
      EXPECT_FALSE(Waits(kTimerWait)) << "the page still waits for its click";
      EXPECT_TRUE(layers->message_windows()->IsAnyInClickWait());
    }
    // A left release clears the byte; the skip is still in force.
    w.OnLButtonUp(0, {200, 200});
    EXPECT_EQ(w.GetKeepSkipFlag(), 0);
    EXPECT_EQ(Script()->IsSkipping(false), c.skipping);
    // Without the byte the key routine ends the skip.
    w.StopSkipOnKeyUp();
    EXPECT_FALSE(Script()->IsSkipping(false));
    app_->ExitInstance();
  }
}

TEST_F(PelimMenuTest, AShakeStandsStillWhileTheMenuIsUpAndGoesOnAfterIt) {
  CMainWnd& w = StartGame("shake", [this] { return W().layers() && W().layers()->IsMode(3); });
  auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
  ASSERT_NE(layers, nullptr);
  OnMenu(0);
  RightClick({320, 240});
  EXPECT_FALSE(shake_in_menu) << "no shake while the menu is up";
  EXPECT_TRUE(layers->IsMode(3)) << "the shake goes on after it";
  EXPECT_EQ(layers->m_shake.on, 1);
  const uint16_t cycles = layers->m_shake.cycles;
  Turns(200);
  EXPECT_NE(layers->m_shake.cycles, cycles) << "and steps again";
  app_->ExitInstance();
}

// ---------------------------------------------------------------------------
// The left release.

TEST_F(PelimAppTest, ALeftReleaseOutsideTheClientAreaNeitherContinuesNorEndsAnAreaWait) {
  CMainWnd& w = StartGame("areas", [this] { return W().clickAreas() && W().clickAreas()->m_areaWaitMode != 0; });
  engine::CClickAreas& areas = *w.clickAreas();
  struct Case {
    const char* what;
    plat::Point point;
    bool ends;
  } cases[] = {
      {"right of the client area", {700, 100}, false},
      {"below it", {100, 500}, false},
      {"on area 0 inside", {140, 125}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    areas.m_selectedArea = -1;
    Script()->m_variables->Set(11, 99);
    w.OnLButtonUp(0, c.point);
    Turns(5);
    EXPECT_EQ(areas.m_areaWaitMode != 0, !c.ends);
    EXPECT_EQ(Script()->m_variables->Get(11), c.ends ? 1 : 99) << "the wait ends with button 1";
  }
  app_->ExitInstance();
}

TEST_F(PelimAppTest, TheKeysStandInReleaseHoldsTheFullScreenCaptureForTheMessageWindows) {
  // A release counts with the window's own capture (a press on it) and the
  // point in the client area, or with the key's stand-in release wherever
  // the point lies, with or without a press before it.
  struct Case {
    const char* what;
    bool pressed;
    uint8_t key_click;
    plat::Point release;
    bool clicks;
  } cases[] = {
      {"a release off the client area", true, 0, {700, 500}, false},
      {"the key's stand-in release off it", true, 1, {700, 500}, true},
      {"a release on the window", true, 0, {320, 400}, true},
      {"the key's stand-in release without a press", false, 1, {320, 240}, true},
      {"a release off the client area without a press", false, 0, {700, 500}, false},
      {"a release on the window without a press", false, 0, {320, 400}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "ISF");
    CMainWnd& w = StartGame("pages", [this] { return Window(0) && Window(0)->IsInClickWait(); });
    CMessageWindow* win = Window(0);
    ASSERT_NE(win, nullptr);
    if (c.pressed) {
      // The press at the page's click wait takes the capture.
      platform_->input().SetLive(static_cast<uint8_t>(plat::kVkLButton), true);
      w.OnLButtonDown(0, {320, 400});
      platform_->input().SetLive(static_cast<uint8_t>(plat::kVkLButton), false);
      ASSERT_NE(win->m_captured, 0);
    }
    win->m_clickByte = 0;
    w.m_keyClick = c.key_click;
    EXPECT_EQ(ctx_->windows.message_host->HoldsFullScreenCapture(), c.key_click != 0);
    w.OnLButtonUp(0, c.release);
    EXPECT_EQ(win->m_clickByte, c.clicks ? 1 : 0);
    EXPECT_EQ(win->m_captured, 0) << "the capture is released";
    w.m_keyClick = 0;
    app_->ExitInstance();
  }
}

TEST_F(PelimAppTest, ShiftDrivesAutoModeThroughTheSheetTheMenuAndTheActivation) {
  for (const fixtures::ShiftAutoCase& c : fixtures::kShiftAutoCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "ISF");
    StartGame("pages", [this] { return Window(0) && Window(0)->IsInClickWait(); });
    Script()->SetAutoMode(c.auto_before ? 1 : 0);
    fixtures::TakeShiftPath(c, W(), *platform_, [this] {
      RightClick({100, 100});
      Pump();
    });
    EXPECT_EQ(Script()->IsAutoMode(), c.auto_after);
    app_->ExitInstance();
  }
}

TEST_F(PelimAppTest, OpTwoEighteensValueGoesIntoWindowZerosBacklogLine) {
  StartGame("textrules", [this] { return Window(0) && Window(0)->IsInClickWait(); });
  CMessageWindow* win = Window(0);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->m_value, fixtures::kPelimLogSpeaker);
  EXPECT_EQ(win->m_lines[static_cast<size_t>(win->m_writeIndex)].speaker, fixtures::kPelimLogSpeaker);
  EXPECT_EQ(Window(1)->m_value, 0);
  app_->ExitInstance();
}

TEST_F(PelimAppTest, AReleaseDoesNotEndTheChoiceWaitOfOp24) {
  CMainWnd& w = StartGame("choice", [this] { return Waits(kChoiceWait); });
  w.OnLButtonUp(0, {5, 5});
  Turns(20);
  EXPECT_TRUE(Waits(kChoiceWait));
  app_->ExitInstance();
}

// ---------------------------------------------------------------------------
// The CD.

class PelimCdTest : public PelimAppTest {
 protected:
  engine::CCdAudioPlayer& StartCd(const std::string& kind, double seconds = 5.0) {
    fs::create_directories(folder_ / "CDDA");
    EXPECT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / "TRACK02.OGG", 22050, 2, seconds));
    StartGame(kind, [this] { return Waits(kTimerWait) && W().cdAudio() && W().cdAudio()->IsPlaying(); });
    return *W().cdAudio();
  }
};

TEST_F(PelimCdTest, Op145PlaysTrack2ThroughTheFocusAndReplaysItWhenLooping) {
  engine::CCdAudioPlayer& cd = StartCd("cd", 1.0);
  EXPECT_EQ(cd.track(), 2);
  EXPECT_TRUE(cd.loop());
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppDeactivate});
  Pump();
  EXPECT_FALSE(cd.IsPlaying()) << "paused while inactive";
  platform_->queue().Post(plat::Message{plat::MsgKind::kAppActivate});
  plat::Message window_active{plat::MsgKind::kWindowActivate};
  window_active.param = 1;
  platform_->queue().Post(window_active);
  Pump();
  EXPECT_TRUE(cd.IsPlaying()) << "playing again";
  // Past the one-second track's end: the notice replays it.
  platform_->clock().Sleep(1500);
  Turns(50);
  EXPECT_TRUE(cd.IsPlaying());
  EXPECT_EQ(cd.track(), 2);
  app_->ExitInstance();
}

TEST_F(PelimCdTest, Op146FadesTheTrackAndTheFadesEndClosesThePlayer) {
  engine::CCdAudioPlayer& cd = StartCd("cdfade");
  RunUntil([&cd] { return cd.IsFading(); });
  RunUntil([&cd] { return !cd.IsPlaying() && !cd.IsFading(); });
  EXPECT_EQ(cd.deviceId(), 0u) << "closed by 0x510";
  app_->ExitInstance();
}

TEST_F(PelimCdTest, TheSettingsPageWithMusicOffClosesTheCd) {
  engine::CCdAudioPlayer& cd = StartCd("cd");
  W().uiHost()->automation().On(Modal::Kind::kSheet, engine::CVNQPropertySheetSystem::kSheetId, [](Driver& d) {
    d.Click(engine::CSystemSettingsPage::kIdMusic);
    d.Click(plat::ui::kIdOk);
  });
  W().ShowSettingsSheet(0);
  EXPECT_FALSE(cd.IsPlaying());
  EXPECT_EQ(cd.deviceId(), 0u);
  app_->ExitInstance();
}

// ---------------------------------------------------------------------------
// The option page.

int32_t IdOf(const engine::CScenarioOptionPage& p, engine::OptionControlPlan::Role role, int32_t nth = 0) {
  for (const engine::OptionControlPlan& c : p.plan())
    if (c.role == role && nth-- == 0) return c.id;
  return -1;
}

TEST_F(PelimAppTest, TheOptionPageStoresTheSlidersStepsAndLeavesAnUncheckedGroup) {
  using Role = engine::OptionControlPlan::Role;
  using fixtures::kPelimCheckVariable;
  using fixtures::kPelimRadioVariable;
  using fixtures::kPelimSliderVariable;
  StartGame("options", [this] { return Waits(kTimerWait); });
  const fs::path sav = folder_ / "PELIM.SAV";
  const fixtures::Bytes container = fixtures::ContainerFile({});
  ASSERT_TRUE(fixtures::WriteBytes(sav, container));
  struct Case {
    int32_t position;
    int32_t radio;  // -1 none
    int32_t slider_value;
  } cases[] = {{0, -1, 10}, {1, 0, 13}, {2, 1, 16}, {3, -1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    if (c.radio < 0) Script()->m_variables->Set(kPelimRadioVariable, 77);
    RunOptionPage([&](engine::CScenarioOptionPage& page, Driver& d) {
      EXPECT_TRUE(d.SetPos(IdOf(page, Role::kSlider), c.position));
      if (c.radio >= 0) EXPECT_TRUE(d.Click(IdOf(page, Role::kRadio, c.radio)));
    });
    EXPECT_EQ(Script()->m_variables->Get(kPelimSliderVariable), c.slider_value);
    EXPECT_EQ(Script()->m_variables->Get(kPelimRadioVariable), c.radio < 0 ? 77 : c.radio);
    EXPECT_EQ(Script()->m_variables->Get(kPelimCheckVariable), 0);
  }
  EXPECT_EQ(File(sav), container) << "the container keeps no option values";
  app_->ExitInstance();
}

// PELIM's pages are laid out as TRENK2's.
TEST_F(PelimAppTest, AnOptionPagesGroupBoxesAreLaidOutAsTrenk2s) {
  StartGame("options", [this] { return Waits(kTimerWait); });
  fixtures::DefineSixGroups(*Script()->OptionPages());
  bool seen = false;
  RunOptionPage([&](engine::CScenarioOptionPage& page, Driver&) {
    fixtures::ExpectTrenk2GroupBoxes(page);
    seen = true;
  }, plat::ui::kIdCancel);
  EXPECT_TRUE(seen);
  app_->ExitInstance();
}

TEST_F(PelimAppTest, AnOptionPagesSliderWithItsEnableBoxClearIsDisabledAndLooksIt) {
  StartGame("options", [this] { return Waits(kTimerWait); });
  fixtures::DefineSliderWithClearBox(*Script()->OptionPages(), 30, 31);
  fixtures::SliderBoxSeen seen;
  RunOptionPage(
      [&](engine::CScenarioOptionPage& page, Driver& d) {
        seen = fixtures::ProbeSliderAndItsBox(d, page, [this] {
          W().uiHost()->Flush();
          return platform_->window().Frame();
        });
      },
      plat::ui::kIdCancel);
  fixtures::ExpectDisabledWhileTheBoxIsClear(seen);
  app_->ExitInstance();
}

// The read marks from one run to the next, as DORVA's: the text's code 8
// marks its messages, the end writes entry 32 of PELIM's container, and op
// 167 of the next run gives bit 0 for exactly those.
TEST_F(PelimAppTest, MessagesTheTextMarkedReadAsReadInTheNextRun) {
  fixtures::CheckReadMarksAcrossRuns({
      [this](bool first) {
        if (first && !fixtures::WritePelimGame("marks", folder_)) return false;
        return Start() == 1 && RunUntil([this] { return Waits(kTimerWait); });
      },
      [this](uint16_t v) { return Script()->m_variables->Get(v); },
      [this] {
        W().OnClose();
        app_->ExitInstance();
        app_.reset();
      },
      folder_ / "PELIM.SAV",
  });
}

// The menu's save opens DORVA's sheet over PELIM's own container: slot 2
// saved from its first save page (the sheet stays on it, Cancel closes it).
TEST_F(PelimAppTest, TheMenusSaveOpensTheSheetOverPelimsContainer) {
  StartGame("options", [this] { return Waits(kTimerWait); });
  W().m_menuEnables[engine::kMenuEnableSave] = 1;
  std::string tabs;
  Automation().On(Modal::Kind::kSheet, sorbe::CVNQPSData::kSheetId, [&](Driver& d) {
    auto& sheet = static_cast<sorbe::CVNQPSData&>(*d.dialog());
    for (int32_t i = 0; i < sheet.GetPageCount(); ++i) tabs += sheet.GetTabControl()->TabText(i) == "   Save   " ? "S" : "L";
    d.Click(engine::CPPSaveLoadImg::kIdFirstSlot + 2);
    d.Click(plat::ui::kIdOk);
    d.Click(plat::ui::kIdCancel);
  });
  W().OnCommand(engine::kCmdSave);
  EXPECT_EQ(tabs, "SSS");
  const auto c = fixtures::ReadContainer(File(folder_ / "PELIM.SAV"));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->blocks.count(2), 1u) << "slot 2 saved";
  app_->ExitInstance();
}

}  // namespace
}  // namespace pelim::testing
