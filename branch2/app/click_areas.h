// MASTOV's click areas: the shared records, byte map, hit test, waits,
// selection and navigation (app/click_areas.h) over the second branch's
// layers. What differs: the highlight is a solid fill of the area's colour
// on the shown layer (a second draw leaves it, where the first branch's
// inverting fill would take it away again), the map is read from alpha
// layers and loaded through the image loader's 8-bit pictures, and the
// poll answers by its own button priorities, without a joystick; the
// pointer's move replaces the highest highlighted area, and the arrow keys
// keep to the areas in use.
#pragma once
#include <cstdint>
#include <string_view>

#include "app/click_areas.h"

namespace plat {
class Platform;
}

namespace branch2 {

class CImageArchive;
class CLayerManager;

class CClickAreas : public engine::CClickAreas {
 public:
  // `platform` answers which keys are held (may be null: none are).
  CClickAreas(engine::IClickAreaInput& input, plat::Platform* platform)
      : engine::CClickAreas(input), platform_(platform) {}

  // The second branch's objects (either may be null).
  void ConnectBranch(CLayerManager* layers, CImageArchive* images) {
    layers_ = layers;
    images_ = images;
  }

  // The area's colour over its rectangle (moved by the view position) on
  // the shown layer, with the pattern fill.
  void DrawClickArea(int32_t i) override;
  // The map from an 8-bit picture of the image loader at (x, y).
  bool LoadChoiceLayout(std::string_view name, int32_t x, int32_t y) override;

 protected:
  // The selection (-1 when it is not enabled) or, without one, the area
  // under the pointer.
  int32_t PollArea(plat::Point pointer) const override;
  // With `click_mode`: 2 for Enter or the left button released, else -1
  // for the escape byte when `right_button`, else 0. Without: 2 for the
  // left button pressed, -1 for the right one pressed, -1 while Esc is
  // held, 2 while Enter is held, else 0 (in that order).
  int32_t PollButton(bool right_button, bool click_mode) override;
  bool LayerPixels(int32_t layer, engine::PixelPlane& plane, uint8_t& bits) const override;
  // The highest-numbered area in use with its highlight byte set, so that a
  // selection the arrow keys highlighted above the pointer's area is the one
  // the next move takes away.
  int32_t HighlightedArea() const override;
  // The arrow keys land only on areas in use (below the count) that are on.
  bool IsNavigable(int32_t i) const override { return IsClickAreaEnabled(i); }

 private:
  bool Held(uint32_t vk) const;

  plat::Platform* platform_;
  CLayerManager* layers_ = nullptr;
  CImageArchive* images_ = nullptr;
};

}  // namespace branch2
