// SORBE's music, voice and sound-effect commands on the headless runner:
// the real program objects (script, main window, sound system, sequencer,
// mixer) over a fixture game folder whose music, effect, voice and MIDI
// sets are folders. Each scenario ends in a long timer wait, where the test
// looks at the channel states, the script's music bytes and what the
// captured output holds, against the lengths of the fixture's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sorbe_game_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/wave_writer.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/script/script_context.h"
#include "games/sorbe/sound/mci_midi_player.h"
#include "platform/headless/headless_platform.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"
#include "windows/cursor_set.h"

namespace sorbe::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint32_t kRate = 22050;
// Opcodes the scenarios name; the other commands under test are written as plain numbers. A
// waiting script reports the opcode it waits in, so kOpWaitTimer is also the wait state the tests
// look for.
constexpr uint8_t kOpSetVariable = 65, kOpFadeToColor = 85, kOpLoadEffect = 116, kOpStartTimer = 241,
                  kOpWaitTimer = 242;
// Far above every short wait used here, so the deadline alone tells the final wait from an earlier
// one.
constexpr int32_t kLongWait = 1000000;
// The fixture's lengths in ms.
constexpr uint32_t kMusicMs = 600, kEffectMs = 300, kLoopEffectMs = 400, kVoiceMs = 400;

// `ms` of a steady stereo level.
fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  // Samples are interleaved, so 600 ms is 22050 * 600 / 1000 = 13230 frames, or 26460 values. The
  // same wave bytes are also written under the .OGG names, which keeps their lengths exact.
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// Notes 250 ms apart for two seconds.
fixtures::Smf Song() {
  // The first note has delta 0, so seven gaps of 240 ticks plus the 240 before the end make 8 *
  // 250 ms = 2000 ms.
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Tempo(0, 500000);
  for (int i = 0; i < 8; ++i) t.NoteOn(i ? 240 : 0, 0, static_cast<uint8_t>(60 + i), 100);
  t.End(240);
  return smf;
}

// Two instructions: one starts the timer, the next holds the script until it runs out.
void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }

