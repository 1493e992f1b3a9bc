// The options screen on the fixture art: the volumes and sound switches act
// on the channels at once and Cancel puts them back; OK writes the settings
// block, the save file header's values and the script's variables; the keys
// on a slider bar; the click and the mute in the order the player hears
// them; a skip of the old kind going on as the new kind; back to the title
// through the confirmation screen; the pictures of the items.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/confirm_art.h"
#include "fixtures/system_screen_art.h"
#include "platform/keys.h"
#include "system_screen_world.h"

namespace engine {
namespace {

using O = COptionsScreen;
using fixtures::OptionsItemRect;
using fixtures::OptionsSliderRow;
using fixtures::SystemScreenPartColour;
using testing::SoundEvent;

class OptionsScreenTest : public ::testing::Test {
 protected:
  OptionsScreenTest() : w(fixtures::OptionsArt()) {
    EngineSettings& s = w.world.ctx().settings;
    s.m_fullScreen = 0;
    s.m_messageSpeed = 40;
    s.m_effectsOn = 1;
    s.m_effectVolume = 200;
    s.m_musicOn = 1;
    s.m_musicVolume = 180;
    s.m_voiceOn = 1;
    s.m_voiceVolume = 150;
    w.world.ctx().app.m_displayCaps = 1;  // a 640x480 mode, a small desktop
    HeaderSettings& h = w.host.header;
    h.autoModeWait = 6;
    h.effectSpeed = 30;
    h.scenarioSwitch = 0;
    h.skipMode = 0;
    h.voiceSwitches[0] = 2;
    h.voiceSwitches[3] = 0x82;
    h.voiceSwitches[6] = 0x55;  // past the six switches: kept as it is
  }
  O& Screen() { return *static_cast<O*>(w.manager.Screen(CScreenManager::kOptions)); }
  void Open() {
    ASSERT_TRUE(w.manager.OpenOptions());
    w.Step();
    ASSERT_EQ(Screen().m_state, CPanel::kActive);
    w.world.TakeSound();
  }
  void ClickItem(int32_t item) {
    const plat::Rect r = OptionsItemRect(item);
    w.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  plat::Point OnBar(int32_t bar, int32_t offset) { return {O::kTrackX + 5 + offset, OptionsSliderRow(bar) + 4}; }
  // The channel volume events since the last take, by channel.
  std::map<int32_t, int32_t> Volumes(const std::vector<SoundEvent>& events) {
    std::map<int32_t, int32_t> v;
    for (const SoundEvent& e : events)
      if (e.what == "volume") v[e.channel] = e.value;
    return v;
  }

  testing::SystemScreens w;
};

TEST_F(OptionsScreenTest, DraggingTheEffectBarChangesItsChannelsLiveAndCancelRestoresVolumesAndMutes) {
  Open();
  const plat::Point down = OnBar(O::kEffectBar, 40);
  w.world.buttons[0] = true;
  w.manager.OnLButtonDown(1, &down);
  EXPECT_EQ(Screen().m_dragItem, O::kEffectBar);
  std::map<int32_t, int32_t> v = Volumes(w.world.TakeSound());
  for (int32_t c = 0; c < 32; ++c) EXPECT_EQ(v[c], 40 * 255 / 189) << c;
  EXPECT_EQ(v[39], 40 * 255 / 189);
  // The bar follows the pointer while the button is held, past its end too.
  for (int32_t offset : {100, 250}) {
    const plat::Point p = OnBar(O::kEffectBar, offset);
    w.manager.OnMouseMove(1, &p);
    v = Volumes(w.world.TakeSound());
    const int32_t want = std::min(offset, 189) * 255 / 189;
    for (int32_t c : {0, 17, 31, 39}) EXPECT_EQ(v[c], want) << offset;
    EXPECT_EQ(v.count(32), 0u);
  }
  w.world.buttons[0] = false;
  w.manager.OnLButtonUp(0, &down);
  // Music and voice off as well, and the voice bar moved by its keys.
  ClickItem(O::kMusicToggle);
  ClickItem(O::kEffectToggle);
  w.Move(OnBar(O::kVoiceBar, 10).x, OnBar(O::kVoiceBar, 10).y);
  w.Key(plat::kVkHome);
  std::vector<SoundEvent> live = w.world.TakeSound();
  EXPECT_EQ(testing::Only(live, {"music-mute"}), (std::vector<SoundEvent>{{"music-mute", 33, "", 1}}));
  EXPECT_EQ(testing::Only(live, {"midi-mute"}), (std::vector<SoundEvent>{{"midi-mute", 1, "", 1}}));
  EXPECT_EQ(testing::Only(live, {"effect-mute"}), (std::vector<SoundEvent>{{"effect-mute", 0, "", 1}}));
  EXPECT_EQ(Volumes(live)[32], 0);
  EXPECT_EQ(Volumes(live)[40], 0);
  EXPECT_EQ(w.world.ctx().settings.m_effectVolume, 200) << "nothing is stored before OK";

  w.Key(plat::kVkEscape);
  std::vector<SoundEvent> back = w.world.TakeSound();
  v = Volumes(back);
  for (int32_t c = 0; c < 32; ++c) EXPECT_EQ(v[c], 200) << c;
  EXPECT_EQ(v[32], 150);
  EXPECT_EQ(v[33], 180);
  EXPECT_EQ(testing::Only(back, {"effect-mute"}), (std::vector<SoundEvent>{{"effect-mute", 0, "", 0}}));
  EXPECT_EQ(testing::Only(back, {"music-mute"}), (std::vector<SoundEvent>{{"music-mute", 33, "", 0}}));
  EXPECT_EQ(testing::Only(back, {"midi-mute"}), (std::vector<SoundEvent>{{"midi-mute", 1, "", 0}}));
  EXPECT_EQ(testing::Only(back, {"mixer"}), (std::vector<SoundEvent>{{"mixer", 1, "", 180}}));
  EXPECT_TRUE(testing::Only(back, {"voice-mute"}).empty()) << "the voice switch was not changed";
  // The cancel sound comes last, on channel 38.
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.back(), (SoundEvent{"play", 38, "", 0}));
  const EngineSettings& s = w.world.ctx().settings;
  EXPECT_EQ((std::array{s.m_effectsOn, s.m_musicOn, s.m_voiceOn}), (std::array<uint32_t, 3>{1, 1, 1}));
  EXPECT_EQ((std::array{s.m_effectVolume, s.m_musicVolume, s.m_voiceVolume}), (std::array<uint8_t, 3>{200, 180, 150}));
  EXPECT_EQ(w.host.header_writes, 0);
  EXPECT_TRUE(w.host.variables.empty());
  w.StepUntilClosed();
  EXPECT_FALSE(w.manager.IsAnyOpen());
  EXPECT_EQ(w.world.fades.back().first, 400) << "the screen at opening fades back";
}

TEST_F(OptionsScreenTest, OkWritesTheSettingsTheHeaderAndTheVariables) {
  w.world.ctx().app.m_displayCaps = 3;  // a large desktop: a window may go full screen
  Open();
  ClickItem(O::kFullScreen);
  for (int32_t item : {int32_t{O::kScenarioToggle}, int32_t{O::kSkipRead}, 22, 23, 26, 22}) ClickItem(item);
  const plat::Point speed = OnBar(O::kSpeedBar, 0);
  w.Click(speed.x, speed.y);  // speed slider 0: the slowest typing
  const plat::Point wait = OnBar(O::kWaitBar, 0);
  w.Click(wait.x, wait.y);  // wait 0: the header's shortest wait, 1
  const plat::Point fade = OnBar(O::kFadeBar, 189);
  w.Click(fade.x, fade.y);  // effect speed 100
  w.host.skipping = true;   // a message skip runs: it goes on as a read-text skip
  w.Posted();
  // OK acts on the release, even away from it; meanwhile nothing highlights.
  const plat::Rect ok = OptionsItemRect(O::kOk);
  const plat::Point ok_at{ok.left + 2, ok.top + 2};
  w.world.buttons[0] = true;
  w.manager.OnLButtonDown(1, &ok_at);
  EXPECT_EQ(Screen().m_applyPending, 1);
  EXPECT_EQ(Screen().FilterItem(O::kCancel), kNoItem);
  w.world.buttons[0] = false;
  const plat::Point away{600, 470};
  w.manager.OnLButtonUp(0, &away);
  EXPECT_EQ(Screen().m_state, CPanel::kClosing);

  const EngineSettings& s = w.world.ctx().settings;
  EXPECT_EQ(s.m_messageSpeed, 128);
  EXPECT_EQ(w.host.display_modes, (std::vector<int32_t>{1}));
  EXPECT_EQ(w.host.text_speeds, (std::vector<std::pair<int32_t, int32_t>>{{0, 256}}));
  EXPECT_EQ((std::array{s.m_effectsOn, s.m_musicOn, s.m_voiceOn}), (std::array<uint32_t, 3>{1, 1, 1}));
  const HeaderSettings& h = w.host.header;
  EXPECT_EQ(w.host.header_writes, 1);
  EXPECT_EQ(h.scenarioSwitch, 1);
  EXPECT_EQ(h.skipMode, 1);
  EXPECT_EQ(h.autoModeWait, 1);
  EXPECT_EQ(h.effectSpeed, 100);
  // Switch 1 was flipped twice, 2 and 5 once; the other bits stay.
  EXPECT_EQ((std::array{h.voiceSwitches[0], h.voiceSwitches[1], h.voiceSwitches[2], h.voiceSwitches[3],
                        h.voiceSwitches[4], h.voiceSwitches[5], h.voiceSwitches[6]}),
            (std::array<uint8_t, 7>{2, 2, 0, 0x82, 2, 0, 0x55}));
  std::map<int32_t, int32_t> want{{21, 1}, {22, 100}, {101, 1}, {102, 1}, {103, 0}, {104, 1}, {105, 1}, {106, 0}};
  EXPECT_EQ(w.host.variables, want);
  std::vector<uint32_t> commands;
  for (const plat::Message& m : w.Posted())
    if (m.kind == plat::MsgKind::kCommand) commands.push_back(m.code);
  EXPECT_EQ(commands, (std::vector<uint32_t>{kCommandReadSkip}));
  w.StepUntilClosed();
  EXPECT_FALSE(w.manager.IsAnyOpen());

  // Commit mirrors what the header holds into the variables.
  w.host.variables.clear();
  w.host.header.effectSpeed = 7;
  w.manager.CommitAll();
  want[22] = 7;
  EXPECT_EQ(w.host.variables, want);
}

TEST_F(OptionsScreenTest, KeysOnASliderBarStepWithinItsRange) {
  struct Row {
    int32_t bar;
    int32_t range;
    int32_t right_step;
    int32_t page_up_from_40;
  };
  const Row rows[] = {
      {O::kSpeedBar, 128, 1, 38},   {O::kEffectBar, 255, 8, 0}, {O::kMusicBar, 255, 8, 0},
      {O::kVoiceBar, 255, 8, 0},    {O::kWaitBar, 25, 1, 22},   {O::kFadeBar, 100, 2, 15},
  };
  Open();
  for (const Row& r : rows) {
    // The pointer rests on the bar: Home and End act on it without a focus.
    const plat::Point at = OnBar(r.bar, 20);
    w.Move(at.x, at.y);
    int32_t& value = *[&]() -> int32_t* {
      COptionValues& v = Screen().m_work;
      switch (r.bar) {
        case O::kSpeedBar: return &v.speedSlider;
        case O::kEffectBar: return &v.effectVolume;
        case O::kMusicBar: return &v.musicVolume;
        case O::kVoiceBar: return &v.voiceVolume;
        case O::kWaitBar: return &v.autoWait;
        default: return &v.effectSpeed;
      }
    }();
    w.Key(plat::kVkEnd);
    EXPECT_EQ(value, r.range) << r.bar;
    w.Key(plat::kVkNext);
    EXPECT_EQ(value, r.range) << r.bar << ": Page Down stops at the end";
    w.Key(plat::kVkHome);
    EXPECT_EQ(value, 0) << r.bar;
    EXPECT_EQ(Screen().m_focusItem, r.bar);
    w.Key(plat::kVkRight);
    EXPECT_EQ(value, r.right_step) << r.bar;
    EXPECT_EQ(Screen().m_focusItem, r.bar) << "Right keeps the focus on the bar";
    w.Key(plat::kVkLeft);
    EXPECT_EQ(value, 0) << r.bar;
    value = std::min(40, r.range);
    w.Key(plat::kVkPrior);
    EXPECT_EQ(value, r.page_up_from_40) << r.bar;
    // Off the bar and without a focus the keys do nothing.
    Screen().m_focusItem = kNoItem;
    w.Move(600, 470);
    value = 40;
    w.Key(plat::kVkHome);
    EXPECT_EQ(value, 40) << r.bar;
  }
}

TEST_F(OptionsScreenTest, TheClickIsHeardBeforeTheMuteAndAfterTheUnmute) {
  Open();
  auto heard = [&] {
    std::vector<std::string> order;
    for (const SoundEvent& e : w.world.TakeSound()) {
      if (e.what == "effect-mute") order.push_back(e.value ? "mute" : "unmute");
      if (e.what == "play" && e.channel == 37) order.push_back("click");
    }
    return order;
  };
  ClickItem(O::kEffectToggle);
  EXPECT_EQ(heard(), (std::vector<std::string>{"click", "mute"}));
  EXPECT_EQ(Screen().FilterItem(O::kEffectBar), kNoItem) << "the effect slider is off with the effects";
  ClickItem(O::kEffectToggle);
  EXPECT_EQ(heard(), (std::vector<std::string>{"unmute", "click"}));
  // The click follows the working effect volume.
  const plat::Point bar = OnBar(O::kEffectBar, 0);
  w.Click(bar.x, bar.y);
  w.world.TakeSound();
  ClickItem(O::kSkipRead);
  const std::vector<SoundEvent> events = w.world.TakeSound();
  EXPECT_NE(std::find(events.begin(), events.end(), SoundEvent{"volume", 37, "", 0}), events.end());
}

TEST_F(OptionsScreenTest, TheTestsPlayOnTheirChannelsAtTheWorkingVolumes) {
  w.world.sound_files["voice:VTEST"] = 1;
  Open();
  const plat::Point bar = OnBar(O::kVoiceBar, 189);
  w.Click(bar.x, bar.y);
  w.world.TakeSound();
  ClickItem(O::kEffectTest);
  ClickItem(O::kVoiceTest);
  const std::vector<SoundEvent> events = w.world.TakeSound();
  const std::vector<SoundEvent> want{{"load", 39, "EFCTEST", 0}, {"volume", 39, "", 200}, {"play", 39, "", 0},
                                     {"load", 40, "VTEST", 0},   {"volume", 40, "", 255}, {"play", 40, "", 0}};
  EXPECT_EQ(events, want);
}

TEST_F(OptionsScreenTest, BackToTheTitleAsksFirstAndLeavesTheScreenAsTheGamePicture) {
  w.world.AddImages([] {
    std::vector<fixtures::ArchiveItem> art = fixtures::OptionsArt();
    for (auto& item : fixtures::ConfirmArt()) art.push_back(item);
    return art;
  }());
  Open();
  // No: the options screen is on top again.
  ClickItem(O::kBackToTitle);
  ASSERT_TRUE(w.manager.IsOpen(CScreenManager::kConfirm));
  EXPECT_EQ(w.manager.Screen(CScreenManager::kConfirm)->m_variant, CConfirmScreen::kBackToTitle);
  EXPECT_EQ(Screen().m_state, CPanel::kResuming);
  w.Step();
  w.Key(plat::kVkEscape);
  for (int i = 0; i < 3; ++i) w.Step();
  EXPECT_FALSE(w.manager.IsOpen(CScreenManager::kConfirm));
  EXPECT_EQ(w.manager.Depth(), 0);
  EXPECT_EQ(Screen().m_state, CPanel::kActive);
  EXPECT_EQ(w.host.titles, 0);
  // Yes: back to the title, and the options screen stays as layer 0's picture.
  ClickItem(O::kBackToTitle);
  w.Step();
  const size_t fades = w.world.fades.size();
  w.Key(plat::kVkReturn);
  w.StepUntilClosed();
  EXPECT_FALSE(w.manager.IsAnyOpen());
  EXPECT_EQ(w.host.titles, 1);
  EXPECT_EQ(w.world.fades.size(), fades) << "no fade back";
  EXPECT_EQ(testing::Rgb(*w.world.layers[0], 600, 470), fixtures::OptionsArtLayout::kBackground);
  EXPECT_FALSE(w.world.input_active);
}

TEST_F(OptionsScreenTest, ItemsShowTheirValuesAndWhatCannotBeChosen) {
  w.world.ctx().settings.m_effectsOn = 0;
  w.world.ctx().settings.m_fullScreen = 1;
  w.world.ctx().app.m_displayCaps = 0;  // no 640x480 mode and a small desktop: no switching
  w.host.header.autoModeWait = 0;  // no wait: the knob sits 7 pixels before the track
  Open();
  auto at = [&](int32_t item) {
    const plat::Rect r = OptionsItemRect(item);
    return w.world.Frame(r.left + 1, r.top + 1);
  };
  // The selected radio pressed; the other disabled (no switching on a small desktop).
  EXPECT_TRUE(testing::NearColour(at(O::kFullScreen), SystemScreenPartColour(84)));
  EXPECT_TRUE(testing::NearColour(at(O::kWindow), SystemScreenPartColour(89)));
  EXPECT_TRUE(testing::NearColour(at(O::kSkipAll), SystemScreenPartColour(92)));
  EXPECT_TRUE(testing::NearColour(at(O::kSkipRead), SystemScreenPartColour(93)));
  // Effects off: the off button; test and slider disabled.
  EXPECT_TRUE(testing::NearColour(at(O::kEffectToggle), SystemScreenPartColour(1)));
  EXPECT_TRUE(testing::NearColour(at(O::kEffectTest), SystemScreenPartColour(111)));
  const int32_t row = OptionsSliderRow(O::kEffectBar);
  EXPECT_TRUE(testing::NearColour(w.world.Frame(360 + 200 * 189 / 255 + 2, row + 2), SystemScreenPartColour(O::kKnobDisabled)));
  EXPECT_TRUE(testing::NearColour(w.world.Frame(fixtures::OptionsArtLayout::kLeftArrowX + 2, row + 2), SystemScreenPartColour(133)));
  // The voice switches: on for bit 1.
  EXPECT_TRUE(testing::NearColour(at(22), SystemScreenPartColour(29)));
  EXPECT_TRUE(testing::NearColour(at(23), SystemScreenPartColour(33)));
  const int32_t wait_row = OptionsSliderRow(O::kWaitBar);
  EXPECT_EQ(Screen().m_work.autoWait, -1);
  EXPECT_TRUE(testing::NearColour(w.world.Frame(353, wait_row + 2), SystemScreenPartColour(O::kKnobNormal)));
  // Without a step nothing of the stored 0 changes.
  w.Key(plat::kVkReturn);
  w.Key(plat::kVkEscape);
  EXPECT_EQ(w.host.header.autoModeWait, 0);
}

TEST_F(OptionsScreenTest, WithoutASoundManagerTheSoundGroupsCannotBeChosen) {
  w.world.has_sound_manager = false;
  Open();
  for (int32_t item = O::kEffectToggle; item <= O::kLastVoiceSwitch; ++item)
    EXPECT_EQ(Screen().FilterItem(item), kNoItem) << item;
  ClickItem(O::kOk);
  EXPECT_TRUE(testing::Only(w.world.TakeSound(), {"effect-mute"}).empty());
}

}  // namespace
}  // namespace engine
