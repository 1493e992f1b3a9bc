// MASTOV's options screen on the fixture games' art: each setting applied
// by OK where it lives and in its order, cancel putting back what the screen
// changed, the sliders' mapping and keys, what can be chosen, Tab, the
// arrows after a click, back to the title and Commit.
#include "branch2/screens/options_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branch2/screens/confirm_screen.h"
#include "branch2/screens/title_screen.h"
#include "platform/keys.h"
#include "screen_fixture.h"

namespace branch2::testing {
namespace {

using A = ScreenArt;
using O = COptionsScreen;
using fixtures::MastovOptionsItemArea;

// The main window's side of the options screen, every call in one log.
class OptionsHost : public RecordingHost {
 public:
  void GoToTitle() override { log.push_back("title"); }
  void SwitchDisplayMode(int32_t full) override { log.push_back("display " + std::to_string(full)); }
  // Hands out whatever `header` holds at the time, so a test sets its fields before Open, and a
  // screen opened later sees what an earlier OK wrote.
  bool ReadHeaderSettings(engine::HeaderSettings& out) override {
    out = header;
    return true;
  }
  void WriteHeaderSettings(const engine::HeaderSettings& in) override {
    header = in;
    log.push_back("header");
  }
  // Kept twice on purpose: the base's `variables` map gives the last value of a variable, the log
  // gives its place among the other calls.
  void SetScriptVariable(int32_t i, int32_t v) override {
    RecordingHost::SetScriptVariable(i, v);
    log.push_back("var " + std::to_string(i) + "=" + std::to_string(v));
  }
  bool UsesUserTextSpeed() override { return true; }
  void SetMessageWindowTextSpeed(int32_t, int32_t delay) override { log.push_back("delay " + std::to_string(delay)); }
  // Answers true only to the strict question; a caller asking with strict false hears that no skip
  // runs, even while `skipping` is set.
  bool IsSkipping(bool strict) override { return strict && skipping; }
  uint8_t GetReadSkipFlags() override { return read_skip; }
  // Clears the flag as well as logging, so a test can tell from `skipping` that the screen ended
  // the message skip by this direct call.
  void EndMessageSkip() override {
    skipping = false;
    log.push_back("end skip");
  }

  engine::HeaderSettings header;
  std::vector<std::string> log;
  bool skipping = false;
  uint8_t read_skip = 0;
};

// The world's sound side with the mutes written into the host's log.
class MuteLog : public engine::IPanelSound {
 public:
  // Holds references only: both the wrapped sound side and the log must outlive this object.
  MuteLog(engine::IPanelSound& base, std::vector<std::string>& log) : base_(base), log_(log) {}
  bool IsEffectMuted() override { return base_.IsEffectMuted(); }
  bool SoundFileExists(engine::SoundArchive a, std::string_view n) override { return base_.SoundFileExists(a, n); }
  int32_t LoadSoundFile(engine::SoundArchive a, std::string_view n, int32_t c) override {
    return base_.LoadSoundFile(a, n, c);
  }
  void SetChannelVolume(int32_t c, uint8_t v) override { base_.SetChannelVolume(c, v); }
  void PlayChannel(int32_t c) override { base_.PlayChannel(c); }
  void ReleaseChannel(int32_t c) override { base_.ReleaseChannel(c); }
  bool HasSoundManager() override { return base_.HasSoundManager(); }
  // The three mute calls stop here. They are logged and not passed to base_, while everything else
  // is forwarded, so volumes and loads still show up in the world's sound events.
  void SetEffectMute(bool m) override { log_.push_back(std::string("effects ") + (m ? "off" : "on")); }
  void SetBgmMute(bool m) override { log_.push_back(std::string("music ") + (m ? "off" : "on")); }
  void SetVoiceMute(bool m) override { log_.push_back(std::string("voices ") + (m ? "off" : "on")); }

 private:
  engine::IPanelSound& base_;
  std::vector<std::string>& log_;
};

class OptionsTest : public ScreenTest {
 public:
  OptionsTest() {
    // The base constructor has already connected its plain `host` and run Init. Connecting again
    // sends the manager's calls to options_host, whose log the tests read.
    manager.ConnectHost(&options_host);
    // Puts the log in front of the world's sound side. The mutes then land in the same log as the
    // host's calls, which lets one list check the order across both.
    world.ctx().windows.sound = &mutes;
    // Of the numbered voice tests only VTEST4 exists, beside the plain VTEST, so the voice test
    // has to search past missing files and has a name to fall back on.
    for (const char* name : {"se:SETEST", "voice:VTEST", "voice:VTEST4"}) world.sound_files[name] = 1;
    engine::EngineSettings& s = world.ctx().settings;
    s.m_fullScreen = 0;
    s.m_voiceOn = s.m_effectsOn = s.m_musicOn = 1;
    s.m_voiceVolume = 80;
    s.m_effectVolume = 100;
    s.m_musicVolume = 120;
    // The setting runs against the slider: stored value = 128 - slider, so 28 stands for 100.
    s.m_messageSpeed = 28;  // slider 100
    world.ctx().app.m_displayCaps = 3;
    engine::HeaderSettings& h = options_host.header;
    // Also reversed: wait = 26 - slider, so 6 stands for 20 and the slider's top, 25, for a wait
    // of 1.
    h.autoModeWait = 6;  // slider 20
    h.effectSpeed = 100;
    h.skipMode = 0;
    // The same value for every character, so a test can tell the one it clicked (3 becomes 1) from
    // those left alone.
    h.voiceSwitches.fill(3);
  }
  // `mutes` belongs to this class and is destroyed before the base's `world`, so the context's
  // pointer is put back on the world first and does not dangle during the base's teardown.
  ~OptionsTest() override { world.ctx().windows.sound = &world; }

