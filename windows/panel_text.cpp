#include "windows/panel_text.h"

#include <cstring>
#include <string>

#include "engine/engine_context.h"
#include "graphics/surface.h"
#include "platform/fonts.h"

namespace engine {

std::unique_ptr<plat::Font> CreatePanelFont(int32_t height, bool bold, bool italic) {
  if (height < 1 || height > kMaxPanelFontHeight) return nullptr;
  plat::FontRequest req;
  req.height = height;
  req.weight = bold ? 900 : 400;
  req.italic = italic;
  if (EngineContext::Current()) {
    if (const FontRecord* rec = CurrentFontSlot()) {
      req.charset = rec->charset;
      req.face.assign(rec->face, strnlen(rec->face, sizeof rec->face));
    }
  }
  return plat::Fonts().CreateFont(req);
}

plat::Rect PanelTextBounds(int32_t x, int32_t y, const char* text, int32_t height, int32_t extra_height) {
  const int64_t bytes = text ? static_cast<int64_t>(std::strlen(text)) : 0;
  const int64_t right = x + bytes * height;
  return plat::Rect{x, y, static_cast<int32_t>(right > INT32_MAX ? INT32_MAX : right), y + height + extra_height};
}

bool DrawPanelString(CSurface& target, int32_t x, int32_t y, const char* text, const PanelText& style,
                     plat::Rect* bounds) {
  if (!text) return false;
  std::unique_ptr<plat::Font> font = CreatePanelFont(style.height, style.bold, style.italic);
  if (!font) return false;
  target.DrawStringSpacedRgb(x, y, style.red, style.green, style.blue, font.get(), style.height, text,
                             style.antialias, style.spacing);
  if (bounds) *bounds = PanelTextBounds(x, y, text, style.height, style.extra_height);
  return true;
}

int32_t MeasurePanelString(const CSurface& surface, const char* text, int32_t height, int32_t spacing, bool bold) {
  if (!text) return 0;
  std::unique_ptr<plat::Font> font = CreatePanelFont(height, bold, false);
  if (!font) return 0;
  return surface.MeasureString(font.get(), text, height, spacing);
}

}  // namespace engine
