/*
 * Streams music tracks from files into ring buffers on the sound device, with volume fades and
 * play position. A slot pairs one device buffer with an intro part and a loop part, either Ogg
 * Vorbis or WAVE. After Attach, a track goes through OpenSlot, RewindSlot, FillQuarters and
 * StartSlot; the caller then refills quarters as their events fire. StepFade and StepPosition are
 * to be called repeatedly, and their results say how long to wait before the next call. The read
 * functions and StepPosition share the slot's byte counts, from which the end of the track is
 * found.
 */
#include "sound/stream_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/wave_reader.h"

namespace engine {

namespace {

constexpr uint32_t kCurveSteps = 500;
// Bytes of a WAVE part that its header is read from.
constexpr size_t kWaveHeadBytes = 48;
constexpr uint32_t kStreamBufferFlags = plat::kBufGetCurrentPosition2 | plat::kBufCtrlPositionNotify |
                                        plat::kBufCtrlVolume | plat::kBufLocSoftware;

// Attenuations from -10000 (silence) to 0 (full), as 1000 * ln(i / 500): entry 250 is -693. Entry
// 0 needs a fixed value because the logarithm of 0 is minus infinity. The other fixed entries
// differ slightly from the formula, which would give -6214 for entry 1.
struct FadeCurve {
  std::array<int32_t, kCurveSteps> v{};
  FadeCurve() {
    for (uint32_t i = 3; i <= 497; ++i) v[i] = static_cast<int32_t>(1000.0 * std::log(i / 500.0));
    v[0] = -10000;
    v[1] = -6224;
    v[2] = -5526;
    v[498] = -3;
    v[499] = 0;
  }
};

const FadeCurve& Curve() {
  static const FadeCurve curve;
  return curve;
}

// Maps 0..length onto 0..499: 500 of 1000 gives 249. The product is made in 64 bits so long fades
// do not overflow; `length` must not be 0, which both callers check.
uint32_t CurveIndex(uint32_t part, uint32_t length) {
  return static_cast<uint32_t>(uint64_t{part} * (kCurveSteps - 1) / length);
}

// The libvorbisfile callbacks over a part: offsets are positions in the
// part's entry, the part's data lies in [start, end).
size_t PartRead(void* ptr, size_t size, size_t count, void* source) {
  auto* p = static_cast<StreamPart*>(source);
  if (size == 0 || count == 0 || p->pos >= p->end || !p->file) return 0;
  uint64_t want = uint64_t{size} * count;
  // A product that overflowed is replaced by the largest value, and the rest of the part then
  // limits the read.
  if (want / size != count) want = ~0ull;
  uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(p->end - p->pos), want);
  size_t got = p->file->ReadAt(static_cast<uint32_t>(p->pos), ptr, static_cast<size_t>(n));
  p->pos += static_cast<int64_t>(got);
  return got / size;
}

// A target outside the part is kept at its nearer edge.
int PartSeek(void* source, ogg_int64_t offset, int whence) {
  auto* p = static_cast<StreamPart*>(source);
  // Vorbis sees the part as a file of its own: in a part at [1000, 5000), a seek to 100 goes to
  // 1100 and PartTell answers 100.
  int64_t ref = whence == SEEK_SET ? p->start : whence == SEEK_END ? p->end : p->pos;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  p->pos = std::clamp<int64_t>(ref + offset, p->start, p->end);
  return 0;
}

long PartTell(void* source) {
  auto* p = static_cast<StreamPart*>(source);
  return static_cast<long>(p->pos - p->start);
}

// The core closes the files itself.
int PartClose(void*) { return 0; }

const ov_callbacks kPartCallbacks{&PartRead, &PartSeek, &PartClose, &PartTell};

// 8-bit WAVE samples are unsigned with their middle at 0x80; 16-bit ones are signed around 0.
uint8_t SilenceByte(const plat::WaveFormat& f) { return f.bits == 8 ? 0x80 : 0; }

}  // namespace

int32_t StreamFadeCurve(uint32_t index) { return index < kCurveSteps ? Curve().v[index] : 0; }

