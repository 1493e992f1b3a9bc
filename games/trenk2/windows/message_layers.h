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
#include <vector>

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

  // ---- The history view (message_history.cpp) --------------------------------
  // The ring's pages drawn inside the window: one page per message, the
  // newest 99 before the one being written. While the view is open the
  // window shows its page surface in place of its text.
  struct HistorySettings {
    uint32_t text = 0xFFFFFF;
    uint32_t text_shadow = 0xFF0000;
    uint32_t page = 255;
    uint32_t page_shadow = 0xFF0000;
    int32_t page_x = 464;
    int32_t page_y = 4;
    int32_t page_size = 20;
    uint8_t show_page = 1;
    int32_t stored = 30;  // kept; no drawing reads it
    int32_t line_gap = 2;
  };
  static constexpr int32_t kHistoryFonts = 32;
  static constexpr int32_t kHistoryLeft = 16;

  // Lays the ring out for the view: the page starts, each entry's top and
  // the (size, style) pairs met. Returns the page count.
  int32_t LayoutHistory();
  int32_t HistoryPageCount() const { return static_cast<int32_t>(m_historyPages.size()); }
  // Opens the view on page `page` (clamped; -1 the last). False, and no
  // view, without a page or when the work surfaces cannot be made.
  bool OpenHistory(int32_t page = -1);
  void CloseHistory();
  bool IsHistoryOpen() const { return m_historyOpen != 0; }
  // A page on; at the last page the at-end byte is set and nothing moves.
  bool HistoryPageForward();
  bool HistoryPageBack();
  bool HistoryFirstPage();
  // A message begins here: an unfinished line ends first, then the next
  // entry starts the message (its page in the view). The window's new page
  // (code 3) marks its next line the same way.
  void StartBacklogMessage();
  // A key while the view is open; false when the key closed it.
  bool HistoryKey(uint32_t key);
  // The view's page as it is drawn (tests read it).
  void DrawHistoryPage();
  const std::vector<engine::CLogTextSize>& HistorySizes() const { return m_historySizes; }

  HistorySettings m_history;
  std::vector<int32_t> m_historyPages;  // the first entry of each page
  std::vector<engine::CLogTextSize> m_historySizes;
  std::vector<std::unique_ptr<plat::Font>> m_historyFonts;
  std::unique_ptr<plat::Font> m_historyPageFont;
  std::unique_ptr<engine::CSurface> m_historySurfaces[2];
  int32_t m_historyPage = 0;
  int32_t m_historyPageEnd = 0;  // the entry after the last page: the current message's start
  uint8_t m_historyOpen = 0;
  uint8_t m_historyAtEnd = 0;
  int32_t m_historyCursor = 0;

 private:
  plat::Font* HistoryFont(int32_t size, bool bold) const;
  // Entries of page n: [first, end) in ring order.
  void HistoryPageRange(int32_t n, int32_t& first, int32_t& end) const;
};

}  // namespace trenk2
