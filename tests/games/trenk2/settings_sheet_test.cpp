// TRENK2's settings sheet on the headless runner, over the real window,
// script, sound system, MIDI and CD players and mixer, driven by control id:
// the music switched off and on again by its kind (CD, stream, MIDI), the
// music slider on lines 1 and 2 and channel 33, Cancel putting the volumes
// back, and the text speed from its slider; the effects and the voice
// switched off and on; the effect slider on the silent effect channels only;
// Cancel with its pending byte set; an option page's radio rule, its six
// group boxes, its slider with the enable box clear and its apply table
// under TRENK2's layout. The popup menu's Properties opens the sheet,
// display group 3 put aside while the menu is up.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/slider_box_probe.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/trenk2_game_writer.h"
#include "fixtures/wave_writer.h"
#include "sound/read_stream.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/settings_page.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "games/trenk2/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "platform/ui/automation.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_host.h"
#include "screens/option_pages.h"
#include "screens/popup_menu.h"
#include "screens/scenario_option_page.h"
#include "screens/system_property_sheet.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace trenk2::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CSystemSettingsPage;
using Sheet = engine::CVNQPropertySheetSystem;

// Frames per second of the WAVE and OGG files written for the tests.
constexpr uint32_t kRate = 22050;
// Op 112 takes a name, and the file found under it decides the player: BGM01 is a WAVE, SONG05 a
// MIDI file. Op 145 takes the CD track first.
constexpr uint8_t kOpLoadMusic = 112, kOpPlayCd = 145, kOpStartTimer = 241, kOpWaitTimer = 242;
// Long enough that the script is still waiting while a test opens its sheets. RunScenario also
// knows the closing wait by it.
constexpr int32_t kLongWait = 1000000;

fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  // Two samples for a frame, left and right: 5000 ms give 22050 x 5000 / 1000 x 2 = 220500
  // samples. The product is taken before the division, so lengths that are not whole seconds stay
  // exact.
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// A test first calls RunScenario, which builds a fresh platform and application and runs the
// script up to its long wait. It then changes settings or option pages, and RunSheet opens the
// sheet, acts on it and closes it. Checks made inside the callback see the values while the sheet
// is up, those after it what OK or Cancel left.
class Trenk2SettingsSheetTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 public:
  Trenk2SettingsSheetTest() : HeadlessAppFixture("vn_trenk2_settings_", "TRENK2.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder_));
    // The setup file is kept in memory so that RunScenario can write it anew, and a test with
    // several runs starts from the same contents.
    std::ifstream in(folder_ / "TRENK2.SUF", std::ios::binary);
    setup_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The options have to be set before RunScenario calls NewPlatform.
    options_.audio_capture = true;
    // One piece of music for each kind of player: a WAVE to stream, a MIDI song and a CD track as
    // an OGG file. The names match what the scenarios ask for.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.WAV", Tone(5000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG05.MID", fixtures::SongWithoutTempo(60).Bytes()}}));
    fs::create_directories(folder_ / "CDDA");
    ASSERT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / "TRACK03.OGG", kRate, 2, 5.0));
  }

  // START: `w`, then a long timer wait; run until that wait.
  bool RunScenario(ScenarioWriter w) {
    // The writer is a copy, so the wait is added to this run only. Without it the script would end
    // and the music tests would have no running script to look at.
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}) ||
        !fixtures::WriteBytes(folder_ / "TRENK2.SUF", fixtures::Bytes(setup_.begin(), setup_.end())))
      return false;
    // The application is built on *ctx_, so the platform has to be made first, after the files are
    // in the folder.
    NewPlatform(MakeProfile("TRENK2"));
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    // Set after InitInstance, so that its own start values do not replace them, and before the
    // loop below, so that the scenario's music op already finds the music on.
    ctx_->settings.m_musicOn = ctx_->settings.m_musicControlsEnabled = 1;
    ctx_->settings.m_speedAdjustable = 1;
    ctx_->settings.m_musicVolume = 100;
    // The wait state alone does not tell this wait from a shorter one by the same op, so its end
    // time has to be past the half of kLongWait as well.
    return LoopUntil([this] { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; });
  }
  // Not checked for null, so it may be used only after RunScenario has returned true. Script does
  // check and can be asked earlier.
  CMainWnd& Window() { return *app_->trenk2Window(); }
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->trenk2Window() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  engine::CSoundManager& Manager() { return *dynamic_cast<engine::CSoundManager*>(Window().sound()); }
  // The settings sheet opened by command 32775 (or op 230's host call),
  // `drive` acting on its first page, then OK (or Cancel).
  int32_t RunSheet(const std::function<void(Driver&)>& drive, bool ok = true, bool by_op = false) {
    // The handler has to be in place before the sheet opens, because the opening call comes back
    // only when the sheet has ended. The closing click follows `drive`, so `drive` still sees the
    // sheet up.
    Window().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, [&](Driver& d) {
      page_ = dynamic_cast<Page*>(static_cast<Sheet&>(*d.dialog()).systemPage());
      drive(d);
      d.Click(ok ? plat::ui::kIdOk : plat::ui::kIdCancel);
    });
    // This way the result is the host call's own. The menu command has none, so that way 1 is
    // returned.
    if (by_op) return Window().OpenOptionsSheet() ? 1 : 0;
    Window().OnCommand(32775);
    return 1;
  }

  engine::OptionPageSet& Options() { return *Script()->OptionPages(); }
  // Option page 0 anew with group 0 empty.
  void NewOptionPage() {
    Options().DefinePage(0, "Option");
    Options().DefineGroup(0, 0, "Group");
  }
  // The ids of the controls of `role` on option page 0, in order.
  std::vector<int32_t> Ids(engine::OptionControlPlan::Role role) {
    std::vector<int32_t> out;
    // The ids come from the same page plan the sheet's controls follow, so the items must be
    // defined before this is called. A change to the page afterwards can make the ids stale.
    for (const engine::OptionControlPlan& p : engine::PlanOptionPage(*Options().Page(0), Options()))
      if (p.role == role) out.push_back(p.id);
    return out;
  }
  static bool Checked(Driver& d, int32_t id) {
    // An id that is not on the page, or not a button, counts as unchecked instead of failing.
    auto* b = dynamic_cast<plat::ui::ButtonControl*>(d.control(id));
    return b && b->IsChecked();
  }

  std::string setup_;
  // Set while a sheet is up and afterwards only compared with null: it tells that the first page
  // was TRENK2's own. The page itself has gone with its sheet.
  Page* page_ = nullptr;
};

