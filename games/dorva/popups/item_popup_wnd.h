// DORVA's item popup: TRENK2's item popup with DORVA's item text. Every
// item, lit or not, is drawn in the window's text colour over its shadow
// colour at one place: in the icon layout right of its icon cell, (x + cell
// + 8, y + (cell - font height) / 2); in the text layout at its rectangle's
// top left, or centred in it with the centring switch set. No bar is drawn
// under it.
#pragma once
#include <cstdint>

#include "games/trenk2/popups/popups.h"

namespace dorva {

class CItemPopupWnd : public trenk2::CItemPopupWnd {
 public:
  explicit CItemPopupWnd(engine::CPopupOverlayHost* host) : trenk2::CItemPopupWnd(host) {}

  // Where item i's text goes (window coordinates), by the layout.
  plat::Point ItemTextPlace(int32_t i) const;

 protected:
  void DrawItemText(int32_t i, bool highlighted) override;
};

}  // namespace dorva
