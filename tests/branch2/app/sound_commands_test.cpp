// MASTOV's sound commands on the headless platform with MASTOV's own
// objects: the real script, main window, sound system, stream player, mixer
// and CD-audio player over the track folder of the game. Each scenario ends
// in a long timed wait, where the test looks at what the commands left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "branch2/app/engine_app.h"
#include "branch2/app/main_window.h"
#include "branch2/script/mastov_cipher.h"
#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/mastov_game_writer.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/tools.h"
#include "mastov_program_fixture.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "sound/cd_audio_player.h"

namespace branch2::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpTimedWait = 241;
constexpr int32_t kEndWait = 1000000;

class MastovSoundCommands : public MastovProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteGame("timer"));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.OGG", Tone(3000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"SE01.OGG", Tone(2000)},
                                                       {"LOOP.OGG", Tone(500)},
                                                       {"LOOPSOUND.OGG", Tone(500)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"V001.OGG", Tone(400)}}));
    // The disc: track 2 of five seconds.
    fs::create_directories(folder_ / "CDDA");
    ASSERT_TRUE(fixtures::RunTool({"sox", "-r", "22050", "-n", "-c", "2", "-b", "16", "-e", "signed-integer",
                                   (folder_ / "CDDA" / "TRACK02.WAV").string(), "synth", "5", "sine", "440", "vol",
                                   "0.5"}));
  }

  // START: `w` and the long wait; runs the program until the script is in
  // that wait (false when it does not get there within `turns`). `at_first_wait`
  // runs once when the script first waits on its timer.
  bool Run(ScenarioWriter& w, const std::function<void(CScriptContext&)>& at_first_wait = {}, int turns = 400000) {
    w.Op(kOpTimedWait, Operands().Val(kEndWait)).Op(0);
    if (!StartProgram({{"START", &w}})) return false;
    bool first = true;
    return RunUntil(
        [&] {
          CScriptContext* s = Script();
          if (s && first && at_first_wait && s->m_state == kStateTimed) {
            first = false;
            at_first_wait(*s);
          }
          return InEndWait();
        },
        turns);
  }
  bool InEndWait() {
    CScriptContext* s = Script();
    return s && s->m_state == kStateTimed && s->m_waitUntil - s->m_now > kEndWait / 2;
  }
  // Runs the loop for `ms` more of the clock.
  void RunFor(uint32_t ms) {
    const uint32_t end = Now() + ms;
    RunUntil([&] { return plat::TimeDiff(Now(), end) >= 0; });
  }
  engine::ISoundManager& Sound() { return *Window()->sound(); }
  engine::CCdAudioPlayer& Cd() { return *Window()->cdAudio()->player(); }
  int32_t Var(int32_t i) { return Script()->m_variables->Get(i); }
  // The mean level of the captured output in [from, to) ms.
  double Level(uint32_t from, uint32_t to) {
    const std::vector<int16_t> c = platform_->haudio().Capture();
    const size_t rate = platform_->haudio().CaptureRate(), ch = platform_->haudio().CaptureChannels();
    double sum = 0;
    size_t n = 0;
    for (size_t i = from * rate / 1000 * ch; i < to * rate / 1000 * ch && i < c.size(); ++i, ++n) sum += std::abs(c[i]);
    return n ? sum / static_cast<double>(n) : 0.0;
  }
  uint32_t Now() { return platform_->clock().Now(); }
  // Ctrl goes down at 10 ms and stays down (the scenario waits 100 ms first).
  void HoldCtrl() {
    plat::ScriptedEvent e;
    e.at = 10;
    e.type = plat::ScriptedEvent::Type::kKeyDown;
    e.vk = plat::kVkControl;
    options_.events.push_back(e);
  }
};

TEST_F(MastovSoundCommands, EffectsOnceLoopedAndNotWhileSkipping) {
  struct Case {
    int32_t n;
    bool ctrl;
    bool playing;
    uint8_t state;
  } cases[] = {
      // Waited for, so neither played nor waited for while skipping; the slow
      // update then clears the record of the channel that does not play.
      {5, true, false, 0},
      {37, false, true, 4},  // once
      {69, false, true, 2},  // looped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    options_ = {};
    options_.log_boxes = false;
    if (c.ctrl) HoldCtrl();
    ScenarioWriter w;
    w.Op(kOpTimedWait, Operands().Val(100)).Op(116, Operands().Name("SE01").Val(c.n)).Op(117, Operands().Val(c.n).Val(0));
    const uint32_t start = 0;
    ASSERT_TRUE(Run(w));
    EXPECT_LT(Now() - start, 1500u);  // not waited for
    EXPECT_EQ(Sound().IsChannelPlaying(5), c.playing);
    EXPECT_EQ(Script()->GetChannelState(5), c.state);
    if (c.n == 69) {
      RunFor(2500);
      EXPECT_TRUE(Sound().IsChannelPlaying(5));  // past its end, looping
    }
  }
}

