/*
 * Copies slot pictures from the save file into one tall 32-bit strip, one below the other. The
 * CSurface forms only check for a colour bitmap and pass its pixels to the PixelPlane forms, which
 * do the work.
 */
#include "screens/slot_thumbnails.h"

#include <algorithm>
#include <vector>

#include "graphics/surface.h"
#include "storage/save_file.h"

namespace engine {

bool ReadThumbnailRow(ISaveFile* save, const SaveLayout& l, int32_t slot, CSurface& strip) {
  return strip.HasColorBitmap() && ReadThumbnailRow(save, l, slot, strip.ColorPlane());
}

void ReadThumbnailStrip(ISaveFile* save, const SaveLayout& l, CSurface& strip) {
  if (strip.HasColorBitmap()) ReadThumbnailStrip(save, l, strip.ColorPlane());
}

bool ReadThumbnailRow(ISaveFile* save, const SaveLayout& l, int32_t slot, const PixelPlane& p) {
  if (slot < 0 || static_cast<uint32_t>(slot) >= l.slots || !p.Valid() || l.thumb_width <= 0 || l.thumb_height <= 0)
    return false;
  std::vector<uint8_t> bgr(l.ThumbnailBytes(), 0);
  const bool read = save && save->ReadSlotRecord(slot, l.ThumbnailAt(), bgr.data(), bgr.size()) == bgr.size();
  // A short read may have filled part of the buffer; clearing it makes the slot black instead of
  // half a picture.
  if (!read) std::fill(bgr.begin(), bgr.end(), 0);
  const uint8_t* in = bgr.data();
  for (int32_t y = 0; y < l.thumb_height; ++y) {
    const int64_t row = int64_t{l.thumb_height} * slot + y;
    for (int32_t x = 0; x < l.thumb_width; ++x, in += 3) {
      // Pixels outside the strip are skipped, but the loop header still moves the source on by 3
      // bytes, so later pixels stay in step.
      if (x >= p.width || row >= p.height) continue;
      uint8_t* px = p.At32(x, static_cast<int32_t>(row));
      px[0] = in[0];
      px[1] = in[1];
      px[2] = in[2];
      px[3] = 0;
    }
  }
  return read;
}

void ReadThumbnailStrip(ISaveFile* save, const SaveLayout& l, const PixelPlane& strip) {
  for (uint32_t slot = 0; slot < l.slots; ++slot) ReadThumbnailRow(save, l, static_cast<int32_t>(slot), strip);
}

}  // namespace engine
