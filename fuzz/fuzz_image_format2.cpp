// Format-2 images: header, offsets, run-length stream and part table from any
// bytes. Every SIMD form must decode exactly as the plain one.
#include <cstring>

#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (fuzzing::TooLargeToWalk(bytes, 8, 10, 2)) return 0;
  engine::DecodedImage plain;
  const bool ok = engine::DecodeFormat2(bytes, plain, engine::PlainKernels());
  for (const engine::PixelKernels* k : {engine::Sse2Kernels(), engine::Avx2Kernels()}) {
    if (!k) continue;
    engine::DecodedImage simd;
    if (engine::DecodeFormat2(bytes, simd, *k) != ok) __builtin_trap();
    if (ok && (std::memcmp(simd.pixels.get(), plain.pixels.get(), static_cast<size_t>(plain.stride) * plain.height) != 0 ||
               simd.alpha != plain.alpha))
      __builtin_trap();
  }
  fuzzing::ReadEntry(bytes);
  return 0;
}
