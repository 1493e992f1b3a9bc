/*
 * Gives a panel its picture slots, drawing, moving pictures, input forwarding and sounds. Open
 * clears what an earlier use left and enters kOpening; from then on OnFrame takes in time and
 * pointer, and either steps the running motions or calls the handler of the current state, until
 * closing releases everything again. Drawing names its surfaces by slot number, and what lands on
 * a screen slot is noted as a dirty rectangle that Invalidate flushes. The free functions reach
 * the same sound, save and cursor services without needing a panel.
 */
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

// LoadSurfaceImage replaces the %s by the image name itself, without a format call. The two
// characters must stay in the text: if find came back empty-handed, the replace would throw.
constexpr const char* kImageLoadFailed = "%s の読み込みに失敗しました。";
constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kTestLoadFailed = "効果音テスト用ファイルの読み込みに失敗しました。";

// PlayPanelSound adds its index 0..5 to this, giving channels 35 to 40. They are shared:
// PlayEffectSound uses 35, the same as panel sound 0, and the test and voice sounds use 39 and 40,
// the same as panel sounds 4 and 5. A new sound in one place therefore takes the other's channel.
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

// A negative volume means "use the setting". 0 is a real volume and is kept; 300 becomes 255.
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
  // Muted counts as handled: the caller gets true although nothing was loaded or played.
  if (respect_mute && sound->IsEffectMuted()) return true;
  // Three outcomes: 1 is loaded and gets played, a negative result fails silently, and anything
  // else fails with the message box.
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
  // The record's fields run destination, source, size, slot, while the parameters begin with the
  // slot and source. The initializer below must keep the record's order, as swapped integers would
  // compile without complaint.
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
  // A part of -1 leaves that state as it was: parts 3, -1, 4, 5 fill states 0, 2 and 3 only. The
  // final 1 marks a state as valid, which ComposeButtonStates checks.
  if (!record) return;
  const int32_t parts[4] = {part0, part1, part2, part3};
  for (size_t s = 0; s < 4; ++s)
    if (parts[s] != -1) record->states[s] = CPanelButtonState{base_slot, overlay_slot, parts[s], 1};
}

// ---------------------------------------------------------------------------
// Construction and strings.

CPanel::CPanel() : CPanelInput(this, PressRule::kHoverAndFocus) {}

// The qualified name makes it CPanel's own version that runs. A derived panel's members are
// already destroyed by this time, so such a panel has to free its own things in its own
// destructor.
CPanel::~CPanel() {
  ClearStringSlots();
  CPanel::ReleaseSurfaces();
}

// ---------------------------------------------------------------------------
// Surface slots.

CPanel::Slot* CPanel::SlotAt(int32_t i) {
  return i >= 0 && i < kPanelSlots ? &m_slots[static_cast<size_t>(i)] : nullptr;
}

// Frees a surface the slot owns, but merely forgets an external one, which belongs to someone
// else. The slot ends up as an empty image slot.
void CPanel::DropSlot(Slot& s) {
  s.owned.reset();
  s.external = nullptr;
  s.kind = kSlotImage;
}

void CPanel::UnbindSlot(int32_t i) {
  if (Slot* s = SlotAt(i)) DropSlot(*s);
}

// Resolves the slot anew on each call: an owned surface first, then the external one, then the
// screen or layer its kind stands for. A bound slot thus follows when the service exchanges its
// surface, and answers null while the service is missing. Don't keep the result longer than the
// drawing step needs.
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
      // Eight consecutive kinds stand for the layers: kSlotLayer0 + 3 is layer 3.
      if (s.kind >= kSlotLayer0 && s.kind < kSlotLayer0 + 8) return w.layers ? w.layers->Layer(s.kind - kSlotLayer0) : nullptr;
      return nullptr;
  }
}

int32_t CPanel::SlotKind(int32_t i) const {
  return i >= 0 && i < kPanelSlots ? m_slots[static_cast<size_t>(i)].kind : kSlotImage;
}

