// The scenario's sound commands in KOLVEN on the headless runner: the real
// script, main window, sound system, stream player and mixer, with the
// music, effect and voice sets as folders of the game. Each scenario ends in
// a long timer wait, where the test looks at what the commands left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/wave_writer.h"
#include "script/script_context.h"
#include "sound/sound_manager.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint32_t kRate = 22050;
constexpr uint8_t kOpStartTimer = 241, kOpWaitTimer = 242;

// `ms` of a steady stereo level.
std::vector<uint8_t> Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

class SoundCommandsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    options_.audio_capture = true;
    // The sound sets as folders: music "WMSC", effects "SE", voices "VOICE".
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.OGG", Tone(3000)}, {"BGM02.OGG", Tone(3000, 3000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"SE01.OGG", Tone(300)},
                                                       {"LOOP.OGG", Tone(500)},
                                                       {"BAD.OGG", fixtures::BytesOf("RIFF junk that is no sound")}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"V001.OGG", Tone(400)}}));
  }

  // Writes START: the scenario `w` followed by a long timer wait, starts
  // KOLVEN and runs the loop until the script reaches that wait (false when
  // it does not within `turns`).
  bool RunScenario(ScenarioWriter& w, int turns = 200000) {
    w.Op(kOpStartTimer, Operands().Val(1000000)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}})) return false;
    if (!fixtures::WriteBytes(folder_ / "KOLVEN.SUF", fixtures::BytesOf("[StartUpInfo]\r\nTITLE=sound-commands\r\n")))
      return false;
    CEngineApp& app = MakeApp();
    if (app.InitInstance() != 1) return false;
    return RunUntil([this] { return Script() && Script()->GetWaitState() == kOpWaitTimer &&
                                    Script()->m_waitUntil > 900000; }, turns);
  }
  // Loop turns until `done` (at most `turns`).
  bool RunUntil(const std::function<bool()>& done, int turns = 200000) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      if (!app_->RunOnce()) return false;
    }
    return done();
  }
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  CSoundManager* Manager() { return dynamic_cast<CSoundManager*>(app_->mainWindow()->sound()); }
  int32_t Var(int32_t i) { return Script()->m_variables->Get(i); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
  uint32_t Now() { return platform_->clock().Now(); }
};

// Streamed music: the ".WAV" name is played from the ".OGG" entry, looping
// on channel 33 at the music volume; its position goes into a variable and
// a flag; the music stops with op 115.
TEST_F(SoundCommandsTest, StreamedMusicPlaysFromTheOggEntryAndReportsItsPosition) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("bgm01.wav").U8(0))
      .Op(kOpStartTimer, Operands().Val(1500))
      .Op(kOpWaitTimer)
      .Op(124, Operands().U8(1).U16(10))
      .Op(124, Operands().U8(0).U16(11));
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  EXPECT_EQ(s.GetMusicKind(), 2);
  EXPECT_EQ(s.GetChannelState(33), 2);
  EXPECT_EQ(s.m_musicPlaying, 1);
  EXPECT_EQ(s.m_musicEntryOpen, 1);
  EXPECT_EQ(std::string(s.m_channelFile[33]), "bgm01.OGG");
  EXPECT_TRUE(Manager()->IsChannelPlaying(33));
  EXPECT_GE(Var(10), 1450);
  EXPECT_LE(Var(10), 1600);
  EXPECT_TRUE(s.m_flags->TestBit(11));
  EXPECT_EQ(Manager()->ChannelVolume(33), 128);
  // What reached the mixer is the tone (scaled by the music volume).
  std::vector<int16_t> got = platform_->haudio().Capture();
  EXPECT_NE(std::count_if(got.begin(), got.end(), [](int16_t v) { return v != 0; }), 0);
  EXPECT_TRUE(Boxes().empty());
}

