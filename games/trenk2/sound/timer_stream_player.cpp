#include "games/trenk2/sound/timer_stream_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"

namespace trenk2 {

namespace {

struct BusyRelease {
  std::atomic<uint32_t>& word;
  ~BusyRelease() { word.exchange(0, std::memory_order_acq_rel); }
};

}  // namespace

CTimerStreamPlayer::CTimerStreamPlayer(plat::Clock& clock, plat::MessageQueue& queue,
                                       const plat::CodecRegistry& codecs)
    : vantis::CTimerStreamPlayer(clock, queue), codecs_(codecs) {}

// The base's destructor would release with its own stop only.
CTimerStreamPlayer::~CTimerStreamPlayer() { Release(); }

bool CTimerStreamPlayer::Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
                               engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) {
  const bool started =
      vantis::CTimerStreamPlayer::Start(device, rate, channels, bits, opener, sticky_focus, buffer_seconds);
  rate_mode_ = rate == 44100 ? 1 : 0;
  conversion_.clear();
  conversion_.shrink_to_fit();
  try {
    conversion_.assign(rate_mode_ ? kConversionBytesMode1 : kConversionBytesMode0, 0);
  } catch (const std::bad_alloc&) {
  }
  // Its room is what counts: every conversion appends from empty.
  conversion_.clear();
  return started;
}

bool CTimerStreamPlayer::FormatAccepted(const plat::WaveFormat& f) const {
  if (f.tag == plat::kWaveTagPcm) return vantis::CTimerStreamPlayer::FormatAccepted(f);
  return (f.channels == 1 || f.channels == 2) && f.rate > 0 && f.rate <= kMaxAdpcmRate &&
         f.block_align >= 4u * f.channels && plat::ImaSamplesPerBlock(f.block_align, f.channels) > 0;
}

uint32_t CTimerStreamPlayer::RingSize(const vantis::StreamHeader& h) const {
  const bool adpcm = h.format.tag != plat::kWaveTagPcm;
  const uint64_t frame = adpcm ? 2u * h.format.channels : h.format.block_align;
  if (frame == 0) return 0;
  const uint64_t per_rate = rate_mode_ ? kRingBytesPerRate : kRingBytesPerRateMode0;
  uint64_t ring = std::min<uint64_t>(h.data_length, uint64_t{h.format.rate} * per_rate);
  // A clip shorter than a few ticks would be heard again before a refill
  // could silence it. ADPCM's data is some four times shorter than its
  // PCM, so its ring gets the floor whatever the clip's length: a ring
  // under a second could not be refilled in time by half rings.
  const uint64_t minimum = uint64_t{h.format.rate} * frame * kMinimumRingSeconds;
  if (adpcm ? ring < minimum : h.data_length < minimum) ring = minimum;
  ring -= ring % frame;
  return ring > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(ring);
}

bool CTimerStreamPlayer::RefillDue(uint32_t free_span) const {
  return rate_mode_ == 1 || free_span >= ring_size_ / 2;
}

bool CTimerStreamPlayer::LoadStream(std::unique_ptr<engine::IEntryStream> file) {
  Release();
  if (!file || !device_) return false;
  vantis::StreamHeader h;
  if (!ParseStreamHeader(*file, h)) return false;
  if (h.format.tag == plat::kWaveTagPcm) return vantis::CTimerStreamPlayer::LoadStream(std::move(file));

  const plat::WaveFormat pcm = plat::WaveFormat::Pcm(h.format.channels, h.format.rate, 16);
  const uint32_t ring = RingSize(h);
  // The staging block takes the ADPCM of one ring (some four times fewer
  // bytes than the ring); the conversion buffer must take a whole ring of
  // PCM, which a rate above 88200 Hz (mode 0) or 96000 Hz (mode 1) makes
  // larger than its fixed size.
  if (!MakeRingAndStaging(ring, pcm, [&] {
        if (conversion_.capacity() < ring) conversion_.reserve(ring);
      }))
    return false;
  header_ = h;
  ring_size_ = ring;
  bits_ = 16;
  short_clip_ = false;
  bytes_left_ = h.data_length;
  adpcm_ = true;
  adpcm_format_ = h.format;
  pcm_format_ = pcm;
  file_ = std::move(file);
  return true;
}

