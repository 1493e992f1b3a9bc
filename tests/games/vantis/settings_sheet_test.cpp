// VANTIS's settings sheet on SORBE's frame with VANTIS's context, VANTIS's
// timer-streamed sound manager over the headless mixer and KOLVEN's
// sequencer, run by the shared sheet runner with VANTIS's system page and
// driven by control id. The page's OK as a table: the voice, the effects
// and the music switched at OK (the check boxes set without their own
// handlers, so what is heard comes from OK alone), the text speed reaching
// the windows that follow the player's speed, the message modes' text
// switch; dialog 109's controls; an option page writes only its variables;
// the page on the sound manager the sound system has at each moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "app/system_sheets.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sorbe_game_writer.h"
#include "fixtures/wave_writer.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_factory.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/sheets/settings_page.h"
#include "games/vantis/sound/sound_manager.h"
#include "graphics/archive_set_on.h"
#include "platform/headless/headless_platform.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "screens/scenario_option_page.h"
#include "script/variable_set.h"
#include "sound/sound_system.h"

namespace vantis::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CSystemSettingsPage;
using Sheet = engine::CVNQPropertySheetSystem;

constexpr uint32_t kRate = 44100;
constexpr uint8_t kOpStartTimer = 241, kOpWaitTimer = 242, kOpTextSpeed = 38, kOpPlayMusic = 112,
                  kOpLoadEffect = 116, kOpPlayEffect = 117, kOpPlayVoice = 119, kOpVoiceName = 120;
// In ms, far longer than a case runs on the test clock, so the script stays parked while the sheet
// is used.
constexpr int32_t kLongWait = 1000000;

// Stereo PCM at a steady non-zero level; the 2 counts the channels, so 200 ms are 8820 frames or
// 17640 samples.
fixtures::Bytes Tone(uint32_t ms) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, 6000);
  return fixtures::PcmWave(2, kRate, s);
}

// Forty notes 240 ticks apart, a quarter second each at this tempo: about ten seconds, so the song
// is still running when a sheet opens a second later.
fixtures::Bytes Song() {
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Tempo(0, 500000);
  for (int i = 0; i < 40; ++i) t.NoteOn(i ? 240 : 0, 0, static_cast<uint8_t>(60 + i % 12), 100);
  t.End(240);
  return smf.Bytes();
}

// A set opened with the default extension VANTIS's setup gives it.
class SetWithExtension final : public engine::ArchiveSetOn<engine::IArchiveSet> {
 public:
  SetWithExtension(fs::path folder, std::string ext) : ArchiveSetOn(std::move(folder)), ext_(std::move(ext)) {}
  // The caller's extension is dropped for the fixed one; with "WAV" the script's name LOOP finds
  // LOOP.WAV.
  bool Open(const std::string& folder, const std::string& base, const std::string&) override {
    return ArchiveSetOn::Open(folder, base, ext_);
  }

 private:
  std::string ext_;
};

// SORBE's factory with the parts under test replaced: script context, sound system, sequencer and
// the effect archive. Other archive kinds still come from SORBE.
class VantisSettingsFactory final : public sorbe::SorbeFactory {
 public:
  using SorbeFactory::SorbeFactory;
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override { return std::make_unique<CScriptContext>(); }
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    // The sound system gets the maker and not a finished manager, which lets it build a new one
    // after the old one was dropped.
    return std::make_unique<engine::CSoundSystem>(ctx_, host, &MakeSoundManager);
  }
  // The qualified call goes past SORBE's own player to the one KOLVEN's factory makes.
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override { return KolvenFactory::CreateMidiPlayer(); }
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    if (kind == engine::kArchiveEffect) return std::make_unique<SetWithExtension>(ctx_.app.m_programFolder, "WAV");
    return SorbeFactory::CreateArchiveSet(kind);
  }
};

class VantisApp final : public sorbe::CEngineApp {
 public:
  VantisApp(engine::EngineContext& ctx, fs::path folder)
      : sorbe::CEngineApp(ctx, std::move(folder), engine::StartOptions{},
                          [](engine::EngineContext& c) { return std::make_unique<VantisSettingsFactory>(c); }) {}
};

