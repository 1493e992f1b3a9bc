#include "popups/skin_frame.h"

#include <algorithm>

#include "graphics/surface.h"

namespace engine {

plat::Point RoundFrameSize(int32_t width, int32_t height) {
  return plat::Point{std::max(width / kFrameCell * kFrameCell, kFrameImageWidth),
                     std::max(height / kFrameMiddle * kFrameMiddle, kFrameImageHeight)};
}

namespace {

// One row of cells: the left cell at x 0, the middle cell repeated while
// x < width - 16, the right cell at width - 16; `src_top` and `rows` pick the
// frame picture's row band.
void TileRow(CSurface& dest, const CSurface& frame, int32_t y, int32_t src_top, int32_t rows, int32_t width) {
  dest.Blit(plat::Point{0, y}, frame, plat::Rect{0, src_top, kFrameCell, src_top + rows});
  for (int32_t x = kFrameCell; x < width - kFrameCell; x += kFrameCell)
    dest.Blit(plat::Point{x, y}, frame, plat::Rect{kFrameCell, src_top, 2 * kFrameCell, src_top + rows});
  dest.Blit(plat::Point{width - kFrameCell, y}, frame, plat::Rect{2 * kFrameCell, src_top, 3 * kFrameCell, src_top + rows});
}

}  // namespace

std::unique_ptr<CSurface> BuildFrameBackground(const CSurface& frame, int32_t width, int32_t height) {
  if (!frame.HasColorBitmap() || width < kFrameImageWidth || height < kFrameImageHeight) return nullptr;
  auto bg = std::make_unique<CSurface>();
  bool made = frame.m_bitsPerPixel == 8 ? bg->Create8(width, height, frame.ColorTable()) : bg->Create(width, height, 0);
  if (!made) return nullptr;
  TileRow(*bg, frame, 0, 0, kFrameEdge, width);
  for (int32_t y = kFrameEdge; y < height - kFrameEdge; y += kFrameMiddle)
    TileRow(*bg, frame, y, kFrameEdge, kFrameMiddle, width);
  TileRow(*bg, frame, height - kFrameEdge, kFrameEdge + kFrameMiddle, kFrameEdge, width);
  return bg;
}

}  // namespace engine
