/*
 * Holds the numbered picture layers, chooses which one the window shows and at what offset, and
 * builds the window's picture from them. Drawing calls change a layer in memory and mostly ask the
 * host to repaint the touched part when that layer is on view; a few leave the repaint to the
 * caller. Paint then composes the layer or animation frame, the scroll view and the message
 * windows into the work surface m_work, and PresentWork sends that to the window. Init creates the
 * first two layers, m_work and the message windows, so it has to succeed before painting. Message
 * window calls are passed on to m_messageWindows when it exists.
 */
#include "graphics/layer_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "platform/window.h"

namespace engine {

namespace {

constexpr plat::Rect kScreen = plat::kScreenRect;
// BlitToLayer's answer when the target layer does not exist. It differs from an empty rectangle,
// which means that nothing on view changed.
constexpr plat::Rect kNoLayer{-1, -1, -1, -1};

// Saturates instead of wrapping. Callers must widen to 64 bits before they add, or the overflow
// happens before this sees the value.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// (x, y, x + w, y + h) without overflow, normalised.
plat::Rect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) {
  // A negative size is allowed and extends to the left or up: x = 10, w = -4 gives r = 6 and so a
  // rectangle from 6 to 10. At x = INT32_MAX, w = 1 the right edge stays at INT32_MAX and the
  // rectangle is empty.
  int32_t r = Clamp32(int64_t{x} + w), b = Clamp32(int64_t{y} + h);
  return plat::Rect{std::min(x, r), std::min(y, b), std::max(x, r), std::max(y, b)};
}

// Puts crossed edges in order: {10, 0, 4, 8} becomes {4, 0, 10, 8}. Width and Height of the result
// can then be used as sizes.
plat::Rect Normalize(const plat::Rect& r) {
  return plat::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
}

// Each edge saturates by itself, so a rectangle pushed against the limit of the range gets
// narrower or empty but never crosses over.
plat::Rect Offset(const plat::Rect& r, int32_t dx, int32_t dy) {
  return plat::Rect{Clamp32(int64_t{r.left} + dx), Clamp32(int64_t{r.top} + dy), Clamp32(int64_t{r.right} + dx),
                    Clamp32(int64_t{r.bottom} + dy)};
}

// Null when the bitmap cannot be created. Nothing is filled here; callers that need a black
// surface call Fill themselves.
std::unique_ptr<CSurface> NewSurface(int32_t w, int32_t h, uint8_t alpha_mode) {
  auto s = std::make_unique<CSurface>();
  if (!s->Create(w, h, alpha_mode)) return nullptr;
  return s;
}

}  // namespace

// Only stores its collaborators and registers itself; surfaces and message windows are not made
// before Init, which reports failure through its result.
CLayerManager::CLayerManager(EngineContext& ctx, WindowSetMaker make_windows)
    : ctx_(ctx), make_windows_(std::move(make_windows)) {
  m_mmx = ctx.settings.m_mmxAvailable;
  make_font_ = [](const plat::FontRequest& req) { return plat::Fonts().CreateFont(req); };
  // Other parts of the engine reach the layers through this pointer, so the object has to stay at
  // this address while it is registered.
  ctx_.windows.layers = this;
  frame_log_ = FrameLog::FromEnvironment();
}

CLayerManager::~CLayerManager() {
  // The windows go while the panels can still reach the layers.
  m_messageWindows.reset();
  // Done after the message windows are gone, because their teardown may still ask for a layer.
  for (auto& l : m_layers) l.reset();
  m_transitionPicture.reset();
  m_gsf.reset();
  // If another manager has registered itself in the meantime, its entry must survive the end of
  // this one.
  if (ctx_.windows.layers == this) ctx_.windows.layers = nullptr;
}

