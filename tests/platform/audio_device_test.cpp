#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/headless/headless_audio.h"

namespace plat {
namespace {

// A headless output at `rate` Hz stereo that keeps what it mixes.
struct Out {
  explicit Out(uint32_t rate = 22050) : audio(clock) {
    audio.SetCapture(true);
    BufferDesc d;
    d.flags = kBufPrimary;
    EXPECT_EQ(audio.CreateBuffer(d, primary), kAudioOk);
    EXPECT_EQ(primary->SetFormat(WaveFormat::Pcm(2, rate, 16)), kAudioOk);
  }
  std::shared_ptr<SoundBuffer> Make(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                    uint32_t flags = kBufCtrlVolume | kBufLocSoftware) {
    BufferDesc d;
    d.flags = flags;
    d.bytes = static_cast<uint32_t>(samples.size() * 2);
    d.format = WaveFormat::Pcm(channels, rate, 16);
    std::shared_ptr<SoundBuffer> b;
    EXPECT_EQ(audio.CreateBuffer(d, b), kAudioOk);
    LockedRegions r;
    EXPECT_EQ(b->Lock(0, d.bytes, r, kLockEntireBuffer), kAudioOk);
    std::memcpy(r.first, samples.data(), r.first_bytes);
    b->Unlock(r);
    return b;
  }
  VirtualClock clock;
  HeadlessAudio audio;
  std::shared_ptr<SoundBuffer> primary;
};

std::vector<int16_t> Ramp(size_t n, int step = 37) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(static_cast<int>(i) * step - 16000);
  return v;
}

TEST(AudioDevice, RampAtZeroDecibelsIsCapturedBitExactThenSilence) {
  Out out;
  std::vector<int16_t> ramp = Ramp(1000);
  auto b = out.Make(ramp, 1, 22050);
  b->Play(false);
  out.audio.MixFrames(999);
  EXPECT_TRUE(b->GetStatus() & kStatusPlaying);
  out.audio.MixFrames(1);
  EXPECT_FALSE(b->GetStatus() & kStatusPlaying) << "the playing bit clears on the last frame";
  out.audio.MixFrames(100);
  std::vector<int16_t> cap = out.audio.Capture();
  ASSERT_EQ(cap.size(), 2200u);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(cap[2 * i], ramp[i]) << i;
    ASSERT_EQ(cap[2 * i + 1], ramp[i]) << i;
  }
  for (size_t i = 2000; i < cap.size(); ++i) ASSERT_EQ(cap[i], 0);
}

TEST(AudioDevice, TheVirtualClockDrivesTheMixWithoutDrift) {
  Out out;
  for (int i = 0; i < 3; ++i) out.clock.Advance(1);  // 3 ms: 66 frames (66.15)
  EXPECT_EQ(out.audio.FramesMixed(), 66u);
  out.clock.Advance(997);
  EXPECT_EQ(out.audio.FramesMixed(), 22050u);
  // A jump of a day is slept through: only the time after it is mixed.
  out.clock.JumpTo(1000 + 86400000);
  EXPECT_EQ(out.audio.FramesMixed(), 22050u);
  out.clock.Advance(1000);
  EXPECT_EQ(out.audio.FramesMixed(), 44100u);
}

TEST(AudioDevice, PositionEventsFireOncePerPassInOrderForEveryStep) {
  // Four quarters of 1000 frames with an event at the last frame of each,
  // mixed in steps of one frame, a ninth of a quarter and a quarter and a half.
  for (size_t step : {size_t{1}, size_t{111}, size_t{1250}}) {
    SCOPED_TRACE(step);
    Out out;
    BufferDesc d;
    d.flags = kBufCtrlPositionNotify | kBufCtrlVolume | kBufGetCurrentPosition2;
    d.bytes = 16000;  // 4000 stereo frames
    d.format = WaveFormat::Pcm(2, 22050, 16);
    std::shared_ptr<SoundBuffer> b;
    ASSERT_EQ(out.audio.CreateBuffer(d, b), kAudioOk);
    ClockEvent ev[4];
    std::vector<PositionNotify> notes;
    for (uint32_t k = 0; k < 4; ++k) notes.push_back({4000 * (k + 1) - 4, &ev[k]});
    ASSERT_EQ(b->SetNotificationPositions(notes), kAudioOk);
    b->Play(true);
    std::vector<int> order;
    int count[4] = {};
    for (size_t total = 0; total < 3 * 4000 + 100; total += step) {
      out.audio.MixFrames(step);
      for (int k = 0; k < 4; ++k) {
        if (ev[k].IsSet()) {
          order.push_back(k);
          ++count[k];
          ev[k].Reset();
        }
      }
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(count[k], 3) << k;
    if (step < 1000) {
      for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i % 4));
    }
  }
}

