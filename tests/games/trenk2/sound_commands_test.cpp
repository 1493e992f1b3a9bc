// TRENK2's music, CD and effect commands on the headless runner: the real
// program objects (script, main window, TRENK2's sound system, MIDI player,
// CD player over the game's CDDA folder, mixer) over a fixture game whose
// wave music, effect and MIDI sets are folders. Each scenario ends in a long
// timer wait, where the test looks at the script's records, the players and
// what the captured output and the recorded MIDI out hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/trenk2_game_writer.h"
#include "fixtures/wave_writer.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace trenk2::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint32_t kRate = 22050;
constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
// Far longer than the other waits and runs here, so a script that has reached this wait stays
// there while a check lets the clock run on.
constexpr int32_t kLongWait = 1000000;
// Two and a half times the 600 ms of BGM01, so a stream still playing after it must have looped.
constexpr uint32_t kRunMs = 1500;

// A constant level instead of a wave keeps the mean level the same in each window, so a change in
// it comes from volume or silence. 600 ms gives 22050 * 600 / 1000 * 2 = 26460 samples.
fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// Starts the script's timer and waits on it, which holds the script for ms while the sound started
// before it goes on.
void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }

// An effect byte whose effect has no routine: the picture is drawn at once.
constexpr uint8_t kDrawnAtOnce = 21;

// Op 94 over the screen for `ms` (effect byte 2 unless given), looping,
// with CD track `track`.
Operands MusicTransition(int32_t ms, int32_t track, uint8_t effect = 2) {
  // The values after ms are four zeros and then the track. Op 95 below takes the same start but
  // ends after three zeros, so the two operand lists can't be exchanged.
  return Operands().U8(effect).Val(0).Val(0).Val(0).Val(640).Val(480).Val(ms).Val(0).Val(0).Val(0).Val(0).Val(track);
}
// Op 95 over the screen for `ms`, no CD track.
Operands FadeTransition(int32_t ms, uint8_t effect = 2) {
  return Operands().U8(effect).Val(0).Val(0).Val(0).Val(640).Val(480).Val(ms).Val(0).Val(0).Val(0);
}

