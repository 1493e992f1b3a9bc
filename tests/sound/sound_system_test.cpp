/*
 * Follows sounds from file bytes to the mixed output. CSoundSystem recognises a file by its
 * content, decodes Ogg or IMA ADPCM or takes PCM as it is, and fills a channel buffer of its
 * manager, which BufferSamples reads back for comparison with reference decodes. Tests that use
 * sys_ call Start first; the start-up test builds its own systems on faulty platforms. Other tests
 * feed damaged files, and the last one compares the captured mix sample by sample.
 */
#include "sound/sound_system.h"

#include <fstream>

#include "storage/archive_set.h"

#include "fixtures/sound_files.h"
#include "fixtures/tools.h"
#include "fixtures/wave_writer.h"
#include "sound/volume_table.h"
#include "sound_fixture.h"

namespace engine::testing {
namespace {

class SoundSystem : public SoundFixture {
 protected:
  bool Load(const std::vector<uint8_t>& file, int32_t ch) {
    // The stream ends with this call, so LoadSound has to read all it needs before it returns.
    MemoryReadStream s(file);
    return sys_->LoadSound(&s, static_cast<uint32_t>(file.size()), ch);
  }
  void Start() {
    sys_ = std::make_unique<CSoundSystem>(*ctx_, &host_);
    // A failed assertion here leaves only Start; the calling test goes on.
    ASSERT_EQ(sys_->Init(nullptr), 0);
  }
  // The channel's samples, as its buffer holds them.
  std::vector<int16_t> BufferSamples(int32_t ch) {
    plat::SoundBuffer* b = sys_->m_manager->CurrentBuffer(ch);
    // A channel without a buffer gives an empty vector, so a comparison fails instead of crashing.
    if (!b) return {};
    plat::LockedRegions r;
    b->Lock(0, 0, r, plat::kLockEntireBuffer);
    std::vector<int16_t> out(r.first_bytes / 2);
    // Samples are put together low byte first: the bytes 0x34 and 0x12 give 0x1234.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(r.first[2 * i] | r.first[2 * i + 1] << 8);
    return out;
  }
  std::unique_ptr<CSoundSystem> sys_;
};

TEST_F(SoundSystem, InitStatusWithInjectedFaults) {
  struct Case {
    const char* name;
    bool device;
    void (*setup)(plat::HeadlessPlatform&);
    uint8_t want;
    uint8_t status;
  };
  // The low four bits of the result equal GetStatus, and the upper four name the step that failed.
  // Status 2 means no sound at all and no manager. Status 1, an unexpected codec, keeps the
  // manager and still loads sounds. A missing device and a missing codec share 0x12.
  const Case cases[] = {
      {"ready", true, [](plat::HeadlessPlatform&) {}, 0x00, 0},
      {"no device", false, [](plat::HeadlessPlatform&) {}, 0x12, 2},
      {"no cooperative level", true, [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_cooperative = true; },
       0x22, 2},
      {"no primary buffer", true, [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_primary = true; }, 0x32, 2},
      {"no codec", true, [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, 0x12, 2},
      {"codec names differ", true, [](plat::HeadlessPlatform& p) { p.codecs().drivers[0].details.long_name = "IMA"; },
       0x01, 1},
      {"codec details unreadable before it", true,
       [](plat::HeadlessPlatform& p) {
         // A copy with unreadable details goes in front of the good driver. The result is still
         // status 1, so the good one behind it does not help.
         auto first = p.codecs().drivers[0];
         first.id = 7;
         first.details_readable = false;
         p.codecs().drivers.insert(p.codecs().drivers.begin(), first);
       },
       0x01, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from default options and a new platform, so no fault carries over. The
    // setup comes after Make because it alters the platform just built.
    options_ = plat::HeadlessOptions{};
    options_.audio_available = c.device;
    Make();
    c.setup(*platform_);
    CSoundSystem sys(*ctx_, &host_);
    uint32_t hr = 0;
    EXPECT_EQ(sys.Init(&hr), c.want);
    EXPECT_EQ(sys.GetStatus(), c.status);
    EXPECT_EQ(sys.m_manager != nullptr, c.status != 2);
    // From step 2 on a device call has failed, so its result must be passed out through hr.
    if ((c.want >> 4) >= 2) {
      EXPECT_NE(hr, 0u) << "a device result comes back for the message";
    }
    std::vector<uint8_t> wav = fixtures::PcmWave(1, 22050, fixtures::Ramp(10));
    MemoryReadStream s(wav);
    // With status 2 there is no manager, and loading must return false instead of reaching for
    // one.
    EXPECT_EQ(sys.LoadSound(&s, static_cast<uint32_t>(wav.size()), 3), c.status != 2);
  }
}

TEST_F(SoundSystem, PcmWaveBufferIsTheDataChunk) {
  Start();
  auto samples = fixtures::Ramp(333);
  auto file = fixtures::RiffWave({fixtures::FmtChunk(plat::WaveFormat::Pcm(1, 22050, 16)),
                                  fixtures::Chunk{"LIST", {1, 2, 3}}, fixtures::DataChunk(samples)});
  ASSERT_TRUE(Load(file, 4));
  // 333 samples of 2 bytes. The LIST chunk before the data has an odd size of 3, which RIFF pads
  // to 4, and none of it may end up in the buffer.
  EXPECT_EQ(sys_->m_manager->CurrentBuffer(4)->size(), 666u);
  EXPECT_EQ(sys_->m_manager->CurrentBuffer(4)->flags(), 0x100E8u);
  EXPECT_EQ(BufferSamples(4), samples);
}

TEST_F(SoundSystem, TheContentDecidesTheFormat) {
  Start();
  auto dir = fixtures::TestFolder();
  // An Ogg file named like a WAVE file loads as Ogg: the name never matters.
  ASSERT_TRUE(fixtures::MakeToneOgg(dir / "VOICE01.WAV", 22050, 1, 0.3));
  std::vector<int16_t> ref;
  ASSERT_TRUE(fixtures::VorbisDecode(dir / "VOICE01.WAV", ref));
  ASSERT_TRUE(Load(fixtures::ReadFile(dir / "VOICE01.WAV"), 32));
  // The samples equal those of a direct Vorbis decode, although the extension says WAV.
  EXPECT_EQ(BufferSamples(32), ref);
}

TEST_F(SoundSystem, ImaAdpcmFromSoxDecodesToSoxsOwnSamples) {
  Start();
  auto dir = fixtures::TestFolder();
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    auto src = dir / ("src" + std::to_string(channels) + ".wav");
    auto ima = dir / ("ima" + std::to_string(channels) + ".wav");
    ASSERT_TRUE(fixtures::MakeToneWav(src, 22050, channels, 0.37, 523));
    ASSERT_TRUE(fixtures::MakeImaWav(src, ima));
    std::vector<int16_t> ref;
    ASSERT_TRUE(fixtures::SoxDecode(ima, ref));
    std::vector<uint8_t> file = fixtures::ReadFile(ima);
    WaveHeader h;
    ASSERT_EQ(ReadWaveHeader(file.data(), file.size(), h), kWaveOk);
    // Makes sure the tool really wrote IMA ADPCM; with plain PCM the rest would prove nothing
    // about the decoder.
    ASSERT_EQ(h.format.tag, plat::kWaveTagImaAdpcm);
    ASSERT_TRUE(Load(file, 6));
    plat::WaveFormat f;
    sys_->m_manager->CurrentBuffer(6)->GetFormat(&f);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.rate, 22050u);
    EXPECT_EQ(f.channels, channels);
    std::vector<int16_t> got = BufferSamples(6);
    // Whole blocks: the last one is padded past the file's sample count.
    uint32_t blocks = h.data_size / h.format.block_align;
    // Every block decodes to a fixed number of samples. With 256-byte mono blocks that is 505, so
    // a sound of 600 samples fills 2 blocks and gives 1010.
    EXPECT_EQ(got.size(), blocks * plat::ImaSamplesPerBlock(h.format.block_align, h.format.channels) * channels);
    ASSERT_GE(got.size(), ref.size());
    // Only the reference's length is compared, because the padding after it is not part of the
    // sound.
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), got.begin()));
  }
}