// Tells whether drawing into the slot has to be followed by a dirty rectangle. A slot whose
// surface can't be resolved at the moment counts as no screen slot.
bool CPanel::IsScreenSlot(int32_t i) const {
  int32_t k = SlotKind(i);
  return SlotSurface(i) && (k == kSlotBackBuffer || k == kSlotMessageWindow0);
}

// The old content is dropped before the new kind is tried, so a failed bind leaves the slot empty.
// A capture is a picture the slot owns; the other kinds only refer to a surface kept elsewhere.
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
  // The kind is set on trial, because SlotSurface looks it up. If no surface stands behind it, the
  // slot goes back to an empty image slot.
  s->kind = kind;
  if (SlotSurface(i)) return true;
  s->kind = kSlotImage;
  return false;
}

// The slot does not take ownership: the surface must outlive the binding. Null is refused before
// the old content is dropped, so the slot then keeps what it had.
bool CPanel::BindExternalSurface(int32_t i, CSurface* surface) {
  Slot* s = SlotAt(i);
  if (!s || !surface) return false;
  DropSlot(*s);
  s->external = surface;
  s->kind = kSlotExternal;
  return true;
}

// The slot is emptied first and stays empty when the load fails. The failure is shown to the
// player if there is a host window.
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

// A bad size leaves the slot untouched, but once the size passes, the old content is gone. The new
// surface goes into the slot only after both the colour and the alpha plane exist, so no half-made
// surface can be drawn.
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
  // The open only answered whether the entry exists; the image is loaded by name below.
  images->CloseFile();
  std::unique_ptr<CSurface> image = images->LoadIndexedImage(name);
  // The hit plane is read as one byte per pixel, so another depth would be misread and is refused.
  if (!image || image->m_bitsPerPixel != 8) return false;
  PixelPlane plane = image->ColorPlane();
  return SetHitPlane(plane.Row(0), plane.width, plane.height, plane.stride);
}

// ---------------------------------------------------------------------------
// Drawing.

bool CPanel::Blit(int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                  int32_t dest_slot, int32_t dest_x, int32_t dest_y) {
  // The common end of the part and region drawing methods. Mode 0 uses BlitWithAlpha, mode 1 draws
  // transparently, and any other mode draws nothing and answers false.
  CSurface* src = SlotSurface(src_slot);
  CSurface* dest = SlotSurface(dest_slot);
  if (!src || !dest) return false;
  const plat::Rect area{src_x, src_y, src_x + width, src_y + height};
  const plat::Point at{dest_x, dest_y};
  if (mode == 0) {
    dest->BlitWithAlpha(at, *src, area);
  } else if (mode == 1) {
    // A source without an alpha plane has no transparency to apply, so it is copied whole.
    if (src->m_alphaPlane)
      dest->DrawTransparent(at, *src, area);
    else
      dest->Blit(at, *src, area);
  } else {
    return false;
  }
  // Work surfaces never reach the screen directly and need no repaint. A 100 by 30 picture drawn
  // at 10, 20 marks 10, 20 to 110, 50.
  if (IsScreenSlot(dest_slot)) AddDirtyRect(dest_x, dest_y, dest_x + width, dest_y + height);
  return true;
}

bool CPanel::DrawPart(int32_t dest_slot, const CPanelPart* p) {
  if (!p) return false;
  return Blit(p->mode, p->src_slot, p->src_x, p->src_y, p->width, p->height, dest_slot, p->dest_x, p->dest_y);
}

// The record's own destination is ignored in favour of x and y; its source, size and mode still
// count.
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

// Slot 0 is refused. n may equal kMaxImageParts, so the part table needs one entry more than that
// constant. The part's entry is copied as it stands, without a check that it describes a picture.
bool CPanel::GetImagePartWithMode(CPanelPart* out, int32_t slot, int32_t n, int32_t mode) const {
  if (!out || slot < 1 || slot >= kPanelSlots || n < 0 || n > kMaxImageParts) return false;
  const CSurface* s = SlotSurface(slot);
  if (!s) return false;
  const ImagePart& p = s->m_parts[static_cast<size_t>(n)];
  SetPartRecord(out, mode, slot, p.src_x, p.src_y, p.width, p.height, p.dest_x, p.dest_y);
  return true;
}

