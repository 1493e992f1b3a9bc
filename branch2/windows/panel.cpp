/*
 * Runs a panel: numbered surface slots hold its pictures, parts are copied between them, and Frame
 * steps the panel through its states. Slot 0 is the surface being shown; drawing into a screen
 * slot adds to a dirty rectangle, which Invalidate flushes. Open resets everything through
 * ReleaseSurfaces, so slots, items and sound names must be set after it. Each Frame stores the
 * time first, because sprite moves measure from it, then takes the pointer and the buttons, and
 * then either moves sprites or calls the handler of the current state. The input methods are thin
 * hooks that hand over to the CPanelInput base.
 */
#include "branch2/windows/panel.h"

#include <algorithm>
#include <cstdlib>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "windows/cursor_set.h"

namespace branch2 {

using engine::Ctx;
using engine::PanelKey;

namespace {

// LoadSurfaceImage finds the "%s" and replaces it by hand; no printf is involved. The text must
// keep this mark, since replacing at a position that was not found throws.
constexpr const char* kImageLoadFailed = "%s の読み込みに失敗しました。";

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < engine::kPanelSlots; }

}  // namespace

// Reads the twelve numbers as four triples of backdrop slot, image slot and part number. State 2,
// for example, takes entries 6, 7 and 8. A part of -1 leaves that state default-built, and a null
// record is ignored.
void SetButtonStateParts4(CPanelButtonRecord* record, const std::array<int32_t, 12>& states) {
  if (!record) return;
  for (size_t s = 0; s < 4; ++s) {
    const int32_t backdrop = states[s * 3], image = states[s * 3 + 1], part = states[s * 3 + 2];
    record->states[s] = part == -1 ? engine::CPanelButtonState{} : engine::CPanelButtonState{backdrop, image, part, 1};
  }
}

// ---------------------------------------------------------------------------
// Construction.

CPanel::CPanel(IPanelSurfaces* surfaces) : CPanelInput(this, PressRule::kKeyItem), surfaces_(surfaces) {}

// Any derived class is already gone at this point, so only CPanel's own release can run. A derived
// panel must free what it added in its own destructor.
CPanel::~CPanel() {
  ClearStringSlots();
  CPanel::ReleaseSurfaces();
}

// ---------------------------------------------------------------------------
// Surface slots.

CPanel::Slot* CPanel::SlotAt(int32_t slot) { return SlotInRange(slot) ? &m_slots[static_cast<size_t>(slot)] : nullptr; }

// Frees an owned surface but only forgets an external one. An empty slot is thus kSlotOwned with
// no surface, the state that the binding and loading methods start from.
void CPanel::DropSlot(Slot& s) {
  s.owned.reset();
  s.external = nullptr;
  s.kind = kSlotOwned;
}

// Finds the surface behind a slot anew on each call. Bound kinds are asked from surfaces_ every
// time, so the answer can change between calls, or be null although the binding once worked.
CAlphaSurface* CPanel::SlotSurface(int32_t slot) const {
  if (!SlotInRange(slot)) return nullptr;
  const Slot& s = m_slots[static_cast<size_t>(slot)];
  // Ownership is tested before the kind, which is how a captured screen (kind kSlotCapture, but
  // owned) is found.
  if (s.owned) return s.owned.get();
  if (s.kind == kSlotExternal) return s.external;
  if (!surfaces_) return nullptr;
  switch (s.kind) {
    case kSlotCanvas: return surfaces_->CapturedScreen();
    case kSlotThumbnails: return surfaces_->ThumbnailStrip();
    case kSlotMessageWindow: return surfaces_->MessageWindowSurface();
    default:
      // Eight kinds in a row stand for the layers: kSlotLayer0 + 3 asks for layer 3.
      if (s.kind >= kSlotLayer0 && s.kind < kSlotLayer0 + 8) return surfaces_->LayerSurface(s.kind - kSlotLayer0);
      return nullptr;
  }
}

// A slot out of range answers kSlotOwned, the same as an empty one, so this cannot be used to
// check a slot number.
int32_t CPanel::SlotKind(int32_t slot) const {
  return SlotInRange(slot) ? m_slots[static_cast<size_t>(slot)].kind : kSlotOwned;
}

