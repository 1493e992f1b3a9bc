// Ogg Vorbis decoded from memory through libvorbisfile, as 16-bit
// little-endian signed PCM. The caller keeps the buffer for the decoder's life.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>

#include "platform/audio_format.h"

namespace engine {

class COggMemoryDecoder {
 public:
  COggMemoryDecoder();
  virtual ~COggMemoryDecoder();
  COggMemoryDecoder(const COggMemoryDecoder&) = delete;
  COggMemoryDecoder& operator=(const COggMemoryDecoder&) = delete;

  // False unless the data begins with "OggS" and libvorbisfile opens it.
  virtual bool Open(const void* data, uint32_t size);
  virtual const plat::WaveFormat* GetInfo() const { return &format_; }
  // Bytes of PCM the stream says it holds (low 32 bits), 0 when unknown.
  virtual uint32_t GetLength();
  // The stream's own total in bytes, whole.
  uint64_t GetLength64();
  // Decodes `bytes` into `out`; past the end of the stream the rest is
  // silence (true); a decoding error fills the rest with silence and gives
  // false. Either way the stream is closed afterwards.
  virtual bool Read(void* out, uint32_t bytes);

 private:
  struct Source {
    const uint8_t* base = nullptr;
    const uint8_t* current = nullptr;
    const uint8_t* end = nullptr;
  };
  static size_t ReadCb(void* ptr, size_t size, size_t count, void* source);
  static int SeekCb(void* source, ogg_int64_t offset, int whence);
  static int CloseCb(void* source);
  static long TellCb(void* source);
  void Close();

  plat::WaveFormat format_;
  Source source_;
  OggVorbis_File file_;
  bool open_ = false;
};

}  // namespace engine