// Answers m_lastPartIndex unchanged. 0 also stands for slot 0, a slot out of range and an empty
// slot.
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
  // Both work surfaces have the size of the source area, and only the top left dw by dh of the
  // second is used. Shrinking 200 by 100 to 50 by 25 fills just that corner and copies it out.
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
  // The layer manager reports in r what the text covered, since its extent isn't known beforehand.
  // It is read only after a successful draw.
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

// Draws nothing. A missing slot surface or layer manager measures as 0, like a text without width.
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

// Shows a picture area with a cross fade whose length depends on the player's effect speed, or at
// once when no time is left for one.
bool CPanel::FadeBlit(int32_t src_slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy,
                      uint32_t duration, int32_t effect) {
  CSurface* src = SlotSurface(src_slot);
  if (!src) return false;
  const WindowServices& sv = Services();
  // A header value outside 0..100 is taken at its nearest end.
  const int32_t speed = std::clamp(sv.game ? sv.game->EffectSpeed() : 0, 0, 100);
  // Speed 0 keeps the full duration and 100 leaves none: 1000 at speed 30 gives 1000 * 70 / 100 =
  // 700. The product is formed in 64 bits, since a long duration times 100 could overflow 32.
  const uint32_t ms = static_cast<uint32_t>(uint64_t{duration} * static_cast<uint32_t>(100 - speed) / 100);
  // Short fades can also round down to 0, as duration 1 at speed 50 does. The direct copy goes
  // through slot 0, whereas the fade below addresses the back buffer itself.
  if (ms == 0 || !sv.layers) {
    bool ok = Blit(0, src_slot, x, y, w, h, 0, dx, dy);
    Invalidate();
    return ok;
  }
  sv.layers->CrossFadeToBackBuffer(*src, plat::Rect{x, y, x + w, y + h}, plat::Point{dx, dy}, ms, effect);
  return true;
}

// Lays a button's states side by side in a fresh row of the work slot, so that later a single
// plain copy shows a state. With the next free row at 40 and four states of 80 by 30, they land at
// x 0, 80, 160 and 240, the next row becomes 70 and the composed width is at least 320.
bool CPanel::ComposeButtonStates(int32_t work_slot, CPanelButtonRecord* record) {
  if (!record) return false;
  int32_t x = 0, row_height = 0;
  const int32_t y = m_nextFreeRow;
  for (size_t n = 0; n < 4; ++n) {
    const CPanelButtonState& st = record->states[n];
    if (!st.valid) continue;
    CPanelPart part;
    // A failure here or in the copies leaves m_nextFreeRow where it was, so the next button reuses
    // the row. Parts already written to the record stay.
    if (!GetImagePart(&part, st.overlay_slot, st.part)) return false;
    // The state image starts as the background under the button.
    if (st.base_slot != -1 &&
        !Blit(0, st.base_slot, part.dest_x, part.dest_y, part.width, part.height, work_slot, x, y))
      return false;
    if (st.overlay_slot != -1 &&
        !Blit(1, st.overlay_slot, part.src_x, part.src_y, part.width, part.height, work_slot, x, y))
      return false;
    // The record now points at the finished picture in the work slot, while its destination stays
    // the button's place on the panel. Mode 0 fits because the background is already in the
    // picture.
    SetPartRecord(&record->parts[n], 0, work_slot, x, y, part.width, part.height, part.dest_x, part.dest_y);
    x += part.width;
    row_height = std::max(row_height, part.height);
  }
  // The widest row so far and the height used, kept across buttons. The work slot must be large
  // enough for both.
  m_composedWidth = std::max(m_composedWidth, x);
  m_nextFreeRow += row_height;
  return true;
}

