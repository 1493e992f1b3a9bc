#include "platform/audio_device.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace plat {

namespace {

constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;
constexpr int32_t kUnity = 65536;

bool UsablePcm(const WaveFormat& f) {
  return f.IsPcm() && (f.bits == 8 || f.bits == 16) && (f.channels == 1 || f.channels == 2) &&
         f.rate >= kMinRate && f.rate <= kMaxRate && f.block_align == f.channels * f.bits / 8;
}

inline int32_t Sample(const uint8_t* p, uint16_t bits) {
  if (bits == 8) return (static_cast<int32_t>(p[0]) - 128) << 8;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

inline int32_t Scale(int32_t s, int32_t g) { return g == kUnity ? s : (s * g) >> 16; }
inline int32_t Half(int32_t v) { return v >> 1; }
// The converted mix works in floats of 16-bit scale, the gain as a factor.
inline float Scale(int32_t s, float g) { return static_cast<float>(s) * g; }
inline float Scale(float s, float g) { return s * g; }
inline float Half(float v) { return v * 0.5f; }
// To the nearest integer, halves away from zero.
inline int32_t Round(float v) { return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f); }

// Adds `n` frames of `in_ch` channels (as read by `read`) to `acc` of
// `out_ch` channels with the gains of the two sides.
template <typename Read, typename T, typename G>
void AddFrames(Read read, size_t n, uint16_t in_ch, T* acc, uint16_t out_ch, G gl, G gr) {
  if (out_ch == 2) {
    if (in_ch == 2) {
      for (size_t i = 0; i < n; ++i) {
        acc[2 * i] += Scale(read(2 * i), gl);
        acc[2 * i + 1] += Scale(read(2 * i + 1), gr);
      }
    } else {
      for (size_t i = 0; i < n; ++i) {
        const auto s = read(i);
        acc[2 * i] += Scale(s, gl);
        acc[2 * i + 1] += Scale(s, gr);
      }
    }
  } else {
    if (in_ch == 2) {
      for (size_t i = 0; i < n; ++i) acc[i] += Half(Scale(read(2 * i), gl) + Scale(read(2 * i + 1), gr));
    } else {
      for (size_t i = 0; i < n; ++i) acc[i] += Scale(read(i), gl);
    }
  }
}

// Adds `n` frames of a buffer's data at `src` (8 or 16 bits).
template <typename T, typename G>
void AddSamples(const uint8_t* src, uint16_t bits, size_t n, uint16_t in_ch, T* acc, uint16_t out_ch, G gl, G gr) {
  if (bits == 16) {
    AddFrames([src](size_t i) { return Sample(src + 2 * i, 16); }, n, in_ch, acc, out_ch, gl, gr);
  } else {
    AddFrames([src](size_t i) { return Sample(src + i, 8); }, n, in_ch, acc, out_ch, gl, gr);
  }
}

}  // namespace

int32_t GainQ16(int32_t v) {
  if (v <= kVolumeMin) return 0;
  if (v >= 0) return kUnity;
  return static_cast<int32_t>(std::lround(kUnity * std::pow(10.0, v / 2000.0)));
}

// A buffer converting on its own: what libsoxr gave beyond the frames asked
// for waits in `out`.
struct SoundBuffer::Resampler {
  soxr_t soxr = nullptr;
  uint32_t in_rate = 0;
  uint32_t out_rate = 0;
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  size_t out_pos = 0;  // frames of `out` already mixed
  bool flushing = false;

  ~Resampler() {
    if (soxr) soxr_delete(soxr);
  }
  bool Open(uint32_t from, uint32_t to, uint16_t channels) {
    soxr_error_t err = nullptr;
    // Undithered, so that every run gives the same samples.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t rt = soxr_runtime_spec(1);
    soxr = soxr_create(from, to, channels, &err, &io, &q, &rt);
    in_rate = from;
    out_rate = to;
    return soxr && !err;
  }
};

