#include "windows/panel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"
#include "windows/panel_text.h"

namespace engine {

namespace {

constexpr const char* kImageLoadFailed = "%s の読み込みに失敗しました。";
constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kTestLoadFailed = "効果音テスト用ファイルの読み込みに失敗しました。";

constexpr int32_t kPanelSoundChannel = 35;

WindowServices& Services() { return Ctx().windows; }

// The class library's own message box: the program's title, an OK button
// and the exclamation mark.
void ShowLibraryBox(const char* utf8) {
  EngineContext& c = Ctx();
  c.platform->ShowMessageBox(Sjis(utf8), c.app.m_titleText, plat::kBoxOk | plat::kBoxIconExclamation);
}

// The panel sound when it can play: without a sound manager every playing
// helper answers false at once, with no box.
IPanelSound* PlayingSound() {
  IPanelSound* sound = Services().sound;
  return sound && sound->HasSoundManager() ? sound : nullptr;
}

uint8_t VolumeOr(int32_t volume, uint8_t fallback) {
  if (volume < 0) return fallback;
  return static_cast<uint8_t>(std::min(volume, 255));
}

// Steps 1, 2 and 5 of every sound helper around a lookup and load into
// `channel`.
bool PlaySystemSound(SoundArchive archive, std::string_view name, bool respect_mute, int32_t volume,
                     int32_t channel, uint8_t default_volume, const char* failure) {
  IPanelSound* sound = PlayingSound();
  if (!sound || name.empty()) return false;
  if (respect_mute && sound->IsEffectMuted()) return true;
  int32_t r = sound->LoadSoundFile(archive, name, channel);
  if (r < 0) return false;
  if (r == 1) {
    sound->SetChannelVolume(channel, VolumeOr(volume, default_volume));
    sound->PlayChannel(channel);
  } else {
    ShowLibraryBox(failure);
  }
  return r == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records.

void SetPartRecord(CPanelPart* r, int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width,
                   int32_t height, int32_t dest_x, int32_t dest_y) {
  if (!r) return;
  *r = CPanelPart{mode, dest_x, dest_y, src_x, src_y, width, height, src_slot};
}

void SetPartRecordFromPoints(CPanelPart* r, int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y,
                             const plat::Point* size, const plat::Point* dest) {
  if (!r || !size || !dest) return;
  SetPartRecord(r, mode, src_slot, src_x, src_y, size->x, size->y, dest->x, dest->y);
}

void SetButtonStateParts(CPanelButtonRecord* record, int32_t base_slot, int32_t overlay_slot, int32_t part0,
                         int32_t part1, int32_t part2, int32_t part3) {
  if (!record) return;
  const int32_t parts[4] = {part0, part1, part2, part3};
  for (size_t s = 0; s < 4; ++s)
    if (parts[s] != -1) record->states[s] = CPanelButtonState{base_slot, overlay_slot, parts[s], 1};
}

// ---------------------------------------------------------------------------
// Construction and strings.

CPanel::CPanel() = default;

CPanel::~CPanel() {
  for (auto& s : m_strings) s.reset();
  CPanel::ReleaseSurfaces();
}

void CPanel::SetStringSlot(int32_t i, const char* text) {
  if (i < 0 || i >= kPanelSlots || !text) return;
  m_strings[static_cast<size_t>(i)].reset();
  size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1]();
  if (!copy) return;
  std::memcpy(copy, text, n);
  m_strings[static_cast<size_t>(i)].reset(copy);
}

const char* CPanel::StringSlot(int32_t i) const {
  if (i < 0 || i >= kPanelSlots) return nullptr;
  return m_strings[static_cast<size_t>(i)].get();
}

// ---------------------------------------------------------------------------
// Surface slots.

CPanel::Slot* CPanel::SlotAt(int32_t i) {
  return i >= 0 && i < kPanelSlots ? &m_slots[static_cast<size_t>(i)] : nullptr;
}

void CPanel::DropSlot(Slot& s) {
  s.owned.reset();
  s.external = nullptr;
  s.kind = kSlotImage;
}

void CPanel::UnbindSlot(int32_t i) {
  if (Slot* s = SlotAt(i)) DropSlot(*s);
}

CSurface* CPanel::SlotSurface(int32_t i) const {
  if (i < 0 || i >= kPanelSlots) return nullptr;
  const Slot& s = m_slots[static_cast<size_t>(i)];
  if (s.owned) return s.owned.get();
  if (s.kind == kSlotExternal) return s.external;
  const WindowServices& w = Services();
  switch (s.kind) {
    case kSlotBackBuffer: return w.screens ? w.screens->BackBuffer() : nullptr;
    case kSlotThumbnails: return w.screens ? w.screens->ThumbnailStrip() : nullptr;
    case kSlotMessageWindow0: return w.layers ? w.layers->GetMessageWindowFrameImage(0) : nullptr;
    default:
      if (s.kind >= kSlotLayer0 && s.kind < kSlotLayer0 + 8) return w.layers ? w.layers->Layer(s.kind - kSlotLayer0) : nullptr;
      return nullptr;
  }
}

int32_t CPanel::SlotKind(int32_t i) const {
  return i >= 0 && i < kPanelSlots ? m_slots[static_cast<size_t>(i)].kind : kSlotImage;
}

bool CPanel::IsScreenSlot(int32_t i) const {
  int32_t k = SlotKind(i);
  return SlotSurface(i) && (k == kSlotBackBuffer || k == kSlotMessageWindow0);
}

bool CPanel::BindSurface(int32_t i, int32_t kind) {
  Slot* s = SlotAt(i);
  if (!s) return false;
  DropSlot(*s);
  if (kind == kSlotCapture) {
    IPanelLayers* layers = Services().layers;
    if (layers) s->owned = layers->CaptureScreen();
    if (s->owned) s->kind = kSlotCapture;
    return s->owned != nullptr;
  }
  if (kind < kSlotBackBuffer || kind >= kSlotLayer0 + 8) return false;
  s->kind = kind;
  if (SlotSurface(i)) return true;
  s->kind = kSlotImage;
  return false;
}

bool CPanel::BindExternalSurface(int32_t i, CSurface* surface) {
  Slot* s = SlotAt(i);
  if (!s || !surface) return false;
  DropSlot(*s);
  s->external = surface;
  s->kind = kSlotExternal;
  return true;
}

bool CPanel::LoadSurfaceImage(int32_t i, std::string_view name) {
  Slot* s = SlotAt(i);
  if (!s) return false;
  DropSlot(*s);
  IPanelHost* host = Services().host;
  IImageArchive* images = host ? host->Images() : nullptr;
  if (images) s->owned = images->LoadImage(name, true);
  if (s->owned) return true;
  if (IHostWindow* h = Ctx().host) {
    std::string text = Sjis(kImageLoadFailed);
    text.replace(text.find("%s"), 2, name);
    h->ShowMessage(text, plat::kBoxOk);
  }
  return false;
}

bool CPanel::CreateSlotSurface(int32_t i, int32_t width, int32_t height) {
  Slot* s = SlotAt(i);
  if (!s || width <= 0 || height <= 0) return false;
  DropSlot(*s);
  auto surface = std::make_unique<CSurface>();
  if (!surface->Create(width, height, 1) || !surface->AllocAlphaPlane(width, height, true)) return false;
  surface->Fill(0, 0, 0);
  s->owned = std::move(surface);
  return true;
}

bool CPanel::LoadHitMask(std::string_view name) {
  m_hitMask.reset();
  IPanelHost* host = Services().host;
  IImageArchive* images = host ? host->Images() : nullptr;
  if (!images) return false;
  // A missing mask is no error the player hears of: the entry is looked for quietly first.
  if (!images->OpenFile(name, true)) return false;
  images->CloseFile();
  std::unique_ptr<CSurface> image = images->LoadIndexedImage(name);
  if (!image || image->m_bitsPerPixel != 8) return false;
  std::unique_ptr<uint8_t[]> mask(new (std::nothrow) uint8_t[kHitMaskWidth * kHitMaskHeight]());
  if (!mask) return false;
  PixelPlane plane = image->ColorPlane();
  const int32_t cols = std::min(plane.width, kHitMaskWidth);
  const int32_t rows = std::min(plane.height, kHitMaskHeight);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(&mask[static_cast<size_t>(y) * kHitMaskWidth], plane.Row(y), static_cast<size_t>(cols));
  m_hitMask = std::move(mask);
  return true;
}

// ---------------------------------------------------------------------------
// Drawing.

bool CPanel::Blit(int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                  int32_t dest_slot, int32_t dest_x, int32_t dest_y) {
  CSurface* src = SlotSurface(src_slot);
  CSurface* dest = SlotSurface(dest_slot);
  if (!src || !dest) return false;
  const plat::Rect area{src_x, src_y, src_x + width, src_y + height};
  const plat::Point at{dest_x, dest_y};
  if (mode == 0) {
    dest->BlitWithAlpha(at, *src, area);
  } else if (mode == 1) {
    if (src->m_alphaPlane)
      dest->DrawTransparent(at, *src, area);
    else
      dest->Blit(at, *src, area);
  } else {
    return false;
  }
  if (IsScreenSlot(dest_slot)) AddDirtyRect(dest_x, dest_y, dest_x + width, dest_y + height);
  return true;
}

bool CPanel::DrawPart(int32_t dest_slot, const CPanelPart* p) {
  if (!p) return false;
  return Blit(p->mode, p->src_slot, p->src_x, p->src_y, p->width, p->height, dest_slot, p->dest_x, p->dest_y);
}

bool CPanel::DrawPartAt(const CPanelPart* p, int32_t dest_slot, int32_t x, int32_t y) {
  if (!p) return false;
  return Blit(p->mode, p->src_slot, p->src_x, p->src_y, p->width, p->height, dest_slot, x, y);
}

bool CPanel::DrawRegion(int32_t mode, int32_t src_slot, const plat::Point* src, const plat::Point* size,
                        int32_t dest_slot, int32_t x, int32_t y) {
  if (!src || !size) return false;
  return Blit(mode, src_slot, src->x, src->y, size->x, size->y, dest_slot, x, y);
}

bool CPanel::GetImagePart(CPanelPart* out, int32_t slot, int32_t n) const {
  return GetImagePartWithMode(out, slot, n, 0);
}

bool CPanel::GetImagePartWithMode(CPanelPart* out, int32_t slot, int32_t n, int32_t mode) const {
  if (!out || slot < 1 || slot >= kPanelSlots || n < 0 || n > kMaxImageParts) return false;
  const CSurface* s = SlotSurface(slot);
  if (!s) return false;
  const ImagePart& p = s->m_parts[static_cast<size_t>(n)];
  SetPartRecord(out, mode, slot, p.src_x, p.src_y, p.width, p.height, p.dest_x, p.dest_y);
  return true;
}

int32_t CPanel::GetImagePartCount(int32_t slot) const {
  if (slot < 1 || slot >= kPanelSlots) return 0;
  const CSurface* s = SlotSurface(slot);
  return s ? s->m_lastPartIndex : 0;
}

bool CPanel::DrawImagePart(int32_t dest_slot, int32_t mode, int32_t src_slot, int32_t n) {
  CPanelPart part;
  return GetImagePartWithMode(&part, src_slot, n, mode) && DrawPart(dest_slot, &part);
}

bool CPanel::ScalePart(int32_t src_slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dest_slot, int32_t dx,
                       int32_t dy, int32_t dw, int32_t dh) {
  CSurface* src = SlotSurface(src_slot);
  CSurface* dest = SlotSurface(dest_slot);
  // It only shrinks: an enlargement would write past the work surface.
  if (!src || !dest || w <= 0 || h <= 0 || dw <= 0 || dh <= 0 || dw > w || dh > h) return false;
  CSurface work, scaled;
  if (!work.Create(w, h, 0) || !scaled.Create(w, h, 0)) return false;
  work.Blit(plat::Point{0, 0}, *src, plat::Rect{x, y, x + w, y + h});
  // The stretch reads the unscaled picture whole, so it goes into a second surface.
  scaled.StretchBlitMasked(work, plat::Rect{0, 0, w, h}, plat::Rect{0, 0, dw, dh});
  dest->Blit(plat::Point{dx, dy}, scaled, plat::Rect{0, 0, dw, dh});
  return true;
}

bool CPanel::DrawTextPlain(int32_t slot, int32_t x, int32_t y, const char* text, bool antialias, int32_t height) {
  CSurface* s = SlotSurface(slot);
  IPanelLayers* layers = Services().layers;
  plat::Rect r;
  if (!s || !layers || !layers->DrawPanelText(s, x, y, text, antialias, &r, height)) return false;
  WidenDirty(r);
  return true;
}

bool CPanel::DrawTextInSlot(int32_t slot, int32_t x, int32_t y, const char* text, bool antialias, int32_t height,
                            uint32_t rgb, bool bold) {
  CSurface* s = SlotSurface(slot);
  IPanelLayers* layers = Services().layers;
  plat::Rect r;
  if (!s || !layers || !layers->DrawPanelTextColored(s, x, y, text, antialias, &r, height, rgb, bold ? 1 : 0))
    return false;
  WidenDirty(r);
  return true;
}

int32_t CPanel::MeasureText(int32_t slot, const char* text, int32_t height, int32_t spacing, bool bold) const {
  CSurface* s = SlotSurface(slot);
  IPanelLayers* layers = Services().layers;
  return s && layers ? layers->MeasurePanelText(s, text, height, spacing, bold ? 1 : 0) : 0;
}

bool CPanel::DrawLogLine(int32_t page, int32_t x, int32_t y, int32_t slot, int32_t size, uint32_t color,
                         uint32_t shadow_color, int32_t bold, int32_t spacing) {
  CSurface* s = SlotSurface(slot);
  IPanelLayers* layers = Services().layers;
  if (!s || !layers) return false;
  plat::Rect bounds;
  if (!layers->DrawLogMessage(page, x, y, s, &bounds, size, color, shadow_color, bold, spacing)) return false;
  if (IsScreenSlot(slot)) AddDirtyRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  return true;
}

bool CPanel::FadeBlit(int32_t src_slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                      uint32_t duration, int32_t effect) {
  CSurface* src = SlotSurface(src_slot);
  if (!src) return false;
  const WindowServices& sv = Services();
  // A header value outside 0..100 is taken at its nearest end.
  const int32_t speed = std::clamp(sv.game ? sv.game->EffectSpeed() : 0, 0, 100);
  const uint32_t ms = static_cast<uint32_t>(uint64_t{duration} * static_cast<uint32_t>(100 - speed) / 100);
  if (ms == 0 || !sv.layers) {
    bool ok = Blit(0, src_slot, x, y, w, h, 0, dx, dy);
    Invalidate();
    return ok;
  }
  sv.layers->CrossFadeToBackBuffer(*src, plat::Rect{x, y, x + w, y + h}, plat::Point{dx, dy}, ms, effect);
  return true;
}

bool CPanel::ComposeButtonStates(int32_t work_slot, CPanelButtonRecord* record) {
  if (!record) return false;
  int32_t x = 0, row_height = 0;
  const int32_t y = m_nextFreeRow;
  for (size_t n = 0; n < 4; ++n) {
    const CPanelButtonState& st = record->states[n];
    if (!st.valid) continue;
    CPanelPart part;
    if (!GetImagePart(&part, st.overlay_slot, st.part)) return false;
    // The state image starts as the background under the button.
    if (st.base_slot != -1 &&
        !Blit(0, st.base_slot, part.dest_x, part.dest_y, part.width, part.height, work_slot, x, y))
      return false;
    if (st.overlay_slot != -1 &&
        !Blit(1, st.overlay_slot, part.src_x, part.src_y, part.width, part.height, work_slot, x, y))
      return false;
    SetPartRecord(&record->parts[n], 0, work_slot, x, y, part.width, part.height, part.dest_x, part.dest_y);
    x += part.width;
    row_height = std::max(row_height, part.height);
  }
  m_composedWidth = std::max(m_composedWidth, x);
  m_nextFreeRow += row_height;
  return true;
}

void CPanel::WidenDirty(const plat::Rect& r) {
  m_dirty.left = std::min(m_dirty.left, r.left);
  m_dirty.top = std::min(m_dirty.top, r.top);
  m_dirty.right = std::max(m_dirty.right, r.right);
  m_dirty.bottom = std::max(m_dirty.bottom, r.bottom);
}

void CPanel::AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  WidenDirty(plat::Rect{left, top, right, bottom});
  m_isDirty = 1;
}

void CPanel::ResetDirty() {
  m_dirty = plat::Rect{kHitMaskWidth, kHitMaskHeight, 0, 0};
  m_isDirty = 0;
}

void CPanel::RepaintOnHost(const plat::Rect& area) {
  if (IHostWindow* h = Ctx().host) h->RepaintRect(area.Intersect(plat::kScreenRect));
}

bool CPanel::Invalidate() {
  if (!m_isDirty) return false;
  RepaintOnHost(m_dirty);
  ResetDirty();
  return true;
}

bool CPanel::DrawSurfaceAt(const plat::Point* point, const CSurface* surface, const plat::Rect* rect, int32_t mode,
                           bool invalidate) {
  IPanelScreens* screens = Services().screens;
  CSurface* back = screens ? screens->BackBuffer() : nullptr;
  if (!point || !surface || !rect || !back) return false;
  if (mode == 0)
    back->BlitWithAlpha(*point, *surface, *rect);
  else
    back->DrawTransparent(*point, *surface, *rect);
  AddDirtyRect(point->x, point->y, point->x + rect->Width(), point->y + rect->Height());
  if (invalidate) Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Motions.

bool CPanel::StartMotion(int32_t i, int32_t src_slot, const plat::Rect& src, plat::Point from, plat::Point to,
                         uint32_t duration, uint32_t start_time) {
  IPanelScreens* screens = Services().screens;
  CSurface* back = screens ? screens->BackBuffer() : nullptr;
  if (i < 0 || i >= kPanelMotions || !back || !SlotSurface(src_slot) || src.Empty()) return false;
  CPanelMotion& m = m_motions[static_cast<size_t>(i)];
  StopMotion(i);
  m.src_slot = src_slot;
  m.src = src;
  m.width = src.Width();
  m.height = src.Height();
  m.start_x = from.x;
  m.start_y = from.y;
  m.end_x = to.x;
  m.end_y = to.y;
  m.dist_x = to.x - from.x;
  m.dist_y = to.y - from.y;
  m.cur_x = from.x;
  m.cur_y = from.y;
  m.duration = duration;
  m.start_time = start_time;
  // The background of the whole path, so that putting it back leaves no
  // trace of any position the picture took.
  m.background_at = plat::Point{std::min(from.x, to.x), std::min(from.y, to.y)};
  auto bg = std::make_unique<CSurface>();
  const int32_t w = m.width + std::abs(m.dist_x), h = m.height + std::abs(m.dist_y);
  if (!bg->Create(w, h, 0)) return false;
  bg->Blit(plat::Point{0, 0}, *back,
           plat::Rect{m.background_at.x, m.background_at.y, m.background_at.x + w, m.background_at.y + h});
  m.background = std::move(bg);
  m.running = 1;
  m_motionsRunning = 1;
  return true;
}

void CPanel::StopMotion(int32_t i) {
  if (i < 0 || i >= kPanelMotions) return;
  CPanelMotion& m = m_motions[static_cast<size_t>(i)];
  m.background.reset();
  m.running = 0;
}

void CPanel::StepMotions() {
  for (CPanelMotion& m : m_motions) {
    if (!m.background) continue;
    plat::Point p = m.background_at;
    plat::Rect all{0, 0, m.background->m_width, m.background->m_height};
    DrawSurfaceAt(&p, m.background.get(), &all, 0, false);
  }
  bool moving = false;
  for (CPanelMotion& m : m_motions) {
    if (!m.running) continue;
    const int32_t elapsed = plat::TimeDiff(m_frameTime, m.start_time);
    plat::Point at{m.end_x, m.end_y};
    if (elapsed < 0) {
      at = plat::Point{m.start_x, m.start_y};
      moving = true;
    } else if (static_cast<uint32_t>(elapsed) < m.duration) {
      auto along = [&](int32_t start, int32_t dist) {
        int64_t d = int64_t{std::abs(dist)} * elapsed / m.duration;
        return static_cast<int32_t>(dist < 0 ? start - d : start + d);
      };
      at = plat::Point{along(m.start_x, m.dist_x), along(m.start_y, m.dist_y)};
      m.cur_x = at.x;
      m.cur_y = at.y;
      moving = true;
    }
    if (const CSurface* src = SlotSurface(m.src_slot)) DrawSurfaceAt(&at, src, &m.src, 1, false);
  }
  if (moving) {
    Invalidate();
    return;
  }
  for (int32_t i = 0; i < kPanelMotions; ++i)
    if (m_motions[static_cast<size_t>(i)].running) StopMotion(i);
  Invalidate();
  m_motionsRunning = 0;
}

// ---------------------------------------------------------------------------
// Lifecycle.

void CPanel::ReleaseSurfaces() {
  m_hoverItem = m_focusItem = m_keyItem = m_lastClicked = kNoItem;
  m_open = 0;
  m_state = kClosed;
  m_navLinks.fill(CPanelNavLinks{});
  m_hitMask.reset();
  m_held.fill(0);
  for (Slot& s : m_slots) DropSlot(s);
  for (CPanelMotion& m : m_motions) {
    m.background.reset();
    m.running = 0;
  }
  m_motionsRunning = 0;
  StopPanelSound(5);
  StopPanelSound(4);
  m_composedWidth = m_nextFreeRow = 0;
  for (std::string& n : m_soundNames) n.clear();
}

bool CPanel::Open() {
  ReleaseSurfaces();
  const WindowServices& sv = Services();
  m_savedInputActive = sv.host && sv.host->GetInputActive() ? 1 : 0;
  CCursorSet* cursors = sv.host ? sv.host->Cursors() : nullptr;
  m_savedCursor = cursors ? cursors->GetCurrentSlot() - CCursorSet::kSystemSlots : 0;
  m_state = kOpening;
  m_open = 1;
  return true;
}

bool CPanel::OnFrame(uint32_t time, const plat::Point* point) {
  m_frameTime = time;
  if (point && (point->x != m_lastPointer.x || point->y != m_lastPointer.y)) {
    OnMouseMove(0, point);
    m_lastPointer = *point;
  }
  if (IPanelHost* host = Services().host) {
    for (int32_t b = 0; b < 3; ++b) m_held[static_cast<size_t>(b)] = host->IsButtonHeld(b) ? 1 : 0;
  }
  if (m_motionsRunning) {
    StepMotions();
    return true;
  }
  switch (m_state) {
    case kOpening: OnStateOpening(); return true;
    case kActive: OnStateActive(); return true;
    case kResuming: OnStateResuming(); return true;
    case kClosing: OnStateClosing(); return true;
    default: return false;
  }
}

void CPanel::OnStateOpening() {
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_held.fill(0);
}

void CPanel::OnStateClosing() {
  ReleaseSurfaces();
  if (CKeyboardState* kb = Ctx().keyboard) {
    kb->m_down = CKeyboardState::Bits{};
    kb->m_up = CKeyboardState::Bits{};
  }
}

// ---------------------------------------------------------------------------
// Pointer and items.

void CPanel::ResetPointer(const plat::Point* point) {
  m_lastPointer = plat::Point{-1, -1};
  m_held.fill(0);
  if (point) OnMouseMove(0, point);
}

void CPanel::RefreshPointer() {
  plat::Point p = Ctx().platform->PointerPos();
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  ResetPointer(&p);
}

bool CPanel::SetHitRect(int32_t i, const plat::Rect& rect, int32_t value) {
  if (i < 0 || i >= kPanelHitRects) return false;
  m_hitRects[static_cast<size_t>(i)] = CPanelHitRect{rect, 1, value};
  return true;
}

int32_t CPanel::HitTest(const plat::Point* point) {
  if (!point) return FilterItem(kNoItem);
  const int32_t x = point->x, y = point->y;
  if (m_hitMask && x >= 0 && x < kHitMaskWidth && y >= 0 && y < kHitMaskHeight) {
    int32_t item = m_hitMask[static_cast<size_t>(y) * kHitMaskWidth + x];
    if (item != kNoItem) return FilterItem(item);
  }
  int32_t item = kNoItem;
  for (int32_t i = 0; i < kPanelHitRects; ++i) {
    const CPanelHitRect& h = m_hitRects[static_cast<size_t>(i)];
    if (h.enabled && h.rect.left < x && x < h.rect.right && h.rect.top < y && y < h.rect.bottom) item = i;
  }
  return FilterItem(item);
}

bool CPanel::SetNavLinks(int32_t i, uint8_t up, uint8_t down, uint8_t left, uint8_t right, uint8_t up2,
                         uint8_t down2, uint8_t left2, uint8_t right2) {
  if (i < 0 || i >= kPanelNavRecords) return false;
  CPanelNavLinks& n = m_navLinks[static_cast<size_t>(i)];
  n.first = {up, down, left, right};
  n.second = {up2, down2, left2, right2};
  n.valid = 1;
  return true;
}

int32_t CPanel::NavLink(int32_t item, uint32_t key, bool second) const {
  int dir;
  switch (key) {
    case plat::kVkUp: dir = CPanelNavLinks::kUp; break;
    case plat::kVkDown: dir = CPanelNavLinks::kDown; break;
    case plat::kVkLeft: dir = CPanelNavLinks::kLeft; break;
    case plat::kVkRight: dir = CPanelNavLinks::kRight; break;
    default: return item;
  }
  // Items 64 and above (and "no item") have no record, so no link.
  if (item < 0 || item >= kPanelNavRecords) return kNoItem;
  const CPanelNavLinks& n = m_navLinks[static_cast<size_t>(item)];
  return (second ? n.second : n.first)[static_cast<size_t>(dir)];
}

void CPanel::MoveFocus(uint32_t key) {
  if (m_focusItem != kNoItem) DrawItemNormal(m_focusItem, 0);
  if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_focusItem = m_hoverItem;
    m_hoverItem = kNoItem;
  }
  const int32_t start = m_focusItem;
  int32_t target = start == kNoItem ? m_defaultFocus : NavLink(start, key, false);
  for (int32_t tries = 1; FilterItem(target) == kNoItem;) {
    target = NavLink(target, key, true);
    if (target == m_focusItem) break;
    if (++tries >= kPanelNavRecords) break;
  }
  const int32_t final_item = FilterItem(target);
  DrawItemHighlight(final_item, final_item != start ? 1 : 0);
  Invalidate();
  m_focusItem = final_item;
  m_hoverItem = kNoItem;
}

void CPanel::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = HitTest(point);
  bool changed = false;
  if (m_focusItem != kNoItem) {
    DrawItemNormal(m_focusItem, 0);
    m_focusItem = kNoItem;
    changed = true;
  }
  if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    changed = true;
  }
  if (item != kNoItem) {
    // An item acts on the button going down, not on its release.
    DrawItemPressed(item, 1);
    Invalidate();
    m_lastClicked = m_hoverItem = m_focusItem = item;
    OnItemClick(item);
    CPanel::Invalidate();
  } else if (changed) {
    CPanel::Invalidate();
  }
}

