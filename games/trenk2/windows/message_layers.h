// The two lower levels of TRENK2's message window. The frame level holds
// the window's surfaces, place and size, its frame and face images, the
// three frame colour slots, the 32 string slots and the line layout
// heights; the log level adds the text font with its size and style, the
// backlog ring and the history view's look. TRENK2's chain is smaller
// than KOLVEN's: no panel and no button level under it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "games/trenk2/windows/message_window_extras.h"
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
  // Op 33's names in its order: the frame (as LoadFrame), then the face
  // image; the four names after it are read by the command and name nothing
  // TRENK2's window draws (it has no button level). A face that cannot be
  // loaded is reported by the archive and the window goes on without one.
  bool LoadImages(const char* const (&names)[6]);
  // The face image, drawn over the frame and under the text at the face
  // position (window coordinates); null takes it away. Redrawn at once.
  void SetFaceImage(std::unique_ptr<engine::CSurface> face);
  void SetFacePosition(int32_t x, int32_t y);
  // Shows the face's rectangle again (the frame's and the text's parts
  // under it too), while the window is shown.
  void RedrawFace() const;
  plat::Rect FaceRect() const;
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
  std::unique_ptr<engine::CSurface> m_faceImage;
  int32_t m_faceX = 0;
  int32_t m_faceY = 0;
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
  // Op 39 (only once the window has its frame): the text font's height,
  // which is also the line layout's font height and the backlog's size.
  void SetFontSize(int32_t size);
  // Op 40 (only once the window has its frame): bit 0 bold (weight 900,
  // else 400), bit 1 italic (the backlog's style byte), bit 2 the shadow.
  void SetFontStyle(uint32_t bits);
  // Op 248: which 0 bold, 1 italic, 2 shadow; the font is made anew when
  // `recreate` and the flag changed.
  void SetStyleFlag(int32_t which, bool value, bool recreate);
  // The font of the current height and flags; false (the old one kept)
  // when it cannot be made.
  bool CreateTextFont();

  std::unique_ptr<plat::Font> m_font;
  uint8_t m_bold = 1;
  uint8_t m_italic = 0;
  uint8_t m_shadow = 0;
  // The history view's look (the set's operations).
  HistoryLook m_history;
};

}  // namespace trenk2
