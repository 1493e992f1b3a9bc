/*
 * Keeps the numbered picture layers, draws on them and puts the shown one into the window. Drawing
 * calls resolve a layer number through Slot, change that layer's surface and, when it is the shown
 * one, ask the host to repaint the matching window area. Paint is the other half: it composes the
 * shown layer or the playing animation's frame, the scroll view and the message holder into m_work
 * and presents that buffer. The shown layer and the view offset (m_viewX, m_viewY) tie the two
 * halves together, because they convert between layer and window coordinates. Init must have made
 * m_work before painting has an effect.
 */
#include "branch2/media/layer_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "branch2/media/image_archive.h"
#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace branch2 {

namespace {

// The window's area in its own coordinates; repaints and presents are clipped to it.
constexpr plat::Rect kScreen = plat::kScreenRect;

// Saturates instead of wrapping, so coordinates near the 32-bit limits stay on the correct side of
// the clip.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// (x, y, x + w, y + h) without overflow, put in order.
plat::Rect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) {
  // A negative size extends to the left or upwards: x 100 with width -30 gives 70 to 100.
  return engine::NormalizedRect(plat::Rect{x, y, Clamp32(int64_t{x} + w), Clamp32(int64_t{y} + h)});
}

// Subtracting the view offset takes a layer rectangle to the window, adding it goes back. With
// m_viewX 100, layer columns 150 to 250 are window columns 50 to 150.
plat::Rect Offset(const plat::Rect& r, int32_t dx, int32_t dy) {
  return plat::Rect{Clamp32(int64_t{r.left} + dx), Clamp32(int64_t{r.top} + dy), Clamp32(int64_t{r.right} + dx),
                    Clamp32(int64_t{r.bottom} + dy)};
}

std::unique_ptr<CAlphaSurface> NewSurface(int32_t w, int32_t h) {
  auto s = std::make_unique<CAlphaSurface>();
  // A surface that cannot be created gives null, so callers have one failure to test for.
  if (!s->Create(w, h, 0)) return nullptr;
  return s;
}

// A layer as CreateLayer makes it: black, with an alpha plane of 0.
std::unique_ptr<CAlphaSurface> NewLayer(int32_t w, int32_t h) {
  std::unique_ptr<CAlphaSurface> s = NewSurface(w, h);
  if (!s || !s->AllocAlphaPlane(w, h, true)) return nullptr;
  return s;
}

// `src` of a frame of the shared player (32-bit) into `dst` at `at`, clipped
// to both; the rectangle drawn.
plat::Rect CopyFrame(CAlphaSurface& dst, plat::Point at, const engine::CSurface& frame, plat::Rect src) {
  const engine::PixelPlane f = frame.ColorPlane(), d = dst.ColorPlane();
  // The copy below moves four bytes a pixel, so another depth on either side draws nothing and
  // gives an empty rectangle.
  if (!f.Valid() || !d.Valid() || frame.m_bitsPerPixel != 32 || dst.m_bitsPerPixel != 32) return plat::Rect{};
  src = engine::NormalizedRect(src);
  // Point and rectangle are clipped together. The result below is therefore the area really
  // written, which callers can use for the repaint.
  engine::ClipBlitRects(at, src, f.width, f.height, d.width, d.height);
  if (src.Empty()) return plat::Rect{};
  engine::CopyPixels32(d.At32(at.x, at.y), d.stride, f.At32(src.left, src.top), f.stride, src.Width(), src.Height());
  return plat::Rect{at.x, at.y, at.x + src.Width(), at.y + src.Height()};
}

}  // namespace

CLayerManager::CLayerManager(engine::EngineContext& ctx)
    : ctx_(ctx), frame_log_(engine::FrameLog::FromEnvironment()) {
  m_mmx = ctx.settings.m_mmxAvailable;
}

CLayerManager::~CLayerManager() {
  // The player goes first: it reaches the layers while it ends.
  m_gsf.reset();
}