bool CLayerManager::Init() {
  // Layers 0 and 1 start as black surfaces of screen size; the other slots are left as they are,
  // and are empty until something creates or loads them.
  for (int32_t n : {0, 1}) {
    m_layers[static_cast<size_t>(n)] = NewSurface(plat::kScreenWidth, plat::kScreenHeight, 0);
    if (!m_layers[static_cast<size_t>(n)]) return false;
    m_layers[static_cast<size_t>(n)]->Fill(0, 0, 0);
  }
  // An existing work surface is kept and only blackened, so a second Init does not allocate it
  // again.
  if (!m_work.HasColorBitmap() && !m_work.Create(plat::kScreenWidth, plat::kScreenHeight, 0)) return false;
  m_work.Fill(0, 0, 0);
  if (make_windows_) {
    m_messageWindows = make_windows_(*this);
    // Window creation that fails is not a failure of Init. The set is dropped, and the forwarding
    // methods then behave as if there were no message windows.
    if (m_messageWindows && !m_messageWindows->CreateWindows()) m_messageWindows.reset();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Layers.

CSurface* CLayerManager::Layer(int32_t n) const {
  // A negative slot means no such layer. It has to be caught before the cast to size_t, which
  // would turn -1 into a huge index.
  int32_t s = Slot(n);
  return s < 0 ? nullptr : m_layers[static_cast<size_t>(s)].get();
}

void CLayerManager::SetLayer(int32_t n, std::unique_ptr<CSurface> surface) {
  // The slot takes ownership and its previous surface is destroyed; a null surface empties it.
  // With a number out of range the surface passed in is destroyed on return. No repaint is
  // requested, even for the visible layer.
  if (InRange(n)) m_layers[static_cast<size_t>(n)] = std::move(surface);
}

// Takes window coordinates, which may be crossed or reach outside the screen. Without a host, or
// with nothing left after clipping, the request is dropped.
void CLayerManager::Repaint(const plat::Rect& screen_rect) {
  plat::Rect r = Normalize(screen_rect).Intersect(kScreen);
  if (r.Empty() || !ctx_.host) return;
  ctx_.host->RepaintRect(r);
}

void CLayerManager::RepaintLayerRect(int32_t layer, const plat::Rect& layer_rect) {
  if (!ShowsLayer(Slot(layer))) return;
  // The layer point (m_visibleX, m_visibleY) is at the window's top left, so the offset is
  // subtracted: with m_visibleX = 100, layer column 150 is window column 50. Paint adds it again
  // to go the other way.
  Repaint(Offset(layer_rect, -m_visibleX, -m_visibleY));
}

bool CLayerManager::CreateLayer(int32_t layer, int32_t width, int32_t height) {
  if (!InRange(layer)) return false;
  auto& slot = m_layers[static_cast<size_t>(layer)];
  // The old surface goes before the new one is allocated, so the two are never held together. If
  // the allocation fails, the layer is left empty.
  slot.reset();
  bool ok = true;
  // A width or height of zero or less is the way to free a layer, and counts as success.
  if (width > 0 && height > 0) {
    slot = NewSurface(width, height, 0);
    if (slot) slot->Fill(0, 0, 0);
    ok = slot != nullptr;
  }
  // Also reached when the layer was freed or the allocation failed, since the old picture must
  // leave the window then too.
  if (ShowsLayer(layer)) Repaint(kScreen);
  return ok;
}

// An absent layer takes the picture as it comes (its size and its mask or
// alpha mode), loaded quietly. An existing one reports a missing entry; a
// layer no larger than the picture is replaced by it, a larger one becomes a
// black, opaque surface of the larger size in the picture's mode with the
// picture at its top left.
bool CLayerManager::LoadLayerImage(int32_t layer, std::string_view name) {
  int32_t s = Slot(layer);
  if (s < 0 || !links_.images) return false;
  auto& slot = m_layers[static_cast<size_t>(s)];
  // An 8-bit layer is treated as absent, so the picture is loaded quietly and takes its place. The
  // layer is gone even if the load then fails.
  if (slot && slot->m_bitsPerPixel == 8) slot.reset();
  plat::Rect repaint;
  if (!slot) {
    std::unique_ptr<CSurface> image = links_.images->LoadImage(name, true);
    if (!image) return false;
    repaint = plat::Rect{0, 0, image->m_width, image->m_height};
    slot = std::move(image);
  } else {
    std::unique_ptr<CSurface> image = links_.images->LoadImage(name, false);
    if (!image) return false;
    // Both dimensions must fit. A 200x50 layer and a 100x100 picture go to the other branch and
    // give a 200x100 surface.
    if (slot->m_width <= image->m_width && slot->m_height <= image->m_height) {
      repaint = plat::Rect{0, 0, image->m_width, image->m_height};
      slot = std::move(image);
    } else {
      int32_t w = std::max(slot->m_width, image->m_width), h = std::max(slot->m_height, image->m_height);
      std::unique_ptr<CSurface> grown = NewSurface(w, h, image->m_alphaMode);
      // The alpha plane has to exist before the blit that fills it. Since the slot is assigned
      // only after the blit, a failure here leaves the old layer in place.
      if (!grown || (image->m_alphaMode && !grown->AllocAlphaPlane(w, h, true))) return false;
      grown->BlitWithAlpha(plat::Point{0, 0}, *image, plat::Rect{0, 0, image->m_width, image->m_height});
      slot = std::move(grown);
      repaint = plat::Rect{0, 0, w, h};
    }
  }
  RepaintLayerRect(s, repaint);
  return true;
}

void CLayerManager::ShowLayer(int32_t layer, int32_t x, int32_t y) {
  if (!InRange(layer)) return;
  // Repeating the current state costs no repaint. Callers that changed the layer's pixels
  // therefore cannot use this call to get them on the window.
  if (m_visible && m_visibleLayer == layer && m_visibleX == x && m_visibleY == y) return;
  const CSurface* s = m_layers[static_cast<size_t>(layer)].get();
  // Only an existing 32-bit layer can be shown; for others the previous layer stays on view with
  // its offset.
  if (!s || s->m_bitsPerPixel != 32) return;
  m_visible = 1;
  m_visibleLayer = layer;
  m_visibleX = x;
  m_visibleY = y;
  Repaint(kScreen);
}

void CLayerManager::HideScreen() {
  if (!m_visible) return;
  // Layer number and offset are kept. ShowLayer with the same values still works afterwards,
  // because its early return also requires m_visible.
  m_visible = 0;
  Repaint(kScreen);
}

void CLayerManager::FillLayer(int32_t layer, uint8_t red, uint8_t green, uint8_t blue) {
  if (!InRange(layer)) return;
  CSurface* s = m_layers[static_cast<size_t>(layer)].get();
  if (!s) return;
  s->Fill(red, green, blue);
  if (ShowsLayer(layer)) Repaint(kScreen);
}

void CLayerManager::FillLayerRect(int32_t layer, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y,
                                  int32_t width, int32_t height, bool xor_fill) {
  CSurface* s = Layer(layer);
  if (!s) return;
  // The size may be negative; RectOf puts the edges in order, and the same rectangle serves for
  // the fill and for the repaint.
  plat::Rect r = RectOf(x, y, width, height);
  if (xor_fill)
    s->XorRect(r, red, green, blue);
  else
    s->FillRectRgb(r, red, green, blue);
  RepaintLayerRect(layer, r);
}

// Draws without repainting and leaves that to the caller, who learns from the result what to do:
// kNoLayer for a missing layer, a default rectangle for a layer that is not on view, otherwise the
// written area in layer coordinates.
plat::Rect CLayerManager::BlitToLayer(int32_t layer, plat::Point point, const CSurface& source, const plat::Rect& src) {
  CSurface* s = Layer(layer);
  if (!s) return kNoLayer;
  plat::Rect written = s->Blit(point, source, src);
  return ShowsLayer(Slot(layer)) ? written : plat::Rect{};
}

void CLayerManager::BlitToLayerWithAlpha(int32_t layer, plat::Point point, const CSurface& source,
                                         const plat::Rect& src) {
  // No repaint and no result: a caller drawing on the visible layer has to request the repaint
  // itself.
  if (CSurface* s = Layer(layer)) s->BlitWithAlpha(point, source, src);
}

void CLayerManager::CopyLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t dst_layer, int32_t dx, int32_t dy) {
  const CSurface* src = Layer(src_layer);
  if (!src) return;
  plat::Rect written = BlitToLayer(dst_layer, plat::Point{dx, dy}, *src, RectOf(x, y, width, height));
  // The test filters out kNoLayer. An empty rectangle passes it, but Repaint drops that one.
  if (written.left != -1 || written.right != -1) Repaint(Offset(written, -m_visibleX, -m_visibleY));
}

void CLayerManager::DrawLayerRectTransparent(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t dst_layer, int32_t dx, int32_t dy) {
  const CSurface* src = Layer(src_layer);
  CSurface* dst = Layer(dst_layer);
  if (!src || !dst) return;
  plat::Rect written = dst->DrawTransparent(plat::Point{dx, dy}, *src, RectOf(x, y, width, height));
  // Only the area DrawTransparent reports as written is repainted, not the whole requested
  // rectangle.
  RepaintLayerRect(dst_layer, written);
}

bool CLayerManager::StretchLayerRect(int32_t mode, int32_t src_layer, const plat::Rect& src, int32_t dst_layer,
                                     const plat::Rect& dst) {
  const CSurface* s = Layer(src_layer);
  CSurface* d = Layer(dst_layer);
  if (!s || !d) return false;
  // Only the target is put in order here; the source rectangle goes to the stretch as given.
  plat::Rect to = Normalize(dst);
  if (mode == 0) {
    d->StretchBlitMasked(*s, src, to);
  } else if (mode == 1) {
    // An empty target is a success with nothing to do, and must return before a surface of zero
    // size is requested.
    if (to.Empty()) return true;
    std::unique_ptr<CSurface> scaled = NewSurface(to.Width(), to.Height(), 0);
    if (!scaled) return false;
    // Mode 1 works in two steps: scale into a temporary surface of the target's size, then draw
    // that with DrawTransparent. The source is fully read before the target changes, so both may
    // be the same layer.
    scaled->StretchBlitMasked(*s, src, plat::Rect{0, 0, to.Width(), to.Height()});
    d->DrawTransparent(plat::Point{to.left, to.top}, *scaled, plat::Rect{0, 0, to.Width(), to.Height()});
  } else {
    return false;
  }
  RepaintLayerRect(dst_layer, to);
  return true;
}

void CLayerManager::BlendLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t dst_layer, int32_t dx, int32_t dy, int32_t weight) {
  BlendRect(src_layer, x, y, width, height, dst_layer, dx, dy, weight, false);
}

