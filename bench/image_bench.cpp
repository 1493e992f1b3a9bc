// Decoding a 640x480 photograph-like picture in each of the engine's image
// formats, beside libpng decoding the same picture as PNG in the same run.
// Every benchmark counts the bytes of one 640x480 32-bit frame per decode.
//   build/bench/bench/image_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/image_writer.h"
#include "graphics/image_formats.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;

const fixtures::Picture& Photo() {
  static const fixtures::Picture p = fixtures::PhotoLikePicture(kW, kH, 7);
  return p;
}

// The picture as 32-bit pixels (blue first), alpha kept or made opaque.
std::vector<uint8_t> Bgra(const fixtures::Picture& p, bool alpha) {
  std::vector<uint8_t> out(p.pixels.size() * 4);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    uint32_t v = alpha ? p.pixels[i] : (p.pixels[i] | 0xFF000000u);
    std::memcpy(&out[i * 4], &v, 4);
  }
  return out;
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bgra, bool alpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> pixels;
  if (alpha) {
    pixels = bgra;
  } else {
    for (size_t i = 0; i < bgra.size(); i += 4) pixels.insert(pixels.end(), &bgra[i], &bgra[i] + 3);
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

void DecodePng(benchmark::State& state, std::vector<uint8_t> png) {
  std::vector<uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("libpng could not read its own picture");
      return;
    }
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(png.size());
}

template <typename Decode>
void DecodeOurs(benchmark::State& state, std::vector<uint8_t> file, Decode decode) {
  for (auto _ : state) {
    engine::DecodedImage image;
    if (!decode(file, image)) {
      state.SkipWithError("the picture did not decode");
      return;
    }
    benchmark::DoNotOptimize(image.pixels.get());
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

int Register() {
  const fixtures::Picture& photo = Photo();
  fixtures::IndexedPicture quantized = fixtures::QuantizedPicture(photo);
  // The quantized picture as true colour, for libpng's side of the "256G" pair.
  fixtures::Picture quantized_rgb = fixtures::FlatPicture(kW, kH, 0);
  for (size_t i = 0; i < quantized.indices.size(); ++i) {
    const uint8_t* e = &quantized.palette[quantized.indices[i] * 4];
    quantized_rgb.pixels[i] = e[0] | e[1] << 8 | e[2] << 16;
  }

  benchmark::RegisterBenchmark("256g/lzss", DecodeOurs<bool (*)(std::span<const uint8_t>, engine::DecodedImage&)>,
                               fixtures::Encode256(quantized), engine::Decode256Colour);
  benchmark::RegisterBenchmark("256g/libpng_same_picture", DecodePng, EncodePng(Bgra(quantized_rgb, false), false));
  benchmark::RegisterBenchmark("full/opcodes", DecodeOurs<bool (*)(std::span<const uint8_t>, engine::DecodedImage&)>,
                               fixtures::EncodeFull(photo), engine::DecodeFullColour);
  benchmark::RegisterBenchmark("full/libpng_same_picture", DecodePng, EncodePng(Bgra(photo, false), false));
  const std::vector<uint8_t> format2 = fixtures::EncodeFormat2(photo, true);
  for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2}) {
    const engine::PixelKernels* k = engine::KernelsFor(level);
    if (!k) continue;
    static const char* kNames[] = {"format2/run_length_plain", "format2/run_length_sse2", "format2/run_length_avx2"};
    benchmark::RegisterBenchmark(kNames[static_cast<int>(level)], [format2, k](benchmark::State& state) {
      DecodeOurs(state, format2,
                 [k](std::span<const uint8_t> b, engine::DecodedImage& im) { return engine::DecodeFormat2(b, im, *k); });
    });
  }
  benchmark::RegisterBenchmark("format2/libpng_same_picture", DecodePng, EncodePng(Bgra(photo, true), true));

  // A picture of flat areas (as drawn characters are): repeats and copies,
  // where the SIMD moves count.
  fixtures::Picture cel = fixtures::FlatPicture(kW, kH, 0);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      int dx = x - kW / 2, dy = y - kH / 2;
      uint32_t ring = static_cast<uint32_t>((dx * dx + dy * dy) / 1600);
      cel.At(x, y) = 0xFF000000u | (ring * 0x00251A0Fu & 0x00FFFFFFu) | ((x / 24) & 1);
    }
  const std::vector<uint8_t> cel2 = fixtures::EncodeFormat2(cel, true);
  for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2}) {
    const engine::PixelKernels* k = engine::KernelsFor(level);
    if (!k) continue;
    static const char* kNames[] = {"format2_flat_areas/run_length_plain", "format2_flat_areas/run_length_sse2",
                                   "format2_flat_areas/run_length_avx2"};
    benchmark::RegisterBenchmark(kNames[static_cast<int>(level)], [cel2, k](benchmark::State& state) {
      DecodeOurs(state, cel2,
                 [k](std::span<const uint8_t> b, engine::DecodedImage& im) { return engine::DecodeFormat2(b, im, *k); });
    });
  }
  benchmark::RegisterBenchmark("format2_flat_areas/libpng_same_picture", DecodePng, EncodePng(Bgra(cel, true), true));
  return 0;
}
const int registered = Register();

}  // namespace