// Load only, then play with a fade-in; fade out; stop; play once to its end.
TEST_F(SoundCommandsTest, MusicFadesInAndOutAndStops) {
  struct Case {
    const char* name;
    std::function<void(ScenarioWriter&)> tail;
    bool playing;
    uint8_t music_playing;
  };
  const std::vector<Case> cases = {
      {"load only", [](ScenarioWriter&) {}, false, 0},
      {"fade in", [](ScenarioWriter& w) { w.Op(113, Operands().U8(0).Val(1000)); }, true, 1},
      {"fade out", [](ScenarioWriter& w) {
         w.Op(113, Operands().U8(0).Val(0))
             .Op(kOpStartTimer, Operands().Val(200)).Op(kOpWaitTimer)
             .Op(114, Operands().Val(500))
             .Op(kOpStartTimer, Operands().Val(700)).Op(kOpWaitTimer);
       }, false, 0},
      {"stop", [](ScenarioWriter& w) { w.Op(113, Operands().U8(0).Val(0)).Op(115); }, false, 0},
      {"once to its end", [](ScenarioWriter& w) {
         w.Op(113, Operands().U8(1).Val(0)).Op(kOpStartTimer, Operands().Val(3300)).Op(kOpWaitTimer);
       }, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(112, Operands().Name("BGM01.WAV").U8(1));
    c.tail(w);
    ASSERT_TRUE(RunScenario(w));
    // The slow update clears the record of a music that does not play, so
    // the "loaded" of op 112's mode 1 is gone before op 113 starts it.
    EXPECT_EQ(Script()->GetChannelState(33), 0);
    EXPECT_EQ(Manager()->IsChannelPlaying(33), c.playing);
    EXPECT_EQ(Script()->m_musicPlaying, c.music_playing);
    if (std::string(c.name) == "fade in") {
      // At the end of START's first turn the fade has just begun.
      EXPECT_EQ(Manager()->stream()->FadeState(), CStreamCore::kFadeIn);
      const uint32_t until = Now() + 1100;
      ASSERT_TRUE(RunUntil([&] { return Now() >= until; }));
      EXPECT_EQ(Manager()->stream()->FadeState(), CStreamCore::kFadeNone);
      EXPECT_EQ(Manager()->stream()->SlotVolume(Manager()->stream()->CurrentSlot()), Manager()->ChannelAttenuation(33));
    }
    app_.reset();
  }
}

// A missing track: the set's own message and the music's; nothing plays and
// the record of channel 33 is cleared.
TEST_F(SoundCommandsTest, AMissingTrackShowsTheMessages) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("NONE.WAV").U8(0));
  ASSERT_TRUE(RunScenario(w));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Sjis("NONE.OGG がオープンできません。"),
                                               Sjis("音楽ファイルの読み込みに失敗しました。")}));
  EXPECT_EQ(Script()->GetChannelState(33), 0);
  EXPECT_EQ(Script()->m_musicPlaying, 0);
  EXPECT_EQ(Script()->m_musicEntryOpen, 0);
  EXPECT_FALSE(Manager()->IsChannelPlaying(33));
}

