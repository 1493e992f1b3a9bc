/*
 * Plays sounds on the numbered channels of one audio device and leaves the music channel to a
 * stream player. Init opens the device and starts the primary buffer, a looping silence and the
 * stream player; Shutdown takes them down. In between, the load methods fill a channel's four
 * buffer slots and Play uses them in turn. SetChannelVolume is where volumes, master percentages,
 * mutes and fades meet. A channel's fade is only a recorded level, length and start time, so
 * UpdateChannelFades must be called repeatedly to move it, and IdleDue asks for that while one
 * runs.
 */
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/sound_host.h"
#include "platform/platform.h"
#include "sound/ogg_memory_decoder.h"
#include "sound/stream_player.h"
#include "sound/wave_reader.h"

namespace engine {

namespace {

uint32_t RateOfKind(uint8_t kind) { return kind == 1 ? 44100u : 22050u; }

bool CopyInto(plat::SoundBuffer& b, const uint8_t* data, uint32_t size) {
  plat::LockedRegions r;
  if (plat::AudioFailed(b.Lock(0, size, r, plat::kLockEntireBuffer))) return false;
  // A lock may hand out the buffer in two pieces, so the data is split at the end of the first and
  // each copy is limited to its piece.
  uint32_t first = std::min(size, r.first_bytes);
  std::memcpy(r.first, data, first);
  if (r.second && size > first) std::memcpy(r.second, data + first, std::min(size - first, r.second_bytes));
  b.Unlock(r);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Silence.

CSilenceBuffer::~CSilenceBuffer() { Release(); }

bool CSilenceBuffer::Create(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms) {
  Release();
  device_ = device;
  rate_ = rate;
  channels_ = channels;
  bits_ = bits;
  ms_ = ms;
  if (!device) return false;
  plat::BufferDesc d;
  d.flags = plat::kBufLocSoftware;
  d.format = plat::WaveFormat::Pcm(channels, rate, bits);
  // 16-bit stereo at 44100 Hz is 176400 bytes a second, so 1000 ms take 176400 bytes. The product
  // is formed in 64 bits because it can pass 32 bits before the division.
  d.bytes = static_cast<uint32_t>(static_cast<uint64_t>(d.format.bytes_per_second) * ms / 1000);
  if (plat::AudioFailed(device->CreateBuffer(d, buffer_))) {
    Release();
    return false;
  }
  FillSilence();
  if (plat::AudioFailed(buffer_->SetCurrentPosition(0)) || plat::AudioFailed(buffer_->Play(true))) {
    Release();
    return false;
  }
  return true;
}

void CSilenceBuffer::FillSilence() {
  if (!buffer_) return;
  plat::LockedRegions r;
  if (plat::AudioFailed(buffer_->Lock(0, 0, r, plat::kLockEntireBuffer))) return;
  // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed and silent at 0.
  uint8_t fill = bits_ == 8 ? 0x80 : 0;
  std::memset(r.first, fill, r.first_bytes);
  if (r.second) std::memset(r.second, fill, r.second_bytes);
  buffer_->Unlock(r);
}

void CSilenceBuffer::Release() {
  if (buffer_) buffer_->Stop();
  buffer_.reset();
}

// ---------------------------------------------------------------------------
// Manager.

CSoundManager::CSoundManager(EngineContext& ctx, ISoundHost* host, SoundManagerOptions options)
    : ctx_(ctx), platform_(*ctx.platform), host_(host), options_(options) {}

CSoundManager::~CSoundManager() { Shutdown(); }

uint32_t CSoundManager::OutputRate() const { return options_.fixed_rate ? options_.fixed_rate : RateOfKind(rate_kind_); }

// Returns 0 on success, 1 without a device or the required codec, 2 when no cooperative level is
// granted, and 3 when the primary or the silent buffer fails. With a device already open, the
// set-up is skipped and only the stream player is made anew. The codec check comes last, so its 1
// replaces an earlier status.
uint8_t CSoundManager::Init(int32_t* result, uint8_t rate_kind) {
  uint8_t status = 0;
  int32_t hr = plat::kAudioOk;
  if (!device_) {
    device_ = platform_.OpenAudio();
    if (!device_) {
      status = 1;
      hr = plat::kAudioNoDevice;
    } else if (plat::AudioFailed(hr = device_->SetCooperativeLevel(plat::kLevelPriority)) &&
               plat::AudioFailed(hr = device_->SetCooperativeLevel(plat::kLevelNormal))) {
      status = 2;
      Shutdown();
    } else {
      plat::BufferDesc d;
      d.flags = plat::kBufPrimary;
      if (plat::AudioFailed(hr = device_->CreateBuffer(d, primary_))) {
        status = 3;
        Shutdown();
      } else {
        rate_kind_ = rate_kind;
        primary_->SetFormat(plat::WaveFormat::Pcm(2, OutputRate(), 16));
        primary_->Play(true);
        silence_ = std::make_unique<CSilenceBuffer>();
        if (!silence_->Create(device_, OutputRate(), 2, 16, 1000)) {
          Shutdown();
          return 3;
        }
      }
    }
  }
  // The IMA ADPCM codec must be installed.
  if (options_.codec_probe && (!FindImaAdpcmDriver(&m_imaDriver) || !m_imaDriver)) status = 1;
  if (result) *result = hr;
  stream_ = MakeStreamPlayer();
  stream_->Start(device_, OutputRate(), 2, 16, this, 1, ctx_.profile.stream_buffer_seconds);
  return status;
}

bool CSoundManager::FindImaAdpcmDriver(uint32_t* id) const {
  *id = 0;
  const plat::CodecRegistry& codecs = platform_.codecs();
  // Returning true from the callback goes on to the next driver and false ends the search, so the
  // first enabled codec with the matching ids wins. An id of 0 means none was found.
  return codecs.Enumerate([&](uint32_t driver, uint32_t support) {
    if (!(support & plat::kCodecSupportCodec) || (support & plat::kCodecSupportDisabled)) return true;
    plat::CodecDriverDetails d;
    if (!codecs.Details(driver, d)) return true;
    if (d.manufacturer != 1 || d.product != 34) return true;
    *id = driver;
    return false;
  });
}

std::unique_ptr<IStreamPlayer> CSoundManager::MakeStreamPlayer() {
  return std::make_unique<CStreamPlayer>(platform_.clock());
}

// Also the clean-up of Init's failures, so each part may be missing. The channels are stopped
// while the stream player still exists, because stopping the music channel calls it, and the
// device pointer is dropped only after everything made from the device is gone.
void CSoundManager::Shutdown() {
  silence_.reset();
  StopAllChannels(1);
  if (primary_) primary_->Stop();
  primary_.reset();
  for (Channel& c : channels_) {
    ReleaseBuffers(c);
    c.rotation = 0;
  }
  stream_.reset();
  device_ = nullptr;
}

void CSoundManager::ReleaseBuffers(Channel& c) {
  for (auto& b : c.buffers) {
    if (b) b->Stop();
    b.reset();
  }
}

// Fills slot 0 with the sound and makes slots 1 to 3 duplicates of it, so one sound can overlap
// itself up to four times. The data is copied before duplicating, as the duplicates get no copy of
// their own here. No volume is set on the new buffers; that takes a SetChannelVolume after
// loading.
bool CSoundManager::MakeBuffers(Channel& c, uint32_t flags, const plat::WaveFormat& format, const uint8_t* data,
                                uint32_t size) {
  if (!device_) return false;
  plat::BufferDesc d;
  d.flags = flags;
  d.bytes = size;
  d.format = format;
  if (plat::AudioFailed(device_->CreateBuffer(d, c.buffers[0]))) {
    ReleaseBuffers(c);
    return false;
  }
  if (!CopyInto(*c.buffers[0], data, size)) {
    ReleaseBuffers(c);
    return false;
  }
  // A duplicate that cannot be made only means fewer overlapping plays.
  for (int i = 1; i < 4; ++i) device_->DuplicateBuffer(c.buffers[0], c.buffers[static_cast<size_t>(i)]);
  return true;
}

bool CSoundManager::LoadChannel(IReadStream* file, uint32_t size, int32_t ch, const char* name) {
  if (!Valid(ch)) return false;
  // The old sound goes first, so a file that fails to load leaves the channel empty.
  ReleaseChannel(ch);
  // Music isn't read from `file`: the stream player opens the track by its name.
  if (ch == kMusicChannel) return stream_ && stream_->OpenTrack(nullptr, name);
  if (!file) return false;
  plat::WaveFormat format;
  std::vector<uint8_t> data;
  uint32_t n = 0;
  if (!ParseWaveFile(*file, size, &format, &data, &n)) return false;
  return MakeBuffers(channels_[static_cast<size_t>(ch)], kChannelBufferFlags, format, data.data(), n);
}

bool CSoundManager::LoadOggChannel(int32_t ch, const uint8_t* data, uint32_t size) {
  COggMemoryDecoder dec;
  if (!dec.Open(data, size)) return false;
  uint64_t length = dec.GetLength64();
  // A length of 0 means the stream can't tell its size, so no buffer could be sized for it.
  if (length == 0 || length > kMaxDecodedSoundBytes) return false;
  plat::WaveFormat format = *dec.GetInfo();
  std::vector<uint8_t> pcm;
  try {
    pcm.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A stream that fails to decode is not loaded half silent.
  if (!dec.Read(pcm.data(), static_cast<uint32_t>(length))) return false;
  // Released only once decoding has succeeded, so a bad stream leaves the channel's former sound
  // in place.
  ReleaseChannel(ch);
  return CreateChannelBuffers(ch, &format, pcm.data(), static_cast<uint32_t>(length));
}

bool CSoundManager::CreateChannelBuffers(int32_t ch, const plat::WaveFormat* format, const void* data, uint32_t size) {
  if (!Valid(ch) || !format || !data) return false;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // Replaces the buffers alone; loop, wait and volume stay, unlike after ReleaseChannel.
  ReleaseBuffers(c);
  c.rotation = 0;
  return MakeBuffers(c, kMemoryChannelBufferFlags, *format, static_cast<const uint8_t*>(data), size);
}

void CSoundManager::Play(int32_t ch, uint8_t loop, uint8_t wait) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  if (ch == kMusicChannel) {
    if (stream_) stream_->Play(stream_fade_ms_, loop);
    // The fade length set by PrepareFadeIn serves one start or stop, then falls back to 0.
    stream_fade_ms_ = 0;
    return;
  }
  plat::SoundBuffer* b = nullptr;
  // Starts with the slot after the last one played and skips empty ones: after slot 3 comes 0, and
  // with slot 0 alone filled the search comes round to it again. With all four filled, a fifth
  // overlapping play takes the oldest buffer.
  for (int i = 0; i < 4 && !b; ++i) {
    c.rotation = (c.rotation + 1) % 4;
    b = c.buffers[static_cast<size_t>(c.rotation)].get();
  }
  if (b) {
    c.loop = loop;
    c.wait = wait;
    // A one-shot begins at its start even if its buffer was used before; a looping start goes on
    // from where the buffer stands.
    if (!loop) b->SetCurrentPosition(0);
    // Our device starts a buffer at once, so there is no start to wait for:
    // a poll for "playing" could miss a sound shorter than one mix period.
    if (plat::AudioFailed(b->Play(loop != 0))) b->Stop();
  }
  c.fading_out = 0;
  c.fading_in = 0;
}

void CSoundManager::StopChannel(int32_t ch, bool release) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // The recorded volume is cleared too, so a caller that wants the channel audible again has to
  // set it anew, as UpdateChannelFades does.
  c.loop = c.wait = c.volume = 0;
  if (ch == kMusicChannel) {
    if (stream_) stream_->FadeOut(stream_fade_ms_);
    stream_fade_ms_ = 0;
    return;
  }
  for (auto& b : c.buffers) {
    if (b) b->Stop();
  }
  if (c.buffers[0] && release) ReleaseChannel(ch);
}

void CSoundManager::ReleaseChannel(int32_t ch) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  c.loop = c.wait = c.volume = 0;
  if (ch == kMusicChannel) {
    if (stream_) stream_->FadeOut(0);
    return;
  }
  ReleaseBuffers(c);
  c.rotation = 0;
}

void CSoundManager::StopAllChannels(uint8_t release) {
  for (int32_t ch = 0; ch < kSoundChannels; ++ch) StopChannel(ch, release != 0);
}

void CSoundManager::PauseChannel(int32_t ch) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // Only looping sounds can be paused. Their loop flag stays 1 while the buffers are stopped, and
  // ResumeChannel goes by it.
  if (c.loop != 1) return;
  for (auto& b : c.buffers) {
    if (b) b->Stop();
  }
}