namespace {

// Input frames fed to a converter of one buffer at a time.
constexpr size_t kResampleChunk = 512;
// Silence after the head of a buffer that goes on in a shared converter, so
// that the head's converter gives out its filter's whole response.
constexpr size_t kHeadTail = 1024;

soxr_quality_spec_t Quality() { return soxr_quality_spec(SOXR_HQ, 0); }
soxr_io_spec_t FloatIo() { return soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I); }

// Output frames per input frame as p / q in lowest terms.
void Ratio(uint32_t in_rate, uint32_t out_rate, uint64_t* p, uint64_t* q) {
  const uint32_t g = std::gcd(in_rate, out_rate);
  *p = out_rate / g;
  *q = in_rate / g;
}

// A shared converter starts at output frames of one phase (frame mod p), so
// that a buffer joining it at a later frame of that phase starts at a whole
// input frame; ratios with more phases than this convert each buffer alone.
constexpr uint64_t kMaxPhases = 4;

}  // namespace

// The buffers of one rate joined to it, mixed at that rate in floats and
// brought to the output rate by one libsoxr converter; what it gave beyond
// the frames asked for waits in `out`. The converter keeps the timing of its
// input: its output frame j (counted from `origin`, an output frame of the
// device) is input time j x q / p.
struct AudioDevice::RateMix {
  soxr_t soxr = nullptr;
  uint32_t in_rate = 0;
  uint32_t out_rate = 0;
  uint16_t channels = 0;
  uint64_t p = 1, q = 1;
  uint64_t origin = 0;
  std::vector<float> in;
  std::vector<float> produced;  // one call's output
  std::vector<float> out;
  size_t out_pos = 0;  // frames of `out` already mixed
  uint64_t fed = 0;    // input frames given to the converter
  uint64_t mixed = 0;  // output frames mixed
  struct Feeder {
    SoundBuffer* buffer;
    float left, right;
  };
  std::vector<Feeder> feeding;

  ~RateMix() {
    if (soxr) soxr_delete(soxr);
  }
  bool Open(uint32_t from, uint32_t to, uint16_t ch, uint64_t at) {
    soxr_error_t err = nullptr;
    soxr_io_spec_t io = FloatIo();
    soxr_quality_spec_t qs = Quality();
    soxr_runtime_spec_t rt = soxr_runtime_spec(1);
    soxr = soxr_create(from, to, ch, &err, &io, &qs, &rt);
    in_rate = from;
    out_rate = to;
    channels = ch;
    Ratio(from, to, &p, &q);
    origin = at;
    return soxr && !err;
  }
  // The output frame at which input frame `k` has come out.
  uint64_t OutputFrameOf(uint64_t k) const { return (k * p + q - 1) / q; }
};

// ---------------------------------------------------------------------------
// Buffers.

SoundBuffer::SoundBuffer(AudioDevice& device, uint32_t flags, uint32_t bytes, const WaveFormat& format,
                         std::shared_ptr<std::vector<uint8_t>> data)
    : device_(device), flags_(flags), size_(bytes), format_(format), data_(std::move(data)) {}

SoundBuffer::~SoundBuffer() {
  if (!is_primary()) device_.Unregister(this);
}

int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, LockedRegions& out, uint32_t flags) {
  out = LockedRegions{};
  if (is_primary()) return kAudioNotAllowed;
  std::lock_guard<std::mutex> l(device_.mu_);
  if (lost_) return kAudioBufferLost;
  if (flags & kLockEntireBuffer) {
    offset = 0;
    bytes = size_;
  } else if (flags & kLockFromWriteCursor) {
    offset = pos_;
  }
  if (offset >= size_ || bytes == 0 || bytes > size_) return kAudioInvalidParam;
  uint8_t* base = data_->data();
  uint32_t first = std::min(bytes, size_ - offset);
  out.first = base + offset;
  out.first_bytes = first;
  if (bytes > first) {
    out.second = base;
    out.second_bytes = bytes - first;
  }
  return kAudioOk;
}

int32_t SoundBuffer::Unlock(const LockedRegions& regions) { return kAudioOk; }

