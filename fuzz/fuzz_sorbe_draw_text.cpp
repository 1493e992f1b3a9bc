// Scenario bytes as SORBE's layer text: the coded text of the number-text
// command on a layer with a mask and on one without, and the same bytes as
// a plain string on both kinds of surface, at positions partly outside, in
// SORBE's character rule and in TRENK2's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/graphics/surface_text.h"
#include "games/trenk2/graphics/surface_text.h"
#include "platform/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  engine::EngineContext ctx(nullptr, engine::ProgramProfile::Sorbe());
  ctx.language = data[0] % 5;
  sorbe::CLayerManager layers(ctx);
  if (!layers.CreateLayer(3, 64, 24)) return 0;
  if (data[0] & 0x80) {
    auto plain = std::make_unique<engine::CSurface>();
    if (!plain->Create(64, 24, 1)) return 0;
    layers.SetLayer(3, std::move(plain));
  }
  layers.SetTextSize(8 + (data[0] >> 4 & 7));
  const int32_t x = static_cast<int8_t>(data[1]), y = static_cast<int8_t>(data[2]) / 4;
  const uint8_t* codes = data + 4;
  const int32_t length = static_cast<int32_t>(size - 4);
  // Exactly the stream's bytes, so that a read past them is seen.
  auto stream = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
  std::copy(codes, codes + length, stream.get());
  layers.DrawCodedText(3 + 128 * (data[3] & 1), x, y, stream.get(), length,
                       [](int32_t n) { return n * 7919 - 40000; });

  engine::CSurface masked, unmasked;
  if (!masked.Create(48, 20, 0) || !unmasked.Create(48, 20, 1)) return 0;
  std::unique_ptr<plat::Font> font = layers.MakeTextFont(12, data[3] & 2, 0);
  const std::string text(reinterpret_cast<const char*>(codes), static_cast<size_t>(length));  // zero-terminated
  const uint32_t colour = data[3] & 4 ? 0 : 0xFFFFFF;
  sorbe::DrawPlainString(masked, x, y, colour, font.get(), data[3] >> 4, text.c_str());
  sorbe::DrawPlainString(unmasked, x, y, colour, font.get(), data[3] >> 4, text.c_str());
  trenk2::DrawPlainString(masked, x, y, colour, font.get(), data[3] >> 4, text.c_str());
  trenk2::DrawPlainString(unmasked, x, y, colour, font.get(), data[3] >> 4, text.c_str());
  return 0;
}
