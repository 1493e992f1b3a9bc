/*
 * Turns point sizes and dialog units into pixels and caches fonts by request. MeasureBaseUnits
 * supplies the units that MapDialogRect scales by, in quarters across and eighths down.
 */
#include "platform/ui/dialog_font.h"

#include "platform/ui/canvas.h"

namespace plat::ui {

// Multiplies in 64 bits and rounds halves away from zero; a zero divisor gives 0.
// DialogFontRequest turns 9 points into a height of -12.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  int64_t p = int64_t{a} * b;
  bool negative = (p < 0) != (c < 0);
  int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -int64_t{c} : c;
  int64_t q = (ap + ac / 2) / ac;
  return static_cast<int32_t>(negative ? -q : q);
}

FontRequest DialogFontRequest(std::string_view face, int32_t points, uint32_t charset, int32_t weight) {
  FontRequest r;
  r.height = -MulDiv(points, 96, 72);
  r.weight = weight;
  r.charset = charset;
  r.face = std::string(face);
  return r;
}

BaseUnits MeasureBaseUnits(Font& font) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  BaseUnits u;
  int32_t w = TextWidth(font, kLetters);
  // The string has 52 letters, so w / 26 is twice the average width, and adding 1 before halving
  // rounds: 338 gives 13, then 7.
  u.x = (w / 26 + 1) / 2;
  u.y = font.Metrics().height;
  if (u.x <= 0) u.x = 1;
  if (u.y <= 0) u.y = 1;
  return u;
}

Rect MapDialogRect(const Rect& du, BaseUnits b) {
  return Rect{MulDiv(du.left, b.x, 4), MulDiv(du.top, b.y, 8), MulDiv(du.right, b.x, 4), MulDiv(du.bottom, b.y, 8)};
}

Font* FontCache::Get(const FontRequest& req) {
  Key key{req.face, req.height, req.width, req.weight, req.italic, req.charset};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  FontService& service = service_ ? *service_ : Fonts();
  std::unique_ptr<Font> f = service.CreateFont(req);
  Font* raw = f.get();
  // A request that cannot be met is remembered too, so it is not tried at every paint.
  fonts_.emplace(key, std::move(f));
  return raw;
}

}  // namespace plat::ui