void CPanel::OnLButtonUp(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = HitTest(point);
  if (item != kNoItem) {
    if (m_hoverItem != kNoItem) DrawItemNormal(m_hoverItem, 0);
    DrawItemHighlight(item, 0);
    m_hoverItem = item;
    Invalidate();
  } else if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    Invalidate();
  }
}

void CPanel::DropHoverAndFocus() {
  if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
  }
  if (m_focusItem != kNoItem) {
    DrawItemNormal(m_focusItem, 0);
    m_focusItem = kNoItem;
  }
}

void CPanel::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  DropHoverAndFocus();
  Invalidate();
}

void CPanel::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight)) return;
  const int32_t item = HitTest(point);
  if (!point || (point->x == m_lastPointer.x && point->y == m_lastPointer.y)) return;
  bool changed = false;
  if (m_focusItem != kNoItem) {
    if (m_focusItem != m_hoverItem) {
      DrawItemNormal(m_focusItem, 0);
    } else if (item != m_focusItem) {
      DrawItemNormal(m_focusItem, 0);
      m_hoverItem = kNoItem;
    }
    m_focusItem = kNoItem;
    changed = true;
  }
  if (item != kNoItem) {
    if (item != m_hoverItem) {
      if (m_hoverItem != kNoItem) DrawItemNormal(m_hoverItem, 0);
      DrawItemHighlight(item, 1);
      changed = true;
    }
    m_hoverItem = item;
  } else if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
    Invalidate();
    return;
  }
  if (changed) Invalidate();
}

