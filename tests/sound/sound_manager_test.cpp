/*
 * Exercises CSoundManager on a headless audio device with a virtual clock: levels, overlapping
 * plays, fades, waiting, pausing and restarts. SetUp initialises a manager, and LoadLevel fills a
 * channel with equal samples, so the level of the captured mix shows how many copies sound and how
 * loud. Time passes only when a test advances the clock, and a fade takes its steps in
 * UpdateFades, so the two calls go together. What the manager tells the script is read from the
 * fake host.
 */
#include "sound/sound_manager.h"

#include "fixtures/wave_writer.h"
#include "sound/volume_table.h"
#include "sound_fixture.h"

namespace engine::testing {
namespace {

class SoundManager : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    mgr_ = std::make_unique<CSoundManager>(*ctx_, &host_);
    // Starts at 1 so that the 0 checked below must have been written by Init.
    int32_t hr = 1;
    ASSERT_EQ(mgr_->Init(&hr, 0), 0);
    EXPECT_EQ(hr, 0);
  }
  // A mono 22050 Hz sound of `n` equal samples on channel `ch`.
  void LoadLevel(int32_t ch, int16_t level, size_t n = 22050) {
    std::vector<int16_t> s(n, level);
    plat::WaveFormat f = plat::WaveFormat::Pcm(1, 22050, 16);
    // The size is in bytes, 2 for each mono sample; the default of 22050 samples lasts one second.
    ASSERT_TRUE(mgr_->CreateChannelBuffers(ch, &f, s.data(), static_cast<uint32_t>(n * 2)));
  }
  int16_t LastLeft() {
    std::vector<int16_t> c = audio().Capture();
    // Frames are interleaved left and right, so this is the left sample of the newest frame, or 0
    // before anything was captured.
    return c.empty() ? 0 : c[c.size() - 2];
  }
  std::unique_ptr<CSoundManager> mgr_;
};

TEST_F(SoundManager, ChannelVolumeTable) {
  CVolumeTable t;
  struct Case {
    int32_t ch;
    uint8_t v;
    uint8_t effect_pct, voice_pct, music_pct;
    bool effect_mute;
    int32_t want;
  };
  // The rows show which settings reach a channel. The effect percentage acts on channel 0, the
  // voice percentage on 32 and the music percentage on 33, while 34 and 37 ignore all three
  // percentages and the mute. On channel 32, 255 * 50 / 100 is 127, which the table turns into
  // -1000; on channel 33, 100 at 50 percent is looked up as 50.
  const Case cases[] = {
      {5, 200, 100, 100, 100, true, -10000},
      {5, 200, 100, 100, 100, false, t.Lookup(200)},
      {37, 128, 10, 20, 30, true, -992},
      {34, 255, 10, 10, 10, true, 0},
      {32, 255, 100, 50, 100, false, -1000},
      {0, 255, 50, 100, 100, false, -1000},
      {33, 100, 100, 100, 50, false, t.Lookup(50)},
  };
  for (const Case& c : cases) {
    settings().m_effectMasterPercent = c.effect_pct;
    settings().m_voiceMasterPercent = c.voice_pct;
    settings().m_musicMasterPercent = c.music_pct;
    mgr_->SetEffectMute(c.effect_mute);
    mgr_->SetChannelVolume(c.ch, c.v);
    EXPECT_EQ(mgr_->ChannelAttenuation(c.ch), c.want) << c.ch << " " << int{c.v};
    // The stored volume stays as asked, before percentage and mute, so the attenuation can be
    // worked out again when either changes.
    EXPECT_EQ(mgr_->ChannelVolume(c.ch), c.v);
  }
}

TEST_F(SoundManager, TurningTheEffectMuteOffReappliesTheStoredVolume) {
  LoadLevel(5, 1000);
  mgr_->SetEffectMute(1);
  mgr_->SetChannelVolume(5, 200);
  EXPECT_EQ(mgr_->ChannelAttenuation(5), -10000);
  int32_t att = 0;
  // Asks the buffer itself, to show that the mute reached the device and not just the manager's
  // record.
  mgr_->CurrentBuffer(5)->GetVolume(&att);
  EXPECT_EQ(att, -10000);
  mgr_->SetEffectMute(0);
  // No second SetChannelVolume is needed: the 200 given during the mute was kept and takes effect
  // now.
  EXPECT_EQ(mgr_->ChannelAttenuation(5), CVolumeTable().Lookup(200));
}

