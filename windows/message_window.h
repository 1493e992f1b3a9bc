// The window that shows the story's text: the last layer of the message
// window chain. It types a byte-coded text stream character by character on
// the idle loop's slow updates, holds the click waits and new pages, the
// face and voice-name codes and the read marks of the messages, opens,
// closes and slides the window, and takes the mouse in text mode.
//
// The stream is a sequence of items, each starting with a code byte (see
// TypeText in message_window.cpp); text runs are CP932 with the one-byte
// codes of the expansion table. Every read of the stream is bounded by its
// length: a run or operand cut by the end reads zeros, never past it.
//
// Two further modes share the window's text surface and font: choices (up to
// 32 selectable texts picked by mouse or arrow keys, message_window_choices.cpp)
// and item texts (up to 31 lines typed side by side under a header stream,
// message_window_items.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/choice_records.h"
#include "windows/message_log_layer.h"
#include "windows/message_text.h"

namespace engine {

class IMessageScript;
class IMessageWindowHost;

class CMessageWindow : public CMessageLogLayer {
 public:
  enum TextMode : uint8_t { kTextNone = 0, kTextOn = 1, kTextChoice = 2 };
  enum WaitState : uint8_t { kIdle = 0, kTyping = 1, kClickWait = 2, kItemTyping = 3, kItemWait = 4 };
  static constexpr int32_t kVoicePrefixLists = kSpeakerLists;
  static constexpr size_t kVoiceNameBytes = engine::kVoiceNameBytes;
  static constexpr size_t kLineBufferBytes = 79;
  static constexpr size_t kInsertBytes = 257;
  static constexpr int32_t kChoices = 32;
  static constexpr int32_t kItems = 32;       // item streams 0..31 (the script numbers 1..31)
  static constexpr int32_t kHeaderStream = 32;  // the item text's header stream
  enum ChoiceInput : int32_t { kInputNone = 0, kInputFinish = 1, kInputSelect = 2 };
  static constexpr int32_t kNoSelection = -2;

  CMessageWindow();
  ~CMessageWindow() override;

  // Op 41 at once (1) or with a slide up from the screen's bottom edge.
  int32_t OpenForText();
  void OpenWithSlide(int32_t duration);
  // Op 42 at once (1) or sliding down and closing at the end.
  int32_t CloseText();
  void CloseWithSlide(int32_t duration);
  // Ops 43 and 44: the window keeps its own copy of the stream.
  void ShowText(const uint8_t* stream, int32_t length);
  void SetTextSpeed(int32_t delay) { m_charDelay = delay; }
  void CancelWait();
  // One slow update of the idle loop.
  void Update();
  // When Update (its frame step included) next has something to do with no
  // input meanwhile (`time` the game clock now): every call while the window
  // slides or types, the panel's own frame work while it is shown, else
  // input only.
  uint32_t IdleDue(uint32_t time) override;
  void RefreshFace();
  // Ops 45 and 46: slides the window out (1) or back (0).
  void SetHidden(int32_t hide);
  bool IsSliding() const { return m_sliding != 0; }
  // 0 not open, 1 open and shown, 2 open and hidden.
  int32_t WindowState() const;
  bool IsInClickWait() const { return m_waitState == kClickWait; }

  // The mouse in screen coordinates (the main window's client area here).
  using CMessageButtonsLayer::OnLButtonDown;
  using CPanel::OnLButtonUp;
  using CPanel::OnMouseMove;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
  // The keys serve the choices: the arrows move the highlight, Enter picks.
  using CMessageButtonsLayer::OnKeyDown;
  using CPanel::OnKeyUp;
  void OnKeyDown(uint32_t key);
  void OnKeyUp(uint32_t key);
  bool IsPointInWindow(int32_t x, int32_t y) const;
  static bool IsPointOnScreen(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < 640 && y < 480; }

  // Logging of what is typed.
  void LogText(const char* text) override;
  void LogMessageStart() override { BeginMessage(); }
  void SetLogIndentPending(int32_t flag) override { m_logIndentPending = flag ? 1 : 0; }

  // Op 215: lists 0..254.
  void AddVoicePrefix(int32_t list, const char* name);
  void FreeVoicePrefixes(int32_t list);
  // Op 175 (the rectangle already clamped to the screen).
  void SetTextArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // After op 33 loaded the images: the text area the script did not set.
  void SetDefaultTextArea();