// Builds the game folder once per test. Each Start() then replaces START.ISF and makes a new
// platform and program over that folder, so one test can run many scenarios.
class SorbeSoundTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 protected:
  SorbeSoundTest() : HeadlessAppFixture("vn_sorbe_sound_", "SORBE.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteSorbeGame("wait", folder_));
    // Has to be set before Start() makes the platform, because the heard lengths and levels are
    // all computed from the capture.
    options_.audio_capture = true;
    // Each file has a role. DUO exists as wave and Ogg with different lengths, so a size tells
    // which was found; SOLO has just the Ogg name; JUNK starts like an Ogg file but holds no
    // stream.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVMSC", {{"TITLE.OGG", Tone(kMusicMs)},
                                                          {"M07.WAV", Tone(kMusicMs)},
                                                          {"DUO.WAV", Tone(100)},
                                                          {"DUO.OGG", Tone(200)},
                                                          {"SOLO.OGG", Tone(300)},
                                                          {"JUNK.OGG", fixtures::BytesOf("OggS but no stream")}}));
    // Outside the music set: a name that climbs out finds nothing.
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "BGM.OGG", Tone(kMusicMs)));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVSE", {{"SE01.WAV", Tone(kEffectMs)},
                                                         {"LOOP.WAV", Tone(kLoopEffectMs)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"V001.WAV", Tone(kVoiceMs)},
                                                          {"V002.OGG", Tone(kVoiceMs)},
                                                          {"BAD.WAV", fixtures::BytesOf("RIFF no sound")}}));
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "DATA" / "W1.CUR",
                                     fixtures::CursorFile(fixtures::FramedCursor(16, 16, 0xFF00FF00, 1, 1))));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "QVMIDI", {{"SONG.MID", Song().Bytes()},
                                                           {"BAD.MID", fixtures::BytesOf("MThd junk")}}));
  }

  // Writes START: `w`, then a long timer wait; starts SORBE (`before` runs
  // once the window is there, before the first instruction) and runs the
  // loop until the script reaches that wait.
  bool RunScenario(ScenarioWriter& w, const std::function<void()>& before = {}) {
    // Appends to the caller's writer, so a writer can go through here once. The last Op(0) lies
    // behind the long wait and is not reached while the test looks at the state.
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!Start(w)) return false;
    if (before) before();
    return LoopUntil([this] { return AtTheEnd(); });
  }
  // Writes START as `w` has it and starts SORBE over the folder.
  bool Start(const ScenarioWriter& w) {
    // Written before the program is made, since InitInstance() is followed directly by a check
    // that the script exists.
    if (!fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build())) return false;
    NewPlatform(engine::ProgramProfile::Sorbe());
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    return app_->InitInstance() == 1 && Script();
  }
  // The wait state alone would also match a WaitMs() inside the scenario. A 200 ms wait early on
  // has a deadline of a few hundred, while the end wait's lies beyond 500000.
  bool AtTheEnd() { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; }
  // Runs the loop until the clock reads `ms` since the start.
  bool RunTo(uint32_t ms) {
    // The clock may stop a little past `ms`, which is why the checks on times and lengths use
    // ranges.
    return LoopUntil([&] { return Now() >= ms; });
  }
  CMainWnd& Window() { return *app_->mainWindow(); }
  // Null while there is no program or no main window, or when the window's script is of another
  // type; Start() counts that as a failed start.
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  // The cast's result is used unchecked, so call this after a successful Start().
  engine::CSoundManager& Manager() { return *dynamic_cast<engine::CSoundManager*>(Window().sound()); }
  CMciMidiPlayer& Sequencer() { return *dynamic_cast<CMciMidiPlayer*>(Window().midi()); }
  uint32_t Now() { return platform_->clock().Now(); }
  // Box texts are kept as Shift-JIS bytes, so the UTF-8 literal is converted before comparing.
  bool HasBox(const char* utf8) {
    const std::vector<std::string> b = BoxTexts();
    return std::find(b.begin(), b.end(), Sjis(utf8)) != b.end();
  }
  // The capture's frames as mean levels over 10 ms slices.
  std::vector<double> Levels() {
    // Samples per slice are rate / 100 * channels: at 44100 Hz stereo, 441 * 2 = 882. Absolute
    // values keep positive and negative samples from cancelling out. An incomplete slice at the
    // end is dropped.
    const std::vector<int16_t> got = platform_->haudio().Capture();
    const uint32_t channels = platform_->haudio().CaptureChannels();
    const size_t slice = platform_->haudio().CaptureRate() / 100 * channels;
    std::vector<double> out;
    for (size_t at = 0; at + slice <= got.size(); at += slice) {
      double sum = 0;
      for (size_t i = at; i < at + slice; ++i) sum += std::abs(static_cast<double>(got[i]));
      out.push_back(sum / static_cast<double>(slice));
    }
    return out;
  }
  // The ms of the capture from its first to its last slice with sound
  // (0 for silence), and the mean level over [from, to) ms.
  uint32_t HeardMs() {
    // Measures the span from first to last loud slice, so a silent gap inside counts as heard.
    // With slices 3 to 62 loud, the reverse search gives 63, and (63 - 3) * 10 = 600 ms. Silence
    // must return early, or the subtraction would go negative before the cast.
    const std::vector<double> l = Levels();
    auto loud = [](double v) { return v > 1.0; };
    auto first = std::find_if(l.begin(), l.end(), loud);
    if (first == l.end()) return 0;
    auto last = std::find_if(l.rbegin(), l.rend(), loud);
    return static_cast<uint32_t>((l.rend() - last) - (first - l.begin())) * 10;
  }
  // The ms of the capture's first slice with sound.
  uint32_t OnsetMs() {
    // For a silent capture this is the capture's whole length, not 0, so use it where sound is
    // expected.
    const std::vector<double> l = Levels();
    return static_cast<uint32_t>(std::find_if(l.begin(), l.end(), [](double v) { return v > 1.0; }) - l.begin()) * 10;
  }
  // Works in whole slices: 20 to 150 ms averages slices 2 to 14. The range is cut at the capture's
  // end, and a range with no slices gives 0.
  double LevelBetween(uint32_t from, uint32_t to) {
    const std::vector<double> l = Levels();
    double sum = 0;
    int n = 0;
    for (uint32_t i = from / 10; i < to / 10 && i < l.size(); ++i, ++n) sum += l[i];
    return n ? sum / n : 0;
  }

};