int32_t SoundBuffer::Play(bool looping) {
  if (is_primary()) return kAudioOk;
  std::lock_guard<std::mutex> l(device_.mu_);
  if (lost_) return kAudioBufferLost;
  looping_ = looping;
  playing_ = true;
  return kAudioOk;
}

int32_t SoundBuffer::Stop() {
  if (is_primary()) return kAudioOk;
  std::lock_guard<std::mutex> l(device_.mu_);
  playing_ = false;
  resampler_.reset();
  AudioDevice::Unjoin(*this);
  return kAudioOk;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t offset) {
  if (is_primary()) return kAudioNotAllowed;
  std::lock_guard<std::mutex> l(device_.mu_);
  if (offset >= size_) return kAudioInvalidParam;
  pos_ = offset - offset % format_.block_align;
  resampler_.reset();
  AudioDevice::Unjoin(*this);
  return kAudioOk;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  if (is_primary()) return kAudioNotAllowed;
  std::lock_guard<std::mutex> l(device_.mu_);
  if (play) *play = pos_;
  if (write) {
    // The write cursor runs 10 ms ahead of a playing buffer's play cursor.
    uint32_t lead = playing_ ? format_.block_align * std::max<uint32_t>(1, format_.rate / 100) : 0;
    *write = size_ ? static_cast<uint32_t>((static_cast<uint64_t>(pos_) + lead) % size_) : 0;
  }
  return kAudioOk;
}

uint32_t SoundBuffer::GetStatus() {
  if (is_primary()) return kStatusPlaying | kStatusLooping;
  std::lock_guard<std::mutex> l(device_.mu_);
  return (playing_ ? kStatusPlaying : 0) | (playing_ && looping_ ? kStatusLooping : 0) |
         (lost_ ? kStatusBufferLost : 0);
}

int32_t SoundBuffer::Restore() {
  if (is_primary()) return kAudioOk;
  std::lock_guard<std::mutex> l(device_.mu_);
  if (!lost_) return kAudioOk;
  if (device_.faults.restore_fails) return kAudioBufferLost;
  lost_ = false;
  return kAudioOk;
}

int32_t SoundBuffer::SetVolume(int32_t v) {
  if (v < kVolumeMin || v > kVolumeMax) return kAudioInvalidParam;
  std::lock_guard<std::mutex> l(device_.mu_);
  volume_ = v;
  return kAudioOk;
}

int32_t SoundBuffer::GetVolume(int32_t* out) {
  std::lock_guard<std::mutex> l(device_.mu_);
  if (out) *out = volume_;
  return kAudioOk;
}

int32_t SoundBuffer::SetPan(int32_t v) {
  if (v < -10000 || v > 10000) return kAudioInvalidParam;
  std::lock_guard<std::mutex> l(device_.mu_);
  pan_ = v;
  return kAudioOk;
}

int32_t SoundBuffer::SetFrequency(uint32_t hz) {
  if (hz != 0 && (hz < kMinRate || hz > kMaxRate)) return kAudioInvalidParam;
  std::lock_guard<std::mutex> l(device_.mu_);
  frequency_ = hz;
  return kAudioOk;
}

int32_t SoundBuffer::SetFormat(const WaveFormat& format) {
  if (!is_primary()) return kAudioNotAllowed;
  return device_.ApplyOutputFormat(format);
}

int32_t SoundBuffer::GetFormat(WaveFormat* out) {
  if (!out) return kAudioInvalidParam;
  if (is_primary()) {
    *out = WaveFormat::Pcm(device_.OutputChannels(), device_.OutputRate(), 16);
  } else {
    *out = format_;
  }
  return kAudioOk;
}

int32_t SoundBuffer::SetNotificationPositions(const std::vector<PositionNotify>& notes) {
  if (is_primary() || !(flags_ & kBufCtrlPositionNotify)) return kAudioNotAllowed;
  for (const PositionNotify& n : notes) {
    if (!n.event || (n.offset != kNotifyAtStop && n.offset >= size_)) return kAudioInvalidParam;
  }
  std::lock_guard<std::mutex> l(device_.mu_);
  if (playing_) return kAudioNotAllowed;
  notes_ = notes;
  return kAudioOk;
}