// ---------------------------------------------------------------------------
// Keys.

void CPanel::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldRight)) return;
  switch (key) {
    case plat::kVkTab: OnTabKeyDown(key, repeat, flags); break;
    case plat::kVkReturn:
      // While a key is held, Enter does nothing until it is released.
      if (!IsHeld(kHeldKey)) OnEnterKeyDown(key, repeat, flags);
      break;
    case plat::kVkControl: OnCtrlKeyDown(key, repeat, flags); break;
    case plat::kVkEscape: OnEscKeyDown(key, repeat, flags); break;
    case plat::kVkPrior: OnPageUpKeyDown(key, repeat, flags); break;
    case plat::kVkNext: OnPageDownKeyDown(key, repeat, flags); break;
    case plat::kVkEnd: OnEndKeyDown(key, repeat, flags); break;
    case plat::kVkHome: OnHomeKeyDown(key, repeat, flags); break;
    case plat::kVkLeft: OnLeftKeyDown(key, repeat, flags); break;
    case plat::kVkUp: OnUpKeyDown(key, repeat, flags); break;
    case plat::kVkRight: OnRightKeyDown(key, repeat, flags); break;
    case plat::kVkDown: OnDownKeyDown(key, repeat, flags); break;
    default: break;
  }
  m_held[kHeldKey] = 1;
}