  O& Options() { return ScreenAs<O>(CScreenManager::kOptions); }
  static plat::Point At(int32_t item) { return Middle(MastovOptionsItemArea(item)); }
  // Opened and shown, the cursor away from every item.
  void Open() {
    // Opening alone does not make the screen usable: it takes one frame to reach kRunning, the
    // state the tests start their clicks from. Settings must be in place before this call, since
    // the working copy is taken from them.
    ASSERT_TRUE(manager.OpenOptions());
    ASSERT_TRUE(FrameAt(plat::Point{630, 470}));
    ASSERT_EQ(Options().m_state, CPanel::kRunning);
  }
  // The button as the main window passes it: held in the keyboard state too.
  void Down(plat::Point p) {
    // The keyboard state is set before the message, because a drag looks there to see whether the
    // button is still held. The base's Click leaves the keyboard state alone, so it serves for a
    // press but not for a drag.
    keyboard.KeyDown(plat::kVkLButton);
    manager.OnLButtonDown(0, &p);
  }
  void Up(plat::Point p) {
    keyboard.KeyUp(plat::kVkLButton);
    manager.OnLButtonUp(0, &p);
  }
  void Move(plat::Point p) {
    // The pointer is set along with the message so that a later Frame finds the cursor in the same
    // place as the move did.
    platform().input().pointer = p;
    manager.OnMouseMove(0, &p);
  }
  void ClickItem(int32_t item) { Click(At(item)); }
  // A press at x on a slider's track, then its release.
  void Slide(int32_t item, int32_t x) {
    // Only x decides the value; y is the middle of the track so that the press hits the item.
    const plat::Rect r = MastovOptionsItemArea(item);
    Click(plat::Point{x, (r.top + r.bottom) / 2});
  }
  uint32_t CanvasAt(plat::Point p) { return Rgb(Canvas(), p.x, p.y); }
  // Reads the events without removing them, whereas Sounds() takes them away. Within a test,
  // volumes are therefore checked before Sounds() is called.
  std::vector<int32_t> VolumesOf(int32_t channel) {
    std::vector<int32_t> out;
    for (const engine::testing::SoundEvent& e : world.sound_events)
      if (e.what == "volume" && e.channel == channel) out.push_back(e.value);
    return out;
  }