// SetUp writes a game folder with sounds of known length and level. RunScenario then writes a
// script, starts the program on it and returns once the script sits in its final long wait. After
// that the helpers read the script, the players, the captured output and the MIDI log, and RunFor
// moves the clock on between two readings.
class Trenk2SoundTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 public:
  Trenk2SoundTest() : HeadlessAppFixture("vn_trenk2_sound_", "TRENK2.SUF") {}
  // The cases' own steps reach the platform and the application.
  using HeadlessAppFixture::app_;
  using HeadlessAppFixture::platform_;
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder_));
    std::ifstream in(folder_ / "TRENK2.SUF", std::ios::binary);
    // The settings file is read back as bytes, because RunScenario writes it again before each
    // start.
    setup_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(setup_.empty());
    // LastLevel and Levels measure the captured output, so without it they would have nothing to
    // work on.
    options_.audio_capture = true;
    // BGM01 exists as a wave alone and SONG05 as a MIDI file alone. The name given to op 112
    // therefore decides which of the two players a case reaches.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.WAV", Tone(600)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"HIT.WAV", Tone(300)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG05.MID", fixtures::SongWithoutTempo(60).Bytes()}}));
    fs::create_directories(folder_ / "CDDA");
    for (const char* track : {"TRACK03.OGG", "TRACK04.OGG"})
      ASSERT_TRUE(fixtures::MakeToneOgg(folder_ / "CDDA" / track, kRate, 2, 5.0));
  }

  // START: `w`, then a long timer wait; TRENK2 started over the folder
  // (`before` once the window is there) and run until that wait.
  bool RunScenario(ScenarioWriter& w, const std::function<void(engine::EngineContext&)>& before = {}) {
    // The long wait marks the end of the scenario for AtTheEnd. The op 0 after it is reached when
    // something ends that wait early, as the last test does.
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    // Each run from the same settings: the last one's end wrote its own.
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}) ||
        !fixtures::WriteBytes(folder_ / "TRENK2.SUF", setup_))
      return false;
    // The platform is made new for each run, so the clock, the message boxes, the MIDI log and the
    // capture hold this scenario alone. It has to come before the program, which is built on
    // *ctx_.
    NewPlatform(MakeProfile("TRENK2"));
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    // Called after the window and script exist but before the loop below runs, so a setting
    // changed here is in force for the scenario's sound commands.
    if (before) before(*ctx_);
    return LoopUntil([this] { return AtTheEnd(); });
  }
  // Both WaitMs and the final wait stop at op 242, so the wait state alone can't tell them apart.
  // A WaitMs of 300 leaves m_waitUntil far under 500000, while the final wait puts it above.
  bool AtTheEnd() { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; }
  bool RunFor(uint32_t ms) {
    const uint32_t end = Now() + ms;
    // The signed difference keeps the comparison right if the 32-bit millisecond clock wraps
    // between the start and end.
    return LoopUntil([&] { return static_cast<int32_t>(Now() - end) >= 0; });
  }
  CMainWnd& Window() { return *app_->trenk2Window(); }
  // Null while there is no program or window, or when the window's script is missing or of another
  // type. RunScenario tests for this after the start; Cd() and the checks use the result without a
  // test, so they need a RunScenario that returned true.
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->trenk2Window() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  engine::CCdAudioPlayer& Cd() { return *Script()->cdAudio(); }
  engine::ISoundManager& Manager() { return *Window().sound(); }
  uint32_t Now() { return platform_->clock().Now(); }
  bool HasBox(const char* utf8) {
    // The boxes hold CP932 text, so the UTF-8 literal is converted before the comparison, which
    // asks for the whole text and not a part of it.
    for (const plat::BoxRecord& b : platform_->boxes())
      if (b.text_cp932 == Sjis(utf8)) return true;
    return false;
  }
  // The notes the MIDI out was sent.
  size_t NotesOn() {
    size_t n = 0;
    // A note on is three bytes with 9 in the high half of the first, on whichever channel: 0x90
    // and 0x93 both count. With velocity 0 it means note off in MIDI, so that is left out.
    for (const plat::MidiEvent& e : platform_->midi_log().Events())
      if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) ++n;
    return n;
  }
  // The capture's mean level over its last `ms`.
  double LastLevel(uint32_t ms) {
    const std::vector<int16_t> got = platform_->haudio().Capture();
    // Milliseconds become frames first and samples after that: 100 ms at 44100 Hz stereo is 4410
    // frames, 8820 samples. A capture shorter than that is taken whole, and an empty one gives
    // level 0.
    const size_t n = std::min(got.size(), static_cast<size_t>(platform_->haudio().CaptureRate()) * ms / 1000 *
                                              platform_->haudio().CaptureChannels());
    double sum = 0;
    for (size_t i = got.size() - n; i < got.size(); ++i) sum += std::abs(static_cast<double>(got[i]));
    return n ? sum / static_cast<double>(n) : 0;
  }

  // The capture's mean level in each `ms` from its start on.
  std::vector<double> Levels(uint32_t ms) {
    const std::vector<int16_t> got = platform_->haudio().Capture();
    const size_t n = static_cast<size_t>(platform_->haudio().CaptureRate()) * ms / 1000 *
                     platform_->haudio().CaptureChannels();
    std::vector<double> out;
    // A remainder shorter than one window at the end is dropped, so a half-filled window can't
    // pass for a lower level. The test of n keeps a window of no samples from looping forever.
    for (size_t at = 0; n && at + n <= got.size(); at += n) {
      double sum = 0;
      for (size_t i = at; i < at + n; ++i) sum += std::abs(static_cast<double>(got[i]));
      out.push_back(sum / static_cast<double>(n));
    }
    return out;
  }
  // The windows of Levels(ms) between the last one at the loudest and the
  // first silent one after it: a fall that takes them is a fade, a stop
  // takes none.
  size_t FallingWindows(uint32_t ms) {
    // With levels 100, 100, 80, 50, 20, 1 the walk back from the end stops after the second 100,
    // and 80, 50 and 20 are counted, giving 3. With 100, 100, 0, as after a plain stop, the count
    // is 0.
    const std::vector<double> l = Levels(ms);
    if (l.empty()) return 0;
    // The limits are shares of the loudest window, 0.9 for full level and 0.02 for silence, so the
    // result doesn't depend on the volume set. If the capture is silent throughout, top is 0 and
    // the result is 0.
    const double top = *std::max_element(l.begin(), l.end());
    size_t i = l.size();
    while (i > 0 && l[i - 1] < 0.9 * top) --i;
    size_t n = 0;
    for (; i < l.size() && l[i] >= 0.02 * top; ++i)
      if (l[i] < 0.9 * top) ++n;
    return n;
  }
  // Gives access to ChannelBufferCount on the concrete manager. The cast is to a reference, so a
  // manager of another type throws instead of giving null.
  engine::CSoundManager& Channels() { return dynamic_cast<engine::CSoundManager&>(Manager()); }

  fixtures::Bytes setup_;
};