// What a scenario leaves: the records, the bytes, the sound heard.
struct Expect {
  // 2 for music from a wave or Ogg file; 0 where the scenario plays no music. The MIDI test below
  // sees 1.
  uint8_t kind = 0;
  // Effects use channels 0 to 31 here, the voice 32 and the music 33.
  int32_t channel = 33;       // the channel whose state is checked
  // 0 once the sound has ended, was stopped or failed to load. 1 does not say whether it sounds: a
  // loaded, unplayed effect has it, and so does music looped by op 113 or 145. Hence the separate
  // `playing`.
  uint8_t state = 0;
  bool playing = false;       // the manager still plays that channel at the end
  // The script's own byte, not the manager's view: it stays 1 after music played once has run out,
  // and goes to 0 when a command stops or fades it.
  uint8_t music_playing = 0;
  // Outlives the music: after a stop or a fade, the looped title still leaves 1 here.
  uint8_t loop = 0;
  // How long the output was heard: a range in ms (lasting: to the end).
  uint32_t heard_min = 0, heard_max = 0;
  // An empty list is a check too: then no message box at all may have been shown.
  std::vector<const char*> boxes;  // the commands' own messages among those shown
  // Tells whether a command held the script. With the default limit of 100 ms, it must have gone
  // on without waiting for the sound.
  uint32_t reached_min = 0, reached_max = 100;  // when the script came to its end wait
  uint8_t voice_state = 0;
};

struct Case {
  const char* name;
  std::function<void(ScenarioWriter&)> scenario;
  Expect expect;
  std::function<void(engine::EngineContext&, CScriptContext&)> before = {};
};

// More than twice the music's 600 ms, so a loop (heard for about 1500 ms) cannot be mistaken for a
// single play.
constexpr uint32_t kRunMs = 1500;