// Makes layers 0 and 1 at window size and the work surface. On failure, what was already made
// stays in place.
bool CLayerManager::Init() {
  for (int32_t n : {0, 1}) {
    if (!(m_layers[static_cast<size_t>(n)] = NewLayer(plat::kScreenWidth, plat::kScreenHeight))) return false;
  }
  // An existing work surface is kept, so a repeated Init replaces the two layers but not this
  // buffer.
  if (!m_work.m_bits && !m_work.Create(plat::kScreenWidth, plat::kScreenHeight, 0)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Layers.

CAlphaSurface* CLayerManager::Layer(int32_t n) const {
  // A negative slot means that the number names no layer. The pointer returned stays owned by
  // m_layers and dangles once that slot is reset or given another surface, so it must not be held
  // across such a call.
  const int32_t s = Slot(n);
  return s < 0 ? nullptr : m_layers[static_cast<size_t>(s)].get();
}

void CLayerManager::SetLayer(int32_t n, std::unique_ptr<CAlphaSurface> surface) {
  // Indexes the array directly, without Slot. Outside the range the surface is freed when the call
  // returns. Nothing is repainted here, so a change to the shown layer needs a repaint from the
  // caller.
  if (InRange(n)) m_layers[static_cast<size_t>(n)] = std::move(surface);
}

void CLayerManager::Repaint(const plat::Rect& screen_rect) {
  // Callers may pass rectangles that reach outside the window or lie wholly beyond it; they are
  // cut here, and an empty rest costs no host call.
  const plat::Rect r = engine::NormalizedRect(screen_rect).Intersect(kScreen);
  if (r.Empty() || !ctx_.host) return;
  ctx_.host->RepaintRect(r);
}

void CLayerManager::RepaintLayerRect(int32_t layer, const plat::Rect& layer_rect) {
  // A hidden layer can change without any window work. For the shown one the view offset is taken
  // off, since the host expects window coordinates.
  if (Shows(Slot(layer))) Repaint(Offset(layer_rect, -m_viewX, -m_viewY));
}

// Replaces a layer with a blank one. A width or height of 0 or less just removes the old layer,
// which counts as success.
bool CLayerManager::CreateLayer(int32_t layer, int32_t width, int32_t height) {
  if (!InRange(layer)) return false;
  auto& slot = m_layers[static_cast<size_t>(layer)];
  // The old surface is released before the new one is made, so a failed allocation leaves the slot
  // empty.
  slot.reset();
  bool ok = true;
  if (width > 0 && height > 0) ok = (slot = NewLayer(width, height)) != nullptr;
  // Repaints after a failure as well, because the old picture is gone either way.
  if (Shows(layer)) Repaint(kScreen);
  return ok;
}

void CLayerManager::FillLayer(int32_t layer, uint8_t red, uint8_t green, uint8_t blue) {
  CAlphaSurface* s = Layer(layer);
  if (!s) return;
  // Black is no colour at all: the layer becomes transparent.
  const bool opaque = int32_t{red} + green + blue > 0;
  // One non-zero component is enough for alpha 255: (1, 0, 0) fills opaque, (0, 0, 0) fills with
  // alpha 0.
  s->Fill(red, green, blue, opaque ? 255 : 0);
  if (Shows(Slot(layer))) Repaint(kScreen);
}

void CLayerManager::FillLayerRect(int32_t layer, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y,
                                  int32_t width, int32_t height, bool pattern) {
  CAlphaSurface* s = Layer(layer);
  if (!s) return;
  const plat::Rect r = RectOf(x, y, width, height);
  if (pattern)
    s->FillRectPattern(r, red, green, blue);
  else
    s->FillRectRgb(r, red, green, blue);
  // The rectangle is passed on as requested, not as clipped to the layer; Repaint limits it to the
  // window.
  RepaintLayerRect(layer, r);
}

// An 8-bit layer goes first. An empty layer takes the picture as it is. An
// existing one is replaced by a picture at least as large in both
// directions; a smaller picture is drawn with its alpha at the top left of
// a new surface of the larger size in each direction (transparent where the
// picture has an alpha plane), so a layer never shrinks.
bool CLayerManager::LoadLayerImage(int32_t layer, std::string_view name) {
  const int32_t s = Slot(layer);
  if (s < 0) return false;
  auto& slot = m_layers[static_cast<size_t>(s)];
  // Happens before the load, so when the picture then cannot be loaded the slot is left empty.
  if (slot && slot->m_bitsPerPixel == 8) slot.reset();
  if (!images_) return false;
  std::unique_ptr<CAlphaSurface> image = images_->LoadImage(name, false);
  if (!image) return false;
  plat::Rect repaint{0, 0, image->m_width, image->m_height};
  // Both sides must be at least as large. On an 800 x 600 layer a 1024 x 600 picture takes the
  // slot directly, while a 640 x 700 one goes to the other branch and yields an 800 x 700 layer.
  if (!slot || (image->m_width >= slot->m_width && image->m_height >= slot->m_height)) {
    slot = std::move(image);
  } else {
    const int32_t w = std::max(slot->m_width, image->m_width), h = std::max(slot->m_height, image->m_height);
    // Only the old layer's size is used; its pixels are not carried over.
    std::unique_ptr<CAlphaSurface> grown = NewSurface(w, h);
    if (!grown || (image->HasAlphaPlane() && !grown->AllocAlphaPlane(w, h, true))) return false;
    grown->BlitWithAlpha(plat::Point{0, 0}, *image, plat::Rect{0, 0, image->m_width, image->m_height});
    // The slot changes only now, so a failed allocation above leaves the 32-bit layer as it was.
    slot = std::move(grown);
    repaint = plat::Rect{0, 0, w, h};
  }
  RepaintLayerRect(s, repaint);
  return true;
}

// Copies without repainting and returns the area to repaint, in layer coordinates. An empty result
// can also mean that the layer is not the shown one, so it does not tell whether pixels were
// written.
plat::Rect CLayerManager::BlitToLayer(int32_t layer, plat::Point point, const CAlphaSurface& source,
                                      const plat::Rect& src) {
  CAlphaSurface* s = Layer(layer);
  if (!s) return plat::Rect{};
  const plat::Rect written = s->Blit(point, source, src);
  return Shows(Slot(layer)) ? written : plat::Rect{};
}

void CLayerManager::CopyLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t dst_layer, int32_t dx, int32_t dy) {
  const CAlphaSurface* src = Layer(src_layer);
  if (!src) return;
  const plat::Rect written = BlitToLayer(dst_layer, plat::Point{dx, dy}, *src, RectOf(x, y, width, height));
  // Goes to Repaint directly, as BlitToLayer has already made the test for the shown layer.
  if (!written.Empty()) Repaint(Offset(written, -m_viewX, -m_viewY));
}

void CLayerManager::DrawLayerRectTransparent(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t dst_layer, int32_t dx, int32_t dy) {
  const CAlphaSurface* src = Layer(src_layer);
  CAlphaSurface* dst = Layer(dst_layer);
  if (!src || !dst) return;
  // The draw runs first, as an argument, and the area it returns is what gets repainted.
  RepaintLayerRect(dst_layer, dst->DrawTransparent(plat::Point{dx, dy}, *src, RectOf(x, y, width, height)));
}

// Shared preparation of the two blends: finds both layers, insists on 32 bits for each and clips
// the rectangle against both. `at` and `from` are meant for use only when it returns true; false
// means that there is nothing to blend.
bool CLayerManager::BlendOperands(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t dst_layer, int32_t dx, int32_t dy, CAlphaSurface*& src, CAlphaSurface*& dst,
                                  plat::Point& at, plat::Rect& from) {
  src = Layer(src_layer);
  dst = Layer(dst_layer);
  if (!src || !dst || src->m_bitsPerPixel != 32 || dst->m_bitsPerPixel != 32) return false;
  at = plat::Point{dx, dy};
  from = RectOf(x, y, width, height);
  dst->ClipBlit(at, *src, from);
  return !from.Empty();
}

// Blends with one opacity for the whole rectangle and ignores the alpha plane. The clipped size
// from BlendOperands keeps the raw pixel pointers below inside both surfaces.
void CLayerManager::BlendLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t dst_layer, int32_t dx, int32_t dy, int32_t opacity) {
  CAlphaSurface *src = nullptr, *dst = nullptr;
  plat::Point at;
  plat::Rect r;
  if (!BlendOperands(src_layer, x, y, width, height, dst_layer, dx, dy, src, dst, at, r)) return;
  const int32_t w = r.Width(), h = r.Height();
  // A layer blended onto itself reads a copy of its rectangle.
  engine::PixelPlane sp = src->ColorPlane();
  std::vector<uint8_t> copy;
  // Without the copy, overlapping areas would read pixels that this same blend had already
  // changed.
  if (src == dst) {
    copy.resize(static_cast<size_t>(w) * h * 4);
    engine::CopyPixels32(copy.data(), ptrdiff_t{w} * 4, sp.At32(r.left, r.top), sp.stride, w, h);
    sp = engine::PixelPlane{copy.data(), w, h, ptrdiff_t{w} * 4};
    // The copy holds just the rectangle, so its corner moves to (0, 0). The destination point `at`
    // stays as it is.
    r = plat::Rect{0, 0, w, h};
  }
  const engine::PixelPlane dp = dst->ColorPlane();
  // An opacity outside 0 to 255 is brought to the nearer end instead of being refused.
  engine::BlendConstant32(dp.At32(at.x, at.y), dp.stride, sp.At32(r.left, r.top), sp.stride, w, h,
                          std::clamp(opacity, 0, 255));
  RepaintLayerRect(dst_layer, plat::Rect{at.x, at.y, at.x + w, at.y + h});
}

