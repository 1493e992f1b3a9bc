/*
 * Runs a popup's skin, placement and input on top of a host that composes the windows.
 * LoadSkinFrom or Resize builds the background, back buffer and capture together; drawing goes
 * into the back buffer and reaches the screen through RedrawRect and the host's Recompose. A drag
 * moves only an outline, and the window itself follows when the button is released. The requested
 * position is kept apart from the current one, so that a dragged window can return to it when it
 * is locked. Most host calls depend on m_visible, which lets a popup be prepared before it is
 * shown.
 */
#include "popups/vnq_wnd.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/window_services.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "windows/panel_text.h"

namespace engine {

namespace {

std::unique_ptr<CSurface> LoadQuietly(const char* name) {
  IImageArchive* images = PopupImages();
  if (!images || !name) return nullptr;
  return images->LoadImage(name, true);
}

}  // namespace

CVNQWnd::CVNQWnd(CPopupOverlayHost* host) : m_host(host) {
  // The font must exist before MeasureCharWidth, which measures its letters in language 1.
  m_font = CreatePanelFont(m_fontHeight, true, false);
  m_charWidth = MeasureCharWidth();
  if (m_host) m_host->Add(this);
}

CVNQWnd::~CVNQWnd() {
  if (m_host) m_host->Remove(this);
}

bool CVNQWnd::CreatePopupWindow() {
  if (!m_host) return false;
  return m_host->Show(*this);
}

void CVNQWnd::DestroyWindow() {
  const bool was = m_visible != 0;
  // Cleared before the host hides the window, so a redraw asked for during Hide returns at once.
  m_visible = 0;
  if (was && m_host) m_host->Hide(*this);
}

// m_charWidth keeps its old value. MeasureCharWidth returns the new width but does not store it.
void CVNQWnd::ReplaceFont(std::unique_ptr<plat::Font> font) { m_font = std::move(font); }

void CVNQWnd::DropSurfaces() {
  m_capture.reset();
  m_backBuffer.reset();
  m_skin.reset();
  m_background.reset();
  m_kind = kSkinNone;
}

// Makes both surfaces or neither. The kind and the background must be set beforehand, since
// RestoreBackBuffer copies nothing without them.
bool CVNQWnd::MakeBuffers() {
  m_backBuffer = std::make_unique<CSurface>();
  m_capture = std::make_unique<CSurface>();
  if (!m_backBuffer->Create(m_width, m_height, 0) || !m_capture->Create(m_width, m_height, 0)) {
    m_capture.reset();
    m_backBuffer.reset();
    return false;
  }
  RestoreBackBuffer();
  return true;
}

bool CVNQWnd::LoadSkin(uint8_t framed, const char* name) {
  // Checked here as well as in LoadSkinFrom, so that no picture is read for a visible window.
  if (m_visible) return false;
  return LoadSkinFrom(framed, LoadQuietly(name));
}

// The old skin is dropped first, so any later failure leaves kind kSkinNone. A framed skin takes
// the size set earlier and rounds it, 100x75 to 96x60; a plain one imposes the size of its
// picture.
bool CVNQWnd::LoadSkinFrom(uint8_t framed, std::unique_ptr<CSurface> image) {
  if (m_visible) return false;
  DropSurfaces();
  if (!image) return false;
  if (framed) {
    // Kept beside the background so that Resize can tile it again.
    m_skin = std::move(image);
    const plat::Point size = RoundFrameSize(m_width, m_height);
    m_width = size.x;
    m_height = size.y;
    m_background = BuildFrameBackground(*m_skin, m_width, m_height);
    if (!m_background) {
      m_skin.reset();
      return false;
    }
    m_kind = kSkinFrame;
  } else {
    m_background = std::move(image);
    const plat::Point size = m_background->GetSize();
    m_width = size.x;
    m_height = size.y;
    m_kind = kSkinPlain;
  }
  if (!MakeBuffers()) {
    m_background.reset();
    m_skin.reset();
    m_kind = kSkinNone;
    return false;
  }
  // Comes last because deriving classes work out their layout from the final kind and size.
  OnSkinChanged();
  return true;
}

// A plain skin keeps its picture's size and still reports success. Without a skin the size is only
// noted for a later LoadSkin. With a frame, a failure leaves the new size and the kind in place
// but no buffers.
bool CVNQWnd::Resize(int32_t width, int32_t height) {
  if (m_kind == kSkinPlain) return true;
  if (m_kind == kSkinNone) {
    m_width = width;
    m_height = height;
    return true;
  }
  // Taken before the size changes, so that the host learns which area the window used to cover.
  const plat::Rect old = WindowRect();
  m_background.reset();
  m_backBuffer.reset();
  m_capture.reset();
  const plat::Point size = RoundFrameSize(width, height);
  m_width = size.x;
  m_height = size.y;
  m_background = m_skin ? BuildFrameBackground(*m_skin, m_width, m_height) : nullptr;
  if (!m_background || !MakeBuffers()) {
    // What was made goes; the frame picture stays for the next try.
    m_background.reset();
    return false;
  }
  if (m_visible && m_host) m_host->Moved(*this, old);
  return true;
}

// The request is stored first, because MoveTo turns down any other place for a locked window. A
// draggable window stays where the player left it.
void CVNQWnd::SetPosition(int32_t x, int32_t y) {
  m_requestedX = x;
  m_requestedY = y;
  if (!m_draggable && (m_x != x || m_y != y)) MoveTo(x, y);
}

void CVNQWnd::MoveTo(int32_t x, int32_t y) {
  if (!m_draggable && (x != m_requestedX || y != m_requestedY)) return;
  PlaceAt(x, y);
}

void CVNQWnd::PlaceAt(int32_t x, int32_t y) {
  const plat::Rect old = WindowRect();
  m_x = x;
  m_y = y;
  if (m_visible && m_host) {
    OnMove(x, y);
    m_host->Moved(*this, old);
  }
}

// Locking sends a dragged window home: requested at (10, 10) and dragged to (200, 50), it goes
// back to (10, 10).
void CVNQWnd::SetDraggable(uint8_t flag) {
  m_draggable = flag;
  if (!flag && (m_x != m_requestedX || m_y != m_requestedY)) MoveTo(m_requestedX, m_requestedY);
}

void CVNQWnd::SetBackdropSource(CVNQWnd* window) {
  if (!m_visible) return;
  // Holds for this one paint, as OnPaint clears it at the end.
  m_backdropSource = window;
  OnPaint();
}

void CVNQWnd::RestoreBackBuffer() {
  if ((m_kind == kSkinPlain || m_kind == kSkinFrame) && m_background && m_backBuffer)
    m_backBuffer->Blit(plat::Point{0, 0}, *m_background, plat::Rect{0, 0, m_width, m_height});
}

// Gives 0 both inside the frame and outside the window. At 96x60 with a frame skin the inner
// rectangle runs from (16, 10) to (80, 50).
int32_t CVNQWnd::HitFrame(int32_t x, int32_t y) const {
  const plat::Point p{x, y};
  if (!plat::Rect{0, 0, m_width, m_height}.Contains(p)) return 0;
  const int32_t e = Edge();
  return plat::Rect{kFrameCell, e, m_width - kFrameCell, m_height - e}.Contains(p) ? 0 : 1;
}

void CVNQWnd::RedrawAll() { RedrawRect(m_backBuffer.get(), 0, 0, m_width, m_height); }

void CVNQWnd::RedrawArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  RedrawRect(m_backBuffer.get(), x1, y1, x2, y2);
}

