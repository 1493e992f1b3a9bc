// MASTOV's channel manager on the headless device and the virtual clock:
// loading Ogg Vorbis straight into a channel's buffer, the volumes with
// their masters and mutes, the pause after the window came back, the fades.
#include "branch2/media/sound_manager.h"

#include "fixtures/sound_files.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "fixtures/archive_writer.h"
#include "fixtures/ogg_writer.h"
#include "sound/ogg_memory_decoder.h"
#include "sound/read_stream.h"
#include "sound/sound_system.h"
#include "sound/volume_table.h"
#include "sound/sound_fixture.h"

namespace branch2::testing {
namespace {

using engine::testing::Scaled;
using fixtures::LastGranule;
using fixtures::WithLastGranule;

class SoundManager : public engine::testing::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ctx_->profile.stream_buffer_seconds = 12;
    folder_ = fixtures::TestFolder();
  }
  void Start() {
    mgr_ = std::make_unique<CSoundManager>(*ctx_, &host_);
    int32_t hr = 1;
    ASSERT_EQ(mgr_->Init(&hr, 0), 0);
    EXPECT_EQ(hr, 0);
  }
  // A mono 22050 Hz sound of `n` equal samples on channel `ch`.
  void LoadLevel(int32_t ch, int16_t level, size_t n = 22050) {
    std::vector<int16_t> s(n, level);
    plat::WaveFormat f = plat::WaveFormat::Pcm(1, 22050, 16);
    ASSERT_TRUE(mgr_->CreateChannelBuffers(ch, &f, s.data(), static_cast<uint32_t>(n * 2)));
  }
  // An oggenc tone and libvorbisfile's decode of it.
  std::vector<uint8_t> MakeOgg(const char* name, int channels, double seconds, std::vector<int16_t>& decoded) {
    auto path = folder_ / name;
    EXPECT_TRUE(fixtures::MakeToneOgg(path, 22050, channels, seconds, 330));
    EXPECT_TRUE(fixtures::VorbisDecode(path, decoded));
    return fixtures::ReadFile(path);
  }
  std::vector<int16_t> BufferSamples(int32_t ch) {
    plat::SoundBuffer* b = mgr_->CurrentBuffer(ch);
    if (!b) return {};
    plat::LockedRegions r;
    b->Lock(0, 0, r, plat::kLockEntireBuffer);
    std::vector<int16_t> out(r.first_bytes / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(r.first[2 * i] | r.first[2 * i + 1] << 8);
    b->Unlock(r);
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<CSoundManager> mgr_;
};

// Through the program's sound system: an oggenc effect on channel 5, mixed,
// is libvorbisfile's decode scaled by the volume table.
TEST_F(SoundManager, AnOggEffectPlaysAsItsDecodeScaledByTheVolumeTable) {
  engine::CSoundSystem sys(*ctx_, &host_, MakeSoundManager);
  ASSERT_EQ(sys.Init(nullptr), 0);
  auto* mgr = dynamic_cast<CSoundManager*>(sys.m_manager.get());
  ASSERT_NE(mgr, nullptr) << "the maker's manager";
  std::vector<int16_t> want;
  std::vector<uint8_t> file = MakeOgg("se.ogg", 2, 0.5, want);
  engine::MemoryReadStream in(file);
  ASSERT_TRUE(sys.LoadSound(&in, static_cast<uint32_t>(file.size()), 5));
  EXPECT_EQ(mgr->ChannelBufferCount(5), 4);
  EXPECT_EQ(mgr->CurrentBuffer(5)->flags(), 0x100E8u);
  EXPECT_EQ(mgr->CurrentBuffer(5)->size(), want.size() * 2);
  settings().m_effectMasterPercent = 70;
  mgr->SetChannelVolume(5, 200);
  size_t start = audio().Capture().size() / 2;
  mgr->Play(5, 0, 0);
  clock().Advance(700);
  EXPECT_FALSE(mgr->IsChannelPlaying(5));
  std::vector<int16_t> cap = audio().Capture();
  int32_t gain = plat::GainQ16(engine::CVolumeTable().Lookup(200 * 70 / 100));
  ASSERT_GE(cap.size(), start * 2 + want.size() + 200);
  for (size_t i = 0; i < want.size() + 200; ++i)
    ASSERT_EQ(cap[start * 2 + i], i < want.size() ? Scaled(want[i], gain) : 0) << i;
}

// The length comes from the stream's header (its last page): a page that
// claims half the samples, or more than the pages hold, gives a buffer of
// that length, decoded into as far as it reaches (ASan watches its end),
// silence after the data.
TEST_F(SoundManager, AnOggWhoseHeaderLengthIsWrongStaysInsideItsBuffer) {
  Start();
  std::vector<int16_t> decoded;
  std::vector<uint8_t> file = MakeOgg("t.ogg", 2, 6.0, decoded);
  const int64_t frames = LastGranule(file);
  ASSERT_EQ(static_cast<size_t>(frames) * 2, decoded.size());
  bool shorter = false, longer = false;
  for (int64_t claimed : {frames / 2, frames + 5000}) {
    SCOPED_TRACE(claimed);
    std::vector<uint8_t> forged = WithLastGranule(file, claimed);
    engine::COggMemoryDecoder header;
    ASSERT_TRUE(header.Open(forged.data(), static_cast<uint32_t>(forged.size())));
    const size_t length = static_cast<size_t>(header.GetLength64() / 2);
    // What the stream really decodes to.
    std::vector<int16_t> data;
    auto path = folder_ / "forged.ogg";
    ASSERT_TRUE(fixtures::WriteBytes(path, forged));
    ASSERT_TRUE(fixtures::VorbisDecode(path, data));
    shorter = shorter || length < data.size();
    longer = longer || length > data.size();

    ASSERT_TRUE(mgr_->LoadOggChannel(7, forged.data(), static_cast<uint32_t>(forged.size())));
    std::vector<int16_t> got = BufferSamples(7);
    ASSERT_EQ(got.size(), length);
    size_t real = std::min(got.size(), data.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<ptrdiff_t>(real), data.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<ptrdiff_t>(real), got.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(mgr_->ChannelBufferCount(7), 4);
  }
  EXPECT_TRUE(shorter) << "a header shorter than its data";
  EXPECT_TRUE(longer) << "a header longer than its data";
}

// What cannot be opened leaves the channel's sound alone; what fails to
// decode leaves the channel empty, not half silent.
TEST_F(SoundManager, WhatIsNotLoaded) {
  Start();
  std::vector<int16_t> decoded;
  std::vector<uint8_t> file = MakeOgg("t.ogg", 1, 10.0, decoded);
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (std::memcmp(&file[i], "OggS", 4) == 0) pages.push_back(i);
  }
  ASSERT_GE(pages.size(), 5u);
  // A page left out in the middle: a hole the decoder reports.
  std::vector<uint8_t> holed(file.begin(), file.begin() + static_cast<ptrdiff_t>(pages[3]));
  holed.insert(holed.end(), file.begin() + static_cast<ptrdiff_t>(pages[4]), file.end());
  struct Case {
    const char* what;
    int32_t ch;
    std::vector<uint8_t> bytes;
    int buffers_after;
  };
  const Case cases[] = {
      {"not Ogg", 4, std::vector<uint8_t>(3000, 7), 4},
      {"cut inside its headers", 4, std::vector<uint8_t>(file.begin(), file.begin() + 200), 4},
      {"a length above the limit", 4, WithLastGranule(file, int64_t{1} << 40), 4},
      {"no length", 4, WithLastGranule(file, 0), 4},
      {"no such channel", 41, file, 4},
      {"a page missing", 4, holed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadLevel(4, 1000);
    EXPECT_FALSE(mgr_->LoadOggChannel(c.ch, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
    EXPECT_EQ(mgr_->ChannelBufferCount(4), c.buffers_after);
  }
}

// The volume of each channel group: the masters scale 0-33, 34-40 take the
// table as it is, a mute silences and keeps the volume byte. Channel 33's
// volume goes to the stream player and nothing is kept in the channel.
TEST_F(SoundManager, VolumesMastersAndMutes) {
  Start();
  engine::CVolumeTable t;
  struct Case {
    int32_t ch;
    uint8_t v;
    uint8_t effect_pct, voice_pct, music_pct;
    uint8_t effect_mute, voice_mute;
    int32_t want;
  };
  const Case cases[] = {
      {0, 255, 50, 100, 100, 0, 0, t.Lookup(127)},
      {31, 200, 80, 10, 10, 0, 0, t.Lookup(160)},
      {31, 200, 80, 10, 10, 1, 0, -10000},
      {32, 255, 10, 50, 10, 0, 0, t.Lookup(127)},
      {32, 255, 10, 50, 10, 1, 0, t.Lookup(127)},
      {32, 255, 10, 50, 10, 0, 1, -10000},
      {33, 100, 10, 10, 50, 1, 1, t.Lookup(50)},
      {34, 128, 10, 20, 30, 1, 1, t.Lookup(128)},
      {37, 90, 0, 0, 0, 1, 1, t.Lookup(90)},
      {40, 255, 0, 0, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    if (c.ch != 33) LoadLevel(c.ch, 1000);
    settings().m_effectMasterPercent = c.effect_pct;
    settings().m_voiceMasterPercent = c.voice_pct;
    settings().m_musicMasterPercent = c.music_pct;
    mgr_->SetEffectMute(c.effect_mute != 0);
    mgr_->SetVoiceMute(c.voice_mute);
    mgr_->SetChannelVolume(c.ch, c.v);
    if (c.ch == 33) {
      engine::IStreamPlayer* s = mgr_->stream();
      EXPECT_EQ(s->SlotVolume(s->CurrentSlot()), c.want);
      EXPECT_EQ(mgr_->ChannelVolume(33), 0) << "nothing kept in the channel";
      continue;
    }
    EXPECT_EQ(mgr_->ChannelAttenuation(c.ch), c.want);
    int32_t att = 1;
    mgr_->CurrentBuffer(c.ch)->GetVolume(&att);
    EXPECT_EQ(att, c.want);
    EXPECT_EQ(mgr_->ChannelVolume(c.ch), c.v);
  }
}

// The first change of the voice's volume after the window came back waits
// 400 ms on the clock, once; the others, and the music, never do. A fade-in
// prepared while the flag is set waits the same.
TEST_F(SoundManager, TheVoiceWaitsOnceAfterTheWindowCameBack) {
  Start();
  LoadLevel(3, 1000);
  LoadLevel(32, 1000);
  struct Step {
    bool came_back;
    int32_t ch;
    bool fade_in;
    uint32_t waited;
    bool flag_after;
  };
  const Step steps[] = {
      {true, 5, false, 0, true},   {true, 33, false, 0, true}, {true, 37, false, 0, true},
      {true, 32, false, 400, false}, {false, 32, false, 0, false}, {true, 3, true, 400, false},
      {true, 32, true, 400, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ch);
    host_.reactivated = s.came_back;
    uint32_t t0 = clock().Now();
    if (s.fade_in)
      EXPECT_TRUE(mgr_->FadeInChannel(s.ch, 300));
    else
      mgr_->SetChannelVolume(s.ch, 100);
    EXPECT_EQ(clock().Now() - t0, s.waited);
    EXPECT_EQ(host_.reactivated, s.flag_after);
  }
}

// Fades on the virtual clock, channel by group: a fade-in rises from
// silence to the channel's volume byte, a fade-out falls to silence, stops
// the channel and tells the script; both end at the group's setting and
// the step that ends one says so.
TEST_F(SoundManager, FadesEndAtTheGroupsSetting) {
  Start();
  settings().m_effectVolume = 90;
  settings().m_voiceVolume = 70;
  settings().m_musicVolume = 60;
  struct Case {
    int32_t ch;
    bool fade_in;
    uint8_t end_volume;
  };
  const Case cases[] = {{3, true, 90}, {3, false, 90}, {32, true, 70}, {32, false, 70},
                        {34, true, 90}, {36, true, 0},  {38, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ch << (c.fade_in ? " in" : " out"));
    LoadLevel(c.ch, 1000, 22050 * 4);
    mgr_->SetChannelVolume(c.ch, 200);
    host_.states.clear();
    if (c.fade_in) {
      // From silence; the play that follows keeps the fade.
      ASSERT_TRUE(mgr_->FadeInChannel(c.ch, 1000));
      EXPECT_EQ(mgr_->ChannelVolume(c.ch), 0);
      mgr_->Play(c.ch, 1, 0);
      EXPECT_TRUE(mgr_->IsFadingIn(c.ch));
    } else {
      mgr_->Play(c.ch, 1, 0);
      ASSERT_TRUE(mgr_->FadeOutChannel(c.ch, 1000));
    }
    for (int step = 1; step <= 20; ++step) {
      clock().Advance(50);
      bool ended = mgr_->UpdateChannelFades(clock().Now());
      EXPECT_EQ(ended, step == 20) << step;
      if (step < 20) {
        int want = c.fade_in ? 200 * 50 * step / 1000 : 200 * (1000 - 50 * step) / 1000;
        EXPECT_EQ(mgr_->ChannelVolume(c.ch), want) << step;
      }
    }
    EXPECT_EQ(mgr_->ChannelVolume(c.ch), c.end_volume);
    EXPECT_FALSE(mgr_->IsFadingIn(c.ch));
    EXPECT_FALSE(mgr_->IsFadingOut(c.ch));
    EXPECT_FALSE(mgr_->UpdateChannelFades(clock().Now())) << "nothing left to end";
    if (c.fade_in) {
      EXPECT_TRUE(host_.states.empty());
    } else {
      EXPECT_FALSE(mgr_->IsChannelPlaying(c.ch));
      EXPECT_EQ(host_.states, (std::vector<std::pair<int32_t, uint8_t>>{{c.ch, 0}}));
    }
    mgr_->ReleaseChannel(c.ch);
  }
}

TEST_F(SoundManager, AFadeInOfAPlayingChannelIsRefusedAndOneOfNoTimeClearsTheFlags) {
  Start();
  LoadLevel(6, 1000, 22050 * 2);
  mgr_->SetChannelVolume(6, 150);
  mgr_->Play(6, 1, 0);
  EXPECT_FALSE(mgr_->FadeInChannel(6, 500));
  EXPECT_FALSE(mgr_->IsFadingIn(6));
  EXPECT_EQ(mgr_->ChannelVolume(6), 150) << "left as it was";
  ASSERT_TRUE(mgr_->FadeOutChannel(6, 500));
  EXPECT_TRUE(mgr_->IsFadingOut(6));
  EXPECT_TRUE(mgr_->FadeInChannel(6, 0)) << "0 ms, playing or not";
  EXPECT_FALSE(mgr_->IsFadingOut(6));
  EXPECT_FALSE(mgr_->IsFadingIn(6));
  EXPECT_TRUE(mgr_->IsChannelPlaying(6));
  EXPECT_TRUE(mgr_->PrepareFadeIn(33, 700)) << "the music's time is kept";
}

// The position of a channel's buffer in ms; channel 33 has no buffer of its
// own and answers 0.
TEST_F(SoundManager, PlayPositions) {
  Start();
  LoadLevel(9, 1000, 22050 * 2);
  mgr_->Play(9, 0, 0);
  clock().Advance(200);
  EXPECT_EQ(mgr_->GetPlayPosition(9), 200u);
  EXPECT_EQ(mgr_->GetChannelPositionMs(9), 200u);
  EXPECT_EQ(mgr_->GetPlayPosition(12), 0u);
  EXPECT_EQ(mgr_->GetPlayPosition(33), 0u);
}

// Buffers made by hand: the first place, then three copies over its data.
TEST_F(SoundManager, AChannelBufferAndItsCopies) {
  Start();
  LoadLevel(2, 500);
  plat::WaveFormat f = plat::WaveFormat::Pcm(2, 44100, 16);
  plat::SoundBuffer* b = mgr_->CreateChannelBuffer(2, f, 4000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(mgr_->ChannelBufferCount(2), 1) << "the old four released";
  EXPECT_EQ(b->flags(), 0x100E8u);
  EXPECT_EQ(b->size(), 4000u);
  mgr_->DuplicateChannelBuffers(2);
  EXPECT_EQ(mgr_->ChannelBufferCount(2), 4);
  EXPECT_EQ(mgr_->CreateChannelBuffer(2, plat::WaveFormat::Pcm(3, 44100, 16), 4000), nullptr);
  EXPECT_EQ(mgr_->ChannelBufferCount(2), 0);
  EXPECT_EQ(mgr_->CreateChannelBuffer(-1, f, 4000), nullptr);
}

// The output rate by rate kind, and start-up failures.
TEST_F(SoundManager, InitRatesAndFailures) {
  struct Case {
    const char* what;
    uint8_t kind;
    void (*setup)(plat::HeadlessPlatform&);
    uint8_t want;
  };
  const Case cases[] = {
      {"22050 Hz", 0, [](plat::HeadlessPlatform&) {}, 0},
      {"44100 Hz", 1, [](plat::HeadlessPlatform&) {}, 0},
      {"no cooperative level", 0, [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_cooperative = true; }, 2},
      {"no primary buffer", 0, [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_primary = true; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    c.setup(*platform_);
    CSoundManager m(*ctx_, &host_);
    EXPECT_EQ(m.Init(nullptr, c.kind), c.want);
    if (c.want != 0) {
      EXPECT_EQ(m.device(), nullptr);
      continue;
    }
    EXPECT_EQ(m.OutputRate(), c.kind ? 44100u : 22050u);
    EXPECT_EQ(m.RateKind(), c.kind);
    EXPECT_EQ(audio().OutputRate(), m.OutputRate());
    ASSERT_NE(m.stream(), nullptr);
    m.Shutdown();
    EXPECT_EQ(m.stream(), nullptr);
    EXPECT_EQ(m.Init(nullptr, 1 - c.kind), 0) << "again at the other rate";
    EXPECT_EQ(audio().OutputRate(), c.kind ? 22050u : 44100u);
  }
  Make();
  platform_->options().audio_available = false;
  CSoundManager none(*ctx_, &host_);
  int32_t hr = 0;
  EXPECT_EQ(none.Init(&hr, 0), 1);
  EXPECT_EQ(hr, plat::kAudioNoDevice);
}

// Without the IMA ADPCM codec the manager starts: effects play, but there
// is no music side, and the sound system reports the codec missing.
TEST_F(SoundManager, StartUpWithoutTheCodecPlaysEffectsButNoMusic) {
  platform_->codecs().drivers.clear();
  host_.music.Add("BGM.WAV", fixtures::PcmWave(2, 22050, std::vector<int16_t>(22050 * 2, 1000)));
  engine::CSoundSystem sys(*ctx_, &host_, MakeSoundManager);
  EXPECT_EQ(sys.Init(nullptr), 0x01) << "running, codec missing";
  ASSERT_NE(sys.m_manager, nullptr);
  engine::CSoundManager& m = *sys.m_manager;
  EXPECT_EQ(m.stream(), nullptr);
  EXPECT_EQ(m.m_imaDriver, 0u);
  std::vector<int16_t> s(22050, 3000);
  plat::WaveFormat f = plat::WaveFormat::Pcm(1, 22050, 16);
  ASSERT_TRUE(m.CreateChannelBuffers(3, &f, s.data(), static_cast<uint32_t>(s.size() * 2)));
  m.SetChannelVolume(3, 255);
  m.Play(3, 0, 0);
  EXPECT_FALSE(m.LoadChannel(nullptr, 0, engine::kMusicChannel, "BGM.WAV"));
  m.Play(engine::kMusicChannel, 1, 0);
  clock().Advance(100);
  EXPECT_TRUE(m.IsChannelPlaying(3));
  EXPECT_FALSE(m.IsChannelPlaying(engine::kMusicChannel));
  std::vector<int16_t> cap = audio().Capture();
  ASSERT_FALSE(cap.empty());
  EXPECT_EQ(cap[cap.size() - 2], 3000) << "the effect alone";
}

}  // namespace
}  // namespace branch2::testing
