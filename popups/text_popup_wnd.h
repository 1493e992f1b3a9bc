// CTextPopupWnd: an item popup that also shows script text: a text area
// inside the skin, a blinking wait mark, a block of string slots, a click
// wait and the feeding of the log window. The string slots are its item
// text table: n slots of 256 bytes are the same block as 256 lines of n
// bytes, each line with its byte beside it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "popups/item_popup_wnd.h"
#include "popups/item_text_table.h"

namespace engine {

class CLogWnd;

// String-slot blocks: slot numbers are bytes everywhere, so a block of more
// than 256 slots could never be used; larger requests are refused.
constexpr int32_t kMaxStringSlots = 256;
constexpr int32_t kStringSlotBytes = 256;
constexpr int32_t kWaitMarkSize = 16;

// The two forms of a text popup's page, margin and character steps. KOLVEN's
// clears a page up to its right edge and flushes the log, sets the text
// area and the pen again on a resize, and counts a one-byte character
// other than a space as wide as a double-byte one. The paged form (SORBE's,
// TRENK2's, PELIM's and DORVA's) clears one pixel past the right edge,
// restarts the column count and breaks the log's line; a resize only moves
// the margins; a one-byte character is half the font size wide, a missing
// one the font size.
enum class TextPopupForm : uint8_t { kKolven, kPaged };

// The paged form's width of the character at `text`: the font size without
// one; in language 1 half the font size with fixed-pitch metrics (or
// without a font), else the font's width of its byte; in the others half
// the font size for each of its one or two bytes.
int32_t PagedCharWidth(const char* text, int32_t font_size, uint32_t language, bool fixed_pitch,
                       plat::Font* font);
// The part of a text popup that the paged form's cleared page redraws.
plat::Rect PagedClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t language);

class CTextPopupWnd : public CItemPopupWnd, public IItemTextTable {
 public:
  CTextPopupWnd(CPopupOverlayHost* host, uint8_t kind, TextPopupForm form = TextPopupForm::kKolven);

  uint8_t GetWindowKind() const override { return m_popupKind; }
  void SetLogWindow(CLogWnd* log) { m_log = log; }

  bool Resize(int32_t width, int32_t height) override;
  // A fresh page in the popup's form (ClearPage in the paged form).
  void NewPage();
  // The paged form's cleared page: the pen at the line start of the top
  // line, typing paced again, the back buffer back over the text area, the
  // column count restarted and, with the log on, a line break in the log.
  void ClearPage();
  // The paged form's character width (PagedCharWidth with this popup's font).
  int32_t CharWidth(const char* text) const;
  bool SetWaitMarkImage(const char* name);
  void ClearWaitMark();
  void SetWaitMarkPosition(int32_t x, int32_t y, int32_t flag);
  // The mark's place, kept inside the window.
  plat::Point WaitMarkPlace() const;
  void DrawWaitMark(int32_t frame);
  void EraseWaitMark();
  bool SetStringSlots(int32_t n);
  // IItemTextTable: lines of as many bytes as there are string slots.
  int32_t ItemTextWidth() const override { return m_strings ? m_stringSlots : 0; }
  std::string ItemText(int32_t line) const override;
  uint8_t ItemTextByte(int32_t line) const override;
  void WriteItemText(int32_t line, std::string_view text, uint8_t byte) override;
  void LogText(const char* text);
  void LogFlush();
  void LogClearPending();
  void LogPendingLines();
  int32_t MeasureChar(const char* text) const;
  // The text area of the current skin and size (left, top, right, bottom).
  void SetTextArea();

  // What the engine adds for a popup that shows text: types `text` (CP932)
  // from the cursor on at once, line by line inside the text area, and
  // logs it.
  void ShowText(const char* text);

  int32_t OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) override;

  void SetValueByte(uint8_t value) override { m_value = value; }

  // Fields, in the order the engine knows them.
  TextPopupForm m_form = TextPopupForm::kKolven;
  uint8_t m_textState = 1;  // 1 typing, 2 click wait
  uint8_t m_mode = 1;       // 1 text, 2 as the item popup
  uint8_t m_popupKind = 0;  // what GetWindowKind answers
  int32_t m_flag = 0;
  int32_t m_charDelay = 0;
  int32_t m_typingEnabled = 1;
  int32_t m_value = 0;
  int32_t m_cursorX = 0;
  int32_t m_cursorY = 0;
  int32_t m_textLeft = 0;
  int32_t m_textTop = 0;
  int32_t m_textRight = 0;
  int32_t m_textBottom = 0;
  int32_t m_lineStart = 0;
  std::array<char, 256> m_lineBuffer{};
  int32_t m_lineLength = 0;
  std::unique_ptr<CSurface> m_waitMark;
  CSurface m_waitMarkUnder;
  int32_t m_waitMarkX = 0;
  int32_t m_waitMarkY = 0;
  int32_t m_waitMarkFrames = 0;
  uint16_t m_waitMarkFlag = 0;
  int32_t m_waitMarkFrame = -1;
  std::unique_ptr<uint8_t[]> m_strings;
  int32_t m_stringSlots = 0;
  std::array<uint8_t, kItemTextLines> m_itemBytes{};
  std::array<char, 256> m_buffer{};
  uint8_t m_clickCaptured = 0;
  uint8_t m_voiceContinue = 1;
  uint8_t m_logPending = 0;
  int32_t m_textMargin = 16;
  std::array<std::string, 32> m_slots;
  int32_t m_slotIndex = -1;
  // The paged form's column count of the page (for the log).
  uint32_t m_columns = 0;

 protected:
  void OnSkinChanged() override { SetTextArea(); }
  // The margins of the skin and size, the pen left where it is.
  void SetTextMargins();

 private:
  CLogWnd* m_log = nullptr;
};

}  // namespace engine