// Only the canvas and the message window count as being on the screen. A captured screen is a
// private copy, so drawing into it needs no repaint.
bool CPanel::IsScreenSlot(int32_t slot) const {
  const int32_t k = SlotKind(slot);
  return (k == kSlotCanvas || k == kSlotMessageWindow) && SlotSurface(slot);
}

bool CPanel::BindSurface(int32_t slot, int32_t kind) {
  Slot* s = SlotAt(slot);
  if (!s || kind < kSlotCanvas || kind >= kSlotLayer0 + 8) return false;
  // From here on the old content is lost, even if the binding fails. A bad slot or kind was
  // refused above and changes nothing.
  DropSlot(*s);
  // A capture is a snapshot which the slot owns. The other kinds stay live and are only looked up
  // through SlotSurface.
  if (kind == kSlotCapture) {
    if (surfaces_) s->owned = surfaces_->CaptureScreen();
    if (!s->owned) return false;
    s->kind = kSlotCapture;
    return true;
  }
  // The kind has to be stored before the test, because SlotSurface resolves the slot by it. If
  // nothing is there, the slot goes back to empty.
  s->kind = kind;
  if (SlotSurface(slot)) return true;
  s->kind = kSlotOwned;
  return false;
}

// The slot borrows the surface, so the caller must keep it alive until the slot is dropped or
// bound again. Null is refused and leaves the slot unchanged.
bool CPanel::BindExternalSurface(int32_t slot, CAlphaSurface* surface) {
  Slot* s = SlotAt(slot);
  if (!s || !surface) return false;
  DropSlot(*s);
  s->external = surface;
  s->kind = kSlotExternal;
  return true;
}

bool CPanel::LoadSurfaceImage(int32_t slot, std::string_view name) {
  Slot* s = SlotAt(slot);
  if (!s) return false;
  // Dropping the slot also sets its kind to kSlotOwned, so a loaded image needs no further
  // marking. After a failed load the slot is empty, and the user gets a message if there is a host
  // window.
  DropSlot(*s);
  if (surfaces_) s->owned = surfaces_->LoadImage(name);
  if (s->owned) return true;
  if (engine::IHostWindow* host = Ctx().host) {
    // The message is converted before the name goes in, so the bytes of the name are inserted as
    // they are.
    std::string text = engine::Sjis(kImageLoadFailed);
    text.replace(text.find("%s"), 2, name);
    host->ShowMessage(text, plat::kBoxOk);
  }
  return false;
}

bool CPanel::CreateSurface(int32_t slot, int32_t width, int32_t height) {
  Slot* s = SlotAt(slot);
  if (!s || width < 1 || height < 1) return false;
  DropSlot(*s);
  auto surface = std::make_unique<CAlphaSurface>();
  // A new surface is all zero: colour 0 and alpha 0.
  if (!surface->Create(width, height, 0) || !surface->AllocAlphaPlane(width, height, true)) return false;
  // The slot takes the surface only once both the colour and the alpha plane exist. An earlier
  // failure leaves it empty, never half made.
  s->owned = std::move(surface);
  return true;
}

// ---------------------------------------------------------------------------
// Drawing.

bool CPanel::CopySurfaceRect(int32_t mode, int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width,
                             int32_t height, int32_t dest_slot, int32_t dest_x, int32_t dest_y) {
  CAlphaSurface* src = SlotSurface(src_slot);
  CAlphaSurface* dest = SlotSurface(dest_slot);
  // Mode 0 copies the pixels and mode 1 blends them over the destination. Any other mode fails,
  // even for an empty rectangle.
  if (!src || !dest || (mode != 0 && mode != 1)) return false;
  // An empty area counts as done, so a part without size does not make its caller fail.
  // StretchRect differs and answers false.
  if (width < 1 || height < 1) return true;
  // Right and bottom lie just outside the area: x 10 with width 30 gives 10 to 40.
  const plat::Rect area{src_x, src_y, src_x + width, src_y + height};
  const plat::Point at{dest_x, dest_y};
  if (mode == 0)
    dest->BlitWithAlpha(at, *src, area);
  else
    dest->DrawTransparent(at, *src, area);
  if (IsScreenSlot(dest_slot)) AddDirtyRect(dest_x, dest_y, dest_x + width, dest_y + height);
  return true;
}

bool CPanel::DrawPart(int32_t dest_slot, const CPanelPart* p) {
  if (!p) return false;
  return CopySurfaceRect(p->mode, p->src_slot, p->src_x, p->src_y, p->width, p->height, dest_slot, p->dest_x,
                         p->dest_y);
}