// Like BlendLayerRect, but each pixel is weighted by the source's alpha plane as well as by the
// opacity. A source without such a plane draws nothing.
void CLayerManager::BlendLayerRectAlpha(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                        int32_t dst_layer, int32_t dx, int32_t dy, int32_t opacity) {
  CAlphaSurface *src = nullptr, *dst = nullptr;
  plat::Point at;
  plat::Rect r;
  if (!BlendOperands(src_layer, x, y, width, height, dst_layer, dx, dy, src, dst, at, r) || !src->HasAlphaPlane())
    return;
  // The alpha plane may be smaller than its surface.
  const int32_t w = std::min(r.Width(), src->m_alphaWidth - r.left);
  const int32_t h = std::min(r.Height(), src->m_alphaHeight - r.top);
  // Nothing is left when the rectangle starts beyond the plane. With a plane 200 wide and a
  // rectangle 180 wide from column 50, 150 columns are blended.
  if (w <= 0 || h <= 0) return;
  const int32_t o = std::clamp(opacity, 0, 255);
  std::array<uint8_t, 256> table;
  // Scales the 256 possible alpha values once instead of per pixel. With opacity 128 an alpha of
  // 200 becomes 200 * 128 / 255 = 100; with 255 the values stay unchanged.
  for (int32_t i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i * o / 255);
  engine::PixelPlane sp = src->ColorPlane();
  const engine::PixelPlane ap = src->AlphaPlane();
  const uint8_t* from = sp.At32(r.left, r.top);
  std::vector<uint8_t> copy;
  // Only the colours are copied. The alpha is still read from the layer's own plane at r.left and
  // r.top, so `r` must not be moved to (0, 0) here as BlendLayerRect does.
  if (src == dst) {
    copy.resize(static_cast<size_t>(w) * h * 4);
    engine::CopyPixels32(copy.data(), ptrdiff_t{w} * 4, from, sp.stride, w, h);
    from = copy.data();
    sp.stride = ptrdiff_t{w} * 4;
  }
  const engine::PixelPlane dp = dst->ColorPlane();
  engine::Kernels().blend_weighted(dp.At32(at.x, at.y), dp.stride, from, sp.stride, ap.Row(r.top) + r.left, ap.stride,
                                   table.data(), w, h);
  RepaintLayerRect(dst_layer, plat::Rect{at.x, at.y, at.x + w, at.y + h});
}

