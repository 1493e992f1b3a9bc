// SORBE's settings sheet on the headless runner, over the real frame,
// script and sound system and driven by control id: the system page's
// sliders act at once, OK stores the settings and switches the effects and
// the music, Cancel restores what was in force; the enabling rules by the
// music kind; the effect test's sample; the option pages' OK writes the
// bound variables only; ops 225-228 over the option model; command 32775
// and op 230 open the same sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "app/system_sheets.h"
#include "engine/engine_context.h"
#include "engine/option_page_model.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/bytes.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/sorbe_game_writer.h"
#include "fixtures/wave_writer.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/screens/system_settings_page.h"
#include "games/sorbe/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "screens/scenario_option_page.h"
#include "screens/system_property_sheet.h"
#include "script/variable_set.h"
#include "sound/sound_manager.h"

namespace sorbe::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CSystemSettingsPage;
using Sheet = engine::CVNQPropertySheetSystem;

// Samples per second of each channel in the test sounds; Tone turns milliseconds into a sample
// count with it.
constexpr uint32_t kRate = 22050;
constexpr uint8_t kOpLoadEffect = 116, kOpPlayEffect = 117, kOpPlayMusic = 112, kOpStartTimer = 241,
                  kOpWaitTimer = 242, kOpSetVariable = 65, kOpDefinePage = 224;
// Run's closing wait uses this value and recognises it by its size, so a scenario that waits
// itself must stay well below half of it.
constexpr int32_t kLongWait = 1000000;
constexpr uint32_t kCmdProperties = 32775;

// Stereo tone of one constant level, two values per frame. The frame count is truncated before it
// is doubled, so the vector holds whole frames: 200 ms gives 22050 * 200 / 1000 = 4410 frames,
// 8820 values.
fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// A sequencer that cannot play.
class CDeadSequencer final : public engine::IMidiPlayer {
 public:
  bool IsPlaying() override { return false; }
  void Stop() override {}
  // The answer that the MIDI row of the music controls test depends on: with this player the check
  // and the slider are expected to be disabled.
  bool IsDeviceAvailable() const override { return false; }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t) override {}
  bool IsFading() override { return false; }
};

