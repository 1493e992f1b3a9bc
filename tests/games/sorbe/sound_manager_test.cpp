// SORBE's channel manager and mixer lines on the headless mixer: the volume
// table at the group percentages, no mutes, the settle after the window
// came back, a start-up at 44100 Hz without the codec probe, and the mixer's
// setter at the music percentage.
#include <gtest/gtest.h>

#include "games/sorbe/sound/mixer_volume.h"
#include "sound/sound_manager.h"
#include "sound/stream_player.h"
#include "sound/volume_table.h"
#include "sound/sound_fixture.h"

namespace sorbe::testing {
namespace {

using engine::CSoundManager;
using engine::SoundManagerOptions;

// KOLVEN's stream player, with what it was given kept.
class WatchedStream final : public engine::CStreamPlayer {
 public:
  using CStreamPlayer::CStreamPlayer;
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
             engine::IStreamFileOpener* opener, uint8_t sticky, uint32_t seconds) override {
    started_rate = rate;
    started_loop = sticky;
    return CStreamPlayer::Start(device, rate, channels, bits, opener, sticky, seconds);
  }
  void SetMasterAttenuation(int32_t attenuation) override {
    master = attenuation;
    CStreamPlayer::SetMasterAttenuation(attenuation);
  }
  uint32_t started_rate = 0;
  uint8_t started_loop = 0;
  int32_t master = 1;
};

class WatchedManager final : public CSoundManager {
 public:
  WatchedManager(engine::EngineContext& ctx, engine::ISoundHost* host)
      : CSoundManager(ctx, host, SoundManagerOptions::Sorbe()) {}
  WatchedStream* watched = nullptr;

 protected:
  std::unique_ptr<engine::IStreamPlayer> MakeStreamPlayer() override {
    auto s = std::make_unique<WatchedStream>(platform_.clock());
    watched = s.get();
    return s;
  }
};

class SorbeSound : public engine::testing::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    settings().m_effectMasterPercent = 80;
    settings().m_voiceMasterPercent = 60;
    settings().m_musicMasterPercent = 50;
  }
  // A manager started, with a sound on channels 0, 32 and 35.
  std::unique_ptr<WatchedManager> Started() {
    auto m = std::make_unique<WatchedManager>(*ctx_, &host_);
    EXPECT_EQ(m->Init(nullptr, 0), 0);
    const plat::WaveFormat f = plat::WaveFormat::Pcm(2, 44100, 16);
    std::vector<int16_t> pcm(4000, 100);
    for (int32_t ch : {0, 32, 35}) EXPECT_TRUE(m->CreateChannelBuffers(ch, &f, pcm.data(), 8000));
    return m;
  }
  static int32_t BufferVolume(CSoundManager& m, int32_t ch) {
    int32_t v = 1;
    m.CurrentBuffer(ch)->GetVolume(&v);
    return v;
  }
  engine::CVolumeTable table_;
};

TEST_F(SorbeSound, ChannelVolumesComeFromTheTableAtTheGroupPercentage) {
  auto m = Started();
  struct Case {
    int32_t ch;
    uint8_t level;
    uint32_t entry;
  };
  const Case cases[] = {
      {33, 255, 127},  // music at 50 %
      {0, 200, 160},   // effects at 80 %
      {32, 100, 60},   // voice at 60 %
      {35, 10, 10},    // a system channel takes the level itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    m->SetChannelVolume(c.ch, c.level);
    EXPECT_EQ(m->ChannelAttenuation(c.ch), table_.Lookup(c.entry));
    EXPECT_EQ(m->ChannelVolume(c.ch), c.level);
    if (c.ch != 33) EXPECT_EQ(BufferVolume(*m, c.ch), table_.Lookup(c.entry));
  }
  EXPECT_EQ(m->watched->master, table_.Lookup(127)) << "the stream player gets the music's value";
}

TEST_F(SorbeSound, MutesChangeNothing) {
  auto m = Started();
  for (int32_t ch : {0, 32, 33}) m->SetChannelVolume(ch, 200);
  const int32_t before[] = {m->ChannelAttenuation(0), m->ChannelAttenuation(32), m->ChannelAttenuation(33)};
  m->SetEffectMute(true);
  m->SetVoiceMute(1);
  m->SetBgmMute(1);
  for (int32_t ch : {0, 32, 33}) m->SetChannelVolume(ch, 200);
  EXPECT_EQ(m->ChannelAttenuation(0), before[0]);
  EXPECT_EQ(m->ChannelAttenuation(32), before[1]);
  EXPECT_EQ(m->ChannelAttenuation(33), before[2]);
  EXPECT_EQ(m->watched->master, before[2]);
}

