// Rule images of the rule transitions from any bytes: refused or read into
// the 640x480 mask, never read past the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/rule_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> mask;
  if (engine::ReadRuleImage(data, size, mask) && mask.size() != 640u * 480u) __builtin_trap();
  return 0;
}
