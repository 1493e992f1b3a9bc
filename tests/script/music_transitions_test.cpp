// The transitions that change the music at the same time (ops 94, 95 and the
// colour fade of op 85 with its music flag), on the real layer manager and
// the virtual clock: the music's fade runs through the window's slow tick
// between the picture's steps, and the command ends only when both are over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "graphics/layer_fixture.h"
#include "graphics/layer_manager.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// A linear fade of one volume (0..target) over a length, stepped by Tick.
struct Fade {
  bool in = false, out = false;
  uint32_t start = 0, length = 0;
  uint8_t from = 0;
  uint8_t volume = 0;
  std::vector<std::pair<uint32_t, int>> curve;  // (time, volume) at each tick
  // Steps the fade; `end_out` is told when a fade-out has reached silence.
  template <typename EndOut>
  void Tick(uint32_t now, EndOut end_out) {
    if (!in && !out) return;
    const uint32_t t = std::min(now - start, length);
    const int v = length == 0 ? (in ? from : 0) : static_cast<int>(in ? from * t / length : from * (length - t) / length);
    volume = static_cast<uint8_t>(v);
    curve.emplace_back(now, v);
    if (t >= length) {
      if (out) end_out();
      in = out = false;
    }
  }
};

// Sound channel 33 (the streamed music) with its fades.
class MusicChannel final : public ISoundManager {
 public:
  explicit MusicChannel(plat::Clock& clock) : clock_(clock) {}
  void UpdateFades(uint32_t now) override { fade.Tick(now, [this] { playing = false; }); }
  bool IsChannelPlaying(int32_t c) override { return c == 33 && playing; }
  void StopChannel(int32_t c, bool) override {
    log.push_back("stop " + std::to_string(c));
    if (c == 33) playing = fade.in = fade.out = false;
  }
  void SetEffectMute(bool) override {}
  void SetOutputPaused(bool) override {}
  void Play(int32_t c, uint8_t loop, uint8_t) override {
    log.push_back("play " + std::to_string(c) + " loop " + std::to_string(loop));
    playing = true;
    if (prepared > 0) {
      fade.in = true;
      fade.from = level;
      fade.start = clock_.Now();
      fade.length = prepared;
      prepared = 0;
    }
  }
  void SetChannelVolume(int32_t c, uint8_t v) override {
    log.push_back("volume " + std::to_string(c) + " " + std::to_string(v));
    level = v;
  }
  bool PrepareFadeIn(int32_t c, uint32_t ms) override {
    log.push_back("prepare " + std::to_string(c) + " " + std::to_string(ms));
    prepared = ms;
    return true;
  }
  bool FadeOutChannel(int32_t c, uint32_t ms) override {
    log.push_back("fade out " + std::to_string(c) + " " + std::to_string(ms));
    fade.out = true;
    fade.from = level;
    fade.start = clock_.Now();
    fade.length = ms;
    return true;
  }
  bool IsFadingIn(int32_t) const override { return fade.in; }
  bool IsFadingOut(int32_t) const override { return fade.out; }
  bool IsAnyChannelPlaying() override { return playing; }

  Fade fade;
  bool playing = false;
  uint8_t level = 255;
  uint32_t prepared = 0;
  std::vector<std::string> log;

 private:
  plat::Clock& clock_;
};

// A MIDI player whose fades count 2 ms ticks, as the real one does.
class MidiSong final : public IMidiPlayer {
 public:
  explicit MidiSong(plat::Clock& clock) : clock_(clock) {}
  bool IsDeviceAvailable() const override { return device; }
  bool IsPlaying() override { return playing; }
  void Stop() override {
    log.push_back("stop");
    playing = fade.in = fade.out = false;
  }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t) override {}
  bool IsFading() override { return fade.in || fade.out; }
  bool Play(void*, uint8_t loop, uint8_t) override {
    log.push_back("play loop " + std::to_string(loop));
    playing = has_song;
    return true;
  }
  void FadeIn(int32_t length) override { Begin(true, length); }
  void FadeOut(int32_t length) override { Begin(false, length); }
  bool IsFadeInPending() const override { return fade.in; }
  bool IsFadeOutPending() const override { return fade.out; }
  void Tick(uint32_t now) {
    fade.Tick(now, [this] { playing = false; });
  }

  bool device = true;
  bool has_song = true;
  bool playing = false;
  Fade fade;
  std::vector<std::string> log;

 private:
  void Begin(bool in, int32_t length) {
    log.push_back(std::string(in ? "fade in " : "fade out ") + std::to_string(length));
    fade.in = in;
    fade.out = !in;
    fade.from = 127;
    fade.start = clock_.Now();
    fade.length = static_cast<uint32_t>(length) * 2;
  }
  plat::Clock& clock_;
};

