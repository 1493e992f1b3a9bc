// PELIM's music routines and commands on the real program objects: SORBE's
// main window (its CD-audio player over the game's CDDA folder, its mixer
// lines) made with PELIM's sound system, KOLVEN's MIDI player and PELIM's
// own script context with its opcode table. Each scenario ends in a long
// timer wait, where the test looks at the script's records, the players,
// the captured output and the recorded MIDI out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sorbe_game_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/wave_writer.h"
#include "games/pelim/script/script_context.h"
#include "games/pelim/sound/sound_manager.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_factory.h"
#include "platform/headless/headless_platform.h"
#include "sound/cd_audio_player.h"
#include "sound/midi_player.h"

namespace pelim::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Rate of the test tones: both the wave bytes from Tone and the Ogg tracks in CDDA are made at it.
constexpr uint32_t kRate = 22050;
constexpr uint8_t kOpSetVariable = 65, kOpLoadEffect = 116, kOpStartTimer = 241, kOpWaitTimer = 242;
// Length in ms of the wait that closes each scenario. AtTheEnd tells this wait from the short ones
// by its size, so it must stay far above any WaitMs a case uses (at most 400).
constexpr int32_t kLongWait = 1000000;

// Every sample has the same level, so the mean that LastLevel measures doesn't depend on where its
// window falls. Multiplying before dividing keeps the frame count exact: 22050 * 300 / 1000 is
// 6615 frames, where 22050 / 1000 first would give 6600. Doubling last, for the two channels,
// keeps the samples in whole frames.
fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// Two ops are needed: the first sets the timer and the second holds the script on it. Cases put
// this between two music commands so that the first one is really sounding when the second
// arrives.
void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }

using MusicContext = pelim::CScriptContext;

class MusicFactory final : public sorbe::SorbeFactory {
 public:
  using SorbeFactory::SorbeFactory;
  // The qualified call goes past SorbeFactory to KolvenFactory's own player. The fixture's Midi()
  // casts to engine::CMidiPlayer without a check, so what is made here must be of that type.
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override { return KolvenFactory::CreateMidiPlayer(); }
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    return MakeSoundSystem(ctx_, host);
  }
  // Script() finds the context by a dynamic_cast to this same type; with another context made here
  // it would return null and RunScenario would fail.
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override { return std::make_unique<MusicContext>(); }
};

// Notes 250 ms apart for two seconds.
fixtures::Smf Song() {
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  // 500000 microseconds a quarter note, so the 240 ticks between notes last 250 ms at 480 ticks a
  // quarter. The first note falls at 0, the eighth at 1750 ms, and the end mark 240 ticks later
  // makes the two seconds.
  t.Tempo(0, 500000);
  for (int i = 0; i < 8; ++i) t.NoteOn(i ? 240 : 0, 0, static_cast<uint8_t>(60 + i), 100);
  t.End(240);
  return smf;
}

