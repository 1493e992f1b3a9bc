// VANTIS's popup menu 131: its own items under SORBE's rules, the two
// script items (commands 2005 and 2006) placed as the script set them; the
// script's request to show it (op 211, the popup return) is KOLVEN's: the
// return point remembered, the items updated, tracked at (320, 200).
#pragma once
#include "games/sorbe/app/sorbe_popup_menu.h"

namespace vantis {

class VantisPopupMenu final : public sorbe::SorbePopupMenu {
 public:
  VantisPopupMenu();
  // SORBE's rules for the items VANTIS has; the automatic-mode item keeps
  // its text and is checked while the mode runs.
  void Apply(const sorbe::SorbeMenuState& state) override;
  // Op 211: through VANTIS's main window.
  void Show() override;
};

}  // namespace vantis
