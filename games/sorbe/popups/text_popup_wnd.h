// SORBE's text popups (script windows 0-4): an item popup that also types
// the script's coded text character by character inside its skin (text
// mode), or shows its items (selection mode), with a click wait and its
// animated wait icon, a table of item text lines the text inserts (names,
// running text), and the hand-off of every character to the log.
//
// What the typing asks of the game (the script's skips and variables, the
// keys, the sounds, the sprite animations, the end of the script's wait)
// comes through ITextPopupHost, which the main window serves.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "games/sorbe/popups/item_popup_wnd.h"
#include "popups/item_text_table.h"

namespace engine {
class CLogWnd;
class CSurface;
}

namespace sorbe {

class ISpriteAnimations;

class ITextPopupHost {
 public:
  virtual ~ITextPopupHost() = default;
  // The script skips (either kind).
  virtual bool IsSkipping() = 0;
  // Read-text skip applies to the message.
  virtual bool CanSkipMessage() = 0;
  // As of the last input event.
  virtual bool ShiftHeld() = 0;
  virtual bool CtrlHeld() = 0;
  virtual int32_t GetVariable(int32_t index) = 0;
  // The script's wait on the text ends (it goes on).
  virtual void EndWait() = 0;
  // The main window's end-of-text hook.
  virtual void TextEnded() {}
  // Null without the sprite animations.
  virtual ISpriteAnimations* Sprites() = 0;
  // A voice or an awaited sound plays (the sound manager exists).
  virtual bool IsWaitSoundPlaying() = 0;
  // The voice channel (32) plays.
  virtual bool IsVoicePlaying() = 0;
  // A press at the click wait: skip and automatic mode end.
  virtual void CancelSkipAndAutoMode() = 0;
  // The log setting is on.
  virtual bool LogEnabled() = 0;
  // A left release on the window in text mode, inside it or the client
  // area; `ended_wait` when it ended the click wait (nothing more in SORBE).
  virtual void TextModeRelease(bool ended_wait) {}
};

class CTextPopupWnd : public CItemPopupWnd, public engine::IItemTextTable {
 public:
  static constexpr int32_t kItemLines = 256;
  static constexpr int32_t kInsertBytes = 256;
  static constexpr int32_t kIconSize = 16;
  static constexpr int32_t kTextMargin = 16;
  static constexpr int32_t kFramedTopMargin = 10;
  static constexpr uint16_t kNoCountdown = 65535;

  enum State : uint8_t { kIdle = 0, kTyping = 1, kClickWait = 2 };
  enum SubState : uint32_t { kReadingCodes = 0, kLiteral = 1, kInserted = 2 };

  explicit CTextPopupWnd(engine::CPopupOverlayHost* host);
  ~CTextPopupWnd() override;

  void SetTextHost(ITextPopupHost* host) { m_textHost = host; }
  void SetLogWindow(engine::CLogWnd* log) { m_log = log; }
  // The per-character delay in frame steps (0 or less types at once), from
  // the settings sheet and op 38 alike.
  void SetTypingDelay(int32_t delay) override { m_typingDelay = delay; }
  int32_t TypingDelay() const override { return m_typingDelay; }

  // Text mode: the margins, the pen at the top left, the window shown (the
  // back buffer restored when it was visible already).
  virtual bool EnterTextMode();
  // Selection mode with the item popup's selection.
  virtual bool EnterSelectionMode(int32_t count, uint8_t flags);
  // The current mode left: the other one when still wanted, else hidden.
  // False without a mode.
  virtual bool LeaveCurrentMode();
  bool Resize(int32_t width, int32_t height) override;

  // Types `length` bytes of coded text; a window that is not shown lets the
  // script go on at once. The bytes stay the caller's until the text ends.
  void StartText(const uint8_t* text, int32_t length);
  // One frame step: typing, or the click wait's animation.
  void Tick();
  void TypeStep();
  // 1 when the page is full (cleared under a skip, else a click wait).
  virtual int32_t NewLine();
  virtual void ClearPage();
  void InsertName(int32_t line);
  void EnterClickWait();
  void ClickWaitTick();
  void EndClickWait();
  void EndText();
  // Pixels the character at `text` takes (null: the font size).
  virtual int32_t CharWidth(const char* text) const;

