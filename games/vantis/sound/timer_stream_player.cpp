/*
 * Streams a WAVE file through one looping sound buffer that a periodic timer keeps filled.
 * OpenTrack and LoadStream parse the header, size the ring and make the buffers without starting
 * them; Play fills the whole ring, starts it and then the timer; OnRefillTimer overwrites the span
 * the play cursor has left behind. Positions come from the cursor plus a count of finished passes.
 * Stop and Release shut the timer down through the busy word before they touch the buffers or the
 * file, because the tick uses both. Play does nothing without a successful load.
 */
#include "games/vantis/sound/timer_stream_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"

namespace vantis {

namespace {

bool IsCode(const uint8_t* p, const char* code) { return std::memcmp(p, code, 4) == 0; }

// The ring's flags: no focus flag, so the music is silent while the program
// is not the active one (the refills go on).
constexpr uint32_t kRingFlags = plat::kBufLocSoftware | plat::kBufCtrlFrequency | plat::kBufCtrlPan |
                                plat::kBufCtrlVolume;

// Gives the busy word back on every way out of a tick that took it.
struct BusyRelease {
  std::atomic<uint32_t>& word;
  ~BusyRelease() { word.exchange(0, std::memory_order_acq_rel); }
};

}  // namespace

CTimerStreamPlayer::CTimerStreamPlayer(plat::Clock& clock, plat::MessageQueue& queue)
    : clock_(clock), queue_(queue), timer_(clock) {}

// The timer holds a bare pointer to this object, so it has to be stopped before the members go. In
// a destructor the call reaches this class's Release, not an override in a derived class.
CTimerStreamPlayer::~CTimerStreamPlayer() { Release(); }

bool CTimerStreamPlayer::Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
                               engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) {
  // The old ring belongs to the old device and goes first. Device and opener are kept as plain
  // pointers, not owned, and Release leaves them set, so tracks can be opened again without
  // another Start.
  Release();
  device_ = device;
  opener_ = opener;
  return device_ != nullptr;
}

void CTimerStreamPlayer::Close() { Release(); }

bool CTimerStreamPlayer::OpenTrack(const char* intro_name, const char* loop_name) {
  // Released before the arguments are checked: a failed open also leaves the previous music
  // unloaded.
  Release();
  if (!device_ || !opener_ || !loop_name || !*loop_name) return false;
  engine::StreamPartFile intro, loop;
  loop.name = loop_name;
  if (!opener_->OpenStreamFiles(intro, loop) || !loop.file) return false;
  return LoadStream(std::move(loop.file));
}

bool CTimerStreamPlayer::FormatAccepted(const plat::WaveFormat& f) const {
  return (f.bits == 8 || f.bits == 16) && f.block_align != 0;
}

bool CTimerStreamPlayer::ParseStreamHeader(const engine::IEntryStream& file, StreamHeader& out) {
  out = StreamHeader{};
  const uint64_t length = file.Size();
  uint8_t head[12];
  if (file.ReadAt(0, head, sizeof head) != sizeof head || !IsCode(head, "RIFF") || !IsCode(head + 8, "WAVE"))
    return false;
  uint64_t pos = 12;
  bool have_format = false;
  while (pos < length) {
    uint8_t chunk[8];
    if (pos + 8 > length || file.ReadAt(static_cast<uint32_t>(pos), chunk, 8) != 8) return false;
    pos += 8;
    const uint64_t size = plat::ReadLe32(chunk + 4);
    if (IsCode(chunk, "fmt ")) {
      if (size < 14) return false;
      out.format_record.fill(0);
      const size_t take = static_cast<size_t>(std::min<uint64_t>(size, out.format_record.size()));
      if (pos + take > length || file.ReadAt(static_cast<uint32_t>(pos), out.format_record.data(), take) != take)
        return false;
      out.format = plat::WaveFormat::Parse(out.format_record.data(), static_cast<uint32_t>(take));
      have_format = true;
      // Chunks are padded to an even length: one of 17 bytes moves the position by 18.
      pos += size + (size & 1);
    } else if (IsCode(chunk, "data")) {
      // The samples are read as the format says: it must come first.
      if (!have_format) return false;
      const plat::WaveFormat& f = out.format;
      if (!FormatAccepted(f)) return false;
      // With a stated size of 4000, 1003 bytes left in the entry and 4-byte blocks, n becomes
      // 1003, then 1000. The modulus relies on FormatAccepted having refused a zero block size; an
      // override has to refuse it too.
      uint64_t n = std::min(size, length - pos);
      n -= n % f.block_align;
      if (n == 0) return false;
      out.data_start = pos;
      out.data_length = n;
      return true;
    } else {
      pos += size + (size & 1);
    }
  }
  return false;
}

