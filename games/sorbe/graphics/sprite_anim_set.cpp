/*
 * Reads animation definitions from an image archive entry, copies them into running slots and
 * steps those on a frame clock, drawing into the visible layer. Data goes from Load through
 * ReadDefinitions into m_definitions, then by Assign into m_slots; Tick hands the elapsed periods
 * to Advance for the slots that play. The open flag parts the two phases: Assign needs it set,
 * while Play, Resume and Stop need it clear, so the order is Load, Assign, CloseDefinitions, Play.
 * The sheet's pixels are not kept here: Load returns them, and a slot looks its sheet up by layer
 * number at each draw.
 */
#include "games/sorbe/graphics/sprite_anim_set.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "graphics/image_archive.h"
#include "graphics/image_decoder.h"
#include "graphics/layer_manager.h"
#include "platform/message_box.h"

namespace sorbe {

namespace {

constexpr const char* kMultipleOpen = "アニメーションの多重オープンが発生しました。";
constexpr const char* kLoadFailed = "%s の読み込みに失敗しました。";
constexpr uint8_t kMagic[4] = {'G', 'A', 'D', ' '};
constexpr size_t kHeaderBytes = 10;
constexpr size_t kRecordBytes = 12;
constexpr size_t kFrameBytes = 8;

// The byte at `at` is the low one: 0x34, 0x12 gives 0x1234. Nothing is checked here, so the caller
// must have made sure that both bytes exist.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

bool InRange(int32_t n) { return n >= 0 && n < CSpriteAnimSet::kSlots; }

}  // namespace

std::string GadEntryName(std::string_view name) {
  // The last part starts after the last separator; a trail byte of a
  // two-byte character is never one.
  size_t part = 0, dot = std::string_view::npos;
  // Steps by whole characters. The last byte counts as one character without asking for its
  // length, since no second byte follows it.
  for (size_t i = 0; i < name.size();) {
    const char* p = name.data() + i;
    const size_t n = i + 1 < name.size() ? static_cast<size_t>(engine::GetSjisCharByteCount(p)) : 1;
    if (n == 1 && (*p == '\\' || *p == '/' || *p == ':')) {
      part = i + 1;
      // A dot in a folder name must not count as the extension: "v1.2/cat" becomes "v1.2/cat.GAD",
      // not "v1.GAD".
      dot = std::string_view::npos;
    } else if (n == 1 && *p == '.') {
      dot = i;
    }
    i += n;
  }
  // Only the last dot of the last part cuts the name: "a.b.png" becomes "a.b.GAD".
  std::string out(name.substr(0, dot != std::string_view::npos && dot >= part ? dot : name.size()));
  return out + ".GAD";
}

// ---------------------------------------------------------------------------
// The slot.

void CSpriteAnimSlot::Reset() { *this = CSpriteAnimSlot{}; }

void CSpriteAnimSlot::ChooseFrameTime(engine::RuntimeRandom& random) {
  const SpriteFrame& f = m_frames[m_currentFrame];
  m_frameTime = f.time;
  // The runtime's rand() modulo the time: a time of 0 would divide by 0.
  if (f.random) m_frameTime = static_cast<uint16_t>(random.Next() % std::max<int32_t>(f.time, 1) + 1);
}

// Overlay: the saved background put back (erasing the previous frame), the
// frame drawn through the sheet's mask, the rectangle repainted on the
// screen. Opaque: the frame copied as it is by the layer manager, which
// repaints the visible layer itself.
void CSpriteAnimSlot::Draw(CSpriteAnimSet& set) {
  engine::CLayerManager& layers = set.layers();
  const engine::CSurface* sheet = layers.Layer(m_layer);
  if (!sheet) return;
  const SpriteFrame& f = m_frames[m_currentFrame];
  const int32_t visible_layer = layers.VisibleLayer();
  if (m_overlay) {
    engine::CSurface* visible = layers.Layer(visible_layer);
    if (visible && visible->m_bitsPerPixel == 32 && visible->HasColorBitmap()) {
      engine::DrawContext dc{visible->ColorPlane(), engine::DrawContext::Kind::kColor32};
      // The background has to come back before the masked draw, which leaves the previous frame
      // visible wherever the new one is transparent.
      if (m_background) {
        plat::Rect all{0, 0, m_width, m_height};
        m_background->BlitToDC(dc, all, plat::Point{m_x, m_y});
      }
      plat::Rect src{f.x, f.y, f.x + m_width, f.y + m_height};
      sheet->BlitMaskedToDC(dc, src, plat::Point{m_x, m_y});
    }
    // The slot's position counts from the layer's corner, the repainted rectangle from the visible
    // position: a slot at x 300 on a layer shown from x 100 is repainted at x 200.
    const plat::Point at = layers.VisiblePosition();
    layers.Repaint(plat::Rect{m_x - at.x, m_y - at.y, m_x + m_width - at.x, m_y + m_height - at.y});
  } else {
    layers.CopyLayerRect(m_layer, f.x, f.y, m_width, m_height, visible_layer, m_x, m_y);
  }
  if (ISpriteAnimHost* host = set.host()) host->RepaintPopups();
}

bool CSpriteAnimSlot::SaveBackground(CSpriteAnimSet& set) {
  // An existing bitmap is used again, which holds only while width and height stay the same. Move
  // keeps them, and Assign resets the slot first, which deletes the old bitmap.
  if (!m_background) {
    auto bitmap = std::make_unique<engine::CSurface>();
    if (!bitmap->Create(m_width, m_height, 1)) return false;
    m_background = std::move(bitmap);
  }
  engine::CLayerManager& layers = set.layers();
  // Without a visible layer the bitmap keeps what it held, and the result is still true.
  if (const engine::CSurface* visible = layers.Layer(layers.VisibleLayer())) {
    engine::DrawContext dc{m_background->ColorPlane(), engine::DrawContext::Kind::kColor32};
    plat::Rect src{m_x, m_y, m_x + m_width, m_y + m_height};
    visible->BlitToDC(dc, src, plat::Point{0, 0});
  }
  return true;
}

void CSpriteAnimSlot::PublishFrame(CSpriteAnimSet& set) {
  if (ISpriteAnimHost* host = set.host()) host->SetVariable(m_variable, m_currentFrame);
}

// The accumulator is 16 bits, but it is compared before it wraps: a frame
// time near 65535 would otherwise be missed whenever a tick's sum crosses
// 65536, and one of 65535 could never pass.
void CSpriteAnimSlot::Advance(CSpriteAnimSet& set, uint32_t frames) {
  const uint64_t sum = m_elapsed + uint64_t{frames} * kPeriodMs;
  m_elapsed = static_cast<uint16_t>(sum);
  // The time must be exceeded, not just reached. One period per tick adds up to 17, 34, 51: a
  // frame time of 50 ends on the third tick, one of 51 on the fourth.
  if (sum <= m_frameTime) return;
  // The surplus is dropped, so a tick of many periods still moves one frame and the next one gets
  // its full time.
  m_elapsed = 0;
  m_currentFrame = static_cast<uint8_t>(m_currentFrame + 1 >= m_frameCount ? 0 : m_currentFrame + 1);
  ChooseFrameTime(set.layers().ctx().random);
  Draw(set);
  // Tested only after a step: a slot started on its last frame first wraps to 0 and runs through
  // once. Without the loop flag the last frame stays on the picture when playing ends.
  if (m_currentFrame + 1 == m_frameCount && m_loop == 0) m_playing = 0;
  PublishFrame(set);
}

// ---------------------------------------------------------------------------
// The set.

CSpriteAnimSet::CSpriteAnimSet(engine::CLayerManager& layers) : layers_(layers) {}

CSpriteAnimSet::~CSpriteAnimSet() {
  for (CSpriteAnimSlot& s : m_slots) s.Reset();
  ResetDefinitions();
}

void CSpriteAnimSet::ResetDefinitions() {
  for (CSpriteAnimSlot& d : m_definitions) d.Reset();
}

// Each record is checked before it is read, but earlier records are already stored when a later
// one fails. The caller therefore has to reset the definitions on false.
bool CSpriteAnimSet::ReadDefinitions(std::span<const uint8_t> entry, int32_t layer, size_t& sheet_at) {
  if (entry.size() < kHeaderBytes) return false;
  const uint16_t count = U16(entry, 8);
  if (count > kSlots) return false;
  size_t at = kHeaderBytes;
  for (size_t i = 0; i < count; ++i) {
    // `at` never passes the entry's size, because the header and each full record were checked
    // before it moved, so this unsigned subtraction cannot wrap.
    if (entry.size() - at < kRecordBytes) return false;
    const std::span<const uint8_t> r = entry.subspan(at, kRecordBytes);
    const uint8_t frames = r[2];
    if (frames == 0 || frames > CSpriteAnimSlot::kMaxFrames) return false;
    // Whole frames left after the record's fixed part: 25 bytes hold 25 / 8 = 3, so a count of 3
    // passes and 4 is refused.
    if ((entry.size() - at - kRecordBytes) / kFrameBytes < frames) return false;
    CSpriteAnimSlot& d = m_definitions[i];
    d.m_inUse = 1;
    d.m_spare = r[0];
    d.m_overlay = r[1] != 0 ? 1 : 0;
    d.m_frameCount = frames;
    d.m_x = U16(r, 4);
    d.m_y = U16(r, 6);
    d.m_width = U16(r, 8);
    d.m_height = U16(r, 10);
    d.m_layer = static_cast<uint8_t>(layer);
    at += kRecordBytes;
    for (size_t k = 0; k < frames; ++k, at += kFrameBytes) {
      const std::span<const uint8_t> f = entry.subspan(at, kFrameBytes);
      d.m_frames[k] = SpriteFrame{U16(f, 0), U16(f, 2), U16(f, 4), static_cast<uint8_t>(f[6] != 0 ? 1 : 0)};
    }
  }
  // Two definitions with 3 and 1 frames take 12 + 24 and 12 + 8 bytes, so the sheet starts at 10 +
  // 36 + 20 = 66.
  sheet_at = at;
  return true;
}

// 1. A load while definitions are open: the multiple-open message, nothing
// changed. 2. The definitions reset and opened. 3. Layer 0 refused. 4. The
// name with ".GAD". 5. The whole entry read (a missing one reported by the
// archive set): not found closes the definitions. 6. Another magic: no
// sheet, the definitions open and empty until closed. 7. The records; ones
// that break the limits or the entry refuse the file whole, with its
// message, the definitions reset and closed. 8. The sheet decoded from the
// bytes after the records (a sheet that does not decode gives none).
std::unique_ptr<engine::CSurface> CSpriteAnimSet::Load(int32_t layer, std::string_view name) {
  if (m_definitionsOpen) {
    engine::ShowEngineMessage(engine::Sjis(kMultipleOpen), plat::kBoxOk);
    return nullptr;
  }
  ResetDefinitions();
  // Opened before the checks below, so each refusal that should leave the set usable has to clear
  // the flag again.
  m_definitionsOpen = 1;
  engine::IImageArchive* images = layers_.links().images;
  if (layer == 0 || !images) {
    m_definitionsOpen = 0;
    return nullptr;
  }
  const std::string file = GadEntryName(name);
  std::vector<uint8_t> entry;
  const engine::EntryRead read = engine::ReadImageEntry(*images, file, false, entry);
  if (read == engine::EntryRead::kMissing) {
    m_definitionsOpen = 0;
    return nullptr;
  }
  const std::span<const uint8_t> bytes(entry);
  // The flag stays set on this path: until CloseDefinitions, another Load gets the multiple-open
  // message and Play, Resume and Stop do nothing.
  if (read == engine::EntryRead::kRead && (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())))
    return nullptr;
  size_t sheet_at = 0;
  // A read that neither succeeded nor was missing ends here too, without its bytes being parsed.
  if (read != engine::EntryRead::kRead || !ReadDefinitions(bytes, layer, sheet_at)) {
    ResetDefinitions();
    m_definitionsOpen = 0;
    engine::ShowEngineMessage(engine::FormatText(engine::Sjis(kLoadFailed), file), plat::kBoxOk);
    return nullptr;
  }
  engine::CImageDecoder decoder;
  return decoder.ReadFormat1(bytes.subspan(sheet_at));
}

