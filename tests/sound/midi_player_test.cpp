#include "sound/midi_player.h"

#include <algorithm>

#include "fixtures/smf_writer.h"
#include "sound_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Smf;

// Every case runs twice: with the timer's tick called in every period (as
// the headless runs have it), and with the periods without work let pass as
// the real clock's thread does. The messages and their times are the same.
class MidiPlayer : public SoundFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    clock().SetTimersSkip(GetParam());
    player_ = std::make_unique<CMidiPlayer>(*platform_);
  }
  bool Load(const Smf& smf, const char* name = "BGM01.MID") {
    std::vector<uint8_t> bytes = smf.Bytes();
    MemoryReadStream s(bytes);
    return player_->LoadSong(&s, static_cast<uint32_t>(bytes.size()), name, 0);
  }
  // (time since `t0`, bytes) of the messages recorded from `t0` on whose
  // status is `status` (any with 0).
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Recorded(uint32_t t0, uint8_t status = 0) {
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> out;
    for (const plat::MidiEvent& e : platform_->midi_log().Events()) {
      if (status && (e.bytes.empty() || e.bytes[0] != status)) continue;
      if (plat::TimeDiff(e.at, t0) < 0) continue;
      out.emplace_back(static_cast<int64_t>(plat::TimeDiff(e.at, t0)), e.bytes);
    }
    return out;
  }
  // A one-track song: a note every `gap` ticks, `notes` of them.
  static Smf Notes(int notes, uint32_t gap, uint16_t division = 480) {
    Smf smf;
    smf.format = 0;
    smf.division = division;
    auto& t = smf.Add();
    t.Tempo(0, 500000);
    for (int i = 0; i < notes; ++i) t.NoteOn(i ? gap : 0, 0, static_cast<uint8_t>(60 + i), 100);
    t.End(gap);
    return smf;
  }
  std::unique_ptr<CMidiPlayer> player_;
};

TEST_P(MidiPlayer, MessagesComeAtTheirTimesAcrossATempoChange) {
  Smf smf;
  smf.division = 480;
  smf.Add().Tempo(0, 500000).Tempo(960, 1000000).End(960);  // 120 bpm, then 60 from tick 960
  auto& notes = smf.Add();
  for (int i = 0; i < 5; ++i) notes.NoteOn(i ? 480 : 0, 1, static_cast<uint8_t>(60 + i), 90);
  notes.End();
  ASSERT_TRUE(Load(smf));
  uint32_t t0 = clock().Now();
  ASSERT_TRUE(player_->Play(nullptr, 0, 0));
  clock().Sleep(3500);
  auto on = Recorded(t0, 0x91);
  ASSERT_EQ(on.size(), 5u);
  // The first tick comes 2 ms after the start; ticks are 2 ms apart.
  const int64_t want[] = {0, 500, 1000, 2000, 3000};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(on[i].first - 2, want[i]) << i;
    EXPECT_EQ(on[i].second, (std::vector<uint8_t>{0x91, static_cast<uint8_t>(60 + i), 90}));
  }
  EXPECT_FALSE(player_->IsPlaying()) << "the song ended";
}