void CLayerManager::BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t dst_layer, int32_t dx, int32_t dy, int32_t weight) {
  BlendRect(src_layer, x, y, width, height, dst_layer, dx, dy, weight, true);
}

// The plain constant blend: d := min(255, (s a >> 8) + (d (255 - a) >> 8))
// for blue, green and red; with `mask` (a mask-mode source) only where the
// source's mask bit is 0. The fourth byte is kept.
void CLayerManager::BlendRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                              int32_t dx, int32_t dy, int32_t weight, bool masked) {
  if (!InRange(src_layer) || !InRange(dst_layer)) return;
  const CSurface* src = m_layers[static_cast<size_t>(src_layer)].get();
  CSurface* dst = m_layers[static_cast<size_t>(dst_layer)].get();
  if (!src || !dst || src->m_bitsPerPixel != 32 || dst->m_bitsPerPixel != 32) return;
  // By the formula above, weight 128 with s = 200 and d = 100 gives 100 + 49 = 149. The ends are
  // not exact: weight 255 turns s = 200 into 199, and weight 0 turns d = 100 into 99.
  const int32_t a = std::clamp(weight, 0, 255);
  plat::Point p{dx, dy};
  plat::Rect r = RectOf(x, y, width, height);
  // Trims p and r together to what both surfaces hold. The code below addresses raw pixels with
  // them and does no further bounds check on the colour planes.
  dst->ClipBlit(p, *src, r);
  if (r.Empty()) return;
  // A masked blend from an alpha-mode source takes its weight per pixel from the alpha plane
  // instead of a mask bit. Without that plane nothing is drawn.
  const bool alpha_source = masked && src->m_alphaMode != 0;
  if (alpha_source && !src->m_alphaPlane) return;
  // The alpha plane has its own size and may be smaller than the colour bitmap. Only the right and
  // bottom edges move, so p still belongs to the top left of r.
  if (alpha_source) {
    r.right = std::min(r.right, src->m_alphaWidth);
    r.bottom = std::min(r.bottom, src->m_alphaHeight);
    if (r.Empty()) return;
  }
  const int32_t w = r.Width(), h = r.Height();
  // A layer blended onto itself is read from a copy.
  PixelPlane sp = src->ColorPlane();
  std::vector<uint8_t> copy;
  // With overlapping areas, pixels already blended would otherwise be read again as source.
  if (src == dst) {
    copy.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t row = 0; row < h; ++row)
      std::memcpy(copy.data() + static_cast<size_t>(row) * w * 4, sp.At32(r.left, r.top + row),
                  static_cast<size_t>(w) * 4);
    sp = PixelPlane{copy.data(), w, h, static_cast<ptrdiff_t>(w) * 4};
    // Moves the base back so that the copy can be addressed in the source's coordinates. With
    // r.left = 10, r.top = 5 and w = 20 the stride is 80 and the base moves back 5 * 80 + 40 = 440
    // bytes, exactly what At32(10, 5) adds. The plane may only be read inside r.
    sp.bits -= static_cast<ptrdiff_t>(r.top) * sp.stride + static_cast<ptrdiff_t>(r.left) * 4;
  }
  PixelPlane dp = dst->ColorPlane();
  if (alpha_source) {
    std::array<uint8_t, 256> table;
    // Scales each possible alpha value by the weight once, so no division is needed per pixel:
    // alpha 128 at weight 128 becomes 16384 / 255 = 64, and at weight 255 the alpha is unchanged.
    for (int32_t i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i * a / 255);
    PixelPlane ap = src->AlphaPlane();
    Kernels().blend_weighted(dp.At32(p.x, p.y), dp.stride, sp.At32(r.left, r.top), sp.stride, ap.Row(r.top) + r.left,
                             ap.stride, table.data(), w, h);
  } else {
    // A plane with null bits is passed on as no mask, and the whole rectangle is blended. The mask
    // is addressed in source coordinates, which is why r.left and r.top go along.
    const PixelPlane mp = masked ? src->MaskPlane() : PixelPlane{};
    BlendConstant32(dp.At32(p.x, p.y), dp.stride, sp.At32(r.left, r.top), sp.stride, w, h, a, mp.bits ? &mp : nullptr,
                    r.left, r.top);
  }
  RepaintLayerRect(dst_layer, plat::Rect{p.x, p.y, p.x + w, p.y + h});
}

