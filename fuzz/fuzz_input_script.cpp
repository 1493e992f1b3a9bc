// The headless input script: any bytes parsed into timed events; a parsed
// event's fields stay inside their kinds (a key number, a button).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<plat::ScriptedEvent> events;
  std::string error;
  if (!plat::ParseInputScript(text, events, &error) && error.empty()) __builtin_trap();
  using T = plat::ScriptedEvent::Type;
  for (const plat::ScriptedEvent& e : events) {
    if ((e.type == T::kShot || e.type == T::kCursorShot) && e.text.empty()) __builtin_trap();
    if (e.type == T::kCommand && (e.delta < 1 || e.delta > 0xFFFF)) __builtin_trap();
  }
  return 0;
}