// Mode 0 stretches straight into the destination, mode 1 goes through a temporary surface. Another
// mode, or a missing layer, returns false and repaints nothing.
bool CLayerManager::StretchLayerRect(int32_t mode, int32_t src_layer, const plat::Rect& src, int32_t dst_layer,
                                     const plat::Rect& dst) {
  const CAlphaSurface* s = Layer(src_layer);
  CAlphaSurface* d = Layer(dst_layer);
  if (!s || !d) return false;
  const plat::Rect to = engine::NormalizedRect(dst);
  if (mode == 0) {
    d->StretchFrom(*s, src, to);
  } else if (mode == 1) {
    // An empty target counts as done; no surface of size 0 is asked for.
    if (to.Empty()) return true;
    // The temporary has no alpha plane, so the draw is a copy; it lets a
    // layer be stretched onto itself. Beyond the surface size cap nothing
    // is drawn.
    std::unique_ptr<CAlphaSurface> scaled = NewSurface(to.Width(), to.Height());
    if (!scaled) return false;
    scaled->StretchFrom(*s, src, plat::Rect{0, 0, to.Width(), to.Height()});
    d->DrawTransparent(plat::Point{to.left, to.top}, *scaled, plat::Rect{0, 0, to.Width(), to.Height()});
  } else {
    return false;
  }
  RepaintLayerRect(dst_layer, to);
  return true;
}

// ---------------------------------------------------------------------------
// Screen.

void CLayerManager::ShowLayer(int32_t layer, int32_t x, int32_t y) {
  if (!InRange(layer)) return;
  // A repeated call costs nothing, but it also repaints nothing. After HideScreen the same values
  // do pass, because m_shown is 0 then.
  if (m_shown && m_shownLayer == layer && m_viewX == x && m_viewY == y) return;
  const CAlphaSurface* s = m_layers[static_cast<size_t>(layer)].get();
  // An empty or 8-bit layer is refused and the former picture stays on show.
  if (!s || s->m_bitsPerPixel != 32) return;
  // The state is complete before the repaint is asked for, so a paint it leads to finds the new
  // layer and offset together.
  m_shown = 1;
  m_shownLayer = layer;
  m_viewX = x;
  m_viewY = y;
  Repaint(kScreen);
}

void CLayerManager::HideScreen() {
  if (!m_shown) return;
  // m_shownLayer and the view offset are kept; only the flag drops, and Paint then gives black.
  m_shown = 0;
  Repaint(kScreen);
}

// Does not look at m_shown, so it also returns the layer of a hidden screen. Callers that care
// must test the flag themselves, as Paint does.
CAlphaSurface* CLayerManager::GetScreenSurface() const { return Layer(m_shownLayer); }

void CLayerManager::PresentWork(plat::Window& window, const plat::Rect& area) {
  const plat::Rect r = area.Intersect(kScreen);
  if (r.Empty() || !m_work.m_bits) return;
  // The row length handed over is the width that Init gives the work surface, in pixels, so m_work
  // must keep that width.
  window.Present(reinterpret_cast<const uint32_t*>(m_work.m_bits), plat::kScreenWidth, r);
}

void CLayerManager::PaintBlack(plat::Window& window, const plat::Rect& area) {
  const plat::Rect r = area.Intersect(kScreen);
  if (r.Empty() || !m_work.m_bits) return;
  // Blackens the work surface too, so buffer and window agree in this area.
  m_work.FillRectColor(r, 0);
  PresentWork(window, r);
}

const engine::CSurface* CLayerManager::PlayingFrame() const {
  // Null without a player or while it is not playing. Callers test the pointer and otherwise use
  // the layers.
  return m_gsf && m_gsf->IsPlaying() ? m_gsf->ShownFrame() : nullptr;
}