TEST(AudioDevice, LockAcrossTheEndGivesTwoRegionsThatPlayInOrder) {
  Out out;
  auto b = out.Make(std::vector<int16_t>(200, 0), 1, 22050);
  LockedRegions r;
  ASSERT_EQ(b->Lock(300, 200, r), kAudioOk);
  EXPECT_EQ(r.first_bytes, 100u);
  EXPECT_EQ(r.second_bytes, 100u);
  EXPECT_EQ(r.second, r.first - 300);
  for (uint32_t i = 0; i < 50; ++i) reinterpret_cast<int16_t*>(r.first)[i] = static_cast<int16_t>(1000 + i);
  for (uint32_t i = 0; i < 50; ++i) reinterpret_cast<int16_t*>(r.second)[i] = static_cast<int16_t>(2000 + i);
  b->Unlock(r);
  b->SetCurrentPosition(300);
  b->Play(true);
  out.audio.MixFrames(100);
  std::vector<int16_t> cap = out.audio.Capture();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(cap[2 * i], 1000 + i);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(cap[2 * (50 + i)], 2000 + i);
}

TEST(AudioDevice, ALoopSwitchedToPlayOnceStopsAtItsPhysicalEnd) {
  Out out;
  auto b = out.Make(Ramp(100), 1, 22050);
  b->Play(true);
  out.audio.MixFrames(250);  // two and a half passes
  b->Play(false);            // on a playing buffer only the flag changes
  EXPECT_TRUE(b->GetStatus() & kStatusPlaying);
  out.audio.MixFrames(49);
  EXPECT_TRUE(b->GetStatus() & kStatusPlaying);
  out.audio.MixFrames(1);
  EXPECT_FALSE(b->GetStatus() & kStatusPlaying);
}

// A lost buffer stops with its cursor at 0 and its bytes kept; it refuses
// to lock or play until it is restored, and a restore can fail.
TEST(AudioDevice, ALostBufferStopsAtZeroKeepsItsBytesAndWaitsForRestore) {
  Out out;
  std::vector<int16_t> ramp = Ramp(100);
  auto b = out.Make(ramp, 1, 22050);
  b->Play(true);
  out.audio.MixFrames(30);
  out.audio.LoseBuffer(*b);
  uint32_t play = 1;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(b->GetStatus(), kStatusBufferLost);
  LockedRegions r;
  EXPECT_EQ(b->Lock(0, 0, r, kLockEntireBuffer), kAudioBufferLost);
  EXPECT_EQ(b->Play(true), kAudioBufferLost);
  out.audio.faults.restore_fails = true;
  EXPECT_EQ(b->Restore(), kAudioBufferLost);
  EXPECT_TRUE(b->GetStatus() & kStatusBufferLost);
  out.audio.faults.restore_fails = false;
  EXPECT_EQ(b->Restore(), kAudioOk);
  EXPECT_EQ(b->GetStatus(), 0u);
  ASSERT_EQ(b->Lock(0, 0, r, kLockEntireBuffer), kAudioOk);
  EXPECT_EQ(std::memcmp(r.first, ramp.data(), 200), 0) << "the bytes stayed";
  b->Unlock(r);
  EXPECT_EQ(b->Play(false), kAudioOk);
  out.audio.MixFrames(100);
  std::vector<int16_t> cap = out.audio.Capture();
  ASSERT_EQ(cap.size(), 260u);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(cap[2 * (30 + i)], ramp[i]) << "played again from 0: " << i;
}