void CPanel::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!AcceptsInput()) return;
  switch (key) {
    case plat::kVkTab: OnTabKeyUp(key, repeat, flags); break;
    case plat::kVkReturn: OnEnterKeyUp(key, repeat, flags); break;
    case plat::kVkControl: OnCtrlKeyUp(key, repeat, flags); break;
    case plat::kVkEscape: OnEscKeyUp(key, repeat, flags); break;
    case plat::kVkPrior: OnPageUpKeyUp(key, repeat, flags); break;
    case plat::kVkNext: OnPageDownKeyUp(key, repeat, flags); break;
    case plat::kVkEnd: OnEndKeyUp(key, repeat, flags); break;
    case plat::kVkHome: OnHomeKeyUp(key, repeat, flags); break;
    case plat::kVkLeft: OnLeftKeyUp(key, repeat, flags); break;
    case plat::kVkUp: OnUpKeyUp(key, repeat, flags); break;
    case plat::kVkRight: OnRightKeyUp(key, repeat, flags); break;
    case plat::kVkDown: OnDownKeyUp(key, repeat, flags); break;
    case plat::kVkF1 + 3: OnF4KeyUp(key, repeat, flags); break;
    default: break;
  }
  m_held[kHeldKey] = 0;
}

void CPanel::OnUpKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_keyItem == kNoItem) MoveFocus(key);
}
void CPanel::OnDownKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_keyItem == kNoItem) MoveFocus(key);
}
void CPanel::OnLeftKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_keyItem == kNoItem) MoveFocus(key);
}
void CPanel::OnRightKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_keyItem == kNoItem) MoveFocus(key);
}