// Open to the cases' own checks.
class VantisSettingsSheetTest : public engine::testing::HeadlessAppFixture<VantisApp> {
 public:
  VantisSettingsSheetTest() : HeadlessAppFixture("vn_vantis_settings_", "VANTIS.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteSorbeGame("wait", folder_));
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "VANTIS.SUF", fixtures::BytesOf(fixtures::SorbeSetupText("vantis"))));
    for (const char* f : {"ISF", "GGD", "DATA"}) fs::create_directories(folder_ / f);
    // Has to be set before Run makes the platform from these options.
    options_.audio_capture = true;
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"TONE.WAV", Tone(8000)}}));
    // LOOP and SHOT last longer than the clock runs between the sheets, so a channel found silent
    // was stopped and did not run out. SETEST is the sound the page loads for its test button.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"LOOP.WAV", Tone(5000)},
                                                       {"SHOT.WAV", Tone(5000)},
                                                       {"SETEST.WAV", Tone(200)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"V001.WAV", Tone(5000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG01.MID", Song()}}));
  }

  // START runs `w`, then waits long; `settings` changes the settings once
  // the window is there, before the script starts playing.
  bool Run(ScenarioWriter w, const std::function<void(engine::EngineSettings&)>& settings = {}) {
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteBytes(folder_ / "ISF" / "START.ISF", w.Build())) return false;
    // Platform and context come first because the app is built on the context; a later Run in the
    // same test starts again from new ones.
    NewPlatform(engine::ProgramProfile::Vantis());
    app_ = std::make_unique<VantisApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    // Set after InitInstance, so these values replace whatever the start left in the settings, and
    // before the loop runs, so the script's first sound already obeys them.
    engine::EngineSettings& s = ctx_->settings;
    s.m_musicOn = s.m_effectsOn = s.m_voiceOn = s.m_textShown = 1;
    s.m_musicVolume = s.m_effectVolume = s.m_voiceVolume = 100;
    s.m_musicControlsEnabled = s.m_effectControlsEnabled = s.m_voiceControlsEnabled = 1;
    s.m_textModeAllowed = s.m_voiceModeAllowed = s.m_textVoiceModeAllowed = 1;
    s.m_speedAdjustable = s.m_effectTestEnabled = 1;
    s.m_messageModeScheme = 0;
    s.m_messageSpeed = 0;
    if (settings) settings(s);
    // The wait op alone could be one of a scenario's own short waits; an end time past 500000 ms
    // marks the closing one.
    return LoopUntil([this] { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; });
  }
  bool RunFor(uint32_t ms) {
    const uint32_t end = platform_->clock().Now() + ms;
    return LoopUntil([&] { return platform_->clock().Now() >= end; });
  }
  sorbe::CMainWnd& W() { return *app_->mainWindow(); }
  // Null while there is no app or window, or when the window's script is not VANTIS's context; Run
  // uses that to detect a failed start.
  CScriptContext* Script() {
    sorbe::CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  // Looks the manager up anew at each call and dereferences it, so it may not be called while the
  // sound system has none.
  CSoundManager& M() { return *dynamic_cast<CSoundManager*>(W().sound()); }
  engine::IMidiPlayer& Sequencer() { return *W().midi(); }
  engine::EngineSettings& Set() { return ctx_->settings; }
  // VANTIS's settings sheet on the frame, `drive` answering it.
  int32_t RunSheet(std::function<void(Driver&)> drive) {
    // The answer is registered first, because RunSettingsSheet runs the sheet to its end and
    // returns the id of the button that closed it.
    W().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, std::move(drive));
    engine::CSystemSheets sheets(W());
    sorbe::CMainWnd& w = W();
    // The maker gets a lookup of the text windows by number, through which the page reaches their
    // typing delay.
    sheets.SetSystemPageMaker(MakeSystemPageMaker(Script(), [&w](int32_t n) { return w.child(n); }));
    return sheets.RunSettingsSheet(0);
  }
  // The unchecked casts hold for drivers handed to a RunSheet answer, where the dialog is this
  // sheet and its system page is VANTIS's.
  static Sheet& SheetOf(Driver& d) { return static_cast<Sheet&>(*d.dialog()); }
  static Page& PageOf(Driver& d) { return static_cast<Page&>(*SheetOf(d).systemPage()); }

};