  // Must stay declared before `mutes`, which is built with a reference to this object's log and
  // has to be destroyed first.
  OptionsHost options_host;
  MuteLog mutes{world, options_host.log};
};

TEST_F(OptionsTest, OpensOverTheCaptureWithEveryItemInTheLookOfItsSetting) {
  // Changed before Open, because the items get their look from the settings as they stand at the
  // opening.
  world.ctx().settings.m_effectsOn = 0;
  Open();
  // Window mode chosen: its selected picture; full screen normal.
  EXPECT_TRUE(Near(CanvasAt(At(O::kWindow)), PartColour(A::kOptionParts, 15)));
  EXPECT_TRUE(Near(CanvasAt(At(O::kFullScreen)), PartColour(A::kOptionParts, 10)));
  EXPECT_TRUE(Near(CanvasAt(At(O::kSpeed100)), PartColour(A::kOptionParts, 18)));
  // Effects muted: the switch muted, the test and the effect slider disabled.
  EXPECT_TRUE(Near(CanvasAt(At(O::kEffectSwitch)), PartColour(A::kOptionParts, 87)));
  EXPECT_TRUE(Near(CanvasAt(At(O::kEffectTest)), PartColour(A::kOptionPanel, 2)));
  // The point 2 in from the right end and 2 down from the top lies clear of the knob, which at
  // volume 100 stands at 360 + 90 = 450, so it shows the slider's own picture.
  const plat::Rect effect = MastovOptionsItemArea(O::kEffectSlider);
  EXPECT_TRUE(Near(CanvasAt(plat::Point{effect.right - 2, effect.top + 2}), PartColour(A::kOptionPanel, 10)));
  // The music slider at 120: the fill up to the knob's centre, then the fixed picture.
  const int32_t knob = O::KnobX(O::kMusicSlider, 120);
  const int32_t y = MastovOptionsItemArea(O::kMusicSlider).top + 2;
  EXPECT_EQ(knob, 360 + 120 * 232 / 255);
  EXPECT_TRUE(Near(CanvasAt(plat::Point{knob + 20, y}), PartColour(A::kOptionParts, 103)));
  EXPECT_TRUE(Near(CanvasAt(plat::Point{knob + 4, y}), PartColour(A::kOptionParts, 135)));
  EXPECT_TRUE(Near(CanvasAt(plat::Point{370, y}), PartColour(A::kOptionParts, 105)));
  // Over the game's capture, the panel part 1 around the items.
  EXPECT_TRUE(Near(CanvasAt(plat::Point{630, 300}), PartColour(A::kOptionPanel, 1)));
  EXPECT_FALSE(manager.AllScreensAllowUpdate());
}

// Changes nearly every kind of setting, then checks the order of the calls, the stored settings,
// the header and the channel volumes after one OK.
TEST_F(OptionsTest, OkWritesEverySettingThatChangedWhereItLivesInItsOrder) {
  Open();
  ClickItem(O::kFullScreen);
  Slide(O::kTextSlider, 56 + 58);  // 58 x 128 / 232 = 32
  // Three clicks take the switch from on to off, on and off again: OK has to write the final state
  // once, not replay the clicks.
  ClickItem(O::kEffectSwitch);
  ClickItem(O::kEffectSwitch);
  ClickItem(O::kEffectSwitch);  // muted
  // 116 x 255 / 232 is 127.5, cut to 127.
  Slide(O::kMusicSlider, 360 + 116);  // 127
  ClickItem(O::kFirstCharacter + 1);
  ClickItem(O::kVoiceSwitch);  // muted
  ClickItem(O::kSwitchA);
  ClickItem(O::kSwitchBOn);
  ClickItem(O::kQuickSwitch);
  ClickItem(O::kSkipRead);
  Slide(O::kAutoSlider, 56 + 232);  // 25
  ClickItem(O::kSpeed0);
  // The clicks above already reach the host, since display mode, text speed and mutes take effect
  // at once. Clearing here leaves only what OK itself does.
  options_host.log.clear();
  ClickItem(O::kOk);
  EXPECT_EQ(Options().m_state, CPanel::kFinishing);
  // The delay is half the stored text speed: slider 32 gives 128 - 32 = 96, and so 48. "music on"
  // appears although the music switch was not touched. Variables 21, 19 and 22 carry switch A,
  // switch B and the effect speed, and the header comes last.
  const std::vector<std::string> want = {"display 1", "delay 48",  "effects off", "music on", "voices off",
                                         "var 21=1",  "var 19=1", "var 22=0",   "header"};
  EXPECT_EQ(options_host.log, want);
  const engine::EngineSettings& s = world.ctx().settings;
  EXPECT_EQ(s.m_messageSpeed, 128 - 32);
  EXPECT_EQ(s.m_effectsOn, 0u);
  EXPECT_EQ(s.m_voiceOn, 0u);
  EXPECT_EQ(s.m_musicOn, 1u);
  EXPECT_EQ(s.m_musicVolume, 127);
  EXPECT_EQ(s.m_effectVolume, 100);
  const engine::HeaderSettings& h = options_host.header;
  EXPECT_EQ(h.scenarioSwitch, 1);
  EXPECT_EQ(h.scenarioSwitchB, 1);
  EXPECT_EQ(h.quickWithoutConfirm, 1);
  EXPECT_EQ(h.skipMode, 1);
  // The slider stands at 25, so the wait is 26 - 25 = 1.
  EXPECT_EQ(h.autoModeWait, 1);
  EXPECT_EQ(h.effectSpeed, 0);
  // Character 0 was not clicked and keeps its 3; character 1 was clicked once and goes to 1.
  EXPECT_EQ(h.voiceSwitches[0], 3);
  EXPECT_EQ(h.voiceSwitches[1], 1);
  // The volumes go to their channels: music on 33, effects on 0-31 and 39.
  EXPECT_EQ(VolumesOf(33).back(), 127);
  EXPECT_EQ(VolumesOf(31).back(), 100);
  EXPECT_EQ(VolumesOf(39).back(), 100);
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
}

// The counterpart of the full OK: display, delay, effects, voices and variables are left out when
// unchanged, but the music mute and the header are written regardless.
TEST_F(OptionsTest, OkWithNothingChangedWritesOnlyTheSoundsAndTheHeaderAsItWas) {
  // A value unlike the constructor's 3, to show that OK carries an untouched voice switch through
  // instead of resetting it.
  options_host.header.voiceSwitches[5] = 0;
  Open();
  ClickItem(O::kOk);
  const std::vector<std::string> want = {"music on", "header"};
  EXPECT_EQ(options_host.log, want);
  // The wait went 6 to slider 20 and back to 6, so the round trip through the slider loses
  // nothing.
  EXPECT_EQ(options_host.header.autoModeWait, 6);
  EXPECT_EQ(options_host.header.voiceSwitches[5], 0);
  EXPECT_TRUE(options_host.variables.empty());
}

// The press on OK settles the choice; where the button is let go does not matter. Releasing over
// kSpeed0 neither cancels OK nor chooses that speed, so 50 is what gets written.
TEST_F(OptionsTest, PressingOkAndDraggingOffTheButtonStillAppliesOnRelease) {
  Open();
  ClickItem(O::kSpeed50);
  Down(At(O::kOk));
  // While pressed nothing else can be chosen.
  EXPECT_EQ(Options().FilterItem(O::kSpeed0), kNoItem);
  Move(At(O::kSpeed0));
  ASSERT_TRUE(FrameAt(At(O::kSpeed0)));
  Up(At(O::kSpeed0));
  EXPECT_EQ(Options().m_state, CPanel::kFinishing);
  EXPECT_EQ(options_host.header.effectSpeed, 50);
  EXPECT_EQ(options_host.variables.at(22), 50);
}

TEST_F(OptionsTest, EnterOnOkAppliesWhenItIsReleased) {
  Open();
  ClickItem(O::kSwitchA);
  Options().m_focusItem = O::kOk;
  // Down and up are sent apart, not through Key, to show that the press alone leaves the screen
  // running.
  manager.OnKeyDown(plat::kVkReturn, 0, 0);
  EXPECT_EQ(Options().m_state, CPanel::kRunning);
  manager.OnKeyUp(plat::kVkReturn, 0, 0);
  EXPECT_EQ(Options().m_state, CPanel::kFinishing);
  EXPECT_EQ(options_host.variables.at(21), 1);
}

TEST_F(OptionsTest, CancelAfterMovingAVolumeSliderRestoresTheVolumeHeardBefore) {
  Open();
  // Drops the volumes set while opening, so the lists below hold only what the drag causes.
  world.sound_events.clear();
  // A drag: pressed at 40, moved to 200 with the button held.
  const int32_t y = Middle(MastovOptionsItemArea(O::kEffectSlider)).y;
  Down(plat::Point{360 + 40, y});
  Move(plat::Point{360 + 200, y});
  // 200 x 255 / 232 is 219 after the cut.
  EXPECT_EQ(Options().m_work.effectVolume, 200 * 255 / 232);
  // Heard at once on every effect channel and the test channel.
  for (int32_t c : {0, 17, 31, 39}) EXPECT_EQ(VolumesOf(c).back(), 200 * 255 / 232) << c;
  // Channel 32 lies just past the effect channels 0-31 and must stay untouched by the effect
  // slider.
  EXPECT_EQ(VolumesOf(32), std::vector<int32_t>{});
  Up(plat::Point{360 + 200, y});
  // A move after the release (or with the button let go unseen) drags no more.
  Down(plat::Point{360 + 200, y});
  // Released in the keyboard state only, with no button-up message. The move that follows finds
  // the button no longer held, so the value stays at 219 instead of following the cursor to x =
  // 370.
  keyboard.KeyUp(plat::kVkLButton);
  Move(plat::Point{360 + 10, y});
  EXPECT_EQ(Options().m_work.effectVolume, 200 * 255 / 232);
  Up(plat::Point{360 + 10, y});
  // The next click sounds at the slider's volume.
  ClickItem(O::kSwitchA);
  // Channel 37 carries the click sound, which follows the working volume before any OK has stored
  // it.
  EXPECT_EQ(VolumesOf(37).back(), 200 * 255 / 232);
  world.sound_events.clear();
  manager.OnRButtonDown(0, nullptr);
  EXPECT_EQ(Options().m_state, CPanel::kFinishing);
  // Cancel sends the volume from the opening, 100, to the channels again; leaving the setting
  // alone would not be enough, as the drag has already changed what is heard.
  for (int32_t c : {0, 31, 39}) EXPECT_EQ(VolumesOf(c).back(), 100) << c;
  EXPECT_EQ(world.ctx().settings.m_effectVolume, 100);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"SE002@38"});
  // Nothing else is written.
  for (const std::string& call : options_host.log) EXPECT_NE(call, "header");
  EXPECT_TRUE(options_host.variables.empty());
}

