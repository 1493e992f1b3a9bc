// The second branch's message window: the last layer of its chain. It types
// a coded text stream into its text surface on the idle clock (a delay in
// milliseconds a character), obeys the stream's codes (colours, click waits,
// pages, string slots, inserted strings and numbers, read marks, faces and
// voices), wraps the lines to its text area (per character, or per word for
// language 1), waits for the player at click waits and full areas, hands
// every piece it draws to the backlog layer below it, keeps the message's
// text for the save data, and slides in from and out to the screen's bottom
// edge.
//
// The stream is read from the window's own copy, every read bounded by the
// bytes left: a piece cut by the end of the stream ends there.
//
// What it asks of the script and the main window goes through
// IMessageWindowLinks (SetScript gives the engine's over the script
// context; tests give their own).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/windows/message_log_layer.h"
#include "graphics/region.h"
#include "windows/choice_records.h"
#include "windows/message_text.h"

namespace branch2 {

class CScriptContext;

// What the window asks of the objects around it.
class IMessageWindowLinks {
 public:
  virtual ~IMessageWindowLinks() = default;
  // --- The script ------------------------------------------------------------
  // The script's skip mode (strict: without the held skip).
  virtual bool IsSkipping(bool strict) = 0;
  // The read-skip logic lets this message be skipped.
  virtual bool CanSkipMessage() = 0;
  virtual uint8_t GetReadSkipFlags() = 0;
  virtual void SetReadSkipFlags(uint8_t bits) = 0;
  // A value operand decoded; the read-message flags.
  virtual int32_t EvalValue(uint32_t operand) = 0;
  virtual bool IsMessageRead(int32_t n) = 0;
  virtual void MarkMessageRead(int32_t n) = 0;
  // A variable's value (0 when out of range).
  virtual int32_t GetVariable(int32_t i) = 0;
  // The text is done: the script continues.
  virtual void EndTextWait() = 0;
  virtual void SetSaveText(const char* text) = 0;
  virtual void SetSaveTitle(const char* text) = 0;
  // The slide-done flag (clear while the window slides).
  virtual void SetSlideDone(bool done) = 0;
  // The voice channel (32): stopped; a voice loaded by its name; the loaded
  // voice played without the script waiting for it.
  virtual void StopVoice() = 0;
  virtual bool LoadVoice(std::string_view name) = 0;
  virtual void PlayVoice() = 0;
  // Voice-option byte k (0..254) of the settings; voices switched off.
  virtual uint8_t VoiceOption(int32_t k) = 0;
  virtual bool VoicesOff() = 0;
  // The effect-speed setting (0..100).
  virtual int32_t EffectSpeed() = 0;

  // --- The main window -------------------------------------------------------------
  virtual bool IsSystemScreenOpen() = 0;
  virtual bool CtrlHeld() = 0;
  virtual bool LeftButtonHeld() = 0;
  // The voice channel plays; a sound the script waits for plays.
  virtual bool IsVoicePlaying() = 0;
  virtual bool IsWaitSoundPlaying() = 0;
  virtual void SetMouseCapture(bool capture) = 0;
  // The click being handled was made from the Enter key.
  virtual bool IsKeyClick() = 0;
  // A click ended the window's wait.
  virtual void ClickEndedWait() = 0;
  // Cursor file n as the override cursor; the override cleared; cursor n
  // shown now; the cursor as it was.
  virtual void SetOverrideCursor(int32_t n) = 0;
  virtual void ClearOverrideCursor() = 0;
  virtual void ShowCursor(int32_t n) = 0;
  virtual void RestoreCursor() = 0;
  // Where the main window's client (0, 0) lies in screen coordinates.
  virtual plat::Point ClientOrigin() = 0;
  // The cursor in main-window client coordinates.
  virtual plat::Point CursorPos() = 0;

