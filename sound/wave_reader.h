// Readers of RIFF WAVE files: over a whole file in memory (the sound
// system's copy), over an entry read as a stream, and over the first bytes of
// a music part. Every size and offset read from a file is checked against the
// bytes there are; nothing is read outside them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio_format.h"
#include "sound/read_stream.h"

namespace engine {

// ReadWaveHeader's error numbers.
constexpr int32_t kWaveOk = 0;
constexpr int32_t kWaveNoFormat = 1;   // no "fmt " chunk
constexpr int32_t kWaveBadChunk = 6;   // not RIFF WAVE, a chunk past the form, compressed without "fact"
constexpr int32_t kWaveNoMemory = 7;

constexpr uint32_t kNoSampleCount = 0xFFFFFFFFu;

// What ReadWaveHeader found.
struct WaveHeader {
  plat::WaveFormat format;
  uint32_t format_size = 0;   // 16 for PCM, else 18 + extra
  uint32_t data_size = 0;     // of the first "data" chunk with samples
  uint32_t data_offset = 0;   // where its samples start in the file
  bool has_data = false;
  uint32_t sample_count = 0;  // from "fact", or data / block size for PCM
};

// Reads the header of the RIFF WAVE file in `data` (`size` bytes). The form
// ends at its RIFF size or at the end of the bytes, whichever comes first.
int32_t ReadWaveHeader(const uint8_t* data, size_t size, WaveHeader& out);

// Parses a RIFF WAVE entry of `limit` bytes from `file` (positioned at its
// start) until both a "fmt " (14 bytes at least, 18 read at most) and a
// "data" chunk were seen. `data` receives a copy of the samples, clamped to
// the bytes left in the entry, and `size` their count. Any output may be null.
bool ParseWaveFile(IReadStream& file, uint32_t limit, plat::WaveFormat* format, std::vector<uint8_t>* data,
                   uint32_t* size);

// A music part: its data lies in [start, end) of its file.
struct StreamPartRange {
  int64_t start = 0;
  int64_t end = 0;
};

// Reads the WAVE header from the first `n` bytes of a music part (the
// stream player reads 48): "RIFF" at 0, "WAVE" at 8, then chunks while a
// whole 8-byte header lies within. A "fmt " chunk's 18 bytes must lie within
// too. On success the part is narrowed to the "data" payload (never past its
// old end) and `format` filled. The record is the chunk's first 18 bytes;
// for a chunk shorter than that the bytes past it are the next header's,
// kept as they stand unless `clear_short_format` clears them (so a 16-byte
// "fmt " chunk gives an extra size of 0).
bool ReadWaveFileHeader(const uint8_t* head, size_t n, StreamPartRange& part, plat::WaveFormat& format,
                        bool clear_short_format = false);

}  // namespace engine