TEST_F(SoundSystem, WhatIsNotLoaded) {
  Start();
  plat::WaveFormat mulaw = plat::WaveFormat::Pcm(1, 8000, 8);
  mulaw.tag = 7;
  auto data = fixtures::DataChunk(fixtures::Ramp(100));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> absurd = fixtures::PcmWave(1, 22050, fixtures::Ramp(100));
  // Bytes 40 to 43 hold the data size, since 12 bytes of RIFF header, 24 of format chunk and the
  // 4-byte name come before it.
  absurd[40] = absurd[41] = absurd[42] = absurd[43] = 0xFF;  // "data" of 4 GiB
  std::vector<uint8_t> truncated = fixtures::PcmWave(1, 22050, fixtures::Ramp(100));
  // The file was 244 bytes, 44 of headers and 200 of data; 56 data bytes remain while the header
  // still promises 200.
  truncated.resize(100);
  const Case cases[] = {
      {"mu-law", fixtures::RiffWave({fixtures::FmtChunk(mulaw, 18), fixtures::FactChunk(200), data})},
      {"no fmt", fixtures::RiffWave({data})},
      {"no data", fixtures::RiffWave({fixtures::FmtChunk(plat::WaveFormat::Pcm(1, 22050, 16))})},
      {"compressed without fact",
       fixtures::RiffWave({fixtures::FmtChunk([] {
                             plat::WaveFormat f = plat::WaveFormat::Pcm(1, 22050, 4);
                             // The tag and block size describe a proper IMA format, so the absent
                             // fact chunk is what this row is about.
                             f.tag = plat::kWaveTagImaAdpcm;
                             f.block_align = 256;
                             return f;
                           }(), 20),
                           data})},
      {"truncated RIFF", truncated},
      {"absurd data size", absurd},
      {"neither Ogg nor RIFF", {'M', 'T', 'h', 'd', 0, 0, 0, 6}},
      {"broken Ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.file, 10));
    // A refused file must leave no buffer behind on the channel.
    EXPECT_EQ(sys_->m_manager->ChannelBufferCount(10), 0);
  }
}

// A sound effect read from the effect data set, as the script's commands do.
TEST_F(SoundSystem, LoadsAnEntryOfADataSet) {
  Start();
  auto dir = fixtures::TestFolder();
  std::filesystem::create_directories(dir / "SE");
  auto samples = fixtures::Ramp(500);
  std::vector<uint8_t> wav = fixtures::PcmWave(1, 22050, samples);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // set is opened.
  std::ofstream(dir / "SE" / "Boom.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                  static_cast<std::streamsize>(wav.size()));
  CArchiveSet set;
  set.Open(dir, "SE", "WAV");
  // The name differs from Boom.wav in case and has no extension; the set supplies the extension it
  // was opened with.
  ASSERT_TRUE(set.OpenFile("BOOM", true));
  DataSetReadStream entry(set);
  ASSERT_TRUE(sys_->LoadSound(&entry, static_cast<uint32_t>(set.GetFileSize()), 12));
  // The stream reads through the set's open file, so the file may close only after LoadSound. The
  // samples are still there afterwards because the channel has its own copy.
  set.CloseFile();
  EXPECT_EQ(BufferSamples(12), samples);
}

TEST_F(SoundSystem, EveryCutOfAnOggFileIsHandled) {
  Start();
  auto dir = fixtures::TestFolder();
  ASSERT_TRUE(fixtures::MakeToneOgg(dir / "t.ogg", 22050, 2, 0.4));
  std::vector<uint8_t> file = fixtures::ReadFile(dir / "t.ogg");
  // Starts with an empty file. The result of each load is ignored, since a cut may or may not be
  // usable; what counts is that every one returns.
  for (size_t n = 0; n < file.size(); n += 61) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
    Load(cut, 11);
  }
  // A damaged page in the middle: refused, not loaded half silent.
  std::vector<uint8_t> broken = file;
  // Exclusive or with a nonzero value changes each of the 40 bytes, whatever they held.
  for (size_t i = file.size() / 2; i < file.size() / 2 + 40; ++i) broken[i] ^= 0x5A;
  EXPECT_FALSE(Load(broken, 11));
}

// An Ogg file from oggenc on channel 0 and a WAV from sox on channel 32 play
// together into the headless mixer: what it captured is the reference
// decodes scaled by the volume table and added.
TEST_F(SoundSystem, OggAndWaveOnChannelsZeroAndThirtyTwoAreCapturedExactly) {
  Start();
  auto dir = fixtures::TestFolder();
  ASSERT_TRUE(fixtures::MakeToneOgg(dir / "se.ogg", 22050, 1, 0.5, 330));
  ASSERT_TRUE(fixtures::MakeToneWav(dir / "voice.wav", 22050, 2, 0.4, 660));
  std::vector<int16_t> ogg, wav;
  ASSERT_TRUE(fixtures::VorbisDecode(dir / "se.ogg", ogg));
  std::vector<uint8_t> wav_file = fixtures::ReadFile(dir / "voice.wav");
  WaveHeader h;
  ASSERT_EQ(ReadWaveHeader(wav_file.data(), wav_file.size(), h), kWaveOk);
  // Stops before an odd last byte, which could not form a sample.
  for (uint32_t i = 0; i + 1 < h.data_size; i += 2)
    wav.push_back(static_cast<int16_t>(wav_file[h.data_offset + i] | wav_file[h.data_offset + i + 1] << 8));

  ASSERT_TRUE(Load(fixtures::ReadFile(dir / "se.ogg"), 0));
  ASSERT_TRUE(Load(wav_file, 32));
  CSoundManager& m = *sys_->m_manager;
  // Set before the volumes, so channel 32 plays at 255 * 80 / 100, which is 204. Channel 0 is an
  // effect and keeps its 200.
  settings().m_voiceMasterPercent = 80;
  m.SetChannelVolume(0, 200);
  m.SetChannelVolume(32, 255);
  // Counts the stereo frames captured so far; both sounds start at this frame, as the clock
  // doesn't move between the two plays.
  size_t start = audio().Capture().size() / 2;
  m.Play(0, 0, 0);
  m.Play(32, 0, 1);
  // Longer than both sounds, which last 0.5 s and 0.4 s, so both have ended.
  clock().Advance(700);
  EXPECT_FALSE(m.IsChannelPlaying(0));
  EXPECT_FALSE(m.IsChannelPlaying(32));
  std::vector<int16_t> cap = audio().Capture();
  CVolumeTable t;
  int32_t g0 = plat::GainQ16(t.Lookup(200));
  int32_t g32 = plat::GainQ16(t.Lookup(255 * 80 / 100));
  // The 100 frames past the longer sound check that silence follows it.
  size_t frames = std::max(ogg.size(), wav.size() / 2) + 100;
  ASSERT_GE(cap.size(), (start + frames) * 2);
  for (size_t i = 0; i < frames; ++i) {
    // The mono effect goes equally to both sides. Each sound is scaled and truncated by itself
    // before the sum, as scaling the sum could differ by one, and the clamp comes last.
    int32_t e = i < ogg.size() ? Scaled(ogg[i], g0) : 0;
    int32_t l = e + (i < wav.size() / 2 ? Scaled(wav[2 * i], g32) : 0);
    int32_t r = e + (i < wav.size() / 2 ? Scaled(wav[2 * i + 1], g32) : 0);
    ASSERT_EQ(cap[2 * (start + i)], Saturate(l)) << i;
    ASSERT_EQ(cap[2 * (start + i) + 1], Saturate(r)) << i;
  }
}

}  // namespace
}  // namespace engine::testing
