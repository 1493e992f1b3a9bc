// Fonts of the dialogs and the dialog units their templates are laid out in.
// A template names its font by face and point size, as the game's resources
// do; the face is mapped to its installed stand-in by the font service
// (platform/fonts.h). One dialog unit is a quarter of the font's average
// letter width across and an eighth of its height down.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/fonts.h"
#include "platform/types.h"

namespace plat::ui {

// a × b / c rounded half away from zero (0 when c is 0).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The font a template's (face, points) gives at 96 dots per inch.
FontRequest DialogFontRequest(std::string_view face_cp932, int32_t points, uint32_t charset = 128,
                              int32_t weight = 400);

struct BaseUnits {
  int32_t x = 8;  // pixels per 4 horizontal dialog units
  int32_t y = 16;  // pixels per 8 vertical dialog units
};
BaseUnits MeasureBaseUnits(Font& font);
Rect MapDialogRect(const Rect& du, BaseUnits units);

// Fonts made on demand and kept for the host's life.
class FontCache {
 public:
  explicit FontCache(FontService* service = nullptr) : service_(service) {}
  // Null when the service has no font at all for it.
  Font* Get(const FontRequest& req);

 private:
  using Key = std::tuple<std::string, int32_t, int32_t, int32_t, bool, uint32_t>;
  FontService* service_;
  std::map<Key, std::unique_ptr<Font>> fonts_;
};

}  // namespace plat::ui