TEST(AudioDevice, DuplicatesOverlapAsASaturatingSumWithTheirOwnVolumes) {
  Out out;
  auto b0 = out.Make(std::vector<int16_t>(10, 12000), 1, 22050);
  std::shared_ptr<SoundBuffer> dup[3];
  for (auto& d : dup) ASSERT_EQ(out.audio.DuplicateBuffer(b0, d), kAudioOk);
  dup[2]->SetVolume(-10000);
  b0->Play(false);
  dup[0]->Play(false);
  out.audio.MixFrames(2);
  std::vector<int16_t> cap = out.audio.Capture();
  EXPECT_EQ(cap[0], 24000);
  dup[1]->Play(false);
  dup[2]->Play(false);
  out.audio.MixFrames(2);
  cap = out.audio.Capture();
  EXPECT_EQ(cap[4], 32767) << "three at 0 dB saturate, the silent one adds nothing";
  // The shared data: a write through one is heard through the others.
  LockedRegions r;
  dup[0]->Lock(0, 20, r, kLockEntireBuffer);
  EXPECT_EQ(reinterpret_cast<int16_t*>(r.first)[0], 12000);
}

TEST(AudioDevice, VolumesInHundredthsOfADecibel) {
  EXPECT_EQ(GainQ16(-10000), 0);
  EXPECT_EQ(GainQ16(0), 65536);
  Out out;
  auto b = out.Make(std::vector<int16_t>(4, 30000), 1, 22050);
  b->SetVolume(-1000);
  b->Play(false);
  out.audio.MixFrames(4);
  double want = 30000 * std::pow(10.0, -0.5);
  EXPECT_NEAR(out.audio.Capture()[0], want, 1.0);
  EXPECT_EQ(b->SetVolume(1), kAudioInvalidParam);
  EXPECT_EQ(b->SetVolume(-10001), kAudioInvalidParam);
}

TEST(AudioDevice, PanAttenuatesOneSide) {
  Out out;
  auto b = out.Make(std::vector<int16_t>(4, 20000), 1, 22050, kBufCtrlPan | kBufCtrlVolume);
  b->SetPan(10000);
  b->Play(false);
  out.audio.MixFrames(1);
  std::vector<int16_t> cap = out.audio.Capture();
  EXPECT_EQ(cap[0], 0);
  EXPECT_EQ(cap[1], 20000);
}

TEST(AudioDevice, AnotherRateKeepsItsDuration) {
  // The last pair converts each buffer on its own (a ratio of 441/640).
  for (auto [buffer_rate, device_rate] : {std::pair{44100u, 22050u}, std::pair{22050u, 44100u},
                                          std::pair{11025u, 22050u}, std::pair{32000u, 22050u}}) {
    SCOPED_TRACE(buffer_rate);
    Out out(device_rate);
    std::vector<int16_t> tone(buffer_rate / 2);  // half a second
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    auto b = out.Make(tone, 1, buffer_rate);
    b->Play(false);
    size_t frames = 0;
    while ((b->GetStatus() & kStatusPlaying) && frames < device_rate * 2) {
      out.audio.MixFrames(64);
      frames += 64;
    }
    EXPECT_NEAR(static_cast<double>(frames), device_rate / 2.0, device_rate * 0.02);
    std::vector<int16_t> cap = out.audio.Capture();
    double energy = 0;
    for (int16_t s : cap) energy += static_cast<double>(s) * s;
    EXPECT_GT(energy / static_cast<double>(cap.size()), 8000.0 * 8000 / 2 * 0.8);
  }
}

std::vector<int16_t> Tone(size_t n, double step, double amplitude) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(amplitude * std::sin(static_cast<double>(i) * step));
  return v;
}