// Effects: the channel from the value (35 is channel 3, -1 none), looping
// codes, a waited code that holds the script until the effect ends, codes
// out of range, fade-out, free, and the messages of a missing or bad file.
TEST_F(SoundCommandsTest, EffectsLoadPlayWaitAndFree) {
  ScenarioWriter w;
  w.Op(116, Operands().Name("LOOP.WAV").Val(35))
      .Op(116, Operands().Name("LOOP.WAV").Val(-1))
      .Op(117, Operands().Val(67).Val(0))           // channel 3 looping
      .Op(116, Operands().Name("SE01").Val(6))
      .Op(117, Operands().Val(6).Val(0))            // waited: about 300 ms
      .Op(125, Operands().Val(3).U8(1).U16(20))     // the looping one's position
      .Op(117, Operands().Val(96).Val(0))           // nothing
      .Op(116, Operands().Name("SE01").Val(7))
      .Op(117, Operands().Val(39).Val(200))         // channel 7 once with a fade-in, not waited
      .Op(116, Operands().Name("LOOP").Val(8))
      .Op(117, Operands().Val(72).Val(0))
      .Op(123, Operands().Val(8).Val(0))            // stopped at once
      .Op(116, Operands().Name("LOOP").Val(9))
      .Op(118, Operands().Val(9))
      .Op(116, Operands().Name("MISSING").Val(10))
      .Op(116, Operands().Name("BAD").Val(11));
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  CSoundManager& m = *Manager();
  EXPECT_EQ(s.GetChannelState(3), 2);
  EXPECT_TRUE(m.IsChannelPlaying(3));
  EXPECT_EQ(m.ChannelVolume(3), 128);
  EXPECT_EQ(std::string(s.m_channelFile[3]), "LOOP.WAV");
  EXPECT_EQ(s.GetChannelState(31), 0) << "-1 is no channel";
  // The waited effect held the script for its length; once it ended the
  // slow update released it (state 4 back to 0).
  EXPECT_GE(Var(20), 280);
  EXPECT_LE(Var(20), 500);
  EXPECT_EQ(s.GetChannelState(6), 0);
  EXPECT_EQ(s.GetWaitedSeChannel(), -1);
  // Channel 7 was not waited for: the scenario may reach its end first.
  RunUntil([&] { return s.GetChannelState(7) == 0; }, 2000);
  EXPECT_EQ(s.GetChannelState(7), 0) << "played once and released at its end";
  EXPECT_FALSE(m.IsChannelPlaying(8));
  EXPECT_EQ(s.GetChannelState(9), 0);
  EXPECT_EQ(m.ChannelBufferCount(9), 0);
  EXPECT_EQ(s.GetChannelState(10), 1) << "the record says loaded, as it does for any name";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Sjis("MISSING がオープンできません。"),
                                               Sjis("効果音ファイルの読み込みに失敗しました。")}));
}

// While skipping, a waited effect is recorded but neither played nor waited for.
TEST_F(SoundCommandsTest, AWaitedEffectWhileSkippingIsNotPlayed) {
  ScenarioWriter w;
  w.Op(kOpStartTimer, Operands().Val(50)).Op(kOpWaitTimer)
      .Op(116, Operands().Name("SE01").Val(2))
      .Op(117, Operands().Val(2).Val(0));
  w.Op(kOpStartTimer, Operands().Val(1000000)).Op(kOpWaitTimer).Op(0);
  ASSERT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}));
  CEngineApp& app = MakeApp();
  ASSERT_EQ(app.InitInstance(), 1);
  ASSERT_TRUE(RunUntil([this] { return Script() && Script()->GetWaitState() == kOpWaitTimer; }));
  Script()->SetSkipping(1);
  const size_t heard = platform_->haudio().Capture().size();
  // The effect's record says "once" until the slow update sees it silent.
  bool recorded = false;
  ASSERT_TRUE(RunUntil([&] {
    recorded = recorded || Script()->GetChannelState(2) == 4;
    return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > 900000;
  }, 2000));
  EXPECT_TRUE(recorded);
  EXPECT_LT(Now(), 80u) << "not waited for";
  EXPECT_FALSE(Manager()->IsChannelPlaying(2));
  std::vector<int16_t> got = platform_->haudio().Capture();
  EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(heard), got.end(), [](int16_t v) { return v == 0; }));
}

// The voice: loaded, played on channel 32 at the voice volume without a
// wait (mode 1), its position 1 right at the start, then waited for by op
// 122 until it ends; op 127 keeps its name. A voice played in mode 0 holds
// the script itself.
TEST_F(SoundCommandsTest, TheVoicePlaysOnItsChannelAndIsWaitedFor) {
  ScenarioWriter w;
  w.Op(120, Operands().Name("V001"))
      .Op(119, Operands().U8(1))
      .Op(126, Operands().U8(1).U16(30))
      .Op(122)
      .Op(126, Operands().U8(1).U16(31))
      .Op(127)
      .Op(120, Operands().Name("V001"))
      .Op(119, Operands().U8(0))
      .Op(126, Operands().U8(0).U16(32));
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  EXPECT_EQ(Var(30), 1) << "right at the start";
  EXPECT_EQ(Var(31), 0) << "op 122 waited for the end";
  EXPECT_FALSE(s.m_flags->TestBit(32)) << "op 119 mode 0 waited as well";
  EXPECT_GE(Now(), 800u);
  EXPECT_EQ(std::string(s.m_savedVoiceName), "V001");
  EXPECT_EQ(std::string(s.m_voiceName), "V001");
  EXPECT_EQ(s.GetVoiceState(), 0);
  EXPECT_EQ(Manager()->ChannelVolume(32), 128);
}

