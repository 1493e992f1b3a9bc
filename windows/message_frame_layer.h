// The second layer of a message window: its images (frame, buttons,
// indicator), the surface the text is typed on, the font and the text
// colours, the script's 256 string slots, the face window, the window's
// place on the screen and its open and shown flags, and the drawing of the
// window onto the composed screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fonts.h"
#include "windows/message_buttons_layer.h"

namespace engine {

class CMessageFrameLayer : public CMessageButtonsLayer {
 public:
  static constexpr int32_t kStringSlots = 256;
  static constexpr int32_t kMaxFace = 4095;

  CMessageFrameLayer();
  ~CMessageFrameLayer() override;

  // Op 33. Loads the frame and, when named, the buttons and indicator
  // images (a missing one is reported by the image archive); false leaves the
  // window without images. A window that was open is closed.
  bool LoadImages(const char* frame, const char* buttons, const char* hit_mask, const char* indicator);
  // Op 32: the window's place (only once configured); old and new places are repainted.
  void MoveTo(int32_t x, int32_t y);
  // Op 37 (only once configured; slots 0..255).
  void SetStringSlot(int32_t slot, const char* text);
  const char* WindowString(int32_t slot) const;
  // Ops 39 and 40 (only once configured): bit 0 bold, bit 1 italic, bit 2 shadow.
  void SetFontSize(int32_t size);
  void SetFontStyle(uint32_t bits);
  // Op 248: which 0 bold, 1 italic, 2 shadow; `recreate` 1 makes the font anew.
  void SetStyleFlag(int32_t which, int32_t value, int32_t recreate);
  // Op 249: slot 0 text colour, 1 shadow colour, 2 a third colour that is only kept.
  void SetTextColor(int32_t slot, uint32_t color);
  void SetTextColorRGB(int32_t slot, uint8_t red, uint8_t green, uint8_t blue);
  bool CreateTextFont();
  // Types `text` into the text surface at (x, y); the advance, 0 without a surface.
  int32_t DrawTextAt(int32_t x, int32_t y, const char* text);
  void Show();
  void Hide();
  // 1 when the shown flag changed.
  int32_t SetHiddenFlag(int32_t hide, int32_t repaint);
  // Window coordinates, repainted on the main window at once.
  void InvalidateWindow();
  void InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h);
  void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Face n ("FW%03d", or "FW%03dB" for the frame variant, over the blank
  // face "FW000") drawn onto `target` at (x, y).
  bool DrawFace(int32_t n, int32_t x, int32_t y, CSurface* target, bool repaint);
  // Draws the window over `area` (its top left `dest`, the size of `src`)
  // of the composed screen.
  void DrawWindow(CSurface* target, plat::Point dest, const plat::Rect& src);
  plat::Rect ScreenRect() const { return plat::Rect{m_posX, m_posY, m_posX + m_width, m_posY + m_height}; }

  std::unique_ptr<CSurface> m_frameImage;
  std::unique_ptr<CSurface> m_textSurface;
  std::unique_ptr<CSurface> m_buttonsSurface;
  std::unique_ptr<CSurface> m_indicatorSurface;
  uint8_t m_configured = 0;
  uint8_t m_windowOpen = 0;
  uint8_t m_windowShown = 0;
  int32_t m_posX = 0;
  int32_t m_posY = 0;
  int32_t m_homeX = 0;
  int32_t m_homeY = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::unique_ptr<plat::Font> m_font;
  uint8_t m_bold = 1;
  uint8_t m_italic = 0;
  uint8_t m_shadow = 1;
  int32_t m_fontSize = 16;
  uint32_t m_textColor = 0xFFFFFF;
  uint32_t m_thirdColor = 0;
  uint32_t m_shadowColor = 0;
  std::array<std::unique_ptr<std::string>, kStringSlots> m_windowStrings;
  int32_t m_faceX = 0;
  int32_t m_faceY = 0;
  int32_t m_faceShown = 0;
  std::unique_ptr<CSurface> m_faceImage;
  // The slide of the window (the message window moves it).
  int32_t m_slideHomeX = 0;
  int32_t m_slideHomeY = 0;
  int32_t m_slideFromX = 0;
  int32_t m_slideFromY = 0;
  int32_t m_slideToX = 0;
  int32_t m_slideToY = 0;
  int32_t m_slideDistX = 0;
  int32_t m_slideDistY = 0;
  uint32_t m_slideDuration = 0;
  uint32_t m_slideStart = 0;
  uint8_t m_sliding = 0;
  uint8_t m_slideCloses = 0;
  uint8_t m_slideHideShow = 0;
  uint8_t m_slideHiding = 0;

 protected:
  // The images go: the panel lets go of them too, so no slot shows a freed one.
  void DeleteImages();
  static void RepaintScreen(const plat::Rect& area);
};

// A text surface for a frame of that size: alpha mode, zeroed alpha plane, black.
std::unique_ptr<CSurface> MakeTextSurface(int32_t width, int32_t height);

}  // namespace engine