// Writes a game folder, starts the real application over it and drives the settings sheet through
// handlers that run while the sheet is modal. A test first calls Run or RunPlaying, registers a
// handler with When, then opens the sheet. W, M and the sheet helpers need an application that is
// already running.
class SorbeSettingsSheetTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 protected:
  SorbeSettingsSheetTest() : HeadlessAppFixture("vn_sorbe_settings_", "SORBE.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteSorbeGame("wait", folder_));
    options_.audio_capture = true;
    // The folder holds M07.OGG while op 112 in RunPlaying asks for M07.WAV, and the content is a
    // PCM wave. The streamed music on channel 33 comes from this file, so the lookup has to get
    // past the differing extension.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVMSC", {{"M07.OGG", Tone(5000)}}));
    WriteEffects(Tone(200));
  }
  // The effect set with "SETEST" as `sample` (none when empty).
  void WriteEffects(const fixtures::Bytes& sample) {
    // The folder is emptied first because the effect test calls this again with other samples;
    // without it, the SETEST.WAV of one row would still be there for the row that wants none.
    fs::remove_all(folder_ / "QVSE");
    std::vector<fixtures::ArchiveItem> files = {{"LOOP.WAV", Tone(5000)}, {"SHOT.WAV", Tone(5000)}};
    if (!sample.empty()) files.push_back({"SETEST.WAV", sample});
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVSE", files));
  }
  // START runs `w`, then waits long; the loop runs until it waits.
  bool Run(ScenarioWriter w, const std::function<void()>& before = {}) {
    // The writer is taken by value, so the closing timer and wait are appended to a copy and the
    // caller's scenario stays as it was.
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build())) return false;
    NewPlatform(engine::ProgramProfile::Sorbe());
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    // The hook runs after the application and its script exist but before the loop below. Settings
    // changed here are in force when that loop reaches the music and effect ops, and a sheet
    // handler has to be registered here when the scenario itself opens the sheet.
    if (before) before();
    // Both conditions are needed: the wait state alone would also match a short wait inside the
    // scenario, while a limit above 500000 belongs to the closing wait of 1000000.
    return LoopUntil([this] { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; });
  }
  // Music streamed on 33, a looping effect on 0 and a one-shot on 1, with
  // every switch on and the volumes at 100.
  bool RunPlaying(ScenarioWriter w = {}) {
    ScenarioWriter all;
    // Each effect is loaded before the op that plays it. The operand 64 starts the sound on
    // channel 0 and 33 the one on channel 1; that 33 is an operand of op 117 and not the music's
    // channel 33. The tones last five seconds so that they are still sounding when a test looks.
    all.Op(kOpPlayMusic, Operands().Name("M07.WAV").U8(0))
        .Op(kOpLoadEffect, Operands().Name("LOOP.WAV").Val(0))
        .Op(kOpPlayEffect, Operands().Val(64))
        .Op(kOpLoadEffect, Operands().Name("SHOT.WAV").Val(1))
        .Op(kOpPlayEffect, Operands().Val(33))
        .Raw(w.Code());
    auto settings = [this] {
      engine::EngineSettings& st = Set();
      st.m_musicOn = st.m_effectsOn = 1;
      st.m_musicControlsEnabled = st.m_effectControlsEnabled = 1;
      st.m_effectTestEnabled = st.m_speedAdjustable = 1;
      st.m_musicVolume = st.m_effectVolume = st.m_voiceVolume = 100;
      st.m_messageSpeed = 2;
    };
    if (!Run(all, settings)) return false;
    // The expectations name the channel that is silent, and the returned value lets the caller's
    // ASSERT_TRUE stop the test before it opens a sheet.
    EXPECT_TRUE(M()->IsChannelPlaying(0));
    EXPECT_TRUE(M()->IsChannelPlaying(1));
    EXPECT_TRUE(M()->IsChannelPlaying(33));
    return M()->IsChannelPlaying(0) && M()->IsChannelPlaying(1) && M()->IsChannelPlaying(33);
  }
  // Dereferences the cast directly, so it may be used only while an application with a CMainWnd
  // exists. Script below returns null instead, because Run has to ask before it knows that the
  // start succeeded.
  CMainWnd& W() { return *dynamic_cast<CMainWnd*>(app_->mainWindow()); }
  CScriptContext* Script() {
    auto* w = app_ ? dynamic_cast<CMainWnd*>(app_->mainWindow()) : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  engine::CSoundManager* M() { return dynamic_cast<engine::CSoundManager*>(W().sound()); }
  engine::EngineSettings& Set() { return ctx_->settings; }
  // Registers what to do when the settings sheet opens. The handler runs inside the modal call, so
  // locals captured by reference are filled by the time that call returns. An ASSERT that fails in
  // a handler leaves the handler and not the test.
  void When(std::function<void(Driver&)> h) {
    W().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, std::move(h));
  }
  // Handlers still waiting for their sheet; zero after a run shows that the sheet really opened
  // and used its handler.
  size_t Pending() { return W().uiHost()->automation().pending(); }
  // The cast is unchecked and relies on When, which registers for the settings sheet's id alone.
  static Sheet& SheetOf(Driver& d) { return static_cast<Sheet&>(*d.dialog()); }
  static Page& PageOf(Driver& d) { return static_cast<Page&>(*SheetOf(d).systemPage()); }
  // SORBE's page in a sheet over objects the test may change, run modally.
  int32_t RunPage(const std::function<void(engine::SheetObjects&)>& change) {
    engine::SheetObjects base = engine::CSystemSheets(W()).Objects();
    change(base);
    Sheet sheet(base, [](const engine::SheetObjects& o) {
      SettingsPageObjects so;
      so.base = o;
      return std::make_unique<Page>(so);
    });
    return W().RunModalDialog(sheet);
  }

};