// Cut to the screen, as a dirty area may reach beyond its edges.
void CPanel::RepaintOnHost(const plat::Rect& area) {
  if (IHostWindow* h = Ctx().host) h->RepaintRect(area.Intersect(plat::kScreenRect));
}

bool CPanel::Invalidate() { return FlushDirty(); }

// Draws straight to the back buffer without a slot; mode 0 uses BlitWithAlpha and any other mode
// draws transparently. Passing false for invalidate lets a caller gather several pictures and
// flush them together, as StepMotions does.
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
  // Frees the old background and clears running before anything new is set. If creating the new
  // background fails below, the motion is therefore left idle.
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
  // This is the screen as it is now. Each step puts it back, so anything drawn into this area
  // while the motion runs will be wiped.
  bg->Blit(plat::Point{0, 0}, *back,
           plat::Rect{m.background_at.x, m.background_at.y, m.background_at.x + w, m.background_at.y + h});
  m.background = std::move(bg);
  m.running = 1;
  m_motionsRunning = 1;
  return true;
}

// The picture stays on the screen where it was last drawn; only the saved background is freed.
// m_motionsRunning is not touched, as other motions may still be going.
void CPanel::StopMotion(int32_t i) {
  if (i < 0 || i >= kPanelMotions) return;
  CPanelMotion& m = m_motions[static_cast<size_t>(i)];
  m.background.reset();
  m.running = 0;
}

void CPanel::StepMotions() {
  // Two passes on purpose: the backgrounds all go back before any picture is drawn. In a single
  // loop, the background of a later motion could erase the picture of an earlier one whose path it
  // crosses.
  for (CPanelMotion& m : m_motions) {
    if (!m.background) continue;
    plat::Point p = m.background_at;
    plat::Rect all{0, 0, m.background->m_width, m.background->m_height};
    DrawSurfaceAt(&p, m.background.get(), &all, 0, false);
  }
  bool moving = false;
  for (CPanelMotion& m : m_motions) {
    if (!m.running) continue;
    // Signed, so a start time still ahead comes out negative and the picture waits at its start.
    // This allows motions to be staggered.
    const int32_t elapsed = plat::TimeDiff(m_frameTime, m.start_time);
    plat::Point at{m.end_x, m.end_y};
    if (elapsed < 0) {
      at = plat::Point{m.start_x, m.start_y};
      moving = true;
    } else if (static_cast<uint32_t>(elapsed) < m.duration) {
      auto along = [&](int32_t start, int32_t dist) {
        // With start 100, distance -60, duration 400 and 100 elapsed, d is 60 * 100 / 400 = 15 and
        // the position 85. The 64-bit product can't overflow, and a duration of 0 never gets here
        // because elapsed would have to be below it.
        int64_t d = int64_t{std::abs(dist)} * elapsed / m.duration;
        return static_cast<int32_t>(dist < 0 ? start - d : start + d);
      };
      at = plat::Point{along(m.start_x, m.dist_x), along(m.start_y, m.dist_y)};
      m.cur_x = at.x;
      m.cur_y = at.y;
      moving = true;
    }
    // If the source slot has been emptied meanwhile, nothing is drawn, but the motion still runs
    // out.
    if (const CSurface* src = SlotSurface(m.src_slot)) DrawSurfaceAt(&at, src, &m.src, 1, false);
  }
  // Motions that have arrived stay running while another still moves: their backgrounds are put
  // back on each step, so their pictures must be drawn again at the end point.
  if (moving) {
    Invalidate();
    return;
  }
  for (int32_t i = 0; i < kPanelMotions; ++i)
    if (m_motions[static_cast<size_t>(i)].running) StopMotion(i);
  Invalidate();
  // With the flag cleared, the next OnFrame reaches the state handlers again.
  m_motionsRunning = 0;
}

// ---------------------------------------------------------------------------
// Lifecycle.