  // --- The choices ------------------------------------------------------------------
  // A script variable set (the picked item); the right button's live state.
  virtual void SetVariable(int32_t i, int32_t value) {}
  virtual bool RightButtonHeld() { return false; }
};

// The engine's links: the script context (null: its parts answer nothing),
// the engine context's main-window side and cursor set, the save header.
std::unique_ptr<IMessageWindowLinks> MakeEngineMessageWindowLinks(CScriptContext* script);

class CMessageWindow : public CMessageLogLayer {
 public:
  enum Use : uint8_t { kUseClosed = 0, kUseText = 1, kUseChoice = 2 };
  enum Mode : uint8_t { kIdle = 0, kTyping = 1, kClickWait = 2, kLineTyping = 3, kLineWait = 4 };
  enum RunState : uint8_t { kCodes = 0, kRun = 1, kInsert = 2 };
  static constexpr int32_t kVoiceChannel = 32;
  static constexpr size_t kInsertBytes = 256;     // and a terminator
  static constexpr size_t kPieceBytes = 128;      // the pending piece
  static constexpr size_t kLineBufferBytes = 79;  // and a terminator
  static constexpr int32_t kScreenHeight = 480;

  explicit CMessageWindow(IPanelSurfaces* surfaces = nullptr);
  ~CMessageWindow() override;

  // The links (not owned; null: none). SetScript makes and owns the
  // engine's over `script`.
  void SetLinks(IMessageWindowLinks* links) { m_links = links; }
  void SetScript(CScriptContext* script);

  // --- Frame images (op 33) --------------------------------------------------------
  // The frame, and the optional second and third images (null or empty:
  // none), then the buttons' two names. False when one cannot be loaded or
  // the text surface cannot be made (nothing is left loaded then).
  bool LoadFrameImages(const char* frame, const char* second, const char* third, const char* button_first,
                       const char* button_second);

  // --- Opening and closing (ops 41, 42, 23) ---------------------------------------
  // The window's Open (named apart from the panel's own Open, which the
  // buttons layer runs when it prepares the buttons).
  bool OpenWindow();
  void OpenWithSlide(int32_t duration);
  void CloseWithSlide(int32_t duration);
  void Close();
  // The choice's open bit cleared; the window closes or goes back to its text.
  void EndChoice();

  // --- Choices (ops 19, 21, 22, 24, 26-28) ------------------------------------------
  static constexpr int32_t kChoices = 32;
  enum ChoiceInput : int32_t { kInputNone = 0, kInputFinish = 1, kInputSelect = 2 };
  static constexpr int32_t kNoSelection = -2;
  // Item k (below 32) used, with the text and the rectangle from the default
  // text area's top left.
  void SetChoiceItem(int32_t k, const char* text, int32_t x, int32_t y, int32_t width, int32_t height);
  void ClearChoiceItems();
  // The used items' places exchanged (the engine's generator).
  void ShuffleChoices();
  // An area appended while fewer than 32 are there.
  void AddChoiceArea(const char* text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour1,
                     uint32_t colour2);
  // Normal text, second colour, background; highlighted the same.
  void SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6);
  // Items 0 to count - 1 (at most 32) take part; flags bit 1 draws them, bit
  // 2 centres the texts, bit 3 puts a bar behind them.
  void BeginChoice(int32_t count, uint32_t flags);
  // Mode & 3: 0 a click sets `variable` and the script goes on, 1 a click
  // only selects, 2 input off, 3 the report into `variable`.
  void SetInputMode(uint32_t variable, int32_t mode);
  // The shared keys: Enter presses and selects the highlighted item, the
  // arrows move the highlight.
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  int32_t ChoiceInputMode() const { return m_choiceInput; }
  bool IsChoiceTakingInput() const { return m_use == kUseChoice && m_choiceInput > kInputNone; }
  int32_t SelectedChoice() const { return m_selected; }
  int32_t PressedChoice() const { return m_pressed; }
  int32_t ChoiceCount() const { return m_choiceCount; }
  const engine::CItemRecord& ChoiceItem(int32_t k) const { return m_choices[static_cast<size_t>(k & 31)]; }
  // An item's background: its bar, or its rectangle.
  plat::Rect ChoiceBackground(int32_t k) const;
  // Where a text of `bytes` bytes in `r` is drawn.
  plat::Point ChoiceTextPosition(const plat::Rect& r, size_t bytes) const;

  // --- The line set (op 214) -----------------------------------------------------
  static constexpr int32_t kLines = 32;
  enum LineState : uint8_t { kLineCodes = 0, kLineTypes = 1, kLineInserts = 2, kLineFinished = 3 };
  // Stream of line k (1 to 31).
  void SetLineStream(int32_t line, const uint8_t* stream, int32_t length);
  // The header, and the lines typed side by side under it.
  void BeginLineSet(const uint8_t* stream, int32_t length);
  plat::Point LinePen(int32_t line) const;
  const std::string& LineText(int32_t line) const { return m_lineSet[static_cast<size_t>(line & 31)].text; }

