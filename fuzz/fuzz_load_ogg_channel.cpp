// The second branch's Ogg load over any bytes: the stream's header length
// becomes the channel's buffer, decoded into in place, so a length that
// lies in either direction must stay inside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "branch2/media/sound_manager.h"
#include "engine/engine_context.h"
#include "platform/headless/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One platform and manager for the whole run. Without the codec the
  // manager makes no music side, so no threads run beside the loads.
  static plat::HeadlessPlatform platform;
  static engine::EngineContext ctx(&platform, engine::ProgramProfile::Kolven());
  static branch2::CSoundManager* manager = [] {
    platform.codecs().drivers.clear();
    auto* m = new branch2::CSoundManager(ctx, nullptr);
    return m->Init(nullptr, 0) == 0 ? m : nullptr;
  }();
  if (!manager) return 0;
  // The decoder reads the caller's bytes only; a copy of exactly the input
  // lets ASan see a read past them.
  std::vector<uint8_t> file(data, data + size);
  if (manager->LoadOggChannel(5, file.data(), static_cast<uint32_t>(file.size()))) {
    plat::SoundBuffer* b = manager->CurrentBuffer(5);
    if (b) b->Play(false);
  }
  manager->ReleaseChannel(5);
  return 0;
}
