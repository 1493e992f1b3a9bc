// The skins of the popup windows: a plain picture shown as it is, or a small
// frame picture tiled into a frame of any size.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/types.h"

namespace engine {

class CSurface;

// Skin kinds.
constexpr uint8_t kSkinPlain = 0;
constexpr uint8_t kSkinFrame = 1;
constexpr uint8_t kSkinNone = 2;

// The frame picture: three columns of 16 pixels (left edge, middle, right
// edge) and three rows (top edge 10, middle 20, bottom edge 10).
constexpr int32_t kFrameCell = 16;
constexpr int32_t kFrameEdge = 10;
constexpr int32_t kFrameMiddle = 20;
constexpr int32_t kFrameImageWidth = 3 * kFrameCell;
constexpr int32_t kFrameImageHeight = 2 * kFrameEdge + kFrameMiddle;

// A framed window's size: rounded down to a multiple of 16 (width) and 20
// (height), at least the frame picture's 48x40.
plat::Point RoundFrameSize(int32_t width, int32_t height);

// Where the nine tiles of the frame picture go on a `width` x `height`
// background (at least 48x40): the corners at the corners, the edges
// repeated every 16 (top, bottom) or 20 (left, right) pixels, the middle
// tile over the inside on the same grid. `copy(dest, source rectangle)` is
// called once a tile.
void PlaceFrameTiles(int32_t width, int32_t height, const std::function<void(plat::Point, plat::Rect)>& copy);

// The background of a `width` x `height` window tiled from `frame` (sizes as
// RoundFrameSize gives them): an 8-bit frame gives an 8-bit background with
// its colour table, any other a 32-bit one. Null when it cannot be made.
std::unique_ptr<CSurface> BuildFrameBackground(const CSurface& frame, int32_t width, int32_t height);

}  // namespace engine
