// Scenario bytes as layer text on the second branch's layers: the coded text
// of the number-text command and the wrapped text of the save titles, with
// any layout the script may set, on layers with and without an alpha plane.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  engine::EngineContext ctx(nullptr, engine::ProgramProfile::Mastov());
  ctx.language = data[0] % 5;
  branch2::CLayerManager layers(ctx);
  if (!layers.CreateLayer(3, 64, 24)) return 0;
  if (data[0] & 0x80) {
    auto plain = std::make_unique<branch2::CAlphaSurface>();
    if (!plain->Create(64, 24, 0)) return 0;
    layers.SetLayer(3, std::move(plain));
  }
  layers.SetTextSize(8 + (data[0] >> 4 & 7));
  layers.SetTextLayout(static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]) / 8, static_cast<int8_t>(data[3]),
                       static_cast<int8_t>(data[4]) * 4, (data[0] & 0x08) != 0);
  const int32_t x = static_cast<int8_t>(data[5]), y = static_cast<int8_t>(data[6]) / 4;
  const uint8_t* codes = data + 7;
  const int32_t length = static_cast<int32_t>(size - 7);
  layers.DrawCodedText(3, x, y, codes, length, [](int32_t n) { return n * 7919 - 40000; });
  const std::string text(reinterpret_cast<const char*>(codes), static_cast<size_t>(length));
  layers.DrawTextOnLayer(131, x, y, text.c_str());
  return 0;
}