// A voice that is missing is left out: the set says it cannot open it,
// op 120 adds nothing of its own and clears the loaded name.
TEST_F(SoundCommandsTest, AMissingVoiceIsLeftOutWithTheSetsMessageAlone) {
  ScenarioWriter w;
  w.Op(120, Operands().Name("V001")).Op(120, Operands().Name("V009")).Op(119, Operands().U8(0));
  ASSERT_TRUE(RunScenario(w));
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("V009 がオープンできません。")});
  EXPECT_EQ(std::string(Script()->m_voiceName), "");
}

// Op 180 with the other rate restarts the device; the looping effect and
// the streamed music play again. With the current rate nothing happens.
TEST_F(SoundCommandsTest, AnotherOutputRateRestartsTheDeviceAndTheSoundsResume) {
  ScenarioWriter w;
  w.Op(116, Operands().Name("LOOP").Val(5))
      .Op(117, Operands().Val(69).Val(0))
      .Op(112, Operands().Name("BGM02.WAV").U8(0))
      .Op(180, Operands().Val(0))
      .Op(124, Operands().U8(1).U16(40))
      .Op(180, Operands().Val(1))
      .Op(kOpStartTimer, Operands().Val(300))
      .Op(kOpWaitTimer)
      .Op(124, Operands().U8(1).U16(41));
  ASSERT_TRUE(RunScenario(w));
  CSoundManager& m = *Manager();
  EXPECT_EQ(m.RateKind(), 1);
  EXPECT_EQ(m.OutputRate(), 44100u);
  EXPECT_TRUE(m.IsChannelPlaying(5));
  EXPECT_TRUE(m.IsChannelPlaying(33));
  EXPECT_EQ(Script()->m_musicEntryOpen, 1) << "the reloaded music keeps its entry";
  EXPECT_LE(Var(41), 400) << "the music started again after the restart";
  EXPECT_GE(Now(), 900u) << "two pauses of 300 ms around the restart";
  EXPECT_TRUE(Boxes().empty());
}

// A name that is not an Ogg file is a MIDI song from the MIDI set: it plays
// looping with its position reported; op 114 fades it out (2 ms ticks); a
// missing song only ends the command.
TEST_F(SoundCommandsTest, AMidiSongPlaysFromTheMidiSetAndFades) {
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Tempo(0, 500000);
  for (int i = 0; i < 8; ++i) t.NoteOn(i ? 480 : 0, 0, static_cast<uint8_t>(60 + i), 100);
  t.End(480);
  ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG01.MID", smf.Bytes()}}));
  ScenarioWriter w;
  w.Op(112, Operands().Name("NOSONG").U8(0))
      .Op(112, Operands().Name("SONG01").U8(0))
      .Op(kOpStartTimer, Operands().Val(700))
      .Op(kOpWaitTimer)
      .Op(124, Operands().U8(1).U16(50))
      .Op(114, Operands().Val(500));
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  IMidiPlayer* midi = app_->mainWindow()->midi();
  EXPECT_EQ(s.GetMusicKind(), 1);
  EXPECT_EQ(s.m_musicPlaying, 0);
  EXPECT_GE(Var(50), 650);
  EXPECT_LE(Var(50), 750);
  // The script waits while the song fades: 500 ticks of 2 ms, after which
  // the song has stopped.
  EXPECT_GE(Now(), 700u + 1000u);
  EXPECT_FALSE(midi->IsFading());
  EXPECT_FALSE(midi->IsPlaying());
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("NOSONG がオープンできません。")});
  EXPECT_FALSE(platform_->midi_log().Events().empty());
}