// Both levels are shifted up by 10000 so they can be multiplied as 0..10000. Halfway through 1000
// ms with master -2000, curve entry 249 is -697, and 9303 * 8000 / 10000 - 10000 gives -2558.
int32_t StreamFadeInVolume(uint32_t elapsed, uint32_t length, int32_t master) {
  if (length == 0 || elapsed >= length) return master;
  return (StreamFadeCurve(CurveIndex(elapsed, length)) + 10000) * (master + 10000) / 10000 - 10000;
}

// Runs the curve backwards from full. `reference` is already shifted by 10000, unlike `master`
// above: with 8000, 250 of 1000 ms reads entry 374 (-290) and gives 9710 * 8000 / 10000 - 10000 =
// -2232.
int32_t StreamFadeOutVolume(uint32_t elapsed, uint32_t length, int32_t reference) {
  if (length == 0 || elapsed >= length) return plat::kVolumeMin;
  return (StreamFadeCurve(CurveIndex(length - elapsed, length)) + 10000) * reference / 10000 - 10000;
}

CStreamCore::CStreamCore() = default;

CStreamCore::~CStreamCore() { Detach(); }

// Makes a buffer for every slot or, on a failure, stays detached. The opener and device are kept
// as plain pointers, so they must live until Detach.
bool CStreamCore::Attach(plat::AudioDevice* device, const plat::WaveFormat& format, IStreamFileOpener* opener,
                         const Config& config) {
  Detach();
  if (!device) return false;
  device_ = device;
  opener_ = opener;
  config_ = config;
  for (int s = 0; s < kSlots; ++s) {
    if (!CreateSlotBuffer(s, format)) {
      Detach();
      return false;
    }
  }
  return true;
}

void CStreamCore::Detach() {
  for (int s = 0; s < kSlots; ++s) {
    CloseSlot(s);
    StreamSlot& sl = slot(s);
    sl.buffer.reset();
    sl.buffer_size = sl.quarter_size = 0;
  }
  device_ = nullptr;
  opener_ = nullptr;
}

bool CStreamCore::CreateSlotBuffer(int s, const plat::WaveFormat& format) {
  StreamSlot& sl = slot(s);
  // A buffer of the same rate, bits and channels is kept for the next track; any other format
  // makes a new one.
  if (sl.buffer && sl.format.rate == format.rate && sl.format.bits == format.bits &&
      sl.format.channels == format.channels)
    return true;
  sl.buffer.reset();
  sl.buffer_size = sl.quarter_size = 0;
  if (!device_ || format.block_align == 0) return false;
  plat::BufferDesc d;
  d.flags = kStreamBufferFlags | (config_.sticky_focus == 1 ? plat::kBufStickyFocus : 0);
  d.format = format;
  // Quarters of whole frames, so every fill ends on a frame.
  uint64_t bytes = uint64_t{format.bytes_per_second} * config_.buffer_seconds;
  // With four quarters and one second of 11025 Hz 16-bit stereo (44100 bytes), a quarter of 11025
  // is cut to 11024 and the buffer becomes 44096.
  uint64_t quarter = bytes / kQuarters / format.block_align * format.block_align;
  if (quarter == 0 || quarter * kQuarters > 0x0FFFFFFFu) return false;
  d.bytes = static_cast<uint32_t>(quarter * kQuarters);
  if (plat::AudioFailed(device_->CreateBuffer(d, sl.buffer))) {
    sl.buffer.reset();
    return false;
  }
  sl.format = format;
  sl.buffer_size = d.bytes;
  sl.quarter_size = static_cast<uint32_t>(quarter);
  std::vector<plat::PositionNotify> notes;
  for (int k = 0; k < kQuarters; ++k) {
    // Each event fires at the last frame of its quarter: for quarters of 11024 bytes and 4-byte
    // frames, at 11020 for the first. One frame later, the last quarter's position would lie
    // outside the buffer.
    notes.push_back({sl.quarter_size * static_cast<uint32_t>(k + 1) - format.block_align, &QuarterEvent(s, k)});
  }
  if (plat::AudioFailed(sl.buffer->SetNotificationPositions(notes))) {
    sl.buffer.reset();
    sl.buffer_size = sl.quarter_size = 0;
    return false;
  }
  sl.buffer->SetVolume(master_attenuation);
  sl.volume = master_attenuation;
  return true;
}