uint32_t CTimerStreamPlayer::RingSize(const StreamHeader& h) const {
  const uint64_t block = h.format.block_align ? h.format.block_align : 1;
  // At 44100 Hz with 4-byte blocks the cap is 1764000 bytes and the minimum below is 352800. A
  // clip of 176400 bytes therefore gets a ring of 352800, twice its own length.
  uint64_t ring = std::min<uint64_t>(h.data_length, uint64_t{h.format.rate} * kRingBytesPerRate);
  // A clip shorter than a few ticks would be heard again before the first
  // refill could silence it, and its passes would slip between the ticks.
  const uint64_t minimum = uint64_t{h.format.rate} * block * kMinimumRingSeconds;
  if (h.data_length < minimum) ring = minimum;
  ring -= ring % block;
  // A size beyond 32 bits becomes 0, which MakeRingAndStaging treats as a failure.
  return ring > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(ring);
}

bool CTimerStreamPlayer::MakeRingAndStaging(uint32_t ring, const plat::WaveFormat& format,
                                            const std::function<void()>& reserve_more) {
  plat::BufferDesc d;
  d.flags = kRingFlags;
  d.bytes = ring;
  d.format = format;
  if (ring == 0 || plat::AudioFailed(device_->CreateBuffer(d, buffers_[0]))) {
    buffers_[0].reset();
    return false;
  }
  for (size_t i = 1; i < buffers_.size(); ++i) {
    // A duplicate that cannot be made is left null and the load goes on; the loops over the
    // buffers skip null entries. Only the first buffer is required.
    if (plat::AudioFailed(device_->DuplicateBuffer(buffers_[0], buffers_[i]))) buffers_[i].reset();
  }
  // The staging block comes after the ring, so that a format the device
  // cannot play never asks for memory.
  staging_.clear();
  staging_.shrink_to_fit();
  bool staged = !hooks.no_staging;
  if (staged) {
    try {
      staging_.assign(ring, 0);
      if (reserve_more) reserve_more();
    } catch (const std::bad_alloc&) {
      staged = false;
    }
  }
  if (!staged) {
    engine::ShowEngineMessage(engine::Sjis("メモリ不足のためデータが読み込めません。"), plat::kBoxOk);
    for (auto& b : buffers_) b.reset();
    return false;
  }
  return true;
}

bool CTimerStreamPlayer::LoadStream(std::unique_ptr<engine::IEntryStream> file) {
  Release();
  if (!file || !device_) return false;
  StreamHeader h;
  if (!ParseStreamHeader(*file, h)) return false;
  const uint32_t ring = RingSize(h);
  if (!MakeRingAndStaging(ring, h.format)) return false;
  // The members change only once everything has succeeded. A failed load leaves file_ null, which
  // Play, Stop and Release take as no stream.
  header_ = h;
  ring_size_ = ring;
  bits_ = h.format.bits;
  short_clip_ = h.data_length < ring;
  bytes_left_ = h.data_length - std::min<uint64_t>(h.data_length, ring);
  file_ = std::move(file);
  return true;
}

uint32_t CTimerStreamPlayer::ReadStreamData(uint8_t* dest, uint32_t n) {
  // Limited to the bytes left in the data chunk, so chunks that follow it in the file are not
  // played as sound.
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(n, bytes_left_));
  if (want == 0 || !file_ || read_pos_ >= file_->Size()) return 0;
  const uint32_t got = static_cast<uint32_t>(file_->ReadAt(static_cast<uint32_t>(read_pos_), dest, want));
  read_pos_ += got;
  bytes_left_ -= got;
  return got;
}

void CTimerStreamPlayer::FillSilence(uint8_t* dest, uint32_t n) const {
  if (n) std::memset(dest, SilenceByte(), n);
}

bool CTimerStreamPlayer::FillFromData(uint8_t* dest, uint32_t n, bool looping) {
  uint32_t got = ReadStreamData(dest, n);
  if (got == n) return true;
  // With 1000 bytes left and n = 1500, a stream that does not loop gets 1000 bytes of music, 500
  // of silence and false. When the data ends exactly at n the answer is still true; the next call
  // reads nothing and reports the end.
  if (!looping) {
    FillSilence(dest + got, n - got);
    return false;
  }
  while (got < n) {
    read_pos_ = header_.data_start;
    bytes_left_ = header_.data_length;
    const uint32_t more = ReadStreamData(dest + got, n - got);
    if (more == 0) {
      // A pass that reads nothing would seek for ever: the rest is silence.
      FillSilence(dest + got, n - got);
      break;
    }
    got += more;
  }
  return true;
}

