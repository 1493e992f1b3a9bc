// The ring's end notice reaches the shared main window through the message
// queue: its handler stops channel 33 (the stream kept) and sets the
// script's record of it to 0.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/fake_engine.h"
#include "sound/sound_system.h"
#include "vantis_sound_fixture.h"

namespace vantis::testing {
namespace {

using engine::kMusicChannel;
using engine::testing::EngineLog;
using engine::testing::FakeConfig;
using engine::testing::FakeEngineApp;
using engine::testing::FakeFactory;

// The fakes, with the real sound system making VANTIS's manager over the
// test's music files.
class RealSoundFactory final : public FakeFactory {
 public:
  // The context and the music host are held by reference, so both must outlive the factory; here
  // the fixture owns them.
  RealSoundFactory(EngineLog& log, const FakeConfig& cfg, engine::EngineContext& ctx, engine::ISoundHost& music)
      : FakeFactory(log, cfg), ctx_(ctx), music_(music) {}
  // The host the app passes in is ignored. The sound system is given music_ instead, so the
  // manager looks for MUSIC.WAV among the files the test has added.
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost*) override {
    return std::make_unique<engine::CSoundSystem>(ctx_, &music_, &MakeSoundManager);
  }

 private:
  engine::EngineContext& ctx_;
  engine::ISoundHost& music_;
};

// Its only change to the fake app is the factory, which puts the real sound system behind the main
// window.
class RealSoundApp final : public FakeEngineApp {
 public:
  RealSoundApp(engine::EngineContext& ctx, std::filesystem::path folder, EngineLog& log, const FakeConfig& cfg,
               engine::ISoundHost& music)
      : FakeEngineApp(ctx, std::move(folder), log, cfg), music_(music) {}
  std::unique_ptr<FakeFactory> MakeFactory() override {
    return std::make_unique<RealSoundFactory>(log_, cfg_, ctx(), music_);
  }

 private:
  engine::ISoundHost& music_;
};

class EndNoticeTest : public engine::testing::AppFixture {
 protected:
  EngineLog log_;
  FakeConfig cfg_;
  engine::testing::FakeSoundHost music_;
};

TEST_F(EndNoticeTest, TheSharedHandlerStopsChannel33AndSetsItsRecordTo0) {
  music_.music.Add("MUSIC.WAV", RampWave(3000));
  platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
  ctx_ = std::make_unique<engine::EngineContext>(platform_.get(), engine::ProgramProfile::Kolven());
  auto app = std::make_unique<RealSoundApp>(*ctx_, folder_, log_, cfg_, music_);
  // The raw pointer keeps the derived type within reach after the move, since the fakes are read
  // through it below; app_ owns the object.
  RealSoundApp* a = app.get();
  app_ = std::move(app);
  ASSERT_EQ(app_->InitInstance(), 1);
  for (int i = 0; i < 3; ++i) app_->RunOnce();
  auto* m = dynamic_cast<CSoundManager*>(app_->mainWindow()->sound());
  ASSERT_NE(m, nullptr);
  engine::testing::FakeScript& script = *a->fakes->script;
  ASSERT_TRUE(m->LoadStreamTrack("MUSIC.WAV"));
  m->Play(kMusicChannel, 0, 0);
  // Set by hand to a value other than 0, so that the 0 expected below can only come from a later
  // write.
  script.state[kMusicChannel] = 4;
  plat::VirtualClock& clock = platform_->vclock();
  const uint32_t t0 = clock.Now();
  // Time moves 10 ms a pass, and the bound of 1000 passes (10 s) makes a missing notice fail the
  // test instead of hanging it.
  for (int i = 0; i < 1000 && m->IsChannelPlaying(kMusicChannel); ++i) {
    clock.Advance(10);
    app_->RunOnce();
  }
  EXPECT_FALSE(m->IsChannelPlaying(kMusicChannel));
  const uint32_t stopped = clock.Now() - t0;
  // Seven ticks within 3500 ms make 500 ms a tick; the upper bound leaves 100 ms, or ten passes,
  // for the message to be handled.
  EXPECT_GE(stopped, 3500u) << "the notice of a 3 s ring comes at its seventh tick";
  EXPECT_LT(stopped, 3600u);
  EXPECT_EQ(script.state[kMusicChannel], 0);
  EXPECT_FALSE(m->player()->timer_active());
  EXPECT_TRUE(m->player()->has_stream()) << "stopped, not released: a play starts it again";
  // Nothing is loaded again before this play, so it succeeds only if the stop left the stream in
  // place.
  m->Play(kMusicChannel, 0, 0);
  EXPECT_TRUE(m->IsChannelPlaying(kMusicChannel));
}

}  // namespace
}  // namespace vantis::testing