// Tests the "OggS" mark before calling the decoder, so OpenSlot can go on to try a WAVE header
// when this fails. Mono and stereo alone are accepted.
bool CStreamCore::OpenOggPart(StreamPart& part) {
  part.pos = part.start;
  char magic[4] = {};
  if (!part.file || part.end - part.start < 4 ||
      part.file->ReadAt(static_cast<uint32_t>(part.start), magic, 4) != 4 || std::memcmp(magic, "OggS", 4) != 0)
    return false;
  std::memset(&part.ogg, 0, sizeof part.ogg);
  // The decoder keeps the address of `part` as its source, so the part must not move until
  // ClosePart.
  if (ov_open_callbacks(&part, &part.ogg, nullptr, 0, kPartCallbacks) != 0) {
    part.pos = part.start;
    return false;
  }
  part.ogg_open = true;
  vorbis_info* vi = ov_info(&part.ogg, -1);
  if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate <= 0) {
    ClosePart(part);
    return false;
  }
  part.ogg_channels = static_cast<uint16_t>(vi->channels);
  return true;
}

// Leaves the file and its range in place, which lets ReadOggData open the same part again after an
// error.
void CStreamCore::ClosePart(StreamPart& part) {
  if (part.ogg_open) ov_clear(&part.ogg);
  part.ogg_open = false;
  part.ogg_channels = 0;
}

// The loop part must open, and its format is the buffer's; any failure closes the slot again. No
// play state is set here, so RewindSlot has to come before the first fill.
bool CStreamCore::OpenSlot(int s, const char* intro_name, const char* loop_name) {
  CloseSlot(s);
  if (!opener_ || !device_) return false;
  StreamSlot& sl = slot(s);
  StreamPartFile intro, loop;
  intro.name = intro_name ? intro_name : "";
  loop.name = loop_name ? loop_name : "";
  if (!opener_->OpenStreamFiles(intro, loop)) {
    CloseSlot(s);
    return false;
  }
  // Narrows the part to the range the header reader gives back, so later reads start at the
  // samples.
  auto read_wave_head = [this](StreamPart& p, plat::WaveFormat& f) {
    uint8_t head[kWaveHeadBytes] = {};
    size_t n = static_cast<size_t>(std::min<int64_t>(p.end - p.start, kWaveHeadBytes));
    n = p.file->ReadAt(static_cast<uint32_t>(p.start), head, n);
    StreamPartRange r{p.start, p.end};
    if (!ReadWaveFileHeader(head, n, r, f, clear_short_format)) return false;
    p.start = p.pos = r.start;
    p.end = r.end;
    return true;
  };
  StreamPart& p0 = sl.parts[0];
  if (intro.file) {
    p0.file = std::move(intro.file);
    p0.start = p0.pos = intro.start;
    p0.end = intro.end;
    // Whatever the intro turns out to be, the loop part decides the track.
    plat::WaveFormat ignored;
    if (!OpenOggPart(p0)) read_wave_head(p0, ignored);
  }
  StreamPart& p1 = sl.parts[1];
  p1.file = std::move(loop.file);
  p1.start = p1.pos = loop.start;
  p1.end = loop.end;
  plat::WaveFormat format;
  bool ok = p1.file != nullptr;
  if (ok && OpenOggPart(p1)) {
    vorbis_info* vi = ov_info(&p1.ogg, -1);
    sl.kind = 1;
    format = plat::WaveFormat::Pcm(static_cast<uint16_t>(vi->channels), static_cast<uint32_t>(vi->rate), 16);
  } else if (ok && read_wave_head(p1, format)) {
    sl.kind = 0;
  } else {
    ok = false;
  }
  ok = ok && CreateSlotBuffer(s, format);
  if (!ok) CloseSlot(s);
  return ok;
}