TEST_F(SorbeSettingsSheetTest, TheMusicSliderActsAtOnceAndOkStoresTheSettingsAndTheTypingDelay) {
  ASSERT_TRUE(RunPlaying());
  // Overrides the speed 2 set by RunPlaying. Zero is an end of the range, so reading the slider
  // shows which way round it runs.
  Set().m_messageSpeed = 0;
  int32_t live = -1, page_volume = -1, speed_pos = -1, pages = -1;
  std::string caption;
  bool children_enabled = true, voice_test = true;
  When([&](Driver& d) {
    Sheet& sheet = SheetOf(d);
    pages = sheet.GetPageCount();
    caption = sheet.caption();
    speed_pos = d.dialog()->TrackBar(Page::kIdSpeed)->pos();
    voice_test = d.control(Page::kIdVoiceTest) != nullptr;
    // Has to be read inside the handler: after the sheet closes the children are enabled again, as
    // the check on the same child below confirms.
    children_enabled = W().child(0)->IsEnabled();
    // Goes to position 256 to test the upper end: the page's volume and the playing channel must
    // both show 255 and not 256.
    ASSERT_TRUE(d.SetPos(Page::kIdMusicVolume, 256));
    page_volume = PageOf(d).m_musicVolume;
    live = M()->ChannelVolume(33);
    // The speed slider runs backwards over four positions, so speed is 3 minus position: speed 0
    // was shown at 3, and position 1 is stored as speed 2.
    ASSERT_TRUE(d.SetPos(Page::kIdSpeed, 1));
    ASSERT_TRUE(d.SetPos(Page::kIdEffectVolume, 40));
    d.Click(plat::ui::kIdOk);
  });
  EXPECT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(pages, 1) << "no option page defined";
  EXPECT_EQ(caption, Sjis("プロパティ"));
  EXPECT_EQ(speed_pos, 3) << "text speed 0 is the right end";
  EXPECT_FALSE(voice_test) << "dialog 108 has no voice";
  EXPECT_FALSE(children_enabled) << "the child windows are disabled while the sheet runs";
  EXPECT_TRUE(W().child(0)->IsEnabled());
  EXPECT_EQ(page_volume, 255);
  EXPECT_EQ(live, 255) << "heard while the slider moves";
  EXPECT_EQ(Set().m_musicVolume, 255);
  EXPECT_EQ(Set().m_effectVolume, 40);
  EXPECT_EQ(Set().m_messageSpeed, 2);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(W().child(i)->TypingDelay(), 2) << "text popup " << i;
  // Channel 0 carries the looping effect, so the stored effect volume 40 has to be audible there
  // as well as kept in the settings.
  EXPECT_EQ(M()->ChannelVolume(0), 40);
}

