// Save files as the load and save screens read them: any bytes opened as
// the save file, then every slot's thumbnail into a strip, its time as a
// date in each language and its save text cut and wrapped into lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "platform/byte_order.h"
#include "screens/slot_text.h"
#include "screens/slot_thumbnails.h"
#include "storage/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static engine::CSurface strip;
  if (!strip.HasColorBitmap() && !strip.Create(96, 72 * 50, 0)) return 0;
  const engine::SaveLayout l;
  engine::CSaveFile file(l);
  file.OpenOn(std::make_unique<engine::MemorySaveBackend>(std::vector<uint8_t>(data, data + size)));
  engine::ReadThumbnailStrip(&file, l, strip);
  for (int32_t slot = -1; slot <= 51; ++slot) {
    uint8_t time[engine::SaveLayout::kTimeSize] = {};
    if (file.ReadSlotRecord(slot, 0, time, sizeof time) == sizeof time) {
      engine::SystemTime t;
      t.year = plat::GetLe16(time);
      t.month = plat::GetLe16(time + 2);
      t.day = plat::GetLe16(time + 6);
      t.hour = plat::GetLe16(time + 8);
      t.minute = plat::GetLe16(time + 10);
      for (uint32_t language = 0; language < 4; ++language)
        if (engine::FormatSaveDate(t, language).size() > 40) __builtin_trap();
    }
    char text[80] = {};
    const size_t n = file.ReadSlotRecord(slot, l.InfoAt() + 80, text, sizeof text);
    const std::string line(text, strnlen(text, n));
    const engine::SaveTextLines cut = engine::SplitSaveTextBytes(line);
    if (cut.first.size() > 26 || cut.second.size() > 26) __builtin_trap();
    const engine::SaveTextLines wrapped = engine::WrapSaveTextWords(
        line, 160, [](const std::string& word) { return static_cast<int32_t>(7 * word.size()); });
    if (wrapped.first.size() + wrapped.second.size() > line.size()) __builtin_trap();
  }
  return 0;
}
