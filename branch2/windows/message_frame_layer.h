// The second layer of the second branch's message window: the frame and the
// surface the text is typed on, the font with its bold, italic and
// text-drawing flags, the three colour slots, the window's place on the
// screen with its home position, the face window, the slide record, the
// script's 256 string slots and the repainting of the window's rectangles
// on the main window. The message window above it drives all of it; the
// holder reads it through the accessors.
//
// Window coordinates have the window's top left at (0, 0); the screen is
// the main window's 640 x 480 client area.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/media/alpha_surface.h"
#include "branch2/windows/message_buttons_layer.h"
#include "graphics/region.h"
#include "platform/fonts.h"

namespace branch2 {

// The window's slide in y (the message window runs it).
struct CMessageSlide {
  int32_t returnX = 0;  // where a slide back ends (the place before hiding)
  int32_t returnY = 0;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t endX = 0;
  int32_t endY = 0;
  int32_t distance = 0;  // end y - start y
  uint32_t duration = 0;
  uint32_t startTime = 0;
  uint8_t running = 0;
  uint8_t closeAfter = 0;   // the window closes when the slide ends
  uint8_t returnSlide = 0;  // started by the script's hide and show
  uint8_t hiding = 0;       // towards the screen's bottom edge
};

class CMessageFrameLayer : public CMessageButtonsLayer {
 public:
  static constexpr int32_t kStringSlots = 256;
  static constexpr int32_t kColorSlots = 3;
  static constexpr int32_t kDefaultFontHeight = 16;

  explicit CMessageFrameLayer(IPanelSurfaces* surfaces = nullptr);
  ~CMessageFrameLayer() override;

  // The frame's images as the frame images were loaded: the frame (its
  // size the window's), the second and third images and the names the
  // buttons read their part tables from. Null images are none.
  void ComposeFrame(std::string_view name, std::unique_ptr<CAlphaSurface> frame, int32_t width, int32_t height,
                    std::unique_ptr<CAlphaSurface> second, std::string_view second_name,
                    std::unique_ptr<CAlphaSurface> third);
  // The font anew: the font height, weight 900 when bold else 400, italic
  // from its flag, face and character set of the language's font; false
  // (the old font kept) when it cannot be made.
  bool CreateTextFont();
  // The text (CP932, zero-terminated) on the text surface at (x, y) in
  // colour slots 0 and 1 with the font, the font height and the
  // text-drawing flag; the drawn width, 0 without a text surface.
  int32_t DrawText(int32_t x, int32_t y, const char* text);
  // Window coordinates, repainted on the main window at once.
  void InvalidateArea(int32_t x, int32_t y, int32_t width, int32_t height);
  void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void InvalidateWindow();
  // The bounding box of a region of window rectangles (nothing when empty).
  void InvalidateRegion(const engine::Region& region);
  // Only with the frame loaded: the position and home position become
  // (x, y), the old and new window rectangles are repainted (their union,
  // clipped to the screen) and the buttons' origin follows.
  void MoveWindow(int32_t x, int32_t y);
  // Only while loaded and shown: 1 when the active flag changed (then the
  // window is invalidated when asked), else 0.
  int32_t SetActive(int32_t active, int32_t invalidate);
  // Slots 0-2 (0 the text, 1 its second colour); others ignored.
  void SetFrameColor(int32_t slot, uint32_t colour);
  uint32_t FrameColor(int32_t slot) const;
  // Only with the frame loaded: bit 0 bold, bit 1 italic, bit 2 the
  // text-drawing flag; the font is made anew.
  void SetFrameFlags(uint32_t value);
  // One flag: 0 bold, 1 italic, 2 the text-drawing flag; with `recreate`
  // the font is made anew when the value changed. Others ignored.
  void SetFrameFlag(int32_t which, int32_t value, bool recreate);
  // Only with the frame loaded: the font height (the line unit) and the font anew.
  void SetFontHeight(int32_t height);
  // Only with the frame loaded, slots 0-255: a copy of the text; the same
  // text again changes nothing.
  void SetStringSlot(int32_t slot, const char* text);
  // Null when unset or out of range.
  const char* WindowString(int32_t slot) const;
  // With the frame loaded and the window hidden: shown and active, the
  // buttons prepared and drawn, the window invalidated.
  void Show();

