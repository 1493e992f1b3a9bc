// The CD drive's track files over any bytes: the decoder by the first
// bytes, its length, a bounded decode from the start and from the middle.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/cd_track_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vn_fuzz_cd_track_" + std::to_string(::getpid()));
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const size_t written = std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (written != size) return 0;
  } else {
    return 0;
  }
  if (auto d = engine::OpenCdTrack(path)) {
    std::vector<int16_t> pcm(size_t{4096} * d->channels());
    size_t total = 0;
    while (total < (size_t{1} << 16)) {
      const size_t n = d->Read(pcm.data(), 4096);
      if (n == 0) break;
      total += n;
    }
    if (d->Seek(d->frames() / 2)) d->Read(pcm.data(), 4096);
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