// Display, text speed and voices were changed and are put back in that order. The effects were not
// touched and do not appear, while "music on" is sent in any case, as it is by OK.
TEST_F(OptionsTest, CancelPutsBackTheDisplayModeTextSpeedAndMutesOnlyWhereTheyChanged) {
  Open();
  ClickItem(O::kFullScreen);
  ClickItem(O::kVoiceSwitch);
  // Slider 0 means a stored speed of 128. Cancel goes back to the stored 28, whose half is the
  // delay of 14 expected below.
  Slide(O::kTextSlider, 56);
  options_host.log.clear();
  Key(plat::kVkEscape);
  EXPECT_EQ(Options().m_state, CPanel::kFinishing);
  const std::vector<std::string> want = {"display 0", "delay 14", "music on", "voices on"};
  EXPECT_EQ(options_host.log, want);
  EXPECT_EQ(world.ctx().settings.m_messageSpeed, 28);
}

struct SliderCase {
  int32_t item, x, value;
};

TEST_F(OptionsTest, TheCursorXGivesTheValueCutTowardZeroAndClampedToTheTrack) {
  // Value = (x - left) x maximum / 232, with left 56 or 360 and maximum 25, 128 or 255. For
  // example, 231 x 25 / 232 = 24.9 gives 24, so the maximum is reached only at the full 232; x =
  // 359 falls below zero and is held at 0.
  const SliderCase cases[] = {
      {O::kAutoSlider, 56, 0},       {O::kAutoSlider, 56 + 100, 10}, {O::kAutoSlider, 56 + 231, 24},
      {O::kAutoSlider, 56 + 232, 25}, {O::kAutoSlider, 0, 0},        {O::kAutoSlider, 639, 25},
      {O::kTextSlider, 56 + 1, 0},    {O::kTextSlider, 56 + 2, 1},    {O::kTextSlider, 56 + 116, 64},
      {O::kTextSlider, 400, 128},     {O::kMusicSlider, 360 + 1, 1},  {O::kMusicSlider, 360 + 231, 253},
      {O::kEffectSlider, 359, 0},     {O::kVoiceSlider, 360 + 232, 255},
  };
  for (const SliderCase& c : cases) EXPECT_EQ(O::SliderValueAt(c.item, c.x), c.value) << c.item << " at " << c.x;
  // A press on the track itself.
  Open();
  Slide(O::kVoiceSlider, 360 + 100);
  EXPECT_EQ(Options().m_work.voiceVolume, 109);
  EXPECT_EQ(VolumesOf(40).back(), 109);
  // Both directions cut. A press at 460 gives 109, and 109 x 232 / 255 = 99 puts the knob at 459,
  // one pixel left of the press.
  EXPECT_EQ(O::KnobX(O::kVoiceSlider, 109), 360 + 109 * 232 / 255);
}