void CVNQWnd::RedrawFrom(const CSurface* surface) { RedrawRect(surface, 0, 0, m_width, m_height); }

void CVNQWnd::RedrawRect(const CSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!m_visible || !m_host || !surface) return;
  // Clipped in client coordinates, then shifted for the host: in a window at (100, 50) the area
  // 16, 10, 80, 50 becomes 116, 60, 180, 100.
  plat::Rect src = plat::Rect{x1, y1, x2, y2}.Intersect(plat::Rect{0, 0, m_width, m_height});
  if (src.Empty()) return;
  // The windows above compose this one beneath them afresh (their backdrop
  // source) in the same pass.
  m_host->Recompose(plat::Rect{m_x + src.left, m_y + src.top, m_x + src.right, m_y + src.bottom}, this, surface,
                    src);
}

// Acts only once an outline is shown, so a press that has not moved yet stays a drag. The window
// keeps its place, because only OnLButtonUp applies the target.
void CVNQWnd::EndDrag(bool keep_capture) {
  if (!m_frameShown) return;
  if (m_host) m_host->HideDragFrame();
  if (m_dragging) {
    if (!keep_capture && m_host) m_host->ReleaseCapture(this);
    m_dragging = 0;
  }
  m_frameShown = 0;
}

int32_t CVNQWnd::MeasureCharWidth() {
  if (PopupLanguage() != 1 || !m_font) return m_fontHeight / 2;
  int32_t widest = 0;
  for (char c = 'A'; c <= 'Z'; ++c) widest = std::max(widest, m_font->TextExtent(std::string_view(&c, 1)));
  return widest + 1;
}

const CSurface* CVNQWnd::ShownSurface() const {
  if (m_logOwned) return m_logPicture;
  return m_backBuffer.get();
}

void CVNQWnd::SetLogOwned(const CSurface* picture) {
  m_logOwned = picture ? 1 : 0;
  m_logPicture = picture;
}

void CVNQWnd::OnPaint() {
  if (!m_visible || !m_host) return;
  // With no back buffer nothing is drawn; the capture of what lies beneath
  // is brought up to date for the next RedrawRect.
  if (m_capture) m_host->ComposeBeneath(*this, WindowRect(), *m_capture, plat::Point{0, 0});
  m_host->Recompose(WindowRect());
  m_painted = 1;
  m_backdropSource = nullptr;
  // Pointer moves reach the item handler from here on, until OnMove clears the flag again.
  m_pointerReady = 1;
}