  // --- Text (ops 43, 44) --------------------------------------------------------------
  int32_t ShowText(const uint8_t* stream, int32_t length);
  // The per-frame step.
  void Update();
  bool IsInClickWait() const { return m_mode == kClickWait; }
  int32_t GetColumnCount() const { return m_columns; }
  void SetColumnCount(int32_t n) { m_columns = n; }
  void SetCharacterDelay(int32_t ms) { m_charDelay = ms; }
  int32_t CharacterDelay() const { return m_charDelay; }
  void SetFacePosition(int32_t x, int32_t y) {
    m_faceX = x;
    m_faceY = y;
  }
  void SetTextArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Op 37 (the frame layer's); op 215 (lists 0..254); op 218.
  using CMessageFrameLayer::SetStringSlot;
  void AddSpeakerWord(int32_t list, const char* text);
  void SetDefaultSpeaker(int32_t index) { m_defaultSpeaker = static_cast<uint8_t>(index); }
  // Ends a mode the script was loaded over: mode 0, delay enabled, the
  // override cursor cleared.
  void CancelWait();

  // --- Slides (ops 45, 46) ---------------------------------------------------------
  void StartSlide(int32_t hide);
  bool IsSliding() const { return m_slide.running != 0; }

  // --- Input ------------------------------------------------------------------------
  // Buttons in main-window client coordinates (the Enter key's release at
  // (-1, -1)); the mouse move in screen coordinates.
  using CPanel::OnLButtonDown;
  using CPanel::OnLButtonUp;
  using CPanel::OnMouseMove;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y);

  // --- State --------------------------------------------------------------------------
  // 0 not shown, 1 shown and active, 2 shown but not active.
  int32_t IsActive() const;
  Mode GetMode() const { return static_cast<Mode>(m_mode); }
  // When Update next has something to do with no input meanwhile (see
  // engine::kIdleEveryCall): typing and sliding on every call, a wait that a
  // skip ends as soon as the skip is asked, the frame's own steps (the
  // turning indicator) at their moments; a wait on the player alone asks
  // for nothing.
  uint32_t IdleDue();
  Use GetUse() const { return static_cast<Use>(m_use); }
  // Typing (modes 1 and 3) while shown.
  bool IsTypingShown() const { return m_shown && (m_mode == kTyping || m_mode == kLineTyping); }
  // Shown and active with a text or a choice in it.
  bool HasContentShown() const { return m_shown && m_active && (m_use == kUseText || m_use == kUseChoice); }
  const plat::Rect& TextArea() const { return m_textArea; }
  const plat::Rect& DefaultTextArea() const { return m_defaultArea; }
  plat::Point Pen() const { return plat::Point{m_penX, m_penY}; }
  const char* VoiceName() const { return m_voiceName; }
  const std::string& LineBuffer() const { return m_lineBuffer; }
  bool IsCaptured() const { return m_captured != 0; }

  // --- Drawing over a picture (transitions, fades, captures) ----------------------
  // The target's `area` moved to `at`: where it overlaps the window, the
  // frame and then the text surface drawn onto the target.
  void DrawOnto(CAlphaSurface& target, plat::Point at, const plat::Rect& area) const;

 private:
  enum class Step { kStop, kGoOn };

  IMessageWindowLinks* m_links = nullptr;
  std::unique_ptr<IMessageWindowLinks> m_ownLinks;

  bool SkipRequested();
  bool DelayApplies();
  uint32_t Clock() const;
  void ResetTextArea();

  void OpenForText();
  void CloseNow();
  void ClearTextSurface();
  void ClearPage();

  void Type();
  Step RunCodes();
  Step TypeRun();
  Step TypeRunHidden();
  Step TypeInsert();
  void FinishText();
  int32_t CharWidth(const char* ch) const;
  bool WrapsBefore(const char* ch);
  bool WordWraps();
  void DrawPiece(int32_t x, int32_t y, const std::string& piece);
  void AddToRegion(const plat::Rect& r);
  void AppendLineBuffer(const std::string& piece);
  void CountColumns(const std::string& piece);
  bool NewLine();
  void PageStep();
  void BeginClickWait();
  void ClickWaitStep();
  void ContinueAfterWait();