void CPanel::ReleaseSurfaces() {
  // Brings the panel back to its closed, empty condition. It runs before opening, on closing and
  // in the destructor, so it must also work on a panel that holds nothing.
  ClearItems();
  m_open = 0;
  m_state = kClosed;
  ClearNavLinks();
  FreeHitPlane();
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
  // With the names forgotten, the next PlayPanelSound loads its file instead of restarting
  // whatever the channel holds.
  for (std::string& n : m_soundNames) n.clear();
}

bool CPanel::Open() {
  // Has to come first: it sets the state to kClosed and would undo the opening if it ran later.
  ReleaseSurfaces();
  const WindowServices& sv = Services();
  m_savedInputActive = sv.host && sv.host->GetInputActive() ? 1 : 0;
  CCursorSet* cursors = sv.host ? sv.host->Cursors() : nullptr;
  // Stored without the system cursors in front: the slot kSystemSlots is saved as 0, and a system
  // cursor as a negative number.
  m_savedCursor = cursors ? cursors->GetCurrentSlot() - CCursorSet::kSystemSlots : 0;
  m_state = kOpening;
  m_open = 1;
  return true;
}

bool CPanel::OnFrame(uint32_t time, const plat::Point* point) {
  // Set before anything else, because StepMotions measures its elapsed time against it.
  m_frameTime = time;
  // A resting pointer causes no move event, so a selection made by keys isn't taken back by the
  // mouse on every frame. The position is remembered only after the handler has run.
  if (point && (point->x != m_lastPointer.x || point->y != m_lastPointer.y)) {
    OnMouseMove(0, point);
    m_lastPointer = *point;
  }
  if (IPanelHost* host = Services().host) {
    for (int32_t b = 0; b < 3; ++b) m_held[static_cast<size_t>(b)] = host->IsButtonHeld(b) ? 1 : 0;
  }
  // Motions hold up the state handlers: an opening panel, for instance, does not go on until its
  // pictures have arrived.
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

// Mirrors OnFrame: while motions run or the panel is not closed, it wants to be called each time.
// The clock argument isn't needed for that.
uint32_t CPanel::IdleDue(uint32_t) {
  if (m_motionsRunning) return kIdleEveryCall;
  return m_state == kClosed ? kIdleNothingDue : kIdleEveryCall;
}

// Clears selection and held buttons but does not advance m_state, so it is called again on the
// next frame unless something else changes the state.
void CPanel::OnStateOpening() {
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_held.fill(0);
}

void CPanel::OnStateClosing() {
  ReleaseSurfaces();
  if (CKeyboardState* kb = Ctx().keyboard) {
    // Forgets the pending key events, so that the key press that closed the panel isn't taken up
    // again by whoever reads the keyboard next.
    kb->m_down = CKeyboardState::Bits{};
    kb->m_up = CKeyboardState::Bits{};
  }
}

// ---------------------------------------------------------------------------
// Pointer and items.

void CPanel::ResetPointer(const plat::Point* point) {
  // A position that differs from any point on the screen, so the next OnFrame reports a move even
  // if the mouse has not stirred.
  m_lastPointer = plat::Point{-1, -1};
  m_held.fill(0);
  if (point) OnMouseMove(0, point);
}

void CPanel::RefreshPointer() {
  plat::Point p = Ctx().platform->PointerPos();
  // The old selection goes first; the move that ResetPointer sends then selects afresh from where
  // the pointer is now.
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  ResetPointer(&p);
}

int32_t CPanel::HitTest(const plat::Point* point) { return ItemAt(point); }

void CPanel::MoveFocus(uint32_t key) { MoveFocusBy(key); }

void CPanel::OnLButtonDown(uint32_t, const plat::Point* point) { HandleLButtonDown(point); }

void CPanel::OnLButtonUp(uint32_t, const plat::Point* point) { HandleLButtonUp(point); }

void CPanel::OnRButtonDown(uint32_t, const plat::Point*) { HandleRButtonDown(); }

void CPanel::OnMouseMove(uint32_t, const plat::Point* point) { HandleMouseMove(point); }

// ---------------------------------------------------------------------------
// Keys.

void CPanel::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { HandleKeyDown(key, repeat, flags); }

void CPanel::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) { HandleKeyUp(key, repeat, flags); }

