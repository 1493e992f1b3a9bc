/*
 * Keeps a skinned window's position, size and surfaces, and a button window's icons and item
 * records, on behalf of script commands. LoadSkin turns a picture into the background, directly or
 * by tiling, and CreateBuffers then makes the two working surfaces from it; Resize repeats the
 * tiling and buffer steps for a framed window. The holder passes each command to its one window
 * when the popup number is high enough and otherwise ignores it or answers false.
 */
#include "branch2/windows/button_window.h"

#include <algorithm>
#include <cstring>

namespace branch2 {

namespace {

// A surface like `model` (8-bit with its colours, else 32-bit) of the given size.
std::unique_ptr<CAlphaSurface> MakeLike(const CAlphaSurface& model, int32_t width, int32_t height) {
  auto s = std::make_unique<CAlphaSurface>();
  const bool made = model.m_bitsPerPixel == 8 ? s->Create8(width, height, model.Palette())
                                              : s->Create(width, height, 0);
  return made ? std::move(s) : nullptr;
}

// The pixels of `src` at `from` copied to `at` as they are (indices of an
// 8-bit surface too), cut to both surfaces; both have the same depth.
void CopyPixels(CAlphaSurface& dest, const CAlphaSurface& source, plat::Point at, plat::Rect from) {
  const engine::PixelPlane d = dest.ColorPlane(), s = source.ColorPlane();
  const int32_t bpp = dest.m_bitsPerPixel / 8;
  if (!d.Valid() || !s.Valid() || dest.m_bitsPerPixel != source.m_bitsPerPixel) return;
  from.left = std::max(from.left, 0);
  from.top = std::max(from.top, 0);
  const int32_t w = std::min(from.right, s.width) - from.left;
  const int32_t h = std::min(from.bottom, s.height) - from.top;
  // With a destination 50 wide, a 16-wide tile at x = 40 is cut to 10 columns. A rectangle wholly
  // outside the source leaves w or h at 0 or less, so nothing is copied.
  const int32_t cw = std::min(w, d.width - at.x), ch = std::min(h, d.height - at.y);
  if (at.x < 0 || at.y < 0 || cw <= 0 || ch <= 0) return;
  for (int32_t r = 0; r < ch; ++r)
    std::memcpy(d.Row(at.y + r) + static_cast<ptrdiff_t>(at.x) * bpp,
                s.Row(from.top + r) + static_cast<ptrdiff_t>(from.left) * bpp, static_cast<size_t>(cw) * bpp);
}

}  // namespace

CVNQWnd::CVNQWnd(ImageLoader loader) : m_loader(std::move(loader)) {}

CVNQWnd::~CVNQWnd() = default;

std::unique_ptr<CAlphaSurface> CVNQWnd::Load(const char* name) const {
  if (!m_loader || !name) return nullptr;
  std::unique_ptr<CAlphaSurface> s = m_loader(name);
  // A surface of depth 0 counts as missing too, so callers need to test only for null.
  return s && s->m_bitsPerPixel != 0 ? std::move(s) : nullptr;
}

void CVNQWnd::SetLocked(uint8_t flag) {
  m_locked = flag;
  if (!flag && (m_x != m_requestedX || m_y != m_requestedY)) {
    m_x = m_requestedX;
    m_y = m_requestedY;
  }
}

void CVNQWnd::SetPosition(int32_t x, int32_t y) {
  m_requestedX = x;
  m_requestedY = y;
  if (!m_locked) {
    m_x = x;
    m_y = y;
  }
}

void CVNQWnd::MoveTo(int32_t x, int32_t y) {
  // A move while locked leaves the requested position alone, so unlocking takes the window back to
  // it: locked, SetPosition(10, 10), MoveTo(50, 60) and SetLocked(0) end at (10, 10).
  if (m_locked || (x == m_requestedX && y == m_requestedY)) {
    m_x = x;
    m_y = y;
  }
}

void CVNQWnd::ReleaseImages() {
  m_skin.reset();
  m_background.reset();
  m_backBuffer.reset();
  m_behind.reset();
}

bool CVNQWnd::BuildTiledBackground() {
  if (!m_skin) return false;
  // Built apart and stored only when complete, so a failed surface leaves the previous background
  // in place.
  std::unique_ptr<CAlphaSurface> bg = MakeLike(*m_skin, m_width, m_height);
  if (!bg) return false;
  engine::PlaceFrameTiles(m_width, m_height, [&](plat::Point at, plat::Rect src) { CopyPixels(*bg, *m_skin, at, src); });
  m_background = std::move(bg);
  return true;
}

bool CVNQWnd::CreateBuffers() {
  if (!m_background) return false;
  auto back = std::make_unique<CAlphaSurface>();
  auto behind = std::make_unique<CAlphaSurface>();
  if (!back->Create(m_width, m_height, 0) || !behind->Create(m_width, m_height, 0)) return false;
  // The back buffer is 32-bit whatever the background's depth, so the copy goes through Blit;
  // CopyPixels refuses surfaces of unequal depth.
  back->Blit(plat::Point{0, 0}, *m_background, plat::Rect{0, 0, m_width, m_height});
  m_backBuffer = std::move(back);
  m_behind = std::move(behind);
  return true;
}

bool CVNQWnd::Resize(int32_t width, int32_t height) {
  switch (m_kind) {
    case engine::kSkinPlain:
      return true;
    case engine::kSkinFrame: {
      // A request of 100x90 becomes 96x80. The skin stays in memory after loading because the
      // tiles are cut from it again here.
      const plat::Point size = engine::RoundFrameSize(width, height);
      m_width = size.x;
      m_height = size.y;
      return BuildTiledBackground() && CreateBuffers();
    }
    default:
      m_width = width;
      m_height = height;
      return true;
  }
}

bool CVNQWnd::LoadSkin(uint8_t kind, const char* name) {
  if (m_shown) return false;
  // The old images go before the new one is tried, so a failed load ends with none rather than
  // with the previous set.
  ReleaseImages();
  bool ok = false;
  if (kind == engine::kSkinPlain) {
    if ((m_background = Load(name))) {
      m_width = m_background->GetSize().x;
      m_height = m_background->GetSize().y;
      ok = true;
    }
  } else if ((m_skin = Load(name))) {
    const plat::Point skin = m_skin->GetSize();
    // A framed window takes its size from what is already stored, so a Resize before the load
    // decides it; a stored 0x0 is raised to 48x40.
    const plat::Point size = engine::RoundFrameSize(m_width, m_height);
    // The tiles are cut from a 48x40 picture: a smaller one has none to give.
    if (skin.x >= engine::kFrameImageWidth && skin.y >= engine::kFrameImageHeight) {
      m_width = size.x;
      m_height = size.y;
      ok = BuildTiledBackground();
    }
  }
  // Has to follow the branches above: it needs both the background and the final size.
  if (ok) ok = CreateBuffers();
  if (!ok) {
    ReleaseImages();
    m_kind = engine::kSkinNone;
    return false;
  }
  // Set last, because Resize goes by the kind and needs a skin to tile from when it is kSkinFrame.
  m_kind = kind == engine::kSkinPlain ? engine::kSkinPlain : engine::kSkinFrame;
  return true;
}

CButtonWnd::CButtonWnd(ImageLoader loader) : CVNQWnd(std::move(loader)) {}

CButtonWnd::~CButtonWnd() = default;

bool CButtonWnd::LoadIcons(const char* name, uint8_t cell_size) {
  // A failed load drops the earlier icons too, so the cell size is cleared along with them.
  m_icons = Load(name);
  m_cellSize = m_icons ? cell_size : 0;
  return m_icons != nullptr;
}

void CButtonWnd::SetItem(int32_t k, int32_t row, int32_t x, int32_t y) {
  if (k < 0 || k >= kItems) return;
  engine::CItemRecord& item = m_items[static_cast<size_t>(k)];
  item.used = 1;
  // Only the low byte of the row is kept: 256 would be stored as 0.
  item.icon_row = static_cast<uint8_t>(row);
  item.x = x;
  item.y = y;
}

void CButtonWindowHolder::SetDraggable(int32_t popup, bool draggable) {
  // Draggable maps onto the lock flag: while it is set, SetPosition only records a request and
  // MoveTo does the moving.
  if (CButtonWnd* w = Window(popup)) w->SetLocked(draggable ? 1 : 0);
}

void CButtonWindowHolder::SetPosition(int32_t popup, int32_t x, int32_t y) {
  if (CButtonWnd* w = Window(popup)) w->SetPosition(x, y);
}

void CButtonWindowHolder::MoveTo(int32_t popup, int32_t x, int32_t y) {
  if (CButtonWnd* w = Window(popup)) w->MoveTo(x, y);
}

void CButtonWindowHolder::Resize(int32_t popup, int32_t width, int32_t height) {
  if (CButtonWnd* w = Window(popup)) w->Resize(width, height);
}

bool CButtonWindowHolder::LoadSkin(int32_t popup, uint8_t framed, const char* name) {
  CButtonWnd* w = Window(popup);
  // `framed` goes on as the skin kind: 0 is a plain picture, any other value a framed skin.
  return w && w->LoadSkin(framed, name);
}

bool CButtonWindowHolder::SetItemImage(int32_t popup, const char* name, uint8_t cell_size) {
  CButtonWnd* w = Window(popup);
  return w && w->LoadIcons(name, cell_size);
}

void CButtonWindowHolder::SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) {
  if (CButtonWnd* w = Window(popup)) w->SetItem(item, row, x, y);
}

}  // namespace branch2