// Plays three buffers of other rates than the output's 44100 Hz (two at 22050
// Hz, one at 11025 Hz looping) for a second, mixed in the given steps; `only`
// picks one of them (-1: all three).
std::vector<int16_t> ConvertedRun(const std::vector<size_t>& steps, int only = -1) {
  Out out(44100);
  std::shared_ptr<SoundBuffer> b[3] = {out.Make(Tone(22050, 0.05, 6000), 1, 22050),
                                       out.Make(Tone(30000, 0.013, 4000), 2, 22050),
                                       out.Make(Tone(2000, 0.2, 3000), 1, 11025)};
  b[1]->SetVolume(-600);
  b[2]->SetPan(-1500);
  for (int k = 0; k < 3; ++k)
    if (only < 0 || only == k) b[k]->Play(k == 2);
  for (size_t done = 0, i = 0; done < 44100; ++i) {
    const size_t n = std::min(steps[i % steps.size()], 44100 - done);
    out.audio.MixFrames(n);
    done += n;
  }
  return out.audio.Capture();
}

// The buffers of one rate are mixed at that rate and converted together; the
// converter is linear and works in floats, so the mix is the sum of each
// buffer converted alone (to within the rounding of each), the same bytes on
// every run and whatever the sizes of the pulls.
TEST(AudioDevice, BuffersOfAnotherRateMixBeforeOneConverterTheSameOnEveryRun) {
  const std::vector<int16_t> all = ConvertedRun({441});
  ASSERT_EQ(all.size(), 88200u);
  EXPECT_EQ(ConvertedRun({441}), all);
  EXPECT_EQ(ConvertedRun({1, 1024, 7, 333}), all);
  std::vector<int16_t> each[3];
  for (int k = 0; k < 3; ++k) each[k] = ConvertedRun({441}, k);
  double energy = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const int sum = each[0][i] + each[1][i] + each[2][i];
    ASSERT_NEAR(all[i], sum, 2) << i;
    energy += static_cast<double>(all[i]) * all[i];
  }
  EXPECT_GT(energy / static_cast<double>(all.size()), 1e6) << "the tones are heard";
}

// Buffers at the output's rate stay exact beside converted ones: the mix is
// the sum of the two, sample for sample.
TEST(AudioDevice, BuffersAtTheOutputRateStayExactBesideConvertedOnes) {
  auto run = [](bool same, bool other) {
    Out out(22050);
    auto ramp = out.Make(Ramp(3000, 11), 2, 22050);
    auto tone = out.Make(Tone(8000, 0.07, 6000), 1, 44100);
    if (same) ramp->Play(true);
    out.audio.MixFrames(100);
    if (other) tone->Play(false);
    for (int i = 0; i < 30; ++i) out.audio.MixFrames(220);
    EXPECT_EQ(ramp->GetStatus() & kStatusPlaying, same ? kStatusPlaying : 0u);
    return out.audio.Capture();
  };
  const std::vector<int16_t> both = run(true, true), ramp = run(true, false), tone = run(false, true);
  const std::vector<int16_t> want = Ramp(3000, 11);
  for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(ramp[i], want[i % want.size()]) << i;
  for (size_t i = 0; i < both.size(); ++i) ASSERT_EQ(both[i], ramp[i] + tone[i]) << i;
}

// A looping buffer of another rate is converted across its loop point as if
// its data went on: the same samples as one buffer holding three passes.
TEST(AudioDevice, ALoopOfAnotherRateIsSeamless) {
  std::vector<int16_t> pass = Tone(2000, 2 * 3.14159265358979 * 10 / 2000, 9000);  // ten whole periods
  std::vector<int16_t> three;
  for (int k = 0; k < 3; ++k) three.insert(three.end(), pass.begin(), pass.end());
  std::vector<int16_t> caps[2];
  for (int k = 0; k < 2; ++k) {
    Out out(44100);
    auto b = out.Make(k ? three : pass, 1, 22050);
    b->Play(k == 0);
    for (int i = 0; i < 40; ++i) out.audio.MixFrames(300);
    caps[k] = out.audio.Capture();
  }
  ASSERT_EQ(caps[0].size(), caps[1].size());
  const size_t two_passes = 2 * 2 * 4000;  // stereo samples of two passes at twice the rate
  for (size_t i = 0; i < two_passes; ++i) ASSERT_EQ(caps[0][i], caps[1][i]) << i;
}