// Keeps the device buffer, stopped, for CreateSlotBuffer to reuse; Detach is what releases it.
void CStreamCore::CloseSlot(int s) {
  StreamSlot& sl = slot(s);
  if (!sl.parts[0].file && !sl.parts[1].file) return;
  if (sl.buffer) sl.buffer->Stop();
  for (StreamPart& p : sl.parts) {
    ClosePart(p);
    p.file.reset();
    p.start = p.end = p.pos = 0;
  }
}

bool CStreamCore::IsSlotPlaying(int s) const {
  const StreamSlot& sl = slot(s);
  return sl.buffer && sl.buffer->GetStatus() != 0;
}

void CStreamCore::RewindSlot(int s, uint8_t loop) {
  StreamSlot& sl = slot(s);
  if (sl.buffer) {
    sl.buffer->Stop();
    sl.buffer->SetCurrentPosition(0);
  }
  // Stopped: no notification of the old play comes any more.
  for (int q = 0; q < kQuarters; ++q) QuarterEvent(s, q).Reset();
  sl.current_part = sl.parts[0].file ? 0 : 1;
  for (StreamPart& p : sl.parts) p.pos = p.start;
  sl.loop = loop;
  sl.ended = 0;
  sl.written = 0;
  sl.data_end = kNoStreamEnd;
  sl.play_offset = 0;
  sl.wraps = 0;
  sl.restarts = 0;
  StreamPart& cur = sl.parts[static_cast<size_t>(sl.current_part)];
  // The current part's decoder alone is sought here; the loop part's is sought when ReadOggData
  // switches to it.
  if (sl.kind == 1 && cur.ogg_open) ov_raw_seek(&cur.ogg, 0);
}

void CStreamCore::StartSlot(int s) {
  StreamSlot& sl = slot(s);
  // The buffer goes round whatever sl.loop says; repeating the track is the work of the read
  // functions.
  if (sl.buffer) sl.buffer->Play(true);
}

// False means the track's data has ended. A failed lock answers true and consumes no data, so the
// read position stays where it was.
bool CStreamCore::FillQuarters(int s, uint32_t first, uint32_t count) {
  StreamSlot& sl = slot(s);
  if (!sl.buffer || sl.quarter_size == 0 || count == 0) return true;
  plat::LockedRegions r;
  uint32_t offset = (first % kQuarters) * sl.quarter_size;
  if (plat::AudioFailed(sl.buffer->Lock(offset, sl.quarter_size * std::min<uint32_t>(count, kQuarters), r)))
    return true;
  // A lock that passes the buffer's end comes in two regions: with four quarters, quarter 3 and a
  // count of 2 give the last quarter, then the first. They are filled in that order, which is the
  // play order.
  bool more = FillBytes(sl, r.first, r.first_bytes);
  // FillBytes stands before `&& more` so that the second region is still filled, with silence,
  // when the data ended in the first.
  if (r.second) more = FillBytes(sl, r.second, r.second_bytes) && more;
  sl.buffer->Unlock(r);
  return more;
}

bool CStreamCore::FillBytes(StreamSlot& sl, uint8_t* dest, uint32_t n) {
  // After the end of the data only silence follows.
  bool more = false;
  if (sl.ended)
    EndData(sl, dest, 0, n);
  else
    more = sl.kind == 1 ? ReadOggData(sl, dest, n) : ReadWaveData(sl, dest, n);
  // Counts silence too, so it stays the total of bytes placed since the rewind. It grows after the
  // fill because EndData adds its own offset to it.
  sl.written += n;
  return more;
}

// Records the end once, as a total since the rewind: 44096 bytes written before and 1000 done in
// this fill give 45096. Later calls add silence and leave it alone.
void CStreamCore::EndData(StreamSlot& sl, uint8_t* dest, uint32_t done, uint32_t n) {
  std::memset(dest + done, SilenceByte(sl.format), n - done);
  if (!sl.ended) sl.data_end = sl.written + done;
  sl.ended = 1;
}

