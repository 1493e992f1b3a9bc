#include "games/trenk2/graphics/layer_manager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"

namespace trenk2 {

CLayerManager::CLayerManager(engine::EngineContext& ctx, WindowSetMaker make_windows)
    : engine::CLayerManager(ctx, std::move(make_windows)) {
  SetTransitionForms(engine::TransitionForms::Trenk2());
}

// The base destroys in TRENK2's order: the message windows, the layers,
// the pending transition picture, then the frame-animation player (the rule
// loop frees its mask itself).
CLayerManager::~CLayerManager() = default;

// ---------------------------------------------------------------------------
// Save thumbnail.

bool CLayerManager::MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) {
  if (!bgr || width != ctx().profile.thumb_width || height != ctx().profile.thumb_height) return false;
  MakeThumbnail(bgr, layer == -1 ? GetScreenSurface() : Layer(layer));
  return true;
}

void CLayerManager::MakeThumbnail(uint8_t* buffer, const engine::CSurface* source) {
  if (!buffer) return;
  const int32_t tw = std::max(ctx().profile.thumb_width, 0), th = std::max(ctx().profile.thumb_height, 0);
  std::memset(buffer, 0, ThumbnailBytes());
  if (!source || source->m_bitsPerPixel != 32 || !source->HasColorBitmap() || tw == 0 || th == 0) return;
  const engine::PixelPlane p = source->ColorPlane();
  const int64_t ox = m_visibleX, oy = m_visibleY;
  uint8_t* out = buffer;
  for (int32_t y = 0; y < th; ++y) {
    const int64_t sy = oy + int64_t{y} * p.height / th;
    const bool row_in = sy >= 0 && sy < p.height;
    for (int32_t x = 0; x < tw; ++x, out += 3) {
      const int64_t sx = ox + int64_t{x} * p.width / tw;
      // A layer larger than the screen, shown at an offset, reaches past
      // its right or bottom edge here: those samples stay black.
      if (!row_in || sx < 0 || sx >= p.width) continue;
      const uint8_t* px = p.At32(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      out[0] = px[0];
      out[1] = px[1];
      out[2] = px[2];
    }
  }
}

// ---------------------------------------------------------------------------
// Display groups.

void CLayerManager::HideLayerGroups(int32_t kind, bool hide) {
  auto move = [hide](uint8_t& current, uint8_t& saved) {
    if (hide) {
      saved = current;
      current = 0;
    } else {
      current = saved;
      saved = 0;
    }
  };
  move(m_groups[0], m_groupsSaved[0]);
  if (kind == 2 || kind == -1) move(m_groups[1], m_groupsSaved[1]);
  if (kind == 3 || kind == -1) move(m_groups[2], m_groupsSaved[2]);
}

// ---------------------------------------------------------------------------
// Layer text.

void CLayerManager::DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                                  const VariableReader& variables) {
  engine::CSurface* s = Layer(layer);
  if (!s || !codes) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  const int32_t start_x = x;
  engine::CodedTextSink sink;
  sink.colour = [this](uint8_t r, uint8_t g, uint8_t b) { m_text.SetColour(r, g, b); };
  // The reader's code-2 switch is the shadow here.
  sink.draw = [&](const char* ch, bool shadow) {
    x += s->DrawString(x, y, m_text.ColorRef(), 0, font.get(), m_text.height, ch, shadow);
  };
  engine::ReadCodedText(codes, length, engine::FirstBranchOneByteTable(), ctx().language, variables, sink,
                        ctx().profile.backslash_escapes);
  RepaintLayerRect(layer, plat::Rect{start_x - 2, y - 2, x + 2, y + m_text.height + 2});
}

void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) {
  engine::CSurface* s = Layer(layer);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  RepaintLayerRect(layer, engine::DrawWrappedLines(
                              text, m_text, x, y,
                              [&](int32_t at_x, int32_t at_y, const char* line) {
                                return s->DrawStringEx(at_x, at_y, m_text.ColorRef(), font.get(), m_text.height,
                                                       line, m_text.antialias != 0);
                              },
                              engine::WrapLines::kUntilUsedUp));
}

// ---------------------------------------------------------------------------
// Effects.

