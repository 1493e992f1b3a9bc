// TRENK2's sound start-up as a table, the channel volumes under the
// masters and mutes with the wait after activation, the switch to the
// 44100 Hz rate mode, channel 33 fading in as a channel, and the CD track
// end on sox-made tracks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/private_messages.h"
#include "sound/cd_audio_player.h"
#include "sound/cd_track_decoder.h"
#include "sound/read_stream.h"
#include "sound/volume_table.h"
#include "trenk2_sound_fixture.h"

namespace trenk2::testing {
namespace {

using engine::kMusicChannel;
using engine::kVoiceChannel;

// Works on its own copy of the driver. The disabled flag is added to the support bits already
// there, and a null name keeps both of the driver's names.
plat::CodecRegistry::Driver Renamed(plat::CodecRegistry::Driver d, uint32_t id, bool disabled, const char* name) {
  d.id = id;
  if (disabled) d.details.support |= plat::kCodecSupportDisabled;
  if (name) d.details.short_name = d.details.long_name = name;
  return d;
}

TEST_F(Trenk2Sound, TheSoundSystemStartUp) {
  using Setup = std::function<void(plat::HeadlessPlatform&)>;
  const plat::CodecRegistry::Driver ima = plat::CodecRegistry::ImaAdpcmDriver();
  struct Case {
    const char* what;
    Setup setup;
    uint8_t status;
    uint8_t kolven_status;  // what K14's system answers with TRENK2's manager
  };
  // The low digit is the manager's own status: 0 is a full start, 1 a start that keeps the
  // manager, 2 a failure that deletes it. With a 2, the high digit tells the failures apart: 1 for
  // no device or no codec, 2 for the cooperative level, 3 for the primary buffer.
  const std::vector<Case> cases = {
      {"all well", [](plat::HeadlessPlatform&) {}, 0, 0},
      {"no device", [](plat::HeadlessPlatform& p) { p.options().audio_available = false; }, 0x12, 0x12},
      {"codec removed", [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, 0x12, 0x12},
      {"no cooperative level", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_cooperative = true; }, 0x22,
       0x22},
      {"no primary buffer", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_primary = true; }, 0x32, 0x32},
      {"the codec's product under other names",
       [ima](plat::HeadlessPlatform& p) { p.codecs().drivers = {Renamed(ima, 1, false, "IMA ADPCM")}; }, 1, 1},
      {"the names on a disabled driver, the product on another",
       [ima](plat::HeadlessPlatform& p) {
         // The first driver has the product but not the names; the second has the names but is
         // disabled. This pair separates the two games: TRENK2's system answers 0 and K14's
         // answers 1.
         p.codecs().drivers = {Renamed(ima, 1, false, "IMA ADPCM"), Renamed(ima, 2, true, nullptr)};
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool trenk2 : {true, false}) {
      // Made anew for each pass, so that a fault set by one case cannot reach the next. The system
      // lives inside the loop body and is gone before the context it was given is replaced.
      Make();
      c.setup(*platform_);
      std::unique_ptr<engine::CSoundSystem> sys =
          trenk2 ? MakeSoundSystem(*ctx_, &host_) : std::make_unique<engine::CSoundSystem>(*ctx_, &host_, &MakeSoundManager);
      // Starts nonzero, so the check after a full start proves that Init wrote the 0.
      uint32_t hr = 1;
      const uint8_t status = sys->Init(&hr);
      EXPECT_EQ(status, trenk2 ? c.status : c.kolven_status) << (trenk2 ? "TRENK2's" : "K14's");
      // For example, 0x12 has the low digit 2 and leaves no manager, while 1 leaves one that can
      // be asked for its status.
      EXPECT_EQ(sys->m_manager != nullptr, (status & 0x0F) != 2) << "a failed manager is deleted";
      if (status == 0) EXPECT_EQ(hr, 0u);
      if (sys->m_manager) EXPECT_EQ(sys->GetStatus(), status & 0x0F);
    }
  }
}

TEST_F(Trenk2Sound, ChannelVolumesByMasterAndMute) {
  const engine::CVolumeTable table;
  host_.music.Add("M.WAV", RampWave(22050, 22050 * 10));
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
  settings().m_effectMasterPercent = 50;
  settings().m_voiceMasterPercent = 25;
  settings().m_musicMasterPercent = 80;
  struct Case {
    int32_t ch;
    uint8_t level;
    uint32_t index;  // of the volume table
  };
  // The index is the level times the master's percentage, rounded down: 255 at 50% gives 127, and
  // the music's 200 at 80% gives 160. Channels 34 and 40 have no master, so their level is the
  // index.
  for (const Case& c : {Case{0, 200, 100}, Case{31, 255, 127}, Case{kVoiceChannel, 200, 50},
                        Case{kMusicChannel, 200, 160}, Case{34, 200, 200}, Case{40, 77, 77}}) {
    SCOPED_TRACE(c.ch);
    m->SetChannelVolume(c.ch, c.level);
    // The level is kept as it was set; the master changes only the attenuation.
    EXPECT_EQ(m->ChannelVolume(c.ch), c.level);
    EXPECT_EQ(m->ChannelAttenuation(c.ch), table.Lookup(c.index));
    if (c.ch == kMusicChannel) EXPECT_EQ(m->ring_player()->SlotVolume(0), table.Lookup(c.index)) << "the ring";
  }
  // The mutes: effects, voice and music each silenced by their own.
  m->SetEffectMute(true);
  EXPECT_EQ(m->ChannelAttenuation(0), plat::kVolumeMin);
  EXPECT_EQ(m->ChannelAttenuation(31), plat::kVolumeMin);
  EXPECT_EQ(m->ChannelAttenuation(kVoiceChannel), table.Lookup(50));
  m->SetVoiceMute(1);
  EXPECT_EQ(m->ChannelAttenuation(kVoiceChannel), plat::kVolumeMin);
  m->SetBgmMute(1);
  EXPECT_EQ(m->ring_player()->SlotVolume(0), plat::kVolumeMin);
  m->SetBgmMute(0);
  // The mute left the level alone, so lifting it brings back 200 at 80%, index 160, without
  // another volume call.
  EXPECT_EQ(m->ring_player()->SlotVolume(0), table.Lookup(160));
  EXPECT_EQ(m->ChannelAttenuation(34), table.Lookup(200)) << "no mute above 33";
}

TEST_F(Trenk2Sound, AnEffectSwitchedOffStaysSilentWhenPlayed) {
  auto m = Started(0);
  std::vector<int16_t> loud(22050 * 2, 9000);
  const std::vector<uint8_t> wave = fixtures::PcmWave(2, 22050, loud);
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted);
    engine::MemoryReadStream in(wave);
    ASSERT_TRUE(m->LoadChannel(&in, static_cast<uint32_t>(wave.size()), 5, "SE"));
    m->SetEffectMute(muted);
    // Set after the mute on purpose: a full volume must not bring a muted effect back.
    m->SetChannelVolume(5, 255);
    // The capture holds everything since the start, so only samples after this point belong to
    // this pass.
    const size_t from = audio().Capture().size();
    m->Play(5, 0, 0);
    clock().Advance(300);
    const std::vector<int16_t> c = audio().Capture();
    const bool heard = std::any_of(c.begin() + static_cast<std::ptrdiff_t>(from), c.end(), [](int16_t s) { return s != 0; });
    EXPECT_EQ(heard, !muted);
    // The clip lasts 1 s and only 300 ms have run; left playing, its rest could be heard in the
    // muted pass.
    m->StopChannel(5, true);
  }
}