// A channel has four buffers, so four plays can overlap. At volume 255 each adds its full 1000,
// which makes 4000; a fifth copy would make 5000. The fifth play has to take one of the four back
// to its start instead.
TEST_F(SoundManager, AFifthQuickPlayRestartsTheCopyThatStartedFirst) {
  LoadLevel(3, 1000);
  mgr_->SetChannelVolume(3, 255);
  EXPECT_EQ(mgr_->ChannelBufferCount(3), 4);
  for (int i = 0; i < 4; ++i) {
    mgr_->Play(3, 0, 0);
    clock().Advance(10);
  }
  EXPECT_EQ(LastLeft(), 4000) << "four copies overlap";
  clock().Advance(100);
  uint32_t before = 0;
  mgr_->CurrentBuffer(3)->GetCurrentPosition(&before, nullptr);
  mgr_->Play(3, 0, 0);
  // Starts at 1 so that a position of 0 must come from the buffer.
  uint32_t after = 1;
  mgr_->CurrentBuffer(3)->GetCurrentPosition(&after, nullptr);
  EXPECT_EQ(after, 0u) << "the fifth play rewound a copy";
  clock().Advance(10);
  EXPECT_EQ(LastLeft(), 4000) << "never more than four";
}

TEST_F(SoundManager, FadeOutOnTheVirtualClock) {
  LoadLevel(7, 1000, 22050 * 3);
  // 90 differs from the channel's 200 and from the fixture's 128, so the last check can tell which
  // level was restored.
  settings().m_effectVolume = 90;
  mgr_->SetChannelVolume(7, 200);
  mgr_->Play(7, 1, 0);
  uint32_t t0 = clock().Now();
  ASSERT_TRUE(mgr_->FadeOutChannel(7, 1000));
  std::vector<int> volumes;
  for (int step = 1; step <= 20; ++step) {
    clock().Advance(50);
    mgr_->UpdateFades(clock().Now());
    // A stopped channel already reports its restored volume, so -1 marks the stop instead.
    volumes.push_back(mgr_->IsChannelPlaying(7) ? mgr_->ChannelVolume(7) : -1);
  }
  // The level falls in a straight line from where it stood: 190 after 50 ms, 100 after 500 ms and
  // 10 after 950 ms. The update at 1000 ms stops the channel.
  for (int step = 1; step < 20; ++step) EXPECT_EQ(volumes[step - 1], 200 * (1000 - 50 * step) / 1000) << step;
  EXPECT_EQ(volumes[19], -1) << "stopped at the end";
  EXPECT_EQ(clock().Now() - t0, 1000u);
  EXPECT_FALSE(mgr_->IsFadingOut(7));
  EXPECT_EQ(mgr_->ChannelVolume(7), 90) << "the group volume is restored";
  ASSERT_FALSE(host_.states.empty());
  // The end of the fade is reported to the script as state 0 for the channel.
  EXPECT_EQ(host_.states.back(), (std::pair<int32_t, uint8_t>{7, 0}));
}

// What the idle loop may sleep through: nothing while no channel plays or
// every sound that plays loops; every call while a sound that ends by itself
// plays (its end is seen at once) and while a fade runs.
TEST_F(SoundManager, TheIdleLoopIsDueWhileASoundCanEndOrFade) {
  EXPECT_EQ(mgr_->IdleDue(), kIdleNothingDue) << "the silence that keeps the output going is no channel";
  LoadLevel(5, 1000);
  mgr_->Play(5, 1, 0);
  EXPECT_EQ(mgr_->IdleDue(), kIdleNothingDue) << "a looping sound never ends by itself";
  LoadLevel(6, 1000, 2205);  // 100 ms
  mgr_->Play(6, 0, 0);
  EXPECT_EQ(mgr_->IdleDue(), kIdleEveryCall);
  // 150 ms is past the end of the 100 ms sound, which leaves only the looping channel 5.
  clock().Advance(150);
  ASSERT_FALSE(mgr_->IsChannelPlaying(6));
  EXPECT_EQ(mgr_->IdleDue(), kIdleNothingDue) << "it has ended";
  ASSERT_TRUE(mgr_->FadeOutChannel(5, 100));
  EXPECT_EQ(mgr_->IdleDue(), kIdleEveryCall) << "a fade takes its steps";
  clock().Advance(100);
  mgr_->UpdateFades(clock().Now());
  ASSERT_FALSE(mgr_->IsFadingOut(5));
  EXPECT_EQ(mgr_->IdleDue(), kIdleNothingDue);
}