void CSoundManager::ResumeChannel(int32_t ch) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  bool any = std::any_of(c.buffers.begin(), c.buffers.end(), [](const auto& b) { return b != nullptr; });
  if (any && c.loop == 1) Play(ch, 1, 0);
}

void CSoundManager::SetChannelLooping(int32_t ch, uint8_t loop) {
  if (Valid(ch)) channels_[static_cast<size_t>(ch)].loop = loop;
}

uint8_t CSoundManager::IsChannelLooping(int32_t ch) const {
  return Valid(ch) ? channels_[static_cast<size_t>(ch)].loop : 0;
}

// Blocks the caller for 400 ms and then clears the host's flag, so that one reactivation isn't
// waited for at every volume change.
void CSoundManager::SleepAfterReactivation() {
  platform_.clock().Sleep(400);
  if (host_) host_->ClearReactivated();
}

void CSoundManager::SetChannelVolume(int32_t ch, uint8_t v) {
  if (!Valid(ch)) return;
  const EngineSettings& s = ctx_.settings;
  // The master percentage scales the table index, not the attenuation: volume 200 at 50 percent
  // looks up entry 100. Channels outside the effect, voice and music cases are neither scaled nor
  // muted.
  uint32_t index = v;
  if (ch < kVoiceChannel) index = v * s.m_effectMasterPercent / 100u;
  else if (ch == kVoiceChannel) index = v * s.m_voiceMasterPercent / 100u;
  else if (ch == kMusicChannel) index = v * s.m_musicMasterPercent / 100u;
  int32_t att = volumes_.Lookup(index);
  // The stream player gets the level before any mute is applied, since SetBgmMute tells it about
  // muting separately.
  if (ch == kMusicChannel && stream_) stream_->SetMasterAttenuation(att);
  if (options_.honour_mutes && ((ch < kVoiceChannel && effect_mute_) || (ch == kMusicChannel && music_mute_) ||
                                 (ch == kVoiceChannel && voice_mute_)))
    att = plat::kVolumeMin;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // The unscaled and unmuted volume is recorded, so sending it again after a mute or master change
  // gives the right level.
  c.volume = v;
  if (host_ && host_->IsReactivated() && !host_->IsSettingsSheetOpen() &&
      (ch == kVoiceChannel || ch == kMusicChannel))
    SleepAfterReactivation();
  c.attenuation = att;
  for (auto& b : c.buffers) {
    if (b) b->SetVolume(att);
  }
}

