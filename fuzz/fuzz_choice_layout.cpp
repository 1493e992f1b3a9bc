// The choice-layout map from any "256G" entry placed anywhere, then marked
// from a layer with any rectangle and start: nothing is read or written
// outside the map, the picture or the layer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/click_areas.h"
#include "engine/engine_context.h"
#include "graphics/image_decoder.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/headless/headless_platform.h"

namespace {

class NoInput final : public engine::IClickAreaInput {
 public:
  plat::Point PointerClient() override { return {}; }
  bool IsSystemScreenOpen() override { return false; }
  uint32_t JoystickButtons() override { return 0; }
  bool LiveRightButton() override { return false; }
  bool CancelKey() override { return false; }
  void ClearCancelKey() override {}
  void ClipCursor(const std::optional<plat::Rect>&) override {}
  void MoveCursor(int32_t, int32_t) override {}
};

int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

}  // namespace

// Input: x, y of the load, then layer, x, y, w, h, startX, startY of the
// mark (little-endian i32 each), then the entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kOperands = 9 * 4;
  if (size < kOperands) return 0;
  static plat::HeadlessPlatform platform{plat::HeadlessOptions{}};
  static engine::EngineContext ctx(&platform, engine::ProgramProfile::Kolven());
  static engine::CLayerManager layers(ctx);
  static NoInput input;
  engine::CImageDecoder decoder;
  std::unique_ptr<engine::CSurface> image =
      decoder.Read256Colour(std::span<const uint8_t>(data + kOperands, size - kOperands));
  auto small = std::make_unique<engine::CSurface>();
  if (small->Create(9, 7, 0)) small->Fill(1, 2, 3);
  layers.SetLayer(1, std::move(small));
  engine::CClickAreas areas(input);
  areas.Connect(nullptr, &layers, nullptr, nullptr, nullptr);
  if (image) areas.CopyChoiceLayout(*image, I32(data), I32(data + 4));
  layers.SetLayer(2, std::move(image));
  int32_t v[7];
  for (int i = 0; i < 7; ++i) v[i] = I32(data + 8 + 4 * i);
  areas.MarkChoiceLayout(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 5, (v[0] & 0x100) != 0);
  areas.HitTest(I32(data), I32(data + 4));
  return 0;
}