// The engine's player keeps 60 beats a minute before a song's first tempo
// event (here none, or one at tick 960) and reads an SMPTE division (30
// frames of 40 ticks) as 1200 ticks a second whatever the tempo.
TEST_P(MidiPlayer, SixtyBeatsBeforeTheFirstTempoEventAndSmpteTime) {
  struct Case {
    const char* what;
    Smf smf;
    std::vector<int64_t> notes;  // ms after the first
  };
  const Case cases[] = {
      {"no tempo event", fixtures::SongWithoutTempo(60), {0, 1000, 2000}},
      {"a tempo event at tick 960", fixtures::SongWithLateTempo(60), {0, 1000, 2000, 2250, 2500}},
      {"SMPTE 30 x 40", fixtures::SmpteSong(60), {0, 500, 1000, 1500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player_ = std::make_unique<CMidiPlayer>(*platform_);
    ASSERT_TRUE(Load(c.smf));
    const uint32_t t0 = clock().Now();
    ASSERT_TRUE(player_->Play(nullptr, 0, 0));
    clock().Sleep(3500);
    std::vector<int64_t> got;
    for (const auto& [at, bytes] : Recorded(t0, 0x90)) got.push_back(at - 2);  // the first tick 2 ms after the start
    EXPECT_EQ(got, c.notes);
    EXPECT_FALSE(player_->IsPlaying()) << "the song ended";
  }
}

TEST_P(MidiPlayer, RunningStatusOneDataByteAndSysex) {
  Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Event(0, {0x90, 60, 100}).Raw({0, 62, 101});  // running status: no status byte
  t.Program(0, 2, 5).Event(0, {0xD2, 33});
  t.Sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  t.End();
  ASSERT_TRUE(Load(smf));
  uint32_t t0 = clock().Now();
  player_->Play(nullptr, 0, 0);
  clock().Sleep(20);
  std::vector<std::vector<uint8_t>> got;
  for (auto& [at, bytes] : Recorded(t0)) {
    if (at <= 2) got.push_back(bytes);
  }
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0], (std::vector<uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(got[1], (std::vector<uint8_t>{0x90, 62, 101}));
  EXPECT_EQ(got[2], (std::vector<uint8_t>{0xC2, 5}));
  EXPECT_EQ(got[3], (std::vector<uint8_t>{0xD2, 33}));
  EXPECT_EQ(got[4], (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

// What closing the output sends: all notes off on every channel, stop, reset.
std::vector<std::vector<uint8_t>> CloseSequence() {
  std::vector<std::vector<uint8_t>> seq;
  for (uint8_t ch = 0; ch < 16; ++ch) seq.push_back({static_cast<uint8_t>(0xB0 | ch), 123, 0});
  seq.push_back({0xFC});
  seq.push_back({0xFF});
  seq.push_back({});
  return seq;
}

TEST_P(MidiPlayer, ALoopClosesThenPlaysAgainFromTheStart) {
  ASSERT_TRUE(Load(Notes(2, 48)));  // a note at 0 and 50 ms, the end at 100 ms
  uint32_t t0 = clock().Now();
  player_->Play(nullptr, 1, 0);
  clock().Sleep(250);
  auto all = Recorded(t0);
  std::vector<int64_t> note_times;
  for (auto& [at, b] : all) {
    if (!b.empty() && b[0] == 0x90) note_times.push_back(at);
  }
  ASSERT_GE(note_times.size(), 4u);
  EXPECT_EQ(note_times[0], 2);
  EXPECT_EQ(note_times[1], 52);
  EXPECT_GT(note_times[2], 100);
  EXPECT_EQ(note_times[3] - note_times[2], 50);
  // Between the second and the third note: the close sequence, in order.
  std::vector<std::vector<uint8_t>> between;
  for (auto& [at, b] : all) {
    if (at > note_times[1] && at < note_times[2]) between.push_back(b);
  }
  EXPECT_EQ(between, CloseSequence());
  EXPECT_TRUE(player_->IsPlaying());
}

TEST_P(MidiPlayer, WithoutLoopTheSongEndsOnTheTickAfterItsLastEnd) {
  ASSERT_TRUE(Load(Notes(1, 48)));  // end of track at tick 48 = 50 ms
  uint32_t t0 = clock().Now();
  player_->Play(nullptr, 0, 0);
  clock().Sleep(300);
  EXPECT_FALSE(player_->IsPlaying());
  auto all = Recorded(t0);
  ASSERT_FALSE(all.empty());
  // The end of track is read in the tick at 52 ms; the close comes in the next one.
  EXPECT_EQ(all.back().first, 54);
  EXPECT_TRUE(all.back().second.empty()) << "the reset ends the close sequence";
}

TEST_P(MidiPlayer, FadeOutStepsTheVolumesEveryHundredMsThenStops) {
  ASSERT_TRUE(Load(Notes(2, 4800)));
  player_->Play(nullptr, 1, 0);
  clock().Sleep(10);
  uint32_t tf = clock().Now();
  player_->FadeOut(500);
  EXPECT_TRUE(player_->IsFadeOutPending());
  clock().Sleep(1200);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_FALSE(player_->IsFadeOutPending());
  std::vector<std::pair<int64_t, int>> ch0;
  for (auto& [at, b] : Recorded(tf, 0xB0)) {
    if (b[1] == 7) ch0.emplace_back(at, b[2]);
  }
  // Nine steps, one every 50 ticks, each 9 lower; then 0 at the end.
  ASSERT_EQ(ch0.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ch0[static_cast<size_t>(i)].first, 100 * (i + 1)) << i;
    EXPECT_NEAR(ch0[static_cast<size_t>(i)].second, 100 - 9 * (i + 1), 1) << i;
  }
  EXPECT_EQ(ch0[10].second, 0);
  EXPECT_EQ(ch0[10].first, 1002);
}

TEST_P(MidiPlayer, FadeInFromSilence) {
  ASSERT_TRUE(Load(Notes(2, 4800)));
  player_->PlayFromSilence(nullptr, 1, 0);
  player_->FadeIn(100);
  uint32_t t0 = clock().Now();
  clock().Sleep(400);
  EXPECT_FALSE(player_->IsFadeInPending());
  std::vector<int> ch3;
  for (auto& [at, b] : Recorded(t0, 0xB3)) {
    if (b[1] == 7) ch3.push_back(b[2]);
  }
  ASSERT_EQ(ch3.size(), 3u);  // two steps, then the full volume
  EXPECT_NEAR(ch3[0], 100 - 45, 1);
  EXPECT_NEAR(ch3[1], 100, 1);
  EXPECT_EQ(ch3[2], 100);
}

TEST_P(MidiPlayer, PauseSilencesAndHoldsTheSongsClock) {
  ASSERT_TRUE(Load(Notes(3, 480)));
  player_->Play(nullptr, 1, 0);
  clock().Sleep(300);
  uint32_t ms = 0, sixtieths = 0, ms2 = 0;
  ASSERT_TRUE(player_->GetPlayPosition(0, &ms, &sixtieths, &ms2));
  player_->SetPaused(1);
  uint32_t tp = clock().Now();
  clock().Sleep(500);
  uint32_t held = 0;
  player_->GetPlayPosition(0, &held, nullptr, nullptr);
  EXPECT_EQ(held, ms + 0u) << "no tick while paused";
  auto muted = Recorded(tp - 1, 0xB5);
  ASSERT_FALSE(muted.empty());
  EXPECT_EQ(muted[0].second, (std::vector<uint8_t>{0xB5, 7, 0}));
  player_->SetPaused(0);
  clock().Sleep(10);
  uint32_t later = 0;
  player_->GetPlayPosition(0, &later, nullptr, nullptr);
  EXPECT_GT(later, held);
  EXPECT_EQ(sixtieths, ms * 60 / 1000);
  EXPECT_EQ(ms2, ms);
  player_->Stop();
  EXPECT_FALSE(player_->GetPlayPosition(0, &ms, &sixtieths, &ms2));
  EXPECT_EQ(ms, 0u);
}

TEST_P(MidiPlayer, SlotsFromNames) {
  const std::pair<const char*, int32_t> cases[] = {
      {"BGM05.MID", 6}, {"BGM5.MID", 0}, {"00", 1}, {"S30", 31}, {"31", 32}, {"A12B34", 35}, {"", 0}, {nullptr, 0}};
  for (auto [name, slot] : cases) EXPECT_EQ(MidiSlotFromName(name), slot) << (name ? name : "null");
  EXPECT_FALSE(Load(Notes(1, 10), "BGM31.MID"));
  EXPECT_TRUE(Load(Notes(1, 10), "BGM30.MID"));
}

TEST_P(MidiPlayer, TheSameSlotKeepsTheFirstSong) {
  ASSERT_TRUE(Load(Notes(1, 10), "A07.MID"));
  Smf other = Notes(1, 10);
  other.tracks[0].data[8] = 0x99;  // another note-on channel
  ASSERT_TRUE(Load(other, "B07.MID"));
  uint32_t t0 = clock().Now();
  player_->Play(nullptr, 0, 0);
  clock().Sleep(50);
  EXPECT_EQ(Recorded(t0, 0x99).size(), 0u);
  EXPECT_EQ(Recorded(t0, 0x90).size(), 1u);
}

TEST_P(MidiPlayer, ASingleDigitNameGivesSlotZeroWhichDoesNotPlay) {
  ASSERT_TRUE(Load(Notes(1, 10), "BGM7.MID"));
  player_->Play(nullptr, 0, 0);
  clock().Sleep(50);
  EXPECT_FALSE(player_->IsPlaying());
  EXPECT_TRUE(platform_->midi_log().Events().empty());
}

TEST_P(MidiPlayer, MalformedSongsNeverReadOutsideOrHang) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  {
    Smf s = Notes(3, 10);
    s.tracks[0].data.resize(s.tracks[0].data.size() - 4);  // no end of track
    cases.emplace_back("no end of track", s.Bytes());
  }
  {
    Smf s;
    s.Add().Sysex(0, {1, 2, 3}, 5000).End();
    cases.emplace_back("sysex longer than the track", s.Bytes());
  }
  {
    Smf s;
    s.Add().Tempo(0, 0, 0).NoteOn(10, 0, 60, 1).End(10);
    cases.emplace_back("tempo of no bytes", s.Bytes());
  }
  {
    Smf s;
    s.Add().Tempo(0, 0, 3).NoteOn(10, 0, 60, 1).End(10);
    cases.emplace_back("tempo zero", s.Bytes());
  }
  {
    Smf s = Notes(2, 10);
    s.tracks[0].DeclareLength(100000);
    cases.emplace_back("chunk longer than the entry", s.Bytes());
  }
  {
    Smf s = Notes(2, 10);
    s.declared_tracks = 65535;
    cases.emplace_back("more tracks than there are", s.Bytes());
  }
  {
    Smf s;
    s.Add().Raw({0x00, 0x90, 60}).Raw({0x85, 0x80});  // cut inside an event, then a cut delta
    cases.emplace_back("cut events", s.Bytes());
  }
  {
    Smf s;
    s.Add().Raw({0x00, 0x3C, 0x40, 0x00, 0xF7, 0x02, 0x01, 0x02, 0x00, 0xF4}).End();
    cases.emplace_back("data without status, escapes, undefined status", s.Bytes());
  }
  cases.emplace_back("cut header", std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
  cases.emplace_back("header longer than the entry", std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 1, 0, 0, 1, 0, 1});
  int slot = 1;
  for (auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string song = "S" + std::to_string(10 + slot++);
    // An exact copy: ASan sees a read past the entry.
    std::vector<uint8_t> exact(bytes);
    MemoryReadStream s(exact);
    bool loaded = player_->LoadSong(&s, static_cast<uint32_t>(exact.size()), song.c_str(), 0);
    if (!loaded) continue;
    player_->Play(nullptr, 0, 0);
    clock().Sleep(300);
    player_->Stop();
    EXPECT_FALSE(player_->IsPlaying());
  }
}

TEST_P(MidiPlayer, RestartRewindsAPlayingSong) {
  ASSERT_TRUE(Load(Notes(2, 480)));
  player_->Play(nullptr, 1, 0);
  clock().Sleep(200);
  uint32_t t0 = clock().Now();
  player_->Play(nullptr, 1, 1);
  clock().Sleep(10);
  EXPECT_EQ(Recorded(t0, 0x90).size(), 1u) << "the first note again";
}

// What a run recorded, written as a Standard MIDI File, plays back the same
// notes at the same times (one tick of 2 ms later: the first tick's phase).
TEST_P(MidiPlayer, TheRecordedRunReadsBackAsTheSameSong) {
  ASSERT_TRUE(Load(Notes(4, 240)));
  player_->Play(nullptr, 0, 0);
  clock().Sleep(1500);
  std::vector<uint8_t> smf = platform_->midi_log().ToSmf();
  std::vector<plat::MidiEvent> first = platform_->midi_log().Events();

  plat::HeadlessPlatform again;
  again.vclock().SetTimersSkip(GetParam());
  EngineContext ctx(&again, ProgramProfile::Kolven());
  CMidiPlayer replay(again);
  MemoryReadStream s(smf);
  ASSERT_TRUE(replay.LoadSong(&s, static_cast<uint32_t>(smf.size()), "RUN01", 0));
  replay.Play(nullptr, 0, 0);
  again.vclock().Sleep(1500);
  std::vector<plat::MidiEvent> second = again.midi_log().Events();
  auto notes = [](const std::vector<plat::MidiEvent>& ev) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    for (const auto& e : ev) {
      if (!e.bytes.empty() && (e.bytes[0] & 0xF0) == 0x90) out.emplace_back(e.at, e.bytes);
    }
    return out;
  };
  auto a = notes(first), b = notes(second);
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i].first, a[i].first + 2) << i;
    EXPECT_EQ(b[i].second, a[i].second);
  }
}

