// Scenario text drawn into surfaces: any bytes, any language, every string
// drawer, positions partly outside the surface.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "graphics/surface.h"
#include "platform/fonts.h"

namespace {

// Each font is made on first use and kept for the whole run, so later inputs reuse it; a null
// result is tried again on the next call. The index must be 0 to 3.
plat::Font* FontOfCharset(int i) {
  static const uint32_t kCharsets[4] = {128, 0, 129, 136};
  static const char* kFaces[4] = {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "Times New Roman",
                                  "GulimChe", "MingLiU"};
  static std::unique_ptr<plat::Font> fonts[4];
  if (!fonts[i]) {
    plat::FontRequest req;
    req.height = 12;
    req.charset = kCharsets[i];
    req.face = kFaces[i];
    fonts[i] = plat::Fonts().CreateFont(req);
  }
  return fonts[i].get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  engine::EngineContext ctx(nullptr, engine::ProgramProfile::Kolven());
  // One byte feeds several choices: 0x5A gives language 90 % 5 = 0, fixed pitch on, font 1 and,
  // further down, the spaced drawer's flag set.
  ctx.language = data[0] % 5;
  ctx.fixed_pitch_metrics = (data[0] >> 3) & 1;
  plat::Font* font = FontOfCharset((data[0] >> 4) & 3);
  // x spans -128 to 127 and y -32 to 31, so text can start beyond any edge of the 48 x 20
  // surfaces.
  const int32_t x = static_cast<int8_t>(data[1]), y = static_cast<int8_t>(data[2]) / 4;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);  // zero-terminated by the string

  engine::CSurface mask_mode, alpha_mode;
  if (!mask_mode.Create(48, 20, 0) || !alpha_mode.Create(48, 20, 1) || !alpha_mode.AllocAlphaPlane(48, 20, true))
    return 0;
  mask_mode.DrawString(x, y, 0xFFFFFF, 0, font, 12, text.c_str(), true);
  // The last argument shares its bits with x: 0xFD gives x = -3 and 5 here.
  mask_mode.DrawStringSpaced(x, y, 0, font, 12, text.c_str(), (data[0] & 0x40) != 0, data[1] & 7);
  alpha_mode.DrawStringAlpha(x, y, 0x00FF00, 0x202020, font, 12, text.c_str(), true);
  mask_mode.MeasureString(font, text.c_str(), 12, 1);
  return 0;
}
