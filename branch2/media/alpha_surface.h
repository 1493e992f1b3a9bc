// The second branch's bitmap: every layer, work buffer, decoded image, text
// layer and screen image of the program is one. A 32-bit surface (top-down
// rows of blue, green, red and a fourth byte, no row padding) or an 8-bit one
// (rows padded to 4 bytes, a 256-colour table). Transparency is never a 1-bit
// mask: a 32-bit surface may carry an alpha plane of one byte per pixel
// (0 transparent, 255 opaque), and transparent draws blend through it. Text
// can be drawn antialiased straight into the colour and the alpha plane.
//
// A surface also carries the table of up to 512 records that image files
// bring (six 16-bit numbers each); it only stores them.
//
// Rectangles are left, top, right, bottom, right and bottom outside; colours
// are r, g, b bytes or colour references (0x00BBGGRR). All pixel work goes
// through the kernels of graphics/pixel_kernels.h; every copy between two
// surfaces is clipped by engine::ClipBlitRects (graphics/surface.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/image.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "platform/types.h"

namespace branch2 {

class CAlphaSurface {
 public:
  static constexpr int32_t kMaxRecords = engine::kMaxImageParts;

  CAlphaSurface();
  virtual ~CAlphaSurface();
  CAlphaSurface(const CAlphaSurface&) = delete;
  CAlphaSurface& operator=(const CAlphaSurface&) = delete;

  // A 32-bit surface of width x height, all bytes 0, without alpha plane
  // (`flags` is not used). False, and nothing allocated, for a size above
  // engine::SurfaceSizeAcceptable's cap or when the memory is not there.
  // Creating again replaces the pixels; the alpha plane stays as it was.
  bool Create(int32_t width, int32_t height, uint32_t flags);
  // An 8-bit surface, indices 0, with the 256 colours of `palette` (4 bytes
  // each: blue, green, red, ignored). False as Create, or for no palette.
  bool Create8(int32_t width, int32_t height, const uint8_t* palette);
  // A new alpha plane of width x height bytes (the old one freed), zeroed
  // when asked. False, and no plane, when it cannot be had.
  bool AllocAlphaPlane(int32_t width, int32_t height, bool zero);
  // 32-bit only: every pixel becomes (blue, green, red, a), the alpha plane
  // (when there is one) a everywhere.
  void Fill(uint8_t red, uint8_t green, uint8_t blue, uint8_t a);

  // The clipping of every copy and fill: `dest` and `src` adjusted in place.
  void ClipBlit(plat::Point& dest, const CAlphaSurface& source, plat::Rect& src) const;
  // Clipped opaque copy of the colour (8-bit sources through their colours,
  // fourth byte 0); the source may be this surface. The alpha plane is not
  // touched. Returns the destination rectangle drawn (empty for none).
  plat::Rect Blit(plat::Point dest, const CAlphaSurface& source, plat::Rect src);
  // Blit, then, when both surfaces have an alpha plane, the source
  // rectangle's alpha bytes copied into this plane at the destination.
  void BlitWithAlpha(plat::Point dest, const CAlphaSurface& source, plat::Rect src);
  // A source with an alpha plane blended through it (BlendAlpha), one
  // without copied opaquely; then, when both have planes, each destination
  // alpha byte of the rectangle ORed with the source's. Returns the
  // destination rectangle.
  plat::Rect DrawTransparent(plat::Point dest, const CAlphaSurface& source, plat::Rect src);
  // Both 32-bit and the source with a plane: the clipped rectangle blended,
  // each of the four bytes := (dst * (256 - a) + src * a) / 256 with a the
  // source's alpha byte; a = 0 leaves the pixel.
  void BlendAlpha(int32_t x, int32_t y, int32_t width, int32_t height, const CAlphaSurface& source,
                  int32_t sourceX, int32_t sourceY);
  // The source rectangle scaled onto the destination rectangle (both cut to
  // their surfaces) by the area-average stretch; colour only.
  void StretchFrom(const CAlphaSurface& source, plat::Rect sourceRect, plat::Rect destRect);
  // 32-bit only: the rectangle cut to the surface filled with the colour
  // (fourth byte 0); the alpha plane is not touched.
  void FillRectColor(plat::Rect rect, uint32_t colour);
  void FillRectPattern(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue);
  void FillRectRgb(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue);
  // The rectangle (put in order in place) copied into a drawing context's
  // 32-bit plane at `dest`.
  void BlitToDC(engine::DrawContext& dc, plat::Rect& sourceRect, plat::Point dest) const;
  // Blit without the destination rectangle.
  void BlitColorOnly(plat::Point dest, const CAlphaSurface& source, plat::Rect sourceRect);