  // --- What the holder and the layer manager read ------------------------------------
  bool IsFrameLoaded() const { return m_frameLoaded != 0; }
  bool IsShown() const { return m_shown != 0; }
  bool IsActiveFlag() const { return m_active != 0; }
  bool IsSlideRunning() const { return m_slide.running != 0; }
  plat::Point Position() const { return plat::Point{m_posX, m_posY}; }
  plat::Point HomePosition() const { return plat::Point{m_homeX, m_homeY}; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  // The window's rectangle on the screen.
  plat::Rect WindowRect() const { return plat::Rect{m_posX, m_posY, m_posX + m_width, m_posY + m_height}; }
  int32_t FontHeight() const { return m_fontHeight; }
  bool Bold() const { return m_bold != 0; }
  bool Italic() const { return m_italic != 0; }
  bool TextDrawingFlag() const { return m_textDrawing != 0; }
  plat::Font* TextFont() const { return m_font.get(); }
  CAlphaSurface* FrameSurface() const { return m_frameSurface.get(); }
  CAlphaSurface* TextSurface() const { return m_textSurface.get(); }
  CAlphaSurface* SecondImage() const { return m_secondImage.get(); }
  CAlphaSurface* ThirdImage() const { return m_thirdImage.get(); }
  const std::string& FrameName() const { return m_frameName; }
  const std::string& SecondName() const { return m_secondName; }
  plat::Point FacePosition() const { return plat::Point{m_faceX, m_faceY}; }
  int32_t FaceNumber() const { return m_faceNumber; }
  const CMessageSlide& Slide() const { return m_slide; }

 protected:
  // The buttons draw into the frame from its second and third images.
  CAlphaSurface* ButtonTarget() override { return m_frameSurface.get(); }
  CAlphaSurface* ButtonSecondImage() override { return m_secondImage.get(); }
  CAlphaSurface* ButtonThirdImage() override { return m_thirdImage.get(); }
  // Repaints `old_rect` and the window's rectangle now, their union
  // clipped to the screen (a move or a slide step).
  void RepaintMoved(const plat::Rect& old_rect);
  // Repaints a screen rectangle clipped to the screen.
  static void RepaintScreen(const plat::Rect& area);
  // The frame, text, second and third images deleted.
  void DeleteFrameImages();

  uint8_t m_frameLoaded = 0;
  uint8_t m_shown = 0;
  uint8_t m_active = 0;
  uint8_t m_hoverCursor = 0;
  int32_t m_posX = 0;
  int32_t m_posY = 0;
  int32_t m_homeX = 0;
  int32_t m_homeY = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::unique_ptr<plat::Font> m_font;
  uint8_t m_bold = 1;
  uint8_t m_italic = 0;
  uint8_t m_textDrawing = 1;
  std::array<uint32_t, kColorSlots> m_colors{0xFFFFFFu, 0u, 0u};
  int32_t m_fontHeight = kDefaultFontHeight;
  std::unique_ptr<CAlphaSurface> m_frameSurface;
  std::unique_ptr<CAlphaSurface> m_textSurface;
  std::unique_ptr<CAlphaSurface> m_secondImage;
  std::unique_ptr<CAlphaSurface> m_thirdImage;
  std::string m_frameName;
  std::string m_secondName;
  int32_t m_faceX = 0;
  int32_t m_faceY = 0;
  int32_t m_faceNumber = -1;
  std::unique_ptr<CAlphaSurface> m_faceImage;  // only while it is drawn
  CMessageSlide m_slide;
  std::array<std::unique_ptr<std::string>, kStringSlots> m_stringSlots;
};

}  // namespace branch2