TEST_F(Trenk2SettingsSheetTest, MusicOffStopsItsPlayerAndOnAgainPlaysItByItsKind) {
  // A row pairs the op that starts the music with a question to the player that should carry it,
  // so the same steps serve all three kinds.
  struct Case {
    const char* what;
    std::function<void(ScenarioWriter&)> music;
    std::function<bool(Trenk2SettingsSheetTest&)> playing;
  } cases[] = {
      {"CD track 3", [](ScenarioWriter& w) { w.Op(kOpPlayCd, Operands().Val(3).U8(1).Val(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Script()->cdAudio()->IsPlaying(); }},
      {"the streamed BGM01", [](ScenarioWriter& w) { w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Manager().IsChannelPlaying(engine::kMusicChannel); }},
      {"the MIDI song SONG05", [](ScenarioWriter& w) { w.Op(kOpLoadMusic, Operands().Name("SONG05").U8(0)); },
       [](Trenk2SettingsSheetTest& t) { return t.Window().midi()->IsPlaying(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioWriter w;
    c.music(w);
    ASSERT_TRUE(RunScenario(w));
    // Checked first, as "off" would otherwise pass for music that had not started.
    ASSERT_TRUE(c.playing(*this));
    // The box starts ticked because RunScenario turned the music on, so one click means off. OK
    // takes it over.
    RunSheet([](Driver& d) { ASSERT_TRUE(d.Click(Page::kIdMusic)); });
    ASSERT_NE(page_, nullptr) << "TRENK2's page first";
    EXPECT_EQ(ctx_->settings.m_musicOn, 0);
    EXPECT_FALSE(c.playing(*this)) << "off";
    // The same click now turns the music on, this time with the sheet opened by the host call.
    RunSheet([](Driver& d) { ASSERT_TRUE(d.Click(Page::kIdMusic)); }, true, true);
    EXPECT_EQ(ctx_->settings.m_musicOn, 1);
    EXPECT_TRUE(c.playing(*this)) << "on again";
    // The application uses the context of this round's platform, so it has to go before the next
    // round makes a new one.
    app_.reset();
  }
}

TEST_F(Trenk2SettingsSheetTest, TheMusicSliderMovesBothLinesAndChannel33AndCancelPutsThemBack) {
  ScenarioWriter w;
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  ASSERT_TRUE(RunScenario(w));
  engine::IMixerVolume& mixer = *Window().mixer();
  uint8_t line1 = 0, line2 = 0, channel = 0;
  RunSheet(
      [&](Driver& d) {
        // The slider's end is 256, one more than a volume byte holds. Cut to a byte without the
        // clamp it would be 0, silence at the loudest setting.
        ASSERT_TRUE(d.SetPos(Page::kIdMusicVolume, 256));
        // Read inside the callback, because the Cancel that follows puts the volumes back to 100.
        line1 = mixer.PeekVolume(1);
        line2 = mixer.PeekVolume(2);
        channel = Manager().ChannelVolume(engine::kMusicChannel);
      },
      false);
  EXPECT_EQ(line1, 255) << "256 clamped to a byte";
  EXPECT_EQ(line2, 255);
  EXPECT_EQ(channel, 255);
  EXPECT_EQ(ctx_->settings.m_musicVolume, 100);
  EXPECT_EQ(mixer.PeekVolume(1), 100) << "Cancel";
  EXPECT_EQ(mixer.PeekVolume(2), 100);
  EXPECT_EQ(Manager().ChannelVolume(engine::kMusicChannel), 100);
}

TEST_F(Trenk2SettingsSheetTest, TheSpeedSliderAtThreeGivesTextSpeedZero) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  // Slider position 3 stands for speed 0, so the number stored is not the position. Starting from
  // 3 makes sure that the 0 below was written by this sheet.
  ctx_->settings.m_messageSpeed = 3;
  RunSheet([](Driver& d) { ASSERT_TRUE(d.SetPos(Page::kIdSpeed, 3)); });
  EXPECT_EQ(ctx_->settings.m_messageSpeed, 0);
}

TEST_F(Trenk2SettingsSheetTest, ThePopupMenusPropertiesOpensTheSheetWithGroupThreeAsideWhileTheMenuIsUp) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  auto* layers = dynamic_cast<CLayerManager*>(Window().layers());
  ASSERT_NE(layers, nullptr);
  struct Case {
    const char* what;
    uint8_t menus_allowed;
    bool opens;
  } cases[] = {{"menus allowed", 1, true}, {"menus not allowed", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, or the second one would still see the page found by the first.
    page_ = nullptr;
    Window().m_rightButtonActive = c.menus_allowed;
    int32_t menus = 0;
    // Neither 0 nor 1, so a menu handler that did not run cannot be taken for a group put aside.
    uint8_t group_while_up = 0xFF;
    plat::Rect menu_at{};
    plat::ui::Automation& a = Window().uiHost()->automation();
    // The handlers refer to variables of one round of this loop, so the old ones are removed
    // before new ones are set.
    a.Clear();
    a.On(Modal::Kind::kMenu, engine::CPopupMenu::kMenuId, [&](Driver& d) {
      ++menus;
      // Asked from inside the handler, the only moment at which the menu is up; by the checks
      // below the group is shown again.
      group_while_up = layers->GroupShown(3);
      menu_at = d.menu()->Bounds();
      ASSERT_TRUE(d.Choose(engine::kCmdProperties));
    });
    // The sheet is opened by the menu's own command here, so it needs a handler of its own. Cancel
    // leaves the settings as they were for the next row.
    a.On(Modal::Kind::kSheet, Sheet::kSheetId, [&](Driver& d) {
      page_ = dynamic_cast<Page*>(static_cast<Sheet&>(*d.dialog()).systemPage());
      d.Click(plat::ui::kIdCancel);
    });
    plat::Message click{plat::MsgKind::kButtonDown, plat::kVkRButton};
    click.x = 100;
    click.y = 120;
    Window().HandleMessage(click);
    // The turns of the loop carry out what the click left waiting. With menus not allowed they
    // give an unwanted menu or sheet time to appear.
    for (int i = 0; i < 20; ++i) app_->RunOnce();
    EXPECT_EQ(menus, c.opens ? 1 : 0);
    EXPECT_EQ(page_ != nullptr, c.opens) << "the sheet by the menu's command";
    // Holds for both rows: with no menu the group has to stay shown, and after one it has to come
    // back.
    EXPECT_EQ(layers->GroupShown(3), 1) << "group 3 back after the menu";
    if (!c.opens) continue;
    EXPECT_EQ(group_while_up, 0) << "group 3 aside while the menu is up";
    EXPECT_EQ(menu_at.left, 100);
    EXPECT_EQ(menu_at.top, 120) << "the menu at the point";
  }
}

TEST_F(Trenk2SettingsSheetTest, EffectsOffPauseTheLoopingOneAndStopTheOthersOnResumesItVoiceOffStopsChannel32) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  engine::CSoundManager& m = Manager();
  const fixtures::Bytes wave = Tone(4000);
  // An ASSERT in here leaves only the lambda, not the test. The stream is made anew for each
  // channel because loading reads it to its end.
  auto play = [&](int32_t ch, uint8_t loop) {
    engine::MemoryReadStream in(wave);
    ASSERT_TRUE(m.LoadChannel(&in, static_cast<uint32_t>(wave.size()), ch, "SE"));
    m.Play(ch, loop, 0);
    ASSERT_TRUE(m.IsChannelPlaying(ch));
  };
  constexpr int32_t kLooping = 3, kOnce = 4, kVoice = 32;
  // Both kinds are turned on before the sounds start, so a click on either box in the sheet means
  // off.
  ctx_->settings.m_effectsOn = ctx_->settings.m_voiceOn = 1;
  play(kLooping, 1);
  play(kOnce, 0);
  play(kVoice, 0);
  // The two boxes are applied by one OK. Effects off treats the channels by their loop flag, so 3
  // and 4 are both silent now but in different states.
  RunSheet([](Driver& d) {
    ASSERT_TRUE(d.Click(Page::kIdEffects));
    ASSERT_TRUE(d.Click(Page::kIdVoice));
  });
  EXPECT_EQ(ctx_->settings.m_effectsOn, 0);
  EXPECT_EQ(ctx_->settings.m_voiceOn, 0);
  EXPECT_FALSE(m.IsChannelPlaying(kLooping));
  EXPECT_FALSE(m.IsChannelPlaying(kOnce));
  EXPECT_FALSE(m.IsChannelPlaying(kVoice)) << "voice off stops channel 32";
  // Only the effects are turned on again. A paused channel goes on, while a stopped one has
  // nothing to resume, and the checks below tell the two apart.
  RunSheet([](Driver& d) { ASSERT_TRUE(d.Click(Page::kIdEffects)); });
  EXPECT_EQ(ctx_->settings.m_effectsOn, 1);
  EXPECT_TRUE(m.IsChannelPlaying(kLooping)) << "the looping effect was paused and goes on";
  EXPECT_FALSE(m.IsChannelPlaying(kOnce)) << "the one-shot was stopped";
}

TEST_F(Trenk2SettingsSheetTest, CancelAfterDraggingPutsBackTheEffectAndVoiceVolumes) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  engine::CSoundManager& m = Manager();
  const fixtures::Bytes wave = Tone(4000);
  engine::MemoryReadStream in(wave);
  // The voice is loaded and playing, so the test covers a volume put back on a sounding channel.
  // Channel 7 has nothing loaded and stands for the idle ones.
  ASSERT_TRUE(m.LoadChannel(&in, static_cast<uint32_t>(wave.size()), engine::kVoiceChannel, "VOICE"));
  m.Play(engine::kVoiceChannel, 0, 0);
  ctx_->settings.m_effectsOn = ctx_->settings.m_voiceOn = 1;
  // Two different start values, so that a volume put back from the wrong setting shows.
  ctx_->settings.m_effectVolume = 90;
  ctx_->settings.m_voiceVolume = 80;
  constexpr int32_t kIdleEffect = 7, kTestChannel = 34;
  uint8_t effect_while = 0, test_while = 0, voice_while = 0;
  RunSheet(
      [&](Driver& d) {
        ASSERT_TRUE(d.SetPos(Page::kIdEffectVolume, 200));
        ASSERT_TRUE(d.SetPos(Page::kIdVoiceVolume, 210));
        // The effect slider reaches the idle effect and test channels while it is moved, before
        // OK. The voice channel follows its own slider even though it is playing, unlike an effect
        // that plays.
        effect_while = m.ChannelVolume(kIdleEffect);
        test_while = m.ChannelVolume(kTestChannel);
        voice_while = m.ChannelVolume(engine::kVoiceChannel);
      },
      false);
  EXPECT_EQ(effect_while, 200);
  EXPECT_EQ(test_while, 200);
  EXPECT_EQ(voice_while, 210);
  EXPECT_EQ(m.ChannelVolume(kIdleEffect), 90) << "Cancel";
  EXPECT_EQ(m.ChannelVolume(engine::kVoiceChannel), 80) << "channel 32 plays: its volume back";
  // The sliders changed the channels directly but not the settings, so Cancel still has the old
  // values to go back to.
  EXPECT_EQ(ctx_->settings.m_effectVolume, 90);
  EXPECT_EQ(ctx_->settings.m_voiceVolume, 80);
}

// The effect slider: the silent channels and the test channel take the new
// volume, a playing effect keeps its own, looping or not.
TEST_F(Trenk2SettingsSheetTest, TheEffectSliderSetsTheSilentEffectChannelsAndLeavesThePlayingOnes) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  engine::CSoundManager& m = Manager();
  const fixtures::Bytes wave = Tone(4000);
  constexpr int32_t kLooping = 3, kOnce = 5, kStopped = 4, kTestChannel = 34;
  for (int32_t ch : {kLooping, kOnce, kStopped}) {
    engine::MemoryReadStream in(wave);
    ASSERT_TRUE(m.LoadChannel(&in, static_cast<uint32_t>(wave.size()), ch, "SE"));
    // All three channels start at 120, so what differs afterwards comes from their state: two are
    // played below, channel 4 is only loaded.
    m.SetChannelVolume(ch, 120);
  }
  m.Play(kLooping, 1, 0);
  m.Play(kOnce, 0, 0);
  ctx_->settings.m_effectsOn = 1;
  ctx_->settings.m_effectVolume = 120;
  struct Seen {
    uint8_t looping, once, stopped, test;
  } seen{};
  RunSheet([&](Driver& d) {
    ASSERT_TRUE(d.SetPos(Page::kIdEffectVolume, 40));
    // Taken while the sheet is open, so these are the slider's direct effect and not something OK
    // did.
    seen = {m.ChannelVolume(kLooping), m.ChannelVolume(kOnce), m.ChannelVolume(kStopped),
            m.ChannelVolume(kTestChannel)};
  });
  // If the loop had ended by itself, its unchanged 120 would say nothing about a playing channel.
  ASSERT_TRUE(m.IsChannelPlaying(kLooping));
  EXPECT_EQ(seen.looping, 120) << "the playing looping effect keeps its volume";
  EXPECT_EQ(seen.once, 120) << "the playing one-shot keeps its volume";
  EXPECT_EQ(seen.stopped, 40) << "the loaded, stopped channel takes the slider's";
  EXPECT_EQ(seen.test, 40) << "channel 34";
  EXPECT_EQ(ctx_->settings.m_effectVolume, 40);
}

TEST_F(Trenk2SettingsSheetTest, TheFirstCancelEndsTheSheetAndReverts) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  engine::IMixerVolume& mixer = *Window().mixer();
  bool ended_after_first = false;
  uint8_t line_before = 0, line_after_first = 0;
  // RunSheet clicks its button after the callback, too late for this test: it has to look between
  // the first Cancel and the handler's return. So the handler is written out here.
  Window().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, [&](Driver& d) {
    page_ = dynamic_cast<Page*>(static_cast<Sheet&>(*d.dialog()).systemPage());
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(d.SetPos(Page::kIdMusicVolume, 200));
    line_before = mixer.PeekVolume(1);
    d.Click(plat::ui::kIdCancel);
    // Asked at once after a single click, so a sheet that needed a second Cancel would show here.
    ended_after_first = d.Ended();
    line_after_first = mixer.PeekVolume(1);
  });
  Window().OnCommand(32775);
  EXPECT_EQ(line_before, 200) << "the slider drove the line";
  EXPECT_TRUE(ended_after_first) << "nothing holds Cancel back";
  EXPECT_EQ(line_after_first, 100) << "the first Cancel reverts";
  EXPECT_EQ(mixer.PeekVolume(1), 100);
}