// Crosses from part to part within one fill: for 100 bytes with 30 left in the intro and a looping
// part of 50, it copies 30, 50, then 20 from the loop's start. A part that ends exactly at the
// fill's end is noticed on the next call.
bool CStreamCore::ReadWaveData(StreamSlot& sl, uint8_t* dest, uint32_t n) {
  uint32_t done = 0;
  // Bytes read since the last switch to the loop part: a loop part that
  // gives none ends the track rather than spin.
  bool progress = true;
  while (done < n) {
    StreamPart& p = sl.parts[static_cast<size_t>(sl.current_part)];
    if (p.file && p.pos < p.end) {
      uint32_t want = static_cast<uint32_t>(std::min<int64_t>(p.end - p.pos, n - done));
      size_t got = p.file->ReadAt(static_cast<uint32_t>(p.pos), dest + done, want);
      p.pos += static_cast<int64_t>(got);
      done += static_cast<uint32_t>(got);
      if (got > 0) progress = true;
      // A file that gives less than it holds ends the part here.
      if (got < want) p.pos = p.end;
      continue;
    }
    // sl.loop matters only once the loop part has run out; after the intro the loop part plays at
    // least once.
    if ((sl.current_part == 1 && !sl.loop) || !sl.parts[1].file || !progress) {
      EndData(sl, dest, done, n);
      return false;
    }
    sl.current_part = 1;
    sl.parts[1].pos = sl.parts[1].start;
    progress = false;
  }
  return true;
}

bool CStreamCore::ReadOggData(StreamSlot& sl, uint8_t* dest, uint32_t n) {
  uint32_t done = 0;
  bool progress = true;
  while (done < n) {
    StreamPart& p = sl.parts[static_cast<size_t>(sl.current_part)];
    if (!p.ogg_open) {
      EndData(sl, dest, done, n);
      return false;
    }
    uint32_t frame = 2u * p.ogg_channels;
    if (n - done < frame) {
      // Less than one frame of this part fits (an intro of other channels).
      std::memset(dest + done, 0, n - done);
      break;
    }
    // Asks for little-endian signed 16-bit samples. One call may give less than was asked, hence
    // the surrounding loop.
    long r = ov_read(&p.ogg, reinterpret_cast<char*>(dest + done), static_cast<int>(std::min<uint32_t>(n - done, 1u << 30)),
                     0, 2, 1, nullptr);
    if (r > 0) {
      done += static_cast<uint32_t>(r);
      progress = true;
      sl.restarts = 0;
    } else if (r == 0) {
      // The part's stream ended: on to the loop part, or the track ends.
      if ((sl.current_part == 1 && !sl.loop) || !sl.parts[1].ogg_open || !progress) {
        EndData(sl, dest, done, n);
        return false;
      }
      sl.current_part = 1;
      ov_raw_seek(&sl.parts[1].ogg, 0);
      progress = false;
    } else {
      // A decoding error: the part starts again from its beginning, unless
      // it fails again and again without giving any data.
      if (++sl.restarts > kMaxRestarts) {
        EndData(sl, dest, done, n);
        return false;
      }
      ClosePart(p);
      OpenOggPart(p);
    }
  }
  return true;
}

// sl.volume keeps the level asked for even while mute holds the buffer at the minimum, so this
// level and SlotVolume can differ.
void CStreamCore::SetSlotVolume(int s, int32_t attenuation) {
  StreamSlot& sl = slot(s);
  sl.volume = std::clamp(attenuation, plat::kVolumeMin, 0);
  if (sl.buffer) sl.buffer->SetVolume(mute ? plat::kVolumeMin : sl.volume);
}

int32_t CStreamCore::SlotVolume(int s) const {
  int32_t v = plat::kVolumeMin;
  if (slot(s).buffer) slot(s).buffer->GetVolume(&v);
  return v;
}

// Starts a fade-out from what the device buffer is set to; TakeStoredFadeReference uses the level
// asked for instead, which mute does not hide.
void CStreamCore::TakeFadeReference(int s) { slot(s).fade_reference = SlotVolume(s) + 10000; }

void CStreamCore::TakeStoredFadeReference(int s) { slot(s).fade_reference = slot(s).volume + 10000; }

void CStreamCore::SetMute(uint8_t m) {
  // Set before the loop because SetSlotVolume reads it. On unmuting, a running fade is left to set
  // the level at its next step.
  mute = m;
  if (m) {
    for (int s = 0; s < kSlots; ++s) SetSlotVolume(s, plat::kVolumeMin);
  } else if (fade_state == kFadeNone) {
    SetSlotVolume(current, master_attenuation);
  }
}

