// The engine's one bitmap type: a 32-bit surface (top-down rows of blue,
// green, red and a fourth byte that nothing reads, no row padding) or an
// 8-bit one (rows padded to 4 bytes, 256-colour table). Transparency is either
// a 1-bit mask beside the colour (mask mode; white = 1 = transparent) or an
// optional alpha plane of one byte per pixel (alpha mode; 0 = transparent).
// A surface also carries the image part table the image reader fills.
//
// Rectangles are left, top, right, bottom, right and bottom outside. All
// pixel work goes through the kernels of pixel_kernels.h.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/image.h"
#include "graphics/pixel_kernels.h"
#include "platform/types.h"

namespace plat {
class Font;
}

namespace engine {

// Largest surface accepted: sizes come from image files, so they are capped
// before anything is allocated. 16M pixels (4096 x 4096) is far above any
// picture of the games (a scroll view is a few screens).
constexpr int32_t kMaxSurfaceSide = 16384;
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 24;
bool SurfaceSizeAcceptable(int64_t width, int64_t height);

// The rectangle with left <= right and top <= bottom (swapped where reversed).
plat::Rect NormalizedRect(plat::Rect r);
// The clipping step of every copy between two surfaces, whatever their type:
// the source rectangle `src` (put in order) is cut to the source's size
// (source_width x source_height) and the destination point `dest` moves by
// what its left and top lost; that rectangle at `dest` is cut to the
// destination's size and the source moves by what the destination lost.
// `dest` becomes the top left of what is drawn and `src` the source pixels
// drawn, empty (all 0) when nothing is left.
void ClipBlitRects(plat::Point& dest, plat::Rect& src, int32_t source_width, int32_t source_height,
                   int32_t dest_width, int32_t dest_height);

// A monochrome bitmap made from a surface's black pixels: rows padded to 4
// bytes, most significant bit first, as wide as 8 x row bytes.
struct MonoBitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::unique_ptr<uint8_t[]> bits;
  PixelPlane Plane() { return PixelPlane{bits.get(), width, height, stride}; }
};

// What the engine draws into besides surfaces: a 32-bit plane with the text
// state of a drawing context (the window's frame, a surface's colour or its
// mask plane).
struct DrawContext {
  enum class Kind : uint8_t { kColor32, kMask1 };
  PixelPlane plane;
  Kind kind = Kind::kColor32;
  plat::Font* font = nullptr;
  uint32_t text_color = 0;  // colour reference
};

class CSurface {
 public:
  CSurface();
  virtual ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // Creation (on a fresh surface). False on failure; the caller deletes the
  // half-made surface.
  bool Create(int32_t width, int32_t height, uint8_t alpha_mode);
  // `colours`: 256 entries of 4 bytes (blue, green, red, ignored).
  bool Create8(int32_t width, int32_t height, const uint8_t* colours);

  plat::Point GetSize() const;  // x = width, y = height; (0, 0) before creation
  void Fill(uint8_t red, uint8_t green, uint8_t blue);
  bool AllocAlphaPlane(int32_t width, int32_t height, bool zeroed);
  // Bits set where the 32-bit pixels of the rectangle are black. The
  // rectangle is cut to the surface. False in alpha mode or on an 8-bit one.
  bool CreateMaskBitmap(int32_t left, int32_t top, int32_t right, int32_t bottom, MonoBitmap& bitmap) const;

  // The clipping step of every surface-to-surface operation; adjusts the
  // destination point and the source rectangle in place.
  void ClipBlit(plat::Point& dest, const CSurface& source, plat::Rect& src) const;
  plat::Rect Blit(plat::Point dest, const CSurface& source, plat::Rect src);
  void BlitWithAlpha(plat::Point dest, const CSurface& source, plat::Rect src);
  plat::Rect DrawTransparent(plat::Point dest, const CSurface& source, plat::Rect src);
  void BlitColorOnly(plat::Point dest, const CSurface& source, plat::Rect src);
  // Area-average scale of the source rectangle into the destination one
  // (both cut to their surfaces), then in mask mode the mask of the
  // destination rectangle is rebuilt from its black pixels.
  void StretchBlitMasked(const CSurface& source, plat::Rect src, plat::Rect dest);
  void BlendAlpha(int32_t dest_x, int32_t dest_y, int32_t width, int32_t height, const CSurface& source,
                  int32_t src_x, int32_t src_y);
  // Copies of the colour (and transparent draws through the mask) into a
  // drawing context's 32-bit plane; the source rectangle is normalised in place.
  void BlitToDC(DrawContext& dc, plat::Rect& src, plat::Point dest) const;
  void BlitMaskedToDC(DrawContext& dc, plat::Rect& src, plat::Point dest) const;