  // Character width of one character (CP932 bytes; null: the font size).
  int32_t GetCharWidth(const char* ch) const;

  // ---- Choices (ops 19 to 28) ------------------------------------------------------
  // Colour references: normal text, shadow, box; highlighted text, shadow, box.
  void SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6);
  // Record i (0..31; others ignored) at (x, y, w, h) from the text area's top left.
  void SetChoiceItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h);
  void ClearChoiceItems();
  void ClearChoiceLabels();
  // The used records change places (each leaves its own); the texts stay.
  void ShuffleChoiceItems();
  // Up to 32 labels, in window coordinates; more are dropped.
  void AddChoiceLabel(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color1,
                      uint32_t color2);
  // Shows records 0..count-1 (at most 32); flags bit 1 show, bit 2 centre, bit 3 box.
  int32_t BeginChoice(int32_t count, uint32_t flags);
  int32_t EndChoice();
  // Mode & 3: 0 pick and finish (the script waits), 1 pick only, 2 stop, 3
  // the pick into `variable` (-2 none, -1 the right button held over the window).
  void SetChoiceInput(uint32_t variable, int32_t mode);
  void DrawChoice(int32_t i, bool highlighted);
  void DrawChoiceLabel(int32_t i);
  void DrawChoices();
  void RedrawChoiceArea();
  // The first shown record under the screen point; the count when none.
  int32_t HitTestChoice(int32_t x, int32_t y) const;
  // The record the arrow `key` moves to from `current` (-1: none highlighted).
  int32_t FindChoiceByArrow(int32_t current, uint32_t key) const;
  void OnChoiceButtonDown(uint32_t flags, int32_t x, int32_t y);
  void OnChoiceButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnChoiceMouseMove(uint32_t flags, int32_t x, int32_t y);

  // ---- Item texts (op 214) ------------------------------------------------------------
  // Item n's stream (1..31; the header's entry 32 is StartItemText's; others
  // are ignored). The window keeps its own copy.
  void SetItemText(const uint8_t* stream, int32_t length, int32_t n);
  // Starts typing the items under the header stream; the script waits.
  void StartItemText(const uint8_t* stream, int32_t length);

  // ---- Fields ---------------------------------------------------------------------
  plat::Rect m_updateRegion;  // bounding box of what this update drew
  bool m_regionUsed = false;
  uint8_t m_textMode = kTextNone;
  uint8_t m_modeBits = 0;  // bit 0 text open, bit 1 choice open
  uint8_t m_runMode = 0;   // 0 codes, 1 a text run, 2 inserted text
  uint8_t m_waitState = kIdle;
  int32_t m_delayCounter = 0;
  int32_t m_charDelay = 0;
  int32_t m_typing = 1;
  uint32_t m_lastClock = 0;
  int32_t m_pageOriginSet = 0;
  int32_t m_penX = 0;
  int32_t m_penY = 0;
  plat::Rect m_textRect;
  int32_t m_lineStart = 0;
  TextStream m_text;
  std::array<char, kInsertBytes + 1> m_insert{};
  size_t m_insertPos = 0;
  uint8_t m_clickWaitsEnabled = 1;
  uint32_t m_visibleCount = 0;
  uint8_t m_logIndentPending = 0;
  plat::Rect m_textArea{16, 16, 16, 16};
  uint8_t m_textAreaSet = 0;
  uint8_t m_fullRepaintPending = 0;
  int32_t m_faceNumber = -1;
  char m_voiceName[kVoiceNameBytes + 1] = {};
  std::string m_lineBuffer;
  SpeakerLists m_voicePrefixes;
  uint8_t m_logSpeakerDefault = 0;
  uint8_t m_captured = 0;

  // Item texts.
  enum ItemState : uint8_t { kItemCodes = 0, kItemRun = 1, kItemInsert = 2, kItemDone = 3 };
  std::array<TextStream, kItems + 1> m_itemStreams;
  std::array<uint8_t, kItems> m_itemStates{};
  std::array<int32_t, kItems> m_itemLineStarts{};
  std::array<plat::Point, kItems> m_itemPens{};
  std::array<uint8_t, kItems> m_itemLineEnded{};
  std::array<std::array<char, kInsertBytes + 1>, kItems> m_itemInserts{};
  std::array<size_t, kItems> m_itemInsertPos{};
  uint8_t m_itemsStarted = 0;
  std::array<uint8_t, kItems> m_itemWaiting{};
  uint8_t m_newPagePending = 0;
  std::array<std::string, kItems> m_itemLineTexts;

  // Choices.
  int32_t m_choiceInput = kInputNone;
  std::array<CItemRecord, kChoices> m_choices;
  std::array<uint32_t, 6> m_choiceColors{};
  uint8_t m_choiceCount = 0;
  uint8_t m_choiceShow = 0;
  uint8_t m_choiceCentre = 0;
  uint8_t m_choiceBox = 0;
  std::array<CTextRecord, kChoices> m_choiceLabels;
  int32_t m_labelCount = 0;
  int32_t m_selection = -1;
  int32_t m_pressed = -1;
  uint32_t m_resultVariable = 0xFFFFFFFFu;

 private:
  enum class Step { kEnds, kRunDone };

  void TypeText();
  Step TypeRun();
  Step TypeInsert();
  Step TypeTextHidden();
  // One character of a run of `s` (the shared reader over KOLVEN's table).
  static bool TakeRunChar(TextStream& s, char out[3], bool& escape) {
    return engine::TakeRunChar(s, out, escape, FirstBranchOneByteTable());
  }
  // The bytes of the next character of the run without using them up.
  void PeekRunChar(char out[3]) const { engine::PeekRunChar(m_text, out, FirstBranchOneByteTable()); }
  bool WrapsBefore(const char* ch) const;
  void EndTextWait();
  // Closes the window with no text or choice left open.
  void CloseNow();
  void ResetTextRect();
  int32_t DrawTextSegment(int32_t x, int32_t y, const char* text);
  void CountVisibleChars(const char* text);
  void AppendLineText(const std::string& text);
  bool NewLine();
  void NewPage();
  void ClearTextSurface();
  void ClearPage();
  void BeginClickWait();
  // The wait mark (cursor 0) unless a sound the script waits for plays.
  void ShowWaitCursor();
  // Code 0x13: the voice name (up to 28 bytes and a terminator; 13 kept).
  void ReadVoiceName(TextStream& s);
  void UpdateClickWait();
  void ContinueTyping();
  bool IsSkipRequested() const;
  bool ShouldSkipWait() const;
  void MarkMessageRead(uint32_t operand);
  void InsertStringSlot(int32_t slot);
  void InsertNumberVariable(int32_t variable, int32_t width, int32_t style);
  void DrawStringSlot(int32_t slot);
  void ShowFace(int32_t n, bool repaint);
  void LogNewLine();
  void LogPageBreak();
  void LogIndent();
  void UpdateSlide();
  void StartSlide(int32_t to_y, int32_t duration);
  void SetHiddenState(int32_t hide);
  void AddToRegion(const plat::Rect& r);

  // Choices.
  // The box DrawChoice fills for record i (its rectangle, or the wide box).
  plat::Rect ChoiceBox(int32_t i) const;
  // Where text of `bytes` bytes starts in `rect` (centred when the flag is set).
  plat::Point ChoiceTextAt(const plat::Rect& rect, size_t bytes) const;
  void FillChoiceBox(const plat::Rect& box, uint32_t color);
  void DrawChoiceText(int32_t x, int32_t y, const char* text, uint32_t color, uint32_t shadow_color);
  void SetChoiceHighlight(int32_t i, bool on);
  int32_t FirstHighlighted() const;
  void ReleaseChoiceCapture();
  void ResetChoiceInput();

  // Item texts.
  void UpdateItemText();
  void UpdateItemWait();
  bool RunItemHeaderCodes();
  bool RunItemCodes(int32_t i);
  bool TypeItemChar(int32_t i);
  bool TypeItemInsertChar(int32_t i);
  void DrawItemText(int32_t x, int32_t y, const char* text, int32_t i);
  void DrawItemStringSlot(int32_t i, int32_t slot);
  void EndItemLine(int32_t i);
  void BeginItemWait();
  void LogItemLines();
  // The click or Ctrl that ends an item wait: every item goes on, on a new
  // page when one waited.
  void ReleaseItemWait();

  // The text stream's byte `k` ahead of the read position, 0 past its end.
  uint8_t At(size_t k) const { return m_text.At(k); }
  void Skip(size_t n) { m_text.Skip(n); }
};

}  // namespace engine