// A slot that fades out also needs its fade_reference taken before the first step. A length of 0
// ends the fade at that step.
void CStreamCore::BeginFade(int32_t state, uint32_t now, uint32_t ms) {
  fade_length = ms;
  fade_elapsed = 0;
  fade_clock = now;
  fade_state = state;
}

uint32_t CStreamCore::StepFadeOut(int s) {
  if (fade_elapsed < fade_length) {
    SetSlotVolume(s, StreamFadeOutVolume(fade_elapsed, fade_length, slot(s).fade_reference));
    return kFadeStepMs;
  }
  CloseSlot(s);
  fade_state = kFadeNone;
  return plat::kWaitForever;
}

uint32_t CStreamCore::StepFade(uint32_t now) {
  // The unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  fade_elapsed += now - fade_clock;
  fade_clock = now;
  uint32_t next = plat::kWaitForever;
  if (fade_state == kFadeIn) {
    if (fade_elapsed < fade_length) {
      SetSlotVolume(current, StreamFadeInVolume(fade_elapsed, fade_length, master_attenuation));
      next = kFadeStepMs;
    } else {
      SetSlotVolume(current, master_attenuation);
      fade_state = kFadeNone;
    }
    // Both slots share one clock and length, so the old track closes in the same step that brings
    // the new one to full volume.
    if (cross_fade) StepFadeOut(other);
  } else if (fade_state == kFadeOut) {
    next = StepFadeOut(current);
    if (cross_fade) StepFadeOut(other);
  }
  return next;
}

// Tracks the play position of each playing slot and stops a track whose data has been played out.
// The buffer stops but the files stay open until CloseSlot.
uint32_t CStreamCore::StepPosition() {
  bool any = false;
  for (int s = 0; s < kSlots; ++s) {
    StreamSlot& sl = slot(s);
    if (!IsSlotPlaying(s)) continue;
    uint32_t cursor = 0;
    sl.buffer->GetCurrentPosition(&cursor, nullptr);
    // A jump back of half the buffer or more is a wrap: in 44096 bytes, from 43000 to 500. Smaller
    // steps back are not counted, so the cursor must not advance more than half a buffer between
    // calls.
    if (cursor < sl.play_offset && sl.play_offset - cursor >= sl.buffer_size / 2) ++sl.wraps;
    sl.play_offset = cursor;
    // The data has ended and the cursor is past its last byte: the track is
    // over, whichever quarter its end fell in.
    if (sl.ended && sl.wraps * sl.buffer_size + cursor >= sl.data_end) {
      sl.buffer->Stop();
      continue;
    }
    any = true;
  }
  return any ? kPositionStepMs : plat::kWaitForever;
}

// A looping track counts as well once its data has ended, which happens when its loop part gives
// nothing more.
bool CStreamCore::MayStopByItself() const {
  if (fade_state != kFadeNone) return true;
  for (int s = 0; s < kSlots; ++s) {
    const StreamSlot& sl = slot(s);
    if (IsSlotPlaying(s) && (!sl.loop || sl.ended)) return true;
  }
  return false;
}

// The current slot is asked first, so during a cross fade the position is the new track's.
int CStreamCore::PlayingSlot() const {
  if (IsSlotPlaying(current)) return current;
  if (IsSlotPlaying(other)) return other;
  return -1;
}

// Uses the offsets StepPosition stored last, without asking the device. Time runs on through
// loops: 264600 bytes at 176400 per second give 1500. A play still at byte 0 answers 1, unlike the
// 0 for no playing slot.
uint32_t CStreamCore::PositionMs() const {
  int s = PlayingSlot();
  if (s < 0) return 0;
  const StreamSlot& sl = slot(s);
  if (sl.format.bytes_per_second == 0) return 0;
  uint64_t bytes = sl.wraps * sl.buffer_size + sl.play_offset;
  uint32_t ms = static_cast<uint32_t>(bytes * 1000 / sl.format.bytes_per_second);
  return ms == 0 && bytes == 0 ? 1 : ms;
}

}  // namespace engine