// ---------------------------------------------------------------------------
// Screen.

CSurface* CLayerManager::GetScreenSurface() const {
  // A playing animation takes precedence over the visible layer. The pointer is borrowed, can be
  // null, and goes stale when the layer is replaced or the animation moves on.
  if (m_gsf && m_gsf->IsPlaying() && m_gsf->ShownFrame()) return m_gsf->ShownFrame();
  return m_visibleLayer >= 0 && m_visibleLayer < kLayerCount ? m_layers[static_cast<size_t>(m_visibleLayer)].get()
                                                             : nullptr;
}

void CLayerManager::ShowFrameOnLayer(const CSurface& frame) {
  CSurface* visible = Layer(m_visibleLayer);
  if (!visible) return;
  // The source rectangle has the layer's size, so a larger frame is cut off at the right and
  // bottom.
  const plat::Point size = visible->GetSize();
  const plat::Rect r = visible->Blit(plat::Point{0, 0}, frame, plat::Rect{0, 0, size.x, size.y});
  if (!r.Empty()) Repaint(r);
}

int32_t CLayerManager::GetGsfFrameNumber() const { return m_gsf && m_gsf->IsPlaying() ? m_gsf->ShownFrameNumber() : 0; }

void CLayerManager::PresentWork(plat::Window& window, const plat::Rect& area, bool frame) {
  plat::Rect r = area.Intersect(kScreen);
  if (r.Empty()) return;
  // The pointer is to the start of the whole work surface and r selects the part, so m_work must
  // keep rows of exactly kScreenWidth pixels.
  const auto* pixels = reinterpret_cast<const uint32_t*>(m_work.ColorPlane().bits);
  // Only calls marked as a frame are offered to the host. When it takes the frame, the window must
  // not be given the same pixels again.
  if (frame && ctx_.host && ctx_.host->PresentFrame(pixels, plat::kScreenWidth, r)) return;
  window.Present(pixels, plat::kScreenWidth, r);
}

