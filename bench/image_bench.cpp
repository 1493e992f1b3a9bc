// Decoding a 640x480 photograph-like picture in each of the engine's image
// formats, beside libpng decoding the same picture as PNG in the same run.
// Every benchmark counts the bytes of one 640x480 32-bit frame per decode.
// The second branch's loader is measured on its scrambled PNG container:
// from the image set (a packed archive file) and from the entry in memory,
// beside libpng's own read of the same PNG with the same transforms.
//   build/bench/bench/image_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "branch2/media/image_archive.h"
#include "fixtures/archive_writer.h"
#include "fixtures/image_container_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/image_formats.h"

namespace {

// The pictures, buffers and byte counts below all rest on this size. LibpngRead fills kH rows of
// kW * 4 bytes whatever the file says, so its input must be exactly this large.
constexpr int kW = 640, kH = 480;
// Widened before multiplying, so the product is 64-bit: 640 * 480 * 4 = 1,228,800 bytes.
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;

const fixtures::Picture& Photo() {
  // Built on the first call and shared afterwards, which also makes it usable while Register runs
  // during static initialisation.
  static const fixtures::Picture p = fixtures::PhotoLikePicture(kW, kH, 7);
  return p;
}

// The picture as 32-bit pixels (blue first), alpha kept or made opaque.
std::vector<uint8_t> Bgra(const fixtures::Picture& p, bool alpha) {
  std::vector<uint8_t> out(p.pixels.size() * 4);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    // Setting the top byte makes a pixel opaque and leaves its colour alone: 0x00123456 becomes
    // 0xFF123456.
    uint32_t v = alpha ? p.pixels[i] : (p.pixels[i] | 0xFF000000u);
    // Copies the value in machine order; on a little-endian machine 0xFF123456 is laid out as 56
    // 34 12 FF, blue first.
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
    // Keeps three bytes of every four, dropping alpha, so 8 input bytes become 6.
    for (size_t i = 0; i < bgra.size(); i += 4) pixels.insert(pixels.end(), &bgra[i], &bgra[i] + 3);
  }
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size needed; the second call does the writing.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  // A failure gives an empty vector, which DecodePng then reports as an unreadable picture.
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  // The second call leaves the number of bytes actually written in `size`, which can be less than
  // the first estimate.
  out.resize(size);
  return out;
}

void DecodePng(benchmark::State& state, std::vector<uint8_t> png) {
  // Allocated once outside the loop, so the timing covers decoding and not this buffer.
  std::vector<uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    // A fresh control structure for each decode, because finishing a read releases what the
    // beginning attached to it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("libpng could not read its own picture");
      return;
    }
    // Must be set between the begin and finish calls. It makes libpng deliver four bytes a pixel
    // even for a file without alpha.
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(png.size());
}

// Times any decoder that takes the file bytes and returns false on failure, be it a plain function
// or a lambda. The image is created inside the loop, so what the decoder allocates for it is part
// of the measured time.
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

// libpng's ordinary read interface from memory into one 32-bit frame, blue
// first, a filler byte where the picture has no alpha: the least any PNG
// loader of this layout does.
struct PngMemory {
  const uint8_t* data;
  size_t size;
  // Bytes already handed out. It never passes `size`, which keeps the unsigned `size - at` from
  // wrapping.
  size_t at;
};
void ReadPngMemory(png_structp png, png_bytep out, png_size_t n) {
  PngMemory* m = static_cast<PngMemory*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in LibpngRead, so the copy below never
  // runs past the end of the data.
  if (n > m->size - m->at) png_error(png, "short");
  std::memcpy(out, m->data + m->at, n);
  m->at += n;
}
// `frame` must hold kFrameBytes and `rows` kH pointers; the caller reuses both across iterations.
bool LibpngRead(const std::vector<uint8_t>& file, std::vector<uint8_t>& frame, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngMemory m{file.data(), file.size(), 0};
  bool ok = false;
  // A libpng error comes back here with a nonzero value, which skips the block and leaves `ok`
  // false.
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &m, ReadPngMemory);
    png_read_info(png, info);
    // Without alpha a pixel would take three bytes; the filler after the colour makes it four, as
    // the row step below expects.
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Applies the transforms requested above, so they have to come before it.
    png_read_update_info(png, info);
    // Rows lie back to back: row 1 starts at byte 2560, row 2 at 5120.
    for (int y = 0; y < kH; ++y) rows[y] = frame.data() + y * kW * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    // Set after the last libpng call of the block, so no later error can jump back past it.
    ok = true;
  }
  // Reached after success and after an error alike, so both paths release the reader.
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