engine::IDataSet* CLayerManager::FrameImages() { return images_; }

// Writes the frame into the shown layer itself, from the top left, so it stays there as the
// layer's picture. The smaller of the two sizes limits the copy.
void CLayerManager::ShowFrameOnLayer(const engine::CSurface& frame) {
  CAlphaSurface* shown = Layer(m_shownLayer);
  if (!shown) return;
  RepaintLayerRect(m_shownLayer, CopyFrame(*shown, plat::Point{0, 0}, frame, plat::Rect{0, 0, shown->m_width,
                                                                                          shown->m_height}));
}

// Builds the picture in m_work without presenting it. `src` is in layer coordinates and `dest` is
// the place in the window. The holder is drawn last so that it lies over the picture.
void CLayerManager::ComposeIntoWork(const plat::Rect& src, plat::Point dest) {
  if (!m_work.m_bits) return;
  // While an animation plays its frame is the picture.
  if (const engine::CSurface* frame = PlayingFrame()) {
    // The frame is read at `src` like a layer, so the view offset applies to it too. The scroll
    // view is left out while a frame is shown.
    CopyFrame(m_work, dest, *frame, src);
    if (holder_) holder_->DrawOnto(m_work, dest, src);
    return;
  }
  const CAlphaSurface* screen = GetScreenSurface();
  if (!screen) return;
  m_work.BlitColorOnly(dest, *screen, src);
  if (m_motion.scroll_view_on) {
    // The viewport at its window place within the composed rectangle, from
    // the scroll view's layer at its current source point.
    const engine::ScrollViewState& v = m_motion.scroll;
    // Example: m_viewX 100, viewport.left 50, src.left 120 and dest.x 20 give 20 + 50 + 100 - 120
    // = 50, the viewport's own window place. The viewport is drawn at full size even when `src`
    // covers less; ComposeRect then presents just its own area.
    if (const CAlphaSurface* view = Layer(v.layer))
      m_work.BlitColorOnly(plat::Point{dest.x + v.viewport.left + m_viewX - src.left,
                                       dest.y + v.viewport.top + m_viewY - src.top},
                           *view, v.view);
  }
  if (holder_) holder_->DrawOnto(m_work, dest, src);
}

void CLayerManager::ComposeRect(plat::Window& window, const plat::Rect& sourceRect, plat::Point destPoint) {
  const plat::Rect r = engine::NormalizedRect(sourceRect);
  if (!m_work.m_bits) return;
  // The area to present has the source's size at the destination point; PresentWork cuts it to the
  // window.
  const plat::Rect out = RectOf(destPoint.x, destPoint.y, r.Width(), r.Height());
  // This mode skips the playing frame, the scroll view and the holder alike.
  if (m_directDraw) {
    // Straight from the screen surface, nothing over it.
    if (const CAlphaSurface* screen = GetScreenSurface()) m_work.BlitColorOnly(destPoint, *screen, r);
  } else {
    ComposeIntoWork(r, destPoint);
  }
  PresentWork(window, out);
}

// Paints `area` in window coordinates, or the whole window when it is null. A hidden screen or an
// empty shown layer gives a black window.
void CLayerManager::Paint(plat::Window& window, const plat::Rect* area) {
  if (!m_shown || !GetScreenSurface()) {
    PaintBlack(window, kScreen);
    return;
  }
  const int32_t px = m_viewX, py = m_viewY;
  const engine::ShakeState& k = m_motion.shake;
  // While the picture shakes, `area` is ignored, since the whole picture has moved.
  if (k.on) {
    // Phase 2 moves the picture up and left by starting further into the layer: with ax 10, window
    // column 0 shows layer column px + 10. Otherwise it moves right and down by shifting the
    // destination, so layer column px lands at window column 10.
    if (k.phase == 2)
      ComposeRect(window, plat::Rect{px + k.ax, py + k.ay, px + plat::kScreenWidth, py + plat::kScreenHeight},
                  plat::Point{0, 0});
    else
      ComposeRect(window, plat::Rect{px, py, px + plat::kScreenWidth - k.ax, py + plat::kScreenHeight - k.ay},
                  plat::Point{k.ax, k.ay});
    // The strips, ax wide and ay high, come after the picture so that their black covers what lies
    // at the border positions.
    PaintBlack(window, RectOf(k.border_x, 0, k.ax, plat::kScreenHeight));
    PaintBlack(window, RectOf(0, k.border_y, plat::kScreenWidth, k.ay));
    return;
  }
  const plat::Rect a = area ? engine::NormalizedRect(*area) : kScreen;
  // The area lands where it was asked for: window column 20 with a view offset of 100 is read from
  // layer column 120.
  ComposeRect(window, Offset(a, px, py), plat::Point{a.left, a.top});
}

