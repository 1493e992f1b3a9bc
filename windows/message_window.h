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
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/message_log_layer.h"

namespace engine {

class IMessageScript;
class IMessageWindowHost;

class CMessageWindow : public CMessageLogLayer {
 public:
  enum TextMode : uint8_t { kTextNone = 0, kTextOn = 1, kTextChoice = 2 };
  enum WaitState : uint8_t { kIdle = 0, kTyping = 1, kClickWait = 2, kItemTyping = 3, kItemWait = 4 };
  static constexpr int32_t kVoicePrefixLists = 255;
  static constexpr size_t kVoiceNameBytes = 13;
  static constexpr size_t kLineBufferBytes = 79;
  static constexpr size_t kInsertBytes = 257;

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
  // The keys serve the choices; in text mode they do nothing.
  using CMessageButtonsLayer::OnKeyDown;
  using CPanel::OnKeyUp;
  void OnKeyDown(uint32_t key) {}
  void OnKeyUp(uint32_t key) {}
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
  std::vector<uint8_t> m_stream;
  size_t m_readPos = 0;
  int32_t m_remaining = 0;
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
  std::array<std::vector<std::string>, kVoicePrefixLists> m_voicePrefixes;
  uint8_t m_logSpeakerDefault = 0;
  uint8_t m_captured = 0;

 private:
  enum class Step { kEnds, kRunDone };

  void TypeText();
  Step TypeRun();
  Step TypeInsert();
  Step TypeTextHidden();
  // Reads one character of the run at the read pointer into `out` (CP932,
  // zero-terminated); false when the byte gives no character (it is used up).
  bool TakeRunChar(char out[3], bool& escape);
  // The bytes of the next character of the run without using them up.
  void PeekRunChar(char out[3]) const;
  bool WrapsBefore(const char* ch) const;
  void EndTextWait();
  void ResetTextRect();
  int32_t DrawTextSegment(int32_t x, int32_t y, const char* text);
  void CountVisibleChars(const char* text);
  void AppendLineText(const std::string& text);
  bool NewLine();
  void NewPage();
  void ClearTextSurface();
  void ClearPage();
  void BeginClickWait();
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

  // The stream's byte `k` ahead of the read pointer, 0 past its end.
  uint8_t At(size_t k) const { return m_readPos + k < m_stream.size() ? m_stream[m_readPos + k] : 0; }
  void Skip(size_t n) {
    m_readPos += n;
    m_remaining -= static_cast<int32_t>(n);
  }
};

// The full-width text of a number as code 0x0A inserts it: a minus for a
// negative value, then `width` places (at least the digits, at most 16)
// padded with full-width zeros (style not 0) or spaces.
std::string FullWidthNumber(int32_t value, int32_t width, int32_t style);

}  // namespace engine
