// The panels' sound, volume and save-slot helpers against a recording sound
// side: which channel each plays on, at which volume, the mute, the failure
// boxes, the panel-sound name cache and the voice-test numbering.
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "window_world.h"
#include "windows/panel.h"

namespace engine {
namespace {

using testing::SoundEvent;
using testing::WindowWorld;
using Events = std::vector<SoundEvent>;

class PanelSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.sound_files = {{"se:TITLE01.WAV", 1}, {"se:BAD.WAV", 0}, {"voice:V01", 1}, {"voice:VBAD", 0},
                     {"se:TEST.WAV", 1}};
  }
  WindowWorld w;
};

TEST_F(PanelSoundTest, EachHelperPlaysOnItsChannel) {
  using Play = bool (*)(std::string_view, bool, int32_t);
  struct {
    Play play;
    const char* name;
    int32_t volume;
    bool result;
    Events events;
    const char* box;  // the failure box, or null
  } cases[] = {
      {PlayEffectSound, "TITLE01.WAV", -1, true, {{"load", 35, "TITLE01.WAV"}, {"volume", 35, "", 200}, {"play", 35}}, nullptr},
      {PlayEffectSound, "TITLE01.WAV", 90, true, {{"load", 35, "TITLE01.WAV"}, {"volume", 35, "", 90}, {"play", 35}}, nullptr},
      {PlayEffectSound, "BAD.WAV", -1, false, {{"load", 35, "BAD.WAV"}}, "効果音ファイルの読み込みに失敗しました。"},
      {PlayEffectSound, "NONE.WAV", -1, false, {}, nullptr},
      {PlayEffectSound, "", -1, false, {}, nullptr},
      {PlayVoiceFile, "V01", -1, true, {{"load", 40, "V01"}, {"volume", 40, "", 150}, {"play", 40}}, nullptr},
      {PlayVoiceFile, "VBAD", -1, false, {{"load", 40, "VBAD"}}, "効果音テスト用ファイルの読み込みに失敗しました。"},
      {PlayEffectTestSound, "TEST.WAV", -1, true, {{"load", 39, "TEST.WAV"}, {"volume", 39, "", 200}, {"play", 39}}, nullptr},
      {PlayEffectTestSound, "BAD.WAV", 3, false, {{"load", 39, "BAD.WAV"}}, "効果音テスト用ファイルの読み込みに失敗しました。"},
  };
  size_t boxes = 0;
  for (auto& c : cases) {
    EXPECT_EQ(c.play(c.name, true, c.volume), c.result) << c.name;
    EXPECT_EQ(w.TakeSound(), c.events) << c.name;
    if (c.box) {
      ASSERT_EQ(w.Boxes().size(), ++boxes);
      EXPECT_EQ(w.Boxes().back(), Sjis(c.box));
    }
    EXPECT_EQ(w.Boxes().size(), boxes);
  }
}

TEST_F(PanelSoundTest, TheMuteAndAMissingSoundSide) {
  w.effect_muted = true;
  EXPECT_TRUE(PlayEffectSound("TITLE01.WAV", true, -1));  // nothing played, and that is fine
  EXPECT_TRUE(PlayVoiceFile("V01", true, -1));            // every helper asks the effect mute
  EXPECT_TRUE(w.TakeSound().empty());
  EXPECT_TRUE(PlayEffectSound("TITLE01.WAV", false, -1));
  EXPECT_EQ(w.TakeSound().size(), 3u);

  w.ctx().windows.sound = nullptr;
  EXPECT_FALSE(PlayEffectSound("TITLE01.WAV", false, -1));
  EXPECT_FALSE(PlayVoiceTestSound("V", false, -1));
  EXPECT_TRUE(StopPanelSound(2));
  EXPECT_TRUE(SetEffectVolume(1));
  EXPECT_TRUE(SetBgmVolume(1));
  EXPECT_TRUE(SetVoiceVolume(1));
  EXPECT_TRUE(w.TakeSound().empty());
}

// No sound output: every playing helper answers false at once, with no
// failure box for the player to click away; the setters still answer true.
TEST_F(PanelSoundTest, WithoutASoundManagerNothingPlaysAndNoBoxComes) {
  w.sound_manager = false;
  CPanel p;
  EXPECT_FALSE(PlayEffectSound("BAD.WAV", false, -1));
  EXPECT_FALSE(PlayVoiceFile("VBAD", false, -1));
  EXPECT_FALSE(PlayEffectTestSound("BAD.WAV", false, -1));
  EXPECT_FALSE(PlayVoiceTestSound("V", false, -1));
  EXPECT_FALSE(p.PlayPanelSound(1, "BAD.WAV", false, -1));
  EXPECT_FALSE(p.PlayPanelSound(2, "TITLE01.WAV", true, -1));
  EXPECT_TRUE(StopPanelSound(2));
  EXPECT_TRUE(SetEffectVolume(1));
  EXPECT_TRUE(w.Boxes().empty());
  for (const SoundEvent& e : w.TakeSound()) EXPECT_NE(e.what, "load") << "nothing is loaded";
}

