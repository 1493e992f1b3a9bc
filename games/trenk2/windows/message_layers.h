// The two lower levels of TRENK2's message window. The frame level holds
// the window's surfaces, place and size, its frame image, the three frame
// colour slots, the 32 string slots and the line layout heights; the log
// level adds the text font and the backlog ring. TRENK2's chain is smaller
// than KOLVEN's: no panel and no button level under it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/surface.h"
#include "platform/fonts.h"
#include "platform/types.h"
#include "windows/text_log_ring.h"

namespace trenk2 {

class CMessageFrameLayer {
 public:
  static constexpr int32_t kStringSlots = 32;
  static constexpr int32_t kInset = 16;

  CMessageFrameLayer() = default;
  virtual ~CMessageFrameLayer() = default;

  // Op 33: the frame image through the program's image archive; false
  // leaves the window without images (and closed).
  bool LoadFrame(const char* name);
  // The frame as a surface (the archive's load ends here too).
  bool SetFrame(std::unique_ptr<engine::CSurface> frame);
  void MoveTo(int32_t x, int32_t y);
  // Op 249: slot 0, 1 or 2 takes the value; other slots are ignored.
  void SetFrameColor(int32_t slot, uint32_t colour);
  // Op 37 (slots 0..31; others ignored).
  void SetStringSlot(int32_t slot, const char* text, int32_t length);
  const std::string& StringSlot(int32_t slot) const;
  // Draws the window over the part `src` of the screen whose top left lies
  // at `dest` of `target`.
  void DrawWindow(engine::CSurface& target, plat::Point dest, const plat::Rect& src) const;
  // Shows `r` (window coordinates) on the screen: one present of a rectangle.
  void Present(const plat::Rect& r) const;
  plat::Rect ScreenRect() const { return plat::Rect{m_posX, m_posY, m_posX + m_width, m_posY + m_height}; }
  plat::Rect InnerRect() const { return plat::Rect{kInset, kInset, m_width - kInset, m_height - kInset}; }

  std::unique_ptr<engine::CSurface> m_frameImage;
  std::unique_ptr<engine::CSurface> m_textSurface;
  uint8_t m_configured = 0;
  uint8_t m_open = 0;
  uint8_t m_shown = 0;
  int32_t m_posX = 0;
  int32_t m_posY = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::array<uint32_t, 3> m_frameColors{0xFFFFFF, 0, 0};
  std::array<std::string, kStringSlots> m_strings;
  int32_t m_fontHeight = 20;
  int32_t m_lineHeight = 24;
};

class CMessageLogLayer : public CMessageFrameLayer, public engine::CTextLogRing {
 public:
  static constexpr int32_t kFontHeight = 20;
  static constexpr int32_t kMaxPages = 99;

  CMessageLogLayer();
  ~CMessageLogLayer() override = default;

  // Every entry back to size 20, height 20, empty, style 0, value 0, no voice.
  void ClearBacklog() { ClearLog(); }
  // 2 inside the window, 1 elsewhere on the 640 x 480 screen, 0 outside.
  int32_t HitTestPoint(int32_t x, int32_t y) const;

  std::unique_ptr<plat::Font> m_font;
};

}  // namespace trenk2