void CLayerManager::PaintBlack(plat::Window& window, const plat::Rect& area) {
  plat::Rect r = area.Intersect(kScreen);
  if (r.Empty()) return;
  PixelPlane w = m_work.ColorPlane();
  // The black goes through m_work because PresentWork takes its pixels from there.
  Kernels().fill(w.At32(r.left, r.top), w.stride, 0, r.Width(), r.Height());
  PresentWork(window, r);
}

// The area is in window coordinates, and null stands for the whole screen. Hidden, without a
// surface or without a work bitmap, the area is painted black.
void CLayerManager::Paint(plat::Window& window, const plat::Rect* area) {
  const CSurface* screen = GetScreenSurface();
  if (!m_visible || !screen || !m_work.HasColorBitmap()) {
    PaintBlack(window, area ? *area : kScreen);
    return;
  }
  const int32_t px = m_visibleX, py = m_visibleY;
  if (m_shake.on) {
    // While shaking, the area is ignored and the whole screen is redrawn, because every pixel
    // moves.
    const int32_t ax = m_shake.ax, ay = m_shake.ay;
    // Phase 2 moves the picture left and up: with ax = 8 its first 8 columns are skipped and
    // column 8 lands at window column 0. In other phases it moves right and down, and column 0
    // lands at window column 8.
    if (m_shake.phase == 2)
      PresentRect(window, plat::Rect{px + ax, py + ay, px + plat::kScreenWidth, py + plat::kScreenHeight},
                  plat::Point{0, 0});
    else
      PresentRect(window, plat::Rect{px, py, px + plat::kScreenWidth - ax, py + plat::kScreenHeight - ay},
                  plat::Point{ax, ay});
    // The shift uncovers a strip ax wide and one ay high; both are blackened so that no earlier
    // picture shows there.
    PaintBlack(window, RectOf(m_shake.border_x, 0, ax, plat::kScreenHeight));
    PaintBlack(window, RectOf(0, m_shake.border_y, plat::kScreenWidth, ay));
    return;
  }
  if (area) {
    plat::Rect a = Normalize(*area);
    // Source and destination differ only by the visible offset, so the pixels land where the
    // window asked for them.
    PresentRect(window, Offset(a, px, py), plat::Point{a.left, a.top});
    return;
  }
  PresentRect(window, plat::Rect{px, py, px + plat::kScreenWidth, py + plat::kScreenHeight}, plat::Point{0, 0});
}

// The screen surface, the animation frame or the scroll view into the work
// surface (step 1's direct copy shares the same path: the work surface is
// only the staging area of the window).
void CLayerManager::ComposeInto(const plat::Rect& src, plat::Point dest) {
  const CSurface* screen = GetScreenSurface();
  if (!screen) return;
  // An animation frame is copied as colour only, and the scroll view is left out. During a
  // transition the same frame takes the ordinary path below, since GetScreenSurface returns it
  // too.
  if (m_gsf && m_gsf->IsPlaying() && m_gsf->ShownFrame() && !m_transitionRunning) {
    m_work.BlitColorOnly(dest, *m_gsf->ShownFrame(), src);
    return;
  }
  m_work.Blit(dest, *screen, src);
  // For a full paint dest is 0 and src.left is m_visibleX, so the two cancel and the viewport
  // lands at viewport.left. The view is drawn whole even for a small src; PresentWork sends only
  // the requested area to the window.
  if (m_scrollViewOn && !m_transitionRunning) {
    // The screen surface first, so the area around the viewport is current
    // too; then the viewport from the scroll view's layer.
    // The viewport lies at its screen position of the composed rectangle.
    if (const CSurface* view = m_layers[m_scroll.layer % kLayerCount].get())
      m_work.Blit(plat::Point{dest.x + m_scroll.viewport.left + m_visibleX - src.left,
                              dest.y + m_scroll.viewport.top + m_visibleY - src.top},
                  *view, m_scroll.view);
  }
}

void CLayerManager::PresentRect(plat::Window& window, const plat::Rect& src, plat::Point dest, bool frame) {
  plat::Rect r = Normalize(src);
  if (!m_work.HasColorBitmap()) return;
  ComposeInto(r, dest);
  // Drawn after composing so that the windows lie on top of the picture. During a transition they
  // are left out.
  if (!m_transitionRunning && m_messageWindows) m_messageWindows->DrawAll(m_work, dest, r);
  PresentWork(window, RectOf(dest.x, dest.y, r.Width(), r.Height()), frame);
}