// The status follows the converted sound: a buffer of 1000 frames at 22050 Hz
// plays for exactly its 2000 frames at 44100 Hz, also when it joins a
// converter already running (at a frame of its phase or of the other one);
// stopping the last buffer of a rate silences it at once.
TEST(AudioDevice, ABufferOfAnotherRatePlaysUntilItsLastSampleHasComeOut) {
  for (size_t join : {size_t{0}, size_t{333}, size_t{334}}) {
    SCOPED_TRACE(join);
    Out out(44100);
    auto bed = out.Make(Tone(4000, 0.03, 100), 1, 22050);
    auto shot = out.Make(std::vector<int16_t>(1000, 5000), 1, 22050);
    if (join > 0) {
      bed->Play(true);
      out.audio.MixFrames(join);
    }
    shot->Play(false);
    size_t frames = 0;
    while ((shot->GetStatus() & kStatusPlaying) && frames < 10000) {
      out.audio.MixFrames(1);
      ++frames;
    }
    EXPECT_EQ(frames, 2000u);
    const std::vector<int16_t> cap = out.audio.Capture();
    EXPECT_NEAR(cap[2 * (join + 1000)], 5000, 200) << "the step is heard from its start";
    bed->Stop();
    out.audio.MixFrames(100);
    const std::vector<int16_t> after = out.audio.Capture();
    for (size_t i = after.size() - 200; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << i;
  }
}

// A buffer that joins a converter already running sounds as if it were
// converted alone from its first sample: the mix is the running buffer's
// sound plus the joining buffer's sound on a device of its own (to within
// the rounding of each), whether it joins at a frame of the converter's phase
// (its first samples are converted on their own, the rest by the shared
// converter) or of another phase (a converter of its own phase), at ratios of
// 2, 1/2 and 4.
TEST(AudioDevice, ABufferJoiningARunningConverterSoundsAsIfConvertedAlone) {
  struct Case {
    uint32_t buffer_rate, device_rate;
    size_t join;
  } cases[] = {{22050, 44100, 333}, {22050, 44100, 334}, {44100, 22050, 333}, {11025, 44100, 334}, {11025, 44100, 336}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffer_rate) + " Hz joining at frame " + std::to_string(c.join));
    auto run = [&c](bool with_bed, bool with_joiner) {
      Out out(c.device_rate);
      auto bed = out.Make(Tone(c.buffer_rate / 4, 0.021, 7000), 2, c.buffer_rate);
      auto joiner = out.Make(Tone(c.buffer_rate / 2, 0.17, 5000), 1, c.buffer_rate);
      joiner->SetPan(800);
      if (with_bed) bed->Play(true);
      out.audio.MixFrames(c.join);
      if (with_joiner) joiner->Play(false);
      for (int i = 0; i < 100; ++i) out.audio.MixFrames(c.device_rate / 100);
      return out.audio.Capture();
    };
    const std::vector<int16_t> both = run(true, true), bed = run(true, false), joiner = run(false, true);
    ASSERT_EQ(both.size(), bed.size());
    ASSERT_EQ(both.size(), joiner.size());
    // After its last sample the joining tone's converter rings out for a few
    // frames; alone, its converter is gone by then.
    const size_t end = 2 * (c.join + c.device_rate / 2);
    for (size_t i = 0; i < both.size(); ++i)
      if (i < end || i >= end + 2 * 200) ASSERT_NEAR(both[i], bed[i] + joiner[i], 2) << i;
    const size_t from = 2 * c.join, to = end - 2 * 200;
    double energy = 0;
    for (size_t i = from; i < to; ++i) energy += static_cast<double>(joiner[i]) * joiner[i];
    EXPECT_GT(energy / static_cast<double>(to - from), 5e6) << "the joining tone is heard all along";
  }
}