TEST_F(SoundManager, FadeEdgeCases) {
  LoadLevel(8, 1000);
  mgr_->SetChannelVolume(8, 100);
  mgr_->Play(8, 1, 0);
  // A fade-out of 0 ms ends at the first update.
  ASSERT_TRUE(mgr_->FadeOutChannel(8, 0));
  // The clock has not moved since the fade began, so a duration of 0 must be handled without
  // dividing by it.
  mgr_->UpdateFades(clock().Now());
  EXPECT_FALSE(mgr_->IsChannelPlaying(8));
  EXPECT_EQ(mgr_->ChannelVolume(8), settings().m_effectVolume);
  // A channel that is not playing: false, and the script's record is cleared.
  host_.states.clear();
  EXPECT_FALSE(mgr_->FadeOutChannel(8, 500));
  // The list was emptied just before, so this entry comes from the refused call and not from the
  // fade that ended earlier.
  EXPECT_EQ(host_.states, (std::vector<std::pair<int32_t, uint8_t>>{{8, 0}}));
  // A fade-in prepared on a playing channel does nothing.
  mgr_->Play(8, 1, 0);
  EXPECT_FALSE(mgr_->PrepareFadeIn(8, 500));
  EXPECT_FALSE(mgr_->IsFadingIn(8));
  // A fade-in of 0 ms reaches its level at once.
  mgr_->StopChannel(8, false);
  mgr_->FadeInChannel(8, 200, 0);
  mgr_->UpdateFades(clock().Now());
  EXPECT_FALSE(mgr_->IsFadingIn(8));
  // Channel 33 keeps the time for the next play.
  EXPECT_TRUE(mgr_->PrepareFadeIn(33, 700));
}

TEST_F(SoundManager, FadeInRisesToItsLevel) {
  LoadLevel(9, 1000);
  mgr_->SetChannelVolume(9, 120);
  ASSERT_TRUE(mgr_->PrepareFadeIn(9, 400));
  // Preparing silences the channel before it plays, so the sound can't start at full level.
  EXPECT_EQ(mgr_->ChannelVolume(9), 0);
  mgr_->Play(9, 1, 0);
  EXPECT_FALSE(mgr_->IsFadingIn(9)) << "every play clears the fade flags";
  // Has to come after Play, which would otherwise clear the fade again.
  mgr_->FadeInChannel(9, 120, 400);
  for (int i = 1; i <= 3; ++i) {
    clock().Advance(100);
    mgr_->UpdateFades(clock().Now());
    // The steps are 30, 60 and 90, a straight rise towards 120.
    EXPECT_EQ(mgr_->ChannelVolume(9), 120 * 100 * i / 400);
  }
  clock().Advance(100);
  mgr_->UpdateFades(clock().Now());
  EXPECT_FALSE(mgr_->IsFadingIn(9));
  // When the fade is over the channel takes the group volume, 128 here, and not the 120 it was
  // rising to.
  EXPECT_EQ(mgr_->ChannelVolume(9), settings().m_effectVolume);
}

TEST_F(SoundManager, WaitSoundTable) {
  struct Case {
    int32_t ch;
    uint8_t wait;
    bool want;
  };
  // Channel 32 is waited for even without the flag and channel 34 is not even with it; for
  // channels 5 and 40 the flag decides.
  const Case cases[] = {{32, 0, true}, {5, 1, true}, {5, 0, false}, {34, 1, false}, {40, 1, true}};
  for (const Case& c : cases) {
    // Stops the previous row's sound, which could otherwise still be the one waited for.
    mgr_->StopAllChannels(1);
    LoadLevel(c.ch, 10);
    mgr_->Play(c.ch, 0, c.wait);
    EXPECT_EQ(mgr_->IsWaitSoundPlaying(), c.want) << c.ch << " " << int{c.wait};
  }
}

TEST_F(SoundManager, PositionPauseAndResume) {
  LoadLevel(4, 100);
  mgr_->Play(4, 1, 0);
  clock().Advance(500);
  uint32_t ms = mgr_->GetChannelPositionMs(4);
  EXPECT_NEAR(ms, 500, 1);
  mgr_->PauseChannel(4);
  // A paused channel counts as not playing, yet it keeps its sound and resumes without another
  // Play.
  EXPECT_FALSE(mgr_->IsChannelPlaying(4));
  mgr_->ResumeChannel(4);
  EXPECT_TRUE(mgr_->IsChannelPlaying(4));
  // A sound that does not loop is left playing by a pause.
  LoadLevel(6, 100);
  mgr_->Play(6, 0, 0);
  mgr_->PauseChannel(6);
  EXPECT_TRUE(mgr_->IsChannelPlaying(6));
  EXPECT_EQ(mgr_->IsChannelLooping(4), 1);
  mgr_->SetChannelLooping(4, 0);
  EXPECT_EQ(mgr_->IsChannelLooping(4), 0);
}

