/*
 * Lets libvorbisfile decode a stream held in memory by giving it four callbacks that act on a
 * cursor over the caller's bytes. Open checks the data and works out the PCM format, GetLength64
 * then tells how large an output buffer to provide, and Read fills it in one go. Read closes the
 * stream, so another decode needs a new Open, and lengths must be asked for before it.
 */
#include "sound/ogg_memory_decoder.h"

#include <cstdio>
#include <cstring>

namespace engine {

COggMemoryDecoder::COggMemoryDecoder() { std::memset(&file_, 0, sizeof file_); }

COggMemoryDecoder::~COggMemoryDecoder() { Close(); }

void COggMemoryDecoder::Close() {
  if (open_) ov_clear(&file_);
  open_ = false;
}

size_t COggMemoryDecoder::ReadCb(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<Source*>(source);
  if (size == 0 || count == 0 || s->current >= s->end) return 0;
  size_t left = static_cast<size_t>(s->end - s->current);
  size_t want = size * count;
  if (want / size != count) want = left;  // the product overflowed
  size_t n = want < left ? want : left;
  // Only whole items are delivered, as with fread: size 4, count 10 and 18 bytes left copy 16
  // bytes and return 4.
  n -= n % size;
  std::memcpy(ptr, s->current, n);
  s->current += n;
  return n / size;
}

// A target outside the buffer is refused; the cursor stays where it was.
int COggMemoryDecoder::SeekCb(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(source);
  const uint8_t* ref = whence == SEEK_SET ? s->base : whence == SEEK_CUR ? s->current : s->end;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  ogg_int64_t at = (ref - s->base) + offset;
  if (at < 0 || at > s->end - s->base) return -1;
  s->current = s->base + at;
  return 0;
}

// The bytes belong to the caller, so there is nothing to release.
int COggMemoryDecoder::CloseCb(void*) { return 0; }

long COggMemoryDecoder::TellCb(void* source) {
  auto* s = static_cast<Source*>(source);
  return static_cast<long>(s->current - s->base);
}

bool COggMemoryDecoder::Open(const void* data, uint32_t size) {
  Close();
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || size < 4 || std::memcmp(p, "OggS", 4) != 0) return false;
  // The library keeps the address of source_ for later callbacks, so it has to be a member and not
  // a local.
  source_ = Source{p, p, p + size};
  ov_callbacks cb{&COggMemoryDecoder::ReadCb, &COggMemoryDecoder::SeekCb, &COggMemoryDecoder::CloseCb,
                  &COggMemoryDecoder::TellCb};
  if (ov_open_callbacks(&source_, &file_, nullptr, 0, cb) != 0) return false;
  open_ = true;
  vorbis_info* vi = ov_info(&file_, -1);
  if (!vi || vi->channels < 1 || vi->channels > 255 || vi->rate <= 0) {
    Close();
    return false;
  }
  format_ = plat::WaveFormat::Pcm(static_cast<uint16_t>(vi->channels), static_cast<uint32_t>(vi->rate), 16);
  return true;
}

uint64_t COggMemoryDecoder::GetLength64() {
  if (!open_) return 0;
  ogg_int64_t total = ov_pcm_total(&file_, -1);
  if (total <= 0) return 0;
  // The total counts samples per channel: 44100 of them in 16-bit stereo are 44100 x 4 = 176400
  // bytes.
  return static_cast<uint64_t>(total) * format_.block_align;
}

uint32_t COggMemoryDecoder::GetLength() { return static_cast<uint32_t>(GetLength64()); }

bool COggMemoryDecoder::Read(void* out, uint32_t bytes) {
  if (!out || bytes == 0 || !open_) return false;
  auto* p = static_cast<char*>(out);
  uint32_t done = 0;
  bool ok = true;
  while (done < bytes) {
    uint32_t want = bytes - done;
    // One call may return less than asked for, hence the loop. The cap keeps the length positive
    // as an int.
    long n = ov_read(&file_, p + done, static_cast<int>(want > 0x40000000u ? 0x40000000u : want), 0, 2, 1, nullptr);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  if (done < bytes) std::memset(p + done, 0, bytes - done);
  Close();
  return ok;
}

}  // namespace engine
