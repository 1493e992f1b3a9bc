// The two lasting motions of a layer manager's screen: the scroll view (a
// part of a large layer shown through a viewport, moved by time, by the
// right button or by dragging) and the shake of the whole picture. Both
// layer managers (the first branch's over CSurface, the second's over its
// alpha surfaces) own one and answer its few questions: a layer's size, the
// draw of the view into the screen surface, a repaint, the clock, the skip,
// the pointer, and the end of the script's wait.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace engine {

// The shake of the whole screen (op 99).
struct ShakeState {
  uint8_t on = 0;
  int32_t count = 0;
  int32_t ax = 0;  // amplitudes
  int32_t ay = 0;
  int32_t duration = 0;
  uint32_t next_step = 0;
  uint16_t phase = 0;  // 0 start, 1 after a move right and down, 2 after one left and up
  uint16_t cycles = 0;
  int32_t scroll_x = 0;
  int32_t scroll_y = 0;
  int32_t border_x = 0;  // where the uncovered black strips lie
  int32_t border_y = 0;
};

// The scroll view: a part of a large layer shown through a viewport (op 98).
struct ScrollViewState {
  uint8_t clicked = 0;
  uint8_t drag_armed = 0;
  uint8_t layer = 0;
  uint8_t kind = 0;
  plat::Rect source;    // limits within the layer
  plat::Rect viewport;  // on the screen
  plat::Rect view;      // the part of the layer in the viewport
  plat::Point start;
  plat::Point end;
  plat::Point delta;
  int32_t viewport_width = 0;
  int32_t viewport_height = 0;
  int32_t duration = 1;
  uint32_t last_tick = 0;
  int32_t elapsed = 0;
  plat::Point applied;
  plat::Point last_cursor;
};

// What the motions ask of their layer manager.
class IScreenMotionHost {
 public:
  virtual ~IScreenMotionHost() = default;
  // The size of layer `slot` (0..127); false when the layer is absent.
  virtual bool MotionLayerSize(int32_t slot, plat::Point& size) const = 0;
  // The scroll view's current part of its layer drawn into the screen
  // surface at the viewport (moved by the visible position).
  virtual void MotionDrawView(const ScrollViewState& view) = 0;
  // Repaints a screen rectangle.
  virtual void MotionRepaint(const plat::Rect& screen_rect) = 0;
  virtual uint32_t MotionClock() = 0;
  virtual bool MotionSkipRequested() = 0;
  virtual plat::Point MotionPointer() = 0;
  // The motion ended: the script's wait ends.
  virtual void MotionDone() = 0;
};

class ScreenMotion {
 public:
  explicit ScreenMotion(IScreenMotionHost& host) : host_(host) {}

  // 2 while the scroll view runs by time, 3 while the shake runs, else 0.
  void Update(uint32_t now);
  // Kinds 0-5 (others 0); false when the source range fits in the viewport.
  bool BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                       plat::Point start, plat::Point end, int32_t duration);
  // Moves the view by (dx, dy): without commit the screen is repainted, with
  // commit the view is drawn into the screen surface.
  void MoveScrollView(int32_t dx, int32_t dy, bool commit);
  void StepScrollView(uint32_t now);
  void OnScrollClick();
  void HitScrollView(plat::Point point);
  void OnScrollDrag(uint32_t flags, plat::Point point);
  // False (nothing starts) for a count or duration below 1 or no amplitude;
  // amplitudes are taken as 0..640 and 0..480, so the shaken picture and its
  // strips stay within the screen.
  bool BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration);
  void StepShake(uint32_t now);

  // Suspending (a menu up) puts the running mode aside and clears it, with
  // the scroll view's flag for `what` 2 and the shake's for 3 (from 255 on
  // both); resuming puts them back, so a shake stands still meanwhile.
  void Suspend(uint8_t what, bool suspend);

  uint8_t mode = 0;  // 0 none, 2 timed scroll view, 3 shake
  ShakeState shake;
  ScrollViewState scroll;
  uint8_t scroll_view_on = 0;
  // What Suspend put aside.
  uint8_t suspended_mode = 0;
  uint8_t suspended_scroll_on = 0;
  uint8_t suspended_shake_on = 0;

 private:
  // The scroll view ends where it stands.
  void EndScrollView();

  IScreenMotionHost& host_;
};

}  // namespace engine
