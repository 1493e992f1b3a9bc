/*
 * Decodes music files to 16-bit samples behind one interface. OpenCdTrack picks the decoder by the
 * file's first four bytes and returns it only when its Open accepts the format, mono or stereo.
 * Ogg data is decoded from the file as it is read, while a WAVE file is loaded whole. Seek and
 * Read count in frames, one sample for each channel.
 */
#include "sound/cd_track_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "sound/wave_reader.h"

namespace engine {

namespace {

// Owns the open Vorbis file, which stays open for the life of the decoder.
class OggTrack final : public plat::CdTrackDecoder {
 public:
  ~OggTrack() override {
    if (open_) ov_clear(&file_);
  }
  bool Open(const std::filesystem::path& path) {
    if (ov_fopen(path.c_str(), &file_) != 0) return false;
    // Set before the format checks, so a stream refused below is still released by the destructor.
    // After a failed ov_fopen there is nothing to clear.
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total < 0) return false;
    rate_ = static_cast<uint32_t>(info->rate);
    channels_ = static_cast<uint16_t>(info->channels);
    frames_ = static_cast<uint64_t>(total);
    return true;
  }
  uint32_t rate() const override { return rate_; }
  uint16_t channels() const override { return channels_; }
  uint64_t frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    // A frame past the end becomes the end, where Read returns 0.
    return ov_pcm_seek(&file_, static_cast<ogg_int64_t>(std::min(frame, frames_))) == 0;
  }
  size_t Read(int16_t* out, size_t frames) override {
    const size_t want = frames * channels_ * 2;
    size_t got = 0;
    char* to = reinterpret_cast<char*>(out);
    // ov_read hands out at most one packet's samples at a time, so it is asked until the request
    // is full.
    while (got < want) {
      int section = 0;
      const long n = ov_read(&file_, to + got, static_cast<int>(std::min<size_t>(want - got, 1 << 16)), 0, 2, 1,
                             &section);
      // Zero is the end of the stream and a negative value an error; both end the read with the
      // frames decoded so far.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got / (channels_ * 2u);
  }

 private:
  OggVorbis_File file_{};
  bool open_ = false;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint64_t frames_ = 0;
};

// A PCM WAVE file held in memory.
class WaveTrack final : public plat::CdTrackDecoder {
 public:
  bool Open(std::vector<uint8_t> bytes) {
    // The bytes are kept because Read takes its samples straight from them.
    bytes_ = std::move(bytes);
    WaveHeader h;
    if (ReadWaveHeader(bytes_.data(), bytes_.size(), h) != kWaveOk || !h.has_data || !h.format.IsPcm()) return false;
    const plat::WaveFormat& f = h.format;
    if ((f.bits != 8 && f.bits != 16) || f.channels < 1 || f.channels > 2 || f.rate == 0) return false;
    rate_ = f.rate;
    channels_ = f.channels;
    bytes_per_sample_ = f.bits / 8u;
    data_ = h.data_offset;
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo are 2 frames.
    frames_ = h.data_size / (bytes_per_sample_ * channels_);
    return true;
  }
  uint32_t rate() const override { return rate_; }
  uint16_t channels() const override { return channels_; }
  uint64_t frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    pos_ = std::min(frame, frames_);
    return true;
  }
  size_t Read(int16_t* out, size_t frames) override {
    // pos_ never exceeds frames_, so the difference cannot wrap; at the end it is 0.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, frames_ - pos_));
    const uint8_t* p = bytes_.data() + data_ + pos_ * bytes_per_sample_ * channels_;
    for (size_t i = 0; i < n * channels_; ++i) {
      if (bytes_per_sample_ == 1) {
        // 8-bit WAVE samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        out[i] = static_cast<int16_t>((p[i] - 128) << 8);
      } else {
        out[i] = static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8);
      }
    }
    pos_ += n;
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint32_t bytes_per_sample_ = 2;
  size_t data_ = 0;
  uint64_t frames_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<plat::CdTrackDecoder> OpenCdTrack(const std::filesystem::path& path) {
  char head[4] = {};
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    // A file shorter than four bytes is refused.
    if (n != 4) return nullptr;
  } else {
    return nullptr;
  }
  if (std::memcmp(head, "OggS", 4) == 0) {
    auto d = std::make_unique<OggTrack>();
    if (d->Open(path)) return d;
    return nullptr;
  }
  if (std::memcmp(head, "RIFF", 4) == 0) {
    std::vector<uint8_t> bytes;
    auto d = std::make_unique<WaveTrack>();
    if (plat::ReadWholeFile(path, bytes) && d->Open(std::move(bytes))) return d;
  }
  return nullptr;
}

}  // namespace engine