TEST_F(PanelSoundTest, APanelSoundIsLoadedOncePerName) {
  CPanel p;
  EXPECT_TRUE(p.PlayPanelSound(1, "TITLE01.WAV", true, -1));
  EXPECT_EQ(w.TakeSound(), (Events{{"load", 36, "TITLE01.WAV"}, {"volume", 36, "", 200}, {"play", 36}}));
  // The same name again: no reload, only the volume and a restart.
  EXPECT_FALSE(p.PlayPanelSound(1, "TITLE01.WAV", true, 10));
  EXPECT_EQ(w.TakeSound(), (Events{{"volume", 36, "", 10}, {"play", 36}}));
  // A name that is not found leaves the loaded sound and its name.
  EXPECT_FALSE(p.PlayPanelSound(1, "NONE.WAV", true, -1));
  EXPECT_FALSE(p.PlayPanelSound(1, "NONE.WAV", true, -1));
  EXPECT_TRUE(w.TakeSound().empty());
  // A sound that fails to load is not taken as loaded the next time.
  EXPECT_FALSE(p.PlayPanelSound(1, "BAD.WAV", true, -1));
  EXPECT_FALSE(p.PlayPanelSound(1, "BAD.WAV", true, -1));
  EXPECT_EQ(w.TakeSound(), (Events{{"load", 36, "BAD.WAV"}, {"load", 36, "BAD.WAV"}}));
  EXPECT_TRUE(p.PlayPanelSound(1, "TITLE01.WAV", true, -1));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 36, "TITLE01.WAV"}));
  // Each channel keeps its own name; channels 35..40 only.
  EXPECT_TRUE(p.PlayPanelSound(5, "TITLE01.WAV", true, -1));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 40, "TITLE01.WAV"}));
  EXPECT_FALSE(p.PlayPanelSound(6, "TITLE01.WAV", true, -1));
  EXPECT_FALSE(p.PlayPanelSound(-1, "TITLE01.WAV", true, -1));
  EXPECT_TRUE(w.TakeSound().empty());
  // A release forgets the names.
  p.ReleaseSurfaces();
  w.TakeSound();
  EXPECT_TRUE(p.PlayPanelSound(1, "TITLE01.WAV", true, -1));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 36, "TITLE01.WAV"}));
}

TEST_F(PanelSoundTest, TheVoiceTestNumberStartsFromTheClock) {
  w.ctx().app.m_voiceTestCount = 3;
  w.sound_files = {{"voice:VT1", 1}, {"voice:VT2", 1}, {"voice:VT3", 1}, {"voice:ONLY2", 1}, {"voice:PRE", 1}};
  struct {
    uint32_t clock;
    const char* prefix;
    const char* played;  // null: nothing
  } cases[] = {
      {0, "VT", "VT2"},  {1, "VT", "VT3"}, {2, "VT", "VT1"}, {3, "VT", "VT2"},
      {0, "ONLY", "ONLY2"},  // numbers without a file are passed over, wrapping round
      {2, "ONLY", "ONLY2"},
      {0, "PRE", "PRE"},     // no numbered file: the prefix alone
      {0, "NOPE", nullptr},
  };
  w.sound_files["voice:ONLY"] = 1;  // a numbered file comes before the prefix alone
  for (auto c : cases) {
    w.platform()->vclock().Set(c.clock);
    EXPECT_EQ(PlayVoiceTestSound(c.prefix, false, -1), c.played != nullptr) << c.clock << c.prefix;
    Events e = w.TakeSound();
    if (c.played) {
      EXPECT_EQ(e, (Events{{"load", 40, c.played}, {"volume", 40, "", 150}, {"play", 40}})) << c.clock;
    } else {
      EXPECT_TRUE(e.empty());
    }
  }
  w.ctx().app.m_voiceTestCount = 0;  // no numbered names at all
  EXPECT_TRUE(PlayVoiceTestSound("PRE", false, 7));
  EXPECT_EQ(w.TakeSound().front(), (SoundEvent{"load", 40, "PRE"}));
}

TEST_F(PanelSoundTest, VolumeSettersReachTheirChannels) {
  SetVoiceVolume(20);
  EXPECT_EQ(w.TakeSound(), (Events{{"volume", 32, "", 20}, {"volume", 40, "", 20}}));
  SetBgmVolume(30);
  EXPECT_EQ(w.TakeSound(), (Events{{"volume", 33, "", 30}}));
  SetEffectVolume(40);
  Events e = w.TakeSound();
  ASSERT_EQ(e.size(), 33u);
  EXPECT_EQ(e[31], (SoundEvent{"volume", 31, "", 40}));
  EXPECT_EQ(e[32], (SoundEvent{"volume", 39, "", 40}));
  StopPanelSound(3);
  EXPECT_EQ(w.TakeSound(), (Events{{"release", 38}}));
}

TEST_F(PanelSoundTest, SaveSlotTextIsBoundedToItsField) {
  std::array<uint8_t, kSaveInfoBytes> info{};
  info.fill('A');  // neither field has a terminator
  for (size_t i = 80; i < 160; ++i) info[i] = static_cast<uint8_t>('a' + i % 26);
  w.slot_info[4] = info;
  std::string text;
  ASSERT_TRUE(ReadSaveSlotText(4, text));
  EXPECT_EQ(text.size(), 80u);
  EXPECT_EQ(text[0], 'a' + 80 % 26);
  EXPECT_FALSE(ReadSaveSlotText(5, text));  // unused
  info[90] = 0;
  w.slot_info[-1] = info;
  ASSERT_TRUE(ReadSaveSlotText(-1, text));
  EXPECT_EQ(text.size(), 10u);
  SystemTime t;
  EXPECT_TRUE(ReadSaveSlotTime(4, t));
  EXPECT_EQ(t.year, 2024);
  EXPECT_FALSE(ReadSaveSlotTime(7, t));
  w.ctx().windows.game = nullptr;
  EXPECT_FALSE(ReadSaveSlotText(4, text));
}

}  // namespace
}  // namespace engine
