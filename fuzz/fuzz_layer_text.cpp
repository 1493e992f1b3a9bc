// Scenario bytes as layer text: the coded text of the number-text command
// and the wrapped text of the save titles, with any layout the script may
// set, on layers with and without an alpha plane; bit 2 of the first byte
// chooses TRENK2's layer manager (its shadow switch, its lines until the
// text is used up) over the second branch's, and bit 1 with it the
// backslash without the escape (PELIM's reading).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "games/trenk2/graphics/layer_manager.h"

namespace {

template <class Layers, class PlainSurface>
int Run(Layers& layers, const uint8_t* data, size_t size) {
  if (!layers.CreateLayer(3, 64, 24)) return 0;
  if (data[0] & 0x80) {
    auto plain = std::make_unique<PlainSurface>();
    if (!plain->Create(64, 24, std::is_same_v<PlainSurface, engine::CSurface> ? 1 : 0)) return 0;
    layers.SetLayer(3, std::move(plain));
  }
  layers.SetTextSize(8 + (data[0] >> 4 & 7));
  layers.SetTextLayout(static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]) / 8, static_cast<int8_t>(data[3]),
                       static_cast<int8_t>(data[4]) * 4, (data[0] & 0x08) != 0);
  const int32_t x = static_cast<int8_t>(data[5]), y = static_cast<int8_t>(data[6]) / 4;
  const int32_t length = static_cast<int32_t>(size - 7);
  // Exactly the stream's bytes, so that a read past them is seen.
  auto codes = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
  std::copy(data + 7, data + size, codes.get());
  layers.DrawCodedText(3, x, y, codes.get(), length, [](int32_t n) { return n * 7919 - 40000; });
  const std::string text(reinterpret_cast<const char*>(data + 7), static_cast<size_t>(length));
  layers.DrawTextOnLayer(131, x, y, text.c_str());
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  if (data[0] & 0x04) {
    engine::EngineContext ctx(nullptr, engine::ProgramProfile::Kolven());
    ctx.language = data[0] % 5;
    ctx.profile.backslash_escapes = (data[0] & 0x02) == 0;
    trenk2::CLayerManager layers(ctx);
    return Run<trenk2::CLayerManager, engine::CSurface>(layers, data, size);
  }
  engine::EngineContext ctx(nullptr, engine::ProgramProfile::Mastov());
  ctx.language = data[0] % 5;
  branch2::CLayerManager layers(ctx);
  return Run<branch2::CLayerManager, branch2::CAlphaSurface>(layers, data, size);
}