bool CSpriteAnimSet::Assign(int32_t slot, int32_t definition, int32_t start_frame, int32_t variable) {
  if (!m_definitionsOpen || !InRange(slot) || !InRange(definition)) return false;
  const CSpriteAnimSlot& d = m_definitions[static_cast<size_t>(definition)];
  // Refused before the slot is touched, so an empty definition leaves the slot's former animation
  // running.
  if (!d.m_inUse) return false;
  CSpriteAnimSlot& s = m_slots[static_cast<size_t>(slot)];
  // Clears the loop flag, the elapsed time and the saved background as well, so SetLoop has to
  // come after Assign. The fields are then copied one by one because the slot owns its background
  // through a unique_ptr and cannot be copied whole.
  s.Reset();
  s.m_variable = static_cast<uint16_t>(variable);
  s.m_inUse = d.m_inUse;
  s.m_spare = d.m_spare;
  s.m_overlay = d.m_overlay;
  s.m_frameCount = d.m_frameCount;
  s.m_x = d.m_x;
  s.m_y = d.m_y;
  s.m_width = d.m_width;
  s.m_height = d.m_height;
  s.m_layer = d.m_layer;
  std::copy_n(d.m_frames.begin(), d.m_frameCount, s.m_frames.begin());
  s.m_playing = 0;
  s.m_currentFrame = 0;
  // A start frame outside the definition becomes 0: with 3 frames, 2 is kept and 3 gives 0. Play
  // begins there, while Resume on a fresh slot begins at the current frame, 0.
  s.m_startFrame = static_cast<uint8_t>(start_frame >= 0 && start_frame < d.m_frameCount ? start_frame : 0);
  if (s.m_overlay) s.SaveBackground(*this);
  return true;
}

