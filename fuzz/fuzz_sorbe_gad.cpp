// Any bytes as a ".GAD" file: loaded onto a sheet layer through the
// layer manager, every definition assigned, played, stepped on the frame
// clock over a shown picture, moved, stopped, resumed and freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "platform/headless/headless_platform.h"

namespace {

// The entry "ANIM.GAD" holds the bytes; nothing else is there.
class OneEntry final : public engine::IImageArchive {
 public:
  // The current input. The archive outlives each run, so these bytes are replaced before every
  // load.
  std::vector<uint8_t> bytes;
  std::unique_ptr<engine::CSurface> LoadImage(std::string_view, bool) override { return nullptr; }
  std::unique_ptr<engine::CSurface> LoadIndexedImage(std::string_view) override { return nullptr; }
  bool Open(const std::string&, const std::string&, const std::string&) override { return true; }
  // Only the exact name opens. Any other name also closes an entry that was open, so later reads
  // give 0 until the right name is asked for.
  bool OpenFile(std::string_view name, bool) override {
    open_ = name == "ANIM.GAD";
    pos_ = 0;
    return open_;
  }
  void CloseFile() override { open_ = false; }
  // Gives at most what is left: of 10 bytes, reads of 8 return 8, then 2, then 0.
  int32_t Read(void* out, int32_t n) override {
    if (!open_ || n <= 0) return 0;
    const size_t k = std::min(static_cast<size_t>(n), bytes.size() - pos_);
    std::memcpy(out, bytes.data() + pos_, k);
    pos_ += k;
    return static_cast<int32_t>(k);
  }
  int32_t Skip(int32_t) override { return -1; }
  int32_t GetFileSize() override { return open_ ? static_cast<int32_t>(bytes.size()) : -1; }
  std::unique_ptr<engine::IEntryStream> Locate(std::string_view) override { return nullptr; }
  int32_t GetLocatedSize() override { return 0; }
  bool IsEmpty() const override { return false; }

 private:
  bool open_ = false;
  size_t pos_ = 0;
};

// Every message is answered with 1 at once, so a run never waits on a box.
class QuietHost final : public engine::IHostWindow {
 public:
  int32_t ShowMessage(std::string_view, uint32_t) override { return 1; }
  int32_t ShowMessageWithCaption(std::string_view, std::string_view, uint32_t) override { return 1; }
  void RepaintRect(const plat::Rect&) override {}
  bool IsModal() const override { return false; }
};

class Variables final : public sorbe::ISpriteAnimHost {
 public:
  void SetVariable(int32_t, int32_t) override {}
  void RepaintPopups() override {}
};

// Member order matters: ctx takes the platform's address, so the platform is built first. The host
// is declared after ctx and is therefore linked in the constructor's body.
struct World {
  World() : platform(Options()), ctx(&platform, engine::ProgramProfile::Sorbe()) { ctx.host = &host; }
  static plat::HeadlessOptions Options() {
    plat::HeadlessOptions o;
    o.log_boxes = false;
    return o;
  }
  plat::HeadlessPlatform platform;
  engine::EngineContext ctx;
  QuietHost host;
  Variables variables;
  OneEntry archive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and never deleted; the layer manager below is new for each input.
  static World* world = new World();
  world->archive.bytes.assign(data, data + size);
  sorbe::CLayerManager layers(world->ctx);
  if (!layers.Init()) return 0;
  layers.Connect(engine::LayerLinks{&world->archive, nullptr, nullptr, nullptr});
  layers.animations().SetHost(&world->variables);
  layers.ShowLayer(1, 0, 0);
  sorbe::CSpriteAnimSet& set = layers.animations();
  // The archive opens only "ANIM.GAD" and returns no picture, so a failed load still goes on if it
  // left the definitions open.
  if (layers.LoadAnimationLayer(5, "ANIM.BMP") || set.m_definitionsOpen) {
    // The third argument cycles through 0, 1 and 2: slot 4 gets 1. Every slot is assigned before
    // the definitions are closed.
    for (int32_t i = 0; i < sorbe::CSpriteAnimSet::kSlots; ++i) set.Assign(i, i, i % 3, i);
    set.CloseDefinitions();
    for (int32_t i = 0; i < sorbe::CSpriteAnimSet::kSlots; ++i) set.SetLoop(i, i & 1);
    set.Play(0, 15);
    // Steps of 1, 2, 3 in turn, 79 in all over the 40 ticks.
    for (int i = 0; i < 40; ++i) layers.TickAnimations(1 + i % 3);
    set.Move(0, 630, 470);
    set.Stop(0, 0, 7);
    set.Resume(0, 15);
    // One jump far longer than all the earlier ticks together.
    layers.TickAnimations(5000);
    set.Stop(1, 0, 15);
    layers.FreeAnimationLayer(5);
  }
  // Also runs when nothing was loaded or layer 5 is already freed.
  layers.FreeAllAnimationLayers();
  return 0;
}
