// TRENK2's message window: the top level of its chain. It types a coded
// text stream on the slow ticks (a count of updates between characters),
// obeys the stream's codes, wraps its lines (per character, or per word in
// language 1), waits for the player at click waits and full areas, and
// hands every piece it draws to the backlog ring below it. Every read of the
// stream is bounded by its length: past it the stream gives zeros.
//
// Leaving a mode, the click release, beginning a run and the run's escape
// rule are virtual: the programs built on this window change them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "games/trenk2/windows/message_layers.h"
#include "windows/message_text.h"

namespace engine {
class IMessageScript;
}

namespace trenk2 {

class CMessageWindow : public CMessageLogLayer {
 public:
  enum Mode : uint8_t { kNone = 0, kTyping = 1, kClickWait = 2, kChoiceWait = 3, kChoicePick = 4 };
  enum RunState : uint8_t { kCodes = 0, kPlain = 1, kInserted = 2 };
  static constexpr int32_t kStringSlotsUsed = 32;
  static constexpr size_t kInsertBytes = 257;
  static constexpr size_t kPieceBytes = 128;
  static constexpr size_t kLineBufferBytes = 80;
  static constexpr int32_t kVoiceChannel = 32;

  CMessageWindow();
  ~CMessageWindow() override = default;

  // Op 41 / op 42. Close also erases (kind-1 windows are the set's concern).
  void Open();
  void Close();
  void SetShown(bool shown);
  // Ops 43 and 44: the window keeps its own copy of the stream.
  virtual void BeginRun(const uint8_t* stream, int32_t length);
  void SetTextSpeed(int32_t speed) { m_speed = speed; }
  // One slow tick; true while the window still types.
  bool Update();
  void Redraw();
  void RedrawInner();
  void CancelWait();
  void NextLine();
  // The mouse in screen coordinates.
  void OnLButtonDown(int32_t x, int32_t y);
  virtual void OnLButtonUp(int32_t x, int32_t y);
  int32_t WindowState() const { return m_open ? (m_shown ? 1 : 2) : 0; }
  bool IsInClickWait() const { return m_mode == kClickWait; }
  // The advance of `text` as the window draws it.
  int32_t Width(const char* text) const;
  // The history view on `page` is opened at the next button release in the
  // window (below 0: no request).
  void RequestHistory(int32_t page) { m_historyRequest = page < 0 ? -1 : page; }
  int32_t m_historyRequest = -1;

  // ---- Fields ----------------------------------------------------------------
  engine::TextStream m_text;
  int32_t m_wait = 0;
  int32_t m_speed = 1;
  uint8_t m_mode = kNone;
  uint8_t m_runState = kCodes;
  uint8_t m_pause = 1;
  uint8_t m_clickWaits = 1;
  uint32_t m_shownChars = 0;
  plat::Rect m_textRect;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_lineStart = 0;
  uint32_t m_status = 0;
  plat::Rect m_dirty;
  uint8_t m_captured = 0;
  uint8_t m_rightHeld = 0;
  std::array<char, kInsertBytes + 1> m_insert{};
  size_t m_insertPos = 0;
  char m_voiceName[engine::kVoiceNameBytes + 1] = {};
  std::string m_lineBuffer;  // at most 79 bytes
  uint32_t m_textColor = 0xFFFFFF;
  uint8_t m_value = 0;        // op 218: the backlog's speaker field
  uint8_t m_backlogOn = 1;    // op 55 sub-command 19
  uint8_t m_skipPagePending = 0;
  uint8_t m_pageWaitPending = 0;  // the click wait of a full area: a new page follows
  std::string m_pendingChar;      // the character a full area's wait held back

 protected:
  // Leaving typing at the run's end: the script's wait ends.
  virtual void EndRun();
  // Whether the delay applies after a character (the shared rule).
  bool Paced() const;
  bool Skipping() const;
  engine::IMessageScript* Script() const;
  // A new page ends the backlog's page: the next line it takes begins a
  // message, so the history shows the page by itself.
  virtual void NotifyPageEnd();
  // Opens the history view on `page`.
  // STAND-IN: T05 builds the history view; until then the request is only taken.
  virtual void OpenHistory(int32_t page) {}

 private:
  void TypeStep();
  // false: the step stops (a wait, the end).
  bool RunCodes();
  bool RunPlain();
  bool RunInserted();
  // Takes one character of the current run state into `out`; false at its end.
  bool TakeChar(char out[3], bool& ended);
  // Whether `ch` must go to a new line first (the current line has something).
  bool WrapsBefore(const char* ch);
  bool SpaceAt(size_t k) const;
  int32_t NextWordWidth() const;
  // false: the new line made a wait (the step stops).
  bool NewLine();
  void NewPage();
  void BeginClickWait();
  void Flush();
  void DrawSlotLine(int32_t slot);
  void AddDirty(const plat::Rect& r);
  void AppendBacklog(const char* text);
  // The release's last step: a pending history request opens the view.
  void ServeHistoryRequest();
  std::string m_piece;
  int32_t m_pieceX = 0;
};

}  // namespace trenk2