// The first change of the voice or the music after the window came back
// waits 400 ms; later ones, other channels and changes under a system
// screen do not.
TEST_F(SorbeSound, TheSettleAfterReactivationWaitsOnce) {
  auto m = Started();
  struct Step {
    bool reactivated;
    bool screen;
    int32_t ch;
    uint32_t waited;
  };
  const Step steps[] = {
      {true, false, 0, 0}, {true, true, 33, 0}, {true, false, 33, 400}, {false, false, 33, 0},
      {true, false, 32, 400}, {false, false, 32, 0},
  };
  for (const Step& s : steps) {
    host_.reactivated = s.reactivated;
    host_.sheet_open = s.screen;
    const uint32_t t0 = clock().Now();
    m->SetChannelVolume(s.ch, 100);
    EXPECT_EQ(clock().Now() - t0, s.waited) << s.ch << " screen " << s.screen;
    EXPECT_EQ(host_.reactivated, s.reactivated && s.waited == 0);
  }
}

TEST_F(SorbeSound, InitAnswersEachRefusalAndRunsAt44100) {
  for (const engine::testing::StartUpCase& c : engine::testing::SorbeStartUpCases()) {
    SCOPED_TRACE(c.what);
    Make();
    c.setup(*platform_);
    for (uint8_t kind : {0, 1}) {
      WatchedManager m(*ctx_, &host_);
      EXPECT_EQ(m.Init(nullptr, kind), c.status);
      if (c.status) continue;
      EXPECT_EQ(audio().OutputRate(), 44100u) << "whatever the rate kind";
      EXPECT_EQ(m.watched->started_rate, 44100u);
      EXPECT_EQ(m.watched->started_loop, 1);
    }
  }
}

// The mixer's setter: lines 1 and 2 at the music percentage, line 0 and
// the others as given, the controls settling 20 ms each time.
TEST_F(SorbeSound, MixerLinesAtTheMusicPercentage) {
  plat::SoftMixer& mixer = platform_->mixer();
  for (auto& l : mixer.lines) l = {true, 0, 2550, 2550};
  struct Case {
    const char* what;
    int32_t line;
    uint8_t level;
    void (*setup)(plat::SoftMixer&);
    bool want;
    uint32_t values[3];  // lines 0, 1, 2 afterwards
  };
  const Case cases[] = {
      {"synthesizer at 50 %", 1, 200, [](plat::SoftMixer&) {}, true, {2550, 1000, 2550}},
      {"wave line as given", 0, 200, [](plat::SoftMixer&) {}, true, {2000, 2550, 2550}},
      {"only a CD line", 2, 102,
       [](plat::SoftMixer& m) { m.lines[3].has_control = m.lines[4].has_control = false; }, true, {2550, 2550, 510}},
      {"no CD line at all", 2, 102,
       [](plat::SoftMixer& m) { m.lines[2].has_control = m.lines[3].has_control = m.lines[4].has_control = false; },
       false, {2550, 2550, 2550}},
      {"no mixer", 1, 200, [](plat::SoftMixer& m) { m.available = false; }, false, {2550, 2550, 2550}},
      {"a refused set", 1, 200, [](plat::SoftMixer& m) { m.refuse_writes = true; }, false, {2550, 2550, 2550}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& l : mixer.lines) l = {true, 0, 2550, 2550};
    mixer.available = true;
    mixer.refuse_writes = false;
    c.setup(mixer);
    CMixerVolume v(mixer, ctx_.get());
    const uint32_t t0 = clock().Now();
    EXPECT_EQ(v.SetVolume(c.line, c.level), c.want);
    EXPECT_EQ(clock().Now() - t0, 20u);
    mixer.available = true;
    for (int l = 0; l < 3; ++l) EXPECT_EQ(mixer.lines[static_cast<size_t>(l)].value, c.values[l]) << l;
    mixer.refuse_writes = false;
  }
  // Nothing is remembered and no mute holds: a mute set leaves the next level as it is.
  CMixerVolume v(mixer, ctx_.get());
  v.SetMidiMute(1);
  EXPECT_TRUE(v.SetVolume(1, 100));
  EXPECT_EQ(mixer.lines[1].value, 500u);
}

}  // namespace
}  // namespace sorbe::testing