TEST_F(MastovSoundCommands, MusicLoadedThenPlayedAndStoppedAtOnceWhileSkipping) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("BGM01").U8(1))
      .Op(124, Operands().U8(1).U16(10))
      .Op(kOpTimedWait, Operands().Val(200))
      .Op(113, Operands().U8(0).Val(0))
      .Op(kOpTimedWait, Operands().Val(500))
      .Op(124, Operands().U8(1).U16(11));
  ASSERT_TRUE(Run(w));
  EXPECT_EQ(Var(10), 0);
  // Streamed music has no play position of its own in MASTOV's channel
  // manager: op 124 answers 0 while it plays (the CD's position otherwise).
  EXPECT_EQ(Var(11), 0);
  EXPECT_TRUE(Sound().IsChannelPlaying(33));
  EXPECT_EQ(Script()->GetMusicKind(), 2);

  // Op 114 while skipping messages: the music stops at once, no fade.
  ScenarioWriter w2;
  w2.Op(kOpTimedWait, Operands().Val(100)).Op(112, Operands().Name("BGM01").U8(0)).Op(114, Operands().Val(5000));
  ASSERT_TRUE(Run(w2, [this](CScriptContext&) { Window()->ToggleSkipMode(0); }));
  EXPECT_FALSE(Sound().IsChannelPlaying(33));
  EXPECT_FALSE(Sound().IsFadingOut(33));
}

TEST_F(MastovSoundCommands, TheCdReplacesTheStreamReportsItsPositionAndFadesOut) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("BGM01").U8(0))
      .Op(kOpTimedWait, Operands().Val(300))
      .Op(145, Operands().Val(2).U8(1).Val(0))
      .Op(kOpTimedWait, Operands().Val(500))
      .Op(124, Operands().U8(1).U16(10));
  ASSERT_TRUE(Run(w));
  EXPECT_FALSE(Sound().IsChannelPlaying(33));
  EXPECT_EQ(Script()->GetMusicKind(), 4);
  EXPECT_TRUE(Cd().IsPlaying());
  EXPECT_EQ(Cd().track(), 2);
  EXPECT_NEAR(Var(10), 500, 40);

  // Op 146: the fade, the message at its end, the drive closed.
  ScenarioWriter w2;
  w2.Op(145, Operands().Val(2).U8(1).Val(0)).Op(146, Operands().Val(400));
  ASSERT_TRUE(Run(w2));
  EXPECT_TRUE(Cd().IsFading());
  RunFor(2000);
  EXPECT_FALSE(Cd().IsFading());
  EXPECT_FALSE(Cd().IsPlaying());
  EXPECT_EQ(Cd().deviceId(), 0u);
}

TEST_F(MastovSoundCommands, TheRateSwitchReloadsAndPlaysAgainOnlyForAnotherRate) {
  for (int32_t rate : {0, 1}) {
    SCOPED_TRACE(rate);
    ScenarioWriter w;
    w.Op(116, Operands().Name("LOOP").Val(3))
        .Op(117, Operands().Val(64 + 3).Val(0))
        .Op(112, Operands().Name("BGM01").U8(0))
        .Op(kOpTimedWait, Operands().Val(100))
        .Op(180, Operands().Val(rate));
    const uint32_t before = 0;
    ASSERT_TRUE(Run(w));
    EXPECT_EQ(Sound().RateKind(), rate);
    // The switch pauses 600 ms; the same rate does nothing.
    EXPECT_EQ(Now() - before >= 700, rate == 1);
    EXPECT_TRUE(Sound().IsChannelPlaying(3));
    EXPECT_TRUE(Sound().IsChannelPlaying(33));
  }
}

