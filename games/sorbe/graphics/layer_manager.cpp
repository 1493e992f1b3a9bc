#include "games/sorbe/graphics/layer_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "games/sorbe/graphics/child_window_set.h"
#include "games/sorbe/graphics/surface_text.h"
#include "platform/window.h"

namespace sorbe {

namespace {

engine::CLayerManager::WindowSetMaker OrChildWindows(engine::CLayerManager::WindowSetMaker make) {
  if (make) return make;
  return [](engine::CLayerManager&) { return std::make_unique<CChildWindowSet>(); };
}

}  // namespace

CLayerManager::CLayerManager(engine::EngineContext& ctx, WindowSetMaker make_windows)
    : engine::CLayerManager(ctx, OrChildWindows(std::move(make_windows))) {
  m_text.SetColour(255, 255, 255);
  m_text.height = 16;
  m_text.SetStyle(1, 0);
  m_frameAnimationNames.fill("TEST.GSF");
  m_animations = std::make_unique<CSpriteAnimSet>(*this);
}

// The layers, the pending transition picture (the rule loop frees its mask
// itself), then the sprite animations.
CLayerManager::~CLayerManager() {
  for (auto& layer : m_layers) layer.reset();
  m_transitionPicture.reset();
  m_animations.reset();
}

bool CLayerManager::LoadAnimationLayer(int32_t layer, std::string_view name) {
  const int32_t n = layer & 127;
  SetLayer(n, nullptr);
  std::unique_ptr<engine::CSurface> sheet = m_animations->Load(n, name);
  const bool loaded = sheet != nullptr;
  SetLayer(n, std::move(sheet));
  return loaded;
}

void CLayerManager::FreeAnimationLayer(int32_t layer) {
  const int32_t n = layer & 127;
  m_animations->ResetLayerSlots(n);
  SetLayer(n, nullptr);
}

void CLayerManager::FreeAllAnimationLayers() {
  for (int32_t n = 0; n < kLayerCount; ++n) {
    if (m_animations->IsLayerUsed(n)) SetLayer(n, nullptr);
    m_animations->ResetLayerSlots(n);
  }
}

bool CLayerManager::TickAnimations(uint32_t frames) {
  m_animations->Tick(frames);
  return false;
}

void CLayerManager::SetPendingTransition(std::unique_ptr<engine::CSurface> picture) {
  m_transitionRect = picture ? plat::Rect{0, 0, picture->m_width, picture->m_height} : plat::Rect{};
  m_transitionPicture = std::move(picture);
}

// While a transition runs its work surface stands in for the screen where it
// lies (window coordinates); the rest of the window shows the screen.
void CLayerManager::Paint(plat::Window& window, const plat::Rect* area) {
  engine::CSurface* picture = m_transitionPicture.get();
  if (!picture || !picture->HasColorBitmap() || picture->m_bitsPerPixel != 32) {
    engine::CLayerManager::Paint(window, area);
    return;
  }
  const plat::Rect r = (area ? engine::NormalizedRect(*area) : plat::kScreenRect).Intersect(plat::kScreenRect);
  if (r.Empty()) return;
  const plat::Rect part = r.Intersect(m_transitionRect);
  if (part.Empty() || part.left != r.left || part.top != r.top || part.right != r.right || part.bottom != r.bottom)
    engine::CLayerManager::Paint(window, &r);
  if (part.Empty()) return;
  engine::CSurface& work = work_surface();
  work.FillRectColor(part, 0);
  work.Blit(plat::Point{part.left, part.top}, *picture,
            plat::Rect{part.left - m_transitionRect.left, part.top - m_transitionRect.top,
                       part.right - m_transitionRect.left, part.bottom - m_transitionRect.top});
  window.Present(reinterpret_cast<const uint32_t*>(work.ColorPlane().bits), plat::kScreenWidth, part);
}

void CLayerManager::DrawScreen(engine::DrawContext& dc, const plat::Rect& src, plat::Point dest) {
  DrawScreenRect(src.left, src.top, src.right, src.bottom, dc, dest.x, dest.y);
}

void CLayerManager::MakeThumbnail(uint8_t* buffer, int32_t layer) {
  MakeThumbnail(layer, kThumbWidth, kThumbHeight, buffer);
}

bool CLayerManager::MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) {
  if (!bgr || width != kThumbWidth || height != kThumbHeight) return false;
  std::memset(bgr, 0, kThumbBytes);
  const engine::CSurface* src = Layer(layer == -1 ? m_visibleLayer : layer);
  if (!m_visible || !src || src->m_bitsPerPixel != 32 || !src->HasColorBitmap()) return true;
  const engine::PixelPlane p = src->ColorPlane();
  const int32_t ow = std::min(p.width / 4, kThumbWidth), oh = std::min(p.height / 4, kThumbHeight);
  const int64_t x0 = m_visibleX, y0 = m_visibleY;
  uint8_t* out = bgr;
  for (int32_t j = 0; j < oh; ++j)
    for (int32_t i = 0; i < ow; ++i, out += 3) {
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t dy = 0; dy < 4; ++dy) {
        const int64_t sy = y0 + 4 * j + dy;
        if (sy < 0 || sy >= p.height) continue;
        for (int32_t dx = 0; dx < 4; ++dx) {
          const int64_t sx = x0 + 4 * i + dx;
          if (sx < 0 || sx >= p.width) continue;
          const uint8_t* px = p.At32(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
          for (int c = 0; c < 3; ++c) sum[c] += px[c];
        }
      }
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / 16);
    }
  return true;
}