TEST_F(Trenk2Sound, VoiceAndMusicVolumesWait400MsOnceAfterActivationExceptWithASheetOpen) {
  host_.music.Add("M.WAV", RampWave(22050, 22050 * 10));
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
  struct Case {
    int32_t ch;
    bool sheet_open;
    uint32_t waited;
  };
  // Only the voice and the music wait, and an open sheet spares them too. A call that does not
  // wait leaves the reactivated flag set for a later one.
  for (const Case& c : {Case{kMusicChannel, false, 400}, Case{kVoiceChannel, false, 400}, Case{0, false, 0},
                        Case{kMusicChannel, true, 0}, Case{kVoiceChannel, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.ch) + (c.sheet_open ? " sheet open" : ""));
    // Set again for each case, because a call that waits clears it.
    host_.reactivated = true;
    host_.sheet_open = c.sheet_open;
    uint32_t t0 = clock().Now();
    m->SetChannelVolume(c.ch, 100);
    EXPECT_EQ(clock().Now() - t0, c.waited);
    EXPECT_EQ(host_.reactivated, c.waited == 0);
    if (c.waited) {
      t0 = clock().Now();
      // The flag is now cleared, so a second change goes through at once.
      m->SetChannelVolume(c.ch, 120);
      EXPECT_EQ(clock().Now() - t0, 0u) << "once";
    }
  }
}

