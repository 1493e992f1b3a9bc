// SORBE's MIDI player on the platform's sequencer device and the recording
// MIDI output, on the virtual clock: messages at their times, the loop by
// the end notice, stop and pause, the fade through the synthesizer line,
// the position, and nothing at all without a MIDI output.
#include "games/sorbe/sound/mci_midi_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/private_messages.h"
#include "fixtures/smf_writer.h"
#include "fixtures/temp_folder.h"
#include "games/sorbe/sound/mixer_volume.h"
#include "platform/cd_audio.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Smf;

// Notes 500 ms apart (120 bpm, 480 ticks a quarter): keys 60, 61, ...
Smf Notes(int notes) {
  Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Tempo(0, 500000);
  for (int i = 0; i < notes; ++i) t.NoteOn(i ? 480 : 0, 0, static_cast<uint8_t>(60 + i), 100);
  t.End(480);
  return smf;
}

// Every case runs with the sequencer's timer called in every period (as the
// headless runs have it) and with the periods without work let pass (as the
// real clock's thread does): the same messages at the same times.
class MciMidi : public engine::testing::SoundFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    clock().SetTimersSkip(GetParam());
    MakePlayer();
  }
  // A new player and mixer; `setup` changes the mixer's lines in between
  // (the mixer before puts its lines back when it goes).
  void MakePlayer(void (*setup)(plat::SoftMixer&) = nullptr) {
    player_.reset();
    mixer_.reset();
    if (setup) setup(platform_->mixer());
    mixer_ = std::make_unique<CMixerVolume>(platform_->mixer(), ctx_.get());
    player_ = std::make_unique<CMciMidiPlayer>(*platform_, engine::kMsgMciNotify, [this] { return mixer_.get(); });
  }
  bool Open(const Smf& smf) {
    std::vector<uint8_t> bytes = smf.Bytes();
    engine::MemoryReadStream s(bytes);
    return player_->Open(&s, static_cast<uint32_t>(bytes.size()));
  }
  // Times since `t0` of the note-ons recorded from `t0` on, with their keys.
  std::vector<std::pair<int64_t, int>> NotesSince(uint32_t t0) {
    std::vector<std::pair<int64_t, int>> out;
    for (const plat::MidiEvent& e : platform_->midi_log().Events()) {
      if (e.bytes.size() != 3 || e.bytes[0] != 0x90 || plat::TimeDiff(e.at, t0) < 0) continue;
      out.emplace_back(plat::TimeDiff(e.at, t0), e.bytes[1]);
    }
    return out;
  }
  // The notices posted so far: (code, device id).
  std::vector<std::pair<uintptr_t, intptr_t>> Notices() {
    std::vector<std::pair<uintptr_t, intptr_t>> out;
    plat::Message m;
    while (platform_->queue().Take(m)) {
      if (m.kind == plat::MsgKind::kPrivate && m.code == engine::kMsgMciNotify) out.emplace_back(m.wparam, m.lparam);
    }
    return out;
  }
  std::unique_ptr<CMixerVolume> mixer_;
  std::unique_ptr<CMciMidiPlayer> player_;
};

TEST_P(MciMidi, MessagesComeAtTheirTimesAndTheEndIsNoticed) {
  Smf smf;
  smf.division = 480;
  smf.Add().Tempo(0, 500000).Tempo(960, 1000000).End(960);  // 120 bpm, then 60 from tick 960
  auto& notes = smf.Add();
  for (int i = 0; i < 4; ++i) notes.NoteOn(i ? 480 : 0, 0, static_cast<uint8_t>(60 + i), 90);
  notes.End();
  ASSERT_TRUE(Open(smf));
  EXPECT_EQ(player_->length(), 3000u) << "1000 ms at 120 bpm, then 2000 at 60";
  const uint32_t t0 = clock().Now();
  ASSERT_EQ(player_->Play(nullptr, 0), 1u);
  clock().Sleep(3100);
  // The first tick comes 2 ms after the start.
  const std::vector<std::pair<int64_t, int>> want = {{2, 60}, {502, 61}, {1002, 62}, {2002, 63}};
  EXPECT_EQ(NotesSince(t0), want);
  EXPECT_EQ(Notices(), (std::vector<std::pair<uintptr_t, intptr_t>>{
                           {engine::kMciNotifySuccessful, static_cast<intptr_t>(player_->device())}}));
  EXPECT_TRUE(player_->IsPlaying()) << "a song that ends without a loop waits for the window to stop it";
}