void CLayerManager::DrawScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, DrawContext& dc,
                                   int32_t dx, int32_t dy) {
  // The rectangle is in window coordinates and (dx, dy) is its place in dc. Unlike Paint this goes
  // straight into dc without m_work, and draws no message windows itself.
  const plat::Rect screen_rect = Normalize(plat::Rect{left, top, right, bottom});
  const plat::Rect r = Offset(screen_rect, m_visibleX, m_visibleY);
  const int32_t w = r.Width(), h = r.Height();
  const CSurface* screen = GetScreenSurface();
  auto fill_black = [&](const plat::Rect& area) {
    // dc can be smaller than the requested area, and the kernel does not clip, so this has to.
    // Targets that are not 32-bit colour get no black.
    plat::Rect a = area.Intersect(plat::Rect{0, 0, dc.plane.width, dc.plane.height});
    if (!a.Empty() && dc.kind == DrawContext::Kind::kColor32)
      Kernels().fill(dc.plane.At32(a.left, a.top), dc.plane.stride, 0, a.Width(), a.Height());
  };
  if (!dc.plane.Valid()) return;
  if (!m_visible || !screen) {
    fill_black(RectOf(dx, dy, w, h));
    return;
  }
  // Window coordinates of the rectangle map to dc coordinates by this offset.
  const int32_t ox = dx - screen_rect.left, oy = dy - screen_rect.top;
  // Same movement as in Paint, but expressed by shifting the source rectangle while the
  // destination stays fixed.
  if (m_shake.on) {
    const int32_t ax = m_shake.ax, ay = m_shake.ay;
    plat::Rect from = m_shake.phase == 2 ? Offset(r, ax, ay) : Offset(r, -ax, -ay);
    screen->BlitToDC(dc, from, plat::Point{dx, dy});
    // The strip is first cut to the requested window area and only then moved to dc coordinates;
    // the other order would compare two different coordinate systems.
    fill_black(Offset(RectOf(m_shake.border_x, 0, ax, plat::kScreenHeight).Intersect(screen_rect), ox, oy));
    fill_black(Offset(RectOf(0, m_shake.border_y, plat::kScreenWidth, ay).Intersect(screen_rect), ox, oy));
  } else {
    plat::Rect from = r;
    screen->BlitToDC(dc, from, plat::Point{dx, dy});
  }
  if (m_transitionPicture) {
    plat::Rect part = screen_rect.Intersect(m_transitionRect);
    if (!part.Empty()) {
      // The picture's own origin is the top left of m_transitionRect: with that at 100, window
      // column 130 is read from column 30.
      plat::Rect from = Offset(part, -m_transitionRect.left, -m_transitionRect.top);
      m_transitionPicture->BlitToDC(dc, from, plat::Point{part.left + ox, part.top + oy});
    }
  }
  if (m_scrollViewOn) {
    plat::Rect part = screen_rect.Intersect(m_scroll.viewport);
    const CSurface* view = m_layers[m_scroll.layer % kLayerCount].get();
    // The difference between view and viewport maps window to layer coordinates: with
    // viewport.left = 50 and view.left = 200, window column 60 is read from layer column 210.
    if (!part.Empty() && view) {
      plat::Rect from =
          Offset(part, m_scroll.view.left - m_scroll.viewport.left, m_scroll.view.top - m_scroll.viewport.top);
      view->BlitToDC(dc, from, plat::Point{part.left + ox, part.top + oy});
    }
  }
}

std::unique_ptr<CSurface> CLayerManager::CaptureScreen() {
  const CSurface* screen = GetScreenSurface();
  const int32_t sw = screen ? screen->m_width : 0, sh = screen ? screen->m_height : 0;
  // At least screen size, larger if the layer is. The result is in layer coordinates, with the
  // layer's origin at (0, 0), and belongs to the caller.
  std::unique_ptr<CSurface> out = NewSurface(std::max(plat::kScreenWidth, sw), std::max(plat::kScreenHeight, sh), 0);
  if (!out) return nullptr;
  out->Fill(0, 0, 0);
  // As in composing: the screen surface, then the scroll view's viewport over it.
  if (screen) out->Blit(plat::Point{0, 0}, *screen, plat::Rect{0, 0, sw, sh});
  // The viewport is kept in window coordinates, so the visible offset is added to place it on the
  // captured layer.
  const CSurface* view = m_scrollViewOn ? m_layers[m_scroll.layer % kLayerCount].get() : nullptr;
  if (view)
    out->Blit(plat::Point{m_scroll.viewport.left + m_visibleX, m_scroll.viewport.top + m_visibleY}, *view,
              m_scroll.view);
  if (m_messageWindows) m_messageWindows->DrawAll(*out, plat::Point{0, 0}, plat::Rect{0, 0, sw, sh});
  return out;
}

// ---------------------------------------------------------------------------
// Periodic work.

bool CLayerManager::RunGsf(uint32_t now) { return m_gsf ? m_gsf->Step(now) : false; }