// The position read between two events counts the periods let pass: two
// ms a period since the first, as with a tick in each.
TEST_P(MidiPlayer, ThePositionCountsEveryPeriodSinceThePlay) {
  ASSERT_TRUE(Load(Notes(3, 4800)));  // a note every 5 s
  const uint32_t t0 = clock().Now();
  player_->Play(nullptr, 1, 0);
  for (uint32_t at : {1u, 2u, 3u, 301u, 1000u, 4999u}) {
    clock().Sleep(at - (clock().Now() - t0));
    uint32_t ms = 0;
    ASSERT_TRUE(player_->GetPlayPosition(0, &ms, nullptr, nullptr));
    EXPECT_EQ(ms, at / 2 * 2) << at;
  }
}

// A subclass that counts the timer's calls.
class CountedPlayer final : public CMidiPlayer {
 public:
  using CMidiPlayer::CMidiPlayer;
  uint64_t OnPeriod(uint64_t period) override {
    ++calls;
    return CMidiPlayer::OnPeriod(period);
  }
  int calls = 0;
};

// Skipping, a song with a note every half second is ticked for its notes
// (and at least every half second), not in each of its 2 ms periods; a
// fade ticks in each period while it runs.
TEST_P(MidiPlayer, TheTimerIsCalledForTheSongsWorkOnly) {
  auto counted = std::make_unique<CountedPlayer>(*platform_);
  CountedPlayer& p = *counted;
  player_ = std::move(counted);
  ASSERT_TRUE(Load(Notes(8, 480)));
  p.Play(nullptr, 1, 0);
  clock().Sleep(2000);
  const int playing = p.calls;
  p.FadeOut(100);  // 100 periods
  clock().Sleep(300);
  EXPECT_FALSE(p.IsPlaying());
  if (GetParam()) {
    EXPECT_LE(playing, 2000 / 500 + 4);
    EXPECT_GE(p.calls - playing, 100);
    EXPECT_LE(p.calls - playing, 102);
  } else {
    EXPECT_EQ(playing, 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(Timer, MidiPlayer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Skipping" : "EveryPeriod"; });

TEST(MidiPlayerNoDevice, EverythingSucceedsAndNothingIsSent) {
  plat::HeadlessOptions o;
  o.midi_available = false;
  plat::HeadlessPlatform p(o);
  EngineContext ctx(&p, ProgramProfile::Kolven());
  CMidiPlayer player(p);
  EXPECT_FALSE(player.IsDeviceAvailable());
  std::vector<uint8_t> bytes = fixtures::Smf{}.Bytes();
  MemoryReadStream s(bytes);
  EXPECT_TRUE(player.LoadSong(&s, static_cast<uint32_t>(bytes.size()), "BGM01", 0));
  EXPECT_TRUE(player.Play(nullptr, 1, 0));
  p.vclock().Sleep(100);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(p.midi_log().Events().empty());
}

}  // namespace
}  // namespace engine::testing