// ---------------------------------------------------------------------------
// Device.

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
  std::vector<AudioSource*> sources;
  {
    std::lock_guard<std::mutex> l(mu_);
    sources.swap(sources_);
  }
  for (AudioSource* s : sources) s->Detached(this);
}

int32_t AudioDevice::SetCooperativeLevel(uint32_t level) {
  return faults.refuse_cooperative ? kAudioNotAllowed : kAudioOk;
}

int32_t AudioDevice::CreateBuffer(const BufferDesc& desc, std::shared_ptr<SoundBuffer>& out) {
  out.reset();
  if (desc.flags & kBufPrimary) {
    if (faults.refuse_primary) return kAudioFailed;
    if (desc.bytes != 0) return kAudioInvalidParam;
    out.reset(new SoundBuffer(*this, desc.flags, 0, WaveFormat::Pcm(OutputChannels(), OutputRate(), 16), nullptr));
    return kAudioOk;
  }
  if (!UsablePcm(desc.format)) return kAudioBadFormat;
  if (desc.bytes < 4 || desc.bytes > kMaxBufferBytes) return kAudioInvalidParam;
  auto data = std::make_shared<std::vector<uint8_t>>();
  try {
    data->assign(desc.bytes, desc.format.bits == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return kAudioOutOfMemory;
  }
  std::shared_ptr<SoundBuffer> b(new SoundBuffer(*this, desc.flags, desc.bytes, desc.format, std::move(data)));
  std::lock_guard<std::mutex> l(mu_);
  buffers_.push_back(b.get());
  out = std::move(b);
  return kAudioOk;
}

int32_t AudioDevice::DuplicateBuffer(const std::shared_ptr<SoundBuffer>& source, std::shared_ptr<SoundBuffer>& out) {
  out.reset();
  if (!source || source->is_primary() || &source->device_ != this) return kAudioInvalidParam;
  std::shared_ptr<SoundBuffer> b(new SoundBuffer(*this, source->flags_, source->size_, source->format_, source->data_));
  std::lock_guard<std::mutex> l(mu_);
  b->volume_ = source->volume_;
  b->pan_ = source->pan_;
  b->frequency_ = source->frequency_;
  buffers_.push_back(b.get());
  out = std::move(b);
  return kAudioOk;
}

void AudioDevice::LoseBuffer(SoundBuffer& b) {
  if (b.is_primary()) return;
  std::lock_guard<std::mutex> l(mu_);
  b.playing_ = false;
  b.pos_ = 0;
  b.resampler_.reset();
  Unjoin(b);
  b.lost_ = true;
}

void AudioDevice::Unregister(SoundBuffer* b) {
  std::lock_guard<std::mutex> l(mu_);
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), b), buffers_.end());
}

void AudioDevice::AddSource(AudioSource* source) {
  std::lock_guard<std::mutex> l(mu_);
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioDevice::RemoveSource(AudioSource* source) {
  std::lock_guard<std::mutex> l(mu_);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

int32_t AudioDevice::ApplyOutputFormat(const WaveFormat& f) {
  if (!UsablePcm(f)) return kAudioBadFormat;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (f.rate == OutputRate() && f.channels == OutputChannels()) return kAudioOk;
    rate_.store(f.rate, std::memory_order_release);
    channels_.store(f.channels, std::memory_order_release);
    rate_mixes_.clear();
    rendered_ = 0;
    for (SoundBuffer* b : buffers_) {
      b->resampler_.reset();
      Unjoin(*b);
    }
  }
  OnOutputFormat(f.rate, f.channels);
  return kAudioOk;
}

void AudioDevice::Render(int16_t* out, size_t frames, std::vector<ClockEvent*>* fired) {
  std::lock_guard<std::mutex> l(mu_);
  const uint16_t och = OutputChannels();
  if (paused_.load(std::memory_order_acquire)) {
    std::fill(out, out + frames * och, int16_t{0});
    return;
  }
  acc_.assign(frames * och, 0);
  bool converted = false;
  for (SoundBuffer* b : buffers_) {
    if (!b->playing_) continue;
    if (PlayRate(*b) == OutputRate()) {
      b->resampler_.reset();
      Unjoin(*b);
      MixSameRate(*b, acc_.data(), frames, fired);
    } else {
      converted = true;
    }
  }
  if (converted || !rate_mixes_.empty()) MixConverted(acc_.data(), frames, fired);
  for (AudioSource* s : sources_) s->MixInto(acc_.data(), frames, OutputRate(), och);
  for (size_t i = 0; i < acc_.size(); ++i) {
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc_[i], -32768, 32767));
  }
  rendered_ += frames;
}