  void EndNameIndent();
  void SetColourSlot();
  void PrintStringSlot(int32_t slot);
  void InsertStringSlot(int32_t slot);
  void InsertNumber(int32_t variable, int32_t width, int32_t style);
  void ReadState(uint32_t operand);
  void Voice();
  bool VoiceCheck(const char* name, size_t length);
  bool DrawFace(int32_t n, bool invalidate);

  void LogPiece(const std::string& piece);
  void LogIndent();
  void LogLineBreak();
  void LogPageEnd();

  void BeginSlide(int32_t from_y, int32_t to_y, int32_t duration);
  void SlideStep();

  // The choices.
  void DrawChoices();
  void DrawChoice(int32_t k, bool highlighted);
  void FillBackground(const plat::Rect& r, uint32_t colour);
  void SetHighlight(int32_t k, bool on);
  int32_t HitChoice(plat::Point window_point, bool used_only) const;
  int32_t FirstHighlighted() const;
  void ReleaseChoiceCapture();
  void OnChoiceButtonDown(plat::Point client);
  void OnChoiceButtonUp(plat::Point client);
  void OnChoiceMouseMove(uint32_t flags, plat::Point screen);

  // The line set.
  struct LineRecord {
    uint8_t state = kLineCodes;
    int32_t penX = 0;
    int32_t startX = 0;
    int32_t y = 0;
    std::string insert;  // the inserted string of state 2
    size_t insertPos = 0;
    uint8_t finished = 0;
    uint8_t endReached = 0;
    bool escape = false;
    std::string text;  // what it showed, for the log
  };
  enum class LineStep { kNext, kAgain };
  void LineSetStep();
  bool RunHeader();
  LineStep LineCodes(int32_t k);
  LineStep LineType(int32_t k);
  LineStep LineInsert(int32_t k);
  bool LineAtEdge(const LineRecord& r, const char* ch) const;
  void DrawLineChar(int32_t k, const char* ch);
  void LineSetEnd();
  void ReleaseLineWait();

  // Text stream and run state.
  engine::TextStream m_text;
  uint8_t m_runState = kCodes;
  bool m_runEscape = false;
  uint8_t m_mode = kIdle;
  uint8_t m_use = kUseClosed;
  uint8_t m_openBits = 0;  // bit 0 text, bit 1 choice
  // Typing.
  int32_t m_delayCountdown = 0;
  int32_t m_charDelay = 0;
  uint32_t m_delayEnabled = 1;
  uint32_t m_rememberedTime = 0;
  int32_t m_penX = 0;
  int32_t m_penY = 0;
  plat::Rect m_textArea;
  int32_t m_lineStartX = 0;
  plat::Rect m_defaultArea;
  uint8_t m_textAreaSet = 0;
  // Inserted text (a terminator after the 256 bytes).
  std::array<char, kInsertBytes + 1> m_insert{};
  size_t m_insertPos = 0;
  bool m_insertFilled = false;
  uint8_t m_clickWaitsEnabled = 1;
  int32_t m_columns = 0;
  uint8_t m_logIndentPending = 0;
  uint8_t m_wholeAreaDirty = 0;
  engine::Region m_updateRegion;
  char m_voiceName[engine::kVoiceNameBytes + 1] = {};
  std::string m_lineBuffer;
  engine::SpeakerLists m_speakers;
  uint8_t m_defaultSpeaker = 0;
  uint8_t m_captured = 0;
  // Choices.
  std::array<engine::CItemRecord, kChoices> m_choices;
  std::array<engine::CTextRecord, kChoices> m_areas;
  uint8_t m_areaCount = 0;
  uint8_t m_choiceCount = 0;
  uint8_t m_drawItems = 0;
  uint8_t m_centre = 0;
  uint8_t m_bar = 0;
  std::array<uint32_t, 6> m_choiceColors{};
  int32_t m_choiceInput = kInputNone;
  uint32_t m_resultVariable = 0;
  int32_t m_selected = kNoSelection;
  int32_t m_pressed = -1;
  // The line set.
  engine::TextStream m_header;
  std::array<engine::TextStream, kLines> m_lineStreams;
  std::array<LineRecord, kLines> m_lineSet;
  uint8_t m_headerFinished = 0;
  uint8_t m_pagePending = 0;
};

}  // namespace branch2
