/*
 * Makes a panel font from a height and two style flags, adding the face and character set of the
 * current font record when an engine context has one.
 */
#include "windows/panel_text.h"

#include <cstring>

#include "engine/engine_context.h"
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
      // The length is bounded by the array, so a face that fills it needs no terminator.
      req.face.assign(rec->face, strnlen(rec->face, sizeof rec->face));
    }
  }
  return plat::Fonts().CreateFont(req);
}

}  // namespace engine
