/*
 * Spreads the calls of the layer manager, the script and the main window over the eight message
 * windows, either to one by its number or to each in turn from 0 to 7. CreateWindows has to run
 * first: both routes skip an empty slot, so an earlier setting is lost and a query answers 0,
 * false or null, as it does for a number outside the range. The windows hold the state; the set
 * merges their answers into one where a caller asks about all. An open history view stops the
 * updates of the whole set.
 */
#include "games/trenk2/windows/message_window_set.h"

#include <algorithm>

namespace trenk2 {

// Stops at the first window that cannot be made and keeps those made before it. A second call
// replaces the windows, so pointers taken from GetWindow do not outlive it.
bool CMessageWindowSet::CreateWindows() {
  for (auto& w : m_windows) {
    w = MakeWindow();
    if (!w) return false;
  }
  return true;
}

// The lowest window number wins where windows overlap. The window argument is written only on a
// hit, so a caller's value survives a miss.
int32_t CMessageWindowSet::HitTestPoint(int32_t x, int32_t y, int32_t* window) const {
  for (int32_t i = 0; i < kWindows; ++i) {
    const CMessageWindow* w = GetWindow(i);
    if (!w) continue;
    if (const int32_t hit = w->HitTestPoint(x, y)) {
      if (window) *window = i;
      return hit;
    }
  }
  return 0;
}

// Drawn in number order, so a later window is painted after, and over, an earlier one.
void CMessageWindowSet::DrawAll(engine::CSurface& target, plat::Point dest, const plat::Rect& src) {
  ForEach([&](CMessageWindow& w) { w.DrawWindow(target, dest, src); });
}

void CMessageWindowSet::HideAll(bool hide) {
  ForEach([&](CMessageWindow& w) { w.SetShown(!hide); });
}

// State 1 in one window outweighs 2 in the others, and 2 outweighs 0: the states 2, 0, 1 give 1,
// and 0, 2, 0 give 2.
int32_t CMessageWindowSet::WindowsState() {
  int32_t state = 0;
  ForEach([&](CMessageWindow& w) {
    const int32_t s = w.WindowState();
    if (s == 1)
      state = 1;
    else if (s == 2 && state == 0)
      state = 2;
  });
  return state;
}

void CMessageWindowSet::UpdateAll() {
  // The windows stand still while a history view is open.
  if (HistoryWindow() >= 0) return;
  ForEach([](CMessageWindow& w) { w.Update(); });
}

// Gives the earliest due value among the windows. The search starts from kIdleNothingDue, which
// also stands as the answer while a history view is open, since UpdateAll does no work then.
uint32_t CMessageWindowSet::IdleDue(uint32_t) {
  uint32_t due = engine::kIdleNothingDue;
  if (HistoryWindow() >= 0) return due;
  ForEach([&](CMessageWindow& w) { due = std::min(due, w.IdleDue()); });
  return due;
}

bool CMessageWindowSet::IsAnyInClickWait() {
  bool any = false;
  // Once one window says yes, the remaining ones are not asked.
  ForEach([&](CMessageWindow& w) { any = any || w.IsInClickWait(); });
  return any;
}

// The window keeps ownership of the image; the caller only borrows the pointer and must not delete
// it.
engine::CSurface* CMessageWindowSet::GetFrameImage(int32_t i) {
  CMessageWindow* w = GetWindow(i);
  return w ? w->m_frameImage.get() : nullptr;
}

// Window 0's status word is the count of characters shown on its page (as
// KOLVEN's visible-character count: a run and a new page start it at 0): the
// scenario reads and sets it, and the automatic-reading delay grows with it.
// The window's line status (0 or 1) is its own and stays inside it.
uint32_t CMessageWindowSet::GetMessageWindowStatus() {
  CMessageWindow* w = GetWindow(0);
  return w ? w->m_shownChars : 0;
}

void CMessageWindowSet::SetMessageWindowStatus(uint32_t value) {
  With(0, [&](CMessageWindow& w) { w.m_shownChars = value; });
}

void CMessageWindowSet::SetMessageWindowTextColor(int32_t i, int32_t slot, uint32_t colour) {
  With(i, [&](CMessageWindow& w) { w.SetFrameColor(slot, colour); });
}

void CMessageWindowSet::HideMessageWindow(int32_t i, bool hide) {
  With(i, [&](CMessageWindow& w) { w.SetShown(!hide); });
}

int32_t CMessageWindowSet::GetMessageWindowState(int32_t i) {
  CMessageWindow* w = GetWindow(i);
  return w ? w->WindowState() : 0;
}

void CMessageWindowSet::MoveMessageWindow(int32_t i, int32_t x, int32_t y) {
  With(i, [&](CMessageWindow& w) { w.MoveTo(x, y); });
}

// The names are passed on by position, and the last two of the six places stay null.
bool CMessageWindowSet::LoadMessageWindowImages(int32_t i, const char* frame, const char* face, const char* third,
                                                const char* fourth) {
  // The layer manager hands op 33's first four names on in this form.
  const char* const names[6] = {frame, face, third, fourth, nullptr, nullptr};
  return LoadMessageWindowImageSet(i, names);
}

void CMessageWindowSet::SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) {
  With(i, [&](CMessageWindow& w) { w.SetStringSlot(slot, text, length); });
}

