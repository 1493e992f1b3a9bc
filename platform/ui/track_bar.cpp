/*
 * Keeps an integer position inside a range, maps it to and from pixels along the channel, and
 * turns mouse and key input into scroll reports for the owning dialog. Drawing, hit testing and
 * dragging share one mapping, so the thumb is grabbed where it is drawn. A press starts either a
 * drag or a page step, and the flag it sets tells the release what to report. The stored position
 * changes before a report goes out, so a handler that reads it sees the new value.
 */
#include "platform/ui/track_bar.h"

#include "platform/keys.h"
#include "platform/ui/dialog.h"

namespace plat::ui {

namespace {

constexpr int32_t kMargin = 8;       // from the control's side to the thumb's centre at an end
constexpr int32_t kThumbHalf = 5;    // the thumb is 11 pixels wide
constexpr int32_t kThumbHeight = 18;

}  // namespace

TrackBarControl::TrackBarControl(Dialog& owner, const ControlTemplate& t, const Rect& pixels)
    : Control(owner, t, pixels) {}

void TrackBarControl::SetRange(int32_t min, int32_t max) {
  min_ = min;
  max_ = max < min ? min : max;
  // Until SetPageSize is called the page follows the range: a fifth of it, but at least 1. A range
  // of 0 to 100 gives 20, and 0 to 3 gives 1.
  if (!page_set_) page_ = (max_ - min_) / 5 > 0 ? (max_ - min_) / 5 : 1;
  pos_ = Clamp(pos_);
  Invalidate();
}

void TrackBarControl::SetPos(int32_t pos) {
  pos_ = Clamp(pos);
  Invalidate();
}

void TrackBarControl::SetTicFreq(int32_t f) {
  freq_ = f > 0 ? f : 1;
  Invalidate();
}

void TrackBarControl::SetPageSize(int32_t n) {
  page_ = n;
  page_set_ = true;
}

void TrackBarControl::SetLineSize(int32_t n) { line_ = n; }

int32_t TrackBarControl::XOfPos(int32_t pos) const {
  int32_t lo = rect_.left + kMargin, hi = rect_.right - kMargin - 1;
  // An empty range or a control too narrow for a channel puts the thumb at the left end, which
  // also keeps the division below from dividing by zero.
  if (max_ <= min_ || hi <= lo) return lo;
  // The product is taken in 64 bits so a wide range cannot overflow it. With lo 8, hi 108 and a
  // range of 0 to 200, position 50 lands on 8 + 50 * 100 / 200 = 33.
  return lo + static_cast<int32_t>(int64_t{Clamp(pos) - min_} * (hi - lo) / (max_ - min_));
}

int32_t TrackBarControl::PosOfX(int32_t x) const {
  int32_t lo = rect_.left + kMargin, hi = rect_.right - kMargin - 1;
  if (max_ <= min_ || hi <= lo) return min_;
  int64_t span = hi - lo;
  // Rounds to the nearest position by doubling both sides and adding half a divisor. With a span
  // of 100 and a range of 0 to 10, 26 pixels in gives 620 / 200 = 3, and 24 pixels in gives 580 /
  // 200 = 2.
  int64_t v = (int64_t{x - lo} * (max_ - min_) * 2 + span) / (span * 2);
  if (x < lo) v = 0;
  return Clamp(min_ + static_cast<int32_t>(v));
}

Rect TrackBarControl::ThumbRect() const {
  int32_t x = XOfPos(pos_);
  int32_t h = rect_.Height() - 8 < kThumbHeight ? rect_.Height() - 8 : kThumbHeight;
  // A low control shrinks the thumb, so a height of 20 gives 12. Below a height of 14 the thumb
  // takes the control's full height instead.
  if (h < 6) h = rect_.Height();
  return Rect{x - kThumbHalf, rect_.top + 2, x + kThumbHalf + 1, rect_.top + 2 + h};
}

void TrackBarControl::Report(int32_t code, int32_t pos) { owner_.DispatchScroll(id_, code, pos); }

void TrackBarControl::MoveBy(int32_t pos, int32_t code) {
  pos = Clamp(pos);
  // A step against an end of the range clamps back to the current position and reports nothing.
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
  // Step reports carry 0; only the two thumb codes carry the position, so a handler has to ask the
  // control for it.
  Report(code, 0);
}

void TrackBarControl::DragThumbTo(int32_t pos) {
  pos = Clamp(pos);
  if (pos != pos_) {
    pos_ = pos;
    Invalidate();
    Report(kTbThumbTrack, pos_);
  }
  // These two go out even when the position did not change, as they do when a real drag is
  // released.
  Report(kTbThumbPosition, pos_);
  Report(kTbEndTrack, 0);
}

void TrackBarControl::OnMouseDown(Point p, bool twice, Mods m) {
  Rect thumb = ThumbRect();
  TakeCapture();
  if (thumb.Contains(p)) {
    dragging_ = true;
    // Remembers how far from the centre the thumb was gripped, so it does not jump on the first
    // move. Gripped at 53 with the centre at 50, a pointer at 60 is read as 57.
    grab_ = p.x - XOfPos(pos_);
    Invalidate();
    return;
  }
  paging_ = true;
  if (p.x < thumb.left) MoveBy(pos_ - page_, kTbPageUp);
  else MoveBy(pos_ + page_, kTbPageDown);
}

void TrackBarControl::OnMouseMove(Point p, bool left_held) {
  if (!dragging_) return;
  int32_t pos = PosOfX(p.x - grab_);
  // Several pixels can map to one position; only a real change is reported.
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
  Report(kTbThumbTrack, pos_);
}

void TrackBarControl::OnMouseUp(Point p) {
  if (!dragging_ && !paging_) return;
  // Kept aside because the flags are cleared before the capture is released and the reports are
  // sent.
  bool dragged = dragging_;
  dragging_ = paging_ = false;
  ReleaseCapture();
  Invalidate();
  if (dragged) Report(kTbThumbPosition, pos_);
  Report(kTbEndTrack, 0);
}

void TrackBarControl::OnCaptureLost() {
  // The position stays where the drag had brought it. With both flags clear, a later release of
  // the button reports nothing.
  dragging_ = paging_ = false;
  Invalidate();
}

bool TrackBarControl::OnKeyDown(uint8_t vk, Mods m) {
  switch (vk) {
    case kVkLeft:
    case kVkUp: MoveBy(pos_ - line_, kTbLineUp); return true;
    case kVkRight:
    case kVkDown: MoveBy(pos_ + line_, kTbLineDown); return true;
    case kVkPrior: MoveBy(pos_ - page_, kTbPageUp); return true;
    case kVkNext: MoveBy(pos_ + page_, kTbPageDown); return true;
    case kVkHome: MoveBy(min_, kTbTop); return true;
    case kVkEnd: MoveBy(max_, kTbBottom); return true;
    default: return false;
  }
}

bool TrackBarControl::OnKeyUp(uint8_t vk, Mods m) {
  switch (vk) {
    case kVkLeft: case kVkUp: case kVkRight: case kVkDown:
    case kVkPrior: case kVkNext: case kVkHome: case kVkEnd:
      Report(kTbEndTrack, 0);
      return true;
    default:
      return false;
  }
}

void TrackBarControl::Paint(Canvas& c) {
  const bool enabled = IsEnabled();
  Rect thumb = ThumbRect();
  int32_t lo = rect_.left + kMargin, hi = rect_.right - kMargin - 1;
  int32_t cy = thumb.top + thumb.Height() / 2;
  // A disabled bar is greyed: a flat grey channel, grey ticks, a flat thumb
  // of the face and highlight in a checker, and never the focus mark.
  const Rect channel{lo - 3, cy - 2, hi + 4, cy + 2};
  if (enabled) c.DrawEdge(channel, Edge::kSunken);
  else c.Frame(channel, colour::kShadow);
  const uint32_t ink = enabled ? colour::kText : colour::kGrayText;
  if (!(style_ & kNoTicks) && max_ > min_) {
    // The thumb's point ends in a pixel on row thumb.bottom, so the ticks start one clear row
    // below it.
    int32_t ty = thumb.bottom + 2;
    auto tick = [&](int32_t v) { c.VLine(XOfPos(v), ty, ty + 3, ink); };
    tick(min_);
    if (style_ & kAutoTicks) {
      // The counter is 64 bits wide so that adding the step near the top of the int32_t range
      // cannot overflow. For 0 to 10 with a step of 4 this draws 4 and 8; the ends are drawn
      // separately.
      for (int64_t v = int64_t{min_} + freq_; v < max_; v += freq_) tick(static_cast<int32_t>(v));
    }
    tick(max_);
  }
  // The thumb: raised, with a point at the bottom.
  const int32_t tip = 5;
  Rect body{thumb.left, thumb.top, thumb.right, thumb.bottom - tip};
  const uint32_t lit = enabled ? colour::kHighlight : colour::kShadow;
  const uint32_t dark = enabled ? colour::kDarkShadow : colour::kShadow;
  auto face = [&](int32_t x0, int32_t x1, int32_t y) {
    if (enabled) {
      c.HLine(x0, x1, y, dragging_ ? colour::kLight : colour::kFace);
      return;
    }
    for (int32_t x = x0; x < x1; ++x) c.Pixel(x, y, ((x + y) & 1) ? colour::kHighlight : colour::kFace);
  };
  for (int32_t y = body.top; y < body.bottom; ++y) face(body.left, body.right, y);
  c.HLine(body.left, body.right - 1, body.top, lit);
  c.VLine(body.left, body.top, body.bottom, lit);
  c.VLine(body.right - 1, body.top, body.bottom, dark);
  if (enabled) c.VLine(body.right - 2, body.top + 1, body.bottom, colour::kShadow);
  int32_t mid = thumb.left + kThumbHalf;
  // Each row loses a pixel on both sides, giving widths 11, 9, 7, 5 and 3; the single pixel after
  // the loop closes the point.
  for (int32_t i = 0; i < tip; ++i) {
    int32_t l = thumb.left + i, r = thumb.right - 1 - i;
    if (l > r) break;
    face(l + 1, r, body.bottom + i);
    c.Pixel(l, body.bottom + i, lit);
    c.Pixel(r, body.bottom + i, dark);
    if (enabled && r - 1 > l) c.Pixel(r - 1, body.bottom + i, colour::kShadow);
  }
  c.Pixel(mid, body.bottom + tip, dark);
  if (enabled && HasFocus()) c.DottedFrame(rect_, colour::kText);
}

}  // namespace plat::ui