  // Text (zero-terminated CP932), one character at a time, each advancing by
  // engine::CharAdvance; the glyphs go into the colour alone, background
  // left as it is. Each returns the total advance (on an 8-bit surface
  // nothing is drawn, the advance still counted).
  // With `shadow` each character is first drawn in the shadow colour at
  // (+2, +1).
  int32_t DrawString(int32_t x, int32_t y, uint32_t colour, uint32_t shadowColour, plat::Font* font, int32_t cellWidth,
                     const char* text, bool shadow);
  // `spacing` pixels after each character, counted in the result; `smooth`
  // draws each character smoothed (engine::DrawAntialiasedText).
  int32_t DrawStringSpaced(int32_t x, int32_t y, uint32_t colour, plat::Font* font, int32_t cellWidth,
                           const char* text, bool smooth, int32_t spacing);
  int32_t DrawStringSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, plat::Font* font,
                              int32_t cellWidth, const char* text, bool smooth, int32_t spacing);
  int32_t DrawStringPlain(int32_t x, int32_t y, uint32_t colour, plat::Font* font, int32_t cellWidth,
                          const char* text, bool smooth);
  int32_t DrawStringPlainRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, plat::Font* font,
                             int32_t cellWidth, const char* text, bool smooth);
  // Antialiased text into the colour and the alpha plane: the glyphs of a
  // font of twice the height at twice the size, each 2x2 block's count c of
  // inked sub-pixels giving the pixel the text colour with fourth byte and
  // alpha 0, 128, 170, 212, 255 for c = 0..4 (c = 0 leaves it). With
  // `shadow` the pixel two down and two right of each text pixel becomes the
  // shadow colour with fourth byte and alpha 128 unless text lands there;
  // shadows outside the surface are dropped. The surface's last row is never
  // written by text. Returns the total advance; 0 without an alpha plane.
  int32_t DrawStringAntialiased(int32_t x, int32_t y, uint32_t colour, uint32_t shadowColour, plat::Font* font,
                                int32_t cellWidth, const char* text, bool shadow);

  plat::Point GetSize() const { return plat::Point{m_width, m_height}; }
  // Views of the planes (empty when absent).
  engine::PixelPlane ColorPlane() const;
  engine::PixelPlane AlphaPlane() const;
  bool HasAlphaPlane() const { return m_alphaPlane != nullptr; }
  // The 256 colours of an 8-bit surface (4 bytes each), else null.
  const uint8_t* Palette() const { return m_bitsPerPixel == 8 ? m_palette.data() : nullptr; }

  // Fields, in the order the engine knows them.
  uint8_t m_bitsPerPixel = 0;  // 8 or 32 once created, 0 before
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::array<uint8_t, 1024> m_palette{};  // 8-bit: blue, green, red, 0
  uint8_t* m_bits = nullptr;              // row y at y x stride
  uint8_t* m_alphaPlane = nullptr;        // row y at y x m_alphaWidth
  int32_t m_alphaWidth = 0;
  int32_t m_alphaHeight = 0;
  // The records image files carry: a count (as the loader sets it) and the
  // records themselves.
  int32_t m_recordCount = 0;
  std::array<engine::ImagePart, kMaxRecords> m_records{};

 private:
  void CopyColor(plat::Point dest, const CAlphaSurface& source, const plat::Rect& src);
  // Copies or ORs the alpha bytes of the source rectangle into this plane at
  // `dest`, both planes cut to their own sizes.
  void CombineAlpha(plat::Point dest, const CAlphaSurface& source, const plat::Rect& src, bool orBytes);
  int32_t DrawStringImpl(int32_t x, int32_t y, uint32_t colour, const uint32_t* shadowColour, plat::Font* font,
                         int32_t cellWidth, const char* text, bool smooth, int32_t spacing);
  // The work plane of antialiased text (made on first use) and the font of
  // twice the height for `font` (made again when the font asked for
  // changes). False when either cannot be had.
  bool PrepareAntialiasing(plat::Font* font);

  ptrdiff_t m_stride = 0;
  engine::AlignedBuffer m_colorStore;
  engine::AlignedBuffer m_alphaStore;
  // Antialiased text: a 1-bit plane of twice the surface's width and height
  // (most significant bit first, rows padded to 4 bytes), all 0 between
  // calls, and the double-size font with the request it was made for.
  engine::AlignedBuffer m_workStore;
  engine::PixelPlane m_work;
  std::unique_ptr<plat::Font> m_doubleFont;
  plat::FontRequest m_doubleFontFor;
};

}  // namespace branch2