Operands Transition(uint8_t e, int32_t duration) {
  return Operands().U8(e).Val(2).Val(0).Val(0).Val(640).Val(480).Val(duration).Val(0).Val(0);
}

class MusicTransitionTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ctx_->host = &host_;
    ctx_->settings.m_musicOn = 1;
    ctx_->settings.m_musicVolume = 200;
    ASSERT_TRUE(platform_->window().Create("t", false, plat::Point{}));
    ASSERT_TRUE(layers_.Init());
    pictures_.Put("BG", [] { return PatternSurface(640, 480, 9); });
    layers_.Connect(LayerLinks{&pictures_});
    ASSERT_TRUE(layers_.LoadLayerImage(2, "BG"));
    layers_.ShowLayer(0, 0, 0);
    layers_.SetStepObserver([this](uint32_t now, const std::vector<plat::Rect>&) { frames_.push_back(now); });
    // The window's slow tick as far as these commands reach it: the fades.
    stand_ins_.host.slow_tick = [this](uint32_t now) {
      music_.UpdateFades(now);
      midi_.Tick(now);
    };
  }
  void TearDown() override { ctx_->host = nullptr; }

  // START: `op` over the picture in layer 2 (layer 0 shown); runs the
  // command to its end. The context stays for its fields.
  CScriptContext& Run(uint8_t op, const Operands& operands, uint8_t music_kind, uint8_t entry_open = 1) {
    ScenarioWriter w;
    w.Op(op, operands).Op(0);
    WriteScenarios({{"START", w.Build()}});
    script_ = MakeContext();
    script_->m_musicKind = music_kind;
    script_->m_musicEntryOpen = entry_open;
    ScriptLinks links = stand_ins_.Links();
    links.graphics = layers_.graphics();
    links.sound_manager = &music_;
    links.midi = &midi_;
    links.mixer = nullptr;
    script_->Connect(links);
    start_ = platform_->clock().Now();
    EXPECT_EQ(IdleCall(*script_), 1u);  // the command, to its end
    end_ = platform_->clock().Now();
    return *script_;
  }

  RecordingHost host_;
  PictureArchive pictures_;
  CLayerManager layers_{*ctx_};
  MusicChannel music_{platform_->vclock()};
  MidiSong midi_{platform_->vclock()};
  std::unique_ptr<CScriptContext> script_;
  std::vector<uint32_t> frames_;
  uint32_t start_ = 0, end_ = 0;
};