// Running slots hold their own copies, so they keep their frames when the definitions are cleared.
void CSpriteAnimSet::CloseDefinitions() {
  ResetDefinitions();
  m_definitionsOpen = 0;
}

// One bad end refuses the whole range: 14 to 16 does nothing, not even for slots 14 and 15.
bool CSpriteAnimSet::SlotRange(int32_t first, int32_t last) const {
  return !m_definitionsOpen && first <= last && InRange(first) && InRange(last);
}

// Slots are drawn in rising order, so where two overlap the higher number lands on top.
void CSpriteAnimSet::Play(int32_t first, int32_t last) {
  if (!SlotRange(first, last)) return;
  for (int32_t i = first; i <= last; ++i) {
    CSpriteAnimSlot& s = m_slots[static_cast<size_t>(i)];
    if (!s.m_inUse) continue;
    s.m_playing = 1;
    s.m_currentFrame = s.m_startFrame;
    s.ChooseFrameTime(layers_.ctx().random);
    s.PublishFrame(*this);
    s.Draw(*this);
  }
}

void CSpriteAnimSet::Resume(int32_t first, int32_t last) {
  if (!SlotRange(first, last)) return;
  for (int32_t i = first; i <= last; ++i) {
    CSpriteAnimSlot& s = m_slots[static_cast<size_t>(i)];
    if (!s.m_inUse) continue;
    s.m_playing = 1;
    // A slot that ran out without looping stands on its last frame, so resuming it starts the
    // sequence over: with 3 frames, index 2 becomes 0.
    if (s.m_currentFrame + 1 >= s.m_frameCount) s.m_currentFrame = 0;
    s.ChooseFrameTime(layers_.ctx().random);
    s.PublishFrame(*this);
    s.Draw(*this);
  }
}