TEST_F(SorbeSoundTest, TheCommandsLeaveTheirRecordsAndTheirSound) {
  const std::vector<Case> cases = {
      {"op 112 streams the title's Ogg file", [](ScenarioWriter& w) {
         // The script's name says .mid, but the folder has TITLE.OGG, and the music counts as kind
         // 2.
         w.Op(112, Operands().Name("TITLE.mid").U8(0));
       }, {2, 33, 2, true, 1, 1, kRunMs - 100, kRunMs + 50}},
      {"op 145 with b 1 loops M07.WAV", [](ScenarioWriter& w) {
         // The number 7 picks M07.WAV. A b of 1 means loop here, the opposite of op 113, where 0
         // loops.
         w.Op(145, Operands().Val(7).U8(1));
       }, {2, 33, 1, true, 1, 1, kRunMs - 100, kRunMs + 50}},
      {"op 145 with b 0 plays it once", [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(7).U8(0));
       }, {2, 33, 0, false, 1, 0, kMusicMs - 30, kMusicMs + 60}},
      {"op 113 with b 0 loops", [](ScenarioWriter& w) {
         // Op 112 with 1 leaves the start to op 113, whose b then decides between looping and a
         // single play.
         w.Op(112, Operands().Name("TITLE").U8(1)).Op(113, Operands().U8(0));
       }, {2, 33, 1, true, 1, 1, kRunMs - 100, kRunMs + 50}},
      {"op 113 with b 1 plays once", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TITLE").U8(1)).Op(113, Operands().U8(1));
       }, {2, 33, 0, false, 1, 0, kMusicMs - 30, kMusicMs + 60}},
      {"op 114 fades over its time", [](ScenarioWriter& w) {
         // 200 ms at full level and a 300 ms fade make about 500 ms of sound. The script reaches
         // its end wait after 200 to 320 ms, so it does not wait for a streamed fade.
         w.Op(112, Operands().Name("TITLE").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(300));
       }, {2, 33, 0, false, 0, 1, 400, 560, {}, 200, 320}},
      {"op 146 fades over its time", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TITLE").U8(0));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(300));
       }, {2, 33, 0, false, 0, 1, 400, 560, {}, 200, 320}},
      {"op 114 with 0 ms stops at once", [](ScenarioWriter& w) {
         // With no fade time, just the 200 ms before the command are heard.
         w.Op(112, Operands().Name("TITLE").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(0));
       }, {2, 33, 0, false, 0, 1, 170, 260, {}, 200, 320}},
      {"op 146 with 0 ms stops at once", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TITLE").U8(0));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(0));
       }, {2, 33, 0, false, 0, 1, 170, 260, {}, 200, 320}},
      {"op 115 stops", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TITLE").U8(0));
         WaitMs(w, 200);
         w.Op(115);
       }, {2, 33, 0, false, 0, 1, 170, 260, {}, 200, 320}},
      {"op 117 with 64 loops channel 0 without a wait", [](ScenarioWriter& w) {
         // 64 added to the channel number asks for a loop: 64 + 0 is channel 0. The script goes on
         // at once although the effect lasts 400 ms.
         w.Op(kOpLoadEffect, Operands().Name("LOOP.WAV").Val(0)).Op(117, Operands().Val(64));
       }, {0, 0, 2, true, 0, 0, kRunMs - 100, kRunMs + 50}},
      {"op 117 with 31 plays channel 31 once and waits", [](ScenarioWriter& w) {
         // A plain channel number makes the script wait, so the end wait comes 300 to 380 ms in.
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(31)).Op(117, Operands().Val(31));
       }, {0, 31, 0, false, 0, 0, kEffectMs - 30, kEffectMs + 60, {}, kEffectMs, kEffectMs + 80}},
      {"op 117 with 96 does nothing", [](ScenarioWriter& w) {
         // 96 is 64 + 32, both additions at once. The effect stays loaded, so the state is 1, but
         // nothing sounds.
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(0)).Op(117, Operands().Val(96));
       }, {0, 0, 1, false, 0, 0, 0, 0}},
      {"op 117 with 5 while skipping plays nothing", [](ScenarioWriter& w) {
         // The channel ends with state 0, unlike the 96 case, where the loaded effect keeps state
         // 1.
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(5)).Op(117, Operands().Val(5));
       }, {0, 5, 0, false, 0, 0, 0, 0}, [](engine::EngineContext&, CScriptContext& s) { s.SetSkipping(1); }},
      {"op 117 with 5 while the message may be skipped plays nothing", [](ScenarioWriter& w) {
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(5)).Op(117, Operands().Val(5));
       }, {0, 5, 0, false, 0, 0, 0, 0}, [](engine::EngineContext&, CScriptContext& s) { s.m_readSkipBits = 3; }},
      {"op 117 with 37 while skipping plays, not waited for", [](ScenarioWriter& w) {
         // 32 added to the channel number means no waiting: 37 is 32 + 5. Such an effect still
         // plays while skipping, where plain 5 is dropped.
         w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(5)).Op(117, Operands().Val(37));
       }, {0, 5, 0, false, 0, 0, kEffectMs - 30, kEffectMs + 60}, [](engine::EngineContext&, CScriptContext& s) {
         s.SetSkipping(1);
       }},
      {"op 119 with voices off plays nothing", [](ScenarioWriter& w) {
         // Mode 0 would wait for the voice, but with voices off the script must still get to its
         // end within 100 ms.
         w.Op(119, Operands().Name("V001").U8(0));
       }, {0, 32, 0, false, 0, 0, 0, 0}, [](engine::EngineContext& c, CScriptContext&) { c.settings.m_voiceOn = 0; }},
      {"op 119 with mode 1 goes on at once", [](ScenarioWriter& w) {
         w.Op(119, Operands().Name("V001").U8(1));
       }, {0, 32, 0, false, 0, 0, kVoiceMs - 30, kVoiceMs + 60}},
      {"op 119 with mode 0 waits for the voice's end", [](ScenarioWriter& w) {
         // V002 exists as .OGG and V001 as .WAV, so the two cases also cover both extensions for a
         // bare name.
         w.Op(119, Operands().Name("V002").U8(0));
       }, {0, 32, 0, false, 0, 0, kVoiceMs - 30, kVoiceMs + 60, {}, kVoiceMs, kVoiceMs + 80}},
      {"op 119 with a missing voice shows its message", [](ScenarioWriter& w) {
         // After the message the script goes on, even though mode 0 asks for a wait.
         w.Op(119, Operands().Name("V009").U8(0));
       }, {0, 32, 0, false, 0, 0, 0, 0, {"音声ファイルの読み込みに失敗しました。"}}},
      {"op 119 with a voice that is no sound shows its message", [](ScenarioWriter& w) {
         w.Op(119, Operands().Name("BAD").U8(0));
       }, {0, 32, 0, false, 0, 0, 0, 0, {"音声ファイルの読み込みに失敗しました。"}}},
      {"op 119 with a name that climbs out", [](ScenarioWriter& w) {
         // V001.WAV does exist in the voice folder, so the failure shows that the path is not
         // simply cut down to its file name.
         w.Op(119, Operands().Name("..\\V001.WAV").U8(0));
       }, {0, 32, 0, false, 0, 0, 0, 0, {"音声ファイルの読み込みに失敗しました。"}}},
      {"op 119 with a folder in the name", [](ScenarioWriter& w) {
         w.Op(119, Operands().Name("a/b").U8(0));
       }, {0, 32, 0, false, 0, 0, 0, 0, {"音声ファイルの読み込みに失敗しました。"}}},
      {"op 112 with a name that climbs out", [](ScenarioWriter& w) {
         // BGM.OGG lies one level above the music folder, just where this name would lead.
         w.Op(112, Operands().Name("..\\BGM").U8(0));
       }, {2, 33, 0, false, 0, 0, 0, 0, {"音楽ファイルの読み込みに失敗しました。"}}},
      {"op 112 with a folder in the name", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("a/b").U8(0));
       }, {2, 33, 0, false, 0, 0, 0, 0, {"音楽ファイルの読み込みに失敗しました。"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    c.scenario(w);
    // The context and script are looked up inside the lambda because Start() makes them anew for
    // each case.
    ASSERT_TRUE(RunScenario(w, [&] {
      if (c.before) c.before(*ctx_, *Script());
    }));
    // Read before RunTo() moves the clock on; this is the moment the script came to its end wait.
    const uint32_t reached = Now();
    ASSERT_TRUE(RunTo(kRunMs));
    CScriptContext& s = *Script();
    const Expect& e = c.expect;
    EXPECT_GE(reached, e.reached_min);
    EXPECT_LE(reached, e.reached_max);
    EXPECT_EQ(s.GetMusicKind(), e.kind);
    EXPECT_EQ(s.GetChannelState(e.channel), e.state);
    EXPECT_EQ(Manager().IsChannelPlaying(e.channel), e.playing);
    EXPECT_EQ(s.m_musicPlaying, e.music_playing);
    EXPECT_EQ(s.GetMusicLoop(), e.loop);
    EXPECT_EQ(s.GetVoiceState(), e.voice_state);
    const uint32_t heard = HeardMs();
    EXPECT_GE(heard, e.heard_min);
    EXPECT_LE(heard, e.heard_max);
    for (const char* box : e.boxes) EXPECT_TRUE(HasBox(box)) << box;
    if (e.boxes.empty()) EXPECT_TRUE(BoxTexts().empty());
    // Ends this program before the next case's Start() makes a new platform.
    app_.reset();
  }
}