TEST_F(Trenk2SettingsSheetTest, AnOptionPagesRadioRuleUnderTrenk2sLayout) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  constexpr uint16_t kVar = 30;
  // The variable's value picks the radio. If that one is disabled the choice moves on to the next:
  // value 1 with radio 1 disabled ticks 2. After the last it starts over, so value 3 with radio 3
  // disabled ticks 0.
  struct Case {
    int32_t value, disabled, checked;
  } cases[] = {{1, -1, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 0}, {0, -1, 0}, {3, -1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + " disabled " + std::to_string(c.disabled));
    NewOptionPage();
    // Four radios: the fourth on a second row.
    for (int32_t i = 0; i < 4; ++i) Options().AddRadio(0, 0, i, kVar, "R");
    // -1 leaves all four enabled.
    if (c.disabled >= 0) Options().Item(0, 0, c.disabled)->m_enabled = 0;
    Options().SetVariable(kVar, c.value);
    const std::vector<int32_t> radios = Ids(engine::OptionControlPlan::Role::kRadio);
    ASSERT_EQ(radios.size(), 4u);
    std::vector<bool> checked;
    RunSheet(
        [&](Driver& d) {
          // Tab 0 is the system page, so option page 0 is on tab 1.
          ASSERT_TRUE(d.SelectTab(1));
          for (int32_t id : radios) checked.push_back(Checked(d, id));
        },
        false);
    ASSERT_EQ(checked.size(), 4u);
    // All four are compared, so a second ticked radio fails as well as a wrong one.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(checked[static_cast<size_t>(i)], i == c.checked) << i;
  }
}

