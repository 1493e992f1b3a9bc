// SORBE's popup menu 131: its own items in place of KOLVEN's, and the
// items' texts, checks and enabling from the frame's twelve enable bytes
// and the state around them, set before each display.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "screens/popup_menu.h"

namespace sorbe {

// The frame's menu-enable bytes, by position.
enum SorbeMenuByte : size_t {
  kMenuScreenMode = 0,
  kMenuShowWindows = 1,
  kMenuProperties = 3,
  kMenuLoad = 4,
  kMenuSave = 5,
  kMenuHelp = 6,
  kMenuSkip = 7,
  kMenuReadSkip = 8,
  kMenuAutoMode = 9,
  kMenuBackToTitle = 10,
  kMenuQuit = 11,
};

// What the items are set from.
struct SorbeMenuState {
  std::array<uint8_t, 13> enables{};
  bool full_screen = false;
  // The allowed display modes: bit 0 full screen, bit 1 a window.
  uint8_t display_modes = 3;
  // The child windows (GetChildWindowsState: 1 shown, 2 hidden, 0 none).
  int32_t windows_state = 0;
  bool save_file = false;
  bool help_file = false;
  bool skipping = false;
  bool read_skip = false;
  bool log_lines = false;
  bool right_click = false;
  bool auto_mode = false;
  // The script context's property-sheet byte.
  bool property_sheet = true;
};

class SorbePopupMenu : public engine::CPopupMenu {
 public:
  // SORBE's items of menu 131, the ones a later program's menu is made from.
  static std::span<const engine::PopupMenuItem> SorbeItems();

  // SORBE's items of menu 131.
  SorbePopupMenu();
  // Another program's items under SORBE's rules (`items` outlive the menu);
  // the rules set only the items the menu has.
  SorbePopupMenu(const engine::PopupMenuItem* items, size_t count);
  // The texts loaded, then every item by `state`.
  virtual void Apply(const SorbeMenuState& state);
};

}  // namespace sorbe
