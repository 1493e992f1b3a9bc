/*
 * Turns pointer, key and layer state into the plain answers the choice code uses: an area index or
 * -1, and a button code. A missing layer manager, image archive, keyboard or platform counts as
 * nothing found or pressed.
 */
#include "branch2/app/click_areas.h"

#include <algorithm>

#include "branch2/media/image_archive.h"
#include "branch2/media/layer_manager.h"
#include "engine/keyboard_state.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void CClickAreas::DrawClickArea(int32_t i) {
  if (!layers_ || i < 0 || i >= kAreas) return;
  const engine::ClickArea& a = m_clickAreas[static_cast<size_t>(i)];
  const plat::Point at = layers_->ViewPosition();
  // Sums are made in 64 bits and clamped so extreme coordinates can't wrap. With left 10, right
  // 110 and view x 20, the fill starts at 30 and is 100 wide.
  layers_->FillLayerRect(layers_->VisibleLayer(), a.red, a.green, a.blue, Clamp32(int64_t{a.rect.left} + at.x),
                         Clamp32(int64_t{a.rect.top} + at.y), Clamp32(int64_t{a.rect.right} - a.rect.left),
                         Clamp32(int64_t{a.rect.bottom} - a.rect.top), true);
}

bool CClickAreas::LoadChoiceLayout(std::string_view name, int32_t x, int32_t y) {
  if (name.empty() || x > kMapWidth || y > kMapHeight || !images_) return false;
  std::unique_ptr<CAlphaSurface> image = images_->LoadPalette(name);
  // Only an 8-bit image is copied into the map.
  return image && image->m_bitsPerPixel == 8 && CopyChoiceLayoutPlane(image->ColorPlane(), x, y);
}

int32_t CClickAreas::PollArea(plat::Point pointer) const {
  // A selected area overrides the pointer; if disabled it gives -1, with no hit test.
  if (m_selectedArea >= 0) return IsClickAreaEnabled(m_selectedArea) ? m_selectedArea : -1;
  return HitTest(pointer.x, pointer.y);
}

bool CClickAreas::Held(uint32_t vk) const { return platform_ && platform_->AsyncKeyHeld(vk); }

// Returns 2 to accept, -1 to cancel, 0 for neither; click mode acts on releases and ignores
// right_button only for accepting.
int32_t CClickAreas::PollButton(bool right_button, bool click_mode) {
  const engine::CKeyboardState* kb = keyboard();
  auto down = [kb](uint32_t vk) { return kb && kb->IsDown(vk); };
  auto up = [kb](uint32_t vk) { return kb && kb->IsUp(vk); };
  if (click_mode) {
    if (up(plat::kVkReturn) || up(plat::kVkLButton)) return 2;
    return right_button && input().CancelKey() ? -1 : 0;
  }
  if (down(plat::kVkLButton)) return 2;
  if (down(plat::kVkRButton)) return -1;
  if (Held(plat::kVkEscape)) return -1;
  if (Held(plat::kVkReturn)) return 2;
  return 0;
}

int32_t CClickAreas::HighlightedArea() const {
  // Scans downwards, so with 3 and 7 highlighted the result is 7.
  for (int32_t i = std::min<int32_t>(m_areaCount, kAreas) - 1; i >= 0; --i)
    if (m_clickAreas[static_cast<size_t>(i)].highlighted) return i;
  return -1;
}

// On false, plane and bits keep their old values.
bool CClickAreas::LayerPixels(int32_t layer, engine::PixelPlane& plane, uint8_t& bits) const {
  const CAlphaSurface* s = layers_ ? layers_->Layer(layer) : nullptr;
  if (!s || !s->m_bits) return false;
  plane = s->ColorPlane();
  bits = s->m_bitsPerPixel;
  return true;
}

}  // namespace branch2