void CSoundManager::SetEffectMute(bool mute) {
  effect_mute_ = mute ? 1 : 0;
  // Sending each effect channel its own recorded volume makes the new mute state take effect on
  // buffers that already exist.
  for (int32_t ch = 0; ch < kVoiceChannel; ++ch) SetChannelVolume(ch, channels_[static_cast<size_t>(ch)].volume);
}

void CSoundManager::SetOutputPaused(bool paused) {
  if (device_) device_->SetPaused(paused);
}

void CSoundManager::SetBgmMute(uint8_t mute) {
  // The stream player has its own mute, and it is told only where the options honour mutes.
  if (stream_ && options_.honour_mutes) stream_->SetMute(mute);
  music_mute_ = mute;
  SetChannelVolume(kMusicChannel, channels_[kMusicChannel].volume);
}

void CSoundManager::ReapplyStreamVolume() {
  if (stream_) stream_->ReapplyVolume();
}

void CSoundManager::SetVoiceMute(uint8_t mute) {
  voice_mute_ = mute;
  SetChannelVolume(kVoiceChannel, channels_[kVoiceChannel].volume);
}

void CSoundManager::SetScriptChannelState(int32_t ch, uint8_t state) {
  if (host_) host_->SetChannelState(ch, state);
}

// Records a fade from the present volume and leaves the steps to UpdateChannelFades. A silent
// channel has nothing to fade, so its script state is set to 0 at once and the result is false.
// Music goes to the stream player unless the options have it fade like the others.
bool CSoundManager::FadeOutChannel(int32_t ch, uint32_t ms) {
  if (!Valid(ch)) return false;
  if (ch == kMusicChannel && !options_.music_fades_as_channel) {
    if (stream_) stream_->FadeOut(ms);
    return true;
  }
  if (!IsChannelPlaying(ch)) {
    SetScriptChannelState(ch, 0);
    return false;
  }
  Channel& c = channels_[static_cast<size_t>(ch)];
  c.fade_level = c.volume;
  c.fade_length = ms;
  c.fade_start = platform_.clock().Now();
  c.fading_out = 1;
  c.fading_in = 0;
  return true;
}

