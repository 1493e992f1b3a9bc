/*
 * Layers popup windows over the game picture in software and routes input to them. game_ holds the
 * picture without popups and screen_ the composed result. Recompose copies an area from game_ to
 * screen_, draws the visible popups of z_ bottom first, adds the drag frame and presents the area.
 * HandleInput picks its target from capture_, then the popup under the pointer, and sends keys to
 * focus_. z_, capture_ and focus_ are bare pointers, so a popup has to leave through Remove before
 * it is deleted.
 */
#include "popups/popup_overlays.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "popups/vnq_wnd.h"

namespace engine {

namespace {

// Converts between popup and screen coordinates: shifting by the popup's corner goes to the
// screen, by its negative goes back.
plat::Rect Offset(const plat::Rect& r, int32_t dx, int32_t dy) {
  return plat::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

CPopupOverlayHost::CPopupOverlayHost(plat::Platform* platform) : platform_(platform) {
  game_.Create(plat::kScreenWidth, plat::kScreenHeight, 1);
  screen_.Create(plat::kScreenWidth, plat::kScreenHeight, 1);
}

CPopupOverlayHost::~CPopupOverlayHost() {
  for (CVNQWnd* w : z_) w->DestroyWindow();
}

// Null and popups already listed are ignored. Remove and BringToTop erase a single entry, so they
// depend on a popup being in z_ once.
void CPopupOverlayHost::Add(CVNQWnd* w) {
  if (w && std::find(z_.begin(), z_.end(), w) == z_.end()) z_.push_back(w);
}

void CPopupOverlayHost::Remove(CVNQWnd* w) {
  auto it = std::find(z_.begin(), z_.end(), w);
  if (it == z_.end()) return;
  const bool shown = w->m_visible != 0;
  const plat::Rect area = w->WindowRect();
  // Leaves z_ before the recompose, which would otherwise draw the popup again while its m_visible
  // is still set.
  z_.erase(it);
  if (capture_ == w) capture_ = nullptr;
  if (focus_ == w) focus_ = nullptr;
  if (shown) Recompose(area);
}

// Reads back whatever the window's frame holds, so `area` has to be freshly painted by the game;
// popup pixels still in it would become part of game_.
void CPopupOverlayHost::TakeGamePicture(const plat::Rect& area) {
  if (!platform_) return;
  KeepGamePicture(platform_->window().Frame().data(), plat::kScreenWidth, area);
}

// `pixels` points at the picture's top left corner, not at the corner of `area`: with a pitch of
// 640, the copy for left 10 in row 2 starts at index 1290. Clipping to the screen keeps the rows
// inside game_.
void CPopupOverlayHost::KeepGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) {
  const plat::Rect r = area.Intersect(plat::kScreenRect);
  if (r.Empty()) return;
  PixelPlane g = game_.ColorPlane();
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + r.left, r.Width(),
                reinterpret_cast<uint32_t*>(g.At32(r.left, y)));
}

bool CPopupOverlayHost::Show(CVNQWnd& w) {
  // Before the first popup shows, the window holds the game picture alone.
  if (!game_taken_) {
    // Has to come before OnPaint, or the popup's own pixels could be captured as game picture.
    TakeGamePicture(plat::kScreenRect);
    game_taken_ = true;
  }
  // Also inserts a popup that was never added. The flag is set before OnPaint because DrawPopup
  // skips popups whose m_visible is 0.
  BringToTop(w);
  w.m_visible = 1;
  w.OnPaint();
  return true;
}

// The popup keeps its entry in z_, unlike in Remove; the cleared flag alone keeps it out of the
// recompose.
void CPopupOverlayHost::Hide(CVNQWnd& w) {
  w.m_visible = 0;
  if (capture_ == &w) capture_ = nullptr;
  if (focus_ == &w) focus_ = nullptr;
  Recompose(w.WindowRect());
}

void CPopupOverlayHost::BringToTop(CVNQWnd& w) {
  auto it = std::find(z_.begin(), z_.end(), &w);
  if (it != z_.end()) z_.erase(it);
  z_.push_back(&w);
}

// The popup must already have its new rectangle, so that composing the old area uncovers what lay
// beneath it.
void CPopupOverlayHost::Moved(CVNQWnd& w, const plat::Rect& old_area) {
  Recompose(old_area);
  w.OnPaint();
}

void CPopupOverlayHost::GamePainted(const plat::Rect& area) {
  // Nothing is kept before the first Show, which copies the whole screen itself.
  if (!game_taken_) return;
  TakeGamePicture(area);
  bool any = false;
  for (CVNQWnd* w : z_) any = any || w->m_visible;
  // game_ is refreshed even when no popup is visible, but with nothing to draw over it the window
  // already shows the right picture.
  if (any || !drag_frame_.Empty()) Recompose(area);
}

// Unlike GamePainted, the game's pixels reach the window already composed, so it never shows the
// area without its popups in between.
void CPopupOverlayHost::PresentGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) {
  const plat::Rect r = area.Intersect(plat::kScreenRect);
  if (r.Empty() || !pixels || !platform_) return;
  // Before the first popup shows, the window holds the game picture alone.
  if (!game_taken_) {
    platform_->window().Present(pixels, pitch, r);
    return;
  }
  KeepGamePicture(pixels, pitch, r);
  Recompose(r);
}