void CPanel::OnEnterKeyDown(uint32_t, uint32_t, uint32_t) {
  m_keyItem = FilterItem(m_focusItem != kNoItem ? m_focusItem : m_hoverItem);
  if (m_keyItem == kNoItem) return;
  DrawItemPressed(m_keyItem, 1);
  OnItemClick(m_keyItem);
  m_lastClicked = m_keyItem;
  Invalidate();
}

void CPanel::OnEnterKeyUp(uint32_t, uint32_t, uint32_t) {
  if (m_keyItem == kNoItem) return;
  if (m_state == kActive) {
    if (FilterItem(m_keyItem) != kNoItem)
      DrawItemHighlight(m_keyItem, 0);
    else
      DrawItemNormal(m_keyItem, 0);
    Invalidate();
    m_focusItem = m_keyItem;
    m_keyItem = kNoItem;
  } else {
    m_keyItem = kNoItem;
    m_focusItem = kNoItem;
  }
}

void CPanel::OnEscKeyDown(uint32_t, uint32_t, uint32_t) {
  DropHoverAndFocus();
  DrawItemPressed(m_keyItem, 1);
  OnItemClick(m_keyItem);
  m_lastClicked = m_keyItem;
  CPanel::Invalidate();
  m_held[kHeldKey] = 1;
}