void CLayerManager::ResetMode(uint8_t what) {
  // Value 1 clears the mode alone, 2 and 3 also switch off the scroll view or the shake, and 255
  // clears all three. Other values change nothing. No repaint is requested here.
  switch (what) {
    case 1: m_mode = 0; break;
    case 2:
      m_scrollViewOn = 0;
      m_mode = 0;
      break;
    case 3:
      m_shake.on = 0;
      m_mode = 0;
      break;
    case 255:
      m_mode = 0;
      m_scrollViewOn = 0;
      m_shake.on = 0;
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Thumbnails.

size_t CLayerManager::ThumbnailBytes() const {
  // Negative sizes are raised to 0 before the cast, which would make them huge. Rows are packed
  // without padding, 3 bytes per pixel: 160x120 takes 57600 bytes.
  return static_cast<size_t>(std::max(ctx_.profile.thumb_width, 0)) *
         static_cast<size_t>(std::max(ctx_.profile.thumb_height, 0)) * 3;
}

bool CLayerManager::MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) {
  // The other overload always writes the profile's size, so any other size is refused rather than
  // overrunning or half filling the caller's buffer. True says that the buffer was written, even
  // if only with black.
  if (!bgr || width != ctx_.profile.thumb_width || height != ctx_.profile.thumb_height) return false;
  MakeThumbnail(bgr, layer);
  return true;
}

void CLayerManager::MakeThumbnail(uint8_t* buffer, int32_t layer) {
  if (!buffer) return;
  const size_t bytes = ThumbnailBytes();
  // Clearing first means that each early return below leaves a black thumbnail. The buffer must
  // hold ThumbnailBytes().
  std::memset(buffer, 0, bytes);
  // Layer -1 stands for whatever is on view. A source that is on view is replaced by the animation
  // frame while one plays.
  const bool visible_source = layer == -1 || Slot(layer) == m_visibleLayer;
  const CSurface* src = layer == -1 ? Layer(m_visibleLayer) : Layer(layer);
  if (visible_source && m_gsf && m_gsf->IsPlaying() && m_gsf->ShownFrame()) src = m_gsf->ShownFrame();
  if (!m_visible || !src || src->m_bitsPerPixel != 32) return;
  const int32_t tw = ctx_.profile.thumb_width, th = ctx_.profile.thumb_height;
  std::unique_ptr<CSurface> t = NewSurface(tw, th, 0);
  if (!t) return;
  t->StretchBlitMasked(*src, kScreen, plat::Rect{0, 0, tw, th});
  PixelPlane p = t->ColorPlane();
  uint8_t* out = buffer;
  for (int32_t y = 0; y < th; ++y)
    for (int32_t x = 0; x < tw; ++x) {
      // The fourth byte of each pixel is dropped; DrawSaveThumbnail puts a 0 back in its place.
      const uint8_t* px = p.At32(x, y);
      *out++ = px[0];
      *out++ = px[1];
      *out++ = px[2];
    }
}

// The slot's record holds the thumbnail 56 bytes in; a short read (or no
// save file) leaves the picture black.
bool CLayerManager::DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) {
  CSurface* dst = Layer(layer);
  if (!dst) return false;
  const int32_t tw = ctx_.profile.thumb_width, th = ctx_.profile.thumb_height;
  std::unique_ptr<CSurface> t = NewSurface(tw, th, 0);
  if (!t) return false;
  t->Fill(0, 0, 0);
  std::vector<uint8_t> bytes(ThumbnailBytes());
  // A slot number outside the profile's range is never read, and a record that comes back short is
  // ignored as a whole, not drawn in part.
  if (links_.save && slot >= 0 && slot < static_cast<int32_t>(ctx_.profile.slot_count) &&
      links_.save->ReadSlotRecord(slot, 56, bytes.data(), bytes.size()) == bytes.size()) {
    PixelPlane p = t->ColorPlane();
    const uint8_t* in = bytes.data();
    for (int32_t row = 0; row < th; ++row)
      for (int32_t col = 0; col < tw; ++col, in += 3) {
        uint8_t* px = p.At32(col, row);
        px[0] = in[0];
        px[1] = in[1];
        px[2] = in[2];
        px[3] = 0;
      }
  }
  // Draws without requesting a repaint. The result is true for a black picture too; false means a
  // missing layer or a failed surface.
  dst->Blit(plat::Point{x, y}, *t, plat::Rect{0, 0, tw, th});
  return true;
}

// ---------------------------------------------------------------------------
// Message windows.

void CLayerManager::HideAllMessageWindows(bool hide) {
  // Like the forwarding methods below, this does nothing when there is no window set: before Init,
  // without a maker, or after failed window creation. Those with a result then return 0, false or
  // null.
  if (m_messageWindows) m_messageWindows->HideAll(hide);
}

int32_t CLayerManager::GetMessageWindowsState() { return m_messageWindows ? m_messageWindows->WindowsState() : 0; }

void CLayerManager::UpdateMessageWindows() {
  if (m_messageWindows) m_messageWindows->UpdateAll();
}

uint32_t CLayerManager::IdleDue(uint32_t game_clock) {
  // An animation and modes 2 and 3 need work on every idle call, whatever the message windows say.
  // Otherwise the windows decide, and without them nothing is due.
  if (IsGsfPlaying() || m_mode == 2 || m_mode == 3) return kIdleEveryCall;
  return m_messageWindows ? m_messageWindows->IdleDue(game_clock) : kIdleNothingDue;
}

bool CLayerManager::IsMessageWindowWaitingForClick() {
  return m_messageWindows && m_messageWindows->IsAnyInClickWait();
}

void CLayerManager::HideMessageWindow(int32_t i, bool hide) {
  if (m_messageWindows) m_messageWindows->HideMessageWindow(i, hide);
}

int32_t CLayerManager::GetMessageWindowState(int32_t i) {
  return m_messageWindows ? m_messageWindows->GetMessageWindowState(i) : 0;
}

void CLayerManager::MoveMessageWindow(int32_t i, int32_t x, int32_t y) {
  if (m_messageWindows) m_messageWindows->MoveMessageWindow(i, x, y);
}

bool CLayerManager::LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons, const char* hit_mask, const char* indicator) {
  return m_messageWindows ? m_messageWindows->LoadMessageWindowImages(i, frame, buttons, hit_mask, indicator) : false;
}

void CLayerManager::SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowString(i, slot, text, length);
}

void CLayerManager::SetMessageWindowTextSpeed(int32_t i, int32_t delay) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowTextSpeed(i, delay);
}