// Six groups on the page as the sheet builds them: each box from its top
// down by its own group's height, the next 1 unit below.
TEST_F(Trenk2SettingsSheetTest, AnOptionPagesSixGroupBoxesSpanTheirOwnHeights) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  fixtures::DefineSixGroups(Options());
  // The checks are inside the callback, which may not run or may leave early on an ASSERT. Only
  // this flag shows that they were reached.
  bool seen = false;
  RunSheet(
      [&](Driver& d) {
        ASSERT_TRUE(d.SelectTab(1));
        auto* page = dynamic_cast<engine::CScenarioOptionPage*>(static_cast<Sheet&>(*d.dialog()).optionPage(0));
        ASSERT_NE(page, nullptr);
        fixtures::ExpectTrenk2GroupBoxes(*page);
        seen = true;
      },
      false);
  EXPECT_TRUE(seen);
}

// The slider of an enable box that is clear: built disabled, it takes no
// drag, click or key and is drawn greyed; ticking the box enables it.
TEST_F(Trenk2SettingsSheetTest, AnOptionPagesSliderWithItsBoxClearIsDisabledAndLooksIt) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  // Variable 30 takes the slider's value and 31 the state of its enable box.
  fixtures::DefineSliderWithClearBox(Options(), 30, 31);
  fixtures::SliderBoxSeen seen;
  RunSheet(
      [&](Driver& d) {
        ASSERT_TRUE(d.SelectTab(1));
        auto* page = dynamic_cast<engine::CScenarioOptionPage*>(static_cast<Sheet&>(*d.dialog()).optionPage(0));
        ASSERT_NE(page, nullptr);
        seen = fixtures::ProbeSliderAndItsBox(d, *page, [this] {
          // The window has to be drawn before its frame is read, or the probe would compare the
          // picture from before its last action.
          Window().uiHost()->Flush();
          return platform_->window().Frame();
        });
      },
      false);
  fixtures::ExpectDisabledWhileTheBoxIsClear(seen);
}