TEST_F(SoundManager, ChannelsOutsideTheRangeAreIgnored) {
  // Channels run from 0 to 40, so -1 and 41 are the nearest values outside on either side.
  for (int32_t ch : {-1, 41, 1000}) {
    mgr_->Play(ch, 1, 1);
    mgr_->SetChannelVolume(ch, 10);
    EXPECT_FALSE(mgr_->IsChannelPlaying(ch));
    EXPECT_FALSE(mgr_->FadeOutChannel(ch, 10));
  }
}

TEST_F(SoundManager, ReactivationWaitsOnceForVoiceAndMusic) {
  host_.reactivated = true;
  uint32_t t0 = clock().Now();
  // This call also leaves the reactivation flag standing, since the wait still happens for channel
  // 32 below.
  mgr_->SetChannelVolume(5, 100);
  EXPECT_EQ(clock().Now(), t0) << "effects do not wait";
  mgr_->SetChannelVolume(32, 100);
  // The first volume set on the voice channel waits 400 ms and clears the flag, so the same call
  // again costs no time.
  EXPECT_EQ(clock().Now() - t0, 400u);
  EXPECT_FALSE(host_.reactivated);
  mgr_->SetChannelVolume(32, 100);
  EXPECT_EQ(clock().Now() - t0, 400u);
}

TEST_F(SoundManager, InactiveProgramSilencesTheChannels) {
  LoadLevel(2, 1000);
  mgr_->SetChannelVolume(2, 255);
  mgr_->Play(2, 1, 0);
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kFocusLost});
  // The messages raised by the focus change are all taken before the clock moves on.
  plat::Message m;
  while (platform_->TakeMessage(m)) {
  }
  clock().Advance(20);
  EXPECT_EQ(LastLeft(), 0);
  platform_->Apply(plat::ScriptedEvent{0, plat::ScriptedEvent::Type::kFocusGained});
  while (platform_->TakeMessage(m)) {
  }
  clock().Advance(20);
  // The looping sound is heard again without another Play, so losing the focus silences a channel
  // but does not end it.
  EXPECT_EQ(LastLeft(), 1000);
}

TEST_F(SoundManager, ShutdownThenInitAtTheHigherRateEmptiesTheChannels) {
  LoadLevel(1, 10);
  mgr_->Shutdown();
  // A null result pointer is accepted. Kind 1 selects 44100 Hz.
  ASSERT_EQ(mgr_->Init(nullptr, 1), 0);
  EXPECT_EQ(audio().OutputRate(), 44100u);
  EXPECT_EQ(mgr_->OutputRate(), 44100u);
  // Buffers don't survive a restart, so every sound has to be loaded again after Init.
  EXPECT_EQ(mgr_->ChannelBufferCount(1), 0);
  mgr_->Shutdown();
  ASSERT_EQ(mgr_->Init(nullptr, 7), 0);
  EXPECT_EQ(audio().OutputRate(), 22050u) << "another kind gives 22050 Hz";
}

TEST_F(SoundManager, LoadChannelReadsAPcmEntry) {
  auto file = fixtures::PcmWave(1, 22050, fixtures::Ramp(300));
  MemoryReadStream s(file);
  ASSERT_TRUE(mgr_->LoadChannel(&s, static_cast<uint32_t>(file.size()), 12, "X.WAV"));
  // 300 samples of 2 bytes; the file's headers are not part of the buffer.
  EXPECT_EQ(mgr_->CurrentBuffer(12)->size(), 600u);
  EXPECT_EQ(mgr_->CurrentBuffer(12)->flags(), 0xE8u);
  // A compressed format is refused by the device.
  plat::WaveFormat adpcm = plat::WaveFormat::Pcm(1, 22050, 4);
  adpcm.tag = plat::kWaveTagImaAdpcm;
  auto bad = fixtures::RiffWave({fixtures::FmtChunk(adpcm, 20), fixtures::DataChunk(fixtures::Ramp(10))});
  MemoryReadStream s2(bad);
  EXPECT_FALSE(mgr_->LoadChannel(&s2, static_cast<uint32_t>(bad.size()), 12, "Y.WAV"));
  // The refused load also drops the sound that channel 12 held before, so a failure leaves the
  // channel empty.
  EXPECT_EQ(mgr_->ChannelBufferCount(12), 0);
}

}  // namespace
}  // namespace engine::testing