namespace {

// The key operations in the order of PanelKey: Tab, Enter, Ctrl, Escape,
// Page Up, Page Down, End, Home, Left, Up, Right, Down, F4.
const engine::PanelKeyOperations<CPanel> kKeyOperations{
    {&CPanel::OnTabKeyDown, &CPanel::OnEnterKeyDown, &CPanel::OnCtrlKeyDown,
     &CPanel::OnEscKeyDown, &CPanel::OnPageUpKeyDown,
     &CPanel::OnPageDownKeyDown, &CPanel::OnEndKeyDown, &CPanel::OnHomeKeyDown,
     &CPanel::OnLeftKeyDown, &CPanel::OnUpKeyDown, &CPanel::OnRightKeyDown,
     &CPanel::OnDownKeyDown, nullptr},
    {&CPanel::OnTabKeyUp, &CPanel::OnEnterKeyUp, &CPanel::OnCtrlKeyUp,
     &CPanel::OnEscKeyUp, &CPanel::OnPageUpKeyUp, &CPanel::OnPageDownKeyUp,
     &CPanel::OnEndKeyUp, &CPanel::OnHomeKeyUp, &CPanel::OnLeftKeyUp,
     &CPanel::OnUpKeyUp, &CPanel::OnRightKeyUp, &CPanel::OnDownKeyUp,
     &CPanel::OnF4KeyUp}};

}  // namespace

// The table maps each key to one operation for press and one for release. F4 has an operation for
// its release only; its press entry is null.
void CPanel::InputKey(PanelKey key, bool down, uint32_t vk, uint32_t repeat, uint32_t flags) {
  kKeyOperations.Call(*this, key, down, vk, repeat, flags);
}

// The four arrows share one handler, which tells the direction from the key code.
void CPanel::OnUpKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnDownKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnLeftKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnRightKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }

void CPanel::OnEnterKeyDown(uint32_t, uint32_t, uint32_t) { EnterKeyDown(); }

// The release learns whether the panel is active, so that one arriving while it still opens or
// already closes can be treated differently.
void CPanel::OnEnterKeyUp(uint32_t, uint32_t, uint32_t) { EnterKeyUp(m_state == kActive); }

void CPanel::OnEscKeyDown(uint32_t, uint32_t, uint32_t) { EscapeKeyDown(); }

void CPanel::OnEscKeyUp(uint32_t, uint32_t, uint32_t) { EscapeKeyUp(); }

// ---------------------------------------------------------------------------
// Sounds.