// Draws a window rectangle into another drawing context, without using m_work or presenting. The
// order is the screen layer, then the fade surface, then the scroll view, each over the one
// before. The holder and a playing frame are not part of it. Contexts that are not 32-bit colour
// are left untouched.
void CLayerManager::DrawScreenRect(engine::DrawContext& dc, const plat::Rect& rect, plat::Point destPoint) {
  if (!dc.plane.Valid() || dc.kind != engine::DrawContext::Kind::kColor32) return;
  const plat::Rect screen_rect = engine::NormalizedRect(rect);
  const plat::Rect r = Offset(screen_rect, m_viewX, m_viewY);
  const CAlphaSurface* screen = GetScreenSurface();
  auto fill_black = [&](const plat::Rect& area) {
    // The fill writes through a raw pointer, so the area must first be cut to the context's plane.
    const plat::Rect a = area.Intersect(plat::Rect{0, 0, dc.plane.width, dc.plane.height});
    if (!a.Empty()) engine::Kernels().fill(dc.plane.At32(a.left, a.top), dc.plane.stride, 0, a.Width(), a.Height());
  };
  if (!m_shown || !screen) {
    // The requested area is still filled, so the context does not keep old pixels there.
    fill_black(RectOf(destPoint.x, destPoint.y, r.Width(), r.Height()));
    return;
  }
  // Window coordinates map to the context's by this offset.
  const int32_t ox = destPoint.x - screen_rect.left, oy = destPoint.y - screen_rect.top;
  const engine::ShakeState& k = m_motion.shake;
  if (k.on) {
    // The same movement as in Paint, made on the source alone. With ax 10 and no view offset,
    // window column 30 reads layer column 40 in phase 2 and column 20 otherwise.
    plat::Rect from = k.phase == 2 ? Offset(r, k.ax, k.ay) : Offset(r, -k.ax, -k.ay);
    screen->BlitToDC(dc, from, destPoint);
    // The strips are in window coordinates: they are cut to the requested rectangle first and
    // shifted into the context afterwards. In the other order the cut would compare two coordinate
    // systems.
    fill_black(Offset(RectOf(k.border_x, 0, k.ax, plat::kScreenHeight).Intersect(screen_rect), ox, oy));
    fill_black(Offset(RectOf(0, k.border_y, plat::kScreenWidth, k.ay).Intersect(screen_rect), ox, oy));
  } else {
    plat::Rect from = r;
    screen->BlitToDC(dc, from, destPoint);
  }
  if (m_fadeSurface) {
    const plat::Rect part = screen_rect.Intersect(m_fadeRect);
    if (!part.Empty()) {
      // The fade surface's pixel (0, 0) belongs at the top left of m_fadeRect, so that corner is
      // subtracted.
      plat::Rect from = Offset(part, -m_fadeRect.left, -m_fadeRect.top);
      m_fadeSurface->BlitToDC(dc, from, plat::Point{part.left + ox, part.top + oy});
    }
  }
  if (m_motion.scroll_view_on) {
    const engine::ScrollViewState& v = m_motion.scroll;
    const plat::Rect part = screen_rect.Intersect(v.viewport);
    if (const CAlphaSurface* view = Layer(v.layer); view && !part.Empty()) {
      // Takes window coordinates to the view's layer. With viewport.left 50 and view.left 300,
      // window column 70 reads layer column 320.
      plat::Rect from = Offset(part, v.view.left - v.viewport.left, v.view.top - v.viewport.top);
      view->BlitToDC(dc, from, plat::Point{part.left + ox, part.top + oy});
    }
  }
}

// Returns a new surface, owned by the caller, with the picture and the holder's drawing on it. It
// does not test m_shown, and a playing frame is not used.
std::unique_ptr<CAlphaSurface> CLayerManager::CaptureScreen() {
  const CAlphaSurface* screen = GetScreenSurface();
  const int32_t sw = screen ? screen->m_width : 0, sh = screen ? screen->m_height : 0;
  // At least the window's size, and larger where the layer is larger. Without a shown layer, a
  // window-sized surface still comes back.
  std::unique_ptr<CAlphaSurface> out = NewSurface(std::max(plat::kScreenWidth, sw), std::max(plat::kScreenHeight, sh));
  if (!out) return nullptr;
  const engine::ScrollViewState& v = m_motion.scroll;
  if (!m_motion.scroll_view_on) {
    // The whole layer is taken from its own corner, not from the view offset.
    if (screen) out->Blit(plat::Point{0, 0}, *screen, plat::Rect{0, 0, sw, sh});
  } else if (const CAlphaSurface* view = Layer(v.layer)) {
    // The view's layer from its current source point, the viewport's size.
    out->Blit(plat::Point{0, 0}, *view,
              RectOf(v.view.left + m_viewX, v.view.top + m_viewY, v.viewport_width, v.viewport_height));
  }
  if (holder_) holder_->DrawOnto(*out, plat::Point{0, 0}, plat::Rect{0, 0, out->m_width, out->m_height});
  return out;
}