// One row of the tables below: scenario writes the script's commands, and check runs once the
// script is in its final wait.
struct Case {
  const char* name;
  std::function<void(ScenarioWriter&)> scenario;
  std::function<void(Trenk2SoundTest&, CScriptContext&)> check;
  // Empty for the rows that leave it out; RunScenario tests it before the call.
  std::function<void(engine::EngineContext&)> before = {};
};

// The cases, each on a fresh start of the program.
void RunCases(Trenk2SoundTest& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    c.scenario(w);
    // A failed start returns from RunCases, so the rows after it are not run. A failed ASSERT
    // inside a check leaves just that check, and the program is still closed before the next row.
    ASSERT_TRUE(t.RunScenario(w, c.before));
    c.check(t, *t.Script());
    t.app_->ExitInstance();
  }
}

// The music kinds read here are 1 for a MIDI song, 2 for a wave stream and 4 for the CD. The
// channel states are 0 for empty, 1 for loaded, 2 for playing in a loop and 4 for playing once.
TEST_F(Trenk2SoundTest, TheCommandsLeaveTheirRecordsAndTheirSound) {
  using T = Trenk2SoundTest;
  // In op 112 the byte after the name chooses what happens: 0 plays looping, 1 loads without a
  // play, and 2, used in the second table, plays once.
  const std::vector<Case> cases = {
      {"op 112 with a wave of the name streams it looping",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("BGM01").U8(0)); },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 2);
         EXPECT_EQ(s.GetChannelState(33), 2);
         EXPECT_TRUE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(kRunMs));
         EXPECT_TRUE(t.Manager().IsChannelPlaying(33)) << "loops past its 600 ms";
         EXPECT_GT(t.LastLevel(200), 100.0);
       }},
      {"op 112 with only a MIDI song plays its notes",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("SONG05").U8(0)); },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 1);
         EXPECT_TRUE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(kRunMs));
         EXPECT_GE(t.NotesOn(), 2u);
       }},
      {"op 112 with mode 1 loads without playing",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("BGM01").U8(1)); },
       [](T& t, CScriptContext& s) {
         // The kind is set by the load, so it is already 2 although nothing plays yet.
         EXPECT_EQ(s.GetMusicKind(), 2);
         EXPECT_FALSE(s.IsMusicPlaying()) << "the playing byte as it was";
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
       }},
      {"with the music off both kinds load and nothing is heard",
       [](ScenarioWriter& w) {
         // The song is loaded and given 300 ms before the wave replaces it, so one run covers both
         // kinds: the note count would show the song, the level the wave.
         w.Op(112, Operands().Name("SONG05").U8(0));
         WaitMs(w, 300);
         w.Op(112, Operands().Name("BGM01").U8(0));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 2);
         EXPECT_EQ(t.NotesOn(), 0u);
         ASSERT_TRUE(t.RunFor(300));
         EXPECT_LT(t.LastLevel(300), 1.0);
       },
       [](engine::EngineContext& c) { c.settings.m_musicOn = 0; }},
      {"a name found nowhere shows its message and leaves state 0",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("NONE").U8(0)); },
       [](T& t, CScriptContext& s) {
         // The name is neither a wave nor a MIDI file, and the message that appears is the one for
         // a failed MIDI open.
         EXPECT_TRUE(t.HasBox("MIDI デバイスのオープンに失敗しました。"));
         EXPECT_EQ(s.GetChannelState(33), 0);
       }},
      {"op 112 while a CD plays closes it",
       [](ScenarioWriter& w) {
         // The operands of op 145 are the track, a loop byte and the fade-in time in ms, 0 for
         // full level at once.
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(112, Operands().Name("BGM01").U8(0));
       },
       [](T& t, CScriptContext& s) {
         // A device id of 0 means that the CD is closed; the cases below use it the same way.
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_EQ(s.GetMusicKind(), 2);
       }},
      {"op 145 while the stream plays: the stream stops, the CD plays",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BGM01").U8(0));
         WaitMs(w, 200);
         w.Op(145, Operands().Val(3).U8(1).Val(0));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 4);
         EXPECT_TRUE(s.IsMusicPlaying());
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
         EXPECT_TRUE(t.Cd().IsPlaying());
         EXPECT_EQ(t.Cd().track(), 3);
         EXPECT_TRUE(t.Cd().loop());
       }},
      {"op 145 with a fade raises the CD line from 0",
       [](ScenarioWriter& w) { w.Op(145, Operands().Val(3).U8(0).Val(1000)); },
       [](T& t, CScriptContext&) {
         EXPECT_TRUE(t.Cd().IsFading());
         // The first level is taken between about 100 and 200 ms into the 1000 ms fade, the second
         // after about 1100 ms, when the fade is over.
         ASSERT_TRUE(t.RunFor(200));
         const double early = t.LastLevel(100);
         ASSERT_TRUE(t.RunFor(900));
         EXPECT_GT(t.LastLevel(100), early * 2);
         EXPECT_FALSE(t.Cd().IsFading());
       }},
      {"op 146 with 0 closes the device at once",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(0));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(s.IsMusicPlaying());
       }},
      {"op 146 with 800 fades, and the fade's end closes it",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(146, Operands().Val(800));
       },
       [](T& t, CScriptContext& s) {
         // The playing record is cleared as the fade begins, while the device stays open until the
         // fade's end. Code that reads IsMusicPlaying during a fade-out gets false although the CD
         // is still heard.
         EXPECT_TRUE(t.Cd().IsFading());
         EXPECT_FALSE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(2500));
         EXPECT_EQ(t.Cd().deviceId(), 0u);
       }},
      {"op 144 is the player's range",
       [](ScenarioWriter& w) { w.Op(144, Operands().Val(2).Val(5)); },
       [](T& t, CScriptContext&) {
         EXPECT_EQ(t.Cd().firstTrack(), 2);
         EXPECT_EQ(t.Cd().lastTrack(), 5);
       }},
      {"op 94 with a CD track while MIDI plays: the song stops, the CD rises",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG05").U8(0));
         WaitMs(w, 200);
         w.Op(94, MusicTransition(600, 4));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 4);
         EXPECT_FALSE(t.Window().midi()->IsPlaying());
         EXPECT_TRUE(t.Cd().IsPlaying());
         EXPECT_EQ(t.Cd().track(), 4);
         // Counted after the transition has ended, so a song that was still running would add
         // notes in the 1500 ms that follow.
         const size_t notes = t.NotesOn();
         ASSERT_TRUE(t.RunFor(kRunMs));
         EXPECT_EQ(t.NotesOn(), notes) << "no note after the stop";
         EXPECT_GT(t.LastLevel(200), 100.0);
       }},
      {"op 95 with the stream fades channel 33 and ends with the picture",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BGM01").U8(0));
         WaitMs(w, 200);
         w.Op(95, FadeTransition(300));
         // Variable 20 is set by the command after the one under test. Reading 1 proves that the
         // tested command ended and the script went on; other cases use the same mark.
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(20), 1);
         EXPECT_FALSE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(600));
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
       }},
      {"op 114 with 0 closes the CD",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(0));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(s.IsMusicPlaying());
       }},
      {"op 114 with 500 fades the CD",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(500));
       },
       [](T& t, CScriptContext&) {
         EXPECT_TRUE(t.Cd().IsFading());
         ASSERT_TRUE(t.RunFor(2500));
         EXPECT_EQ(t.Cd().deviceId(), 0u);
       }},
      {"op 85 with its music flag while a CD plays fades it with the picture and closes it at the end",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 300);
         w.Op(85, Operands().Val(600).U8(0).U8(0).U8(0).U8(1));
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(20), 1) << "the wait ended";
         EXPECT_EQ(t.Cd().deviceId(), 0u);
         EXPECT_FALSE(t.Cd().IsFading());
         EXPECT_FALSE(s.IsMusicPlaying());
         // The kind stays 4 after the CD is closed, so it tells what was last chosen and not
         // whether it sounds.
         EXPECT_EQ(s.GetMusicKind(), 4);
         // The 300 ms wait and the picture's 600 ms make 900.
         EXPECT_GE(t.Now(), 900u) << "after the picture's 600 ms";
         // A fade over 600 ms spans about twelve windows of 50 ms. Asking for six leaves room for
         // those still near full level or already near silence, while a cut gives next to none.
         EXPECT_GE(t.FallingWindows(50), 6u) << "faded, not cut";
         EXPECT_LT(t.LastLevel(50), 1.0) << "closed";
       }},
      {"op 116 takes channel 33 as 1 and -32 as 0, and leaves -1",
       [](ScenarioWriter& w) {
         // The results are those of a C++ remainder by 32: 33 gives 1, -32 gives 0, and -1 stays
         // -1, which is no channel. Channel 31 is checked because a wrapped -1 would land there.
         w.Op(116, Operands().Name("HIT").Val(33));
         w.Op(116, Operands().Name("HIT").Val(-32));
         w.Op(116, Operands().Name("HIT").Val(-1));
       },
       [](T&, CScriptContext& s) {
         EXPECT_EQ(s.GetChannelState(1), 1);
         EXPECT_EQ(s.GetChannelState(0), 1);
         EXPECT_EQ(s.GetChannelState(31), 0);
       }},
      {"op 116 with a missing name shows its message and goes on",
       [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("MISSING").Val(3));
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_TRUE(t.HasBox("効果音ファイルの読み込みに失敗しました。"));
         EXPECT_EQ(s.m_variables->Get(20), 1);
       }},
      {"op 124 gives the position of MIDI, the stream and the CD",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG05").U8(0));
         WaitMs(w, 300);
         w.Op(124, Operands().U8(1).U16(21));
         w.Op(112, Operands().Name("BGM01").U8(0));
         WaitMs(w, 300);
         w.Op(124, Operands().U8(1).U16(22));
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 300);
         w.Op(124, Operands().U8(1).U16(23));
         // With a first operand of 0, op 124 answers whether music is playing, and the answer goes
         // to flag 24 instead of a variable.
         w.Op(124, Operands().U8(0).U16(24));
       },
       [](T&, CScriptContext& s) {
         // Each player had run for 300 ms when it was asked, so the position has to count from
         // that player's own start. The range of 200 to 400 allows for the steps in which time and
         // positions move.
         for (uint16_t v : {21, 22, 23}) {
           SCOPED_TRACE(v);
           EXPECT_GE(s.m_variables->Get(v), 200);
           EXPECT_LE(s.m_variables->Get(v), 400);
         }
         EXPECT_TRUE(s.m_flags->TestBit(24));
       }},
      {"op 113 with 500 raises the stream on channel 33",
       [](ScenarioWriter& w) {
         // Mode 1 loads the wave silently, so the sound heard comes from op 113 and its 500 ms
         // rise. Its byte of 0 means looping, which the check reads back as 1.
         w.Op(112, Operands().Name("BGM01").U8(1)).Op(113, Operands().U8(0).Val(500));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_TRUE(s.IsMusicPlaying());
         EXPECT_EQ(s.GetMusicLoop(), 1);
         ASSERT_TRUE(t.RunFor(100));
         // This covers 50 to 100 ms of the rise; the next reading comes some 700 ms after the
         // start, with the rise finished.
         const double early = t.LastLevel(50);
         ASSERT_TRUE(t.RunFor(600));
         EXPECT_GT(t.LastLevel(50), early * 1.5);
       }},
      {"op 113 with 0 and with 500 on the MIDI song: the second ramps controller 7",
       [](ScenarioWriter& w) {
         // The first op 113 starts the song without a ramp. The second finds it already playing
         // and must still ramp the volume.
         w.Op(112, Operands().Name("SONG05").U8(1)).Op(113, Operands().U8(0).Val(0));
         WaitMs(w, 300);
         w.Op(kOpSetVariable, Operands().U16(30).Val(1));
         w.Op(113, Operands().U8(0).Val(500));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_TRUE(s.IsMusicPlaying());
         ASSERT_TRUE(t.RunFor(800));
         // Counts control changes (0xB in the high half of the first byte) for controller 7, the
         // channel volume in MIDI. A single setting would send a few of them, a ramp many.
         size_t volumes = 0;
         for (const plat::MidiEvent& e : t.platform_->midi_log().Events())
           if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 7) ++volumes;
         EXPECT_GE(volumes, 10u) << "a ramp, not one setting";
         EXPECT_GE(t.NotesOn(), 2u);
       }},
      {"op 180 while the stream plays keeps its kind, and it plays again",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BGM01").U8(0));
         WaitMs(w, 200);
         // One of the two changes the rate, whichever the start had.
         w.Op(180, Operands().Val(0)).Op(180, Operands().Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 2);
         // Two op 180 commands ran, with 0 and then 1, so the last one decides the rate kind.
         EXPECT_EQ(t.Manager().RateKind(), 1);
         ASSERT_TRUE(t.RunFor(kRunMs));
         EXPECT_TRUE(t.Manager().IsChannelPlaying(33));
         EXPECT_GT(t.LastLevel(200), 100.0);
       }},
      {"op 180 while a CD plays keeps its kind and the CD",
       [](ScenarioWriter& w) {
         w.Op(145, Operands().Val(3).U8(1).Val(0));
         WaitMs(w, 200);
         w.Op(180, Operands().Val(0)).Op(180, Operands().Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetMusicKind(), 4);
         EXPECT_TRUE(t.Cd().IsPlaying());
       }},
  };
  RunCases(*this, cases);
}

