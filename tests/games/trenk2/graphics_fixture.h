// TRENK2's layer manager in the shared layer fixture: its host, window and
// archive, box-glyph fonts, the marker message window and 240 x 180
// thumbnails.
#pragma once
#include <memory>

#include "games/trenk2/graphics/layer_manager.h"
#include "graphics/layer_fixture.h"

namespace trenk2::testing {

// The shared fixture's host, window and archive, with TRENK2's layer
// manager (240 x 180 thumbnails) in place of KOLVEN's.
class Trenk2Layers : public engine::testing::LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    ctx()->profile.thumb_width = 240;
    ctx()->profile.thumb_height = 180;
    marker_ = std::make_shared<engine::testing::MarkerWindows>();
    windows_ = marker_.get();
    auto marker = marker_;
    auto t = std::make_unique<CLayerManager>(*ctx(), [marker](engine::CLayerManager&) {
      return std::unique_ptr<engine::IMessageWindowSet>(std::make_unique<ForwardWindows>(marker));
    });
    t->SetFontMaker([](const plat::FontRequest& r) { return std::make_unique<engine::testing::BoxFont>(r.height, r.charset); });
    ASSERT_TRUE(t->Init());
    t->Connect(engine::LayerLinks{&archive_});
    trenk2_ = t.get();
    layers_ = std::move(t);
  }
  // A 32-bit layer without a mask (alpha mode), so each glyph is drawn once.
  engine::CSurface& PlainLayer(int32_t n, int32_t w, int32_t h, uint32_t fill = 0) {
    auto s = engine::testing::MakeSurface(w, h, 1);
    s->FillRectColor(plat::Rect{0, 0, w, h}, fill);
    engine::CSurface& ref = *s;
    layers_->SetLayer(n, std::move(s));
    return ref;
  }

  std::shared_ptr<engine::testing::MarkerWindows> marker_;
  CLayerManager* trenk2_ = nullptr;
};

}  // namespace trenk2::testing