// The codes, every byte counted off `length`: 0x00 ends; 0x01 r g b sets
// the text colour; 0x02 toggles between full-width and half-width digits
// (full-width at the start); 0x0A u16 variable, minimum digits, zero fill:
// the variable's number, character by character; 0xFF a run up to a zero
// byte: spaces dropped, bytes up to 0x80 the two-byte characters of the
// one-byte table, others two bytes with the next one (alone before the
// run's end); other codes are passed over. A code whose operands the
// length cuts ends the text.
void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const uint8_t* text, int32_t length,
                                    const VariableReader& variables) {
  const int32_t slot = layer & 127;
  engine::CSurface* s = Layer(slot);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  const engine::OneByteTable& table = engine::SecondBranchOneByteTable();
  const uint32_t language = ctx().language;
  int32_t pen = x;
  auto draw = [&](const char* bytes, int32_t n) {
    const char ch[3] = {bytes[0], n > 1 ? bytes[1] : '\0', '\0'};
    pen += DrawPlainString(*s, pen, y, m_text.ColorRef(), font.get(), 0, ch);
  };
  const uint8_t* p = text;
  int64_t left = std::max(length, 0);
  bool half_width = false;
  bool done = false;
  while (!done && left > 0) {
    const uint8_t code = *p++;
    --left;
    switch (code) {
      case 0x00: done = true; break;
      case 0x01:
        if (left < 3) {
          done = true;
          break;
        }
        m_text.SetColour(p[0], p[1], p[2]);
        p += 3;
        left -= 3;
        break;
      case 0x02: half_width = !half_width; break;
      case 0x0A: {
        if (left < 4) {
          done = true;
          break;
        }
        const int32_t var = p[0] | (p[1] << 8);
        char number[engine::kNumberTextBytes];
        const int32_t value = variables ? variables(var) : 0;
        if (engine::FormatNumberValue(value, p[2], p[3] != 0, half_width, language, number, sizeof number))
          for (const char* c = number; *c;) {
            const int32_t n = MaskedCharBytes(c);
            draw(c, n);
            c += n;
          }
        p += 4;
        left -= 4;
        break;
      }
      case 0xFF:
        while (left > 0) {
          const uint8_t c = *p++;
          --left;
          if (c == 0) break;
          if (c == ' ') continue;
          if (c <= 0x80) {
            if (const char* wide = table.Char(c)) draw(wide, 2);
            continue;
          }
          const bool pair = left > 0 && *p != 0;
          const char bytes[2] = {static_cast<char>(c), pair ? static_cast<char>(*p) : '\0'};
          if (pair) {
            ++p;
            --left;
          }
          draw(bytes, pair ? 2 : 1);
        }
        break;
      default: break;
    }
  }
  if (m_visible && m_visibleLayer == slot)
    RepaintLayerRect(slot, plat::Rect{x - 2, y - 2, pen + 2, y + m_text.height + 2});
}

void CLayerManager::BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t dst_layer, int32_t dx, int32_t dy, int32_t weight) {
  if (src_layer < 0 || src_layer >= kLayerCount) return;
  const engine::CSurface* src = m_layers[static_cast<size_t>(src_layer)].get();
  if (!src || src->m_alphaMode != 0 || !src->HasMask()) return;
  engine::CLayerManager::BlendLayerRectMasked(src_layer, x, y, width, height, dst_layer, dx, dy, weight);
}

// From 255 on all three: a scroll view or shake left on with no mode to
// step it would stay on the screen (the paint draws both) after a load.
void CLayerManager::ResetMode(uint8_t what) {
  if (what == 1 || what >= 255) m_mode = m_suspendedMode = 0;
  if (what == 2 || what >= 255) m_scrollViewOn = m_suspendedScrollOn = 0;
  if (what == 3 || what >= 255) m_shake.on = m_suspendedShakeOn = 0;
}

}  // namespace sorbe
