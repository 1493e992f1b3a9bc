// The save file's slot thumbnails in the screen manager's strip: slot n's
// 96x72 picture (24-bit, top row first in the file) at rows 72 n of the
// strip, as the load and save screens show them.
#pragma once
#include <cstdint>

namespace engine {

class CSurface;
class ISaveFile;
struct PixelPlane;
struct SaveLayout;

// Slot `slot`'s row from the save file; black, and false, when the slot has
// no record or its picture cannot be read whole.
bool ReadThumbnailRow(ISaveFile* save, const SaveLayout& layout, int32_t slot, CSurface& strip);
// Every slot's row.
void ReadThumbnailStrip(ISaveFile* save, const SaveLayout& layout, CSurface& strip);
// The same into a 32-bit pixel plane (the second branch's strip).
bool ReadThumbnailRow(ISaveFile* save, const SaveLayout& layout, int32_t slot, const PixelPlane& strip);
void ReadThumbnailStrip(ISaveFile* save, const SaveLayout& layout, const PixelPlane& strip);

}  // namespace engine
