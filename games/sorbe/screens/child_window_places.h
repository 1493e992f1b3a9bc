// The six child windows as a save records them and a load puts them back,
// in the record's order: 0 the item popup, 1 to 5 text popups 0 to 4. The
// main frame answers these over its popups.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace sorbe {

class IChildWindowPlaces {
 public:
  static constexpr int32_t kWindows = 6;
  static constexpr int32_t kItemPopup = 0;
  // Window i of text popup n.
  static constexpr int32_t TextPopup(int32_t n) { return n + 1; }

  virtual ~IChildWindowPlaces() = default;
  // The window exists (it has been made).
  virtual bool Exists(int32_t i) const = 0;
  // Shown on the screen or hidden by the player.
  virtual bool IsShown(int32_t i) const = 0;
  // The window's place (its top-left corner); (0, 0) for a missing window.
  virtual plat::Point Position(int32_t i) const = 0;
  // Moves window i there, keeping its size and order.
  virtual void MoveTo(int32_t i, plat::Point at) = 0;
  // The item popup closed (its items and its awaited selection with it).
  virtual void HideItemPopup() = 0;
  // Text popup n: the picture under it put back from its back buffer, its
  // click wait cancelled and its text mode left.
  virtual void RestoreTextPopup(int32_t n) = 0;
};

}  // namespace sorbe