uint32_t AudioDevice::PlayRate(const SoundBuffer& b) const { return b.frequency_ ? b.frequency_ : b.format_.rate; }

void AudioDevice::Gains(const SoundBuffer& b, int32_t* gl, int32_t* gr) const {
  *gl = *gr = 0;
  bool heard = active() || (b.flags_ & (kBufStickyFocus | kBufGlobalFocus));
  if (!heard) return;
  int32_t wave = buffer_gain_.load(std::memory_order_acquire);
  *gl = GainQ16(std::max(kVolumeMin, b.volume_ - std::max(b.pan_, 0)));
  *gr = GainQ16(std::max(kVolumeMin, b.volume_ + std::min(b.pan_, 0)));
  if (wave != kUnity) {
    *gl = static_cast<int32_t>(static_cast<int64_t>(*gl) * wave >> 16);
    *gr = static_cast<int32_t>(static_cast<int64_t>(*gr) * wave >> 16);
  }
}

void AudioDevice::Advance(SoundBuffer& b, uint32_t from, uint32_t to, std::vector<ClockEvent*>* fired) {
  for (const PositionNotify& n : b.notes_) {
    if (n.offset != kNotifyAtStop && n.offset >= from && n.offset < to) {
      n.event->Set();
      if (fired) fired->push_back(n.event);
    }
  }
  b.pos_ = to;
}

void AudioDevice::Unjoin(SoundBuffer& b) {
  b.joined_ = false;
  b.draining_ = false;
  b.ends_with_head_ = false;
  b.head_.clear();
  b.head_pos_ = 0;
}

void AudioDevice::Finish(SoundBuffer& b, std::vector<ClockEvent*>* fired) {
  b.playing_ = false;
  b.pos_ = 0;
  b.resampler_.reset();
  Unjoin(b);
  for (const PositionNotify& n : b.notes_) {
    if (n.offset == kNotifyAtStop) {
      n.event->Set();
      if (fired) fired->push_back(n.event);
    }
  }
}

void AudioDevice::MixSameRate(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired) {
  int32_t gl = 0, gr = 0;
  Gains(b, &gl, &gr);
  const uint32_t fb = b.format_.block_align;
  const uint32_t end = b.size_ / fb * fb;
  const uint16_t och = OutputChannels();
  size_t done = 0;
  while (done < frames && b.playing_) {
    if (b.pos_ >= end) {
      if (b.looping_ && end > 0) {
        b.pos_ = 0;
      } else {
        Finish(b, fired);
        break;
      }
    }
    size_t n = std::min<size_t>((end - b.pos_) / fb, frames - done);
    if (gl || gr) {
      AddSamples(b.data_->data() + b.pos_, b.format_.bits, n, b.format_.channels, acc + done * och, och, gl, gr);
    }
    Advance(b, b.pos_, b.pos_ + static_cast<uint32_t>(n) * fb, fired);
    done += n;
    // The end is handled with the last frame, so the status is right at once.
    if (b.pos_ >= end) {
      if (b.looping_ && end > 0) {
        b.pos_ = 0;
      } else {
        Finish(b, fired);
      }
    }
  }
}