void CPanel::OnEscKeyUp(uint32_t, uint32_t, uint32_t) {
  m_keyItem = kNoItem;
  CPanel::Invalidate();
  m_held[kHeldKey] = 0;
}

// ---------------------------------------------------------------------------
// Sounds.

bool CPanel::PlayPanelSound(int32_t i, std::string_view name, bool respect_mute, int32_t volume) {
  IPanelSound* sound = PlayingSound();
  if (i < 0 || i > 5 || !sound || name.empty()) return false;
  if (respect_mute && sound->IsEffectMuted()) return true;
  const int32_t channel = kPanelSoundChannel + i;
  std::string& remembered = m_soundNames[static_cast<size_t>(i)];
  const uint8_t v = VolumeOr(volume, Settings().m_effectVolume);
  if (!remembered.empty() && remembered == name) {
    // The same sound is still loaded: only its volume and a restart.
    sound->SetChannelVolume(channel, v);
    sound->PlayChannel(channel);
    return false;
  }
  int32_t r = sound->LoadSoundFile(SoundArchive::kEffect, name, channel);
  if (r < 0) return false;
  if (r == 1) {
    // Remembered only once it is loaded: a name that failed never stands
    // for whatever the channel held before.
    remembered.assign(name.substr(0, 259));
    sound->SetChannelVolume(channel, v);
    sound->PlayChannel(channel);
  } else {
    remembered.clear();
    ShowLibraryBox(kEffectLoadFailed);
  }
  return r == 1;
}

