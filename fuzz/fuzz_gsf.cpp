// Frame animations from any bytes: loaded, started with a parameter taken
// from the data and stepped on the virtual clock; and the two frame decoders
// run over the same bytes at a small size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_context.h"
#include "graphics/gsf_player.h"
#include "graphics/layer_manager.h"
#include "platform/headless/headless_platform.h"

namespace {

class QuietCues final : public engine::IGsfSoundCues {
 public:
  void SetChannelState(int32_t, uint8_t) override {}
  void SetWaitedSeChannel(int32_t) override {}
  bool HasSoundManager() override { return true; }
  void SetChannelVolume(int32_t, uint8_t) override {}
  void Play(int32_t, bool) override {}
};

struct World {
  World() : platform(Options()), ctx(&platform, engine::ProgramProfile::Kolven()), layers(ctx) {
    layers.Init();
    ctx.settings.m_effectsOn = 1;
  }
  static plat::HeadlessOptions Options() {
    plat::HeadlessOptions o;
    o.log_boxes = false;
    return o;
  }
  plat::HeadlessPlatform platform;
  engine::EngineContext ctx;
  engine::CLayerManager layers;
  QuietCues cues;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  engine::CGsfPlayer player(world->ctx, world->layers, &world->cues);
  std::vector<uint8_t> bytes(data, data + size);
  if (player.OpenBytes(bytes)) {
    player.Play(size > 20 ? data[20] : 0);
    for (int i = 0; i < 300 && player.IsPlaying(); ++i) {
      player.Step(world->platform.vclock().Now());
      world->platform.vclock().Advance(20);
    }
    player.Finish();
  }
  std::vector<uint32_t> pixels(16 * 8, 0);
  engine::DecodeGsfFrame(reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, bytes, 16, 8);
  engine::DecodeGsfFrameDelta(reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, bytes, 16, 8);
  return 0;
}