// Op 112 drops drive and folder; the fade lowers the music step by step.
TEST_F(SorbeSoundTest, TheMusicNameIsTheFileTitleAndTheFadeLowersIt) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("C:\\TITLE.mid").U8(0));
  WaitMs(w, 200);
  w.Op(114, Operands().Val(300));
  ASSERT_TRUE(RunScenario(w));
  ASSERT_TRUE(RunTo(1000));
  CScriptContext& s = *Script();
  EXPECT_EQ(s.m_musicName, "TITLE.OGG");
  // Louder before the fade than through its last 100 ms.
  const uint32_t onset = OnsetMs(), heard = HeardMs();
  EXPECT_GE(heard, 400u);
  EXPECT_LE(heard, 620u);
  // The first window skips 20 ms after the onset and ends before the fade begins at 200 ms. With
  // 500 ms heard, it compares 20 to 150 ms against 400 to 500 ms.
  EXPECT_GT(LevelBetween(onset + 20, onset + 150), 1.5 * LevelBetween(onset + heard - 100, onset + heard));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeSoundTest, AWaitedEffectShowsTheWaitCursorUntilItEnds) {
  ScenarioWriter w;
  w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(31)).Op(117, Operands().Val(31));
  // Variable 7 marks that the script got past op 117.
  w.Op(kOpSetVariable, Operands().U16(7).Val(1));
  w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
  ASSERT_TRUE(Start(w));
  engine::CCursorSet& cursors = *Window().cursors();
  // Loaded before the loop first runs, so the slot is filled when op 117 comes to look for a wait
  // cursor. This is why the test uses Start() and not RunScenario().
  ASSERT_TRUE(cursors.LoadCursorFile(1, "W1.CUR"));
  ASSERT_TRUE(LoopUntil([&] { return Script()->GetWaitState() == 117; }));
  EXPECT_EQ(Script()->GetWaitedSeChannel(), 31);
  // -1 stands for no override.
  const int32_t waiting = cursors.m_overrideSlot;
  EXPECT_NE(waiting, -1) << "the wait cursor overrides";
  EXPECT_TRUE(cursors.HasCursor(waiting));
  ASSERT_TRUE(RunTo(kEffectMs - 50));
  EXPECT_EQ(Script()->GetWaitState(), 117) << "still waiting for the effect";
  EXPECT_EQ(Script()->m_variables->Get(7), 0);
  ASSERT_TRUE(LoopUntil([&] { return Script()->m_variables->Get(7) == 1; }));
  EXPECT_GE(Now(), kEffectMs);
  EXPECT_EQ(Script()->GetWaitedSeChannel(), -1);
}