// Music loaded without playing is still there after the device restart:
// op 113 starts it.
TEST_F(SoundCommandsTest, MusicLoadedBeforeARateChangeStillStarts) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("BGM01.WAV").U8(1))
      .Op(kOpStartTimer, Operands().Val(100))
      .Op(kOpWaitTimer)
      .Op(180, Operands().Val(1))
      .Op(113, Operands().U8(0).Val(0));
  ASSERT_TRUE(RunScenario(w));
  EXPECT_EQ(Manager()->RateKind(), 1);
  EXPECT_TRUE(Manager()->IsChannelPlaying(33));
  EXPECT_EQ(Script()->m_musicPlaying, 1);
}

// Music started again while a sound plays, or after it was stopped or faded
// out, is heard to the end of its fade-in and after it: op 94 stops channel
// 33 before it starts the music when any channel plays (the music itself, or
// an effect beside music only loaded), and op 113 plays the loaded music
// after op 115, op 114 or op 95 took it off.
TEST_F(SoundCommandsTest, MusicStartedAgainWithAFadeInStaysHeard) {
  // Op 94: effect 2 over the screen for 600 ms, looped (the value is unused).
  const Operands op94 = Operands().U8(2).Val(0).Val(0).Val(0).Val(640).Val(480).Val(600).Val(0).Val(0).Val(0).Val(0);
  const Operands op95 = Operands().U8(2).Val(0).Val(0).Val(0).Val(640).Val(480).Val(300).Val(0).Val(0);
  const Operands play = Operands().U8(0).Val(600);
  struct Case {
    const char* name;
    std::function<void(ScenarioWriter&)> before;  // after 300 ms of op 112's music
    Operands start;
    uint8_t op;
    uint8_t mode;  // op 112's
  };
  const std::vector<Case> cases = {
      {"op 94 while the music plays", [](ScenarioWriter&) {}, op94, 94, 0},
      {"op 94 while an effect loops", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("LOOP").Val(5)).Op(117, Operands().Val(69).Val(0));
       }, op94, 94, 1},
      {"op 113 after op 115", [](ScenarioWriter& w) { w.Op(115); }, play, 113, 0},
      {"op 113 after op 114", [](ScenarioWriter& w) {
         w.Op(114, Operands().Val(200)).Op(kOpStartTimer, Operands().Val(400)).Op(kOpWaitTimer);
       }, play, 113, 0},
      {"op 113 after op 95", [op95](ScenarioWriter& w) { w.Op(95, op95); }, play, 113, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(112, Operands().Name("BGM01.WAV").U8(c.mode)).Op(kOpStartTimer, Operands().Val(300)).Op(kOpWaitTimer);
    c.before(w);
    // The effect, when one loops, goes once the music has started: what is
    // heard afterwards is the music alone.
    w.Op(c.op, c.start).Op(118, Operands().Val(5));
    ASSERT_TRUE(RunScenario(w));
    const uint32_t start = Now();
    ASSERT_TRUE(RunUntil([&] { return Now() >= start + 1500; }));
    CSoundManager& m = *Manager();
    EXPECT_TRUE(m.IsChannelPlaying(33));
    EXPECT_EQ(m.stream()->FadeState(), CStreamCore::kFadeNone);
    EXPECT_EQ(m.stream()->SlotVolume(m.stream()->CurrentSlot()), m.ChannelAttenuation(33));
    EXPECT_EQ(Script()->m_musicPlaying, 1);
    // The last half second of the output is the tone at the music volume.
    const std::vector<int16_t> got = platform_->haudio().Capture();
    const size_t half = platform_->haudio().CaptureRate() / 2 * platform_->haudio().CaptureChannels();
    ASSERT_GE(got.size(), half);
    double sum = 0;
    for (size_t i = got.size() - half; i < got.size(); ++i) sum += std::abs(got[i]);
    EXPECT_GT(sum / static_cast<double>(half), 1000.0) << "the music is heard";
    EXPECT_TRUE(Boxes().empty());
    app_.reset();
  }
}

}  // namespace
}  // namespace engine::testing
