// DORVA's message window: TRENK2's with two routines of its own. Leaving
// a mode goes back to a choice that is still held (its records drawn
// again) or, without one, ends the choice bookkeeping and shows the text
// and the click items again; click items take the window's item colours
// (its normal choice colours) and the centring switch.
// The window set of eight makes these windows; WindowSetMaker hands it to
// TRENK2's layer manager.
#pragma once
#include <cstdint>
#include <memory>

#include "games/trenk2/windows/message_window.h"
#include "games/trenk2/windows/message_window_set.h"
#include "graphics/layer_manager.h"

namespace dorva {

class CMessageWindow : public trenk2::CMessageWindow {
 public:
  CMessageWindow() = default;
  ~CMessageWindow() override = default;

  // A text run puts the window in text mode (the text flag of its kind).
  void BeginRun(const uint8_t* stream, int32_t length) override;
  // Leaves the current mode (the kind's text and choice flags): nothing
  // without a flag; else the text flag goes; a choice still held goes back
  // to its choice step with its records drawn; otherwise the hovered choice
  // and the count of choice lines are cleared and the text and the click
  // items are drawn again.
  void LeaveMode();
  // Click item k (below the count) at its place, or centred in its
  // rectangle with the centring switch at 1, in the window's item colours.
  void DrawClickItem(int32_t k) override;

 protected:
  // The run's end leaves text mode.
  void EndRun() override;
};

// DORVA's window set: TRENK2's eight, of DORVA's window.
class CMessageWindowSet : public trenk2::CMessageWindowSet {
 protected:
  std::unique_ptr<trenk2::CMessageWindow> MakeWindow() override { return std::make_unique<CMessageWindow>(); }
};

// What DORVA's factory gives TRENK2's layer manager: the maker of DORVA's set.
engine::CLayerManager::WindowSetMaker WindowSetMaker();

}  // namespace dorva