TEST_F(SorbeSettingsSheetTest, CancelAfterTheEffectSliderPutsTheSettingsVolumeBackOnEveryEffectChannel) {
  ASSERT_TRUE(RunPlaying());
  int32_t live0 = -1, live1 = -1, live34 = -1;
  When([&](Driver& d) {
    ASSERT_TRUE(d.SetPos(Page::kIdEffectVolume, 30));
    // Read before Cancel, while the slider's value is in force; after the sheet closes these
    // channels are back at 100.
    live0 = M()->ChannelVolume(0);
    live1 = M()->ChannelVolume(1);
    live34 = M()->ChannelVolume(34);
    d.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(W().ShowSettingsSheet(), plat::ui::kIdCancel);
  EXPECT_EQ(live0, 30);
  EXPECT_EQ(live1, 30);
  EXPECT_EQ(live34, 30);
  // Channel 34 is given back with the page.
  for (int32_t ch : {0, 1}) EXPECT_EQ(M()->ChannelVolume(ch), 100) << "channel " << ch;
  EXPECT_EQ(Set().m_effectVolume, 100);
  EXPECT_TRUE(M()->IsChannelPlaying(0));
  EXPECT_TRUE(M()->IsChannelPlaying(1));
}

TEST_F(SorbeSettingsSheetTest, OkWithEffectsOffPausesTheLoopAndStopsTheShotAndOnAgainResumesTheLoop) {
  ASSERT_TRUE(RunPlaying());
  When([&](Driver& d) {
    // A click toggles the check. Effects were switched on by RunPlaying, so this one turns them
    // off, and the same click in the second sheet turns them on.
    ASSERT_TRUE(d.Click(Page::kIdEffects));
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Set().m_effectsOn, 0u);
  EXPECT_FALSE(M()->IsChannelPlaying(0));
  EXPECT_FALSE(M()->IsChannelPlaying(1));
  // Both script states are 0 while effects are off, so the state alone does not tell the paused
  // loop from the stopped shot. The difference shows when effects return: channel 0 goes to 2 and
  // plays, channel 1 stays silent.
  EXPECT_EQ(Script()->GetChannelState(0), 0);
  EXPECT_EQ(Script()->GetChannelState(1), 0);
  When([&](Driver& d) {
    ASSERT_TRUE(d.Click(Page::kIdEffects));
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Set().m_effectsOn, 1u);
  EXPECT_TRUE(M()->IsChannelPlaying(0)) << "the loop resumes";
  EXPECT_EQ(Script()->GetChannelState(0), 2);
  EXPECT_FALSE(M()->IsChannelPlaying(1)) << "the one-shot stays stopped";
}

TEST_F(SorbeSettingsSheetTest, OkWithMusicOffStopsTheStreamAndOnAgainPlaysIt) {
  ASSERT_TRUE(RunPlaying());
  When([&](Driver& d) {
    ASSERT_TRUE(d.Click(Page::kIdMusic));
    // Checked before OK: the volume slider follows the check box at once, not when the settings
    // are stored.
    EXPECT_FALSE(d.control(Page::kIdMusicVolume)->IsEnabled());
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Set().m_musicOn, 0u);
  EXPECT_FALSE(M()->IsChannelPlaying(33));
  When([&](Driver& d) {
    ASSERT_TRUE(d.Click(Page::kIdMusic));
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Set().m_musicOn, 1u);
  EXPECT_TRUE(M()->IsChannelPlaying(33));
}

TEST_F(SorbeSettingsSheetTest, CancelAfterTheMusicCheckWentOffPlaysTheStreamAgain) {
  ASSERT_TRUE(RunPlaying());
  bool stopped = false;
  When([&](Driver& d) {
    ASSERT_TRUE(d.Click(Page::kIdMusic));
    // Sampled between the click and Cancel, because Cancel starts the stream again and would hide
    // that it had stopped.
    stopped = !M()->IsChannelPlaying(33);
    d.Click(plat::ui::kIdCancel);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdCancel);
  EXPECT_TRUE(stopped) << "the check acts at once";
  EXPECT_EQ(Set().m_musicOn, 1u);
  EXPECT_TRUE(M()->IsChannelPlaying(33)) << "the script's music is opened again by its name";
  EXPECT_EQ(M()->ChannelVolume(33), 100);
}

TEST_F(SorbeSettingsSheetTest, TheMusicControlsFollowTheKindAndItsDevice) {
  ASSERT_TRUE(RunPlaying());
  // Declared outside the loop since the sheet objects hold only a pointer to it; it must live
  // until RunPage returns.
  CDeadSequencer dead;
  struct Case {
    const char* name;
    uint8_t kind;
    bool dead_midi;
    bool check_enabled, checked, slider_enabled;
  } cases[] = {
      {"streamed with the sound manager", 2, false, true, true, true},
      {"MIDI on a sequencer that cannot play", 1, true, false, false, false},
      {"no music", 0, false, true, true, true},
      {"an unknown kind", 3, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changes the kind under a stream that goes on playing, so one started game serves the four
    // rows. The rows close with Cancel, which leaves the stored music switch on for the next one.
    // The unknown kind shows why check and enabling are compared separately: its box is checked
    // yet disabled.
    Script()->m_musicKind = c.kind;
    bool check_enabled = false, checked = false, slider_enabled = false;
    When([&](Driver& d) {
      check_enabled = d.control(Page::kIdMusic)->IsEnabled();
      checked = d.dialog()->IsButtonChecked(Page::kIdMusic);
      slider_enabled = d.control(Page::kIdMusicVolume)->IsEnabled();
      d.Click(plat::ui::kIdCancel);
    });
    RunPage([&](engine::SheetObjects& o) {
      if (c.dead_midi) o.midi = &dead;
    });
    EXPECT_EQ(check_enabled, c.check_enabled);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(slider_enabled, c.slider_enabled);
  }
  // Puts back the kind that belongs to the stream started by RunPlaying.
  Script()->m_musicKind = 2;
}

TEST_F(SorbeSettingsSheetTest, TheEffectTestNeedsItsSample) {
  struct Case {
    const char* name;
    fixtures::Bytes sample;
    bool enabled;
    size_t boxes;
  } cases[] = {
      {"a good sample", Tone(200), true, 0},
      {"no sample", {}, false, 0},
      {"a damaged sample", fixtures::BytesOf("RIFF no sound"), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The application was built over the context, so it is dropped first. The sample is then
    // replaced before the next start, and each row gets an application that has seen only its own
    // effect folder.
    app_.reset();
    ctx_.reset();
    platform_.reset();
    WriteEffects(c.sample);
    ASSERT_TRUE(RunPlaying());
    // Starts as the opposite of the expected answer, so a handler that never ran fails the row.
    bool enabled = !c.enabled;
    When([&](Driver& d) {
      enabled = d.control(Page::kIdEffectTest)->IsEnabled();
      if (enabled) {
        d.Click(Page::kIdEffectTest);
        EXPECT_TRUE(M()->IsChannelPlaying(34));
      }
      d.Click(plat::ui::kIdCancel);
    });
    W().ShowSettingsSheet();
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_FALSE(M()->IsChannelPlaying(34));
    // A missing sample disables the button silently, while one that cannot be read also reports a
    // single message box.
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes) EXPECT_EQ(boxes[0], Sjis("効果音ファイルの読み込みに失敗しました。"));
  }
}

// --- The option pages and their commands ------------------------------------------------

constexpr uint8_t kOpGroup = 225, kOpRadio = 226, kOpCheck = 227, kOpSlider = 228, kOpOptions = 230;

// Page 0 "Sound": group 0 a slider 0-100 in 3 steps on variable 20 (third
// value 50), group 1 two radios on variables 10 and 11; page 2 without
// groups.
ScenarioWriter OptionScript() {
  // The slider's step count 3 gives four positions, 0 to 3. Its last two operands are the variable
  // of its own check box, unused here, and variable 20, which receives the value.
  ScenarioWriter w;
  w.Op(kOpDefinePage, Operands().U8(0).Name("Sound"))
      .Op(kOpGroup, Operands().U8(0).U8(0).Text("Volume"))
      .Op(kOpSlider, Operands().U8(0).U8(0).U8(0).U8(0).Text("Vol").Text("L").Text("R").U8(3).Val(0).Val(100).Val(50)
                         .U8(1).U16(0).U16(20))
      .Op(kOpGroup, Operands().U8(0).U8(1).Text("Pick"))
      .Op(kOpRadio, Operands().U8(0).U8(1).U8(0).U16(10).Text("A"))
      .Op(kOpRadio, Operands().U8(0).U8(1).U8(1).U16(11).Text("B"))
      .Op(kOpDefinePage, Operands().U8(2).Name("Empty"));
  return w;
}

// Control ids come from the page's layout plan, so tests find a control by role, group and slot
// instead of a fixed number. The result is -1 when nothing in the plan matches.
int32_t IdOf(engine::CScenarioOptionPage& page, engine::OptionControlPlan::Role role, int32_t group, int32_t slot) {
  for (const engine::OptionControlPlan& p : page.plan())
    if (p.role == role && p.group == group && p.slot == slot) return p.id;
  return -1;
}

TEST_F(SorbeSettingsSheetTest, ASliderFromZeroToHundredInThreeStepsWritesItsFourValues) {
  ASSERT_TRUE(Run(OptionScript()));
  EXPECT_EQ(Script()->m_variables->Get(20), 50) << "the third value";
  using Role = engine::OptionControlPlan::Role;
  // Value at a position is minimum + range * position / steps in whole numbers: position 1 gives
  // 100 / 3 = 33, position 2 gives 200 / 3 = 66, position 3 gives 100.
  const int32_t expected[] = {0, 33, 66, 100};
  for (int32_t pos = 0; pos < 4; ++pos) {
    SCOPED_TRACE(pos);
    // -1 is outside the slider's range, so a page that writes nothing fails even at position 0,
    // where the expected value is 0.
    Script()->SetVariable(20, -1);
    When([&](Driver& d) {
      // Tab 0 is the system page, so option page 0 sits on tab 1. The optionPage call takes the
      // page number and not the tab.
      ASSERT_TRUE(d.SelectTab(1));
      auto* page = dynamic_cast<engine::CScenarioOptionPage*>(SheetOf(d).optionPage(0));
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(d.SetPos(IdOf(*page, Role::kSlider, 0, 0), pos));
      d.Click(plat::ui::kIdOk);
    });
    ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
    EXPECT_EQ(Script()->m_variables->Get(20), expected[pos]);
  }
}

TEST_F(SorbeSettingsSheetTest, TheRadiosShareTheFirstVariableAndNoneCheckedLeavesIt) {
  ASSERT_TRUE(Run(OptionScript()));
  using Role = engine::OptionControlPlan::Role;
  // A checked radio is stored as its slot number, here 0 or 1. The value 5 matches neither, and 7
  // in variable 11 would show if that variable were read or written by mistake.
  Script()->SetVariable(10, 5);
  Script()->SetVariable(11, 7);
  bool none_checked = false;
  When([&](Driver& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = dynamic_cast<engine::CScenarioOptionPage&>(*SheetOf(d).optionPage(0));
    none_checked = !page.IsButtonChecked(IdOf(page, Role::kRadio, 1, 0)) &&
                   !page.IsButtonChecked(IdOf(page, Role::kRadio, 1, 1));
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_TRUE(none_checked);
  EXPECT_EQ(Script()->m_variables->Get(10), 5);
  When([&](Driver& d) {
    ASSERT_TRUE(d.SelectTab(1));
    auto& page = dynamic_cast<engine::CScenarioOptionPage&>(*SheetOf(d).optionPage(0));
    ASSERT_TRUE(d.Click(IdOf(page, Role::kRadio, 1, 1)));
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  EXPECT_EQ(Script()->m_variables->Get(10), 1) << "the second radio writes the first one's variable";
  EXPECT_EQ(Script()->m_variables->Get(11), 7);
}

TEST_F(SorbeSettingsSheetTest, AnEmptyPageWritesNothingAndAnUndefinedPageIsNotInTheSheet) {
  ASSERT_TRUE(Run(OptionScript()));
  std::vector<int32_t> before, after;
  // Variable 20 holds 50, which is not among the slider's values 0, 33, 66 and 100. The comparison
  // would therefore also notice if OK wrote page 0, whose tab is not opened here.
  for (int32_t v = 0; v < 64; ++v) before.push_back(Script()->m_variables->Get(v));
  int32_t pages = 0;
  bool second_is_page_two = false;
  When([&](Driver& d) {
    Sheet& sheet = SheetOf(d);
    pages = sheet.GetPageCount();
    ASSERT_TRUE(d.SelectTab(2));
    // Page 1 is undefined and takes no tab, so the third tab has to be page 2.
    second_is_page_two = sheet.GetActivePage() == sheet.optionPage(2);
    d.Click(plat::ui::kIdOk);
  });
  ASSERT_EQ(W().ShowSettingsSheet(), plat::ui::kIdOk);
  for (int32_t v = 0; v < 64; ++v) after.push_back(Script()->m_variables->Get(v));
  EXPECT_EQ(pages, 3) << "the system page and pages 0 and 2";
  EXPECT_TRUE(second_is_page_two);
  EXPECT_EQ(after, before);
}

TEST_F(SorbeSettingsSheetTest, CommandAndOpcodeOpenTheSameSheet) {
  // The defaults differ from a real sheet's values, so a sheet that never opened cannot equal the
  // expected record.
  struct Seen {
    int32_t pages = -1;
    std::string caption;
    bool sorbe_page = false;
    bool operator==(const Seen&) const = default;
  };
  auto look = [this](Seen& seen) {
    When([&seen](Driver& d) {
      seen.pages = SheetOf(d).GetPageCount();
      seen.caption = SheetOf(d).caption();
      seen.sorbe_page = dynamic_cast<Page*>(SheetOf(d).systemPage()) != nullptr;
      d.Click(plat::ui::kIdCancel);
    });
  };
  Seen by_op;
  ScenarioWriter w = OptionScript();
  // Op 230 opens the sheet while Run's loop is executing the script, which is why the handler goes
  // in through the hook. Variable 30 is set by the op after it and becomes 1 only if the script
  // resumes once the sheet is cancelled.
  w.Op(kOpOptions).Op(kOpSetVariable, Operands().U16(30).Val(1));
  ASSERT_TRUE(Run(w, [&] { look(by_op); }));
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Script()->m_variables->Get(30), 1) << "the script goes on after the sheet";
  Seen by_command;
  look(by_command);
  W().OnCommand(kCmdProperties);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(by_op, (Seen{3, Sjis("プロパティ"), true}));
  EXPECT_EQ(by_command, by_op);
}

TEST_F(SorbeSettingsSheetTest, TheOptionCommandsOverTheModel) {
  const std::string kAuto = Sjis("ｵｰﾄｸﾘｯｸ設定");
  ScenarioWriter w;
  w.Op(kOpDefinePage, Operands().U8(0).Name("P"));
  const char* wordings[] = {"ﾊﾝｽﾞﾌﾘｰ設定", "ハンズフリー設定", "ＴＥ－ＢＵＲＡ設定", "自動送り設定", "自動送りモード", "自動送り"};
  // Six wordings for six groups: the first five are replaced by one common title, while the last,
  // a bare shorter form of two others, must stay as written. This pins the replacement to whole
  // titles.
  for (uint8_t g = 0; g < 6; ++g) w.Op(kOpGroup, Operands().U8(0).U8(g).Text(Sjis(wordings[g])));
  w.Op(kOpRadio, Operands().U8(0).U8(0).U8(0).U16(10).Text("AB CD"))
      .Op(kOpRadio, Operands().U8(0).U8(0).U8(1).U16(11).Text("R2"))
      .Op(kOpCheck, Operands().U8(0).U8(1).U8(0).U16(12).Text("Check me"))
      // A label without its end stops at the instruction's end.
      .Op(kOpCheck, Operands().U8(0).U8(1).U8(1).U16(14).Raw(fixtures::BytesOf("ABC")))
      .Op(kOpRadio, Operands().U8(3).U8(0).U8(0).U16(13).Text("nowhere"))
      .Op(kOpSetVariable, Operands().U16(20).Val(99))
      .Op(kOpSlider, Operands().U8(0).U8(2).U8(0).U8(1).Text("S").Text("Lo").Text("Hi").U8(4).Val(-10).Val(30).Val(7)
                         .U8(2).U16(21).U16(20))
      .Op(kOpSetVariable, Operands().U16(31).Val(1));
  ASSERT_TRUE(Run(w));
  engine::OptionPageSet& pages = *Script()->OptionPages();
  EXPECT_EQ(Script()->m_variables->Get(31), 1) << "every command ends and the script goes on";
  struct Title {
    int32_t group;
    std::string title;
  } titles[] = {{0, kAuto}, {1, kAuto}, {2, kAuto}, {3, kAuto}, {4, kAuto}, {5, Sjis("自動送り")}};
  for (const Title& t : titles) {
    // Group 5 may have been dropped by the layout when the page is full.
    if (const engine::COptionGroupDef* g = pages.Group(0, t.group)) EXPECT_EQ(g->m_title, t.title) << t.group;
  }
  ASSERT_NE(pages.Item(0, 0, 0), nullptr);
  EXPECT_EQ(pages.Item(0, 0, 0)->m_text, "AB") << "the label ends at its space";
  // The cast is unchecked and holds because op 226 made the items of group 0. Existence is
  // asserted before an item's fields are read.
  auto radio = [&](int32_t i) { return static_cast<const engine::COptionRadioDef*>(pages.Item(0, 0, i)); };
  ASSERT_NE(radio(1), nullptr);
  EXPECT_EQ(radio(0)->m_variable, 10);
  EXPECT_EQ(radio(1)->m_variable, 10) << "a group's radios share the first one's variable";
  ASSERT_NE(pages.Item(0, 1, 0), nullptr);
  EXPECT_EQ(pages.Item(0, 1, 0)->m_text, "Check");
  ASSERT_NE(pages.Item(0, 1, 1), nullptr);
  EXPECT_EQ(pages.Item(0, 1, 1)->m_text, "ABC");
  EXPECT_FALSE(pages.HasPage(3)) << "op 226 on an undefined page makes nothing";
  const auto* slider = static_cast<const engine::COptionSliderDef*>(pages.Item(0, 2, 0));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->m_text, "S");
  EXPECT_EQ(slider->m_leftLabel, "Lo");
  EXPECT_EQ(slider->m_rightLabel, "Hi");
  EXPECT_EQ(slider->m_positions, 4);
  EXPECT_EQ(slider->m_minimum, -10);
  EXPECT_EQ(slider->m_maximum, 30);
  EXPECT_EQ(slider->m_pageSize, 2);
  EXPECT_EQ(slider->m_checkVariable, 21);
  EXPECT_EQ(slider->m_hasCheck, 1u);
  // Variable 20 was set to 99 just before op 228, so 7 proves that the op itself writes the start
  // value, even though 7 is not one of the slider's even steps.
  EXPECT_EQ(Script()->m_variables->Get(20), 7) << "the slider's variable holds the third value";
  EXPECT_EQ(pages.HeaderValue(engine::OptionPageSet::ValueIndex(0, 2, 0)), -1) << "SORBE keeps no option values";
}

// Tab goes through a page's controls in the order they were made: from
// the tab row to the first group's check box, then on to the slider; a
// slider's own check box is made after the slider and its labels, so Tab
// reaches it after the slider although it stands to the slider's left.
TEST_F(SorbeSettingsSheetTest, TabFromTheTabRowFollowsTheCreationOrder) {
  using Role = engine::OptionControlPlan::Role;
  struct Case {
    const char* name;
    uint8_t slider_check;
    std::vector<Role> order;
  };
  const Case cases[] = {
      {"a check box, then a slider with a caption", 0, {Role::kCheck, Role::kSlider}},
      {"a check box, then a slider with its own box", 1, {Role::kCheck, Role::kSlider, Role::kSliderCheck}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(kOpDefinePage, Operands().U8(0).Name("Option"))
        .Op(kOpGroup, Operands().U8(0).U8(0).Text("Story"))
        .Op(kOpCheck, Operands().U8(0).U8(0).U8(0).U16(12).Text("Fast"))
        .Op(kOpGroup, Operands().U8(0).U8(1).Text("Wait"))
        .Op(kOpSlider, Operands().U8(0).U8(1).U8(0).U8(c.slider_check).Text("Wait").Text("S").Text("L").U8(4).Val(0)
                           .Val(100).Val(50).U8(1).U16(21).U16(20));
    w.Op(kOpSetVariable, Operands().U16(21).Val(1));
    ASSERT_TRUE(Run(w));
    bool on_tabs = false;
    std::vector<int32_t> seen, expected;
    When([&](Driver& d) {
      ASSERT_TRUE(d.SelectTab(1));
      // Read before the first Tab, because the sequence below counts from the tab row.
      on_tabs = SheetOf(d).Focus() == SheetOf(d).GetTabControl();
      auto& page = dynamic_cast<engine::CScenarioOptionPage&>(*SheetOf(d).optionPage(0));
      for (Role r : c.order) {
        // The plain check box is in group 0, the slider and its own box in group 1, each at slot
        // 0. One Tab is pressed per expected control and the focus noted at once, so a skipped or
        // additional stop shifts the rest of the list.
        expected.push_back(IdOf(page, r, r == Role::kCheck ? 0 : 1, 0));
        d.Key(plat::kVkTab);
        plat::ui::Control* f = SheetOf(d).Focus();
        seen.push_back(f ? f->id() : -1);
      }
      d.Click(plat::ui::kIdCancel);
    });
    W().ShowSettingsSheet();
    EXPECT_TRUE(on_tabs) << "a click on a tab leaves the focus on the tab row";
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace sorbe::testing