// The music routines called as the commands call them.
TEST_F(SorbeSoundTest, PlayMusicKeepsThePlayingByteForLoadOnlyAndPlaysSilentlyWithMusicOff) {
  ScenarioWriter w;
  // An empty scenario goes straight to the long wait, leaving the script idle while the test calls
  // the routines itself.
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  // Both starting values are tried, since a load that always wrote 0 or 1 would pass with one of
  // them.
  for (uint8_t before : {0, 1}) {
    s.m_musicPlaying = before;
    s.PlayMusic("TITLE.OGG", 1);
    EXPECT_EQ(s.m_musicPlaying, before);
    EXPECT_EQ(s.GetChannelState(33), 1);
    EXPECT_FALSE(Manager().IsChannelPlaying(33));
  }
  // Music off: loaded and counted as playing, not heard; a restart with
  // music on plays it.
  ctx_->settings.m_musicOn = 0;
  s.PlayMusic("TITLE.OGG", 0);
  EXPECT_EQ(s.m_musicPlaying, 1);
  EXPECT_EQ(s.m_musicEntryOpen, 1);
  EXPECT_FALSE(Manager().IsChannelPlaying(33));
  const uint32_t t0 = Now();
  ASSERT_TRUE(RunTo(t0 + 200));
  // The capture runs from the program's start, so this also covers the two load-only calls above.
  EXPECT_EQ(HeardMs(), 0u);
  ctx_->settings.m_musicOn = 1;
  s.RestartMusic(1);
  EXPECT_TRUE(Manager().IsChannelPlaying(33));
  ASSERT_TRUE(RunTo(t0 + 1200));
  // About 1000 ms have passed since the restart. That is longer than the 600 ms file, so the music
  // must have looped.
  EXPECT_GE(HeardMs(), 900u);
  EXPECT_TRUE(Manager().IsChannelPlaying(33));
  EXPECT_TRUE(BoxTexts().empty());
  // A missing file: its message, channel 33 free.
  s.PlayMusic("NONE.WAV", 0);
  EXPECT_TRUE(HasBox("音楽ファイルの読み込みに失敗しました。"));
  EXPECT_EQ(s.GetChannelState(33), 0);
  EXPECT_FALSE(Manager().IsChannelPlaying(33));
  EXPECT_EQ(s.m_musicEntryOpen, 0);
  // A file that is no sound fails its load the same way.
  const size_t shown = BoxTexts().size();
  s.PlayMusic("JUNK.OGG", 0);
  ASSERT_EQ(BoxTexts().size(), shown + 1);
  EXPECT_EQ(BoxTexts().back(), Sjis("音楽ファイルの読み込みに失敗しました。"));
  EXPECT_EQ(s.GetChannelState(33), 0);
  EXPECT_FALSE(Manager().IsChannelPlaying(33));
}