TEST_F(Trenk2SettingsSheetTest, AnOptionPagesApplyAsATableAndTheLoadGivesTheVariablesBack) {
  ASSERT_TRUE(RunScenario(ScenarioWriter()));
  using Role = engine::OptionControlPlan::Role;
  constexpr uint16_t kVar = 30, kCheckVar = 31, kRadioVar = 32;
  const int32_t slot0 = engine::OptionPageSet::ValueIndex(0, 0, 0);
  // The value is the position's share of the range, 100 x 1 / 4 = 25. With 0..3 in 4 steps
  // position 2 is 1.5 and becomes 2, so a half is rounded up. With 0 steps position 1 already
  // gives the maximum, with no division by zero.
  struct Case {
    int16_t minimum, maximum;
    uint16_t positions;
    int32_t position, value;
  } cases[] = {{0, 100, 4, 0, 0},  {0, 100, 4, 1, 25}, {0, 100, 4, 2, 50}, {0, 100, 4, 3, 75},
               {0, 100, 4, 4, 100}, {0, 100, 0, 1, 100}, {0, 100, 0, 0, 0},  {0, 3, 4, 2, 2},
               {0, 3, 4, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " N " + std::to_string(c.positions) +
                 " at " + std::to_string(c.position));
    // Each row starts from an empty group, so the page has just the one slider that the id list
    // expects.
    NewOptionPage();
    auto slider = std::make_unique<engine::COptionSliderDef>("S", 0);
    slider->m_variable = kVar;
    slider->m_minimum = c.minimum;
    slider->m_maximum = c.maximum;
    slider->m_positions = c.positions;
    slider->m_pageSize = 1;
    Options().AddSlider(0, 0, 0, std::move(slider));
    const std::vector<int32_t> ids = Ids(Role::kSlider);
    ASSERT_EQ(ids.size(), 1u);
    RunSheet([&](Driver& d) {
      ASSERT_TRUE(d.SelectTab(1));
      ASSERT_TRUE(d.SetPos(ids[0], c.position));
    });
    // OK writes the result twice: to the script's variable and to the header's option value, from
    // which a later load restores it.
    EXPECT_EQ(Options().Variable(kVar), c.value);
    EXPECT_EQ(Options().HeaderValue(slot0), c.value);
  }
  // A slider with its enable box and two radios: the box's state in the
  // high half of the slider's option value, -1 for the radio not chosen.
  fixtures::DefineSliderWithClearBox(Options(), kVar, kCheckVar);
  Options().AddRadio(0, 0, 1, kRadioVar, "A");
  Options().AddRadio(0, 0, 2, kRadioVar, "B");
  // Radio A is item 1 and so starts ticked. The click on B below has to take the choice away from
  // it.
  Options().SetVariable(kRadioVar, 1);
  const int32_t slider_id = Ids(Role::kSlider).at(0), box = Ids(Role::kSliderCheck).at(0);
  const std::vector<int32_t> radios = Ids(Role::kRadio);
  ASSERT_EQ(radios.size(), 2u);
  RunSheet([&](Driver& d) {
    ASSERT_TRUE(d.SelectTab(1));
    // The box comes first, because the slider is disabled while it is clear and would not take the
    // new position.
    ASSERT_TRUE(d.Click(box));
    ASSERT_TRUE(d.SetPos(slider_id, 3));
    ASSERT_TRUE(d.Click(radios[1]));
  });
  // Position 3 of 4 gives 75, and the ticked box adds 65536: 65611 in one option value.
  EXPECT_EQ(Options().HeaderValue(slot0), 75 + 65536);
  EXPECT_EQ(Options().HeaderValue(slot0 + 1), -1) << "the radio not chosen";
  EXPECT_EQ(Options().HeaderValue(slot0 + 2), 2);
  // All three are zeroed so that the values below can only come from the header, split again by
  // item: 65611 into 75 and 1, the radio's 2 into its variable, the -1 skipped.
  for (uint16_t v : {kVar, kCheckVar, kRadioVar}) Options().SetVariable(v, 0);
  Script()->ApplyOptionValuesToVariables();
  EXPECT_EQ(Options().Variable(kVar), 75);
  EXPECT_EQ(Options().Variable(kCheckVar), 1);
  EXPECT_EQ(Options().Variable(kRadioVar), 2);
}

}  // namespace
}  // namespace trenk2::testing
