// The six child windows as a save records them and a load puts them back,
// in the record's order: 0 the item popup, 1 to 5 text popups 0 to 4. The
// main frame answers these over its popups; the tests' recording stand-in
// below answers them for a sheet tested alone.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
  virtual bool IsShown(int32_t i) const = 0;
  // The window's place (its top-left corner); (0, 0) for a missing window.
  virtual plat::Point Position(int32_t i) const = 0;
  // Moves window i there, keeping its size and order.
  virtual void MoveTo(int32_t i, plat::Point at) = 0;
  virtual void HideItemPopup() = 0;
  // Text popup n: the picture under it put back from its back buffer, its
  // click wait cancelled and its text mode left.
  virtual void RestoreTextPopup(int32_t n) = 0;
};

// Positions and visibility kept as given; every call that changes
// something is logged ("hide item", "restore n", "move i x y").
class CChildWindowPlacesStandIn final : public IChildWindowPlaces {
 public:
  bool Exists(int32_t i) const override { return Valid(i) && exists[static_cast<size_t>(i)]; }
  bool IsShown(int32_t i) const override { return Exists(i) && shown[static_cast<size_t>(i)]; }
  plat::Point Position(int32_t i) const override {
    return Exists(i) ? positions[static_cast<size_t>(i)] : plat::Point{0, 0};
  }
  void MoveTo(int32_t i, plat::Point at) override {
    if (!Exists(i)) return;
    positions[static_cast<size_t>(i)] = at;
    log.push_back("move " + std::to_string(i) + " " + std::to_string(at.x) + " " + std::to_string(at.y));
  }
  void HideItemPopup() override {
    shown[kItemPopup] = false;
    log.push_back("hide item");
  }
  void RestoreTextPopup(int32_t n) override {
    if (n >= 0 && n < 5) waiting[static_cast<size_t>(n)] = false;
    log.push_back("restore " + std::to_string(n));
  }

  std::array<bool, kWindows> exists{true, true, true, true, true, true};
  std::array<bool, kWindows> shown{};
  std::array<bool, 5> waiting{};
  std::array<plat::Point, kWindows> positions{};
  std::vector<std::string> log;

 private:
  static bool Valid(int32_t i) { return i >= 0 && i < kWindows; }
};

}  // namespace sorbe