void CTimerStreamPlayer::Play(uint32_t fade_ms, uint8_t loop) {
  plat::SoundBuffer* b = ring();
  if (!b || !file_ || (b->GetStatus() & plat::kStatusPlaying)) return;
  // A lost ring is restored first; when it cannot be, its timer (if one
  // runs) tries again at its ticks.
  if ((b->GetStatus() & plat::kStatusBufferLost) && plat::AudioFailed(b->Restore())) return;
  // A timer still running for a ring that stopped goes first: one timer
  // refills the ring.
  if (timer_active_) StopRefillTimer();
  wrap_base_.store(0, std::memory_order_release);
  loop_ = loop;
  read_pos_ = header_.data_start;
  bytes_left_ = header_.data_length;
  // The result is not needed: if the data ran out here, the first refill reads nothing and finds
  // the end itself. Reading into the staging block first keeps file access outside the lock.
  FillFromData(staging_.data(), ring_size_, loop != 0);
  plat::LockedRegions r;
  if (plat::AudioFailed(b->Lock(0, 0, r, plat::kLockEntireBuffer))) return;
  std::memcpy(r.first, staging_.data(), std::min(r.first_bytes, ring_size_));
  b->Unlock(r);
  played_.store(0, std::memory_order_release);
  end_reached_ = 0;
  drain_count_ = 0;
  second_half_.store(0, std::memory_order_release);
  // The ring is full, so the first byte the cursor frees is at offset 0.
  write_offset_ = 0;
  b->SetCurrentPosition(0);
  b->Play(true);
  stop_request_.store(0, std::memory_order_release);
  if (hooks.refuse_period) {
    // Without the timer's resolution there is no music.
    b->Stop();
    timer_active_ = false;
    return;
  }
  // The last stop may have kept the word; unless it is given back before the timer starts, every
  // tick would be skipped.
  busy_.store(0, std::memory_order_release);
  // Without a timer the ring plays its first fill round and round.
  timer_active_ = !hooks.refuse_timer && timer_.Start(hooks.period_ms, &RefillTick, this);
  if (timer_active_) ++timers_started_;
}

void CTimerStreamPlayer::RefillTick(void* self) { static_cast<CTimerStreamPlayer*>(self)->OnRefillTimer(); }

uint32_t CTimerStreamPlayer::DrainCount(uint32_t play) const {
  // A clip shorter than the ring lies once at its start: what of it the
  // cursor has not played yet.
  if (short_clip_) {
    const uint64_t played = played_.load(std::memory_order_acquire);
    return played < header_.data_length ? static_cast<uint32_t>(header_.data_length - played) : 0;
  }
  // With a ring of 1000, a write offset of 200 and the cursor at 700, 500 bytes are still ahead:
  // 300 to the ring's end and 200 from its start.
  return static_cast<uint32_t>((uint64_t{write_offset_} + ring_size_ - play) % ring_size_);
}

void CTimerStreamPlayer::OnRefillTimer() {
  if (busy_.exchange(1, std::memory_order_acq_rel) == 1) return;
  // Made only after the word was won, so a tick turned away above cannot free a word that another
  // tick or a stop holds.
  BusyRelease release{busy_};
  plat::SoundBuffer* b = ring();
  const uint32_t ring = ring_size_;
  if (!b || ring == 0) return;

  bool restart = false;
  if (b->GetStatus() & plat::kStatusBufferLost) {
    if (plat::AudioFailed(b->Restore())) return;
    second_half_.store(0, std::memory_order_release);
    write_offset_ = 0;
    restart = true;
  }

  uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // A pass is counted when the cursor is seen in the first half after the second. In a ring of
  // 1764000, a tick at 1700000 sets the flag and the next at 24200 adds one ring, giving 1788200
  // played bytes. Ticks must come more often than half a ring plays, or passes are missed.
  if (play >= ring / 2) {
    second_half_.store(1, std::memory_order_release);
  } else if (second_half_.exchange(0, std::memory_order_acq_rel) == 1) {
    wrap_base_.fetch_add(ring, std::memory_order_acq_rel);
  }
  played_.store(wrap_base_.load(std::memory_order_acquire) + play, std::memory_order_release);

  const uint32_t w = write_offset_;
  // In a ring of 1000, offset 200 and cursor 700 free 500 bytes; offset 900 and cursor 100 free
  // 200 across the end, which Lock may return as two parts.
  const uint32_t free_span = play >= w ? play - w : ring - w + play;
  if (play == w && !restart) return;
  const uint32_t block = header_.format.block_align ? header_.format.block_align : 1;
  // A restored ring gets a quarter of its size in whole blocks from offset 0, since the cursor
  // says nothing about lost contents; it is started again after this write.
  const uint32_t count = restart ? ring / 4 / block * block : free_span;

  if (end_reached_) {
    if (drain_count_ == 0) {
      if (stop_request_.load(std::memory_order_acquire)) return;
      // Set before the post so that later ticks return above and the notice goes out once per
      // Play.
      stop_request_.store(1, std::memory_order_release);
      wrap_base_.store(0, std::memory_order_release);
      queue_.Post(plat::Message{plat::MsgKind::kPrivate, engine::kMsgStreamStopped});
      return;
    }
    // The minimum keeps the unsigned count from wrapping below zero. The notice waits for the next
    // tick that finds it at zero.
    drain_count_ -= std::min(free_span, drain_count_);
    plat::LockedRegions r;
    if (plat::AudioFailed(b->Lock(w, count, r))) return;
    FillSilence(r.first, r.first_bytes);
    if (r.second) FillSilence(r.second, r.second_bytes);
    b->Unlock(r);
    write_offset_ = (w + count) % ring;
    return;
  }

  if (!restart && !RefillDue(free_span)) return;
  plat::LockedRegions r;
  if (plat::AudioFailed(b->Lock(w, count, r))) return;
  for (auto [part, bytes] : {std::pair{r.first, r.first_bytes}, std::pair{r.second, r.second_bytes}}) {
    if (!part) continue;
    if (stop_request_.load(std::memory_order_acquire)) {
      FillSilence(part, bytes);
    } else if (!FillFromData(part, bytes, loop_ != 0)) {
      end_reached_ = 1;
      drain_count_ = DrainCount(play);
    }
  }
  b->Unlock(r);
  write_offset_ = (w + count) % ring;
  if (restart) b->Play(true);
}

