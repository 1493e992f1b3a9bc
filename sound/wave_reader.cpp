/*
 * Walks the chunks of RIFF WAVE data in three ways: over a whole file in memory, front to back
 * over a stream, and over just the first bytes of a music part. Each walk steps over an 8-byte
 * chunk header, the body and a pad byte after an odd size, and hands the "fmt " record to
 * plat::WaveFormat::Parse. No state is kept between calls, but the stream walk consumes what it
 * passes, so after a failure the stream stands wherever the walk stopped.
 */
#include "sound/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

bool IsCode(const uint8_t* p, const char* code) { return std::memcmp(p, code, 4) == 0; }

// Skips `n` bytes of a stream; false when it ends first.
bool Skip(IReadStream& file, uint32_t n) {
  // The stream is advanced by reading into a fixed buffer, so a large size taken from a file costs
  // no allocation: 1000 bytes go as 512 and then 488.
  uint8_t scratch[512];
  while (n > 0) {
    uint32_t step = std::min<uint32_t>(n, sizeof scratch);
    if (file.Read(scratch, step) != step) return false;
    n -= step;
  }
  return true;
}

}  // namespace

// Offsets are 64-bit so that a chunk size near 2^32 cannot wrap around the bound check. On an
// error `out` may already hold the place of the data chunk, so its fields count only with kWaveOk.
int32_t ReadWaveHeader(const uint8_t* data, size_t size, WaveHeader& out) {
  out = WaveHeader{};
  if (!data || size < 12 || !IsCode(data, "RIFF") || !IsCode(data + 8, "WAVE")) return kWaveBadChunk;
  uint64_t form_end = std::min<uint64_t>(8ull + plat::ReadLe32(data + 4), size);
  bool have_fmt = false;
  std::vector<uint8_t> fmt;
  uint32_t count = kNoSampleCount;
  uint64_t at = 12;
  while (at + 8 <= form_end) {
    const uint8_t* head = data + at;
    uint32_t chunk = plat::ReadLe32(head + 4);
    uint64_t body = at + 8;
    if (body + chunk > form_end) return kWaveBadChunk;
    if (IsCode(head, "fmt ") && !have_fmt) {
      try {
        // At least 18 zeroed bytes are parsed, so a 16-byte record gets an extra size of 0.
        fmt.assign(std::max<uint32_t>(chunk, 18), 0);
      } catch (const std::bad_alloc&) {
        return kWaveNoMemory;
      }
      std::memcpy(fmt.data(), data + body, chunk);
      have_fmt = true;
    } else if (IsCode(head, "data") && !out.has_data && chunk > 0) {
      out.has_data = true;
      out.data_size = chunk;
      out.data_offset = static_cast<uint32_t>(body);
    } else if (IsCode(head, "fact") && count == kNoSampleCount && chunk >= 4) {
      count = plat::ReadLe32(data + body);
    }
    at = body + chunk + (chunk & 1);
  }
  if (!have_fmt) return kWaveNoFormat;
  out.format = plat::WaveFormat::Parse(fmt.data(), static_cast<uint32_t>(fmt.size()));
  out.format_size = out.format.RecordSize();
  if (count == kNoSampleCount) {
    if (!out.format.IsPcm()) return kWaveBadChunk;
    // 1000 bytes in blocks of 4 give 250 samples. A block size of 0 gives 0 instead of dividing by
    // zero, and a file without samples also ends with 0.
    count = out.format.block_align ? out.data_size / out.format.block_align : 0;
  }
  out.sample_count = count;
  return kWaveOk;
}