class PelimMusicTest : public engine::testing::HeadlessAppFixture<sorbe::CEngineApp> {
 public:
  PelimMusicTest() : HeadlessAppFixture("vn_pelim_music_", "SORBE.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    // The game is written first because the later steps add to its folder, and RunScenario then
    // puts its own START.ISF in QVSNR.
    ASSERT_TRUE(fixtures::WriteSorbeGame("wait", folder_));
    // LastLevel reads the captured output, so capture is asked for here, before RunScenario makes
    // the platform.
    options_.audio_capture = true;
    // The name ends in OGG but the bytes are the PCM wave that Tone builds. The name is what the
    // op 112 cases test: they ask for BGM01 with a wave extension and expect this one.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVMSC", {{"BGM01.OGG", Tone(600)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVSE", {{"SE01.WAV", Tone(300)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVMIDI", {{"T01.MID", Song().Bytes()}}));
    fs::create_directories(folder_ / "CDDA");
    // Only the two tracks the tests play exist: 3 for the commands and 7 for the restart taken
    // from a music name.
    for (const char* track : {"TRACK03.OGG", "TRACK07.OGG"})
      ASSERT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / track, kRate, 2, 5.0));
  }

  // Ends the caller's scenario with the long wait, writes it as the start script, and builds a new
  // platform and app, so one test can call it repeatedly. False means the file couldn't be
  // written, the app or script didn't come up, or the end wait wasn't reached. Script(), Cd() and
  // the other accessors may be used only after it returns true.
  bool RunScenario(ScenarioWriter& w, const std::function<void(engine::EngineContext&)>& before = {}) {
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build())) return false;
    NewPlatform(engine::ProgramProfile::Sorbe());
    app_ = std::make_unique<sorbe::CEngineApp>(*ctx_, folder_, engine::StartOptions{}, [](engine::EngineContext& c) {
      return std::make_unique<MusicFactory>(c);
    });
    if (app_->InitInstance() != 1 || !Script()) return false;
    // Runs once the window and script exist but before the loop is pumped here, which lets a case
    // change settings ahead of its music command.
    if (before) before(*ctx_);
    return LoopUntil([this] { return AtTheEnd(); });
  }
  // The wait state alone isn't enough, since the script is in the same state during each WaitMs.
  // The deadline decides: a 300 ms wait stays far below 500000, while the closing one lies above
  // it.
  bool AtTheEnd() { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; }
  bool RunFor(uint32_t ms) {
    const uint32_t end = Now() + ms;
    // The signed difference keeps the comparison right when the 32-bit clock wraps: with an end of
    // 0x100 and a clock at 0xFFFFFF10 the result is negative, so the loop goes on.
    return LoopUntil([&] { return static_cast<int32_t>(Now() - end) >= 0; });
  }
  sorbe::CMainWnd& Window() { return *app_->mainWindow(); }
  MusicContext* Script() {
    // Null before the app or its window exists, or when the context is of another type.
    // RunScenario tests for this; Cd() dereferences the result directly.
    sorbe::CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<MusicContext*>(w->script()) : nullptr;
  }
  engine::CCdAudioPlayer& Cd() { return *Script()->cdAudio(); }
  engine::ISoundManager& Manager() { return *Window().sound(); }
  engine::CMidiPlayer& Midi() { return *dynamic_cast<engine::CMidiPlayer*>(Window().midi()); }
  uint32_t Now() { return platform_->clock().Now(); }
  // Counts note-on messages on any channel. One with velocity 0 is a note-off in MIDI and is left
  // out. The log isn't cleared here, so a test for silence must compare two counts.
  size_t NotesOn() {
    size_t n = 0;
    for (const plat::MidiEvent& e : platform_->midi_log().Events())
      if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) ++n;
    return n;
  }
  // The capture's mean level over its last `ms`.
  double LastLevel(uint32_t ms) {
    const std::vector<int16_t> got = platform_->haudio().Capture();
    // The window is cut to what has been captured, so the start index below can't wrap under zero.
    // At 44100 Hz with two channels, for example, 200 ms is 17640 samples. Callers run the loop
    // for at least as long as the window first, so that it holds only sound made after the state
    // they checked.
    const size_t n = std::min(got.size(), static_cast<size_t>(platform_->haudio().CaptureRate()) * ms / 1000 *
                                              platform_->haudio().CaptureChannels());
    double sum = 0;
    // Absolute values are summed because the positive and negative halves of a wave would
    // otherwise cancel out. An empty capture gives 0, which reads as silence.
    for (size_t i = got.size() - n; i < got.size(); ++i) sum += std::abs(static_cast<double>(got[i]));
    return n ? sum / static_cast<double>(n) : 0;
  }
};

// One row of the table: scenario writes the commands, before (optional) adjusts the settings, and
// check runs while the script stands in its closing wait.
struct Case {
  const char* name;
  std::function<void(ScenarioWriter&)> scenario;
  std::function<void(PelimMusicTest&, MusicContext&)> check;
  std::function<void(engine::EngineContext&)> before = {};
};

