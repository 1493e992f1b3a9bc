// VANTIS's window anchors: each of the five text windows (0-4) and the item
// window (5) may stand at the place of another text window. The anchors are
// -1 (none) at creation; the script sets those of the text windows (op 47),
// and a window is placed by its anchor when the script opens or shows it
// and, for the item window, whenever the main window lays its children out.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "games/sorbe/app/child_window.h"
#include "platform/types.h"

namespace vantis {

class CWindowAnchors {
 public:
  static constexpr int32_t kWindows = 6;
  static constexpr int32_t kTextWindows = 5;
  static constexpr int32_t kItemWindow = 5;
  // Window n (0-4 the text windows, 5 the item window), or null.
  using WindowOf = std::function<sorbe::IChildWindow*(int32_t)>;

  explicit CWindowAnchors(WindowOf windows) : windows_(std::move(windows)) { anchors_.fill(-1); }

  // Op 47: the anchor of text window `window` (0-4) becomes `anchor` (-1
  // to 4); other operands change nothing (false).
  bool SetAnchor(int32_t window, int32_t anchor);
  // Window w's anchor (-1 for none or a number outside 0-5).
  int32_t Anchor(int32_t w) const { return w >= 0 && w < kWindows ? anchors_[static_cast<size_t>(w)] : -1; }

  // Window w moved to the stored place of its anchor window: text window
  // `anchor` for an anchor of 0-4, else the item window itself for w = 5
  // (so the item window without an anchor goes back to its own place).
  // Nothing unless both windows exist and have their windows.
  void PlaceByAnchor(int32_t w, int32_t anchor);
  void PlaceByAnchor(int32_t w) { PlaceByAnchor(w, Anchor(w)); }

  // The window's top-left corner moved to `at`, its size and order kept,
  // whatever its drag flag (its requested place kept); nothing (false)
  // when it stands there already.
  static bool MoveChildTo(sorbe::IChildWindow& window, plat::Point at);

 private:
  WindowOf windows_;
  std::array<int32_t, kWindows> anchors_{};
};

}  // namespace vantis