void CSoundManager::FadeInChannel(int32_t ch, uint8_t target, uint32_t ms) {
  if (!Valid(ch)) return;
  Channel& c = channels_[static_cast<size_t>(ch)];
  // The target is kept apart from the channel's volume, which is set to 0 below. No buffer is
  // started here.
  c.fade_level = target;
  c.fade_length = ms;
  c.fade_start = platform_.clock().Now();
  c.fading_out = 0;
  c.fading_in = 1;
  SetChannelVolume(ch, 0);
  // SetChannelVolume waits by itself only for voice and music with the settings sheet closed; this
  // covers the other cases, provided the host still reports a reactivation.
  if (host_ && host_->IsReactivated()) SleepAfterReactivation();
}

bool CSoundManager::PrepareFadeIn(int32_t ch, uint32_t ms) {
  if (!Valid(ch)) return false;
  if (ch == kMusicChannel) {
    // Nothing fades yet: the length is kept for the next Play or StopChannel of the music channel.
    stream_fade_ms_ = ms;
    return true;
  }
  if (IsChannelPlaying(ch)) return false;
  FadeInChannel(ch, channels_[static_cast<size_t>(ch)].volume, ms);
  return true;
}

// The music channel fades in the stream player (unless it fades as a
// channel): its fade state tells.
bool CSoundManager::IsFadingOut(int32_t ch) const {
  if (ch == kMusicChannel && stream_ && !options_.music_fades_as_channel)
    return stream_->FadeState() == CStreamCore::kFadeOut;
  return Valid(ch) && channels_[static_cast<size_t>(ch)].fading_out;
}