TEST_F(MastovSoundCommands, TheSavedLoopingChannelsComeBackAfterALoad) {
  ScenarioWriter w;
  w.Op(kOpTimedWait, Operands().Val(100)).Op(190, Operands().Val(0));
  // The state a load leaves (set here until loads come): channel 7 looping
  // with a name of all 13 characters, channel 33 the music.
  ASSERT_TRUE(Run(w, [](CScriptContext& s) {
    std::memcpy(s.m_savedChannelNames.data() + 7 * 13, "LOOPSOUND.OGG", 13);
    std::memcpy(s.m_savedChannelNames.data() + 33 * 13, "BGM01", 5);
    s.m_savedLoopStates[7] = 2;
    s.m_savedLoopStates[33] = 2;
  }));
  EXPECT_TRUE(Sound().IsChannelPlaying(7));
  EXPECT_TRUE(Sound().IsChannelPlaying(33));
  EXPECT_EQ(std::string(Script()->m_channelFile[7]), "LOOPSOUND.OGG");
  EXPECT_EQ(std::string(Script()->m_channelFile[33]), "BGM01");
  RunFor(1000);
  EXPECT_TRUE(Sound().IsChannelPlaying(7));  // looped past its end
}

TEST_F(MastovSoundCommands, CategoryVolumesAreClamped) {
  ScenarioWriter w;
  w.Op(159, Operands().U8(2).Val(150)).Op(159, Operands().U8(0).Val(-5)).Op(159, Operands().U8(1).Val(40));
  ASSERT_TRUE(Run(w));
  const engine::EngineSettings& s = ctx_->settings;
  EXPECT_EQ(s.m_effectMasterPercent, 100);
  EXPECT_EQ(s.m_voiceMasterPercent, 0);
  EXPECT_EQ(s.m_musicMasterPercent, 40);
}

TEST_F(MastovSoundCommands, AVoiceIsLoadedPlayedAndWaitedFor) {
  ScenarioWriter w;
  w.Op(120, Operands().Name("V001")).Op(119, Operands().U8(0)).Op(122);
  ASSERT_TRUE(Run(w));
  EXPECT_GE(Now(), 400u);  // the voice's length
  EXPECT_STREQ(Script()->m_voiceName, "V001");
  EXPECT_FALSE(Sound().IsChannelPlaying(32));
}