void CSpriteAnimSet::Stop(int32_t keep, int32_t first, int32_t last) {
  if (!SlotRange(first, last)) return;
  for (int32_t i = first; i <= last; ++i) {
    CSpriteAnimSlot& s = m_slots[static_cast<size_t>(i)];
    // A slot that has already ended by itself is skipped, so it stays on its last frame even with
    // keep 0.
    if (!s.m_inUse || !s.m_playing) continue;
    s.m_playing = 0;
    if (keep == 0) s.m_currentFrame = s.m_startFrame;
    s.PublishFrame(*this);
    s.Draw(*this);
  }
}

void CSpriteAnimSet::SetLoop(int32_t slot, int32_t flag) {
  if (!InRange(slot) || (flag != 0 && flag != 1)) return;
  m_slots[static_cast<size_t>(slot)].m_loop = static_cast<uint8_t>(flag);
}

void CSpriteAnimSet::Move(int32_t slot, int32_t x, int32_t y) {
  if (!InRange(slot)) return;
  CSpriteAnimSlot& s = m_slots[static_cast<size_t>(slot)];
  s.m_x = static_cast<uint16_t>(x);
  s.m_y = static_cast<uint16_t>(y);
  // The saved pixels must belong to the new place, since the next Draw puts them back there.
  if (s.m_overlay) s.SaveBackground(*this);
}

// A stopped slot still counts, since it can be resumed and needs its sheet.
bool CSpriteAnimSet::IsLayerUsed(int32_t layer) const {
  return std::any_of(m_slots.begin(), m_slots.end(),
                     [layer](const CSpriteAnimSlot& s) { return s.m_inUse && s.m_layer == layer; });
}

void CSpriteAnimSet::ResetLayerSlots(int32_t layer) {
  for (CSpriteAnimSlot& s : m_slots)
    if (s.m_layer == layer) s.Reset();
}

bool CSpriteAnimSet::IsAnyPlaying() const {
  return std::any_of(m_slots.begin(), m_slots.end(), [](const CSpriteAnimSlot& s) { return s.m_playing != 0; });
}

// The open flag is not tested: slots already playing go on while definitions are being loaded and
// assigned.
void CSpriteAnimSet::Tick(uint32_t frames) {
  for (CSpriteAnimSlot& s : m_slots)
    if (s.m_playing) s.Advance(*this, frames);
}

}  // namespace sorbe