uint32_t CTimerStreamPlayer::ConvertMusic(uint32_t want, bool looping, bool* ended) {
  *ended = false;
  conversion_.clear();
  bool restarted = false;
  while (conversion_.size() < want) {
    const uint32_t room = want - static_cast<uint32_t>(conversion_.size());
    if (bytes_left_ == 0) {
      if (!looping) {
        *ended = true;
        break;
      }
      // A pass that gave nothing would seek for ever.
      if (restarted) break;
      read_pos_ = header_.data_start;
      bytes_left_ = header_.data_length;
      restarted = true;
    }
    const uint32_t source = codec_->SourceSize(room);
    // Less room than one block's PCM: the rest waits for the next refill.
    if (source == 0) break;
    const uint32_t got = ReadStreamData(staging_.data(), std::min<uint32_t>(source, static_cast<uint32_t>(staging_.size())));
    if (got == 0) {
      bytes_left_ = 0;
      continue;
    }
    const size_t before = conversion_.size();
    // Only whole blocks are read, so the codec takes all of them.
    codec_->Convert(staging_.data(), got, true, conversion_);
    if (conversion_.size() > before) restarted = false;
  }
  return static_cast<uint32_t>(std::min<size_t>(conversion_.size(), want));
}

void CTimerStreamPlayer::CopyConverted(const plat::LockedRegions& r, uint32_t n, bool silence_rest) {
  const uint32_t first = std::min(n, r.first_bytes);
  if (first) std::memcpy(r.first, conversion_.data(), first);
  if (silence_rest) FillSilence(r.first + first, r.first_bytes - first);
  if (!r.second) return;
  const uint32_t second = std::min(n - first, r.second_bytes);
  if (second) std::memcpy(r.second, conversion_.data() + first, second);
  if (silence_rest) FillSilence(r.second + second, r.second_bytes - second);
}

void CTimerStreamPlayer::Play(uint32_t fade_ms, uint8_t loop) {
  if (!adpcm_) {
    vantis::CTimerStreamPlayer::Play(fade_ms, loop);
    return;
  }
  plat::SoundBuffer* b = ring();
  if (!b || !file_ || (b->GetStatus() & plat::kStatusPlaying)) return;
  if ((b->GetStatus() & plat::kStatusBufferLost) && plat::AudioFailed(b->Restore())) return;
  if (timer_active_) StopAdpcmTimer();
  last_error_ = plat::kAudioOk;
  codec_ = codecs_.Open(adpcm_format_, pcm_format_);
  if (!codec_) {
    last_error_ = plat::kAudioBadFormat;
    return;
  }
  loop_ = loop;
  ring_source_ = codec_->SourceSize(ring_size_);
  read_pos_ = header_.data_start;
  bytes_left_ = header_.data_length;
  bool ended = false;
  const uint32_t n = ConvertMusic(ring_size_, loop != 0, &ended);
  plat::LockedRegions r;
  if (plat::AudioFailed(b->Lock(0, 0, r, plat::kLockEntireBuffer))) {
    codec_.reset();
    return;
  }
  CopyConverted(r, n, true);
  b->Unlock(r);
  played_.store(0, std::memory_order_release);
  wrap_base_.store(0, std::memory_order_release);
  last_cursor_ = 0;
  // Music that ended in the first fill is followed by a ring of silence.
  end_reached_ = ended ? 1 : 0;
  drain_count_ = ended ? n : 0;
  pcm_ahead_ = ended ? ring_size_ : n;
  write_offset_ = ended ? 0 : n % ring_size_;
  b->SetCurrentPosition(0);
  b->Play(true);
  stop_request_.store(0, std::memory_order_release);
  adpcm_busy_.store(0, std::memory_order_release);
  timer_active_ = !hooks.refuse_timer && timer_.Start(hooks.period_ms, &RefillTick, this);
  if (timer_active_) {
    ++timers_started_;
  } else {
    Stop();
  }
}

void CTimerStreamPlayer::OnRefillTimer() {
  if (adpcm_) {
    OnAdpcmRefillTimer();
  } else {
    refill_read_from_ = read_pos_;
    vantis::CTimerStreamPlayer::OnRefillTimer();
  }
}

uint32_t CTimerStreamPlayer::DrainCount(uint32_t play) const {
  const uint32_t ahead = vantis::CTimerStreamPlayer::DrainCount(play);
  if (short_clip_) return ahead;
  // Music that does not loop is read once, straight on.
  const uint64_t written = read_pos_ >= refill_read_from_ ? read_pos_ - refill_read_from_ : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{ahead} + written, ring_size_));
}