void AudioDevice::MixResampled(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired) {
  int32_t gl = 0, gr = 0;
  Gains(b, &gl, &gr);
  const uint32_t fb = b.format_.block_align;
  const uint32_t end = b.size_ / fb * fb;
  const uint16_t ich = b.format_.channels;
  const uint16_t och = OutputChannels();
  const uint32_t in_rate = b.frequency_ ? b.frequency_ : b.format_.rate;
  auto& r = b.resampler_;
  if (r && (r->in_rate != in_rate || r->out_rate != OutputRate())) r.reset();
  if (!r) {
    r = std::make_unique<SoundBuffer::Resampler>();
    if (!r->Open(in_rate, OutputRate(), ich)) {
      // Without a converter the buffer cannot be heard; it still ends.
      r.reset();
      Finish(b, fired);
      return;
    }
  }
  size_t done = 0;
  while (done < frames) {
    size_t have = r->out.size() / ich - r->out_pos;
    if (have > 0) {
      size_t n = std::min(have, frames - done);
      const int16_t* src = r->out.data() + r->out_pos * ich;
      if (gl || gr) AddFrames([src](size_t i) { return int32_t{src[i]}; }, n, ich, acc + done * och, och, gl, gr);
      r->out_pos += n;
      done += n;
      continue;
    }
    if (!b.playing_) break;
    r->out.clear();
    r->out_pos = 0;
    size_t odone = 0;
    if (r->flushing) {
      r->out.resize(kResampleChunk * ich * 4);
      soxr_process(r->soxr, nullptr, 0, nullptr, r->out.data(), kResampleChunk * 4, &odone);
      r->out.resize(odone * ich);
      if (odone == 0) {
        Finish(b, fired);
        break;
      }
      continue;
    }
    if (b.pos_ >= end) {
      if (b.looping_ && end > 0) {
        b.pos_ = 0;
      } else {
        r->flushing = true;
        continue;
      }
    }
    size_t nin = std::min<size_t>(kResampleChunk, (end - b.pos_) / fb);
    r->in.resize(nin * ich);
    const uint8_t* src = b.data_->data() + b.pos_;
    for (size_t i = 0; i < nin * ich; ++i) {
      r->in[i] = static_cast<int16_t>(Sample(src + i * (b.format_.bits / 8), b.format_.bits));
    }
    size_t olen = nin * OutputRate() / in_rate + 64;
    r->out.resize(olen * ich);
    size_t idone = 0;
    soxr_process(r->soxr, r->in.data(), nin, &idone, r->out.data(), olen, &odone);
    r->out.resize(odone * ich);
    if (idone == 0 && odone == 0) {
      // The converter took nothing: end the buffer rather than spin.
      Finish(b, fired);
      break;
    }
    Advance(b, b.pos_, b.pos_ + static_cast<uint32_t>(idone) * fb, fired);
  }
}

void AudioDevice::MixConverted(int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired) {
  const uint16_t och = OutputChannels();
  auto shared = [this](uint32_t rate) {
    uint64_t p = 0, q = 0;
    Ratio(rate, OutputRate(), &p, &q);
    return p <= kMaxPhases;
  };
  for (SoundBuffer* b : buffers_) {
    const uint32_t rate = PlayRate(*b);
    if (!b->playing_ || rate == OutputRate()) continue;
    if (b->joined_ && b->mix_rate_ != rate) Unjoin(*b);  // its frequency changed
    if (!b->joined_ && shared(rate)) {
      b->resampler_.reset();
      Join(*b, fired);
    }
  }
  for (size_t k = 0; k < rate_mixes_.size();) {
    RateMix& m = *rate_mixes_[k];
    auto member = [&m](const SoundBuffer* b) {
      return b->playing_ && b->joined_ && !b->ends_with_head_ && b->mix_rate_ == m.in_rate &&
             b->mix_origin_ == m.origin;
    };
    // With none of its buffers playing on, the converter goes, and with it
    // what it still held of buffers that were stopped.
    if (std::none_of(buffers_.begin(), buffers_.end(), member)) {
      rate_mixes_.erase(rate_mixes_.begin() + static_cast<ptrdiff_t>(k));
      continue;
    }
    FeedConverter(m, frames, fired);
    const size_t n = std::min(m.out.size() / och - m.out_pos, frames);
    const float* src = m.out.data() + m.out_pos * och;
    for (size_t i = 0; i < n * och; ++i) acc[i] += Round(src[i]);
    m.out_pos += n;
    m.mixed += frames;
    if (m.out_pos * och * 2 >= m.out.size()) {
      m.out.erase(m.out.begin(), m.out.begin() + static_cast<ptrdiff_t>(m.out_pos * och));
      m.out_pos = 0;
    }
    for (SoundBuffer* b : buffers_)
      if (member(b) && b->draining_ && b->drain_end_ <= m.mixed) Finish(*b, fired);
    ++k;
  }
  for (SoundBuffer* b : buffers_) {
    if (!b->playing_ || PlayRate(*b) == OutputRate()) continue;
    if (b->joined_) {
      MixHead(*b, acc, frames, fired);
    } else {
      MixResampled(*b, acc, frames, fired);
    }
  }
}