bool PlayEffectSound(std::string_view name, bool respect_mute, int32_t volume) {
  return PlaySystemSound(SoundArchive::kEffect, name, respect_mute, volume, kPanelSoundChannel,
                         Settings().m_effectVolume, kEffectLoadFailed);
}

bool PlayVoiceFile(std::string_view name, bool respect_mute, int32_t volume) {
  return PlaySystemSound(SoundArchive::kVoice, name, respect_mute, volume, 40, Settings().m_voiceVolume,
                         kTestLoadFailed);
}

bool PlayEffectTestSound(std::string_view name, bool respect_mute, int32_t volume) {
  return PlaySystemSound(SoundArchive::kEffect, name, respect_mute, volume, 39, Settings().m_effectVolume,
                         kTestLoadFailed);
}

bool PlayVoiceTestSound(std::string_view prefix, bool respect_mute, int32_t volume) {
  IPanelSound* sound = PlayingSound();
  if (!sound || prefix.empty()) return false;
  if (respect_mute && sound->IsEffectMuted()) return true;
  const int32_t count = App().m_voiceTestCount;
  std::string chosen;
  if (count >= 1) {
    const uint32_t now = Ctx().platform->clock().Now();
    const int32_t first = static_cast<int32_t>((now + 1u) % static_cast<uint32_t>(count));
    for (int32_t k = 0; k < count && chosen.empty(); ++k) {
      std::string name = std::string(prefix) + std::to_string((first + k) % count + 1);
      if (sound->SoundFileExists(SoundArchive::kVoice, name)) chosen = name;
    }
  }
  if (chosen.empty()) {
    if (!sound->SoundFileExists(SoundArchive::kVoice, prefix)) return false;
    chosen = prefix;
  }
  return PlaySystemSound(SoundArchive::kVoice, chosen, false, volume, 40, Settings().m_voiceVolume, kTestLoadFailed);
}

