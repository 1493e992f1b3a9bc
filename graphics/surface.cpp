/*
 * Holds a picture as a 32-bit colour plane, or an 8-bit one with a colour table, and copies,
 * blends and scales such pictures. Alpha mode 0 goes with a 1-bit mask in which a set bit means
 * see-through; the other modes use a separate 8-bit alpha plane. The blits first cut their
 * rectangles to both surfaces, and the row loops and kernels rely on that. Mask and colours are
 * separate stores, so each drawing method decides whether the mask is copied, combined, rebuilt or
 * left alone.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Coordinates from scripts are cut to a range in which no sum overflows.
int32_t ClampCoord(int64_t v) {
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// The result rectangle of a clipped blit (empty when nothing is drawn).
plat::Rect DestRect(plat::Point p, const plat::Rect& r) {
  return plat::Rect{p.x, p.y, p.x + std::max(r.Width(), 0), p.y + std::max(r.Height(), 0)};
}

// A 32-bit reading of a surface's rectangle: the surface's own plane, or a
// converted copy for an 8-bit surface or for one that is also the target.
struct Source32 {
  // `plane` points either into the surface or into `copy`, so this struct must outlive each use of
  // it. x and y give the rectangle's corner within the plane, which is 0, 0 for a copy.
  PixelPlane plane;
  int32_t x = 0;
  int32_t y = 0;
  AlignedBuffer copy;
};

// `r` must already be clipped to the surface and not be empty. When memory runs out the plane has
// no bits, which the callers test for.
Source32 Read32(const CSurface& s, const plat::Rect& r, bool copy_anyway) {
  Source32 out;
  PixelPlane p = s.ColorPlane();
  if (s.m_bitsPerPixel == 32 && !copy_anyway) {
    out.plane = p;
    out.x = r.left;
    out.y = r.top;
    return out;
  }
  int32_t w = r.Width(), h = r.Height();
  out.copy = AllocatePixels(static_cast<size_t>(w) * h * 4, false);
  if (!out.copy) return out;
  out.plane = PixelPlane{out.copy.get(), w, h, static_cast<ptrdiff_t>(w) * 4};
  if (s.m_bitsPerPixel == 8)
    ExpandIndexed8(out.plane.bits, out.plane.stride, p.Row(r.top) + r.left, p.stride, s.ColorTable(), w, h);
  else
    CopyPixels32(out.plane.bits, out.plane.stride, p.At32(r.left, r.top), p.stride, w, h);
  return out;
}

}  // namespace

bool SurfaceSizeAcceptable(int64_t width, int64_t height) {
  // The sides are checked before the product, so the multiplication only ever sees values within
  // the side limit.
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         width * height <= kMaxSurfacePixels;
}

plat::Rect NormalizedRect(plat::Rect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Worked in 64 bits, so no position makes a sum overflow.
void ClipBlitRects(plat::Point& p, plat::Rect& r, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  // From here on left <= right and top <= bottom, so a mirrored rectangle is drawn unmirrored.
  r = NormalizedRect(r);
  int64_t px = p.x, py = p.y;
  // A = (0, 0, sw, sh) intersected with r; an empty intersection is all 0.
  int64_t al = std::max<int64_t>(0, r.left), at = std::max<int64_t>(0, r.top);
  int64_t ar = std::min<int64_t>(sw, r.right), ab = std::min<int64_t>(sh, r.bottom);
  if (al >= ar || at >= ab) al = at = ar = ab = 0;
  // What is cut from the source's left or top moves the target by as much: a source from -20
  // placed at x 5 starts at 0 and lands at 25.
  if (al != r.left) px += al - r.left;
  if (at != r.top) py += at - r.top;
  // B = (0, 0, dw, dh) intersected with (px, py, px + A.width, py + A.height).
  int64_t bl = std::max<int64_t>(0, px), bt = std::max<int64_t>(0, py);
  int64_t br = std::min<int64_t>(dw, px + (ar - al)), bb = std::min<int64_t>(dh, py + (ab - at));
  if (bl >= br || bt >= bb) bl = bt = br = bb = 0;
  // What the target cuts off is skipped in the source too: 100 pixels placed at x -10 begin at
  // source x 10, leaving 90 pixels at target x 0.
  int64_t sx = bl != px ? al + (bl - px) : al;
  int64_t sy = bt != py ? at + (bt - py) : at;
  int64_t w = std::min(ar - sx, br - bl), h = std::min(ab - sy, bb - bt);
  p = plat::Point{static_cast<int32_t>(bl), static_cast<int32_t>(bt)};
  // When nothing is left, the point is (0, 0) and the rectangle all 0, whatever came in.
  if (w <= 0 || h <= 0) {
    r = plat::Rect{};
    return;
  }
  r = plat::Rect{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(sx + w),
                 static_cast<int32_t>(sy + h)};
}

CSurface::CSurface() = default;
CSurface::~CSurface() = default;

// Both stores start zeroed, so a new surface of mode 0 is opaque black: its mask bits are clear,
// unlike after Fill with black. For other modes no alpha plane is made here; AllocAlphaPlane does
// that, and until then the surface is drawn as opaque.
bool CSurface::Create(int32_t width, int32_t height, uint8_t alpha_mode) {
  m_alphaMode = alpha_mode;
  if (!SurfaceSizeAcceptable(width, height)) return false;
  m_colorStore = AllocatePixels(static_cast<size_t>(width) * height * 4, true);
  if (!m_colorStore) return false;
  m_bits = m_colorStore.get();
  m_bitsPerPixel = 32;
  m_width = width;
  m_height = height;
  m_stride = static_cast<ptrdiff_t>(width) * 4;
  if (alpha_mode == 0) {
    m_maskStride = PaddedRowBytes1(width);
    m_maskStore = AllocatePixels(static_cast<size_t>(m_maskStride) * height, true);
    m_maskBits = m_maskStore.get();
    if (!m_maskBits) return false;
  }
  return true;
}

// `colours` must hold 256 entries of 4 bytes. They are copied with the fourth byte set to 0, so
// the caller's table need not stay alive. The alpha mode is not touched.
bool CSurface::Create8(int32_t width, int32_t height, const uint8_t* colours) {
  if (!colours || !SurfaceSizeAcceptable(width, height)) return false;
  for (int i = 0; i < 256; ++i) {
    std::memcpy(&m_colorTable[i * 4], colours + i * 4, 3);
    m_colorTable[i * 4 + 3] = 0;
  }
  m_stride = PaddedRowBytes8(width);
  m_colorStore = AllocatePixels(static_cast<size_t>(m_stride) * height, true);
  if (!m_colorStore) return false;
  m_bits = m_colorStore.get();
  m_bitsPerPixel = 8;
  m_width = width;
  m_height = height;
  m_maskStride = PaddedRowBytes1(width);
  m_maskStore = AllocatePixels(static_cast<size_t>(m_maskStride) * height, true);
  m_maskBits = m_maskStore.get();
  return m_maskBits != nullptr;
}

plat::Point CSurface::GetSize() const { return plat::Point{m_width, m_height}; }

// The three plane getters give views that own nothing and end with the store behind them. A plane
// that does not exist comes back empty.
PixelPlane CSurface::ColorPlane() const { return m_bits ? PixelPlane{m_bits, m_width, m_height, m_stride} : PixelPlane{}; }
PixelPlane CSurface::MaskPlane() const {
  return m_maskBits ? PixelPlane{m_maskBits, m_width, m_height, m_maskStride} : PixelPlane{};
}
PixelPlane CSurface::AlphaPlane() const {
  // The alpha plane has its own size, which may differ from the picture's, and its rows are
  // unpadded, so the stride equals the width.
  return m_alphaPlane ? PixelPlane{m_alphaPlane, m_alphaWidth, m_alphaHeight, m_alphaWidth} : PixelPlane{};
}

// Black stands for see-through: it sets every mask bit or zeroes the alpha, while another colour
// makes the whole surface opaque. An 8-bit surface is left as it is.
void CSurface::Fill(uint8_t red, uint8_t green, uint8_t blue) {
  if (m_bitsPerPixel != 32 || !m_bits) return;
  bool black = (red | green | blue) == 0;
  Kernels().fill(m_bits, m_stride, PixelOfColorRef(MakeColorRef(red, green, blue)), m_width, m_height);
  if (m_alphaMode == 0) {
    if (m_maskBits) std::memset(m_maskBits, black ? 0xFF : 0x00, static_cast<size_t>(m_maskStride) * m_height);
  } else if (m_alphaPlane) {
    std::memset(m_alphaPlane, black ? 0 : 255, static_cast<size_t>(m_alphaWidth) * m_alphaHeight);
  }
}

bool CSurface::AllocAlphaPlane(int32_t width, int32_t height, bool zeroed) {
  // The old plane goes first, so after a failure the surface has no alpha plane at all rather than
  // one of the wrong size.
  m_alphaStore.reset();
  m_alphaPlane = nullptr;
  m_alphaWidth = m_alphaHeight = 0;
  if (!SurfaceSizeAcceptable(width, height)) return false;
  m_alphaStore = AllocatePixels(static_cast<size_t>(width) * height, zeroed);
  if (!m_alphaStore) return false;
  m_alphaPlane = m_alphaStore.get();
  m_alphaWidth = width;
  m_alphaHeight = height;
  return true;
}

// Makes a mask from the colours, with a bit set for each black pixel. The bitmap's first column is
// the left edge of the clipped rectangle, not of the surface.
bool CSurface::CreateMaskBitmap(int32_t left, int32_t top, int32_t right, int32_t bottom, MonoBitmap& bitmap) const {
  if (m_alphaMode != 0 || m_bitsPerPixel != 32 || !m_bits) return false;
  plat::Rect r = NormalizedRect(plat::Rect{left, top, right, bottom}).Intersect(plat::Rect{0, 0, m_width, m_height});
  if (r.Empty()) return false;
  bitmap.stride = static_cast<int32_t>(PaddedRowBytes1(r.Width()));
  // The width covers the whole padded row, so a stride of 4 bytes gives 32 even for a narrower
  // rectangle. The columns beyond it stay 0 from the zeroed allocation.
  bitmap.width = bitmap.stride * 8;
  bitmap.height = r.Height();
  bitmap.bits.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bitmap.stride) * bitmap.height]());
  if (!bitmap.bits) return false;
  BlackToBits(ColorPlane(), r.left, r.top, r.Width(), r.Height(), bitmap.Plane());
  return true;
}

// Derives the mask in `area` from the colours again, so black pixels become see-through even if
// they were opaque before. On a surface that CreateMaskBitmap refuses, such as an 8-bit one, the
// mask stays.
void CSurface::RebuildMask(const plat::Rect& area) {
  if (!m_maskBits) return;
  plat::Rect r = NormalizedRect(area).Intersect(plat::Rect{0, 0, m_width, m_height});
  MonoBitmap bm;
  if (r.Empty() || !CreateMaskBitmap(r.left, r.top, r.right, r.bottom, bm)) return;
  BitBlt1(MaskPlane(), r.left, r.top, bm.Plane(), 0, 0, r.Width(), r.Height(), BitOp::kCopy);
}

void CSurface::ClipBlit(plat::Point& dest, const CSurface& source, plat::Rect& src) const {
  ClipBlitRects(dest, src, source.m_width, source.m_height, m_width, m_height);
}

// Expects a rectangle already clipped to both surfaces and not empty.
void CSurface::CopyColor(plat::Point p, const CSurface& source, const plat::Rect& r) {
  PixelPlane d = ColorPlane(), s = source.ColorPlane();
  int32_t w = r.Width(), h = r.Height();
  if (m_bitsPerPixel == 32 && source.m_bitsPerPixel == 32) {
    CopyPixels32(d.At32(p.x, p.y), d.stride, s.At32(r.left, r.top), s.stride, w, h);
  } else if (m_bitsPerPixel == 32 && source.m_bitsPerPixel == 8) {
    ExpandIndexed8(d.At32(p.x, p.y), d.stride, s.Row(r.top) + r.left, s.stride, source.ColorTable(), w, h);
  } else if (m_bitsPerPixel == 8 && source.m_bitsPerPixel == 8) {
    // Indices are data here; they are copied as they are.
    const bool up = d.Row(p.y) > s.Row(r.top);
    // When the target row lies behind the source row in memory, the rows go from the bottom up, so
    // a copy within one surface does not overwrite rows it still has to read. Overlap within a row
    // is left to memmove.
    for (int32_t i = 0; i < h; ++i) {
      int32_t y = up ? h - 1 - i : i;
      std::memmove(d.Row(p.y + y) + p.x, s.Row(r.top + y) + r.left, static_cast<size_t>(w));
    }
  }
  // A 32-bit picture is never copied into an 8-bit surface.
}

// Replaces colours and mask together and returns the target rectangle after clipping. If either
// side has no mask, or the source is in an alpha mode, the target's mask keeps its old bits.
plat::Rect CSurface::Blit(plat::Point dest, const CSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return plat::Rect{};
  ClipBlit(dest, source, src);
  if (src.Empty()) return DestRect(dest, src);
  CopyColor(dest, source, src);
  if (source.m_alphaMode == 0 && source.m_maskBits && m_maskBits)
    BitBlt1(MaskPlane(), dest.x, dest.y, source.MaskPlane(), src.left, src.top, src.Width(), src.Height(), BitOp::kCopy);
  return DestRect(dest, src);
}

void CSurface::BlitWithAlpha(plat::Point dest, const CSurface& source, plat::Rect src) {
  plat::Point p = dest;
  plat::Rect r = src;
  Blit(dest, source, src);
  // Without an alpha plane on both sides this is just Blit.
  if (m_alphaMode == 0 || source.m_alphaMode == 0 || !m_alphaPlane || !source.m_alphaPlane) return;
  // Blit clipped its own copies of the arguments, so the rectangle is cut again here for the alpha
  // rows.
  ClipBlit(p, source, r);
  // The alpha planes are cut to their own sizes as well.
  int32_t w = std::min({r.Width(), source.m_alphaWidth - r.left, m_alphaWidth - p.x});
  int32_t h = std::min({r.Height(), source.m_alphaHeight - r.top, m_alphaHeight - p.y});
  if (w <= 0 || h <= 0) return;
  PixelPlane d = AlphaPlane(), s = source.AlphaPlane();
  const bool up = d.Row(p.y) > s.Row(r.top);
  for (int32_t i = 0; i < h; ++i) {
    int32_t y = up ? h - 1 - i : i;
    std::memmove(d.Row(p.y + y) + p.x, s.Row(r.top + y) + r.left, static_cast<size_t>(w));
  }
}

// Leaves the target's mask and alpha alone, so what was see-through there stays so under the new
// colours.
void CSurface::BlitColorOnly(plat::Point dest, const CSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return;
  ClipBlit(dest, source, src);
  if (!src.Empty()) CopyColor(dest, source, src);
}

// The source decides the way: an alpha plane blends, a mask leaves out its see-through pixels, and
// a source with neither is copied as opaque. Only the masked way changes the target's mask.
plat::Rect CSurface::DrawTransparent(plat::Point dest, const CSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return plat::Rect{};
  ClipBlit(dest, source, src);
  if (src.Empty()) return DestRect(dest, src);
  if (source.m_alphaMode != 0) {
    if (source.m_alphaPlane)
      BlendAlpha(dest.x, dest.y, src.Width(), src.Height(), source, src.left, src.top);
    else
      CopyColor(dest, source, src);
    return DestRect(dest, src);
  }
  if (!source.m_maskBits) {
    CopyColor(dest, source, src);
    return DestRect(dest, src);
  }
  if (m_bitsPerPixel == 32) {
    // The source is read from a copy when it is this surface or 8-bit.
    Source32 s = Read32(source, src, &source == this);
    if (!s.plane.bits) return DestRect(dest, src);
    PixelPlane mask = source.MaskPlane();
    std::vector<uint8_t> mask_copy;
    if (&source == this) {
      mask_copy.assign(mask.bits, mask.bits + static_cast<size_t>(mask.stride) * mask.height);
      mask.bits = mask_copy.data();
    }
    PixelPlane d = ColorPlane();
    // A mask pixel is one bit and has no address of its own, so the row start is passed with
    // src.left as the offset.
    Kernels().masked_blit(d.At32(dest.x, dest.y), d.stride, s.plane.At32(s.x, s.y), s.plane.stride,
                          mask.Row(src.top), mask.stride, src.left, src.Width(), src.Height());
  }
  // A target pixel stays see-through only where both masks have the bit set; one opaque source
  // pixel makes it opaque.
  if (m_maskBits)
    BitBlt1(MaskPlane(), dest.x, dest.y, source.MaskPlane(), src.left, src.top, src.Width(), src.Height(), BitOp::kAnd);
  return DestRect(dest, src);
}

// The source's own mask is not read. For a target of mode 0 the mask is made from the scaled
// colours, so pixels that come out black are see-through.
void CSurface::StretchBlitMasked(const CSurface& source, plat::Rect src, plat::Rect dest) {
  if (m_bitsPerPixel != 32 || !m_bits || !source.m_bits) return;
  src = NormalizedRect(src).Intersect(plat::Rect{0, 0, source.m_width, source.m_height});
  // The target is put in order but not cut to the surface, because its full size sets the scale
  // and cutting it would change that.
  dest = NormalizedRect(dest);
  if (src.Empty() || dest.Empty()) return;
  // The first pass reads every source row it needs before anything is
  // written, so a surface may be scaled onto itself.
  Source32 s = Read32(source, src, false);
  if (!s.plane.bits) return;
  StretchArea(ColorPlane(), dest.left, dest.top, dest.Width(), dest.Height(), s.plane, s.x, s.y, src.Width(),
              src.Height(), Kernels());
  if (m_alphaMode == 0) RebuildMask(dest);
}

// Changes only the target's colours, not its mask or alpha. Both surfaces must be 32-bit and the
// source needs an alpha plane, otherwise nothing is drawn.
void CSurface::BlendAlpha(int32_t dest_x, int32_t dest_y, int32_t width, int32_t height, const CSurface& source,
                          int32_t src_x, int32_t src_y) {
  if (m_bitsPerPixel != 32 || source.m_bitsPerPixel != 32 || !m_bits || !source.m_bits || !source.m_alphaPlane)
    return;
  plat::Point p{dest_x, dest_y};
  plat::Rect r{src_x, src_y, ClampCoord(int64_t{src_x} + width), ClampCoord(int64_t{src_y} + height)};
  ClipBlit(p, source, r);
  // Where the alpha plane is smaller than the picture, only the part it covers is blended. If the
  // rectangle starts beyond it, the size is 0 or less and the call ends.
  int32_t w = std::min(r.Width(), source.m_alphaWidth - r.left);
  int32_t h = std::min(r.Height(), source.m_alphaHeight - r.top);
  if (w <= 0 || h <= 0) return;
  PixelPlane d = ColorPlane(), s = source.ColorPlane(), a = source.AlphaPlane();
  Kernels().blend_alpha(d.At32(p.x, p.y), d.stride, s.At32(r.left, r.top), s.stride, a.Row(r.top) + r.left, a.stride,
                        w, h);
}

void CSurface::BlitToDC(DrawContext& dc, plat::Rect& src, plat::Point dest) const {
  // The caller gets the ordered rectangle back, not the clipped one; clipping works on the copy
  // `r`.
  src = NormalizedRect(src);
  if (!m_bits || !dc.plane.Valid() || dc.kind != DrawContext::Kind::kColor32) return;
  plat::Rect r = src;
  ClipBlitRects(dest, r, m_width, m_height, dc.plane.width, dc.plane.height);
  if (r.Empty()) return;
  // An 8-bit surface is expanded through its colour table first, since the context takes 32-bit
  // pixels. The mask is ignored, so see-through pixels are copied too.
  Source32 s = Read32(*this, r, false);
  if (s.plane.bits)
    CopyPixels32(dc.plane.At32(dest.x, dest.y), dc.plane.stride, s.plane.At32(s.x, s.y), s.plane.stride, r.Width(),
                 r.Height());
}

// Like BlitToDC, but pixels whose mask bit is set are left out, so a surface without a mask draws
// nothing.
void CSurface::BlitMaskedToDC(DrawContext& dc, plat::Rect& src, plat::Point dest) const {
  src = NormalizedRect(src);
  if (!m_bits || !m_maskBits || !dc.plane.Valid() || dc.kind != DrawContext::Kind::kColor32) return;
  plat::Rect r = src;
  ClipBlitRects(dest, r, m_width, m_height, dc.plane.width, dc.plane.height);
  if (r.Empty()) return;
  Source32 s = Read32(*this, r, false);
  if (!s.plane.bits) return;
  PixelPlane mask = MaskPlane();
  Kernels().masked_blit(dc.plane.At32(dest.x, dest.y), dc.plane.stride, s.plane.At32(s.x, s.y), s.plane.stride,
                        mask.Row(r.top), mask.stride, r.left, r.Width(), r.Height());
}

}  // namespace engine