// Op 94 with streamed music: the music starts with a fade-in of the
// transition's time; its volume rises between the frames, and the command
// ends after both, on the first 100 ms poll after the fade.
TEST_F(MusicTransitionTest, StartWithFadeInRisesWithTheFrames) {
  CScriptContext& s = Run(94, Transition(2, 640).Val(0).Val(77), 2);
  EXPECT_EQ(music_.log, (std::vector<std::string>{"volume 33 200", "prepare 33 640", "play 33 loop 1"}));
  EXPECT_TRUE(s.IsMusicPlaying());
  EXPECT_EQ(s.GetMusicLoop(), 1);
  ASSERT_GE(frames_.size(), 64u);
  const std::vector<std::pair<uint32_t, int>>& curve = music_.fade.curve;
  ASSERT_FALSE(curve.empty());
  // Between each two frames the music was ticked, and its volume is the
  // curve's value for that time: the two advance together.
  for (size_t i = 1; i < 64; ++i) {
    int ticks = 0;
    for (const auto& [t, v] : curve) {
      if (t < frames_[i - 1] || t > frames_[i]) continue;
      ++ticks;
      EXPECT_EQ(v, static_cast<int>(200 * std::min<uint32_t>(t - start_, 640) / 640)) << t;
    }
    EXPECT_GT(ticks, 0) << "frame " << i;
  }
  for (size_t i = 1; i < curve.size(); ++i) EXPECT_GE(curve[i].second, curve[i - 1].second);
  EXPECT_EQ(curve.back().second, 200);
  EXPECT_FALSE(music_.fade.in);
  const uint32_t fade_end = curve.back().first;
  EXPECT_GE(end_, fade_end);
  EXPECT_GE(end_, frames_.back());
  EXPECT_LE(end_ - fade_end, 100u) << "the fade is asked after every 100 ms";
  const plat::Rect last = host_.repaints.back();
  EXPECT_TRUE(last.left == 0 && last.top == 0 && last.right == 640 && last.bottom == 480);
}

TEST_F(MusicTransitionTest, StartWithoutFadeTimePlaysAtFullVolume) {
  Run(94, Transition(2, 0).Val(1).Val(0), 2);
  EXPECT_EQ(music_.log, (std::vector<std::string>{"volume 33 200", "play 33 loop 0"}));
  EXPECT_FALSE(music_.fade.in);
  ASSERT_FALSE(frames_.empty());
  EXPECT_LE(end_ - frames_.back(), 1u) << "the loop ended on its first pass: only the picture is waited for";
}

// Op 95 without a music kind: the command waits only for the transition.
TEST_F(MusicTransitionTest, FadeOutWithoutMusicWaitsOnlyForThePicture) {
  CScriptContext& s = Run(95, Transition(2, 640), 0);
  EXPECT_TRUE(music_.log.empty());
  EXPECT_TRUE(midi_.log.empty());
  EXPECT_FALSE(s.IsMusicPlaying());
  ASSERT_FALSE(frames_.empty());
  EXPECT_LE(end_ - frames_.back(), 1u);
}

// Op 95 with MIDI music: its fade counts 2 ms ticks, so it outlasts the
// picture; the command ends on the 100 ms poll after it.
TEST_F(MusicTransitionTest, MidiFadeOutOutlastsThePicture) {
  midi_.playing = true;
  Run(95, Transition(2, 300), 1);
  EXPECT_EQ(midi_.log, std::vector<std::string>{"fade out 300"});
  ASSERT_FALSE(midi_.fade.curve.empty());
  const uint32_t fade_end = midi_.fade.curve.back().first;
  EXPECT_GE(fade_end - start_, 600u);
  EXPECT_FALSE(midi_.playing);
  EXPECT_GE(end_, fade_end);
  EXPECT_LE(end_ - fade_end, 100u);
}

TEST_F(MusicTransitionTest, MidiWithoutDeviceIsNotStartedButCountsAsPlaying) {
  midi_.device = false;
  CScriptContext& s = Run(94, Transition(2, 200).Val(0).Val(0), 1);
  EXPECT_TRUE(midi_.log.empty());
  EXPECT_TRUE(s.IsMusicPlaying());
}

// A MIDI fade-in of a song that does not play (none loaded) would never
// end: the command waits only for the picture.
TEST_F(MusicTransitionTest, MidiFadeInWithoutASongWaitsOnlyForThePicture) {
  midi_.has_song = false;
  Run(94, Transition(2, 200).Val(0).Val(0), 1);
  EXPECT_EQ(midi_.log, (std::vector<std::string>{"stop", "fade in 200", "play loop 1"}));
  EXPECT_TRUE(midi_.fade.in);
  ASSERT_FALSE(frames_.empty());
  EXPECT_LE(end_ - frames_.back(), 1u);
}

