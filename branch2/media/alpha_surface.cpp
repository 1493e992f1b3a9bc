/*
 * Keeps a picture as a plane of 8-bit indexed or 32-bit pixels, with an optional alpha plane of
 * its own size, and copies, blends, scales and fills it. The blits share one path: ClipBlit cuts
 * the rectangles to both surfaces, CopyColor or BlendAlpha moves the colours, and CombineAlpha
 * brings the alpha plane up to date. Drawing has no effect until Create or Create8 has succeeded.
 * Fills, blends and scaling write to 32-bit surfaces only; an 8-bit source is expanded through its
 * palette where the target holds 32-bit pixels.
 */
#include "branch2/media/alpha_surface.h"

#include <algorithm>
#include <cstring>

namespace branch2 {

using engine::AllocatePixels;
using engine::Kernels;
using engine::PixelPlane;

namespace {

// The destination rectangle of a clipped copy (empty when nothing is drawn).
plat::Rect DestRect(plat::Point p, const plat::Rect& r) {
  if (r.Empty()) return plat::Rect{};
  return plat::Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()};
}

// Coordinates from scripts are cut to a range in which no sum overflows.
int32_t ClampCoord(int64_t v) {
  // The sum is made in 64 bits before it is cut: 2147483647 plus 10 would overflow 32 bits, but
  // arrives here whole and becomes 1073741824.
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// The rectangle of an 8-bit surface through its colours, as 32-bit pixels.
struct Expanded {
  engine::AlignedBuffer store;
  PixelPlane plane;
};
// The rectangle must already lie inside the surface, as rows are read without a check. The result
// starts at 0,0, so callers have to reset their source point. An empty store tells them that the
// allocation failed.
Expanded Expand8(const CAlphaSurface& s, const plat::Rect& r) {
  Expanded out;
  const int32_t w = r.Width(), h = r.Height();
  out.store = AllocatePixels(static_cast<size_t>(w) * h * 4, false);
  if (!out.store) return out;
  out.plane = PixelPlane{out.store.get(), w, h, static_cast<ptrdiff_t>(w) * 4};
  const PixelPlane p = s.ColorPlane();
  engine::ExpandIndexed8(out.plane.bits, out.plane.stride, p.Row(r.top) + r.left, p.stride, s.Palette(), w, h);
  return out;
}

// Byte rows copied in the order that keeps an overlapping copy in one plane
// right.
void MoveBytes(const PixelPlane& d, plat::Point at, const PixelPlane& s, const plat::Rect& r) {
  // When the target lies below the source, rows go from the bottom up. Moving rows 0 to 2 down by
  // one copies 2 to 3, 1 to 2, then 0 to 1, so no row is overwritten before it is read. Overlap
  // within a row is left to memmove.
  const bool up = d.Row(at.y) > s.Row(r.top);
  for (int32_t i = 0; i < r.Height(); ++i) {
    const int32_t y = up ? r.Height() - 1 - i : i;
    std::memmove(d.Row(at.y + y) + at.x, s.Row(r.top + y) + r.left, static_cast<size_t>(r.Width()));
  }
}

}  // namespace

CAlphaSurface::CAlphaSurface() = default;
CAlphaSurface::~CAlphaSurface() = default;

bool CAlphaSurface::Create(int32_t width, int32_t height, uint32_t /*flags*/) {
  if (!engine::SurfaceSizeAcceptable(width, height)) return false;
  // Allocated before any member changes, so a failure leaves the old picture usable.
  engine::AlignedBuffer store = AllocatePixels(static_cast<size_t>(width) * height * 4, true);
  if (!store) return false;
  // The work buffer is given up only when the size changes. The alpha plane is not touched here
  // and keeps its own size.
  if (width != m_width || height != m_height) m_workStore.reset();
  m_colorStore = std::move(store);
  m_bits = m_colorStore.get();
  m_bitsPerPixel = 32;
  m_width = width;
  m_height = height;
  m_stride = static_cast<ptrdiff_t>(width) * 4;
  return true;
}

bool CAlphaSurface::Create8(int32_t width, int32_t height, const uint8_t* palette) {
  if (!palette || !engine::SurfaceSizeAcceptable(width, height)) return false;
  // Rows are padded, so the stride can be larger than the width; code that walks the pixels must
  // step by m_stride.
  const ptrdiff_t stride = engine::PaddedRowBytes8(width);
  engine::AlignedBuffer store = AllocatePixels(static_cast<size_t>(stride) * height, true);
  if (!store) return false;
  // The caller's palette holds 256 entries of four bytes. Three are copied and the fourth is set
  // to 0. This comes after the allocation, so a failed call keeps the old palette.
  for (int i = 0; i < 256; ++i) {
    std::memcpy(&m_palette[i * 4], palette + i * 4, 3);
    m_palette[i * 4 + 3] = 0;
  }
  if (width != m_width || height != m_height) m_workStore.reset();
  m_colorStore = std::move(store);
  m_bits = m_colorStore.get();
  m_bitsPerPixel = 8;
  m_width = width;
  m_height = height;
  m_stride = stride;
  return true;
}

bool CAlphaSurface::AllocAlphaPlane(int32_t width, int32_t height, bool zero) {
  // The old plane goes first, so a failure leaves the surface without alpha, unlike Create, which
  // keeps the old picture.
  m_alphaStore.reset();
  m_alphaPlane = nullptr;
  m_alphaWidth = m_alphaHeight = 0;
  if (!engine::SurfaceSizeAcceptable(width, height)) return false;
  m_alphaStore = AllocatePixels(static_cast<size_t>(width) * height, zero);
  if (!m_alphaStore) return false;
  m_alphaPlane = m_alphaStore.get();
  m_alphaWidth = width;
  m_alphaHeight = height;
  return true;
}

PixelPlane CAlphaSurface::ColorPlane() const {
  return m_bits ? PixelPlane{m_bits, m_width, m_height, m_stride} : PixelPlane{};
}

PixelPlane CAlphaSurface::AlphaPlane() const {
  // Alpha rows are not padded, so the width is also the stride.
  return m_alphaPlane ? PixelPlane{m_alphaPlane, m_alphaWidth, m_alphaHeight, m_alphaWidth} : PixelPlane{};
}

void CAlphaSurface::Fill(uint8_t red, uint8_t green, uint8_t blue, uint8_t a) {
  if (m_bitsPerPixel != 32 || !m_bits) return;
  // The alpha value goes into the top byte of each pixel: 255 adds 0xFF000000 to the colour.
  const uint32_t pixel = engine::PixelOfColorRef(engine::MakeColorRef(red, green, blue)) | (uint32_t{a} << 24);
  Kernels().fill(m_bits, m_stride, pixel, m_width, m_height);
  // The separate alpha plane gets the same value over its full size, which may differ from that of
  // the picture.
  if (m_alphaPlane) std::memset(m_alphaPlane, a, static_cast<size_t>(m_alphaWidth) * m_alphaHeight);
}

// Changes both the target point and the source rectangle in place. Callers must go on with the
// changed values and stop when the rectangle comes back empty.
void CAlphaSurface::ClipBlit(plat::Point& dest, const CAlphaSurface& source, plat::Rect& src) const {
  engine::ClipBlitRects(dest, src, source.m_width, source.m_height, m_width, m_height);
}

// Chooses the copy by the two depths. It does no clipping, so the point and rectangle must have
// been through ClipBlit.
void CAlphaSurface::CopyColor(plat::Point p, const CAlphaSurface& source, const plat::Rect& r) {
  const PixelPlane d = ColorPlane(), s = source.ColorPlane();
  if (m_bitsPerPixel == 32 && source.m_bitsPerPixel == 32)
    engine::CopyPixels32(d.At32(p.x, p.y), d.stride, s.At32(r.left, r.top), s.stride, r.Width(), r.Height());
  else if (m_bitsPerPixel == 32 && source.m_bitsPerPixel == 8)
    engine::ExpandIndexed8(d.At32(p.x, p.y), d.stride, s.Row(r.top) + r.left, s.stride, source.Palette(), r.Width(),
                           r.Height());
  else if (m_bitsPerPixel == 8 && source.m_bitsPerPixel == 8)
    MoveBytes(d, p, s, r);  // indices are copied as they are
  // A 32-bit picture is never copied into an 8-bit surface.
}

plat::Rect CAlphaSurface::Blit(plat::Point dest, const CAlphaSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return plat::Rect{};
  ClipBlit(dest, source, src);
  if (!src.Empty()) CopyColor(dest, source, src);
  return DestRect(dest, src);
}

void CAlphaSurface::BlitColorOnly(plat::Point dest, const CAlphaSurface& source, plat::Rect sourceRect) {
  Blit(dest, source, sourceRect);
}

// Replaces the target's alpha when orBytes is false and merges it bit by bit when true. If either
// surface has no alpha plane, the target's alpha stays as it was.
void CAlphaSurface::CombineAlpha(plat::Point p, const CAlphaSurface& source, const plat::Rect& r, bool orBytes) {
  if (!m_alphaPlane || !source.m_alphaPlane || r.Empty()) return;
  // Each plane is cut to its own size as well: a plane need not be as large
  // as its surface.
  const int32_t w = std::min({r.Width(), source.m_alphaWidth - r.left, m_alphaWidth - p.x});
  // With r.top at 20 and a height of 100, a source plane 100 rows high leaves 80 rows.
  const int32_t h = std::min({r.Height(), source.m_alphaHeight - r.top, m_alphaHeight - p.y});
  // Zero or negative when the start lies beyond the end of one of the planes.
  if (w <= 0 || h <= 0) return;
  const PixelPlane d = AlphaPlane(), s = source.AlphaPlane();
  if (!orBytes) {
    MoveBytes(d, p, s, plat::Rect{r.left, r.top, r.left + w, r.top + h});
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = d.Row(p.y + y) + p.x;
    const uint8_t* in = s.Row(r.top + y) + r.left;
    // The merged value is never below either input: 0x80 with 0x40 gives 0xC0, and a source of 0
    // leaves the target as it is.
    for (int32_t x = 0; x < w; ++x) out[x] |= in[x];
  }
}

// An opaque copy that also takes over the source's alpha, so the target can later be blended as
// the source would be.
void CAlphaSurface::BlitWithAlpha(plat::Point dest, const CAlphaSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return;
  ClipBlit(dest, source, src);
  if (src.Empty()) return;
  CopyColor(dest, source, src);
  CombineAlpha(dest, source, src, false);
}

// Blends when the source has an alpha plane and copies opaquely when it has none. Returns the
// clipped target rectangle, or an empty one when nothing is left to draw.
plat::Rect CAlphaSurface::DrawTransparent(plat::Point dest, const CAlphaSurface& source, plat::Rect src) {
  if (!m_bits || !source.m_bits) return plat::Rect{};
  ClipBlit(dest, source, src);
  if (src.Empty()) return plat::Rect{};
  if (source.m_alphaPlane)
    BlendAlpha(dest.x, dest.y, src.Width(), src.Height(), source, src.left, src.top);
  else
    CopyColor(dest, source, src);
  // Merged rather than replaced, so that what was already covered in the target stays covered.
  CombineAlpha(dest, source, src, true);
  return DestRect(dest, src);
}

void CAlphaSurface::BlendAlpha(int32_t x, int32_t y, int32_t width, int32_t height, const CAlphaSurface& source,
                               int32_t sourceX, int32_t sourceY) {
  if (m_bitsPerPixel != 32 || source.m_bitsPerPixel != 32 || !m_bits || !source.m_bits || !source.m_alphaPlane)
    return;
  plat::Point p{x, y};
  plat::Rect r{sourceX, sourceY, ClampCoord(int64_t{sourceX} + width), ClampCoord(int64_t{sourceY} + height)};
  // Clipped here too, because a caller may pass raw coordinates; for DrawTransparent, which has
  // clipped already, this changes nothing.
  ClipBlit(p, source, r);
  // Blending also stops at the edge of the source's alpha plane, which may be smaller than its
  // picture.
  const int32_t w = std::min(r.Width(), source.m_alphaWidth - r.left);
  const int32_t h = std::min(r.Height(), source.m_alphaHeight - r.top);
  if (w <= 0 || h <= 0) return;
  // The shared kernel blends the fourth byte with the colour in every form,
  // plain and SIMD alike; no form leaves it unchanged, so a blend gives the
  // same pixels whichever form the machine runs (nothing shown reads it).
  const PixelPlane d = ColorPlane(), s = source.ColorPlane(), a = source.AlphaPlane();
  Kernels().blend_alpha(d.At32(p.x, p.y), d.stride, s.At32(r.left, r.top), s.stride, a.Row(r.top) + r.left, a.stride,
                        w, h);
}

void CAlphaSurface::StretchFrom(const CAlphaSurface& source, plat::Rect sourceRect, plat::Rect destRect) {
  if (m_bitsPerPixel != 32 || !m_bits || !source.m_bits) return;
  // Cutting the source does not shrink the target: if 200 columns are asked of a picture 100 wide,
  // those 100 are spread over the whole target width.
  sourceRect = engine::NormalizedRect(sourceRect).Intersect(plat::Rect{0, 0, source.m_width, source.m_height});
  destRect = engine::NormalizedRect(destRect);
  if (sourceRect.Empty() || destRect.Empty()) return;
  PixelPlane s = source.ColorPlane();
  plat::Point at{sourceRect.left, sourceRect.top};
  Expanded expanded;
  if (source.m_bitsPerPixel == 8) {
    // Only the needed rectangle is expanded, so the source point becomes 0,0 below. If memory runs
    // out, nothing is drawn.
    expanded = Expand8(source, sourceRect);
    if (!expanded.store) return;
    s = expanded.plane;
    at = plat::Point{0, 0};
  }
  // The stretch reads every source row it needs before it writes, so a
  // surface may be scaled onto itself.
  engine::StretchArea(ColorPlane(), destRect.left, destRect.top, destRect.Width(), destRect.Height(), s, at.x, at.y,
                      sourceRect.Width(), sourceRect.Height(), Kernels());
}

void CAlphaSurface::FillRectColor(plat::Rect rect, uint32_t colour) {
  if (m_bitsPerPixel != 32 || !m_bits) return;
  plat::Point p{rect.left, rect.top};
  // Clipping the surface against itself cuts the rectangle to its bounds, and p moves along with
  // it.
  ClipBlit(p, *this, rect);
  if (rect.Empty()) return;
  // The mask clears the fourth byte of each pixel. The alpha plane is left alone, unlike in Fill.
  Kernels().fill(ColorPlane().At32(p.x, p.y), m_stride, engine::PixelOfColorRef(colour) & 0xFFFFFFu, rect.Width(),
                 rect.Height());
}

void CAlphaSurface::FillRectPattern(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue) {
  // A solid brush painted by a pattern copy covers the rectangle as a fill does.
  FillRectColor(rect, engine::MakeColorRef(red, green, blue));
}

void CAlphaSurface::FillRectRgb(plat::Rect rect, uint8_t red, uint8_t green, uint8_t blue) {
  FillRectColor(rect, engine::MakeColorRef(red, green, blue));
}

void CAlphaSurface::BlitToDC(engine::DrawContext& dc, plat::Rect& sourceRect, plat::Point dest) const {
  // The caller's rectangle is put in order even when nothing is drawn. The clipping below works on
  // a copy, so the caller does not see the cut.
  sourceRect = engine::NormalizedRect(sourceRect);
  if (!m_bits || !dc.plane.Valid() || dc.kind != engine::DrawContext::Kind::kColor32) return;
  plat::Rect r = sourceRect;
  engine::ClipBlitRects(dest, r, m_width, m_height, dc.plane.width, dc.plane.height);
  if (r.Empty()) return;
  PixelPlane s = ColorPlane();
  plat::Point at{r.left, r.top};
  Expanded expanded;
  if (m_bitsPerPixel == 8) {
    expanded = Expand8(*this, r);
    if (!expanded.store) return;
    s = expanded.plane;
    at = plat::Point{0, 0};
  }
  // Copies plain colours; the alpha plane plays no part in what reaches the context.
  engine::CopyPixels32(dc.plane.At32(dest.x, dest.y), dc.plane.stride, s.At32(at.x, at.y), s.stride, r.Width(),
                       r.Height());
}

}  // namespace branch2