// The sequencer reads a song as the standard does: 120 beats a minute
// before the first tempo event (here none, or one at tick 960), and an
// SMPTE division (30 frames of 40 ticks) as 1200 ticks a second whatever
// the tempo. The notes come at those times and the length follows them.
TEST_P(MciMidi, TheStandardsTempoBeforeTheFirstTempoEventAndSmpteTime) {
  struct Case {
    const char* what;
    Smf smf;
    std::vector<int64_t> notes;  // ms after the first
    uint32_t length;
  };
  const Case cases[] = {
      {"no tempo event", fixtures::SongWithoutTempo(60), {0, 500, 1000}, 1500},
      {"a tempo event at tick 960", fixtures::SongWithLateTempo(60), {0, 500, 1000, 1250, 1500}, 1500},
      {"SMPTE 30 x 40", fixtures::SmpteSong(60), {0, 500, 1000, 1500}, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(c.smf));
    EXPECT_EQ(player_->length(), c.length);
    const uint32_t t0 = clock().Now();
    ASSERT_EQ(player_->Play(nullptr, 0), 1u);
    clock().Sleep(c.length + 200);
    std::vector<int64_t> got;
    for (const auto& [at, key] : NotesSince(t0)) got.push_back(at - 2);  // the first tick 2 ms after the start
    EXPECT_EQ(got, c.notes);
    player_->Stop();
  }
}

TEST_P(MciMidi, ALoopingSongThatEndsPlaysAgainFromItsStart) {
  ASSERT_TRUE(Open(Notes(3)));  // ends at 1500 ms
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(1000);
  player_->OnPlayEnd();  // a notice short of the end (a stop, a restart)
  EXPECT_TRUE(NotesSince(clock().Now()).empty());
  uint32_t ms = 0;
  ASSERT_TRUE(player_->GetPosition(0, &ms, nullptr, nullptr));
  EXPECT_NEAR(ms, 1000, 2) << "the song went on where it was";
  clock().Sleep(600);
  ASSERT_EQ(Notices().size(), 1u);
  const uint32_t t1 = clock().Now();
  player_->OnPlayEnd();
  clock().Sleep(600);
  const std::vector<std::pair<int64_t, int>> again = {{2, 60}, {502, 61}};
  EXPECT_EQ(NotesSince(t1), again);
  EXPECT_TRUE(player_->IsLooping());
}

TEST_P(MciMidi, AStopPostsANoticeThatIsNotSuccessful) {
  ASSERT_TRUE(Open(Notes(4)));
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(100);
  EXPECT_EQ(player_->StopSong(), 0u);
  EXPECT_FALSE(player_->IsPlaying());
  auto n = Notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NE(n[0].first, engine::kMciNotifySuccessful);
  const uint32_t t = clock().Now();
  clock().Sleep(1000);
  EXPECT_TRUE(NotesSince(t).empty()) << "nothing after the stop";
}

TEST_P(MciMidi, PlayingAgainAfterAPauseStartsFromTheBeginning) {
  ASSERT_TRUE(Open(Notes(4)));
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(700);
  player_->Pause(1);
  EXPECT_TRUE(player_->IsPlaying()) << "a paused song counts as playing";
  uint32_t t = clock().Now();
  clock().Sleep(1000);
  EXPECT_TRUE(NotesSince(t).empty());
  t = clock().Now();
  player_->Pause(0);
  clock().Sleep(600);
  const std::vector<std::pair<int64_t, int>> restart = {{2, 60}, {502, 61}};
  EXPECT_EQ(NotesSince(t), restart);
}

TEST_P(MciMidi, AFadeLowersTheSynthesizerLineAndGivesItBack) {
  MakePlayer([](plat::SoftMixer& m) { m.lines[1] = {true, 0, 255, 200}; });
  ASSERT_TRUE(Open(Notes(20)));
  EXPECT_EQ(player_->BeginFadeOut(-2000), 0u) << "nothing plays yet";
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  const uint32_t t0 = clock().Now();
  ASSERT_EQ(player_->BeginFadeOut(-2000), 1u);
  EXPECT_TRUE(player_->IsFading());
  EXPECT_EQ(player_->FadeStep(t0 + 500), 0u);
  EXPECT_EQ(mixer_->PeekVolume(1), 150);
  for (uint32_t t = 550; t <= 2000; t += 50) EXPECT_EQ(player_->FadeStep(t0 + t), 0u);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(player_->IsFading());
  EXPECT_EQ(mixer_->PeekVolume(1), 200);
  EXPECT_EQ(player_->FadeStep(t0 + 2050), 1u) << "no fade runs";
  EXPECT_NE(player_->device(), 0u) << "the song stays open";
  EXPECT_EQ(player_->Play(nullptr, 1), 1u);
  EXPECT_TRUE(player_->IsPlaying());
}

TEST_P(MciMidi, AFadeOfNoLengthStopsAtTheFirstStep) {
  ASSERT_TRUE(Open(Notes(4)));
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  ASSERT_EQ(player_->BeginFadeOut(0), 1u);
  EXPECT_EQ(player_->FadeStep(clock().Now()), 0u);
  EXPECT_FALSE(player_->IsPlaying());
}