void CTimerStreamPlayer::OnAdpcmRefillTimer() {
  if (adpcm_busy_.exchange(1, std::memory_order_acq_rel) == 1) return;
  BusyRelease release{adpcm_busy_};
  plat::SoundBuffer* b = ring();
  const uint32_t ring = ring_size_;
  if (!b || ring == 0 || !codec_) return;
  if (refill_hold_ms) clock_.Sleep(refill_hold_ms);

  bool restart = false;
  if (b->GetStatus() & plat::kStatusBufferLost) {
    if (plat::AudioFailed(b->Restore())) return;
    // The ring's content is gone: all of it is written again from here.
    // The count goes on as if the cursor had come round to 0.
    played_.fetch_add((ring - last_cursor_) % ring, std::memory_order_acq_rel);
    write_offset_ = 0;
    last_cursor_ = 0;
    pcm_ahead_ = 0;
    restart = true;
  }

  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  const uint32_t moved = play >= last_cursor_ ? play - last_cursor_ : ring - last_cursor_ + play;
  last_cursor_ = play;
  played_.fetch_add(moved, std::memory_order_acq_rel);
  pcm_ahead_ -= std::min(moved, pcm_ahead_);

  if (end_reached_) {
    drain_count_ -= std::min(moved, drain_count_);
    if (drain_count_ == 0 && !stop_request_.load(std::memory_order_acquire)) {
      stop_request_.store(1, std::memory_order_release);
      queue_.Post(plat::Message{plat::MsgKind::kPrivate, engine::kMsgStreamStopped});
    }
  }
  if (!restart && pcm_ahead_ >= ring / 2) return;

  const uint32_t frame = 2u * pcm_format_.channels;
  const uint32_t count = restart ? ring : ring / 2 / frame * frame;
  plat::LockedRegions r;
  if (plat::AudioFailed(b->Lock(write_offset_, count, r, restart ? plat::kLockEntireBuffer : 0))) return;
  const uint32_t total = r.first_bytes + r.second_bytes;
  uint32_t copied = total;
  if (end_reached_ || stop_request_.load(std::memory_order_acquire)) {
    FillSilence(r.first, r.first_bytes);
    if (r.second) FillSilence(r.second, r.second_bytes);
  } else {
    bool ended = false;
    const uint32_t n = ConvertMusic(total, loop_ != 0, &ended);
    CopyConverted(r, n, ended);
    if (ended) {
      end_reached_ = 1;
      drain_count_ = pcm_ahead_ + n;
    } else {
      copied = n;
    }
  }
  b->Unlock(r);
  pcm_ahead_ += copied;
  write_offset_ = (write_offset_ + copied) % ring;
  adpcm_refills_.fetch_add(1, std::memory_order_acq_rel);
  if (restart) b->Play(true);
}

void CTimerStreamPlayer::StopAdpcmTimer() {
  stop_request_.store(1, std::memory_order_release);
  if (!timer_active_) return;
  timer_.Kill();
  // The word stays taken: a tick that still comes does nothing until the next Play.
  while (adpcm_busy_.exchange(1, std::memory_order_acq_rel) == 1) clock_.Sleep(kAdpcmStopStepMs);
  timer_active_ = false;
}

void CTimerStreamPlayer::Stop() {
  if (!adpcm_) {
    vantis::CTimerStreamPlayer::Stop();
    return;
  }
  if (buffers_[0] && file_) StopAdpcmTimer();
  codec_.reset();
  for (auto& b : buffers_) {
    if (b) b->Stop();
  }
}

void CTimerStreamPlayer::Release() {
  if (adpcm_) {
    StopAdpcmTimer();
    codec_.reset();
    adpcm_ = false;
    adpcm_format_ = plat::WaveFormat{};
  }
  vantis::CTimerStreamPlayer::Release();
}

uint32_t CTimerStreamPlayer::GetPositionMs() {
  plat::SoundBuffer* b = ring();
  plat::WaveFormat f;
  if (!b || ring_size_ == 0 || plat::AudioFailed(b->GetFormat(&f)) || f.bytes_per_second == 0) return 0;
  // Both ticks keep the count at the cursor they saw modulo the ring.
  uint64_t played = played_.load(std::memory_order_acquire);
  uint32_t play = 0;
  if ((b->GetStatus() & plat::kStatusPlaying) && !plat::AudioFailed(b->GetCurrentPosition(&play, nullptr)))
    played += (uint64_t{play} + ring_size_ - played % ring_size_) % ring_size_;
  return static_cast<uint32_t>(played * 1000 / f.bytes_per_second);
}

void CTimerStreamPlayer::SetMute(uint8_t mute) {
  mute_ = mute;
  if (attenuation_set_) {
    SetMasterAttenuation(attenuation_);
    return;
  }
  for (auto& b : buffers_) {
    if (b) b->SetVolume(mute_ ? plat::kVolumeMin : 0);
  }
}

void CTimerStreamPlayer::SetMasterAttenuation(int32_t attenuation) {
  attenuation_ = attenuation;
  attenuation_set_ = true;
  const int32_t v = mute_ ? plat::kVolumeMin : attenuation;
  for (auto& b : buffers_) {
    if (b) b->SetVolume(v);
  }
}

}  // namespace trenk2