// Draws the part at the given place and ignores the destination stored in it, which DrawPart uses.
bool CPanel::DrawPartAt(const CPanelPart* p, int32_t dest_slot, int32_t x, int32_t y) {
  if (!p) return false;
  return CopySurfaceRect(p->mode, p->src_slot, p->src_x, p->src_y, p->width, p->height, dest_slot, x, y);
}

// Reads entry n of the part table carried by the source image. Slot 0, the shown surface, is
// refused as a source. The limit on n is the size of the table, not the number of parts an image
// has filled. On false `out` is untouched.
bool CPanel::GetImagePart(CPanelPart* out, int32_t src_slot, int32_t n) const {
  if (!out || src_slot < 1 || !SlotInRange(src_slot) || n < 0 || n >= CAlphaSurface::kMaxRecords) return false;
  const CAlphaSurface* s = SlotSurface(src_slot);
  if (!s) return false;
  const engine::ImagePart& p = s->m_records[static_cast<size_t>(n)];
  engine::SetPartRecord(out, 0, src_slot, p.src_x, p.src_y, p.width, p.height, p.dest_x, p.dest_y);
  return true;
}

bool CPanel::DrawImagePart(int32_t dest_slot, int32_t mode, int32_t src_slot, int32_t n) {
  CPanelPart part;
  if (!GetImagePart(&part, src_slot, n)) return false;
  // GetImagePart fills in mode 0, so the wanted mode has to be set after it.
  part.mode = mode;
  return DrawPart(dest_slot, &part);
}

bool CPanel::DrawTextInSlot(int32_t slot, int32_t x, int32_t y, const char* text, uint32_t flags, int32_t size,
                            uint32_t colour, int32_t extra) {
  CAlphaSurface* s = SlotSurface(slot);
  plat::Font* font = surfaces_ && size > 0 ? surfaces_->TextFont(size, extra != 0) : nullptr;
  if (!s || !text || !font) return false;
  // The cell is the size: a single-byte character takes half of it, a
  // double-byte one the whole.
  const int32_t advance = s->DrawStringPlain(x, y, colour, font, size, text, (flags & 1) != 0);
  // The changed area is as wide as the text that was drawn: with an advance of 72 and size 24 at
  // (100, 50) it runs to (172, 74).
  WidenDirty(plat::Rect{x, y, x + advance, y + size});
  return true;
}

bool CPanel::FadeBlit(int32_t src_slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_x,
                      int32_t dest_y, uint32_t duration, int32_t no_skip) {
  const CAlphaSurface* source = SlotSurface(src_slot);
  if (!source) return false;
  const int32_t speed = EffectSpeed();
  // The effect speed shortens the fade: 500 at speed 40 gives 500 * 60 / 100 = 300, and speed 100
  // gives 0, a plain copy. The product is taken in 64 bits because a long duration times 100 can
  // pass 32 bits.
  const uint32_t ms = static_cast<uint32_t>(uint64_t{duration} * static_cast<uint32_t>(100 - speed) / 100);
  // The fade runs on the surface the window shows (slot 0), straight onto
  // the window; the final picture lands in that surface either way.
  CAlphaSurface* shown = SlotSurface(0);
  if (ms > 0 && shown && surfaces_ && surfaces_->HasPartFade())
    return surfaces_->FadePart(*shown, *source, x, y, width, height, dest_x, dest_y,
                               static_cast<int32_t>(std::min<uint32_t>(ms, INT32_MAX)), no_skip != 0);
  // Reached when no time is left or no fade can be run. The picture is copied to slot 0 and
  // flushed at once, so the end result is shown without the steps between.
  const bool ok = CopySurfaceRect(0, src_slot, x, y, width, height, 0, dest_x, dest_y);
  Invalidate();
  return ok;
}

int32_t CPanel::EffectSpeed() const {
  // The save header's speed through the surfaces' owner first: a program
  // whose panels have no game link of their own still fades at its speed.
  int32_t speed = surfaces_ ? surfaces_->EffectSpeed() : -1;
  // A negative speed means the surfaces have no answer, and the panel's game link is asked
  // instead. With neither, the speed is 0 and fades keep their full length. The clamp below also
  // keeps 100 - speed in FadeBlit from going negative before its unsigned cast.
  if (speed < 0) {
    engine::IPanelGame* game = Ctx().windows.game;
    speed = game ? game->EffectSpeed() : 0;
  }
  // A header value outside 0-100 is taken at its nearest end.
  return std::clamp(speed, 0, 100);
}