void CTimerStreamPlayer::StopRefillTimer() {
  stop_request_.store(1, std::memory_order_release);
  // A second stop has to leave here: the first one kept the busy word, and the wait below would
  // never end. For the same reason this must not be called from inside a tick, which holds the
  // word itself.
  if (!timer_active_) return;
  timer_.Kill();
  // The word stays taken: a tick that still comes does nothing until the next Play.
  while (busy_.exchange(1, std::memory_order_acq_rel) == 1) clock_.Sleep(kStopStepMs);
  timer_active_ = false;
}

void CTimerStreamPlayer::Stop() {
  // The timer goes first: a refill that restarts a restored ring cannot
  // start it again after the ring was stopped.
  if (buffers_[0]) {
    // Only the pass count is cleared; played_ is not, so GetPositionMs still answers from it until
    // the next Play.
    wrap_base_.store(0, std::memory_order_release);
    if (file_) StopRefillTimer();
  }
  for (auto& b : buffers_) {
    if (b) b->Stop();
  }
}

void CTimerStreamPlayer::Release() {
  if (file_) {
    // The timer goes before the file, because a running tick may be reading from it.
    StopRefillTimer();
    file_.reset();
  }
  for (auto& b : buffers_) {
    if (b) b->Stop();
    b.reset();
  }
}

void CTimerStreamPlayer::SetMasterAttenuation(int32_t attenuation) {
  // Kept even when no buffer exists. LoadStream does not apply it, so a new ring takes it from
  // ReapplyVolume or the next call here.
  attenuation_ = attenuation;
  attenuation_set_ = true;
  for (auto& b : buffers_) {
    if (b) b->SetVolume(attenuation);
  }
}

void CTimerStreamPlayer::ReapplyVolume() {
  if (attenuation_set_) SetMasterAttenuation(attenuation_);
}

bool CTimerStreamPlayer::IsPlaying() {
  plat::SoundBuffer* b = ring();
  return b && (b->GetStatus() & plat::kStatusPlaying);
}

uint32_t CTimerStreamPlayer::GetPositionMs() {
  plat::SoundBuffer* b = ring();
  if (!b) return 0;
  plat::WaveFormat f;
  if (plat::AudioFailed(b->GetFormat(&f)) || f.bytes_per_second == 0) return 0;
  // The value moves only when a tick updates played_, not between ticks. At 176400 bytes per
  // second, 1788200 bytes give 10137 ms; the product is formed in 64 bits.
  return static_cast<uint32_t>(played_.load(std::memory_order_acquire) * 1000 / f.bytes_per_second);
}

int32_t CTimerStreamPlayer::SlotVolume(int slot) {
  int32_t v = plat::kVolumeMin;
  if (slot == 0 && ring()) ring()->GetVolume(&v);
  return v;
}

int CTimerStreamPlayer::BufferCount() const {
  return static_cast<int>(std::count_if(buffers_.begin(), buffers_.end(), [](const auto& b) { return b != nullptr; }));
}

}  // namespace vantis
