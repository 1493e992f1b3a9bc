// The stream player's threads tell the main window that the music stopped by
// posting a private message; the main window handles it on its own thread.
#include <gtest/gtest.h>

#include <thread>

#include "app_fixture.h"
#include "engine/private_messages.h"
#include "fake_engine.h"

namespace engine::testing {
namespace {

class StreamStoppedTest : public AppFixture {
 protected:
  EngineLog log;  // outlives the application the fixture deletes
  FakeConfig cfg;
};

TEST_F(StreamStoppedTest, PostedFromAnotherThreadStopsChannel33AndClearsItsState) {
  platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
  ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
  auto app = std::make_unique<FakeEngineApp>(*ctx_, folder_, log, cfg);
  FakeEngineApp* a = app.get();
  app_ = std::move(app);
  ASSERT_EQ(app_->InitInstance(), 1);
  FakeScript& script = *a->fakes->script;
  FakeSoundManager& sound = a->fakes->sound->fake_manager();
  script.state[33] = 2;
  sound.playing[33] = true;  // the idle loop leaves the channel state alone
  std::thread poster([this] {
    platform_->queue().Post(plat::Message{plat::MsgKind::kPrivate, kMsgStreamStopped});
  });
  poster.join();
  app_->RunOnce();
  EXPECT_EQ(script.state[33], 0);
  EXPECT_EQ(sound.stopped, std::vector<int>{33 * 2}) << "stopped without release";
}

}  // namespace
}  // namespace engine::testing