// ---------------------------------------------------------------------------
// Thumbnails.

bool CLayerManager::MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) {
  // Only the fixed thumbnail size is accepted, as the other overload writes kThumbBytes bytes
  // whatever the caller asks for.
  if (!bgr || width != kThumbWidth || height != kThumbHeight) return false;
  MakeThumbnail(bgr, layer);
  // True means that the buffer was written; it holds zeros when there was no picture to use.
  return true;
}

void CLayerManager::MakeThumbnail(uint8_t* buffer, int32_t layer) {
  if (!buffer) return;
  // Cleared first, so each later early return leaves a black thumbnail instead of old bytes.
  std::memset(buffer, 0, kThumbBytes);
  const CAlphaSurface* src = layer == -1 ? Layer(m_shownLayer) : Layer(layer);
  // While an animation plays, its frame is the shown layer's picture.
  std::unique_ptr<CAlphaSurface> frame;
  const engine::CSurface* playing = PlayingFrame();
  // The surface is made inside the condition, after the cheaper tests. If that fails, `src` still
  // points to the layer, which then serves as the picture.
  if (playing && (layer == -1 || Slot(layer) == m_shownLayer) && (frame = NewSurface(playing->m_width, playing->m_height))) {
    CopyFrame(*frame, plat::Point{0, 0}, *playing, plat::Rect{0, 0, playing->m_width, playing->m_height});
    src = frame.get();
  }
  // The main window's thumbnail image stands for the picture.
  std::unique_ptr<CAlphaSurface> named;
  // Comes last and so replaces both the layer and the frame. The load is quiet: a missing image
  // shows no box, and the earlier choice stays.
  if (!thumbnail_name_.empty() && images_ && (named = images_->LoadImage(thumbnail_name_, true))) src = named.get();
  // A hidden screen gives zeros even when the named image was loaded.
  if (!m_shown || !src || !src->m_bits) return;
  std::unique_ptr<CAlphaSurface> t = NewSurface(kThumbWidth, kThumbHeight);
  if (!t) return;
  // The whole picture is fitted to the thumbnail, without keeping its proportions.
  t->StretchFrom(*src, plat::Rect{0, 0, src->m_width, src->m_height}, plat::Rect{0, 0, kThumbWidth, kThumbHeight});
  const engine::PixelPlane p = t->ColorPlane();
  uint8_t* out = buffer;
  // Packs rows from the top without padding, taking the first three bytes of each four-byte pixel.
  // DrawSaveThumbnail reads the same layout back.
  for (int32_t y = 0; y < kThumbHeight; ++y)
    for (int32_t x = 0; x < kThumbWidth; ++x, out += 3) std::memcpy(out, p.At32(x, y), 3);
}

// The slot's record holds the thumbnail 56 bytes in; a short read leaves
// what was read (zeros beyond it).
bool CLayerManager::DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) {
  CAlphaSurface* dst = Layer(layer);
  if (!dst) return false;
  std::unique_ptr<CAlphaSurface> t = NewSurface(kThumbWidth, kThumbHeight);
  if (!t) return false;
  std::vector<uint8_t> bytes(kThumbBytes, 0);
  // The buffer starts as zeros, so a negative slot or a missing save link draws a black thumbnail
  // and still returns true.
  if (links_.save && slot >= 0) links_.save->ReadSlotRecord(slot, 56, bytes.data(), bytes.size());
  const engine::PixelPlane p = t->ColorPlane();
  const uint8_t* in = bytes.data();
  for (int32_t row = 0; row < kThumbHeight; ++row)
    for (int32_t col = 0; col < kThumbWidth; ++col, in += 3) std::memcpy(p.At32(col, row), in, 3);
  // The layer changes without a repaint; a caller drawing on the shown layer must ask for one.
  dst->Blit(plat::Point{x, y}, *t, plat::Rect{0, 0, kThumbWidth, kThumbHeight});
  return true;
}

// ---------------------------------------------------------------------------
// Periodic work and the motions.

void CLayerManager::ResetMode(uint8_t what) {
  engine::ScreenMotion& m = m_motion;
  if (what == 1 || what == 2 || what == 3 || what == 255) m.mode = 0;
  if (what == 2 || what == 255) m.scroll_view_on = 0;
  if (what == 3 || what == 255) m.shake.on = 0;
}

uint32_t CLayerManager::IdleDue(uint32_t) {
  // An animation and motion modes 2 and 3 need work on each idle call. Otherwise the holder
  // decides, and without one nothing is due.
  if (IsGsfPlaying() || m_motion.mode == 2 || m_motion.mode == 3) return engine::kIdleEveryCall;
  return holder_ ? holder_->IdleDue() : engine::kIdleNothingDue;
}

bool CLayerManager::MotionLayerSize(int32_t slot, plat::Point& size) const {
  const CAlphaSurface* s = Layer(slot);
  // `size` is left untouched when there is no such layer.
  if (!s) return false;
  size = s->GetSize();
  return true;
}