struct KeyCase {
  int32_t item, start;
  uint32_t key;
  int32_t value;
};

TEST_F(OptionsTest, TheKeysStepTheFocusSliderAndClamp) {
  // An arrow moves the auto and text sliders by 1 and the volumes by 8. A page key moves them by
  // 8, 32 and 64 in turn, Next upwards and Prior downwards: auto 20 + 8 = 28 is held at 25, and
  // text 50 - 32 = 18. Home and End go to the two ends.
  const KeyCase cases[] = {
      {O::kAutoSlider, 20, plat::kVkNext, 25},   {O::kAutoSlider, 20, plat::kVkPrior, 12},
      {O::kAutoSlider, 3, plat::kVkPrior, 0},    {O::kAutoSlider, 20, plat::kVkRight, 21},
      {O::kTextSlider, 100, plat::kVkNext, 128}, {O::kTextSlider, 50, plat::kVkLeft, 49},
      {O::kTextSlider, 50, plat::kVkPrior, 18},  {O::kMusicSlider, 250, plat::kVkRight, 255},
      {O::kMusicSlider, 100, plat::kVkLeft, 92}, {O::kEffectSlider, 100, plat::kVkPrior, 36},
      {O::kEffectSlider, 100, plat::kVkNext, 164}, {O::kVoiceSlider, 30, plat::kVkHome, 0},
      {O::kVoiceSlider, 30, plat::kVkEnd, 255},  {O::kAutoSlider, 3, plat::kVkEnd, 25},
      {O::kTextSlider, 3, plat::kVkEnd, 128},
  };
  Open();
  for (const KeyCase& c : cases) {
    // The screen stays open across the cases, so each one sets its start value and focus directly
    // in the screen and does not depend on where the last key left them.
    Options().m_work.autoSpeed = Options().m_work.textSpeed = Options().m_work.musicVolume =
        Options().m_work.effectVolume = Options().m_work.voiceVolume = c.start;
    Options().m_focusItem = c.item;
    Key(c.key);
    const COptionsSettings& w = Options().m_work;
    const int32_t got = c.item == O::kAutoSlider   ? w.autoSpeed
                        : c.item == O::kTextSlider ? w.textSpeed
                        : c.item == O::kMusicSlider ? w.musicVolume
                        : c.item == O::kEffectSlider ? w.effectVolume
                                                     : w.voiceVolume;
    EXPECT_EQ(got, c.value) << c.item << " from " << c.start << " key " << c.key;
    // Left and Right keep the focus on the slider (its records point to itself).
    EXPECT_EQ(Options().m_focusItem, c.item);
  }
}

// With no focus the key acts on the slider under the cursor and gives it the focus, so further
// keys go on from there.
TEST_F(OptionsTest, HomeEndAndThePageKeysTakeTheHoveredSliderWhenNothingHasTheFocus) {
  Open();
  ASSERT_TRUE(FrameAt(At(O::kAutoSlider)));
  ASSERT_EQ(Options().m_hoverItem, O::kAutoSlider);
  ASSERT_EQ(Options().m_focusItem, kNoItem);
  Key(plat::kVkEnd);
  EXPECT_EQ(Options().m_work.autoSpeed, 25);
  EXPECT_EQ(Options().m_focusItem, O::kAutoSlider);
}