// A MIDI fade-in runs on beside the picture until it is done.
TEST_F(MusicTransitionTest, MidiFadeInEndsTheCommandWhenDone) {
  Run(94, Transition(2, 200).Val(0).Val(0), 1);
  EXPECT_EQ(midi_.log, (std::vector<std::string>{"stop", "fade in 200", "play loop 1"}));
  EXPECT_FALSE(midi_.fade.in);
  ASSERT_FALSE(midi_.fade.curve.empty());
  EXPECT_EQ(midi_.fade.curve.back().second, 127);
  EXPECT_LE(end_ - midi_.fade.curve.back().first, 100u);
}

// A quit confirmed during the transition ends the music's loop; the picture
// itself runs to its end.
TEST_F(MusicTransitionTest, QuitDuringTheTransitionEndsTheMusicLoop) {
  midi_.playing = true;
  int ticks = 0;
  stand_ins_.host.slow_tick = [&](uint32_t now) {
    midi_.Tick(now);
    if (++ticks == 5) stand_ins_.host.quitting = true;
  };
  Run(95, Transition(2, 640), 1);
  EXPECT_EQ(ticks, 5);
  EXPECT_GE(frames_.size(), 64u);
  EXPECT_TRUE(midi_.fade.out) << "nothing ticked it after the quit";
}

// Op 85 with the music flag: the music fades out over the fade's time while
// the screen fades to the colour, the slow tick running between the frames;
// the command hands its wait to the window, with the right button held.
TEST_F(MusicTransitionTest, ColourFadeWithMusicLeavesTheWaitToTheWindow) {
  music_.playing = true;
  music_.level = 200;
  layers_.ShowLayer(2, 0, 0);
  StandInHost& host = stand_ins_.host;
  host.right_button = true;
  CScriptContext& s = Run(85, Operands().Val(400).U8(10).U8(20).U8(30).U8(1), 2);
  EXPECT_EQ(music_.log, std::vector<std::string>{"fade out 33 400"});
  EXPECT_FALSE(s.IsMusicPlaying());
  EXPECT_TRUE(stand_ins_.log.Has("hold right button"));
  EXPECT_FALSE(host.right_button);
  EXPECT_TRUE(host.saved_right_button);
  EXPECT_TRUE(host.music_stop_pending);
  EXPECT_FALSE(host.colour_fade_running);
  EXPECT_GT(host.slow_ticks, 100) << "the window's tick ran while the screen faded";
  ASSERT_FALSE(music_.fade.curve.empty());
  EXPECT_EQ(music_.fade.curve.back().second, 0);
  EXPECT_EQ(PixelAt(*layers_.Layer(2), 100, 100) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(s.GetWaitState(), 85) << "the window ends the wait";
}

TEST_F(MusicTransitionTest, ColourFadeStopsAtTheQuit) {
  layers_.ShowLayer(2, 0, 0);
  const uint32_t before = PixelAt(*layers_.Layer(2), 5, 5);
  stand_ins_.host.slow_tick = [this](uint32_t now) {
    if (now - start_ > 50) stand_ins_.host.quitting = true;
  };
  Run(85, Operands().Val(1000).U8(0).U8(0).U8(0).U8(1), 2);
  EXPECT_LT(end_ - start_, 100u);
  EXPECT_EQ(PixelAt(*layers_.Layer(2), 5, 5), before) << "the screen keeps what it had";
}

// Without time for a fade the layer is filled and the music stops at once;
// nothing waits for it.
TEST_F(MusicTransitionTest, ColourFadeWithoutTimeStopsTheMusicAtOnce) {
  music_.playing = true;
  layers_.ShowLayer(2, 0, 0);
  Run(85, Operands().Val(0).U8(1).U8(2).U8(3).U8(1), 2);
  EXPECT_EQ(music_.log, std::vector<std::string>{"stop 33"});
  EXPECT_FALSE(stand_ins_.host.music_stop_pending);
  EXPECT_EQ(PixelAt(*layers_.Layer(2), 5, 5) & 0xFFFFFF, 0x010203u);
}

}  // namespace
}  // namespace engine::testing