  // Text and shapes (surface_text.cpp). Texts are zero-terminated CP932.
  int32_t DrawString(int32_t x, int32_t y, uint32_t color, uint32_t shadow_color, plat::Font* font,
                     int32_t cell_size, const char* text, bool shadow);
  int32_t DrawStringEx(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size, const char* text,
                       bool antialias);
  int32_t DrawStringExRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, plat::Font* font,
                          int32_t cell_size, const char* text, bool antialias);
  int32_t DrawStringSpaced(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size,
                           const char* text, bool antialias, int32_t spacing);
  int32_t DrawStringSpacedRgb(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, plat::Font* font,
                              int32_t cell_size, const char* text, bool antialias, int32_t spacing);
  int32_t DrawStringAlpha(int32_t x, int32_t y, uint32_t color, uint32_t shadow_color, plat::Font* font,
                          int32_t cell_size, const char* text, bool shadow);
  // The bytes of the character at `p` (at least 1; never past the
  // terminator): how a string drawer splits its text into characters.
  using CharLengthRule = int32_t (*)(const char* p);
  // DrawStringSpaced (no smoothing) with the characters split by `rule`.
  int32_t DrawStringSpacedBy(int32_t x, int32_t y, uint32_t color, plat::Font* font, int32_t cell_size,
                             const char* text, int32_t spacing, CharLengthRule rule);
  int32_t MeasureString(plat::Font* font, const char* text, int32_t cell_size, int32_t spacing) const;
  void FillRectColor(plat::Rect rect, uint32_t color);
  void FillRectRgb(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue);
  void XorRect(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue);

  // The planes, for the effect routines and readers (empty views when absent).
  PixelPlane ColorPlane() const;
  PixelPlane MaskPlane() const;
  PixelPlane AlphaPlane() const;
  // The 4-byte colour table of an 8-bit surface (256 entries), else null.
  const uint8_t* ColorTable() const { return m_bitsPerPixel == 8 ? m_colorTable.data() : nullptr; }
  uint8_t* ColorTable() { return m_bitsPerPixel == 8 ? m_colorTable.data() : nullptr; }
  bool HasColorBitmap() const { return m_bits != nullptr; }
  bool HasMask() const { return m_maskBits != nullptr; }

  // Fields, in the order the engine knows them.
  uint8_t m_bitsPerPixel = 0;
  int32_t m_width = 0;  // the colour header's size (0 before creation)
  int32_t m_height = 0;
  uint8_t* m_bits = nullptr;
  uint8_t* m_maskBits = nullptr;
  uint8_t m_alphaMode = 0;
  uint8_t* m_alphaPlane = nullptr;
  int32_t m_alphaWidth = 0;
  int32_t m_alphaHeight = 0;
  int32_t m_lastPartIndex = 0;
  std::array<ImagePart, kMaxImageParts + 1> m_parts{};

 private:
  void CopyColor(plat::Point dest, const CSurface& source, const plat::Rect& src);
  void RebuildMask(const plat::Rect& area);
  // Draws one character run into the colour plane and, in mask mode, into the
  // mask (text colour black -> transparent bits, else opaque).
  void DrawCharRun(int32_t x, int32_t y, uint32_t color, plat::Font* font, const char* text, int32_t count,
                   bool antialias);
  int32_t DrawStringImpl(int32_t x, int32_t y, uint32_t color, const uint32_t* shadow_color, plat::Font* font,
                         int32_t cell_size, const char* text, bool antialias, int32_t spacing,
                         CharLengthRule rule = nullptr);

  std::array<uint8_t, 1024> m_colorTable{};
  ptrdiff_t m_stride = 0;
  ptrdiff_t m_maskStride = 0;
  AlignedBuffer m_colorStore;
  AlignedBuffer m_maskStore;
  AlignedBuffer m_alphaStore;
};

// The engine's character split: one byte below 0x80, else the code page's
// length (a lead byte without its trail byte is one).
int32_t CharBytes(const char* p);

// Advance of a run of `count` bytes by the language rules: 0 for a language
// above 3; English (1) without the fixed-pitch setting measures the run with
// the font; otherwise count x cell / 2.
int32_t CharAdvance(plat::Font* font, const char* text, int32_t count, int32_t cell_size);
// The same rules; the measured case adds the widths of each character (a byte
// above 0x80 starts a two-byte character).
int32_t MeasureTextWithFont(plat::Font* font, const char* text, int32_t count, int32_t cell_size);
// Antialiased text: the run drawn at twice the size over a doubled copy of the
// background, then each 2x2 block averaged back. 0, or -1 when no font or
// buffer can be made.
int32_t DrawAntialiasedText(DrawContext& dc, int32_t x, int32_t y, const char* text, int32_t count);
// The glyphs of a run at (x, y) = the top left of the first cell, in the
// context's text colour, background left as it is. In a mask context a black
// text colour clears the bits (opaque), any other sets them (transparent).
// Bytes that are not valid text in the font's code page draw nothing.
void TextOut(DrawContext& dc, int32_t x, int32_t y, const char* text, int32_t count);

}  // namespace engine
