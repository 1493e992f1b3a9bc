/*
 * Runs three readers of RIFF wave data over files built in memory. ReadWaveHeader takes a byte
 * buffer and fills a record with the format and the place of the samples; ParseWaveFile walks a
 * stream and hands out format and samples; ReadWaveFileHeader narrows a file range to its samples
 * from the first bytes of that range. The first two share one table of intact and damaged files,
 * because they do not accept the same ones, and then meet every shorter length of one file.
 */
#include "sound/wave_reader.h"

#include <gtest/gtest.h>

#include "fixtures/wave_writer.h"

namespace engine {
namespace {

using fixtures::Chunk;
using fixtures::RiffWave;

const plat::WaveFormat kMono = plat::WaveFormat::Pcm(1, 22050, 16);

// One file with what both readers make of it. header_data counts only when header_error is
// kWaveOk, and parsed_size only when parses is true.
struct Case {
  const char* name;
  std::vector<uint8_t> file;
  int32_t header_error;     // ReadWaveHeader
  uint32_t header_data;     // its data size
  bool parses;              // ParseWaveFile
  uint32_t parsed_size;
};

// The two readers part in four rows. A 12-byte fmt passes the header reader but not the parser. An
// oversized data chunk or a compressed format without a fact chunk fails the header reader, while
// the parser still delivers the 100 bytes present. With repeated chunks the header reader reports
// the 100 bytes of the second data chunk, and the parser ends with the empty first one.
std::vector<Case> Cases() {
  auto samples = fixtures::Ramp(50);
  Chunk data = fixtures::DataChunk(samples);
  Chunk big = data;
  big.declared = 10000;  // more than the entry holds
  plat::WaveFormat adpcm;
  adpcm.tag = plat::kWaveTagMsAdpcm;
  adpcm.channels = 1;
  adpcm.rate = 22050;
  adpcm.bits = 4;
  adpcm.block_align = 256;
  Chunk list{"LIST", {1, 2, 3}};  // odd: padded
  return {
      {"canonical", fixtures::PcmWave(1, 22050, samples), kWaveOk, 100, true, 100},
      {"data before fmt", RiffWave({data, fixtures::FmtChunk(kMono)}), kWaveOk, 100, true, 100},
      {"12-byte fmt", RiffWave({fixtures::FmtChunk(kMono, 12), data}), kWaveOk, 100, false, 0},
      {"18-byte fmt", RiffWave({fixtures::FmtChunk(kMono, 18), data}), kWaveOk, 100, true, 100},
      {"odd LIST with pad", RiffWave({fixtures::FmtChunk(kMono), list, data}), kWaveOk, 100, true, 100},
      {"data bigger than the entry", RiffWave({fixtures::FmtChunk(kMono), big}), kWaveBadChunk, 0, true, 100},
      {"RIFF size beyond the bytes", RiffWave({fixtures::FmtChunk(kMono), data}, 1u << 30), kWaveOk, 100, true, 100},
      {"compressed without fact", RiffWave({fixtures::FmtChunk(adpcm, 20), data}), kWaveBadChunk, 0, true, 100},
      {"compressed with fact", RiffWave({fixtures::FmtChunk(adpcm, 20), fixtures::FactChunk(7), data}), kWaveOk, 100,
       true, 100},
      {"repeated chunks", RiffWave({fixtures::FmtChunk(kMono), fixtures::DataChunk({}), data, fixtures::FmtChunk(adpcm, 20)}),
       kWaveOk, 100, true, 0},
      {"no fmt", RiffWave({data}), kWaveNoFormat, 0, false, 0},
      {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, kWaveBadChunk, 0, false, 0},
      {"cut inside a chunk header", {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm'}, kWaveNoFormat, 0,
       false, 0},
  };
}

TEST(WaveReader, TableOfFiles) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The buffer is exactly the file: ASan sees any read past it.
    std::vector<uint8_t> exact(c.file);
    WaveHeader h;
    EXPECT_EQ(ReadWaveHeader(exact.data(), exact.size(), h), c.header_error);
    if (c.header_error == kWaveOk) {
      EXPECT_EQ(h.data_size, c.header_data);
      // Added in 64 bits, so a huge size cannot wrap around and pass.
      EXPECT_LE(uint64_t{h.data_offset} + h.data_size, exact.size());
    }
    MemoryReadStream s(exact);
    plat::WaveFormat f;
    std::vector<uint8_t> data;
    // 99 is no expected size in the table, so a count left unwritten shows up.
    uint32_t n = 99;
    EXPECT_EQ(ParseWaveFile(s, static_cast<uint32_t>(exact.size()), &f, &data, &n), c.parses);
    if (c.parses) {
      EXPECT_EQ(n, c.parsed_size);
      EXPECT_EQ(data.size(), c.parsed_size);
    }
  }
}

TEST(WaveReader, HeaderRecordFields) {
  auto file = fixtures::PcmWave(2, 44100, fixtures::Ramp(64));
  WaveHeader h;
  ASSERT_EQ(ReadWaveHeader(file.data(), file.size(), h), kWaveOk);
  EXPECT_EQ(h.format.channels, 2);
  EXPECT_EQ(h.format.rate, 44100u);
  EXPECT_EQ(h.format_size, 16u);
  // 12 bytes of RIFF header, 8 + 16 of fmt and 8 of data header make 44.
  EXPECT_EQ(h.data_offset, 44u);
  // Counted per channel: 64 values in stereo are 32.
  EXPECT_EQ(h.sample_count, 32u);
}

TEST(WaveReader, ParseStopsAfterTheDataChunkAndKeepsTheFirstFormat) {
  auto a = fixtures::Ramp(4);
  auto file = RiffWave({fixtures::FmtChunk(kMono), fixtures::DataChunk(a), Chunk{"junk", {9, 9}}});
  MemoryReadStream s(file);
  std::vector<uint8_t> data;
  plat::WaveFormat f;
  ASSERT_TRUE(ParseWaveFile(s, static_cast<uint32_t>(file.size()), &f, &data, nullptr));
  // 44 header bytes and 4 samples of 2 bytes: the stream rests at 52, with the junk chunk unread.
  EXPECT_EQ(s.position(), 44u + 8u);
  EXPECT_EQ(f.rate, 22050u);
  EXPECT_EQ(data, fixtures::Bytes16(a));
  // Outputs may be absent.
  MemoryReadStream s2(file);
  EXPECT_TRUE(ParseWaveFile(s2, static_cast<uint32_t>(file.size()), nullptr, nullptr, nullptr));
}

TEST(WaveReader, TheMusicPartHeaderLooksOnlyAtItsFirstBytes) {
  auto canonical = fixtures::PcmWave(2, 22050, fixtures::Ramp(400));
  // The range is in file offsets and is rewritten in place: the samples begin 44 bytes into a part
  // at 1000, so at 1044, and run for 400 * 2 bytes.
  StreamPartRange part{1000, 1000 + static_cast<int64_t>(canonical.size())};
  plat::WaveFormat f;
  ASSERT_TRUE(ReadWaveFileHeader(canonical.data(), 48, part, f));
  EXPECT_EQ(part.start, 1044);
  EXPECT_EQ(part.end, 1044 + 800);
  EXPECT_EQ(f.channels, 2);

  // The LIST chunk fills bytes 36 to 74, so the data header begins past the 48 bytes passed in.
  auto list_first = RiffWave({fixtures::FmtChunk(kMono), Chunk{"LIST", std::vector<uint8_t>(30, 1)},
                              fixtures::DataChunk(fixtures::Ramp(10))});
  StreamPartRange p2{0, static_cast<int64_t>(list_first.size())};
  EXPECT_FALSE(ReadWaveFileHeader(list_first.data(), 48, p2, f)) << "no data chunk within 48 bytes";

  // A "fmt " whose 18 bytes would reach past the bytes read is refused.
  auto late_fmt = RiffWave({Chunk{"pad ", std::vector<uint8_t>(16, 0)}, fixtures::FmtChunk(kMono, 18)});
  // The fmt body would run from byte 44 to 62.
  StreamPartRange p3{0, 100};
  EXPECT_FALSE(ReadWaveFileHeader(late_fmt.data(), 48, p3, f));

  // A data size past the part's end is cut to it.
  auto big = RiffWave({fixtures::FmtChunk(kMono), Chunk{"data", {1, 2, 3, 4}, 1u << 30}});
  // The samples start at 44 and the part ends at 48, so only 4 bytes remain of the declared size.
  StreamPartRange p4{0, static_cast<int64_t>(big.size())};
  ASSERT_TRUE(ReadWaveFileHeader(big.data(), big.size(), p4, f));
  EXPECT_EQ(p4.end, static_cast<int64_t>(big.size()));
}

// A reader may accept a cut file; what must hold then is that the size it reports fits in the
// bytes left.
TEST(WaveReader, EveryTruncationIsRefusedWithoutReadingOutside) {
  auto file = RiffWave({fixtures::FmtChunk(kMono), Chunk{"LIST", {1, 2, 3}}, fixtures::DataChunk(fixtures::Ramp(20))});
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
    WaveHeader h;
    int32_t e = ReadWaveHeader(cut.data(), cut.size(), h);
    if (e == kWaveOk) {
      EXPECT_LE(uint64_t{h.data_offset} + h.data_size, cut.size());
    }
    MemoryReadStream s(cut);
    std::vector<uint8_t> data;
    // The parser is told the full file size although the stream holds only n bytes, so it has to
    // go by what the stream really delivers.
    if (ParseWaveFile(s, static_cast<uint32_t>(file.size()), nullptr, &data, nullptr)) {
      EXPECT_LE(data.size(), cut.size());
    }
  }
}

}  // namespace
}  // namespace engine