bool StopPanelSound(int32_t i) {
  if (IPanelSound* sound = Services().sound) sound->ReleaseChannel(kPanelSoundChannel + i);
  return true;
}

bool SetEffectVolume(uint8_t v) {
  if (IPanelSound* sound = Services().sound) {
    for (int32_t c = 0; c < 32; ++c) sound->SetChannelVolume(c, v);
    sound->SetChannelVolume(39, v);
  }
  return true;
}

bool SetBgmVolume(uint8_t v) {
  IPanelHost* host = Services().host;
  if (IMixerVolume* mixer = host ? host->Mixer() : nullptr) {
    const int32_t line = Ctx().profile.bgm_mixer_line;
    if (mixer->HasLine(line)) mixer->SetVolume(line, v);
  }
  if (IPanelSound* sound = Services().sound) sound->SetChannelVolume(33, v);
  return true;
}

bool SetVoiceVolume(uint8_t v) {
  if (IPanelSound* sound = Services().sound) {
    sound->SetChannelVolume(32, v);
    sound->SetChannelVolume(40, v);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Save slots, input and cursor.

bool ReadSaveSlotTime(int32_t slot, SystemTime& out) {
  IPanelGame* game = Services().game;
  return game && game->ReadSlotTime(slot, out);
}

bool ReadSaveSlotText(int32_t slot, std::string& out) {
  IPanelGame* game = Services().game;
  uint8_t info[kSaveInfoBytes] = {};
  if (!game || !game->ReadSlotInfo(slot, info)) return false;
  // The second 80-byte field; a field without a terminator ends with it.
  const char* text = reinterpret_cast<const char*>(info + kSaveInfoBytes / 2);
  out.assign(text, strnlen(text, kSaveInfoBytes / 2));
  return true;
}

void SetGameInputActive(bool flag) {
  if (IPanelHost* host = Services().host) host->SetInputActive(flag);
}

void SetDefaultCursor(int32_t n) {
  IPanelHost* host = Services().host;
  if (CCursorSet* cursors = host ? host->Cursors() : nullptr) cursors->SetDefaultCursor(n);
}

}  // namespace engine
