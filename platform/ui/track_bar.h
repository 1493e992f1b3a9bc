// The track bar (slider): a range, a position, line and page steps and tick
// marks, moved with the mouse (the thumb dragged, the channel clicked for a
// page) or the keys (arrows a line, Page Up/Down a page, Home and End the
// ends). Each move is reported to the dialog's OnHScroll with its code; a
// release of the mouse or of the key adds kTbEndTrack. Moves made by the
// program (SetPos) report nothing.
#pragma once
#include <cstdint>

#include "platform/ui/control.h"

namespace plat::ui {

class TrackBarControl final : public Control {
 public:
  TrackBarControl(Dialog& owner, const ControlTemplate& t, const Rect& pixels);

  void SetRange(int32_t min, int32_t max);
  int32_t range_min() const { return min_; }
  int32_t range_max() const { return max_; }
  void SetPos(int32_t pos);
  int32_t pos() const { return pos_; }
  void SetTicFreq(int32_t f);
  int32_t tic_freq() const { return freq_; }
  void SetPageSize(int32_t n);
  int32_t page_size() const { return page_; }
  void SetLineSize(int32_t n);
  int32_t line_size() const { return line_; }

  // As if the player dragged the thumb to `pos`: kTbThumbTrack when it
  // moves, kTbThumbPosition, kTbEndTrack.
  void DragThumbTo(int32_t pos);

  // The thumb's centre for a position and the position under an x (control's owner pixels).
  int32_t XOfPos(int32_t pos) const;
  int32_t PosOfX(int32_t x) const;
  Rect ThumbRect() const;

  uint32_t Wants() const override { return kWantArrows; }
  void Paint(Canvas& c) override;
  void OnMouseDown(Point p, bool twice, Mods m) override;
  void OnMouseMove(Point p, bool left_held) override;
  void OnMouseUp(Point p) override;
  void OnCaptureLost() override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  bool OnKeyUp(uint8_t vk, Mods m) override;
  void OnFocus(bool gained, bool by_key) override { Invalidate(); }

 private:
  int32_t Clamp(int32_t v) const { return v < min_ ? min_ : v > max_ ? max_ : v; }
  // Moves to `pos` and reports `code` when the position changed.
  void MoveBy(int32_t pos, int32_t code);
  void Report(int32_t code, int32_t pos);
  int32_t min_ = 0, max_ = 100, pos_ = 0;
  int32_t freq_ = 1, page_ = 20, line_ = 1;
  bool page_set_ = false;
  bool dragging_ = false;
  bool paging_ = false;
  int32_t grab_ = 0;
};

}  // namespace plat::ui