bool CSoundManager::IsFadingIn(int32_t ch) const {
  if (ch == kMusicChannel && stream_) return stream_->FadeState() == CStreamCore::kFadeIn;
  return Valid(ch) && channels_[static_cast<size_t>(ch)].fading_in;
}

// Gives the volume from the settings, not the one before the fade, so a change of settings during
// a fade holds afterwards.
uint8_t CSoundManager::RestoreVolume(int32_t ch) const {
  const EngineSettings& s = ctx_.settings;
  if (ch < kVoiceChannel || ch == kEffectTestChannel) return s.m_effectVolume;
  if (ch == kVoiceChannel) return s.m_voiceVolume;
  if (ch == kMusicChannel) return s.m_musicVolume;
  return 0;
}

// Works out each level from the time passed, so irregular calls don't change a fade's length.
// Returns true when at least one fade ended in this call.
bool CSoundManager::UpdateChannelFades(uint32_t now) {
  bool ended = false;
  for (int32_t ch = 0; ch < kSoundChannels; ++ch) {
    Channel& c = channels_[static_cast<size_t>(ch)];
    int32_t length = static_cast<int32_t>(c.fade_length);
    // The signed difference stays right when the millisecond clock wraps around, and is negative
    // if the fade began after `now` was taken.
    int32_t elapsed = static_cast<int32_t>(now - c.fade_start);
    if (c.fading_out) {
      int32_t remaining = std::max(length - elapsed, 0);
      // From level 200 over 1000 ms, 250 ms in, 750 remain and the volume is 200 x 750 / 1000 =
      // 150. A length of 0 gives silence at the first call.
      int32_t v = length > 0 ? static_cast<int32_t>(int64_t{c.fade_level} * remaining / length) : 0;
      v = std::clamp(v, 0, 255);
      SetChannelVolume(ch, static_cast<uint8_t>(v));
      // Rounding down can end a fade early: from level 10 over 1000 ms, the volume is already 0
      // after 901 ms.
      if (v == 0) {
        c.fading_out = 0;
        StopChannel(ch, false);
        // Has to follow StopChannel, which clears the recorded volume; otherwise the channel's
        // next sound would start silent.
        SetChannelVolume(ch, RestoreVolume(ch));
        SetScriptChannelState(ch, 0);
        ended = true;
      }
    } else if (c.fading_in) {
      elapsed = std::max(elapsed, 0);
      // A fade-in of no length reaches its level at once.
      int32_t v = length > 0 ? static_cast<int32_t>(int64_t{c.fade_level} * elapsed / length) : c.fade_level;
      v = std::clamp(v, 0, 255);
      SetChannelVolume(ch, static_cast<uint8_t>(v));
      if (v >= c.fade_level) {
        c.fading_in = 0;
        SetChannelVolume(ch, RestoreVolume(ch));
        ended = true;
      }
    }
  }
  return ended;
}

