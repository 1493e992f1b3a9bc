// The message windows as the script and the main window reach them: through
// the layer manager's forwarders to the set of eight windows.
#pragma once
#include <cstdint>
#include <string>

#include "engine/scenario_notice.h"
#include "platform/types.h"

namespace engine {

// What the backlog reads of a log page's first line.
struct LogPageRecord {
  uint8_t speaker = 0;
  int32_t face = 0;
};

// Window numbers are 0..7 (MessageWindowCount); any other number names no
// window and the operation does nothing (0 or false). The operations beyond the first few
// do nothing by default, so a stand-in needs only what its test looks at.
// A new scenario cancels every window's wait.
class IMessageWindowService : public IScenarioNotice {
 public:
  virtual ~IMessageWindowService() = default;
  virtual void HideAllMessageWindows(bool hide) = 0;
  // 0 no message window open, 1 one open and shown, 2 open but hidden.
  virtual int32_t GetMessageWindowsState() = 0;
  // Window 0's visible-character count (its status word).
  virtual uint32_t GetMessageWindowStatus() = 0;
  virtual void SetMessageWindowStatus(uint32_t value) = 0;
  // Frame-layer style switch `which` (0 bold, 1 italic, 2 shadow) of window
  // `window`; `recreate` makes the window's font anew when the value changed.
  virtual void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) = 0;
  // Frame-layer colour slot (0 text, 1 shadow, 2 third) of window `window`;
  // `colour` is 0x00BBGGRR.
  virtual void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) = 0;

  void OnNewScenario() override { CancelAllMessageWindowWaits(); }

  // How many windows the numbers name (0 to count - 1). A service of a
  // single window answers 1: then every number names that window.
  virtual int32_t MessageWindowCount() { return 8; }

  // ---- One window --------------------------------------------------------------
  // Slides window i out (1) or back (0).
  virtual void HideMessageWindow(int32_t i, bool hide) {}
  // 0 not open, 1 open and shown, 2 open and hidden.
  virtual int32_t GetMessageWindowState(int32_t i) { return 0; }
  virtual void MoveMessageWindow(int32_t i, int32_t x, int32_t y) {}
  // Names may be null or empty (absent); false when the frame cannot be loaded.
  virtual bool LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons, const char* hit_mask,
                                       const char* indicator) {
    return false;
  }
  // All six names the command reads, in its order; a window that uses only
  // the first four takes them through the form above.
  virtual bool LoadMessageWindowImageSet(int32_t i, const char* const (&names)[6]) {
    return LoadMessageWindowImages(i, names[0], names[1], names[2], names[3]);
  }
  // `length` bytes of `text` (at most 255 are kept) into string slot `slot`.
  virtual void SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) {}
  virtual void SetMessageWindowTextSpeed(int32_t i, int32_t delay) {}
  virtual void SetMessageWindowFontSize(int32_t i, int32_t size) {}
  virtual void SetMessageWindowFontStyle(int32_t i, uint32_t bits) {}
  virtual void OpenMessageWindow(int32_t i) {}
  virtual void OpenMessageWindowWithSlide(int32_t i, int32_t duration) {}
  virtual void CloseMessageWindow(int32_t i) {}
  virtual void CloseMessageWindowWithSlide(int32_t i, int32_t duration) {}
  // Types `length` bytes of the coded text stream; the script's wait ends
  // when the stream is done.
  virtual void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) {}
  virtual void SetMessageTextArea(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) {}
  virtual void SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) {}

  // ---- Choices and item texts of one window ------------------------------------------
  // Colour references: normal text, shadow, box; highlighted text, shadow, box.
  virtual void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                               uint32_t c6) {}
  // Record `item` (0..31) at (x, y, w, h) from the text area's top left.
  virtual void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                             int32_t h) {}
  virtual void ClearChoiceItems(int32_t i) {}
  virtual void ShuffleChoiceItems(int32_t i) {}
  virtual void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                              uint32_t colour1, uint32_t colour2) {}
  // Keys go to the window of the last choice begun.
  virtual void BeginChoice(int32_t i, int32_t count, uint32_t flags) {}
  virtual void EndChoice(int32_t i) {}
  // Mode 0 ends the script's wait when a record is clicked (its index in
  // `variable`); see CMessageWindow::SetChoiceInput.
  virtual void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) {}
  // Item text n (1..31) of window i; StartMessageWindowItemText types the
  // items under the header stream and ends the script's wait at its end.
  virtual void SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) {}
  virtual void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) {}

  // ---- All windows -------------------------------------------------------------
  virtual void CloseAllMessageWindows() {}
  virtual void EndAllChoices() {}
  virtual void CancelAllMessageWindowWaits() {}
  virtual void RefreshMessageWindowFaces() {}
  virtual bool IsAnyMessageWindowSliding() { return false; }
  // The narrow busy answer (Ctrl's held skip and the right click ask it): a
  // window is shown and typing, or a choice takes input.
  virtual bool IsAnyMessageWindowBusy() { return false; }
  // Window 0's broad busy answer (the backlog opener asks it): shown and
  // active with a text or a choice in it.
  virtual bool IsMessageWindowBusy() { return false; }
  // Screen coordinates.
  virtual void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) {}
  virtual void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) {}
  virtual void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) {}
  virtual void MessageWindowsKeyDown(uint32_t key) {}
  virtual void MessageWindowsKeyUp(uint32_t key) {}
  // Null: no pointer.
  virtual void SetMessageWindowsPointer(const plat::Point* point) {}

  // ---- Window 0's text log and voice prefixes --------------------------------------
  virtual void AddMessageWindowVoicePrefix(int32_t list, const char* name) {}
  virtual void SetLogSpeakerDefault(uint8_t speaker) {}
  virtual bool HasLogHistory() { return false; }
  virtual void ClearTextLog() {}
  virtual void RelayoutLog() {}
  virtual int32_t GetLogPageCount() { return 0; }
  virtual bool GetLogVoiceName(int32_t page, std::string& out) { return false; }
  // The first line of page `page` (0 the oldest); false outside the pages.
  virtual bool GetLogRecord(int32_t page, LogPageRecord& out) { return false; }
  // The log's area (op 174) and spacing values (op 166), kept where a
  // program's log has room for them.
  virtual void SetMessageWindowLogArea(const plat::Rect& area) {}
  virtual void SetMessageWindowLogSpacing(int32_t a, int32_t b) {}
};

// Window `i` is one the service has.
inline bool NamesMessageWindow(IMessageWindowService& m, int32_t i) {
  const int32_t count = m.MessageWindowCount();
  return count == 1 || (i >= 0 && i < count);
}

}  // namespace engine