void CLayerManager::MotionDrawView(const engine::ScrollViewState& v) {
  CAlphaSurface* screen = GetScreenSurface();
  const CAlphaSurface* layer = Layer(v.layer);
  // Writes the view into the shown layer itself, so it stays there after the scroll view is turned
  // off, unlike the overlay in ComposeIntoWork. The view offset turns the viewport's window place
  // into a layer position. No repaint is made here.
  if (screen && layer) screen->Blit(plat::Point{v.viewport.left + m_viewX, v.viewport.top + m_viewY}, *layer, v.view);
}

// Without a platform the clock stands at 0, so no time passes for a motion.
uint32_t CLayerManager::MotionClock() { return ctx_.platform ? ctx_.platform->clock().Now() : 0; }

bool CLayerManager::MotionSkipRequested() { return ctx_.keyboard && ctx_.keyboard->IsSkipRequested(); }

plat::Point CLayerManager::MotionPointer() { return ctx_.platform ? ctx_.platform->PointerPos() : plat::Point{}; }

void CLayerManager::MotionDone() {
  if (links_.script) links_.script->EndWait();
}

// ---------------------------------------------------------------------------
// The message window.

void CLayerManager::SlideMessageWindow(bool out) {
  if (holder_) holder_->SlideMessageWindow(out);
}

// The window number is ignored, since the holder is asked for one state; without a holder the
// state is 0.
int32_t CLayerManager::GetMessageWindowState(int32_t) { return holder_ ? holder_->GetMessageWindowState() : 0; }

void CLayerManager::OnLButtonDown(uint32_t flags, plat::Point point) {
  if (holder_) holder_->OnLButtonDown(flags, point);
}

void CLayerManager::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (holder_) holder_->OnLButtonUp(flags, point);
}

void CLayerManager::OnMouseMove(uint32_t flags, plat::Point point) {
  if (holder_) holder_->OnMouseMove(flags, point);
}

void CLayerManager::CloseMessageWindow(int32_t) {
  if (holder_) holder_->CloseMessageWindow();
}

void CLayerManager::ShowMessageText(int32_t, const uint8_t* stream, int32_t length) {
  // `stream` is handed on as it is, with no copy or length check at this level.
  if (holder_) holder_->ShowMessageText(stream, length);
}

void CLayerManager::UpdateMessageWindows() {
  if (holder_) holder_->Update();
}

// Without a holder no window can be waiting, so the answer is false; the sliding test below works
// alike.
bool CLayerManager::IsMessageWindowWaitingForClick() { return holder_ && holder_->IsInClickWait(); }

bool CLayerManager::IsAnyMessageWindowSliding() { return holder_ && holder_->IsSliding(); }

// The rest go to the holder's service as they are.
uint32_t CLayerManager::GetMessageWindowStatus() {
  // The service is fetched afresh on each call and may be null. The queries then answer 0 or
  // false, and the commands do nothing.
  engine::IMessageWindowService* m = Messages();
  return m ? m->GetMessageWindowStatus() : 0;
}

void CLayerManager::SetMessageWindowStatus(uint32_t value) {
  if (engine::IMessageWindowService* m = Messages()) m->SetMessageWindowStatus(value);
}

void CLayerManager::SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) {
  if (engine::IMessageWindowService* m = Messages()) m->SetMessageWindowStyleFlag(window, which, value, recreate);
}

void CLayerManager::SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) {
  if (engine::IMessageWindowService* m = Messages()) m->SetMessageWindowTextColor(window, slot, colour);
}

int32_t CLayerManager::MessageWindowCount() {
  engine::IMessageWindowService* m = Messages();
  return m ? m->MessageWindowCount() : 0;
}

void CLayerManager::CancelAllMessageWindowWaits() {
  if (engine::IMessageWindowService* m = Messages()) m->CancelAllMessageWindowWaits();
}

bool CLayerManager::IsAnyMessageWindowBusy() {
  engine::IMessageWindowService* m = Messages();
  return m && m->IsAnyMessageWindowBusy();
}

bool CLayerManager::IsMessageWindowBusy() {
  engine::IMessageWindowService* m = Messages();
  return m && m->IsMessageWindowBusy();
}

void CLayerManager::MessageWindowsKeyDown(uint32_t key) {
  if (engine::IMessageWindowService* m = Messages()) m->MessageWindowsKeyDown(key);
}

void CLayerManager::MessageWindowsKeyUp(uint32_t key) {
  if (engine::IMessageWindowService* m = Messages()) m->MessageWindowsKeyUp(key);
}

void CLayerManager::SetMessageWindowsPointer(const plat::Point* point) {
  // A null `point` is passed through, so its meaning is left to the service.
  if (engine::IMessageWindowService* m = Messages()) m->SetMessageWindowsPointer(point);
}

bool CLayerManager::HasLogHistory() {
  engine::IMessageWindowService* m = Messages();
  return m && m->HasLogHistory();
}

}  // namespace branch2
