#include "sound/branch2_stream_player.h"

#include <utility>

namespace branch2 {

using engine::CStreamCore;

CStreamPlayer::CStreamPlayer(plat::Clock& clock) : CStreamDriver(clock) {}

CStreamPlayer::~CStreamPlayer() { Stop(); }

bool CStreamPlayer::Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
                          engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) {
  Stop();
  if (!device) return false;
  quit_ = false;
  {
    std::lock_guard<std::mutex> l(core_.mutex());
    CStreamCore::Config config;
    config.buffer_seconds = buffer_seconds ? buffer_seconds : 1;
    config.sticky_focus = sticky_focus;
    if (!core_.Attach(device, plat::WaveFormat::Pcm(channels, rate, bits), opener, config)) return false;
  }
  started_ = true;
  if (!decoder_.Start(clock_, [this] { DecoderThread(); }) || !notifier_.Start(clock_, [this] { NotifyThread(); })) {
    Stop();
    return false;
  }
  return true;
}

void CStreamPlayer::Stop() {
  if (!started_) return;
  FadeOut(0);
  quit_ = true;
  notify_event_.Set();
  notifier_.Join();
  core_.SetAllQuarterEvents();
  decoder_.Join();
  std::lock_guard<std::mutex> l(core_.mutex());
  core_.ResetAllQuarterEvents();
  notify_event_.Reset();
  core_.Detach();
  started_ = false;
  ForgetTrack();
}

bool CStreamPlayer::OpenTrack(const char* intro_name, const char* loop_name) {
  return Locked([&] {
    if (!core_.attached()) return false;
    // The other slot is taken for the new track: a fade-out it was part of
    // no longer reaches it.
    core_.cross_fade = 0;
    const bool ok = core_.OpenSlot(core_.other, intro_name, loop_name);
    KeepOpenedTrack(ok, intro_name, loop_name);
    return ok;
  });
}

void CStreamPlayer::Play(uint32_t fade_ms, uint8_t loop) {
  Locked([&] {
    if (!core_.attached()) return;
    if (core_.fade_state == CStreamCore::kFadeOut) {
      core_.CloseSlot(core_.current);
      core_.fade_state = CStreamCore::kFadeNone;
    }
    // Without a track opened since the last play, the other slot holds
    // nothing (or an old track, stopped or fading out): the last opened
    // track goes there again, so a second play, or one after the music was
    // stopped, starts the same music from its beginning.
    TakeTrackForPlay(core_.other);
    std::swap(core_.current, core_.other);
    const int s = core_.current;
    const int o = core_.other;
    // From the first part, with the refills of an earlier play dropped; a
    // slot without a track plays silence.
    core_.RewindSlot(s, loop);
    core_.FillQuarters(s, 0, 3);
    bool other_playing = core_.IsSlotPlaying(o);
    if (fade_ms == 0) {
      core_.fade_state = CStreamCore::kFadeNone;
      core_.SetSlotVolume(s, core_.master_attenuation);
      if (other_playing) core_.CloseSlot(o);
    } else {
      core_.BeginFade(CStreamCore::kFadeIn, clock_.Now(), fade_ms);
      core_.SetSlotVolume(s, plat::kVolumeMin);
      core_.cross_fade = other_playing ? 1 : 0;
      if (other_playing) core_.TakeStoredFadeReference(o);
    }
    core_.StartSlot(s);
    if (fade_ms > 0) notify_event_.Set();
  });
}

bool CStreamPlayer::MayStopByItself() {
  return Locked([&] { return core_.fade_state != CStreamCore::kFadeNone; });
}

void CStreamPlayer::FadeOut(uint32_t fade_ms) {
  Locked([&] {
    if (fade_ms == 0) {
      core_.fade_state = CStreamCore::kFadeNone;
      core_.CloseSlot(core_.current);
      core_.CloseSlot(core_.other);
      return;
    }
    if (!core_.IsSlotPlaying(core_.current)) return;
    core_.BeginFade(CStreamCore::kFadeOut, clock_.Now(), fade_ms);
    core_.TakeStoredFadeReference(core_.current);
    core_.cross_fade = core_.IsSlotPlaying(core_.other) ? 1 : 0;
    if (core_.cross_fade) core_.TakeStoredFadeReference(core_.other);
    notify_event_.Set();
  });
}

void CStreamPlayer::SetMute(uint8_t mute) {
  Locked([&] {
    core_.mute = mute;
    for (int s = 0; s < CStreamCore::kSlots; ++s) core_.SetSlotVolume(s, core_.slot(s).volume);
  });
}

bool CStreamPlayer::PrepareBuffers(const plat::WaveFormat& format, int slot) {
  return Locked([&] { return slot >= 0 && slot < CStreamCore::kSlots && core_.CreateSlotBuffer(slot, format); });
}

void CStreamPlayer::CloseSlot(int slot) {
  Locked([&] { if (slot >= 0 && slot < CStreamCore::kSlots) core_.CloseSlot(slot); });
}

int32_t CStreamPlayer::StoredVolume(int slot) {
  return Locked([&] { return core_.slot(slot).volume; });
}

uint32_t CStreamPlayer::SlotBufferFlags(int slot) {
  return Locked([&] { return core_.slot(slot).buffer ? core_.slot(slot).buffer->flags() : 0u; });
}

uint32_t CStreamPlayer::SlotBufferBytes(int slot) {
  return Locked([&] { return core_.slot(slot).buffer_size; });
}

void CStreamPlayer::DecoderThread() {
  constexpr int kEvents = CStreamCore::kEvents;
  plat::ClockEvent* events[kEvents];
  core_.QuarterEventPointers(events);
  for (;;) {
    int e = plat::WaitAny(clock_, events, kEvents);
    if (quit_ || e < 0) return;
    std::lock_guard<std::mutex> l(core_.mutex());
    // A new play of the slot has reset its events: this one is stale.
    if (!events[e]->IsSet()) continue;
    int s = e / CStreamCore::kQuarters;
    uint32_t q = static_cast<uint32_t>(e % CStreamCore::kQuarters);
    // Slot s is leaving quarter q: the quarter played before it gets the
    // next data (silence once the track has ended, or without one).
    core_.FillQuarters(s, q + 3, 1);
    events[e]->Reset();
  }
}

void CStreamPlayer::NotifyThread() {
  uint32_t wait = plat::kWaitForever;
  for (;;) {
    notify_event_.Wait(clock_, wait);
    if (quit_) return;
    std::lock_guard<std::mutex> l(core_.mutex());
    wait = core_.StepFade(clock_.Now());
    notify_event_.Reset();
  }
}

}  // namespace branch2
