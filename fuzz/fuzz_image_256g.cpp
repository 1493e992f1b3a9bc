// "256G" images: header, colour table and LZSS data from any bytes.
#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzFormat1(data, size, "256G", engine::Decode256Colour, 8, 12, 4);
}