bool CPanel::StretchRect(int32_t src_slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_slot,
                         int32_t dest_x, int32_t dest_y, int32_t dest_width, int32_t dest_height) {
  CAlphaSurface* src = SlotSurface(src_slot);
  CAlphaSurface* dest = SlotSurface(dest_slot);
  if (!src || !dest || width < 1 || height < 1 || dest_width < 1 || dest_height < 1) return false;
  // The source area is copied to a surface of its own first, so source and destination may be the
  // same slot, or overlap, without the stretch reading pixels it has already written.
  CAlphaSurface work;
  if (!work.Create(width, height, 0)) return false;
  work.Blit(plat::Point{0, 0}, *src, plat::Rect{x, y, x + width, y + height});
  dest->StretchFrom(work, plat::Rect{0, 0, width, height},
                    plat::Rect{dest_x, dest_y, dest_x + dest_width, dest_y + dest_height});
  if (IsScreenSlot(dest_slot)) AddDirtyRect(dest_x, dest_y, dest_x + dest_width, dest_y + dest_height);
  return true;
}

// ---------------------------------------------------------------------------
// Hit plane and buttons.

bool CPanel::LoadHitMask(std::string_view name) {
  // The old plane goes first, so after a failed load there is no hit plane at all and not a stale
  // one.
  FreeHitPlane();
  std::unique_ptr<CAlphaSurface> image = surfaces_ ? surfaces_->LoadPalette(name) : nullptr;
  if (!image || image->m_bitsPerPixel != 8) return false;
  const engine::PixelPlane plane = image->ColorPlane();
  // The image is destroyed when this method returns, so the row pointer is good only during the
  // call. The stride goes along because a row in memory can be longer than its width.
  return SetHitPlane(plane.Row(0), plane.width, plane.height, plane.stride);
}

// Builds the finished pictures of a button's states side by side in the work slot, one row per
// button, and points the button's parts at them. Four states of 80 by 30 land at x 0, 80, 160 and
// 240; then m_composeY grows by 30 and m_composeX is at least 320.
bool CPanel::ComposeButton(int32_t work_slot, CPanelButtonRecord* button) {
  if (!button) return false;
  int32_t x = 0, row_height = 0;
  const int32_t y = m_composeY;
  for (size_t n = 0; n < 4; ++n) {
    const engine::CPanelButtonState& st = button->states[n];
    // A state that is not valid takes no room in the row, and its entry in `parts` keeps its old
    // value.
    if (!st.valid) continue;
    CPanelPart part;
    if (!GetImagePart(&part, st.overlay_slot, st.part)) return false;
    if (part.width < 1 || part.height < 1) continue;
    // The state starts as the backdrop under the button's place, with the
    // state's image blended over it.
    if (st.base_slot != -1 &&
        !CopySurfaceRect(0, st.base_slot, part.dest_x, part.dest_y, part.width, part.height, work_slot, x, y))
      return false;
    if (!CopySurfaceRect(1, st.overlay_slot, part.src_x, part.src_y, part.width, part.height, work_slot, x, y))
      return false;
    // The record reads from the work slot but keeps the image's own destination. Mode 0 is enough
    // when it is drawn later, since the blending has already happened here.
    engine::SetPartRecord(&button->parts[n], 0, work_slot, x, y, part.width, part.height, part.dest_x, part.dest_y);
    x += part.width;
    row_height = std::max(row_height, part.height);
  }
  // The row is claimed only when every state worked. After a failure the next button starts at the
  // same height and draws over the remains.
  m_composeY += row_height;
  m_composeX = std::max(m_composeX, x);
  return true;
}

// ---------------------------------------------------------------------------
// Sprites.

void CPanel::DrawOnCanvas(CAlphaSurface& canvas, plat::Point at, const CAlphaSurface& source, const plat::Rect& area,
                          bool blend) {
  if (blend)
    canvas.DrawTransparent(at, source, area);
  else
    canvas.BlitWithAlpha(at, source, area);
  // Putting back a background and drawing a sprite both pass here, so the place a sprite left is
  // repainted as well as the one it moved to.
  AddDirtyRect(at.x, at.y, at.x + area.Width(), at.y + area.Height());
}