void LibpngBaseline(benchmark::State& state, std::vector<uint8_t> png) {
  std::vector<uint8_t> frame(kFrameBytes);
  std::vector<png_bytep> rows(kH);
  for (auto _ : state) {
    if (!LibpngRead(png, frame, rows)) {
      state.SkipWithError("libpng could not read its own picture");
      return;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(png.size());
}

void ContainerFromMemory(benchmark::State& state, std::vector<uint8_t> entry) {
  // One decoder serves all iterations, while each returned surface is released within its own.
  branch2::CImageDecoder decoder;
  for (auto _ : state) {
    std::unique_ptr<branch2::CAlphaSurface> s = decoder.ReadImage(entry);
    if (!s) {
      state.SkipWithError("the container did not decode");
      return;
    }
    benchmark::DoNotOptimize(s->m_bits);
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(entry.size());
}

void ContainerFromImageSet(benchmark::State& state, std::vector<uint8_t> entry) {
  // The folder, the archive file and the set are prepared before the loop, so only LoadImage is
  // timed.
  fixtures::TempFolder folder("vn_image_bench");
  fixtures::WriteBytes(folder / "GGD", fixtures::PackedArchive({{"PHOTO.PNG", entry}}));
  branch2::CImageArchive archive;
  if (!archive.Build(folder.path(), "GGD", 10, false)) {
    state.SkipWithError("no image set");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<branch2::CAlphaSurface> s = archive.LoadImage("PHOTO.PNG", true);
    if (!s) {
      state.SkipWithError("the picture did not load");
      return;
    }
    benchmark::DoNotOptimize(s->m_bits);
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  state.counters["file_bytes"] = static_cast<double>(entry.size());
}

// Encodes every test picture and registers the benchmarks. This happens at each start of the
// program, and the registrations hold copies of the data because the locals here are gone by the
// time a benchmark runs.
int Register() {
  const fixtures::Picture& photo = Photo();
  fixtures::IndexedPicture quantized = fixtures::QuantizedPicture(photo);
  // The quantized picture as true colour, for libpng's side of the "256G" pair.
  fixtures::Picture quantized_rgb = fixtures::FlatPicture(kW, kH, 0);
  for (size_t i = 0; i < quantized.indices.size(); ++i) {
    // A palette entry takes four bytes, so index 3 starts at byte 12.
    const uint8_t* e = &quantized.palette[quantized.indices[i] * 4];
    // The first byte lands in the lowest, blue position: bytes 10 20 30 in hex give 0x302010.
    // Alpha stays 0 here, and Bgra makes the pixels opaque.
    quantized_rgb.pixels[i] = e[0] | e[1] << 8 | e[2] << 16;
  }

  // The decoder type is spelled out because it cannot be deduced when DecodeOurs itself is passed
  // as an argument.
  benchmark::RegisterBenchmark("256g/lzss", DecodeOurs<bool (*)(std::span<const uint8_t>, engine::DecodedImage&)>,
                               fixtures::Encode256(quantized), engine::Decode256Colour);
  benchmark::RegisterBenchmark("256g/libpng_same_picture", DecodePng, EncodePng(Bgra(quantized_rgb, false), false));
  benchmark::RegisterBenchmark("full/opcodes", DecodeOurs<bool (*)(std::span<const uint8_t>, engine::DecodedImage&)>,
                               fixtures::EncodeFull(photo), engine::DecodeFullColour);
  benchmark::RegisterBenchmark("full/libpng_same_picture", DecodePng, EncodePng(Bgra(photo, false), false));
  const std::vector<uint8_t> format2 = fixtures::EncodeFormat2(photo, true);
  for (auto level : {engine::SimdLevel::kPlain, engine::SimdLevel::kSse2, engine::SimdLevel::kAvx2}) {
    const engine::PixelKernels* k = engine::KernelsFor(level);
    // A level without kernels is left out instead of being registered to fail.
    if (!k) continue;
    static const char* kNames[] = {"format2/run_length_plain", "format2/run_length_sse2", "format2/run_length_avx2"};
    // The enum value picks the name, so the names must follow the order of the SimdLevel values.
    // The lambda copies the encoded bytes but only the pointer to the kernels.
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
      // Squared distance from the centre in steps of 1600: pixel (400, 240) has dx = 80 and gives
      // 6400 / 1600 = 4, and the corner (0, 0) gives 100.
      uint32_t ring = static_cast<uint32_t>((dx * dx + dy * dy) / 1600);
      // The mask keeps large ring products out of the alpha byte. The last term changes the lowest
      // blue bit every 24 columns, but only on even rings: on odd ones the product has already set
      // that bit.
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

  // The second branch's container, opaque and with alpha.
  fixtures::Picture translucent = photo;
  // Replaces the photo's alpha with a diagonal ramp that wraps at 256: pixel (200, 100) gets 300 &
  // 0xFF = 44.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      translucent.At(x, y) = (translucent.At(x, y) & 0x00FFFFFFu) | static_cast<uint32_t>((x + y) & 0xFF) << 24;
  for (bool alpha : {false, true}) {
    // The same PNG bytes go to the baseline and into the container, so the three results of a kind
    // differ only in the way they are read.
    const std::vector<uint8_t> png =
        fixtures::EncodePng(alpha ? translucent : photo, {alpha ? fixtures::PngKind::kRgba : fixtures::PngKind::kRgb});
    const std::vector<uint8_t> entry = fixtures::ScrambledContainer(png);
    const std::string kind = alpha ? "png_container_rgba/" : "png_container_rgb/";
    benchmark::RegisterBenchmark((kind + "load_image_from_set").c_str(), ContainerFromImageSet, entry);
    benchmark::RegisterBenchmark((kind + "decode_entry").c_str(), ContainerFromMemory, entry);
    benchmark::RegisterBenchmark((kind + "libpng_baseline").c_str(), LibpngBaseline, png);
  }
  return 0;
}
// Exists so that its initialiser runs Register before main starts; the value itself carries
// nothing.
const int registered = Register();

}  // namespace