// The 50 ms update after each scenario: what it finds ended and what it
// steps on.
TEST_F(Trenk2SoundTest, TheSlowUpdateClearsWhatEndedAndStepsTheFadesLeftRunning) {
  using T = Trenk2SoundTest;
  const std::vector<Case> cases = {
      {"a play-once effect that ended: state 0, released",
       [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("HIT").Val(3));
         // Adding 32 to the channel plays it without holding the script, so the check finds state
         // 4 with the effect still sounding. The next case passes a plain 4, and there the script
         // waits for the effect's end.
         w.Op(117, Operands().Val(32 + 3).Val(0));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetChannelState(3), 4);
         EXPECT_TRUE(t.Manager().IsChannelPlaying(3));
         ASSERT_TRUE(t.RunFor(600));
         EXPECT_EQ(s.GetChannelState(3), 0);
         // Nothing in the scenario releases the channel, so the count of 0 shows that the end of
         // the effect did it.
         EXPECT_EQ(t.Channels().ChannelBufferCount(3), 0) << "released";
       }},
      {"a waited effect that ended: the wait ends",
       [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("HIT").Val(4));
         w.Op(117, Operands().Val(4).Val(0));
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(20), 1);
         EXPECT_GE(t.Now(), 300u) << "after the effect's 300 ms";
         EXPECT_LT(t.Now(), 600u);
         EXPECT_EQ(s.GetChannelState(4), 0);
         // No channel is waited for any more; a number left here would mean that the wait was
         // still on record.
         EXPECT_EQ(s.GetWaitedSeChannel(), -1);
       }},
      {"channel 33 played once to its end: its state 0",
       [](ScenarioWriter& w) { w.Op(112, Operands().Name("BGM01").U8(2)); },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.GetChannelState(33), 4);
         ASSERT_TRUE(t.RunFor(2000));
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
         EXPECT_EQ(s.GetChannelState(33), 0);
       }},
      // A picture drawn at once ends the command at once; the music's fade
      // is the window's to finish.
      {"op 95 ends with its picture, the stream's fade-out goes on",
       [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BGM01").U8(0));
         WaitMs(w, 200);
         w.Op(95, FadeTransition(800, kDrawnAtOnce));
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(20), 1);
         // The command came after a 200 ms wait, so a time under 400 shows that the script did not
         // wait out the 800 ms fade.
         EXPECT_LT(t.Now(), 400u);
         EXPECT_TRUE(t.Manager().IsFadingOut(33));
         // The fade runs from about 200 to 1000 ms on the clock. The levels are read near 400 and
         // 800 ms, both inside it, and the last run goes past its end, where the channel has
         // stopped and its state is 0.
         ASSERT_TRUE(t.RunFor(200));
         const double early = t.LastLevel(50);
         ASSERT_TRUE(t.RunFor(400));
         EXPECT_LT(t.LastLevel(50), early * 0.7) << "falling";
         ASSERT_TRUE(t.RunFor(500));
         EXPECT_FALSE(t.Manager().IsChannelPlaying(33));
         EXPECT_EQ(s.GetChannelState(33), 0);
       }},
      {"op 94 with a CD track ends with its picture, the CD's fade-in goes on",
       [](ScenarioWriter& w) {
         w.Op(94, MusicTransition(1000, 3, kDrawnAtOnce));
         w.Op(kOpSetVariable, Operands().U16(20).Val(1));
       },
       [](T& t, CScriptContext& s) {
         EXPECT_EQ(s.m_variables->Get(20), 1);
         EXPECT_LT(t.Now(), 200u);
         EXPECT_EQ(s.GetMusicKind(), 4);
         EXPECT_TRUE(t.Cd().IsFading());
         // A quarter of the 1000 ms rise has passed at the first reading. The run of 1000 ms after
         // it goes beyond the end, so the fade must be over and the level at least doubled.
         ASSERT_TRUE(t.RunFor(250));
         const double early = t.LastLevel(50);
         ASSERT_TRUE(t.RunFor(1000));
         EXPECT_FALSE(t.Cd().IsFading());
         EXPECT_GT(t.LastLevel(50), early * 2);
       }},
  };
  RunCases(*this, cases);
}

// The 50 ms update: a music stop requested while the CD plays closes the
// device, and then the wait ends.
TEST_F(Trenk2SoundTest, AMusicStopWithTheCdPlayingClosesItAndEndsTheWait) {
  ScenarioWriter w;
  w.Op(145, Operands().Val(3).U8(1).Val(0));
  WaitMs(w, 200);
  ASSERT_TRUE(RunScenario(w));
  ASSERT_TRUE(Cd().IsPlaying());
  // The script waits on its long timer; the stop ends that wait once the CD
  // is closed, and the script runs to its end.
  Window().SetMusicStopPending();
  // Leaving op 242 is the sign that the wait has ended. The limit of 2000 ms is far below the
  // script's own wait, so a timer that merely ran out can't make this pass.
  ASSERT_TRUE(LoopUntil([this] { return Script()->GetWaitState() != kOpWaitTimer; }, 2000));
  EXPECT_EQ(Cd().deviceId(), 0u);
  EXPECT_LT(Now(), 1000u) << "the long wait ended by the stop";
  app_->ExitInstance();
}

}  // namespace
}  // namespace trenk2::testing