// A buffer starting at another rate joins the shared converter of its rate
// whose phase its start frame has; its first sample is the converter's input
// frame g0. The converter has already taken in input up to `fed`, so the
// buffer's samples before that are converted now on their own, followed by
// silence so that their converter's response dies away; the shared one takes
// the rest. Both are linear, so the two add up to the buffer converted whole.
void AudioDevice::Join(SoundBuffer& b, std::vector<ClockEvent*>* fired) {
  const uint32_t rate = PlayRate(b);
  const uint16_t och = OutputChannels();
  RateMix* m = nullptr;
  for (auto& r : rate_mixes_)
    if (r->in_rate == rate && (rendered_ - r->origin) % r->p == 0) m = r.get();
  if (!m) {
    auto r = std::make_unique<RateMix>();
    if (!r->Open(rate, OutputRate(), och, rendered_)) {
      // Without a converter the buffer cannot be heard; it still ends.
      Finish(b, fired);
      return;
    }
    m = r.get();
    rate_mixes_.push_back(std::move(r));
  }
  b.joined_ = true;
  b.mix_rate_ = rate;
  b.mix_origin_ = m->origin;
  const uint64_t g0 = (rendered_ - m->origin) / m->p * m->q;
  const size_t head = static_cast<size_t>(m->fed > g0 ? m->fed - g0 : 0);
  if (head == 0) return;
  const uint16_t ich = b.format_.channels;
  std::vector<float> in(head * ich, 0.0f);
  const size_t got = ReadFrames(b, in.data(), head, ich, 1.0f, 1.0f, fired);
  b.ends_with_head_ = got < head;
  in.resize((b.ends_with_head_ ? got : head + kHeadTail) * ich, 0.0f);
  const size_t ilen = in.size() / ich;
  b.head_.assign((static_cast<size_t>(ilen * m->p / m->q) + 16) * ich, 0.0f);
  size_t odone = 0;
  soxr_io_spec_t io = FloatIo();
  soxr_quality_spec_t q = Quality();
  soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  soxr_error_t err = soxr_oneshot(rate, OutputRate(), ich, in.data(), ilen, nullptr, b.head_.data(),
                                  b.head_.size() / ich, &odone, &io, &q, &rt);
  b.head_.resize(err ? 0 : odone * ich);
  b.head_pos_ = 0;
}

// Reads up to `frames` frames of a buffer from its position (a loop wraps)
// and adds them to `to` (`to_ch` channels) with the gains of the two sides;
// fewer at the end of a buffer that does not loop.
size_t AudioDevice::ReadFrames(SoundBuffer& b, float* to, size_t frames, uint16_t to_ch, float gl, float gr,
                               std::vector<ClockEvent*>* fired) {
  const uint32_t fb = b.format_.block_align;
  const uint32_t end = b.size_ / fb * fb;
  size_t done = 0;
  while (done < frames) {
    if (b.pos_ >= end) {
      if (!b.looping_ || end == 0) break;
      b.pos_ = 0;
    }
    const size_t n = std::min<size_t>((end - b.pos_) / fb, frames - done);
    if (gl != 0 || gr != 0) {
      AddSamples(b.data_->data() + b.pos_, b.format_.bits, n, b.format_.channels, to + done * to_ch, to_ch, gl, gr);
    }
    Advance(b, b.pos_, b.pos_ + static_cast<uint32_t>(n) * fb, fired);
    done += n;
  }
  return done;
}

