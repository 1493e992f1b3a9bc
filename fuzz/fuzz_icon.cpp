// Icon files named by the setup file.
#include <cstddef>
#include <cstdint>

#include "platform/ico.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::IconImage img;
  if (plat::DecodeIcon(data, size, 32, img) &&
      img.argb.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height))
    __builtin_trap();
  return 0;
}