TEST_F(PelimMusicTest, TheMusicCommandsLeaveTheirRecordsAndTheirSound) {
  using T = PelimMusicTest;
  using C = sorbe::CScriptContext;
  const std::vector<Case> cases = {
      {"op 112 with a MIDI name plays the song and nothing on channel 33",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("T01.mid").U8(0)); },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(s.GetMusicKind(), C::kMusicMidi);
         EXPECT_TRUE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(1000));
         // Notes are 250 ms apart, so about four are due within the second; asking for two leaves
         // room for a late start.
         EXPECT_GE(t.NotesOn(), 2u);
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
         EXPECT_LT(t.LastLevel(500), 1.0);
       }},
      {"op 112 with a wave name streams the Ogg file of its title",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("BGM01.wav").U8(0)); },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(s.m_musicName, "BGM01.OGG");
         EXPECT_EQ(s.GetMusicKind(), C::kMusicStreamed);
         ASSERT_TRUE(t.RunFor(300));
         EXPECT_TRUE(t.Manager().IsChannelPlaying(33));
         EXPECT_GT(t.LastLevel(200), 100.0);
       }},
      {"op 145 while the song plays stops it before the track is heard",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("T01.mid").U8(0));
         WaitMs(w, 300);
         w.Op(145, Operands().Val(3).U8(1));
       },
       [](T& t, MusicContext& s) {
         EXPECT_FALSE(t.Midi().IsPlaying()) << "the song stopped";
         EXPECT_EQ(s.GetMusicKind(), C::kMusicCd);
         EXPECT_TRUE(s.IsMusicPlaying());
         EXPECT_EQ(t.Cd().track(), 3);
         EXPECT_TRUE(t.Cd().loop());
         // The song was stopped some 300 ms in and has notes up to 1750 ms. Were it still running,
         // the next 500 ms would bring about two more and the counts would differ.
         const size_t notes = t.NotesOn();
         ASSERT_TRUE(t.RunFor(500));
         EXPECT_EQ(t.NotesOn(), notes) << "no note after the stop";
         EXPECT_GT(t.LastLevel(200), 100.0) << "the track's tone";
       }},
      {"op 112 while a track plays closes the CD before the stream starts",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(112, Operands().Name("BGM01.WAV").U8(0));
       },
       [](T& t, MusicContext& s) {
         // A device id of 0 is how these checks recognise a closed CD; it is stricter than
         // IsPlaying, which is also false for a track merely selected.
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(t.Cd().IsPlaying());
         EXPECT_EQ(s.GetMusicKind(), C::kMusicStreamed);
         EXPECT_TRUE(t.Manager().IsChannelPlaying(33));
       }},
      {"op 114 with 500 fades the CD over 500 ms",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(500));
       },
       [](T& t, MusicContext& s) {
         // The script's record drops the music as soon as the fade begins, while the player goes
         // on sounding. The two looks, at 300 ms and 700 ms, lie on either side of the 500 ms
         // fade.
         EXPECT_FALSE(s.IsMusicPlaying());
         EXPECT_TRUE(t.Cd().IsFading());
         ASSERT_TRUE(t.RunFor(300));
         EXPECT_TRUE(t.Cd().IsPlaying()) << "still fading";
         ASSERT_TRUE(t.RunFor(400));
         EXPECT_FALSE(t.Cd().IsPlaying());
         // The player posts the fade's end; the window closes the device.
         EXPECT_EQ(t.Cd().deviceId(), 0u) << "closed at the fade's end";
       }},
      {"op 114 with 0 closes the CD at once",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(0));
       },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(s.IsMusicPlaying());
       }},
      {"op 115 closes the CD at once",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(115);
       },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(s.IsMusicPlaying());
       }},
      {"op 144 sets the CD's track range",
       [](ScenarioWriter& w) { w.Op(144, Operands().Val(3).Val(9)); },
       [](T& t, MusicContext&) {
         EXPECT_EQ(t.Cd().firstTrack(), 3);
         EXPECT_EQ(t.Cd().lastTrack(), 9);
       }},
      {"op 146 with 500 fades the CD and closes it at the fade's end",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(500));
       },
       [](T& t, MusicContext& s) {
         EXPECT_FALSE(s.IsMusicPlaying());
         EXPECT_TRUE(t.Cd().IsFading());
         ASSERT_TRUE(t.RunFor(300));
         EXPECT_TRUE(t.Cd().IsPlaying()) << "still fading";
         ASSERT_TRUE(t.RunFor(400));
         EXPECT_FALSE(t.Cd().IsPlaying());
         EXPECT_EQ(t.Cd().deviceId(), 0u) << "closed at the fade's end";
         // 700 ms have passed since the fade was seen running, so the last 200 ms start after its
         // 500 ms are over and must be silent.
         EXPECT_LT(t.LastLevel(200), 1.0);
       }},
      {"op 146 with 0 closes the CD at once",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(0));
       },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(s.IsMusicPlaying());
       }},
      {"op 113 while a track plays loads the last op 112 music again, the CD closed first",
       [](ScenarioWriter& w) {
         // Op 113 carries no name, so it depends on the one this command recorded; the CD command
         // in between must leave that name in place.
         w.Op(112, Operands().Name("BGM01.WAV").U8(1));
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 200);
         w.Op(113, Operands().U8(0));
       },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_EQ(s.GetMusicKind(), C::kMusicStreamed);
         EXPECT_TRUE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(300));
         EXPECT_TRUE(t.Manager().IsChannelPlaying(33));
         EXPECT_GT(t.LastLevel(200), 100.0);
       }},
      {"op 124 gives the CD's position",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1));
         WaitMs(w, 400);
         w.Op(124, Operands().U8(1).U16(7));
       },
       [](T&, MusicContext& s) {
         // The track has played for the 400 ms wait when op 124 stores its position in variable 7.
         // The bounds allow for start-up delay and for the loop's steps.
         EXPECT_GE(s.m_variables->Get(7), 350);
         EXPECT_LE(s.m_variables->Get(7), 600);
       }},
      {"op 117 with 31 plays channel 31 once and waits",
       [](ScenarioWriter& w) {
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(31)).Op(117, Operands().Val(31));
         // Reached only when op 117 lets the script go on, so the variable shows that the wait
         // ended, and the clock check against the 300 ms tone shows that it was a real wait.
         w.Op(kOpSetVariable, Operands().U16(7).Val(1));
       },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(s.m_variables->Get(7), 1);
         EXPECT_GE(t.Now(), 300u) << "the script waited for the effect";
         EXPECT_EQ(s.GetChannelState(31), 0) << "released at its end";
       }},
      {"with the music off op 145 selects the track without playing it",
       [](ScenarioWriter& w) { w.Op(145, Operands().Val(3).U8(0)); },
       [](T& t, MusicContext& s) {
         EXPECT_EQ(t.Cd().track(), 3);
         EXPECT_FALSE(t.Cd().loop());
         EXPECT_FALSE(t.Cd().IsPlaying());
         // The script's record and the player differ here on purpose of the check: the record says
         // playing though the CD is silent.
         EXPECT_TRUE(s.IsMusicPlaying()) << "the record as the command leaves it";
       },
       [](engine::EngineContext& c) { c.settings.m_musicOn = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    c.scenario(w);
    // A failure here ends the whole test, whereas a failed ASSERT inside a check returns only from
    // that lambda and the next case still runs. The trace above names the case in either event.
    ASSERT_TRUE(RunScenario(w, c.before));
    c.check(*this, *Script());
  }
}