// Gives the converter input until it holds `frames` output frames not yet
// mixed (it gives its output in blocks, and its first input only fills its
// filter); a buffer whose samples end starts draining.
void AudioDevice::FeedConverter(RateMix& m, size_t frames, std::vector<ClockEvent*>* fired) {
  const uint16_t och = m.channels;
  if (m.out.size() / och - m.out_pos >= frames) return;
  // The buffers feeding it, with their gains of now.
  m.feeding.clear();
  for (SoundBuffer* b : buffers_) {
    if (!b->playing_ || !b->joined_ || b->draining_ || b->ends_with_head_ || b->mix_rate_ != m.in_rate ||
        b->mix_origin_ != m.origin)
      continue;
    int32_t gl = 0, gr = 0;
    Gains(*b, &gl, &gr);
    m.feeding.push_back({b, static_cast<float>(gl) / kUnity, static_cast<float>(gr) / kUnity});
  }
  int silent_calls = 0;
  while (m.out.size() / och - m.out_pos < frames) {
    const size_t missing = frames - (m.out.size() / och - m.out_pos);
    const size_t nin = std::max<size_t>(static_cast<size_t>(missing * m.q / m.p), 64);
    m.in.assign(nin * och, 0.0f);
    for (const RateMix::Feeder& f : m.feeding) {
      SoundBuffer* b = f.buffer;
      if (b->draining_) continue;
      const size_t got = ReadFrames(*b, m.in.data(), nin, och, f.left, f.right, fired);
      if (got < nin) {
        b->draining_ = true;
        b->drain_end_ = m.OutputFrameOf(m.fed + got);
      }
    }
    m.fed += nin;
    const size_t before = m.out.size();
    for (size_t taken = 0; taken < nin;) {
      const size_t olen = static_cast<size_t>((nin - taken) * m.p / m.q) + 2048;
      m.produced.resize(olen * och);
      size_t idone = 0, odone = 0;
      soxr_process(m.soxr, m.in.data() + taken * och, nin - taken, &idone, m.produced.data(), olen, &odone);
      m.out.insert(m.out.end(), m.produced.begin(), m.produced.begin() + static_cast<ptrdiff_t>(odone * och));
      if (idone == 0 && odone == 0) break;  // the converter takes nothing: do not spin
      taken += idone;
    }
    // Its filter and blocks are far shorter than this; past it, give up
    // rather than spin.
    if (m.out.size() == before && ++silent_calls > 64) break;
  }
}

// The converted head of a joined buffer, with its gains of now; a buffer that
// ended within its head has played when the head is mixed.
void AudioDevice::MixHead(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired) {
  const uint16_t ich = b.format_.channels, och = OutputChannels();
  const size_t left = b.head_.size() / ich - b.head_pos_;
  const size_t n = std::min(left, frames);
  if (n > 0) {
    int32_t gl = 0, gr = 0;
    Gains(b, &gl, &gr);
    if (gl || gr) {
      head_mix_.assign(n * och, 0.0f);
      const float* h = b.head_.data() + b.head_pos_ * ich;
      AddFrames([h](size_t i) { return h[i]; }, n, ich, head_mix_.data(), och, static_cast<float>(gl) / kUnity,
                static_cast<float>(gr) / kUnity);
      for (size_t i = 0; i < n * och; ++i) acc[i] += Round(head_mix_[i]);
    }
    b.head_pos_ += n;
  }
  if (b.head_pos_ * ich >= b.head_.size()) {
    b.head_.clear();
    b.head_pos_ = 0;
    if (b.ends_with_head_) Finish(b, fired);
  }
}

}  // namespace plat
