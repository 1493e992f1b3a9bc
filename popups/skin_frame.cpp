/*
 * Cuts a small picture into nine tiles and lays them out as a window background of a larger size.
 * RoundFrameSize settles a size that the tiles fill exactly. BuildFrameBackground then makes the
 * surface and lets PlaceFrameTiles drive its blits through a callback, so the layout itself knows
 * nothing of surfaces.
 */
#include "popups/skin_frame.h"

#include <algorithm>

#include "graphics/surface.h"

namespace engine {

// 100x75 becomes 96x60, and 30x30 is raised to 48x40.
plat::Point RoundFrameSize(int32_t width, int32_t height) {
  return plat::Point{std::max(width / kFrameCell * kFrameCell, kFrameImageWidth),
                     std::max(height / kFrameMiddle * kFrameMiddle, kFrameImageHeight)};
}

namespace {

// One row of cells: the left cell at x 0, the middle cell repeated while
// x < width - 16, the right cell at width - 16; `src_top` and `rows` pick the
// frame picture's row band.
void TileRow(int32_t width, int32_t y, int32_t src_top, int32_t rows,
             const std::function<void(plat::Point, plat::Rect)>& copy) {
  copy(plat::Point{0, y}, plat::Rect{0, src_top, kFrameCell, src_top + rows});
  for (int32_t x = kFrameCell; x < width - kFrameCell; x += kFrameCell)
    copy(plat::Point{x, y}, plat::Rect{kFrameCell, src_top, 2 * kFrameCell, src_top + rows});
  // Copied last: at a width off the 16 grid, say 100, the middle cell at 80 reaches into this one
  // at 84, which then covers the overlap.
  copy(plat::Point{width - kFrameCell, y}, plat::Rect{2 * kFrameCell, src_top, 3 * kFrameCell, src_top + rows});
}

}  // namespace

void PlaceFrameTiles(int32_t width, int32_t height, const std::function<void(plat::Point, plat::Rect)>& copy) {
  TileRow(width, 0, 0, kFrameEdge, copy);
  for (int32_t y = kFrameEdge; y < height - kFrameEdge; y += kFrameMiddle)
    TileRow(width, y, kFrameEdge, kFrameMiddle, copy);
  TileRow(width, height - kFrameEdge, kFrameEdge + kFrameMiddle, kFrameEdge, copy);
}

std::unique_ptr<CSurface> BuildFrameBackground(const CSurface& frame, int32_t width, int32_t height) {
  if (!frame.HasColorBitmap() || width < kFrameImageWidth || height < kFrameImageHeight) return nullptr;
  auto bg = std::make_unique<CSurface>();
  bool made = frame.m_bitsPerPixel == 8 ? bg->Create8(width, height, frame.ColorTable()) : bg->Create(width, height, 0);
  if (!made) return nullptr;
  PlaceFrameTiles(width, height, [&](plat::Point at, plat::Rect src) { bg->Blit(at, frame, src); });
  return bg;
}

}  // namespace engine
