/*
 * Turns a request for a face, size and style into 1-bit glyph images. CreateFont resolves the
 * request through fontconfig to a font file, works out the scale and cell metrics, and hands back
 * an FtFont around a Strike, which is the opened face with its glyph cache. Requests that come to
 * the same file, size and synthesised styles share one Strike while it is cached. The service's
 * lock guards its two caches, and a strike has its own lock because loading a glyph overwrites the
 * face's single glyph slot. Fonts keep the FreeType library alive through their strike but hold
 * only a plain reference to the service, which Resized needs.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/text.h"

namespace plat {

bool Font::Decode(std::string_view bytes, std::u32string& out) const {
  return DecodeCodePage(bytes, CodePageOfCharset(Request().charset), out);
}

// With FtFont, measuring rasterises any character not met before, so it also fills the glyph
// cache. The advances are already whole pixels, so the sum equals the pen movement of drawing the
// run one character at a time.
int32_t Font::TextExtent(std::string_view bytes) {
  std::u32string chars;
  if (!Decode(bytes, chars)) return 0;
  int32_t w = 0;
  for (char32_t c : chars) w += GlyphFor(c).advance;
  return w;
}

int CodePageOfCharset(uint32_t charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    default: return 1252;
  }
}

// The whole name is compared byte for byte, so "times new roman" in lower case is a miss and
// ResolveLocked goes on to ask fontconfig for it as written.
std::string StandInFamily(std::string_view face) {
  static const std::pair<std::string_view, const char*> kFaces[] = {
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAGothic"},             // ＭＳ ゴシック
      {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAPGothic"},    // ＭＳ Ｐゴシック
      {"Times New Roman", "Liberation Serif"},
      {"GulimChe", "NanumGothicCoding"},
      {"MingLiU", "AR PL UMing TW"},
  };
  for (const auto& [name, family] : kFaces)
    if (face == name) return family;
  return {};
}

std::string CharsetFamily(uint32_t charset) {
  switch (charset) {
    case 128: return "IPAGothic";
    case 129: return "NanumGothicCoding";
    case 136: return "AR PL UMing TW";
    default: return "Liberation Serif";
  }
}

namespace {

// Folds A to Z only, independent of the locale; the bytes of a non-ASCII UTF-8 name have to match
// exactly.
bool SameFamily(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The FreeType library, kept alive by every face made from it (fonts may
// outlive the service at the end of the program).
struct Library {
  FT_Library ft = nullptr;
  Library() {
    // A failed start is kept as null, which CreateFont checks before it makes any font.
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

// A face at one size with its synthesised styles, and the glyphs made so far.
struct Strike {
  std::shared_ptr<Library> library;
  FT_Face face = nullptr;
  bool embolden = false;
  bool oblique = false;
  FontMetrics metrics;
  std::mutex lock;
  std::unordered_map<char32_t, Glyph> glyphs;

  // The body runs before the members are destroyed, so the face is closed while library still
  // keeps FreeType open.
  ~Strike() {
    if (face) FT_Done_Face(face);
  }
  const Glyph& Get(char32_t c);
};

// The reference stays good after the lock is released: entries are not erased, and an
// unordered_map does not move its elements when it grows.
const Glyph& Strike::Get(char32_t c) {
  std::lock_guard<std::mutex> hold(lock);
  auto it = glyphs.find(c);
  if (it != glyphs.end()) return it->second;
  // Stored before loading, so a character that fails stays an empty glyph with advance 0 and is
  // not tried again.
  Glyph& g = glyphs[c];
  FT_UInt index = FT_Get_Char_Index(face, c);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  // Both styles work on the outline and so come before rendering. Emboldening also widens the
  // slot's advance, which is why the advance is read afterwards.
  if (oblique) FT_GlyphSlot_Oblique(slot);
  if (embolden) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  // Rounds 26.6 fixed point to the nearest pixel: 650 (10.16 pixels) gives 10, 680 (10.63) gives
  // 11.
  g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline, Glyph counts down from the cell top:
  // with ascent 14 and bitmap_top 11 the image starts at row 3.
  g.top = metrics.ascent - slot->bitmap_top;
  g.width = static_cast<int32_t>(bm.width);
  g.height = static_cast<int32_t>(bm.rows);
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
  for (int32_t y = 0; y < g.height; ++y) {
    // The source stride is FreeType's own and may be padded beyond g.pitch, so the pixels are
    // repacked one by one. For x = 10 the bit is read from byte 1 with shift 5 and written there
    // with mask 0x20.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int32_t x = 0; x < g.width; ++x) {
      bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                                     : row[x] >= 128;
      if (ink) g.bits[static_cast<size_t>(y) * g.pitch + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return g;
}

class FtFont final : public Font {
 public:
  FtFont(FontService& service, FontRequest req, std::shared_ptr<Strike> strike)
      : service_(service), request_(std::move(req)), strike_(std::move(strike)) {}
  const FontRequest& Request() const override { return request_; }
  FontMetrics Metrics() const override { return strike_->metrics; }
  const Glyph& GlyphFor(char32_t c) override { return strike_->Get(c); }
  // Goes through CreateFont again, so the new size gets the same defaults and limits and may share
  // a cached strike.
  std::unique_ptr<Font> Resized(int32_t height, int32_t width) const override {
    FontRequest req = request_;
    req.height = height;
    req.width = width;
    return service_.CreateFont(req);
  }

 private:
  FontService& service_;
  FontRequest request_;
  std::shared_ptr<Strike> strike_;
};

class FtFontService final : public FontService {
 public:
  FtFontService() : library_(std::make_shared<Library>()) { config_ = FcInitLoadConfigAndFonts(); }
  ~FtFontService() override {
    // Drops only the cache's share; a strike still held by a font lives on with its library.
    strikes_.clear();
    if (config_) FcConfigDestroy(config_);
  }

  bool Resolve(const FontRequest& req, FaceMatch& out) override {
    std::lock_guard<std::mutex> hold(lock_);
    // CreateFont already holds lock_ when it resolves, and std::mutex cannot be taken twice by one
    // thread, hence the separate ResolveLocked.
    return ResolveLocked(req, out);
  }

  std::unique_ptr<Font> CreateFont(const FontRequest& req) override;

 private:
  bool Match(const std::string& family, const FontRequest& req, FaceMatch& out);
  bool ResolveLocked(const FontRequest& req, FaceMatch& out);

  // A strike: file, face index, height and width asked for, synthesised bold and slant.
  using Key = std::tuple<std::string, int32_t, int32_t, int32_t, bool, bool>;
  using ResolveKey = std::tuple<std::string, uint32_t, bool, bool>;
  // Keyed without the size, since Match does not put one in its query. Only successes are kept.
  std::map<ResolveKey, FaceMatch> resolved_;
  std::shared_ptr<Library> library_;
  FcConfig* config_ = nullptr;
  std::mutex lock_;
  std::map<Key, std::shared_ptr<Strike>> strikes_;
};

// On false, out may already hold the substitute that was turned down, so callers must not use it.
bool FtFontService::Match(const std::string& family, const FontRequest& req, FaceMatch& out) {
  if (!config_) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, req.weight >= 700 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, req.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* got_family = nullptr;
  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(match, FC_FAMILY, 0, &got_family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Both strings belong to match and have to be copied before it is destroyed.
    out.family = reinterpret_cast<const char*>(got_family);
    out.file = reinterpret_cast<const char*>(file);
    out.index = index;
    // A demibold face counts as not bold, so CreateFont emboldens it for a bold request.
    out.bold = weight >= FC_WEIGHT_BOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    // Only the family asked for counts: fontconfig answers every query with
    // something, and a silent substitute would make runs machine-dependent.
    ok = SameFamily(out.family, family);
    // A family may list several names; accept any of them.
    for (int i = 1; !ok && FcPatternGetString(match, FC_FAMILY, i, &got_family) == FcResultMatch; ++i)
      ok = SameFamily(reinterpret_cast<const char*>(got_family), family);
  }
  FcPatternDestroy(match);
  return ok;
}

bool FtFontService::ResolveLocked(const FontRequest& req, FaceMatch& out) {
  ResolveKey key{req.face, req.charset, req.weight >= 700, req.italic};
  if (auto it = resolved_.find(key); it != resolved_.end()) {
    out = it->second;
    return true;
  }
  std::string family = StandInFamily(req.face);
  if (family.empty() && !req.face.empty()) family = Cp932ToUtf8(req.face);
  bool ok = (!family.empty() && Match(family, req, out)) || Match(CharsetFamily(req.charset), req, out);
  if (ok && resolved_.size() < 256) resolved_.emplace(key, out);
  return ok;
}

std::unique_ptr<Font> FtFontService::CreateFont(const FontRequest& asked) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!library_->ft) return nullptr;
  FontRequest req = asked;
  if (req.height == 0) req.height = 16;
  // Sizes beyond any screen are refused rather than rasterised.
  if (req.height > 2048 || req.height < -2048 || req.width < 0 || req.width > 2048) return nullptr;
  FaceMatch m;
  if (!ResolveLocked(req, m)) return nullptr;
  bool embolden = req.weight >= 700 && !m.bold;
  bool oblique = req.italic && !m.italic;
  // Built from the adjusted height, so requests for 0 and 16 share a strike.
  Key key{m.file, m.index, req.height, req.width, embolden, oblique};
  if (auto it = strikes_.find(key); it != strikes_.end()) return std::make_unique<FtFont>(*this, req, it->second);

  FT_Face face = nullptr;
  if (FT_New_Face(library_->ft, m.file.c_str(), m.index, &face) != 0) return nullptr;
  double upem = face->units_per_EM ? face->units_per_EM : 2048;
  double win_ascent = face->ascender, win_descent = -face->descender;
  double avg_width = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    // The OS/2 Windows metrics replace the face's own ascender and descender unless both are zero.
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      win_ascent = os2->usWinAscent;
      win_descent = os2->usWinDescent;
    }
    avg_width = os2->xAvgCharWidth;
  }
  if (win_ascent + win_descent <= 0) win_ascent = upem, win_descent = 0;
  FontMetrics metrics;
  double ppem;
  // With 1000 units per em, ascent 900 and descent 300, height 24 gives ppem 20, ascent 18 and
  // descent 6. Height -20 sets ppem 20 directly and arrives at the same cell of 24.
  if (req.height > 0) {
    // The cell height is the requested one, as the games' system makes it.
    ppem = req.height * upem / (win_ascent + win_descent);
    metrics.height = req.height;
    metrics.ascent = static_cast<int32_t>(std::lround(win_ascent * req.height / (win_ascent + win_descent)));
  } else {
    ppem = -req.height;
    metrics.ascent = static_cast<int32_t>(std::lround(win_ascent * ppem / upem));
    metrics.height = metrics.ascent + static_cast<int32_t>(std::lround(win_descent * ppem / upem));
  }
  // Taken as the difference, so ascent and descent add up to the height whatever the rounding did.
  metrics.descent = metrics.height - metrics.ascent;
  double x_ppem = ppem;
  // Stretches only horizontally: an average width of 500 in 1000 units and a requested width of 12
  // give x_ppem 24.
  if (req.width > 0 && avg_width > 0) x_ppem = req.width * upem / avg_width;
  long y26 = std::lround(ppem * 64), x26 = std::lround(x_ppem * 64);
  if (y26 < 64) y26 = 64;
  if (x26 < 64) x26 = 64;
  metrics.average_width = static_cast<int32_t>(std::lround(avg_width * x_ppem / upem));

  // At 72 dpi one point is one pixel, so the ppem values in 26.6 form can be passed as they are.
  if (FT_Set_Char_Size(face, x26, y26, 72, 72) != 0) {
    // No Strike owns the face yet, so it has to be closed by hand here.
    FT_Done_Face(face);
    return nullptr;
  }
  auto strike = std::make_shared<Strike>();
  strike->library = library_;
  strike->face = face;
  strike->embolden = embolden;
  strike->oblique = oblique;
  strike->metrics = metrics;
  // A bounded cache: the strikes in use stay alive through their fonts.
  if (strikes_.size() >= 64) strikes_.clear();
  strikes_.emplace(key, strike);
  return std::make_unique<FtFont>(*this, req, std::move(strike));
}

}  // namespace

FontService& Fonts() {
  static FtFontService service;
  return service;
}

}  // namespace plat
