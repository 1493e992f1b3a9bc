// Popup skin pictures: the first byte says framed (odd) or plain, the next
// four the requested size (two little-endian 16-bit values); the rest is a
// picture file read by the image decoder. The skin is loaded, resized,
// restored and hit-tested.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/image_decoder.h"
#include "popups/vnq_wnd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t framed = data[0] & 1;
  const int32_t w = static_cast<int16_t>(data[1] | (data[2] << 8));
  const int32_t h = static_cast<int16_t>(data[3] | (data[4] << 8));
  engine::CImageDecoder decoder;
  std::unique_ptr<engine::CSurface> image = decoder.ReadAny(std::span<const uint8_t>(data + 5, size - 5));
  engine::CVNQWnd popup(nullptr);
  popup.Resize(w, h);
  if (!popup.LoadSkinFrom(framed, std::move(image))) {
    if (popup.m_kind != engine::kSkinNone || popup.m_backBuffer) __builtin_trap();
    return 0;
  }
  popup.Resize(h, w);
  popup.RestoreBackBuffer();
  if (popup.m_kind == engine::kSkinFrame && (popup.m_width % 16 || popup.m_height % 20 || popup.m_width < 48))
    __builtin_trap();
  if (popup.m_backBuffer && (popup.m_backBuffer->GetSize().x != popup.m_width)) __builtin_trap();
  popup.HitFrame(popup.m_width / 2, popup.m_height / 2);
  return 0;
}