// A name without an extension is the wave file before the Ogg file, in
// the lookups and in the stream's own opening.
TEST_F(SorbeSoundTest, ANameWithoutExtensionFindsTheWaveFileBeforeTheOggFile) {
  ScenarioWriter w;
  ASSERT_TRUE(RunScenario(w));
  CMainWnd& win = Window();
  engine::IDataSet* duo = win.FindBgmFile("DUO", true);
  ASSERT_NE(duo, nullptr);
  // DUO.OGG is twice as long, so the size proves that the wave file was chosen.
  EXPECT_EQ(duo->GetFileSize(), static_cast<int32_t>(Tone(100).size()));
  duo->CloseFile();
  engine::IDataSet* solo = win.FindBgmFile("SOLO", true);
  ASSERT_NE(solo, nullptr);
  EXPECT_EQ(solo->GetFileSize(), static_cast<int32_t>(Tone(300).size()));
  solo->CloseFile();
  EXPECT_EQ(win.FindBgmFile("NONE", true), nullptr);
  std::unique_ptr<engine::IEntryStream> stream = win.OpenBgmStreamFile("DUO");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), Tone(100).size());
  EXPECT_NE(win.OpenBgmStreamFile("SOLO"), nullptr);
  // The names with their extension are taken as they stand.
  EXPECT_NE(win.FindBgmFile("DUO.OGG", true), nullptr);
  // The fallback is for bare names: SOLO.OGG does not answer for SOLO.WAV.
  EXPECT_EQ(win.FindBgmFile("SOLO.WAV", true), nullptr);
}

// The MIDI kind on the recording MIDI output.
TEST_F(SorbeSoundTest, TheMidiKindPlaysFadesAndStopsOnTheSequencer) {
  ScenarioWriter w;
  // Holds the script for 100 ms, during which the test starts the song by hand. Variables 7, 8 and
  // 9 then mark the script's progress: after op 114, after the next wait, and after op 85.
  WaitMs(w, 100);
  w.Op(114, Operands().Val(1000));
  w.Op(kOpSetVariable, Operands().U16(7).Val(1));
  WaitMs(w, 200);
  w.Op(kOpSetVariable, Operands().U16(8).Val(1));
  w.Op(kOpFadeToColor, Operands().Val(300).U8(0).U8(0).U8(0).U8(1));
  w.Op(kOpSetVariable, Operands().U16(9).Val(1));
  w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
  ASSERT_TRUE(Start(w));
  ASSERT_TRUE(LoopUntil([&] { return Script()->GetWaitState() == kOpWaitTimer; }));
  CScriptContext& s = *Script();
  engine::IMixerVolume& mixer = *Window().mixerVolume();
  mixer.SetVolume(1, 0);

  // A malformed song: the device's message, channel 33 free.
  s.PlayMusic("BAD.MID", 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Sjis("MIDI デバイスのオープンに失敗しました。")});
  EXPECT_EQ(s.GetChannelState(33), 0);
  EXPECT_EQ(s.m_musicPlaying, 0);
  EXPECT_FALSE(Sequencer().IsPlaying());

  s.PlayMusic("SONG.MID", 0);
  EXPECT_EQ(s.GetMusicKind(), 1);
  EXPECT_EQ(s.GetChannelState(33), 2);
  EXPECT_EQ(s.m_musicPlaying, 1);
  EXPECT_TRUE(Sequencer().IsPlaying());
  EXPECT_TRUE(Sequencer().IsLooping());
  // The level is read first, then set again from the music volume. An unchanged reading shows that
  // PlayMusic() had used that volume, with no need to work out the line's value here.
  const uint8_t line = mixer.PeekVolume(1);
  EXPECT_GT(line, 0);
  mixer.SetVolume(1, ctx_->settings.m_musicVolume);
  EXPECT_EQ(mixer.PeekVolume(1), line) << "line 1 at the music volume";
  EXPECT_EQ(BoxTexts().size(), 1u);

  // Op 114 fades it through the player over 1000 ms while the script waits.
  ASSERT_TRUE(LoopUntil([&] { return Sequencer().IsFading(); }));
  const uint32_t fade_start = Now();
  // The byte is cleared when the fade begins, not when it ends.
  EXPECT_EQ(s.m_musicPlaying, 0);
  // Halfway through the fade, the level must lie strictly between 0 and the full line.
  ASSERT_TRUE(RunTo(fade_start + 500));
  EXPECT_EQ(s.m_variables->Get(7), 0) << "the script waits for the fade";
  EXPECT_LT(mixer.PeekVolume(1), line);
  EXPECT_GT(mixer.PeekVolume(1), 0);
  ASSERT_TRUE(LoopUntil([&] { return s.m_variables->Get(7) == 1; }));
  EXPECT_GE(Now() - fade_start, 950u);
  EXPECT_LE(Now() - fade_start, 1150u);
  EXPECT_FALSE(Sequencer().IsPlaying());
  EXPECT_EQ(mixer.PeekVolume(1), line) << "the line has its level back";

  // Op 85 with its music flag fades and stops it.
  ASSERT_TRUE(LoopUntil([&] { return s.m_variables->Get(8) == 1; }));
  // The first fade stopped the song, so it is started again here for op 85 to have something to
  // stop.
  s.RestartMusic(1);
  EXPECT_TRUE(Sequencer().IsPlaying());
  ASSERT_TRUE(LoopUntil([&] { return s.m_variables->Get(9) == 1; }));
  EXPECT_FALSE(Sequencer().IsPlaying());
  EXPECT_EQ(s.m_musicPlaying, 0);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