TEST(AudioDevice, RefusesWhatTheMixerCannotPlay) {
  Out out;
  std::shared_ptr<SoundBuffer> b;
  BufferDesc d;
  d.bytes = 100;
  d.format = WaveFormat::Pcm(2, 22050, 16);
  d.format.tag = kWaveTagImaAdpcm;
  EXPECT_EQ(out.audio.CreateBuffer(d, b), kAudioBadFormat);
  d.format = WaveFormat::Pcm(3, 22050, 16);
  EXPECT_EQ(out.audio.CreateBuffer(d, b), kAudioBadFormat);
  d.format = WaveFormat::Pcm(1, 22050, 24);
  EXPECT_EQ(out.audio.CreateBuffer(d, b), kAudioBadFormat);
  d.format = WaveFormat::Pcm(1, 22050, 8);
  d.bytes = 3;
  EXPECT_EQ(out.audio.CreateBuffer(d, b), kAudioInvalidParam);
  d.bytes = 0x10000000;
  EXPECT_EQ(out.audio.CreateBuffer(d, b), kAudioInvalidParam);
  EXPECT_EQ(b, nullptr);
}

TEST(AudioDevice, InactiveProgramSilencesBuffersWithoutAFocusFlag) {
  Out out;
  auto plain = out.Make(std::vector<int16_t>(200, 1000), 1, 22050);
  auto sticky = out.Make(std::vector<int16_t>(200, 30), 1, 22050, kBufCtrlVolume | kBufStickyFocus);
  plain->Play(false);
  sticky->Play(false);
  out.audio.SetActive(false);
  out.audio.MixFrames(100);
  out.audio.SetActive(true);
  out.audio.MixFrames(100);
  std::vector<int16_t> cap = out.audio.Capture();
  EXPECT_EQ(cap[0], 30);
  EXPECT_EQ(cap[2 * 100], 1030) << "the plain buffer's cursor kept going";
  EXPECT_FALSE(plain->GetStatus() & kStatusPlaying);
}

TEST(AudioDevice, EightBitSamplesAreCentredAndScaled) {
  Out out;
  BufferDesc d;
  d.bytes = 4;
  d.format = WaveFormat::Pcm(1, 22050, 8);
  std::shared_ptr<SoundBuffer> b;
  ASSERT_EQ(out.audio.CreateBuffer(d, b), kAudioOk);
  LockedRegions r;
  b->Lock(0, 4, r, kLockEntireBuffer);
  const uint8_t v[4] = {0, 128, 255, 129};
  std::memcpy(r.first, v, 4);
  b->Play(false);
  out.audio.MixFrames(4);
  std::vector<int16_t> cap = out.audio.Capture();
  EXPECT_EQ(cap[0], -32768);
  EXPECT_EQ(cap[2], 0);
  EXPECT_EQ(cap[4], 127 << 8);
}

class Adder final : public AudioSource {
 public:
  void MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) override {
    for (size_t i = 0; i < frames * channels; ++i) mix[i] += 5;
    seen_rate = rate;
  }
  uint32_t seen_rate = 0;
};

TEST(AudioDevice, OtherSourcesAreMixedIn) {
  Out out(44100);
  Adder a;
  out.audio.AddSource(&a);
  out.audio.MixFrames(3);
  out.audio.RemoveSource(&a);
  out.audio.MixFrames(1);
  std::vector<int16_t> cap = out.audio.Capture();
  EXPECT_EQ(cap[0], 5);
  EXPECT_EQ(cap[6], 0);
  EXPECT_EQ(a.seen_rate, 44100u);
}

TEST(AudioDevice, ARateChangeConvertsWhatWasCaptured) {
  Out out(22050);
  out.clock.Advance(1000);
  out.primary->SetFormat(WaveFormat::Pcm(2, 44100, 16));
  EXPECT_NEAR(static_cast<double>(out.audio.Capture().size()), 88200, 200);
  out.clock.Advance(1000);
  EXPECT_NEAR(static_cast<double>(out.audio.Capture().size()), 2 * 88200, 200);
}

}  // namespace
}  // namespace plat