TEST_F(OptionsTest, WhileTheMusicIsMutedItsSliderCannotBeChosenAndIsDrawnDisabled) {
  world.ctx().settings.m_musicOn = 0;
  Open();
  const plat::Rect r = MastovOptionsItemArea(O::kMusicSlider);
  EXPECT_TRUE(Near(CanvasAt(plat::Point{r.right - 2, r.top + 2}), PartColour(A::kOptionPanel, 9)));
  // Two pixels right of the knob's centre, so the sample is on the knob, which has a disabled
  // picture of its own.
  EXPECT_TRUE(Near(CanvasAt(plat::Point{O::KnobX(O::kMusicSlider, 120) + 2, r.top + 2}), PartColour(A::kOptionParts, 138)));
  ASSERT_TRUE(FrameAt(At(O::kMusicSlider)));
  EXPECT_EQ(Options().m_hoverItem, kNoItem);
  // Had the press been taken, the value would be 0; staying at 120 shows that it was refused.
  Slide(O::kMusicSlider, 360);
  EXPECT_EQ(Options().m_work.musicVolume, 120);
  // Unmuted, it is drawn enabled again and takes the press.
  ClickItem(O::kMusicSwitch);
  EXPECT_EQ(options_host.log.back(), "music on");
  // No frame runs between the click and this sample, so the switch has to redraw the slider within
  // the click itself.
  EXPECT_TRUE(Near(CanvasAt(plat::Point{r.right - 2, r.top + 2}), PartColour(A::kOptionParts, 103)));
  Slide(O::kMusicSlider, 360);
  EXPECT_EQ(Options().m_work.musicVolume, 0);
}

struct FilterCase {
  const char* name;
  // Run on the fixture before Open. It reaches the world and the host through the reference, which
  // is why the fixture's members are public.
  std::function<void(OptionsTest&)> setup;
  std::vector<int32_t> refused;
  std::vector<int32_t> allowed;
};

TEST_F(OptionsTest, WhatCanBeChosenFollowsTheSettingsAndTheirMeans) {
  // Item numbers. An option already chosen is refused, as choosing it again would change nothing:
  // in the window mode case that is 6, 7, 10 and 32, the items for the window, speed 100, skipping
  // all and switch B off. Muting refuses the slider and test of that sound, but its switch stays
  // open.
  const FilterCase cases[] = {
      {"no display switch", [](OptionsTest& t) { t.world.ctx().app.m_displayCaps = 0; }, {5, 6, 22, 23, 24, 25}, {0, 1, 2, 3, 4}},
      {"window mode", [](OptionsTest&) {}, {6, 7, 10, 32}, {5, 8, 9, 11, 12, 13, 15, 16, 17, 18, 21, 26, 27, 28, 29, 30, 31, 33}},
      {"full screen", [](OptionsTest& t) { t.world.ctx().settings.m_fullScreen = 1; }, {5}, {6}},
      {"effect speed 50, read text only, switch B on",
       [](OptionsTest& t) {
         // Each setting moves the refusal to the other member of its group: speed 50 refuses 8 and
         // frees 7, read-only skipping refuses 11 and frees 10, switch B on refuses 33 and frees
         // 32.
         t.options_host.header.effectSpeed = 50;
         t.options_host.header.skipMode = 1;
         t.options_host.header.scenarioSwitchB = 1;
       },
       {8, 11, 33}, {7, 9, 10, 32}},
      {"no sound", [](OptionsTest& t) { t.world.sound_manager = false; },
       {12, 13, 15, 16, 17, 18, 19, 20, 21, 28, 29, 30}, {14, 26, 27, 31}},
      {"effects muted", [](OptionsTest& t) { t.world.ctx().settings.m_effectsOn = 0; }, {12, 29}, {16, 13, 28, 30}},
      {"voices muted", [](OptionsTest& t) { t.world.ctx().settings.m_voiceOn = 2; }, {13, 30, 18, 19, 20, 21}, {17, 12}},
      {"music muted", [](OptionsTest& t) { t.world.ctx().settings.m_musicOn = 0; }, {28}, {15, 29}},
  };
  for (const FilterCase& c : cases) {
    c.setup(*this);
    Open();
    for (int32_t i : c.refused) EXPECT_EQ(Options().FilterItem(i), kNoItem) << c.name << ": " << i;
    for (int32_t i : c.allowed) EXPECT_EQ(Options().FilterItem(i), i) << c.name << ": " << i;
    // Leaves by cancel, not OK, so that the case writes nothing into the settings or the header.
    Key(plat::kVkEscape);
    CloseAll();
    ASSERT_FALSE(manager.IsAnyOpen()) << c.name;
    // Back to the fixture's settings.
    world.ctx().app.m_displayCaps = 3;
    world.ctx().settings.m_fullScreen = 0;
    world.ctx().settings.m_effectsOn = world.ctx().settings.m_voiceOn = world.ctx().settings.m_musicOn = 1;
    world.sound_manager = true;
    // Starts from the struct's own defaults; only the effect speed is set again, since it decides
    // which of the speed items is refused.
    options_host.header = engine::HeaderSettings{};
    options_host.header.effectSpeed = 100;
  }
}

TEST_F(OptionsTest, TabAndShiftTabWalkPastWhatCannotBeChosen) {
  world.ctx().app.m_displayCaps = 0;  // neither 5 nor 6
  // With speed 0 chosen, kSpeed100 can be chosen, so it is the first stop after Quit once both
  // display items are passed over.
  options_host.header.effectSpeed = 0;
  Open();
  Options().m_focusItem = O::kQuit;
  Key(plat::kVkTab);
  EXPECT_EQ(Options().m_focusItem, O::kSpeed100);
  Options().m_focusItem = O::kFirstCharacter;
  Key(plat::kVkTab);
  EXPECT_EQ(Options().m_focusItem, O::kOk);
  // Shift is taken from the platform's key state, not from a key message, so it stays held until
  // it is cleared below.
  platform().input().SetSync(plat::kVkShift, true);
  Options().m_focusItem = O::kSpeed100;
  Key(plat::kVkTab);
  EXPECT_EQ(Options().m_focusItem, O::kQuit);
  // From nothing: the default focus's neighbour.
  Options().m_focusItem = kNoItem;
  Key(plat::kVkTab);
  EXPECT_EQ(Options().m_focusItem, O::kOk);
  // Without this the last Tab would still walk backwards.
  platform().input().SetSync(plat::kVkShift, false);
  // Switch B off (32 chosen) goes on along its second set's Down to 15.
  Options().m_focusItem = O::kQuickSwitch;
  Key(plat::kVkTab);
  EXPECT_EQ(Options().m_focusItem, O::kMusicSwitch);
}

