// "FULL" images: size and the 24-bit opcode stream from any bytes.
#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzFormat1(data, size, "FULL", engine::DecodeFullColour, 4, 6, 2);
}