// Takes a free sprite record and sets up a straight move on slot 0. It answers false when there is
// no canvas, the size is empty, all records are in use or the background cannot be made.
bool CPanel::StartSpriteMove(int32_t src_slot, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                             int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, uint32_t duration,
                             uint32_t delay) {
  CAlphaSurface* canvas = SlotSurface(0);
  if (!canvas || width < 1 || height < 1) return false;
  auto free_record = std::find_if(m_sprites.begin(), m_sprites.end(), [](const CPanelSprite& s) { return !s.active; });
  if (free_record == m_sprites.end()) return false;
  CPanelSprite& s = *free_record;
  s.src_slot = src_slot;
  s.src = plat::Rect{src_x, src_y, src_x + width, src_y + height};
  s.width = width;
  s.height = height;
  s.start = s.current = plat::Point{from_x, from_y};
  s.end = plat::Point{to_x, to_y};
  s.dist_x = to_x - from_x;
  s.dist_y = to_y - from_y;
  s.duration = duration;
  // Counted from the time of the latest Frame, not from the clock at this moment, so moves started
  // within one frame share their start.
  s.start_time = m_frameTime + delay;
  // The background of the whole path, so that putting it back leaves no
  // trace of any place the sprite took.
  s.background_at = plat::Point{std::min(from_x, to_x), std::min(from_y, to_y)};
  // The area covers the start, the end and all between. Width 40 moving from x 100 to 60 needs 40
  // + 40 = 80 pixels from x 60. The 64-bit sum lets the test below catch sizes that do not fit.
  const int64_t w = int64_t{width} + std::abs(int64_t{s.dist_x});
  const int64_t h = int64_t{height} + std::abs(int64_t{s.dist_y});
  auto background = std::make_unique<CAlphaSurface>();
  if (w > INT32_MAX || h > INT32_MAX ||
      !background->Create(static_cast<int32_t>(w), static_cast<int32_t>(h), 0))
    return false;
  background->BlitWithAlpha(plat::Point{0, 0}, *canvas,
                            plat::Rect{s.background_at.x, s.background_at.y, s.background_at.x + static_cast<int32_t>(w),
                                       s.background_at.y + static_cast<int32_t>(h)});
  s.background = std::move(background);
  // Set last, so a failure above leaves the record free for the next move.
  s.active = 1;
  m_spritesMoving = 1;
  return true;
}

void CPanel::UpdateSprites() {
  // All backgrounds are put back before any sprite is drawn. In a single loop, the background of a
  // later sprite could wipe out an earlier one just drawn at its new place.
  CAlphaSurface* canvas = SlotSurface(0);
  if (canvas) {
    for (CPanelSprite& s : m_sprites) {
      if (!s.background) continue;
      DrawOnCanvas(*canvas, s.background_at, *s.background,
                   plat::Rect{0, 0, s.background->m_width, s.background->m_height}, false);
    }
  }
  bool moving = false;
  for (CPanelSprite& s : m_sprites) {
    if (!s.active) continue;
    // The signed difference is negative while the delay still runs.
    const int32_t elapsed = plat::TimeDiff(m_frameTime, s.start_time);
    // The end point is the default, which covers a move whose time is up and one with no duration.
    plat::Point at = s.end;
    if (elapsed < 0) {
      // Waiting for its start counts as moving.
      at = s.start;
      moving = true;
    } else if (static_cast<uint32_t>(elapsed) < s.duration) {
      // With start 100, distance -40 and 250 of 1000 passed, d is 40 * 250 / 1000 = 10 and the
      // sprite stands at 90. Dividing the absolute distance rounds towards the start in both
      // directions. The duration cannot be 0 here, since it is greater than an elapsed time of at
      // least 0.
      auto along = [&](int32_t start, int32_t dist) {
        const int64_t d = int64_t{std::abs(dist)} * elapsed / s.duration;
        return static_cast<int32_t>(dist < 0 ? start - d : start + d);
      };
      at = plat::Point{along(s.start.x, s.dist_x), along(s.start.y, s.dist_y)};
      moving = true;
    }
    s.current = at;
    const CAlphaSurface* src = SlotSurface(s.src_slot);
    // A missing source skips the drawing only; the move itself runs on and ends on time.
    if (canvas && src) DrawOnCanvas(*canvas, at, *src, s.src, true);
  }
  // Sprites that have arrived stay active and are redrawn until the last one stops, because the
  // loop above restores their backgrounds each time. They are then freed together, and their
  // pictures remain on the canvas.
  if (!moving) {
    for (int32_t i = 0; i < kPanelSprites; ++i)
      if (m_sprites[static_cast<size_t>(i)].active) FreeSprite(i);
    m_spritesMoving = 0;
  }
  Invalidate();
}