// The walk is bounded by `limit`; the size in the RIFF header is not looked at. The outputs are
// reset first, yet a failure further on can leave the format or the size filled.
bool ParseWaveFile(IReadStream& file, uint32_t limit, plat::WaveFormat* format, std::vector<uint8_t>* data,
                   uint32_t* size) {
  if (format) *format = plat::WaveFormat{};
  if (data) data->clear();
  if (size) *size = 0;
  uint8_t head[12];
  if (file.Read(head, 12) != 12 || !IsCode(head, "RIFF") || !IsCode(head + 8, "WAVE")) return false;
  // What the entry holds after the 12-byte RIFF header.
  const uint64_t room = limit > 12 ? limit - 12u : 0;
  uint64_t consumed = 0;
  bool seen_fmt = false, seen_data = false;
  while (consumed < room) {
    uint8_t ch[8];
    if (file.Read(ch, 8) != 8) return false;
    consumed += 8;
    uint32_t chunk = plat::ReadLe32(ch + 4);
    uint32_t pad = chunk & 1;
    if (IsCode(ch, "fmt ") && !seen_fmt) {
      if (chunk < 14) return false;
      uint8_t rec[18] = {};
      uint32_t take = std::min<uint32_t>(chunk, 18);
      if (file.Read(rec, take) != take) return false;
      if (format) *format = plat::WaveFormat::Parse(rec, take);
      // `take` is at most `chunk`, so the subtraction cannot wrap. The rest must be read away for
      // the next header to be found in its place.
      if (!Skip(file, chunk - take + pad)) return false;
      consumed += uint64_t{chunk} + pad;
      seen_fmt = true;
    } else if (IsCode(ch, "data") && !seen_data) {
      // A size past the entry would take the next entry's bytes: clamp it.
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(chunk, room > consumed ? room - consumed : 0));
      // With a limit of 100 the room is 88. After a 16-byte "fmt " chunk and this header 32 bytes
      // are consumed, so a claimed size of 1000 becomes 56.
      if (size) *size = n;
      if (data) {
        try {
          data->assign(n, 0);
        } catch (const std::bad_alloc&) {
          // When memory runs out the samples are skipped instead, and the parse can still succeed
          // with `data` empty and `size` set.
          data->clear();
        }
        if (!data->empty() && file.Read(data->data(), n) != n) return false;
        if (data->empty() && !Skip(file, n)) return false;
      } else if (!Skip(file, n)) {
        return false;
      }
      consumed += n;
      // A clamped chunk ends with the entry and has no pad byte to step over. A pad byte missing
      // at the end of the stream is no failure, since the samples are already in.
      if (n == chunk && pad) {
        Skip(file, pad);
        consumed += pad;
      }
      seen_data = true;
    } else {
      if (!Skip(file, chunk)) return false;
      if (pad) Skip(file, pad);
      consumed += uint64_t{chunk} + pad;
    }
    if (seen_fmt && seen_data) return true;
  }
  return false;
}

bool ReadWaveFileHeader(const uint8_t* head, size_t n, StreamPartRange& part, plat::WaveFormat& format,
                        bool clear_short_format) {
  if (!head || n < 12 || !IsCode(head, "RIFF") || !IsCode(head + 8, "WAVE")) return false;
  size_t at = 12;
  bool have_fmt = false;
  while (at + 8 <= n) {
    uint32_t chunk = plat::ReadLe32(head + at + 4);
    if (IsCode(head + at, "fmt ")) {
      // Only bytes that were read may be used.
      if (at + 8 + 18 > n) return false;
      uint8_t record[18];
      std::memcpy(record, head + at + 8, sizeof record);
      if (clear_short_format && chunk < sizeof record) std::memset(record + chunk, 0, sizeof record - chunk);
      format = plat::WaveFormat::Parse(record, sizeof record);
      have_fmt = true;
    } else if (IsCode(head + at, "data")) {
      // Data ahead of any "fmt " chunk still succeeds, with a default format replacing what the
      // caller passed in.
      if (!have_fmt) format = plat::WaveFormat{};
      int64_t start = part.start + static_cast<int64_t>(at + 8);
      if (start > part.end) return false;
      // For a part of 1000 to 5000 with its payload at byte 44 and a chunk of 2000, the range
      // becomes 1044 to 3044. The part is changed only here, so a false result leaves it as it
      // was.
      part.end = std::min<int64_t>(start + chunk, part.end);
      part.start = start;
      return true;
    }
    at += 8 + static_cast<size_t>(chunk) + (chunk & 1);
  }
  return false;
}

}  // namespace engine