TEST_F(MastovSoundCommands, WithoutVoiceDataNoVoiceIsLoadedAndNothingIsSaid) {
  // No "VOICE" at the start; a voice set that op 240 brings in later has
  // the voice, but the game has no voice data.
  fs::rename(folder_ / "VOICE", folder_ / "VOICE2");
  ScenarioWriter w;
  w.Op(240, Operands().U8(4).Name("VOICE2")).Op(120, Operands().Name("V001"));
  ASSERT_TRUE(Run(w));
  EXPECT_EQ(app_->state().m_voiceAvailable, 0);
  EXPECT_TRUE(Window()->voiceSet()->OpenFile("V001.OGG", true)) << "the set has it";
  EXPECT_STREQ(Script()->m_voiceName, "");
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(MastovSoundCommands, ANegativeChannelOfOp123DoesNothing) {
  ScenarioWriter w;
  w.Op(116, Operands().Name("LOOP").Val(29))
      .Op(117, Operands().Val(64 + 29).Val(0))
      .Op(123, Operands().Val(-3).Val(0));
  ASSERT_TRUE(Run(w));
  EXPECT_TRUE(Sound().IsChannelPlaying(29));
}

// Op 94 starts the music with a fade-in of the transition's length; the
// script waits until the fade is over, the music's level rising meanwhile
// and staying heard after it (streamed music on channel 33, then a CD track
// on the CD line), also when the music already played before: the stream
// then starts anew beside the earlier play fading out, the CD track anew
// from silence.
TEST_F(MastovSoundCommands, Op94WaitsForTheMusicsFadeIn) {
  // Op 94: effect 2, layer 0, the screen, 1000 ms, no offset, looped, track 2.
  auto op94 = Operands().U8(2).Val(0).Val(0).Val(0).Val(640).Val(480).Val(1000).Val(0).Val(0).Val(0).Val(2);
  struct Case {
    const char* name;
    bool cd;
    bool playing;
  };
  for (const Case& c : {Case{"streamed", false, false}, Case{"CD", true, false}, Case{"streamed, playing", false, true},
                        Case{"CD, playing", true, true}}) {
    SCOPED_TRACE(c.name);
    options_ = {};
    options_.log_boxes = false;
    options_.audio_capture = true;
    ScenarioWriter w;
    if (c.cd) {
      // The CD becomes the music (closed at once unless it is to play on).
      w.Op(145, Operands().Val(2).U8(1).Val(0));
      if (!c.playing) w.Op(146, Operands().Val(0));
    } else {
      w.Op(112, Operands().Name("BGM01").U8(c.playing ? 0 : 1));
    }
    w.Op(kOpTimedWait, Operands().Val(100)).Op(94, op94).Op(65, Operands().U16(12).Val(1));
    uint32_t start = 0;
    ASSERT_TRUE(Run(w, [&](CScriptContext&) { start = Now() + 100; }));
    const uint32_t end = Now();
    EXPECT_GE(end - start, 1000u);
    EXPECT_LT(end - start, 1400u);
    EXPECT_EQ(Var(12), 1);
    if (c.cd) {
      EXPECT_TRUE(Cd().IsPlaying());
      EXPECT_FALSE(Cd().IsFading());
    } else {
      EXPECT_TRUE(Sound().IsChannelPlaying(33));
      EXPECT_FALSE(Sound().IsFadingIn(33));
    }
    RunFor(1000);
    const double early = Level(start + 100, start + 300), late = Level(start + 700, start + 900),
                 after = Level(end + 50, end + 250), later = Level(end + 800, end + 1000);
    // The earlier play of the stream fades out beside the new one.
    if (c.cd || !c.playing) EXPECT_LT(early, late);
    EXPECT_LE(late, after);
    EXPECT_GT(after, 100.0);
    EXPECT_GT(later, after * 0.9) << "the music stays heard";
  }
}

// Op 113 with a fade-in: the music rises from silence and stays heard,
// loaded only by op 112 before or already playing (then it starts anew).
TEST_F(MastovSoundCommands, Op113FadesTheMusicIn) {
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    options_ = {};
    options_.log_boxes = false;
    options_.audio_capture = true;
    ScenarioWriter w;
    w.Op(112, Operands().Name("BGM01").U8(static_cast<uint8_t>(mode)))
        .Op(kOpTimedWait, Operands().Val(300))
        .Op(113, Operands().U8(0).Val(1000));
    uint32_t start = 0;
    ASSERT_TRUE(Run(w, [&](CScriptContext&) { start = Now() + 300; }));
    EXPECT_TRUE(Sound().IsFadingIn(33));
    RunFor(2000);
    EXPECT_FALSE(Sound().IsFadingIn(33));
    EXPECT_TRUE(Sound().IsChannelPlaying(33));
    const double early = Level(start + 50, start + 250), late = Level(start + 700, start + 900),
                 after = Level(start + 1100, start + 1300), later = Level(start + 1800, start + 2000);
    // The earlier play fades out beside the new one.
    if (mode == 1) EXPECT_LT(early, late);
    EXPECT_GT(after, 100.0);
    EXPECT_GT(after, late);
    EXPECT_GT(later, after * 0.9) << "the music stays heard";
  }
}

// Op 9: a program of the game folder found without regard to case gets the
// "/PARA" values as arguments of their own and is waited for; the looping
// effect plays on afterwards. A name with '/' or "..", and a missing one,
// show the failure.
TEST_F(MastovSoundCommands, Op9RunsAProgramOfTheGameFolderAndTheSoundPlaysOn) {
  const fs::path program = folder_ / "Prog";
  {
    std::ofstream out(program);
    out << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >>args.txt; done\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  options_.default_answer = plat::kAnswerOk;
  ScenarioWriter w;
  w.Op(116, Operands().Name("LOOP").Val(3))
      .Op(117, Operands().Val(64 + 3).Val(0))
      .Op(9, Operands().Name("PROG"))
      .Op(9, Operands().Name("../PROG"))
      .Op(9, Operands().Name("SUB/PROG"))
      .Op(9, Operands().Name("MISSING"));
  ASSERT_TRUE(Run(w));
  std::vector<std::string> args;
  {
    std::ifstream in(folder_ / "args.txt");
    for (std::string line; std::getline(in, line);) args.push_back(line);
  }
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(args[0], "/PARA");
  EXPECT_EQ(args[8].rfind("0x", 0), 0u);
  EXPECT_FALSE(platform_->haudio().paused());
  EXPECT_TRUE(Sound().IsChannelPlaying(3));
  std::vector<std::string> failures;
  for (const plat::BoxRecord& b : platform_->boxes())
    if (b.text_cp932.find(engine::Sjis("を実行することができませんでした。")) != std::string::npos)
      failures.push_back(b.text_cp932);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("../PROG"), std::string::npos);
  EXPECT_NE(failures[2].find("MISSING"), std::string::npos);
}

}  // namespace
}  // namespace branch2::testing