// A click leaves the focus on the clicked item, so the first arrow key moves on from there.
TEST_F(OptionsTest, AfterAMouseClickTheArrowKeysMoveTheFocus) {
  Open();
  ClickItem(O::kSwitchA);
  ASSERT_EQ(Options().m_state, CPanel::kRunning);
  Key(plat::kVkDown);
  EXPECT_EQ(Options().m_focusItem, O::kAutoSlider);
  Key(plat::kVkDown);
  EXPECT_EQ(Options().m_focusItem, O::kTextSlider);
  Key(plat::kVkUp);
  EXPECT_EQ(Options().m_focusItem, O::kAutoSlider);
}

TEST_F(OptionsTest, TheHoveredItemShowsItsExplanationUntilItIsDrawnNormal) {
  Open();
  const plat::Point text = Middle(fixtures::MastovOptionsArtLayout::kExplanation);
  ASSERT_TRUE(FrameAt(At(O::kHelp)));
  EXPECT_TRUE(Near(CanvasAt(text), PartColour(A::kOptionTexts, 33)));
  EXPECT_TRUE(Near(CanvasAt(At(O::kHelp)), PartColour(A::kOptionParts, 5)));
  // The first call to Sounds() in this test, so it also shows that opening the screen loads no
  // sound; the single entry comes from the hover.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"SE003@36"});
  ASSERT_TRUE(FrameAt(At(O::kAutoSlider)));
  EXPECT_TRUE(Near(CanvasAt(text), PartColour(A::kOptionTexts, 9)));
  ASSERT_TRUE(FrameAt(plat::Point{630, 470}));
  EXPECT_TRUE(Near(CanvasAt(text), PartColour(A::kOptionPanel, 12)));
  EXPECT_EQ(Options().m_explanation, O::kNoExplanation);
}

TEST_F(OptionsTest, TheTestsPlayOnTheirChannelsAtTheWorkingVolumes) {
  world.ctx().app.m_voiceTestCount = 7;
  Open();
  Slide(O::kVoiceSlider, 360 + 232);
  world.sound_events.clear();
  ClickItem(O::kEffectTest);
  ClickItem(O::kVoiceTest);
  // Exactly one volume per test: the effects at the untouched 100, the voice at 255 from the
  // slider, which has not been stored by OK yet.
  EXPECT_EQ(VolumesOf(39), std::vector<int32_t>{100});
  EXPECT_EQ(VolumesOf(40), std::vector<int32_t>{255});
  const std::vector<std::string> sounds = Sounds();
  // Two loads for two clicks: the test buttons play their sample without a click sound beside it.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], "SETEST@39");
  // Of VTEST1 to VTEST7 only VTEST4 is there.
  EXPECT_EQ(sounds[1], "VTEST4@40");
  // With none of the numbered files left, the test falls back to the plain name.
  world.sound_files.erase("voice:VTEST4");
  ClickItem(O::kVoiceTest);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"VTEST@40"});
}

TEST_F(OptionsTest, ChangingTheSkipKindEndsTheRunningSkipOfTheOldKind) {
  for (int old_kind : {0, 1}) {
    // Set anew for each pass, because the OK of the first pass has written the new kind into the
    // header.
    options_host.header.skipMode = static_cast<uint8_t>(old_kind);
    options_host.skipping = old_kind == 0;
    options_host.read_skip = old_kind == 1 ? 2 : 0;
    Open();
    // Empties the queue, so that only messages posted by the clicks and OK are looked at.
    Posted();
    ClickItem(old_kind == 0 ? O::kSkipRead : O::kSkipAll);
    ClickItem(O::kOk);
    std::vector<uint32_t> commands;
    for (const plat::Message& m : Posted())
      if (m.kind == plat::MsgKind::kCommand) commands.push_back(m.code);
    // The read-text skip by its toggling command; the message skip, whose
    // command only starts one here, directly.
    EXPECT_EQ(commands, old_kind == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{32811u}) << old_kind;
    EXPECT_EQ(options_host.skipping, false) << old_kind;
    CloseAll();
  }
  // No skip running: nothing is sent.
  options_host.skipping = false;
  options_host.read_skip = 0;
  options_host.header.skipMode = 1;
  Open();
  Posted();
  ClickItem(O::kSkipAll);
  ClickItem(O::kOk);
  for (const plat::Message& m : Posted()) EXPECT_NE(m.kind, plat::MsgKind::kCommand);
}