// `at` is where the corner of `area` lands in `out`. With area.left 100, a popup at left 120 and
// at.x 0, drawing starts at x 0 + 120 - 100 = 20 in `out` and at column 120 - 120 = 0 of the
// popup's surface.
void CPopupOverlayHost::DrawPopup(const CVNQWnd& w, const plat::Rect& area, CSurface& out, plat::Point at,
                                  const CVNQWnd* who, const CSurface* surface, const plat::Rect& src) const {
  if (!w.m_visible) return;
  const plat::Rect wr = w.WindowRect();
  plat::Rect r = area.Intersect(wr);
  if (r.Empty()) return;
  const CSurface* shown = w.ShownSurface();
  // `src` is in the popup's own coordinates: a left of 5 in a popup at 100 becomes 105 on screen,
  // then is clipped to r.
  if (&w == who && surface) {
    // The other surface covers its own rectangle; the rest shows as usual.
    const plat::Rect special = Offset(src, wr.left, wr.top).Intersect(r);
    if (shown && !special.Empty()) {
      // The parts outside `special` first, then the special part.
      out.DrawTransparent(plat::Point{at.x + r.left - area.left, at.y + r.top - area.top}, *shown,
                          Offset(r, -wr.left, -wr.top));
    }
    if (!special.Empty())
      out.DrawTransparent(plat::Point{at.x + special.left - area.left, at.y + special.top - area.top}, *surface,
                          Offset(special, -wr.left, -wr.top));
    return;
  }
  if (shown)
    out.DrawTransparent(plat::Point{at.x + r.left - area.left, at.y + r.top - area.top}, *shown,
                        Offset(r, -wr.left, -wr.top));
}

void CPopupOverlayHost::ComposeBeneath(const CVNQWnd& w, const plat::Rect& area, CSurface& out,
                                       plat::Point at) const {
  const plat::Rect r = area.Intersect(plat::kScreenRect);
  if (r.Empty()) return;
  out.Blit(at, game_, r);
  for (const CVNQWnd* p : z_) {
    // z_ runs bottom first, so stopping at `w` leaves out the popup itself and those above it. A
    // popup not in z_ gets all visible ones.
    if (p == &w) break;
    DrawPopup(*p, r, out, at, nullptr, nullptr, plat::Rect{});
  }
}

void CPopupOverlayHost::Recompose(const plat::Rect& area, const CVNQWnd* who, const CSurface* surface,
                                  plat::Rect src) {
  const plat::Rect r = area.Intersect(plat::kScreenRect);
  if (r.Empty()) return;
  const plat::Point at{r.left, r.top};
  // Restoring the game picture first matters for the drag frame too: it inverts pixels, so a
  // second pass over its old dots would erase them.
  screen_.Blit(at, game_, r);
  for (const CVNQWnd* p : z_) DrawPopup(*p, r, screen_, at, who, surface, src);
  DrawDragFrame(r);
  Present(r);
}

void CPopupOverlayHost::Present(const plat::Rect& area) {
  if (!platform_) return;
  platform_->window().Present(reinterpret_cast<const uint32_t*>(screen_.ColorPlane().bits), plat::kScreenWidth, area);
}

// A dotted outline of the frame thickness: every other pixel inverted.
void CPopupOverlayHost::DrawDragFrame(const plat::Rect& area) {
  if (drag_frame_.Empty()) return;
  constexpr int32_t kThick = 3;
  const plat::Rect& f = drag_frame_;
  PixelPlane s = screen_.ColorPlane();
  auto dot = [&](int32_t x, int32_t y) {
    // The pattern depends on screen coordinates, so areas composed separately join without a seam:
    // (10, 20) is inverted, (11, 20) is not.
    if (((x + y) & 1) || !area.Contains(plat::Point{x, y})) return;
    // Flips the three colour bytes and keeps the top one: 0x00102030 becomes 0x00EFDFCF.
    auto* px = reinterpret_cast<uint32_t*>(s.At32(x, y));
    *px ^= 0x00FFFFFF;
  };
  // For a frame from x 0 to 100, the side bands are columns 0 to 2 and 97 to 99.
  for (int32_t y = f.top; y < f.bottom; ++y)
    for (int32_t x = f.left; x < f.right; ++x)
      if (y < f.top + kThick || y >= f.bottom - kThick || x < f.left + kThick || x >= f.right - kThick) dot(x, y);
}