bool CPanel::PlayPanelSound(int32_t i, std::string_view name, bool respect_mute, int32_t volume) {
  // Answers true for a freshly loaded sound and for a muted one, but false when the remembered
  // sound is merely restarted.
  IPanelSound* sound = PlayingSound();
  if (i < 0 || i > 5 || !sound || name.empty()) return false;
  if (respect_mute && sound->IsEffectMuted()) return true;
  const int32_t channel = kPanelSoundChannel + i;
  // At most 259 bytes of the name are kept, so a longer name never matches and is loaded anew each
  // time.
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

// The default volume is the voice setting, but respect_mute still asks for the effect mute, the
// one PlaySystemSound knows.
bool PlayVoiceFile(std::string_view name, bool respect_mute, int32_t volume) {
  return PlaySystemSound(SoundArchive::kVoice, name, respect_mute, volume, 40, Settings().m_voiceVolume,
                         kTestLoadFailed);
}

bool PlayEffectTestSound(std::string_view name, bool respect_mute, int32_t volume) {
  return PlaySystemSound(SoundArchive::kEffect, name, respect_mute, volume, 39, Settings().m_effectVolume,
                         kTestLoadFailed);
}

// Picks one of the numbered voices, prefix1 up to prefix plus the count, with the clock as a
// simple die, and plays the bare prefix if no numbered file exists.
bool PlayVoiceTestSound(std::string_view prefix, bool respect_mute, int32_t volume) {
  IPanelSound* sound = PlayingSound();
  if (!sound || prefix.empty()) return false;
  if (respect_mute && sound->IsEffectMuted()) return true;
  const int32_t count = App().m_voiceTestCount;
  std::string chosen;
  if (count >= 1) {
    const uint32_t now = Ctx().platform->clock().Now();
    // With 5 voices and the clock at 13, first is 14 % 5 = 4, so the numbers are tried in the
    // order 5, 1, 2, 3, 4. The count is at least 1 here, which keeps the remainder defined.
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
  // The mute was already checked above, before the search, hence the false.
  return PlaySystemSound(SoundArchive::kVoice, chosen, false, volume, 40, Settings().m_voiceVolume, kTestLoadFailed);
}

// i is not checked: it is added to 35 as it stands. Answers true even when there is no sound
// service.
bool StopPanelSound(int32_t i) {
  if (IPanelSound* sound = Services().sound) sound->ReleaseChannel(kPanelSoundChannel + i);
  return true;
}

// Covers channels 0 to 31 and the effect test on 39. Channels 35 to 38 are left alone; the helpers
// that play on them set the volume at each start.
bool SetEffectVolume(uint8_t v) {
  if (IPanelSound* sound = Services().sound) {
    for (int32_t c = 0; c < 32; ++c) sound->SetChannelVolume(c, v);
    sound->SetChannelVolume(39, v);
  }
  return true;
}

// Sets both the mixer line, if the profile's line exists, and channel 33, since either may carry
// the music.
bool SetBgmVolume(uint8_t v) {
  IPanelHost* host = Services().host;
  if (IMixerVolume* mixer = host ? host->Mixer() : nullptr) {
    const int32_t line = Ctx().profile.bgm_mixer_line;
    if (mixer->HasLine(line)) mixer->SetVolume(line, v);
  }
  if (IPanelSound* sound = Services().sound) sound->SetChannelVolume(33, v);
  return true;
}

// Without bit 2, bit 1 alone decides. With bit 2, a windowed program may always switch, while a
// full-screen one needs bit 1 as well: caps 2 gives true in a window and false in full screen, and
// caps 3 gives true in both.
bool CanSwitchDisplayMode() {
  const uint8_t caps = Ctx().app.m_displayCaps;
  if (!(caps & 2)) return (caps & 1) != 0;
  return Ctx().settings.m_fullScreen ? (caps & 1) != 0 : (caps & 2) != 0;
}

// Channel 40 carries the voice files and voice tests played above, so a running test follows the
// setting at once.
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

namespace {

// One of the two 80-byte text fields of a slot's information block; a
// field without a terminator ends with it.
bool ReadSaveSlotField(int32_t slot, int32_t field, std::string& out) {
  IPanelGame* game = Services().game;
  // Two text fields of equal size lie one after the other: field 0 starts at byte 0, field 1 at
  // half of kSaveInfoBytes. out is not written when the slot can't be read.
  uint8_t info[kSaveInfoBytes] = {};
  if (!game || !game->ReadSlotInfo(slot, info)) return false;
  const char* text = reinterpret_cast<const char*>(info + field * (kSaveInfoBytes / 2));
  out.assign(text, strnlen(text, kSaveInfoBytes / 2));
  return true;
}

}  // namespace

bool ReadSaveSlotTitle(int32_t slot, std::string& out) { return ReadSaveSlotField(slot, 0, out); }

bool ReadSaveSlotText(int32_t slot, std::string& out) { return ReadSaveSlotField(slot, 1, out); }

void SetGameInputActive(bool flag) {
  if (IPanelHost* host = Services().host) host->SetInputActive(flag);
}

void SetDefaultCursor(int32_t n) {
  IPanelHost* host = Services().host;
  if (CCursorSet* cursors = host ? host->Cursors() : nullptr) cursors->SetDefaultCursor(n);
}

}  // namespace engine