TEST_F(OptionsTest, HelpAndQuitAskTheMainWindow) {
  Open();
  Posted();
  ClickItem(O::kHelp);
  ClickItem(O::kQuit);
  const std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kCommand);
  EXPECT_EQ(posted[0].code, 32776u);
  EXPECT_EQ(posted[1].kind, plat::MsgKind::kClose);
  // After asking the main window the screen is not running for one step; the next frame brings it
  // back.
  EXPECT_EQ(Options().m_state, CPanel::kAnimating);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Options().m_state, CPanel::kRunning);
}

TEST_F(OptionsTest, BackToTheTitleAsksAndItsYesRestoresRunsTheTitleAndLeavesTheCanvasInLayerZero) {
  Open();
  // Moves the effect volume to 0, so that the restored 100 at the end can be told from a volume
  // that never changed.
  Slide(O::kEffectSlider, 360);
  ClickItem(O::kBackToTitle);
  EXPECT_EQ(Options().m_state, CPanel::kAnimating);
  EXPECT_EQ(manager.TopScreen(), manager.Screen(CScreenManager::kConfirm));
  EXPECT_EQ(manager.Screen(CScreenManager::kConfirm)->m_mode, CConfirmScreen::kModeTitle);
  EXPECT_EQ(ScreenAs<CConfirmScreen>(CScreenManager::kConfirm).m_text, engine::Sjis("タイトルに戻ります"));
  // No: the screen goes on.
  ASSERT_TRUE(FrameAt(Middle(A::kNo)));
  Click(Middle(A::kNo));
  // The confirmation takes a few frames to go away. Once the options screen is on top again it
  // needs one frame more to return to kRunning.
  for (int i = 0; i < 5 && manager.TopScreen() != manager.Screen(CScreenManager::kOptions); ++i) ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Options().m_state, CPanel::kRunning);
  EXPECT_TRUE(options_host.log.empty() || options_host.log.back() != "title");
  // Yes: the volume as at the opening, the title's scenario, the screen closed.
  ClickItem(O::kBackToTitle);
  ASSERT_TRUE(FrameAt(Middle(A::kYes)));
  Click(Middle(A::kYes));
  // Taken while the screen is still open, to compare with layer 0 after everything has closed.
  const uint32_t canvas = CanvasAt(At(O::kHelp));
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_EQ(options_host.log.back(), "title");
  EXPECT_EQ(world.ctx().settings.m_effectVolume, 100);
  EXPECT_EQ(VolumesOf(0).back(), 100);
  EXPECT_EQ(Rgb(*surfaces.layers[0], At(O::kHelp).x, At(O::kHelp).y), canvas);
  // Either look of the Help item will do, normal (4) or highlighted (5); the check only makes sure
  // that the saved colour really came from the options art.
  EXPECT_TRUE(Near(canvas, PartColour(A::kOptionParts, 4)) || Near(canvas, PartColour(A::kOptionParts, 5)));
}

// Here the options screen lies over the title, so Yes has to close both before the title is
// started afresh.
TEST_F(OptionsTest, OpenedFromTheTitleTheYesClosesTheTitleToo) {
  ASSERT_TRUE(manager.OpenTitle(7));
  ASSERT_TRUE(FrameAt(Middle(A::TitleButton(3))));
  Click(Middle(A::TitleButton(3)));
  ASSERT_EQ(manager.TopScreen(), manager.Screen(CScreenManager::kOptions));
  ASSERT_TRUE(FrameAt(At(O::kBackToTitle)));
  ClickItem(O::kBackToTitle);
  ASSERT_TRUE(FrameAt(Middle(A::kYes)));
  Click(Middle(A::kYes));
  CloseAll();
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kTitle));
  EXPECT_EQ(options_host.log.back(), "title");
}

// 128 - 200 is below zero and becomes 0; 26 - 0 is 26 and becomes 25.
TEST_F(OptionsTest, StoredValuesOutsideASlidersRangeAreTakenAtItsEnds) {
  world.ctx().settings.m_messageSpeed = 200;
  options_host.header.autoModeWait = 0;
  Open();
  EXPECT_EQ(Options().m_work.textSpeed, 0);
  EXPECT_EQ(Options().m_work.autoSpeed, 25);
}

// Works from the header without the screen having been opened, and writes a switch that is off as
// 0 instead of leaving its variable out.
TEST_F(OptionsTest, CommitWritesBothScenarioSwitchesIntoTheirVariables) {
  options_host.header.scenarioSwitch = 1;
  options_host.header.scenarioSwitchB = 0;
  manager.CommitAll();
  EXPECT_EQ(options_host.variables.at(21), 1);
  EXPECT_EQ(options_host.variables.at(19), 0);
}

TEST_F(OptionsTest, AMissingImageRefusesTheOpen) {
  // The image lookup then returns null; opening has to fail as a whole and leave no half-open
  // screen behind.
  surfaces.images.erase("set_txt.ggp");
  EXPECT_FALSE(manager.OpenOptions());
  EXPECT_FALSE(manager.IsAnyOpen());
  EXPECT_FALSE(manager.IsOpen(CScreenManager::kOptions));
}

}  // namespace
}  // namespace branch2::testing