void CLayerManager::RunEffect(int32_t effect, int32_t duration, int32_t p9, int32_t p10, int32_t p11,
                              int32_t p12) {
  switch (effect) {
    case 10:
    case 12: Mosaic(duration, effect == 12); break;
    case 13:
    case 14: Stripes(duration, p9, effect == 14); break;
    default: engine::CLayerManager::RunEffect(effect, duration, p9, p10, p11, p12); break;
  }
}

// One row of blocks is built once as a line of pixels and copied into each
// of its rows: small blocks would otherwise cost a fill call each (76800 of
// them for 2 x 2 blocks on the screen).
void CLayerManager::FillMosaicBlocks(int32_t block, bool centre) {
  const engine::TransitionWork& t = m_transition;
  if (block < 1 || t.width <= 0 || t.height <= 0) return;
  engine::PixelPlane d = t.screen->ColorPlane();
  const engine::PixelPlane sp = t.source->ColorPlane();
  std::vector<uint32_t> line(static_cast<size_t>(t.width));
  uint32_t* out = line.data();
  for (int64_t y = 0; y < t.height; y += block) {
    const int32_t sy = static_cast<int32_t>(centre ? std::min<int64_t>(y + block / 2, t.height - 1) : y);
    // A 32-bit source is read straight from its row; an 8-bit one through its colours.
    const uint8_t* srow = t.bytes_per_pixel == 4 ? sp.At32(t.src.left, t.src.top + sy) : nullptr;
    for (int64_t x = 0; x < t.width; x += block) {
      const int32_t sx = static_cast<int32_t>(centre ? std::min<int64_t>(x + block / 2, t.width - 1) : x);
      uint32_t c;
      if (srow)
        std::memcpy(&c, srow + 4 * static_cast<size_t>(sx), 4);
      else
        c = SourcePixel(sx, sy);
      const int64_t end = std::min<int64_t>(x + block, t.width);
      for (int64_t i = x; i < end; ++i) out[i] = c;
    }
    const int64_t rows = std::min<int64_t>(block, t.height - y);
    for (int64_t r = 0; r < rows; ++r)
      std::memcpy(d.At32(t.dst.x, t.dst.y + static_cast<int32_t>(y + r)), line.data(), line.size() * 4);
  }
}

void CLayerManager::Mosaic(int32_t duration, bool centre) {
  const engine::TransitionWork& t = m_transition;
  const int32_t larger = std::max(t.width, t.height);
  int32_t steps = 1;
  for (int32_t v = larger; v > 1; v /= 2) ++steps;
  const int64_t step = std::max(duration, 0) / steps;
  const uint32_t start = ClockNow();
  const plat::Rect whole{0, 0, t.width, t.height};
  for (int32_t k = 0;; ++k) {
    const int64_t block = int64_t{2} << std::min(k, 30);
    FillMosaicBlocks(static_cast<int32_t>(std::min<int64_t>(block, INT32_MAX)), centre);
    PresentStep(whole);
    WaitUntil(start + static_cast<uint32_t>((k + 1) * step));
    if (block >= t.width && block >= t.height) break;
  }
  FinalCopy();
}

void CLayerManager::Stripes(int32_t duration, int32_t width, bool columns) {
  const engine::TransitionWork& t = m_transition;
  const int32_t lines = columns ? t.width : t.height;
  const int32_t w = lines < width ? 1 : width;
  // A width below 1 has no stripes (and would divide by zero): the new
  // picture at once.
  if (w >= 1) {
    const int32_t steps = static_cast<int32_t>((int64_t{lines} + w - 1) / w);
    const int64_t step_time = steps > 0 ? std::max(duration, 0) / steps : 0;
    const uint32_t start = ClockNow();
    for (int32_t k = 0; k < steps; ++k) {
      const int64_t from = int64_t{k} * w;
      const int32_t to = static_cast<int32_t>(std::min<int64_t>(from + w, lines));
      CopyToScreen(Strip(static_cast<int32_t>(from), to, columns));
      // The clip region of the stripes so far: one band from the first.
      PresentStep(Strip(0, to, columns));
      WaitUntil(start + static_cast<uint32_t>((k + 1) * step_time));
    }
  }
  FinalCopy();
}

}  // namespace trenk2