TEST_F(Trenk2Sound, The44100HzRateModeAfterAShutDownAndAStart) {
  // 20 s of 44100 Hz stereo are 3528000 bytes, more than the 1764000 of rate x 40, so the music's
  // length does not limit the ring.
  host_.music.Add("M.WAV", RampWave(44100, 44100 * 20));
  auto m = Started(0);
  EXPECT_EQ(m->ring_player()->rate_mode(), 0);
  // What the rate command does: the manager shut down and started again.
  m->Shutdown();
  EXPECT_EQ(m->ring_player(), nullptr) << "the ring, its conversion buffer and format gone";
  EXPECT_EQ(m->Init(nullptr, 1), 0);
  EXPECT_EQ(audio().OutputRate(), 44100u);
  ASSERT_NE(m->ring_player(), nullptr);
  EXPECT_EQ(m->ring_player()->rate_mode(), 1);
  EXPECT_EQ(m->ring_player()->conversion_capacity(), 3840000u);
  ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
  EXPECT_EQ(m->ring_player()->ring_size(), 44100u * 40);
  // Started again on an open device, only the codec is looked for.
  EXPECT_EQ(m->Init(nullptr, 0), 0);
  EXPECT_NE(m->ring_player()->ring(), nullptr) << "the music stays";
  platform_->codecs().drivers.clear();
  // A missing codec gives 1 here, on a device already open, while in a first start it makes the
  // whole start fail with 0x12.
  EXPECT_EQ(m->Init(nullptr, 0), 1);
}

TEST_F(Trenk2Sound, MusicFadesInAsAChannel) {
  host_.music.Add("M.WAV", RampWave(22050, 22050 * 10));
  auto m = Started(0);
  ASSERT_TRUE(m->LoadStreamTrack("M.WAV"));
  m->SetChannelVolume(kMusicChannel, 200);
  // Prepared before the play, since it is refused once the music is playing. The 200 set above is
  // the level the fade climbs to.
  EXPECT_TRUE(m->PrepareFadeIn(kMusicChannel, 1000));
  EXPECT_TRUE(m->IsFadingIn(kMusicChannel));
  m->Play(kMusicChannel, 1, 0);
  EXPECT_TRUE(m->IsFadingIn(kMusicChannel)) << "the play keeps the fade";
  const engine::CVolumeTable table;
  // The clock has not moved since the fade was prepared, so t0 is also its start: 500 of 1000 ms
  // give half of 200, which is 100.
  const uint32_t t0 = clock().Now();
  m->UpdateFades(t0 + 500);
  EXPECT_EQ(m->ChannelVolume(kMusicChannel), 100);
  EXPECT_EQ(m->ring_player()->SlotVolume(0), table.Lookup(100));
  m->UpdateFades(t0 + 1000);
  EXPECT_FALSE(m->IsFadingIn(kMusicChannel));
  // The end of the fade takes the level from the settings and not from the 200 it was climbing to.
  EXPECT_EQ(m->ChannelVolume(kMusicChannel), settings().m_musicVolume) << "back at the music volume";
  EXPECT_FALSE(m->PrepareFadeIn(kMusicChannel, 1000)) << "not while it plays";
}

