// Strings drawn into panel surfaces: a font of the current language made for
// each call (the face and character set of the language's font record), the
// text drawn character by character with the engine's own advances.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace plat {
class Font;
}

namespace engine {

class CSurface;

// A font of `height` pixels (cell height), weight 900 when bold else 400, in
// the current language's face and character set; null when none can be made.
// Heights outside 1..kMaxPanelFontHeight are refused.
constexpr int32_t kMaxPanelFontHeight = 512;
std::unique_ptr<plat::Font> CreatePanelFont(int32_t height, bool bold, bool italic);

// Draws `text` (zero-terminated CP932) at (x, y) in the colour (red, green,
// blue) with `spacing` pixels between characters. `bounds` receives
// (x, y, x + bytes x height, y + height + extra_height), the area callers
// repaint. False for a missing text or no font.
struct PanelText {
  int32_t height = 16;
  bool bold = false;
  bool italic = false;
  bool antialias = false;
  int32_t spacing = 0;
  int32_t extra_height = 0;
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
};
bool DrawPanelString(CSurface& target, int32_t x, int32_t y, const char* text, const PanelText& style,
                     plat::Rect* bounds);
// The width `text` takes at that height, weight and spacing (0 without a font).
int32_t MeasurePanelString(const CSurface& surface, const char* text, int32_t height, int32_t spacing, bool bold);
// The rectangle a drawn text is taken to cover.
plat::Rect PanelTextBounds(int32_t x, int32_t y, const char* text, int32_t height, int32_t extra_height);

}  // namespace engine
