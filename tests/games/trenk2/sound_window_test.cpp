// TRENK2's sound system in the real program window: the start-up's status
// as the creation's questions see it (the codec removed asks the
// DirectSound question), and IMA ADPCM music ended by its notice, which
// the window's handler turns into a stop of channel 33 and its record 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "games/trenk2/sound/sound_manager.h"
#include "sound/sound_fixture.h"
#include "trenk2_app_fixture.h"
#include "trenk2_sound_fixture.h"

namespace trenk2::testing {
namespace {

using engine::kMusicChannel;
using engine::Sjis;

class Trenk2SoundWindow : public Trenk2AppFixture {
 protected:
  void SetUp() override {
    Trenk2AppFixture::SetUp();
    // The app and its factory take copies of real_sound_ when MakeApp builds them, so the switch
    // is set here, before a test makes its app. Set later, it would leave the fake sound system in
    // place.
    real_sound_.on = true;
  }
};

TEST_F(Trenk2SoundWindow, TheCreationAsksByTheSoundSystemsStatus) {
  const char* kNoDevice = "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
  const char* kNoAdpcm =
      "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
  struct Case {
    const char* what;
    bool codec_removed;
    bool codec_renamed;
    bool midi;
    const char* text;  // null: no question
    const char* code;
    std::array<uint8_t, 3> switches;  // voice, effects, music afterwards
  };
  const std::vector<Case> cases = {
      {"all well", false, false, true, nullptr, "", {1, 1, 1}},
      {"codec removed, Yes", true, false, true, kNoDevice, " ( CODE = 1:0 )", {0, 0, 1}},
      {"codec removed, no MIDI, Yes", true, false, false, kNoDevice, " ( CODE = 1:0 )", {0, 0, 0}},
      {"codec under other names, Yes", false, true, true, kNoAdpcm, " ( CODE = 0:0 )", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cfg_ = FakeConfig{};
    cfg_.midi_device = c.midi;
    WriteSetup("[StartUpInfo]\r\nTITLE=sound\r\n");
    // The run without MIDI has two Yes answers ready, since another question can come before the
    // one about sound. The text check below therefore looks at the last box.
    options_.answers = c.midi ? std::vector<int32_t>{plat::kAnswerYes}
                              : std::vector<int32_t>{plat::kAnswerYes, plat::kAnswerYes};
    TestTrenk2App& app = MakeApp();
    // The codec list belongs to the platform, which MakeApp creates anew, so it is altered after
    // MakeApp and before InitInstance brings up the window.
    if (c.codec_removed) platform_->codecs().drivers.clear();
    if (c.codec_renamed) platform_->codecs().drivers[0].details.short_name = "IMA ADPCM";
    ASSERT_EQ(app.InitInstance(), 1);
    const std::vector<std::string> boxes = BoxTexts();
    if (c.text) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back(), Sjis(c.text) + c.code);
    } else {
      EXPECT_EQ(boxes.size(), c.midi ? 0u : 1u);
    }
    // With the codec removed, voice and effects go off and music follows the MIDI device: 1 with
    // it, 0 without. A renamed codec leaves the three switches on.
    const engine::EngineSettings& s = app.settings();
    EXPECT_EQ((std::array<uint8_t, 3>{static_cast<uint8_t>(s.m_voiceOn), static_cast<uint8_t>(s.m_effectsOn),
                                      static_cast<uint8_t>(s.m_musicOn)}),
              c.switches);
    EXPECT_EQ(dynamic_cast<CSoundManager*>(app.window->sound()) != nullptr, !c.codec_removed)
        << "TRENK2's manager, or none";
    app.ExitInstance();
  }
}

TEST_F(Trenk2SoundWindow, AdpcmMusicEndsThroughTheWindowsNoticeHandler) {
  engine::testing::FakeSoundHost music;
  // 22050 * 3 = 66150 mono frames at 22050 Hz last 3000 ms, the lower bound checked below.
  const AdpcmMusic adpcm = SoxAdpcm(22050, 1, 22050 * 3);
  music.music.Add("BGM.WAV", adpcm.file);
  // The pointer must be set before Start, which copies it into the factory. The host is a local,
  // so the app is exited while it still exists.
  real_sound_.music = &music;
  RecordingWindow& w = Start();
  auto* m = dynamic_cast<CSoundManager*>(w.sound());
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->LoadStreamTrack("BGM.WAV"));
  ASSERT_TRUE(m->ring_player()->adpcm());
  m->Play(kMusicChannel, 0, 0);
  ASSERT_TRUE(m->IsChannelPlaying(kMusicChannel));
  // A nonzero state is planted in the fake script, so that the 0 found later can only come from
  // the stop.
  app_->fakes->script->state[kMusicChannel] = 4;
  plat::VirtualClock& clock = platform_->vclock();
  const uint32_t t0 = clock.Now();
  // Each round moves the clock by 10 ms and then pumps, so that a due notice can reach the window.
  // The cap of 1000 rounds (10 s) ends the loop if the stop never comes.
  for (int i = 0; i < 1000 && m->IsChannelPlaying(kMusicChannel); ++i) {
    clock.Advance(10);
    Pump();
  }
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  const uint32_t stopped = clock.Now() - t0;
  EXPECT_GE(stopped, 3000u) << "not before the music's end";
  EXPECT_LE(stopped, 3600u) << "at the first tick after it";
  EXPECT_EQ(app_->fakes->script->state[kMusicChannel], 0);
  EXPECT_FALSE(m->ring_player()->timer_active());
  m->Play(kMusicChannel, 0, 0);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel)) << "stopped, not released: it plays again";
  app_->ExitInstance();
}

}  // namespace
}  // namespace trenk2::testing