TEST_F(PelimMusicTest, RestartOfACdMusicTakesTheTrackFromTheMusicName) {
  ScenarioWriter w;
  ASSERT_TRUE(RunScenario(w));
  MusicContext& s = *Script();
  // The record is set by hand, with no CD command run before, so track 7 can only come from the
  // digits in the name. The argument 1 comes back as the loop flag.
  s.m_musicName = "M07.WAV";
  s.m_musicKind = sorbe::CScriptContext::kMusicCd;
  s.RestartMusic(1);
  EXPECT_EQ(Cd().track(), 7);
  EXPECT_TRUE(Cd().loop());
  EXPECT_TRUE(Cd().IsPlaying());
  EXPECT_TRUE(s.IsMusicPlaying());
  ASSERT_TRUE(RunFor(300));
  EXPECT_GT(LastLevel(200), 100.0);
}

TEST_F(PelimMusicTest, AFolderWithoutTracksLeavesTheMusicSilentAndTheScriptGoingOn) {
  fs::remove_all(folder_ / "CDDA");
  // The folder is made again empty, so what the player meets is missing tracks and not a missing
  // folder.
  fs::create_directories(folder_ / "CDDA");
  ScenarioWriter w;
  w.Op(145, Operands().Val(3).U8(1));
  ASSERT_TRUE(RunScenario(w)) << "the script reaches its end wait";
  EXPECT_FALSE(Cd().IsPlaying());
  EXPECT_EQ(Cd().deviceId(), 0u);
  // Unlike the case with the music off, where track 3 stays selected, a track that can't be opened
  // is reset to 0.
  EXPECT_EQ(Cd().track(), 0) << "the track forgotten";
  ASSERT_TRUE(RunFor(300));
  EXPECT_LT(LastLevel(200), 1.0);
}

}  // namespace
}  // namespace pelim::testing