namespace fs = std::filesystem;

TEST(Trenk2CdTrackEnd, TwoSecondsBeforeTheEndOfEachTrack) {
  const fs::path disc = fixtures::TestFolder();
  fs::create_directories(disc / "CDDA");
  // 7500 Hz: 100 samples a CD frame.
  struct Case {
    int32_t track;
    uint32_t m, s, f;     // the length
    uint32_t em, es, ef;  // the end asked for
  };
  // Track 4 borrows from the minutes, 3:01:00 giving 2:59:00, and track 5 gives 0:58:10. Track 3
  // is shorter than two seconds, so its end stays at its full length and does not go below zero.
  const std::vector<Case> cases = {
      {2, 2, 30, 5, 2, 28, 5}, {3, 0, 1, 40, 0, 1, 40}, {4, 3, 1, 0, 2, 59, 0}, {5, 1, 0, 10, 0, 58, 10}};
  for (const Case& c : cases) {
    char name[16];
    std::snprintf(name, sizeof name, "TRACK%02d.WAV", c.track);
    // There are 75 CD frames to a second, so track 3's 1 s and 40 frames are 115 frames or 11500
    // samples. The length is passed to sox in samples to be exact to the frame.
    const uint64_t samples = ((uint64_t{c.m} * 60 + c.s) * 75 + c.f) * 100;
    ASSERT_TRUE(fixtures::RunTool({"sox", "-r", "7500", "-n", "-c", "1", "-b", "16", "-e", "signed-integer",
                                   (disc / "CDDA" / name).string(), "synth", std::to_string(samples) + "s", "sine",
                                   "440"}));
  }
  // Declared before the device and the player, which use it, so it is destroyed after them.
  plat::HeadlessPlatform platform{plat::HeadlessOptions{}};
  plat::CdAudioDevice device(platform, plat::CdTrackFolder{disc}, engine::OpenCdTrack, engine::kMsgMciNotify);
  engine::CCdAudioPlayer player(platform.queue(), &device, nullptr, platform.vclock(), -1, 2, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    int32_t track = 0;
    uint32_t tmsf = 0;
    ASSERT_TRUE(player.GetTrackEnd(&track, &tmsf, c.track));
    EXPECT_EQ(track, c.track);
    // Packed from the low byte up as track, minute, second and frame: track 4 ending at 2:59:00 is
    // 0x003B0204.
    EXPECT_EQ(tmsf, static_cast<uint32_t>(c.track) | c.em << 8 | c.es << 16 | c.ef << 24);
  }
  int32_t track = -1;
  // On failure the track variable keeps its -1.
  EXPECT_FALSE(player.GetTrackEnd(&track, nullptr, 9)) << "a missing track";
  EXPECT_EQ(track, -1);
  // Asked while a track plays, the open drive answers.
  player.SetTrack(2, false);
  player.Play();
  // Without a playing track, the query below would not test the open drive.
  ASSERT_TRUE(player.IsPlaying());
  uint32_t tmsf = 0;
  EXPECT_TRUE(player.GetTrackEnd(&track, &tmsf, 4));
  EXPECT_EQ(tmsf, 4u | 2u << 8 | 59u << 16);
  // The query about track 4 must not stop track 2.
  EXPECT_TRUE(player.IsPlaying());
  // A player without a device still constructs, and its query fails.
  engine::CCdAudioPlayer no_drive(platform.queue(), nullptr, nullptr, platform.vclock(), -1, 2, 17);
  EXPECT_FALSE(no_drive.GetTrackEnd(&track, &tmsf, 2));
  fs::remove_all(disc);
}

}  // namespace
}  // namespace trenk2::testing