void CPopupOverlayHost::ShowDragFrame(const plat::Rect& r) {
  const plat::Rect old = drag_frame_;
  // The new frame is stored before the old area is composed, so the old dots vanish there and only
  // the new ones are drawn.
  drag_frame_ = r.Intersect(plat::kScreenRect);
  Recompose(old);
  Recompose(drag_frame_);
}

void CPopupOverlayHost::HideDragFrame() {
  const plat::Rect old = drag_frame_;
  drag_frame_ = plat::Rect{};
  Recompose(old);
}

bool CPopupOverlayHost::LeftHeld() const { return platform_ && platform_->KeyHeld(plat::kVkLButton); }

// Reads the keys as they are now, not as they were when a message was queued. Shift with the left
// button gives 0x0005.
uint32_t CPopupOverlayHost::KeyFlags() const {
  if (!platform_) return 0;
  uint32_t f = 0;
  if (platform_->KeyHeld(plat::kVkShift)) f |= kMkShift;
  if (platform_->KeyHeld(plat::kVkControl)) f |= kMkControl;
  if (platform_->KeyHeld(plat::kVkLButton)) f |= kMkLButton;
  if (platform_->KeyHeld(plat::kVkRButton)) f |= kMkRButton;
  return f;
}

CVNQWnd* CPopupOverlayHost::PopupAt(plat::Point p) const {
  // Searches from the top down, so the first hit is the popup the user sees at that point.
  for (auto it = z_.rbegin(); it != z_.rend(); ++it)
    if ((*it)->m_visible && (*it)->WindowRect().Contains(p)) return *it;
  return nullptr;
}

std::vector<CVNQWnd*> CPopupOverlayHost::Above(const CVNQWnd& w) const {
  auto it = std::find(z_.begin(), z_.end(), &w);
  if (it == z_.end()) return {};
  // Returns a copy, which stays usable when z_ is reordered afterwards.
  return std::vector<CVNQWnd*>(it + 1, z_.end());
}

bool CPopupOverlayHost::HandleInput(const plat::Message& m) {
  using K = plat::MsgKind;
  const plat::Point at{m.x, m.y};
  auto client = [&](CVNQWnd* w) { return plat::Point{m.x - w->m_x, m.y - w->m_y}; };
  const uint32_t flags = KeyFlags();
  // The owner sees each message first, pointer messages included, and stops it by returning true.
  if (input_owner_ && input_owner_(m)) return true;
  // Applies even while a popup holds the capture; the wheel and keys still go on to the popups.
  if (pointer_to_main_ && (m.kind == K::kButtonDown || m.kind == K::kButtonUp || m.kind == K::kMouseMove))
    return false;
  switch (m.kind) {
    case K::kButtonDown:
    case K::kButtonUp:
    case K::kMouseMove: {
      // A capturing popup also gets events outside its rectangle, so its client coordinates can be
      // negative: x 90 for a popup at 100 gives -10.
      CVNQWnd* w = capture_ ? capture_ : PopupAt(at);
      if (!w) return false;
      if (m.kind == K::kMouseMove) {
        w->OnMouseMove(flags, client(w));
      } else if (m.code == plat::kVkLButton) {
        if (m.kind == K::kButtonDown) {
          // Set before the handler runs, so the handler can still move the focus elsewhere.
          focus_ = w;
          w->OnLButtonDown(flags, client(w));
        } else {
          w->OnLButtonUp(flags, client(w));
        }
      } else if (m.code == plat::kVkRButton && m.kind == K::kButtonDown) {
        w->OnRButtonDown(flags, client(w));
      } else if (m.code == plat::kVkRButton) {
        w->OnRButtonUp(flags, client(w));
      }
      // Buttons without a handler are consumed too, so they don't reach the game through a popup.
      return true;
    }
    case K::kWheel: {
      CVNQWnd* w = capture_ ? capture_ : PopupAt(at);
      if (!w) return false;
      // The wheel handler gets window coordinates, not client ones like the button and move
      // handlers.
      w->OnMsWheelRoll(m.param, at);
      return true;
    }
    case K::kKeyDown:
      if (!focus_) return false;
      focus_->OnKeyDown(m.code, static_cast<uint32_t>(m.param), 0);
      return true;
    case K::kSysKeyDown:
      if (!focus_) return false;
      focus_->OnSysKeyDown(m.code, static_cast<uint32_t>(m.param), 0);
      return true;
    case K::kKeyUp:
      if (!focus_) return false;
      focus_->OnKeyUp(m.code, 0, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