// Drops a drag still marked as running before starting anew. A press on the frame of a draggable
// window never reaches the item handler.
void CVNQWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  if (m_host && m_dragging) m_host->ReleaseCapture(this);
  m_dragging = 0;
  if (m_draggable && HitFrame(point.x, point.y)) {
    m_dragging = m_firstFrame = 1;
    m_grab = point;
    if (m_host) m_host->SetCapture(this);
    return;
  }
  if (OnItemButtonDown(flags, point.x, point.y) == 1 && m_host) m_host->SetFocus(nullptr);
}

namespace {

// The window's place for a drag to `screen` grabbed at `grab`, kept within
// the game screen.
plat::Point DragTarget(plat::Point screen, plat::Point grab, int32_t width, int32_t height) {
  // A pointer at 250 grabbed at 30 gives 220. For a window wider than the screen the upper bound
  // is 0, which pins it to the left edge.
  const int32_t x = std::clamp(screen.x - grab.x, 0, std::max(0, plat::kScreenWidth - width));
  const int32_t y = std::clamp(screen.y - grab.y, 0, std::max(0, plat::kScreenHeight - height));
  return plat::Point{x, y};
}

}  // namespace

void CVNQWnd::OnMouseMove(uint32_t flags, plat::Point point) {
  if (m_dragging) {
    // The window stands still during the drag, so adding its position turns client coordinates
    // into screen coordinates.
    const plat::Point t = DragTarget(plat::Point{point.x + m_x, point.y + m_y}, m_grab, m_width, m_height);
    m_lastFrame = plat::Rect{t.x, t.y, t.x + m_width, t.y + m_height};
    if (m_host) m_host->ShowDragFrame(m_lastFrame);
    m_firstFrame = 0;
    m_frameShown = 1;
    return;
  }
  if (m_pointerReady) OnItemMouseMove(flags, point.x, point.y);
}

void CVNQWnd::OnLButtonUp(uint32_t flags, plat::Point point) {
  const plat::Point screen{point.x + m_x, point.y + m_y};
  // Without a drag the item handler gets main-window coordinates, unlike the press and move
  // handlers.
  if (!m_dragging) {
    OnItemButtonUp(flags, screen.x, screen.y);
    return;
  }
  if (m_host) {
    m_host->HideDragFrame();
    m_host->ReleaseCapture(this);
  }
  m_dragging = m_frameShown = 0;
  const plat::Point t = DragTarget(screen, m_grab, m_width, m_height);
  const plat::Rect old = WindowRect();
  // The requested position is left alone, which is what lets SetDraggable bring the window back.
  m_x = t.x;
  m_y = t.y;
  if (m_visible && m_host) {
    OnMove(t.x, t.y);
    m_host->Moved(*this, old);
    m_host->SetFocus(nullptr);
  }
}

void CVNQWnd::OnSysKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_host) m_host->SetFocus(nullptr);
  if (key == plat::kVkMenu) EndDrag(true);
}

void CVNQWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // F1 ends here even without a help file; it is not passed on and the focus stays.
  if (key == plat::kVkF1) {
    EngineContext* ctx = EngineContext::Current();
    if (ctx && !ctx->app.m_helpFileName.empty() && m_host) m_host->parent().ShowHelp();
    return;
  }
  if (key == plat::kVkMenu || key == plat::kVkEscape || key == plat::kVkControl) EndDrag(true);
  if (m_host) {
    m_host->parent().OnKeyOpenHistory(key);
    m_host->parent().OnKeyDown(key, repeat, flags);
    m_host->SetFocus(nullptr);
  }
}

void CVNQWnd::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!m_host) return;
  m_host->parent().OnKeyUp(key, repeat, flags);
  m_host->SetFocus(nullptr);
}

void CVNQWnd::OnMouseWheel(uint32_t, int32_t delta, plat::Point) {
  if (m_host) m_host->parent().OnWheelOpenHistory(delta);
}

int32_t CVNQWnd::OnMsWheelRoll(int32_t delta, plat::Point point) {
  if (!m_host) return 0;
  const uint32_t flags = m_host->KeyFlags();
  if (flags & kMkLButton) return 0;
  // The window with the focus takes it; with none, this one.
  CVNQWnd* to = m_host->Focus() ? m_host->Focus() : this;
  to->OnMouseWheel(flags, delta, point);
  return 1;
}

void CVNQWnd::OnActivate(bool active) {
  if (active && m_host) m_host->parent().ResumeMedia();
}

// The move handler stays silent until the next paint. The requested position is not touched.
void CVNQWnd::OnMove(int32_t x, int32_t y) {
  m_pointerReady = 0;
  m_x = x;
  m_y = y;
}

}  // namespace engine
