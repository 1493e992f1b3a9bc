// TRENK2's message window: the top level of its chain. It types a coded
// text stream on the slow ticks (a count of updates between characters),
// obeys the stream's codes, wraps its lines (per character, or per word in
// language 1), waits for the player at click waits and full areas, and
// hands every piece it draws to the backlog ring below it. Every read of the
// stream is bounded by its length: past it the stream gives zeros.
//
// The press and the release, the choice release, beginning and ending a
// run, the per-frame update and the click items' drawing are virtual: the
// programs built on this window change them. Whether a backslash escapes
// the next character is the program profile's `backslash_escapes`.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "games/trenk2/windows/message_layers.h"
#include "windows/choice_records.h"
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
  virtual bool Update();
  // When Update next has work with no input meanwhile (see
  // engine::kIdleEveryCall): every call while it types (its delay counts
  // updates) or passes a click wait by a skip; nothing otherwise.
  virtual uint32_t IdleDue() const;
  void Redraw();
  void RedrawInner();
  void CancelWait();
  void NextLine();
  // The mouse in screen coordinates.
  virtual void OnLButtonDown(int32_t x, int32_t y);
  virtual void OnLButtonUp(int32_t x, int32_t y);
  int32_t WindowState() const { return m_open ? (m_shown ? 1 : 2) : 0; }
  bool IsInClickWait() const { return m_mode == kClickWait; }
  // The advance of `text` as the window draws it.
  int32_t Width(const char* text) const;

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

  // ---- Choices and click items (message_window_choices.cpp) ------------------
  // A choice is shown in mode 3 and takes its pick in mode 4; the pick (or
  // the right button held at the release) goes back to mode 3. Record and
  // item rectangles are window coordinates, the mouse gets screen ones.
  static constexpr int32_t kChoices = 32;
  static constexpr int32_t kClickItems = 32;
  static constexpr int32_t kNotYet = -2;
  static constexpr int32_t kAnswerNone = 254;   // nothing chosen
  static constexpr int32_t kAnswerRight = 255;  // the right button held at the release
  static constexpr uint8_t kKindText = 1, kKindChoice = 2;
  enum ChoiceInput : uint8_t { kInputNone = 0, kInputFinish = 1, kInputSelect = 2 };

  // Op 19: normal text, shadow, box; hover text, shadow, box.
  void SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6);
  // Op 21: record i at (x, y, w, h) from the text area's top left.
  void SetChoiceItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h);
  // Op 214: choice i's text, `value` bytes of `text` (up to its zero).
  void SetChoiceText(int32_t i, const char* text, int32_t value);
  // Op 26: every record and click item emptied.
  void ClearChoices();
  // Op 28: the next of 32 click items (a 33rd is ignored).
  void AddClickItem(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1, uint32_t colour2);
  // Op 22 (flags: bit 1 show, bit 2 centre, bit 3 box) and op 23.
  void BeginChoice(int32_t count, uint32_t flags);
  void EndChoice();
  // Op 24 by mode & 3: 0 the pick ends the script's wait, 1 the pick is
  // kept, 2 no input, 3 the answer into the variable now.
  void SetChoiceInput(uint32_t variable, int32_t mode);
  // The record under `p` (window coordinates), the count when none (0
  // without choices).
  int32_t HitTestChoice(plat::Point p) const;
  void OnMouseMove(int32_t x, int32_t y);
  void OnKeyDown(uint32_t key);
  // The release in mode 4 (screen coordinates): the pick or the right
  // button's answer; true when it took the release.
  virtual bool OnChoiceButtonUp(int32_t x, int32_t y);
  // The choice test: the kind has the choice bit and a choice is held.
  bool HoldsChoice() const { return m_open && (m_kind & kKindChoice) && m_choiceCount >= 1; }
  void DrawChoice(int32_t i, bool hover);
  void DrawChoices();
  // Click item k as the window draws it (the programs built on it change it).
  virtual void DrawClickItem(int32_t k);
  // The answer the variable gets now: the pick, else 254 or 255.
  int32_t ChoiceAnswer() const;

  std::array<engine::CItemRecord, kChoices> m_choices{};
  uint8_t m_choiceCount = 0;
  int32_t m_selected = kNotYet;
  int32_t m_hovered = kNotYet;
  std::array<engine::CTextRecord, kClickItems> m_clickItems{};
  int32_t m_clickItemCount = 0;
  std::array<uint32_t, 6> m_choiceColors{0xFFFFFF, 0, 0, 0x00FFFF, 0, 0};
  uint8_t m_kind = 0;
  uint8_t m_choiceShow = 0;
  uint8_t m_choiceCentre = 0;
  uint8_t m_choiceBox = 0;
  uint8_t m_choiceInput = kInputNone;
  uint32_t m_choiceVariable = 0;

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

 protected:
  // The typing step of one tick (the wait count, then the codes and runs).
  void TypeStep();

 private:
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
  std::string m_piece;
  int32_t m_pieceX = 0;

  // Choices.
  plat::Rect ChoiceBox(int32_t i) const;
  void FillBox(const plat::Rect& box, uint32_t colour);
  void SetChoiceHover(int32_t i, bool on);
  void ChooseChoice(int32_t i);
  void ReleaseChoiceCapture();
};

}  // namespace trenk2