// A file is loaded into its channel before the play op names that channel. 64 + 0 loops channel 0,
// and 32 + 1 plays channel 1 once; neither makes the script wait.
ScenarioWriter Effects() {
  ScenarioWriter w;
  w.Op(kOpLoadEffect, Operands().Name("LOOP").Val(0)).Op(kOpPlayEffect, Operands().Val(64));
  w.Op(kOpLoadEffect, Operands().Name("SHOT").Val(1)).Op(kOpPlayEffect, Operands().Val(33));
  return w;
}
// Mode 0 plays looping; the extension in the name decides between the stream on channel 33 and the
// sequencer.
ScenarioWriter Music(const char* name) {
  ScenarioWriter w;
  w.Op(kOpPlayMusic, Operands().Name(name).U8(0));
  return w;
}
// Mode 1 lets the script go on while the voice plays, so it reaches the closing wait with channel
// 32 still sounding.
ScenarioWriter Voice() {
  ScenarioWriter w;
  w.Op(kOpVoiceName, Operands().Name("V001.WAV")).Op(kOpPlayVoice, Operands().U8(1));
  return w;
}

// The page's OK after a check box was set without its handler: one sheet
// run a step, the clock run on between.
TEST_F(VantisSettingsSheetTest, OkSwitchesTheVoiceTheEffectsAndTheMusic) {
  using Check = std::function<void(VantisSettingsSheetTest&)>;
  // One opening of the sheet: the box to set, its new state, and what must hold once OK has closed
  // it.
  struct Step {
    int32_t box;
    bool checked;
    Check after;
  };
  // `settings` runs before the script plays, `before` once it is parked, then the steps in order
  // on the same app, so a later step builds on the earlier one's result.
  struct Case {
    const char* name;
    ScenarioWriter script;
    std::function<void(engine::EngineSettings&)> settings;
    Check before;
    std::vector<Step> steps;
  };
  // Makes a check for one channel; the values are captured by copy because the check outlives this
  // call.
  auto playing = [](int32_t ch, bool on) {
    return [ch, on](VantisSettingsSheetTest& t) { EXPECT_EQ(t.M().IsChannelPlaying(ch), on) << "channel " << ch; };
  };
  const Case cases[] = {
      {"voices off silence a playing voice", Voice(), {}, playing(32, true),
       {{Page::kIdVoice, false, [](VantisSettingsSheetTest& t) {
           EXPECT_FALSE(t.M().IsChannelPlaying(32));
           EXPECT_EQ(t.Script()->GetChannelState(32), 0);
           EXPECT_EQ(t.Set().m_voiceOn, 0u);
         }}}},
      {"effects off pause the loop and stop the one-shot, on again resume the loop", Effects(), {}, playing(0, true),
       {{Page::kIdEffects, false, [](VantisSettingsSheetTest& t) {
           EXPECT_FALSE(t.M().IsChannelPlaying(0));
           EXPECT_FALSE(t.M().IsChannelPlaying(1));
           EXPECT_EQ(t.Script()->GetChannelState(0), 0);
           EXPECT_EQ(t.Script()->GetChannelState(1), 0);
           EXPECT_EQ(t.Set().m_effectsOn, 0u);
         }},
        {Page::kIdEffects, true, [](VantisSettingsSheetTest& t) {
           EXPECT_TRUE(t.M().IsChannelPlaying(0)) << "the loop resumes";
           // State 2 is the record of a looping play, so the script's view of the channel returns
           // together with the sound.
           EXPECT_EQ(t.Script()->GetChannelState(0), 2);
           EXPECT_FALSE(t.M().IsChannelPlaying(1)) << "the one-shot stays stopped";
           EXPECT_EQ(t.Set().m_effectsOn, 1u);
         }}}},
      {"streamed music off stops channel 33, on again plays it from its start looping", Music("TONE.WAV"), {},
       playing(33, true),
       {{Page::kIdMusic, false, [](VantisSettingsSheetTest& t) {
           EXPECT_FALSE(t.M().IsChannelPlaying(33));
           EXPECT_EQ(t.Set().m_musicOn, 0u);
         }},
        {Page::kIdMusic, true, [](VantisSettingsSheetTest& t) {
           EXPECT_TRUE(t.M().IsChannelPlaying(33));
           // The track had played for over a second before it was switched off, so a position
           // under 200 ms means a restart and not a resume.
           EXPECT_LT(t.M().player()->GetPositionMs(), 200u) << "from its start";
           EXPECT_EQ(t.Script()->GetMusicLoop(), 1);
           EXPECT_EQ(t.M().ChannelVolume(33), 100);
           EXPECT_EQ(t.Set().m_musicOn, 1u);
         }}}},
      {"streamed music on while the script's music was silent plays channel 33", Music("TONE.WAV"),
       [](engine::EngineSettings& s) { s.m_musicOn = 0; }, playing(33, false),
       {{Page::kIdMusic, true, playing(33, true)}}},
      {"MIDI music off stops the sequencer, on again plays it", Music("SONG01.MID"), {},
       [](VantisSettingsSheetTest& t) { EXPECT_TRUE(t.Sequencer().IsPlaying()); },
       {{Page::kIdMusic, false, [](VantisSettingsSheetTest& t) { EXPECT_FALSE(t.Sequencer().IsPlaying()); }},
        {Page::kIdMusic, true, [](VantisSettingsSheetTest& t) { EXPECT_TRUE(t.Sequencer().IsPlaying()); }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.script, c.settings));
    c.before(*this);
    for (const Step& step : c.steps) {
      // The clock has to advance between sheets, or a restarted track could not be told from one
      // that went on.
      ASSERT_TRUE(RunFor(1000));
      bool enabled = false;
      EXPECT_EQ(RunSheet([&](Driver& d) {
                  enabled = d.control(step.box)->IsEnabled();
                  // Sets the check mark without a click, so no handler runs and the change in
                  // sound must come from OK.
                  d.dialog()->CheckButton(step.box, step.checked);
                  d.Click(plat::ui::kIdOk);
                }),
                plat::ui::kIdOk);
      EXPECT_TRUE(enabled);
      step.after(*this);
    }
  }
}

// The page keeps no address of the sound manager. A movie deletes it while
// the sheet is open: the page's slider touches nothing of it (ASan
// watches); made again, the page works on the new one: the script's
// streamed music, silent there, started again by the music box at the
// slider's volume.
TEST_F(VantisSettingsSheetTest, ThePageWorksOnTheManagerTheSoundSystemHasNow) {
  ASSERT_TRUE(Run(Music("TONE.WAV")));
  ASSERT_TRUE(M().IsChannelPlaying(33));
  // The concrete type is needed for DropManager and Init, through which the test stands in for a
  // movie's start and end.
  auto* system = dynamic_cast<engine::CSoundSystem*>(Script()->links().soundSystem);
  ASSERT_NE(system, nullptr);
  // What VANTIS's window does when the manager goes and comes back.
  auto relink = [this] {
    // Starts from a copy of the present links, so the ones unrelated to the manager keep their
    // values.
    engine::ScriptLinks l = Script()->links();
    l.sound = W().sound();
    l.sound_manager = W().sound();
    Script()->SetLinks(l);
  };
  bool dropped = false;
  EXPECT_EQ(RunSheet([&](Driver& d) {
              system->DropManager();
              // Right after the drop, so that the script's links no longer name the deleted
              // manager when the slider moves.
              relink();
              dropped = W().sound() == nullptr;
              EXPECT_TRUE(d.SetPos(Page::kIdMusicVolume, 50));
              uint32_t result = 0;
              system->Init(&result);
              relink();
              // The box starts checked: the first click switches the music off, the second
              // switches it on and so starts the track in the new manager.
              EXPECT_TRUE(d.Click(Page::kIdMusic));
              EXPECT_TRUE(d.Click(Page::kIdMusic));
              // Moved once more with the music running, so 80 must reach both channel 33 and the
              // settings; the 50 set without a manager is superseded.
              EXPECT_TRUE(d.SetPos(Page::kIdMusicVolume, 80));
              d.Click(plat::ui::kIdOk);
            }),
            plat::ui::kIdOk);
  EXPECT_TRUE(dropped);
  // M() dereferences the manager, so its return is asserted first.
  ASSERT_NE(W().sound(), nullptr);
  EXPECT_TRUE(M().IsChannelPlaying(33)) << "the music box started the music in the new manager";
  EXPECT_EQ(M().ChannelVolume(33), 80);
  EXPECT_EQ(Set().m_musicOn, 1u);
  EXPECT_EQ(Set().m_musicVolume, 80);
}

TEST_F(VantisSettingsSheetTest, TheSpeedSliderSetsTheDelayOfTheWindowsUnderThePlayersSpeedOnly) {
  ScenarioWriter w;
  // Text window 1 types at a fixed speed.
  w.Op(kOpTextSpeed, Operands().U8(1).Val(0));
  ASSERT_TRUE(Run(w));
  ASSERT_FALSE(Script()->UsesUserTextSpeed(1));
  // The windows start from known delays: 3 for those under the player's speed, which differs from
  // the 2 expected later, and 0 for window 1, which must not move.
  for (int32_t n = 0; n < 5; ++n) W().child(n)->SetTypingDelay(n == 1 ? 0 : 3);
  int32_t position = -1;
  EXPECT_EQ(RunSheet([&](Driver& d) {
              position = d.dialog()->TrackBar(Page::kIdSpeed)->pos();
              ASSERT_TRUE(d.SetPos(Page::kIdSpeed, 1));
              d.Click(plat::ui::kIdOk);
            }),
            plat::ui::kIdOk);
  EXPECT_EQ(position, 3) << "text speed 0 is the right end";
  // The slider runs against the stored speed: position 3 is speed 0, so position 1 gives 3 - 1 =
  // 2.
  EXPECT_EQ(Set().m_messageSpeed, 2);
  for (int32_t n = 0; n < 5; ++n) EXPECT_EQ(W().child(n)->TypingDelay(), n == 1 ? 0 : 2) << "text window " << n;
}

TEST_F(VantisSettingsSheetTest, EachMessageModeRadioGivesItsTextSwitch) {
  ASSERT_TRUE(Run({}));
  struct Case {
    int32_t radio;
    // The rows run in sequence on one app. Starting from text and voice both on, each row changes
    // at least one of the two, so a radio without effect would be noticed.
    uint32_t text_shown, voice_on;
  } cases[] = {{Page::kIdVoiceOnly, 0, 1}, {Page::kIdText, 1, 0}, {Page::kIdTextVoice, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    std::string caption;
    EXPECT_EQ(RunSheet([&](Driver& d) {
                // Read inside the answer, as the control exists only while the sheet is open.
                caption = d.control(c.radio)->text();
                ASSERT_TRUE(d.Click(c.radio));
                d.Click(plat::ui::kIdOk);
              }),
              plat::ui::kIdOk);
    EXPECT_EQ(Set().m_textShown, c.text_shown);
    EXPECT_EQ(Set().m_voiceOn, c.voice_on);
    EXPECT_EQ(caption, Sjis(c.radio == Page::kIdVoiceOnly ? "音声" : c.radio == Page::kIdText ? "テキスト" : "テキスト＋音声"));
  }
}

TEST_F(VantisSettingsSheetTest, TheSheetIsPropertiesWithTheSystemPageOnDialog109) {
  ASSERT_TRUE(Run({}));
  std::string caption, tab;
  std::vector<bool> present;
  bool effect_test = false;
  EXPECT_EQ(RunSheet([&](Driver& d) {
              caption = SheetOf(d).caption();
              tab = SheetOf(d).GetTabControl()->TabText(0);
              EXPECT_EQ(PageOf(d).dialog_template().id, 109);
              for (int32_t id : {1041, 1043, 1047, 1040, 1034, 1045, 1036, 1035, 1046, 1037, 1038, 1039})
                present.push_back(d.control(id) != nullptr);
              // The button depends on SE/SETEST.WAV, which SetUp provides.
              effect_test = d.control(Page::kIdEffectTest)->IsEnabled();
              // Cancel is enough here, since the case looks at the sheet and changes nothing.
              d.Click(plat::ui::kIdCancel);
            }),
            plat::ui::kIdCancel);
  EXPECT_EQ(caption, Sjis("プロパティ"));
  EXPECT_EQ(tab, Sjis("   ｼｽﾃﾑ設定   "));
  EXPECT_EQ(present, std::vector<bool>(12, true));
  EXPECT_TRUE(effect_test) << "\"SETEST\" loaded into channel 34 when the page was made";
}

// Page 0: group 0 a check box on variable 20, group 1 two radios on
// variables 10 and 11.
TEST_F(VantisSettingsSheetTest, AnOptionPageWritesOnlyItsBoundVariables) {
  // After the page number, a group op names its group, and a radio or check box op its group, its
  // slot in the group and the variable it is bound to.
  constexpr uint8_t kOpDefinePage = 224, kOpGroup = 225, kOpRadio = 226, kOpCheck = 227;
  ScenarioWriter w;
  w.Op(kOpDefinePage, Operands().U8(0).Name("Option"))
      .Op(kOpGroup, Operands().U8(0).U8(0).Text("Checks"))
      .Op(kOpCheck, Operands().U8(0).U8(0).U8(0).U16(20).Text("On"))
      .Op(kOpGroup, Operands().U8(0).U8(1).Text("Pick"))
      .Op(kOpRadio, Operands().U8(0).U8(1).U8(0).U16(10).Text("A"))
      .Op(kOpRadio, Operands().U8(0).U8(1).U8(1).U16(11).Text("B"));
  ASSERT_TRUE(Run(w));
  // Distinct values far from 0 and 1, so a write of a control's state to a wrong variable shows
  // up. They are set once the script is parked, after its definitions have run.
  for (int32_t v = 0; v < 64; ++v) Script()->SetVariable(v, 100 + v);
  std::vector<int32_t> before;
  for (int32_t v = 0; v < 256; ++v) before.push_back(Script()->m_variables->Get(v));
  using Role = engine::OptionControlPlan::Role;
  int32_t pages = 0;
  bool was_checked = true;
  EXPECT_EQ(RunSheet([&](Driver& d) {
              // The system page is tab 0 and the scenario's page 0 follows as tab 1, while
              // optionPage counts from the first option page.
              pages = SheetOf(d).GetPageCount();
              ASSERT_TRUE(d.SelectTab(1));
              auto& page = dynamic_cast<engine::CScenarioOptionPage&>(*SheetOf(d).optionPage(0));
              // The plan gives each control's role, group and slot with its dialog id, so the test
              // finds the second radio and the check box without fixed ids.
              for (const engine::OptionControlPlan& p : page.plan())
                if ((p.role == Role::kRadio && p.group == 1 && p.slot == 1) || p.role == Role::kCheck) {
                  // Has to be read before the click, which toggles the box.
                  if (p.role == Role::kCheck) was_checked = page.IsButtonChecked(p.id);
                  ASSERT_TRUE(d.Click(p.id));
                }
              d.Click(plat::ui::kIdOk);
            }),
            plat::ui::kIdOk);
  EXPECT_EQ(pages, 2);
  std::vector<int32_t> after;
  for (int32_t v = 0; v < 256; ++v) after.push_back(Script()->m_variables->Get(v));
  // Comparing all 256 variables also covers variable 11: the second radio is bound to it, yet it
  // keeps its 111 while variable 10 goes from 110 to 1.
  std::vector<int32_t> want = before;
  want[10] = 1;  // the second radio writes its value into the group's variable
  want[20] = was_checked ? 0 : 1;  // the box's state after the click
  EXPECT_EQ(after, want);
}

}  // namespace
}  // namespace vantis::testing