  // The item text table: 256 lines of `width` bytes.
  bool SetItemTextWidth(int32_t width);
  // Lines 0-255: the text (up to the width, the rest zero) and its byte.
  virtual void SetItemText(int32_t line, const char* text, uint8_t byte);
  // The line up to its zero (at most out_size - 1 bytes) and a zero; empty
  // for a line outside the table.
  virtual void GetItemText(int32_t line, char* out, size_t out_size) const;
  // IItemTextTable: the same table.
  int32_t ItemTextWidth() const override { return m_itemTable ? m_itemWidth : 0; }
  std::string ItemText(int32_t line) const override;
  uint8_t ItemTextByte(int32_t line) const override;
  void WriteItemText(int32_t line, std::string_view text, uint8_t byte) override;
  // The wait icon's sheet (frames of 16 x 16 side by side) from the image
  // archive; false when missing.
  bool LoadWaitIcon(const char* name);
  // A sheet of the caller's (tests, the loader above).
  void SetWaitIconSheet(std::unique_ptr<engine::CSurface> sheet);
  void SetWaitIcon(int32_t x, int32_t y, uint16_t frame_delay);
  void ReleaseWaitIcon();
  void CancelWait();
  uint8_t IsSelecting() const { return m_modeBits; }

  // Text window 0's script value and the main window's care.
  int32_t Mode() const override { return m_state; }
  void LeaveMode() override { LeaveCurrentMode(); }
  void FrameStep() override { Tick(); }
  uint32_t IdleFrames() override;
  void SkipFrames(uint32_t n) override;
  bool IsScriptShown() const override { return m_shown != 0 && m_mode != 0; }
  bool IsHideable() const override { return m_hideable != 0; }
  bool EnterSelection(int32_t count, uint8_t flags) override { return EnterSelectionMode(count, flags); }
  void EndSelection() override;
  int32_t OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  // The main window's press and release away from this window (a press on
  // the window comes through its own handler): in text mode the same as a
  // click on the window.
  void OnFrameLButtonDown(plat::Point point) override;
  void OnFrameLButtonUp(plat::Point point) override;
  void LeaveClickWait() override;

  // Fields, in their order.
  uint8_t m_state = kIdle;
  uint8_t m_mode = 0;      // 0 none, 1 text, 2 selection
  uint8_t m_modeBits = 0;  // bit 0 text wanted, bit 1 selection wanted
  int32_t m_delayCounter = 0;
  int32_t m_typingDelay = 0;
  uint32_t m_paced = 1;
  uint32_t m_subState = kReadingCodes;
  int32_t m_penX = 0;
  int32_t m_penY = 0;
  int32_t m_textLeft = 0;
  int32_t m_textTop = 0;
  int32_t m_textRight = 0;
  int32_t m_textBottom = 0;
  int32_t m_lineStart = kTextMargin;
  const uint8_t* m_text = nullptr;
  int32_t m_remaining = 0;
  std::array<char, kInsertBytes> m_insert{};
  int32_t m_insertPos = 0;
  std::unique_ptr<engine::CSurface> m_iconSheet;
  std::unique_ptr<engine::CSurface> m_iconUnder;
  int32_t m_iconX = 0;
  int32_t m_iconY = 0;
  uint8_t m_iconFrames = 0;
  uint8_t m_iconFrame = 0;
  uint16_t m_iconDelay = 0;
  uint16_t m_iconCountdown = 0;
  uint16_t m_idleFrames = 0;  // the countdown's ticks IdleFrames last let the loop sleep through
  std::unique_ptr<uint8_t[]> m_itemTable;
  uint16_t m_itemWidth = 0;
  std::array<uint8_t, kItemLines> m_itemBytes{};
  uint8_t m_pressed = 0;
  uint8_t m_clickWaits = 1;
  uint32_t m_columns = 0;
  int32_t m_fixedIndent = -1;
  // Op 32's bit 4 clear: shown and hidden with the others.
  uint8_t m_hideable = 1;
  uint8_t m_iconDrawn = 0;
  uint8_t m_logIndent = 0;

 protected:
  void SetTextMargins();
  bool SkipRuns();
  bool ClickWaitPassed();
  // The next code of the block; false when the step ends here.
  bool ReadCode();
  // One character run of the literal text or the insertion; false when the
  // step ends here.
  bool TypeRun(bool& wrote);
  // Takes `n` operand bytes (false: the block ended inside them, the text ends).
  bool TakeOperands(int32_t n, uint8_t* out);
  // Draws `piece` at the pen (columns, log, text), the pen moved on.
  void TypePiece(std::string_view piece);
  void Insert(std::string_view text);
  void LogText(std::string_view text);
  void LogLineBreak();
  void DrawWaitIcon();
  // `redraw` false: the back buffer only, for a frame step that draws the
  // next frame over the same square at once.
  void EraseWaitIcon(bool redraw = true);
  plat::Point WaitIconPlace() const;

  ITextPopupHost* m_textHost = nullptr;
  engine::CLogWnd* m_log = nullptr;
};

}  // namespace sorbe