void CPanel::FinishSprites() {
  // Started now with no duration: every sprite is at its end point (a start
  // time of 0 would count as not yet started once the clock passes 2^31).
  for (CPanelSprite& s : m_sprites) {
    // With elapsed and duration both 0, UpdateSprites takes neither branch and uses the end point.
    // Free records are written too, which does no harm because StartSpriteMove sets both fields
    // again.
    s.start_time = m_frameTime;
    s.duration = 0;
  }
  UpdateSprites();
}

void CPanel::FreeSprite(int32_t index) {
  if (index < 0 || index >= kPanelSprites) return;
  CPanelSprite& s = m_sprites[static_cast<size_t>(index)];
  // The background is dropped without being put back, so whatever the canvas shows stays there.
  s.background.reset();
  s.active = 0;
}

// ---------------------------------------------------------------------------
// Lifecycle and frames.

void CPanel::ReleaseSurfaces() {
  // Brings the panel back to its closed state and can run any number of times: Open, OnFinish and
  // the destructor all use it. Once m_state is kClosed, Frame answers false.
  ClearItems();
  m_open = 0;
  m_state = kClosed;
  ClearNavLinks();
  FreeHitPlane();
  for (Slot& s : m_slots) DropSlot(s);
  for (int32_t i = 0; i < kPanelSprites; ++i) FreeSprite(i);
  m_spritesMoving = 0;
  StopScreenChannel(5);
  StopScreenChannel(4);
  // The rows that ComposeButton laid out went with the slots, so the next button starts at the top
  // again.
  m_composeX = m_composeY = 0;
  for (std::string& n : m_soundNames) n.clear();
}

bool CPanel::Open() {
  ReleaseSurfaces();
  engine::IPanelHost* host = Ctx().windows.host;
  m_savedInputActive = host && host->GetInputActive() ? 1 : 0;
  m_messageWindowState = surfaces_ ? surfaces_->MessageWindowState() : 0;
  engine::CCursorSet* cursors = host ? host->Cursors() : nullptr;
  // The cursor is kept as a number counted from the end of the system slots, so a system cursor
  // gives a negative value. Without cursors it is 0.
  m_savedCursor = cursors ? cursors->GetCurrentSlot() - engine::CCursorSet::kSystemSlots : 0;
  m_state = kOpening;
  m_open = 1;
  return true;
}

// Answers true while the panel has taken the frame and false once it is closed.
bool CPanel::Frame(uint32_t time, const plat::Point* point) {
  m_frameTime = time;
  // A resting pointer sends no move, so hover handling runs only when the position has changed.
  if (point && (point->x != m_lastPointer.x || point->y != m_lastPointer.y)) {
    OnMouseMove(0, point);
    m_lastPointer = *point;
  }
  engine::CKeyboardState* keyboard = Ctx().keyboard;
  m_held[kHeldLeft] = keyboard && keyboard->IsDown(1) ? 1 : 0;
  m_held[kHeldRight] = keyboard && keyboard->IsDown(2) ? 1 : 0;
  m_held[kHeldMiddle] = 0;
  // While sprites move, the state handlers wait; a panel in kRunning gets no OnRunning until the
  // last sprite has arrived.
  if (m_spritesMoving) {
    UpdateSprites();
    return true;
  }
  switch (m_state) {
    case kOpening: OnOpening(); return true;
    case kRunning: OnRunning(); return true;
    case kAnimating: OnAnimating(); return true;
    case kFinishing:
      OnFinish();
      if (keyboard) {
        // The key bits are wiped after the panel has finished, so a key press that was pending
        // does not reach whatever reads the keyboard next.
        keyboard->m_down = engine::CKeyboardState::Bits{};
        keyboard->m_up = engine::CKeyboardState::Bits{};
      }
      return true;
    default: return false;
  }
}

// Clears the selection and the held buttons, which Frame has just filled, so a button still down
// from before does not count during opening. It leaves m_state alone, so Frame calls it again
// until other code sets the next state.
bool CPanel::OnOpening() {
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_held.fill(0);
  return false;
}