bool CSoundManager::IsChannelPlaying(int32_t ch) {
  if (!Valid(ch)) return false;
  if (ch == kMusicChannel) return stream_ && stream_->IsPlaying();
  // Looks at the buffer started last; an earlier overlapping play that still sounds doesn't count.
  plat::SoundBuffer* b = CurrentBuffer(ch);
  return b && (b->GetStatus() & plat::kStatusPlaying);
}

// Asks for a call every time while something can change by itself: a running fade, a stream that
// may stop, or a sound that plays without looping. A looping sound needs no watching.
uint32_t CSoundManager::IdleDue() {
  for (int32_t ch = 0; ch < kSoundChannels; ++ch) {
    const Channel& c = channels_[static_cast<size_t>(ch)];
    if (c.fading_out || c.fading_in) return kIdleEveryCall;
    if (ch == kMusicChannel) {
      if (stream_ && stream_->MayStopByItself()) return kIdleEveryCall;
      continue;
    }
    plat::SoundBuffer* b = CurrentBuffer(ch);
    const uint32_t status = b ? b->GetStatus() : 0;
    if ((status & plat::kStatusPlaying) && !(status & plat::kStatusLooping)) return kIdleEveryCall;
  }
  return kIdleNothingDue;
}

bool CSoundManager::IsAnyChannelPlaying() {
  for (int32_t ch = 0; ch < kSoundChannels; ++ch) {
    if (IsChannelPlaying(ch)) return true;
  }
  return false;
}

bool CSoundManager::IsWaitSoundPlaying() {
  for (int32_t ch = 0; ch < kSoundChannels; ++ch) {
    if (ch == kMusicChannel || ch == kEffectTestChannel) continue;
    if (!IsChannelPlaying(ch)) continue;
    // A voice holds the waiting caller up in any case, other sounds only if they were played with
    // `wait`.
    if (ch == kVoiceChannel || channels_[static_cast<size_t>(ch)].wait) return true;
  }
  return false;
}

uint32_t CSoundManager::GetChannelPositionMs(int32_t ch) {
  if (!Valid(ch)) return 0;
  if (ch == kMusicChannel) return stream_ ? stream_->GetPositionMs() : 0;
  plat::SoundBuffer* b = CurrentBuffer(ch);
  if (!b) return 0;
  plat::WaveFormat f;
  uint32_t play = 0;
  b->GetFormat(&f);
  b->GetCurrentPosition(&play, nullptr);
  if (f.bytes_per_second == 0) return 0;
  // At 88200 bytes a second, byte 22050 is 22050 x 1000 / 88200 = 250 ms. A 32-bit product would
  // overflow a little past 4 MB.
  return static_cast<uint32_t>(uint64_t{play} * 1000 / f.bytes_per_second);
}

bool CSoundManager::OpenStreamFiles(StreamPartFile& intro, StreamPartFile& loop) {
  // The loop part is required, while an intro without a name is simply skipped. If the loop then
  // fails to open, an intro opened before it stays in the caller's structure.
  if (loop.name.empty() || !host_) return false;
  for (StreamPartFile* part : {&intro, &loop}) {
    if (part->name.empty()) continue;
    part->file = host_->OpenBgmStreamFile(part->name);
    if (!part->file) return false;
    part->start = 0;
    part->end = part->file->Size();
  }
  return true;
}

int32_t CSoundManager::ChannelAttenuation(int32_t ch) const {
  return Valid(ch) ? channels_[static_cast<size_t>(ch)].attenuation : plat::kVolumeMin;
}

uint8_t CSoundManager::ChannelVolume(int32_t ch) const { return Valid(ch) ? channels_[static_cast<size_t>(ch)].volume : 0; }

int CSoundManager::ChannelBufferCount(int32_t ch) const {
  if (!Valid(ch)) return 0;
  const Channel& c = channels_[static_cast<size_t>(ch)];
  return static_cast<int>(std::count_if(c.buffers.begin(), c.buffers.end(), [](const auto& b) { return b != nullptr; }));
}

// The rotation names the slot Play used last, or slot 0 after loading. The pointer is only lent
// and ends with the next ReleaseBuffers; it is null for an empty slot.
plat::SoundBuffer* CSoundManager::CurrentBuffer(int32_t ch) const {
  if (!Valid(ch)) return nullptr;
  const Channel& c = channels_[static_cast<size_t>(ch)];
  return c.buffers[static_cast<size_t>(c.rotation)].get();
}

}  // namespace engine