TEST_P(MciMidi, WithoutASynthesizerLineTheFadeStopsAndClosesAtOnce) {
  MakePlayer([](plat::SoftMixer& m) { m.lines[1].has_control = false; });
  ASSERT_TRUE(Open(Notes(4)));
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  EXPECT_EQ(player_->BeginFadeOut(1000), 1u);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_EQ(player_->device(), 0u);
}

TEST_P(MciMidi, PositionInMillisecondsAndMinutesSecondsFrames) {
  ASSERT_TRUE(Open(Notes(20)));
  uint32_t ms = 7, s = 7, f = 7;
  EXPECT_FALSE(player_->GetPosition(0, &ms, &s, &f)) << "only while playing";
  EXPECT_EQ(ms + s + f, 0u);
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(2500);
  ASSERT_TRUE(player_->GetPosition(0, &ms, &s, &f));
  EXPECT_EQ(ms, 2500u);
  EXPECT_EQ(s + f, 0u);
  ASSERT_TRUE(player_->GetPosition(1, &ms, &s, &f));
  EXPECT_EQ(ms, 0u);
  EXPECT_EQ(s, 2u);
  EXPECT_EQ(f, 37u) << "500 ms at 75 frames a second";
  clock().Sleep(131);  // between two notes: the periods since the last one count
  ASSERT_TRUE(player_->GetPosition(0, &ms, &s, &f));
  EXPECT_EQ(ms, 2630u);
}

TEST_P(MciMidi, TwoSongsInARowWriteNothingToTheTemporaryFolder) {
  fixtures::TempFolder tmp("sorbe_midi");
  const char* before = std::getenv("TMPDIR");
  const std::string old = before ? before : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  ASSERT_TRUE(Open(Notes(4)));
  const uint32_t first = player_->device();
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(100);
  ASSERT_TRUE(Open(Notes(3)));
  EXPECT_NE(player_->device(), first);
  EXPECT_FALSE(player_->IsPlaying()) << "the song before was closed";
  ASSERT_EQ(player_->Play(nullptr, 1), 1u);
  clock().Sleep(100);
  player_->Close();
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  if (before) {
    ::setenv("TMPDIR", old.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// The window tells the drive's notices from the sequencer's by the id.
TEST_P(MciMidi, TheSequencerAndTheDriveNeverShareAnId) {
  plat::CdAudioDevice drive(*platform_, {}, nullptr, engine::kMsgMciNotify);
  bool media = true;
  const uint32_t cd = drive.Open(-1, &media);
  ASSERT_NE(cd, 0u);
  ASSERT_TRUE(Open(Notes(2)));
  const uint32_t cd2 = drive.Open(-1, &media);
  EXPECT_NE(player_->device(), cd);
  EXPECT_NE(player_->device(), cd2);
  EXPECT_NE(cd, cd2);
}

TEST_P(MciMidi, MalformedSongsAreRefused) {
  Smf zero_division = Notes(2);
  zero_division.division = 0;
  Smf cut = Notes(2);
  cut.declared_tracks = 1;
  std::vector<uint8_t> short_header = cut.Bytes();
  short_header.resize(10);
  for (const std::vector<uint8_t>& bytes : {zero_division.Bytes(), short_header, std::vector<uint8_t>{}}) {
    engine::MemoryReadStream s(bytes);
    EXPECT_FALSE(player_->Open(&s, static_cast<uint32_t>(bytes.size()) + 100)) << bytes.size();
    EXPECT_EQ(player_->device(), 0u);
  }
}

TEST_P(MciMidi, WithoutAMidiOutputEveryOperationSucceedsSilently) {
  player_.reset();
  mixer_.reset();
  options_.midi_available = false;
  Make();
  MakePlayer();
  EXPECT_EQ(player_->CanPlay(), 0u);
  EXPECT_FALSE(player_->IsDeviceAvailable());
  EXPECT_TRUE(Open(Notes(4)));
  EXPECT_EQ(player_->Play(nullptr, 1), 1u);
  EXPECT_EQ(player_->BeginFadeOut(500), 1u);
  EXPECT_FALSE(player_->IsFading());
  EXPECT_EQ(player_->FadeStep(clock().Now()), 1u);
  uint32_t ms = 5;
  EXPECT_TRUE(player_->GetPosition(0, &ms, nullptr, nullptr));
  EXPECT_EQ(ms, 0u);
  player_->Pause(1);
  player_->Pause(0);
  player_->OnPlayEnd();
  EXPECT_EQ(player_->StopSong(), 0u);
  player_->Close();
  clock().Sleep(1000);
  EXPECT_TRUE(platform_->midi_log().Events().empty());
  EXPECT_TRUE(Notices().empty());
}

INSTANTIATE_TEST_SUITE_P(Timer, MciMidi, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Skipping" : "EveryPeriod"; });

}  // namespace
}  // namespace sorbe::testing