void CMessageWindowSet::SetMessageWindowTextSpeed(int32_t i, int32_t delay) {
  With(i, [&](CMessageWindow& w) { w.SetTextSpeed(delay); });
}

void CMessageWindowSet::OpenMessageWindow(int32_t i) {
  With(i, [](CMessageWindow& w) { w.Open(); });
}

void CMessageWindowSet::CloseMessageWindow(int32_t i) {
  With(i, [](CMessageWindow& w) { w.Close(); });
}

void CMessageWindowSet::ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) {
  With(i, [&](CMessageWindow& w) { w.BeginRun(stream, length); });
}

void CMessageWindowSet::CloseAllMessageWindows() {
  ForEach([](CMessageWindow& w) { w.Close(); });
}

void CMessageWindowSet::CancelAllMessageWindowWaits() {
  ForEach([](CMessageWindow& w) { w.CancelWait(); });
}

// Only typing and an open pick count as busy here. A window that merely shows its choices in
// kChoiceWait does not, while IsMessageWindowBusy below counts each mode but kNone, for window 0
// alone.
bool CMessageWindowSet::IsAnyMessageWindowBusy() {
  bool any = false;
  ForEach([&](CMessageWindow& w) {
    const bool active = w.m_mode == CMessageWindow::kTyping || w.m_mode == CMessageWindow::kChoicePick;
    any = any || (w.WindowState() == 1 && active);
  });
  return any;
}

bool CMessageWindowSet::IsMessageWindowBusy() {
  CMessageWindow* w = GetWindow(0);
  return w && w->WindowState() == 1 && w->m_mode != CMessageWindow::kNone;
}

void CMessageWindowSet::MessageWindowsLButtonDown(uint32_t, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) { w.OnLButtonDown(x, y); });
}

// The choice sees the release before the ordinary click handling does. Its result is not used, so
// OnLButtonUp gets the same release even after a pick.
void CMessageWindowSet::MessageWindowsLButtonUp(uint32_t, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) {
    w.OnChoiceButtonUp(x, y);
    w.OnLButtonUp(x, y);
  });
}

void CMessageWindowSet::SetLogSpeakerDefault(uint8_t speaker) {
  ForEach([&](CMessageWindow& w) { w.m_value = speaker; });
}

void CMessageWindowSet::ClearTextLog() {
  ForEach([](CMessageWindow& w) { w.ClearBacklog(); });
}

// False stands for a missing window as well as for a failed load; a caller cannot tell the two
// apart.
bool CMessageWindowSet::LoadMessageWindowImageSet(int32_t i, const char* const (&names)[6]) {
  CMessageWindow* w = GetWindow(i);
  return w && w->LoadImages(names);
}

void CMessageWindowSet::SetMessageWindowFontSize(int32_t i, int32_t size) {
  With(i, [&](CMessageWindow& w) { w.SetFontSize(size); });
}

void CMessageWindowSet::SetMessageWindowFontStyle(int32_t i, uint32_t bits) {
  With(i, [&](CMessageWindow& w) { w.SetFontStyle(bits); });
}

void CMessageWindowSet::SetMessageWindowStyleFlag(int32_t i, int32_t which, bool value, bool recreate) {
  With(i, [&](CMessageWindow& w) { w.SetStyleFlag(which, value, recreate); });
}

void CMessageWindowSet::SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) {
  With(i, [&](CMessageWindow& w) { w.SetFacePosition(x, y); });
}

void CMessageWindowSet::RefreshMessageWindowFaces() {
  ForEach([](CMessageWindow& w) { w.RedrawFace(); });
}

// Each window keeps its own copy of the switch, so all of them are written together to stay alike.
void CMessageWindowSet::SetBacklogSwitch(bool on) {
  ForEach([&](CMessageWindow& w) { w.m_backlogOn = on ? 1 : 0; });
}

// The look is copied into each window, so the history view is the same whichever window opens it.
// Nothing is redrawn here, and the same goes for the two setters below.
void CMessageWindowSet::SetHistoryColors(uint32_t text, uint32_t shadow) {
  ForEach([&](CMessageWindow& w) {
    w.m_history.text = text;
    w.m_history.text_shadow = shadow;
  });
}

void CMessageWindowSet::SetPageNumber(uint32_t colour, uint32_t shadow, int32_t x, int32_t y, int32_t size,
                                      bool shown) {
  ForEach([&](CMessageWindow& w) {
    CMessageLogLayer::HistorySettings& h = w.m_history;
    h.page = colour;
    h.page_shadow = shadow;
    h.page_x = x;
    h.page_y = y;
    h.page_size = size;
    h.show_page = shown ? 1 : 0;
  });
}

void CMessageWindowSet::SetLineGap(int32_t value, int32_t gap) {
  ForEach([&](CMessageWindow& w) {
    w.m_history.stored = value;
    w.m_history.line_gap = gap;
  });
}

}  // namespace trenk2
