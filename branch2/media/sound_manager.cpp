/*
 * Opens the output device, fills channels with sound and sets their levels, leaving the rest to
 * the engine's base manager. Init comes first, because no channel can get a buffer until a device
 * is open. An Ogg sound goes from the decoder into the channel's first buffer and from there into
 * the duplicates, so a volume change has to reach each of them. The music channel stays out of
 * this path: its volume and mute go to the stream player when there is one.
 */
#include "branch2/media/sound_manager.h"

#include "engine/engine_context.h"
#include "engine/sound_host.h"
#include "platform/platform.h"
#include "sound/branch2_stream_player.h"
#include "sound/ogg_memory_decoder.h"

namespace branch2 {

using engine::kMusicChannel;
using engine::kVoiceChannel;

CSoundManager::CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) : engine::CSoundManager(ctx, host) {}

CSoundManager::~CSoundManager() = default;

std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host) {
  return std::make_unique<CSoundManager>(ctx, host);
}

std::unique_ptr<engine::IStreamPlayer> CSoundManager::MakeStreamPlayer() {
  return std::make_unique<CStreamPlayer>(platform_.clock());
}

uint8_t CSoundManager::Init(int32_t* result, uint8_t rate_kind) {
  const uint32_t rate = rate_kind == 1 ? 44100u : 22050u;
  int32_t hr = plat::kAudioOk;
  // Captures hr by reference, so each exit reports whatever the latest device call left there.
  auto done = [&](uint8_t status) {
    if (result) *result = hr;
    return status;
  };
  // A device that is already open is kept, so a repeated call sets it up again at the new rate.
  if (!device_ && !(device_ = platform_.OpenAudio())) {
    hr = plat::kAudioNoDevice;
    return done(1);
  }
  // Normal level is tried only after priority fails, and hr then holds the second attempt's
  // result.
  if (plat::AudioFailed(hr = device_->SetCooperativeLevel(plat::kLevelPriority)) &&
      plat::AudioFailed(hr = device_->SetCooperativeLevel(plat::kLevelNormal))) {
    Shutdown();
    return done(2);
  }
  if (primary_) primary_->Stop();
  plat::BufferDesc d;
  d.flags = plat::kBufPrimary;
  if (plat::AudioFailed(hr = device_->CreateBuffer(d, primary_))) {
    Shutdown();
    return done(3);
  }
  primary_->SetFormat(plat::WaveFormat::Pcm(2, rate, 16));
  primary_->Play(true);
  // The output runs at this rate from here on, with or without music.
  rate_kind_ = rate_kind == 1 ? 1 : 0;
  // Without the IMA ADPCM codec the channels work but nothing streams.
  if (!FindImaAdpcmDriver(&m_imaDriver) || !m_imaDriver) return done(0);
  silence_ = std::make_unique<engine::CSilenceBuffer>();
  if (!silence_->Create(device_, rate, 2, 16, 1000)) {
    Shutdown();
    return done(3);
  }
  // The old player is destroyed before its successor is made, so two never feed the device at
  // once.
  stream_.reset();
  stream_ = MakeStreamPlayer();
  stream_->Start(device_, rate, 2, 16, this, 1, ctx_.profile.stream_buffer_seconds);
  return done(0);
}

plat::SoundBuffer* CSoundManager::CreateChannelBuffer(int32_t ch, const plat::WaveFormat& format, uint32_t bytes) {
  if (!Valid(ch) || !device_) return nullptr;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // The old sound goes first, so a failed creation leaves the channel empty and not with its
  // former sound.
  ReleaseBuffers(c);
  c.rotation = 0;
  plat::BufferDesc d;
  d.flags = engine::kMemoryChannelBufferFlags;
  d.bytes = bytes;
  d.format = format;
  if (plat::AudioFailed(device_->CreateBuffer(d, c.buffers[0]))) {
    c.buffers[0].reset();
    return nullptr;
  }
  return c.buffers[0].get();
}