// Op 124 by the music kind: the flag says whether the music has moved, the
// variable takes the position.
TEST_F(SorbeSoundTest, TheMusicPositionFollowsTheKind) {
  const fs::path cd = folder_ / "CDDA";
  fs::create_directories(cd);
  // Three seconds, so the track cannot end before its position is read.
  ASSERT_TRUE(fixtures::MakeToneOgg(cd / "TRACK02.OGG", 22050, 2, 3.0));
  struct PositionCase {
    const char* name;
    std::function<void(CScriptContext&, CMainWnd&)> start;
    bool moves;
  };
  const std::vector<PositionCase> cases = {
      {"nothing plays", [](CScriptContext&, CMainWnd&) {}, false},
      {"MIDI", [](CScriptContext& s, CMainWnd&) { s.PlayMusic("SONG.MID", 0); }, true},
      {"streamed", [](CScriptContext& s, CMainWnd&) { s.PlayMusic("TITLE.OGG", 0); }, true},
      {"CD audio", [](CScriptContext& s, CMainWnd& w) {
         // No script command starts the CD here, so the kind is set by hand; op 124 reads the
         // position by it.
         s.m_musicKind = CScriptContext::kMusicCd;
         w.cdAudio()->SetTrack(2, true);
         w.cdAudio()->Play();
       }, true},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    // The first wait gives the test time to start the music; the second lets it play for 500 ms
    // before op 124 asks.
    WaitMs(w, 100);
    WaitMs(w, 500);
    // With 1 the position in ms goes to variable 40; with 0 the answer is flag 41.
    w.Op(124, Operands().U8(1).U16(40)).Op(124, Operands().U8(0).U16(41));
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    ASSERT_TRUE(Start(w));
    // Matches the first short wait, so the music starts about 600 ms before op 124 runs. The range
    // checked below leaves slack around that.
    ASSERT_TRUE(LoopUntil([&] { return Script()->GetWaitState() == kOpWaitTimer; }));
    c.start(*Script(), Window());
    ASSERT_TRUE(LoopUntil([&] { return AtTheEnd(); }));
    CScriptContext& s = *Script();
    const int32_t ms = s.m_variables->Get(40);
    if (c.moves) {
      EXPECT_GE(ms, 420);
      EXPECT_LE(ms, 650);
    } else {
      EXPECT_EQ(ms, 0);
    }
    EXPECT_EQ(s.m_flags->TestBit(41), c.moves);
    EXPECT_TRUE(BoxTexts().empty());
  }
}

// The result pairs whether digits were found with their decimal value: "07" gives 7, and the 12
// after the b is ignored. Without digits the number is 0. A run too long for 32 bits still counts
// as found and is held at 2147483647.
TEST(SorbeTrackNumberTest, TheFirstRunOfDigits) {
  EXPECT_EQ(ParseTrackNumber("TRACK07b12"), std::make_pair(true, 7));
  EXPECT_EQ(ParseTrackNumber("12"), std::make_pair(true, 12));
  EXPECT_EQ(ParseTrackNumber("none"), std::make_pair(false, 0));
  EXPECT_EQ(ParseTrackNumber(""), std::make_pair(false, 0));
  EXPECT_EQ(ParseTrackNumber("x99999999999"), std::make_pair(true, 2147483647));
}

}  // namespace
}  // namespace sorbe::testing
