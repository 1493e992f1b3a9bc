// The SDL sound output under SDL's dummy driver: opens, plays, and reopens
// when the primary format changes.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

namespace plat {
namespace {

bool PlaysToItsEnd(AudioDevice& dev, uint32_t rate) {
  BufferDesc d;
  d.flags = kBufCtrlVolume;
  // A tenth of a second of frames at 2 bytes each: 22050 gives 2205 frames, 4410 bytes.
  d.bytes = rate / 10 * 2;  // 100 ms mono
  d.format = WaveFormat::Pcm(1, rate, 16);
  std::shared_ptr<SoundBuffer> b;
  if (dev.CreateBuffer(d, b) != kAudioOk) return false;
  b->Play(false);
  // Polls for at most 300 times 10 ms, about 3 seconds, so a device that never plays fails the
  // test instead of hanging it.
  for (int i = 0; i < 300 && (b->GetStatus() & kStatusPlaying); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !(b->GetStatus() & kStatusPlaying);
}

TEST(SdlAudio, OpensPlaysAndReopensAtBothRates) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string err;
  auto dev = OpenSdlAudio(&err);
  ASSERT_NE(dev, nullptr) << err;
  BufferDesc pd;
  pd.flags = kBufPrimary;
  std::shared_ptr<SoundBuffer> primary;
  ASSERT_EQ(dev->CreateBuffer(pd, primary), kAudioOk);
  // Returning to the first rate makes the output switch both up and down on the same device.
  for (uint32_t rate : {22050u, 44100u, 22050u}) {
    SCOPED_TRACE(rate);
    ASSERT_EQ(primary->SetFormat(WaveFormat::Pcm(2, rate, 16)), kAudioOk);
    EXPECT_EQ(dev->OutputRate(), rate);
    EXPECT_TRUE(PlaysToItsEnd(*dev, rate));
  }
}

}  // namespace
}  // namespace plat