void CSoundManager::DuplicateChannelBuffers(int32_t ch) {
  if (!Valid(ch) || !device_) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  if (!c.buffers[0]) return;
  // Place 0 is the original. One failed copy does not stop the others from being made.
  for (size_t i = 1; i < c.buffers.size(); ++i) {
    if (plat::AudioFailed(device_->DuplicateBuffer(c.buffers[0], c.buffers[i]))) c.buffers[i].reset();
  }
}

bool CSoundManager::LoadOggChannel(int32_t ch, const uint8_t* data, uint32_t size) {
  engine::COggMemoryDecoder dec;
  if (!Valid(ch) || !dec.Open(data, size)) return false;
  uint64_t length = dec.GetLength64();
  // Compared while still 64 bits wide: the cast below would wrap a length over 4 GiB into a small
  // one that passes.
  if (length == 0 || length > engine::kMaxDecodedSoundBytes) return false;
  plat::SoundBuffer* b = CreateChannelBuffer(ch, *dec.GetInfo(), static_cast<uint32_t>(length));
  if (!b) return false;
  plat::LockedRegions r;
  bool ok = !plat::AudioFailed(b->Lock(0, 0, r, plat::kLockEntireBuffer));
  if (ok) {
    // The decoder writes no more than the locked bytes, whatever the stream holds.
    ok = dec.Read(r.first, r.first_bytes);
    b->Unlock(r);
  }
  Channel& c = channels_[static_cast<size_t>(ch)];
  if (!ok) {
    // A stream that fails to decode is not kept half silent.
    ReleaseBuffers(c);
    return false;
  }
  // Copies are made only once decoding has succeeded, so a failed load has a single buffer to give
  // up.
  DuplicateChannelBuffers(ch);
  return true;
}

uint32_t CSoundManager::GetPlayPosition(int32_t ch) {
  if (ch == kMusicChannel) return 0;
  return engine::CSoundManager::GetChannelPositionMs(ch);
}

void CSoundManager::SetChannelVolume(int32_t ch, uint8_t v) {
  if (!Valid(ch)) return;
  const engine::EngineSettings& s = ctx_.settings;
  if (ch == kMusicChannel) {
    // Multiplied before dividing: volume 200 at a master of 50 percent looks up 100.
    if (stream_) stream_->SetMasterAttenuation(volumes_.Lookup(v * s.m_musicMasterPercent / 100u));
    return;
  }
  uint32_t index = v;
  bool muted = false;
  if (ch < kVoiceChannel) {
    index = v * s.m_effectMasterPercent / 100u;
    muted = effect_mute_ != 0;
  } else if (ch == kVoiceChannel) {
    index = v * s.m_voiceMasterPercent / 100u;
    muted = voice_mute_ != 0;
  }
  int32_t att = muted ? plat::kVolumeMin : volumes_.Lookup(index);
  Channel& c = channels_[static_cast<size_t>(ch)];
  // Keeps the unscaled byte even while muted; only the attenuation carries the master and the
  // mute.
  c.volume = v;
  // The voice waits once for the output to settle after the window came back.
  if (ch == kVoiceChannel && host_ && host_->IsReactivated()) SleepAfterReactivation();
  c.attenuation = att;
  for (auto& b : c.buffers) {
    if (b) b->SetVolume(att);
  }
}

bool CSoundManager::FadeInChannel(int32_t ch, uint32_t ms) {
  // Handled ahead of the base class, so the flags clear even on a channel that is playing.
  if (Valid(ch) && ch != kMusicChannel && ms == 0) {
    Channel& c = channels_[static_cast<size_t>(ch)];
    c.fading_in = c.fading_out = 0;
    return true;
  }
  return engine::CSoundManager::PrepareFadeIn(ch, ms);
}

void CSoundManager::Play(int32_t ch, uint8_t loop, uint8_t wait) {
  // Read before the base call, which may clear the flag, and put back after it.
  const bool rising = Valid(ch) && channels_[static_cast<size_t>(ch)].fading_in;
  engine::CSoundManager::Play(ch, loop, wait);
  if (rising) channels_[static_cast<size_t>(ch)].fading_in = 1;
}

void CSoundManager::SetBgmMute(uint8_t mute) {
  if (stream_) stream_->SetMute(mute);
  music_mute_ = mute;
}

}  // namespace branch2