void CLayerManager::SetMessageWindowFontSize(int32_t i, int32_t size) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowFontSize(i, size);
}

void CLayerManager::SetMessageWindowFontStyle(int32_t i, uint32_t bits) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowFontStyle(i, bits);
}

void CLayerManager::OpenMessageWindow(int32_t i) {
  if (m_messageWindows) m_messageWindows->OpenMessageWindow(i);
}

void CLayerManager::OpenMessageWindowWithSlide(int32_t i, int32_t duration) {
  if (m_messageWindows) m_messageWindows->OpenMessageWindowWithSlide(i, duration);
}

void CLayerManager::CloseMessageWindow(int32_t i) {
  if (m_messageWindows) m_messageWindows->CloseMessageWindow(i);
}

void CLayerManager::CloseMessageWindowWithSlide(int32_t i, int32_t duration) {
  if (m_messageWindows) m_messageWindows->CloseMessageWindowWithSlide(i, duration);
}

void CLayerManager::ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) {
  if (m_messageWindows) m_messageWindows->ShowMessageText(i, stream, length);
}

void CLayerManager::SetMessageTextArea(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m_messageWindows) m_messageWindows->SetMessageTextArea(i, left, top, right, bottom);
}

void CLayerManager::SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowFacePosition(i, x, y);
}

void CLayerManager::CloseAllMessageWindows() {
  if (m_messageWindows) m_messageWindows->CloseAllMessageWindows();
}

void CLayerManager::CancelAllMessageWindowWaits() {
  if (m_messageWindows) m_messageWindows->CancelAllMessageWindowWaits();
}

void CLayerManager::RefreshMessageWindowFaces() {
  if (m_messageWindows) m_messageWindows->RefreshMessageWindowFaces();
}

bool CLayerManager::IsAnyMessageWindowSliding() {
  // Without windows the answer is false, so a caller waiting for slides to end does not wait
  // forever.
  return m_messageWindows ? m_messageWindows->IsAnyMessageWindowSliding() : false;
}

void CLayerManager::MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (m_messageWindows) m_messageWindows->MessageWindowsLButtonDown(flags, x, y);
}

void CLayerManager::MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (m_messageWindows) m_messageWindows->MessageWindowsLButtonUp(flags, x, y);
}

void CLayerManager::MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (m_messageWindows) m_messageWindows->MessageWindowsMouseMove(flags, x, y);
}

void CLayerManager::MessageWindowsKeyDown(uint32_t key) {
  if (m_messageWindows) m_messageWindows->MessageWindowsKeyDown(key);
}

void CLayerManager::MessageWindowsKeyUp(uint32_t key) {
  if (m_messageWindows) m_messageWindows->MessageWindowsKeyUp(key);
}

void CLayerManager::SetMessageWindowsPointer(const plat::Point* point) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowsPointer(point);
}

void CLayerManager::AddMessageWindowVoicePrefix(int32_t list, const char* name) {
  if (m_messageWindows) m_messageWindows->AddMessageWindowVoicePrefix(list, name);
}

void CLayerManager::SetLogSpeakerDefault(uint8_t speaker) {
  if (m_messageWindows) m_messageWindows->SetLogSpeakerDefault(speaker);
}

bool CLayerManager::HasLogHistory() {
  return m_messageWindows ? m_messageWindows->HasLogHistory() : false;
}

void CLayerManager::ClearTextLog() {
  if (m_messageWindows) m_messageWindows->ClearTextLog();
}

void CLayerManager::RelayoutLog() {
  if (m_messageWindows) m_messageWindows->RelayoutLog();
}

int32_t CLayerManager::GetLogPageCount() {
  return m_messageWindows ? m_messageWindows->GetLogPageCount() : 0;
}

bool CLayerManager::GetLogVoiceName(int32_t page, std::string& out) {
  // When there is no window set, out is left as the caller had it, so the result must be checked
  // before out is used. GetLogRecord behaves the same way.
  return m_messageWindows ? m_messageWindows->GetLogVoiceName(page, out) : false;
}

bool CLayerManager::GetLogRecord(int32_t page, LogPageRecord& out) {
  return m_messageWindows ? m_messageWindows->GetLogRecord(page, out) : false;
}

uint32_t CLayerManager::GetMessageWindowStatus() {
  return m_messageWindows ? m_messageWindows->GetMessageWindowStatus() : 0;
}

void CLayerManager::SetMessageWindowStatus(uint32_t value) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowStatus(value);
}

void CLayerManager::SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowStyleFlag(window, which, value, recreate);
}

void CLayerManager::SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowTextColor(window, slot, colour);
}

CSurface* CLayerManager::GetMessageWindowFrameImage(int32_t i) {
  return m_messageWindows ? m_messageWindows->GetFrameImage(i) : nullptr;
}

bool CLayerManager::DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds,
                                   int32_t size, uint32_t color, uint32_t shadow_color, int32_t bold,
                                   int32_t spacing) {
  // The && stops before the call when there is no window set, so target and bounds are then
  // untouched and the result is false.
  return m_messageWindows &&
         m_messageWindows->DrawLogMessage(n, x, y, target, bounds, size, color, shadow_color, bold, spacing);
}

}  // namespace engine