void CPanel::OnFinish() { ReleaseSurfaces(); }

bool CPanel::Invalidate() { return FlushDirty(); }

void CPanel::InputRepaint(const plat::Rect& area) {
  // The area is cut to the screen first, so a button partly outside does not ask for a repaint
  // beyond it.
  if (engine::IHostWindow* host = Ctx().host) host->RepaintRect(area.Intersect(plat::kScreenRect));
}

void CPanel::SetCursorPoint(const plat::Point* point) {
  // A position of (-1, -1) makes the next Frame see any point on the screen as new, so the hover
  // is worked out again even if the mouse has not moved.
  m_lastPointer = plat::Point{-1, -1};
  m_held.fill(0);
  OnMouseMove(0, point);
}

// ---------------------------------------------------------------------------
// Input.

int32_t CPanel::HitTest(const plat::Point* point) { return ItemAt(point); }
void CPanel::MoveFocus(uint32_t key) { MoveFocusBy(key); }
void CPanel::OnLButtonDown(uint32_t, const plat::Point* point) { HandleLButtonDown(point); }
void CPanel::OnLButtonUp(uint32_t, const plat::Point* point) { HandleLButtonUp(point); }
void CPanel::OnRButtonDown(uint32_t, const plat::Point*) { HandleRButtonDown(); }
void CPanel::OnMouseMove(uint32_t, const plat::Point* point) { HandleMouseMove(point); }
void CPanel::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { HandleKeyDown(key, repeat, flags); }
void CPanel::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) { HandleKeyUp(key, repeat, flags); }
void CPanel::OnEscapeKeyDown(uint32_t, uint32_t, uint32_t) { EscapeKeyDown(); }
void CPanel::OnEscapeKeyUp(uint32_t, uint32_t, uint32_t) { EscapeKeyUp(); }
// The four arrow hooks share one handler, which tells the directions apart by the key code; that
// is why they pass it on while Enter and Escape drop it.
void CPanel::OnUpKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnDownKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnLeftKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnRightKeyDown(uint32_t key, uint32_t, uint32_t) { ArrowKeyDown(key); }
void CPanel::OnEnterKeyDown(uint32_t, uint32_t, uint32_t) { EnterKeyDown(); }
// Enter's release also tells the handler whether the panel is running, so a key let go during
// opening or an animation can be told apart.
void CPanel::OnEnterKeyUp(uint32_t, uint32_t, uint32_t) { EnterKeyUp(m_state == kRunning); }

namespace {

// The key operations in the order of PanelKey: Tab, Enter, Ctrl, Escape,
// Page Up, Page Down, End, Home, Left, Up, Right, Down, F4.
const engine::PanelKeyOperations<CPanel> kKeyOperations{
    {&CPanel::OnTabKeyDown, &CPanel::OnEnterKeyDown, &CPanel::OnCtrlKeyDown,
     &CPanel::OnEscapeKeyDown, &CPanel::OnPageUpKeyDown,
     &CPanel::OnPageDownKeyDown, &CPanel::OnEndKeyDown, &CPanel::OnHomeKeyDown,
     &CPanel::OnLeftKeyDown, &CPanel::OnUpKeyDown, &CPanel::OnRightKeyDown,
     &CPanel::OnDownKeyDown, nullptr},
    {&CPanel::OnTabKeyUp, &CPanel::OnEnterKeyUp, &CPanel::OnCtrlKeyUp,
     &CPanel::OnEscapeKeyUp, &CPanel::OnPageUpKeyUp, &CPanel::OnPageDownKeyUp,
     &CPanel::OnEndKeyUp, &CPanel::OnHomeKeyUp, &CPanel::OnLeftKeyUp,
     &CPanel::OnUpKeyUp, &CPanel::OnRightKeyUp, &CPanel::OnDownKeyUp,
     &CPanel::OnF4KeyUp}};

}  // namespace

void CPanel::InputKey(PanelKey key, bool down, uint32_t vk, uint32_t repeat, uint32_t flags) {
  // The table picks the member function by key and direction, the first list for presses and the
  // second for releases. F4 has an entry for the release only. A new PanelKey needs its place in
  // both lists, in the same order.
  kKeyOperations.Call(*this, key, down, vk, repeat, flags);
}

}  // namespace branch2
