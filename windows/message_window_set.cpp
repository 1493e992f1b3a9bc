/*
 * Turns calls that carry a window number into calls on the window objects. Operations take one of
 * three routes: GetWindow for a given number, GetWindow0 for the text log and a few settings kept
 * in window 0, and ForEach for what concerns the whole set. CreateWindows has to run first; until
 * then the slots are empty, commands do nothing and queries answer 0, false, null or
 * kIdleNothingDue. Mouse input goes to the whole set, but keys go to the single window that
 * BeginChoice picked last.
 */
#include "windows/message_window_set.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Also serves to start over: a second call destroys the old windows and puts fresh ones in their
// slots, so a pointer got earlier from GetWindow or GetFrameImage must not be kept across it.
// m_keyWindow keeps its number.
bool CMessageWindowSet::CreateWindows() {
  for (auto& w : m_windows) {
    // Destroys the old window before the new one is constructed. With the assignment alone both
    // would exist for a moment.
    w.reset();
    w = std::make_unique<CMessageWindow>();
    if (!w) return false;
  }
  return true;
}

// Windows are drawn in number order, so where two overlap, the one with the higher number is drawn
// later.
void CMessageWindowSet::DrawAll(CSurface& target, plat::Point dest, const plat::Rect& src) {
  ForEach([&](CMessageWindow& w) { w.DrawWindow(&target, dest, src); });
}

void CMessageWindowSet::HideAll(bool hide) {
  for (int32_t i = 0; i < kWindows; ++i) HideMessageWindow(i, hide);
}

// Merges the windows' states into one, with 1 outranking 2 and 2 outranking 0. States 0, 2, 1, 2
// give 1; states 0, 2, 0 give 2. A state other than 1 or 2 has no effect on the result.
int32_t CMessageWindowSet::WindowsState() {
  int32_t state = 0;
  ForEach([&](CMessageWindow& w) {
    const int32_t s = w.WindowState();
    if (s == 1) state = 1;
    else if (s == 2 && state == 0) state = 2;
  });
  return state;
}

void CMessageWindowSet::UpdateAll() {
  ForEach([](CMessageWindow& w) { w.Update(); });
}

// The smallest answer wins, so the set is due as soon as its most urgent window is. With no
// windows the starting value kIdleNothingDue comes back.
uint32_t CMessageWindowSet::IdleDue(uint32_t game_clock) {
  uint32_t due = kIdleNothingDue;
  ForEach([&](CMessageWindow& w) { due = std::min(due, w.IdleDue(game_clock)); });
  return due;
}

// The loop can't stop early, but the || does the same job: after the first window that waits, the
// later ones are no longer asked.
bool CMessageWindowSet::IsAnyInClickWait() {
  bool any = false;
  ForEach([&](CMessageWindow& w) { any = any || w.IsInClickWait(); });
  return any;
}

// The surface stays owned by its window, so the caller must not delete it. Null means a bad
// number, a missing window or a window without a frame image; the caller can't tell which.
CSurface* CMessageWindowSet::GetFrameImage(int32_t i) {
  CMessageWindow* w = GetWindow(i);
  return w ? w->m_frameImage.get() : nullptr;
}

bool CMessageWindowSet::DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds,
                                       int32_t size, uint32_t color, uint32_t shadow_color, int32_t bold,
                                       int32_t spacing) {
  CMessageWindow* w = GetWindow0();
  return w && w->DrawMessage(n, x, y, target, bounds, size, color, shadow_color, bold, spacing);
}

// The status is window 0's m_visibleCount itself, the field SetMessageWindowStatus writes. A count
// of 0 and a missing window give the same answer.
uint32_t CMessageWindowSet::GetMessageWindowStatus() {
  CMessageWindow* w = GetWindow0();
  return w ? w->m_visibleCount : 0;
}

void CMessageWindowSet::SetMessageWindowStatus(uint32_t value) {
  if (CMessageWindow* w = GetWindow0()) w->m_visibleCount = value;
}

void CMessageWindowSet::SetMessageWindowStyleFlag(int32_t i, int32_t which, bool value, bool recreate) {
  if (CMessageWindow* w = GetWindow(i)) w->SetStyleFlag(which, value ? 1 : 0, recreate ? 1 : 0);
}

void CMessageWindowSet::SetMessageWindowTextColor(int32_t i, int32_t slot, uint32_t colour) {
  if (CMessageWindow* w = GetWindow(i)) w->SetTextColor(slot, colour);
}

void CMessageWindowSet::HideMessageWindow(int32_t i, bool hide) {
  if (CMessageWindow* w = GetWindow(i)) w->SetHidden(hide ? 1 : 0);
}

// A missing window answers 0, the same as a window whose state is 0.
int32_t CMessageWindowSet::GetMessageWindowState(int32_t i) {
  CMessageWindow* w = GetWindow(i);
  return w ? w->WindowState() : 0;
}

void CMessageWindowSet::MoveMessageWindow(int32_t i, int32_t x, int32_t y) {
  if (CMessageWindow* w = GetWindow(i)) w->MoveTo(x, y);
}

// The default text area is set only once the images have loaded. After a failed load the call
// answers false and does not touch the text area.
bool CMessageWindowSet::LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons,
                                                const char* hit_mask, const char* indicator) {
  CMessageWindow* w = GetWindow(i);
  if (!w || !w->LoadImages(frame, buttons, hit_mask, indicator)) return false;
  w->SetDefaultTextArea();
  return true;
}

// The text comes with a length and needs no terminator; the local buffer supplies one before
// SetStringSlot sees it. A null text leaves the slot as it was, while a length of 0 sets an empty
// string.
void CMessageWindowSet::SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) {
  CMessageWindow* w = GetWindow(i);
  if (!w || !text) return;
  // A longer text is cut to the slot's 255 bytes.
  char buffer[256] = {};
  // A length of -1 copies 0 bytes and one of 300 copies 255, so the zeroed last byte of the buffer
  // remains as terminator. The copy does not stop at a zero byte: text must really hold as many
  // bytes as are copied.
  std::memcpy(buffer, text, static_cast<size_t>(std::clamp(length, 0, 255)));
  w->SetStringSlot(slot, buffer);
}

void CMessageWindowSet::SetMessageWindowTextSpeed(int32_t i, int32_t delay) {
  if (CMessageWindow* w = GetWindow(i)) w->SetTextSpeed(delay);
}

void CMessageWindowSet::SetMessageWindowFontSize(int32_t i, int32_t size) {
  if (CMessageWindow* w = GetWindow(i)) w->SetFontSize(size);
}

void CMessageWindowSet::SetMessageWindowFontStyle(int32_t i, uint32_t bits) {
  if (CMessageWindow* w = GetWindow(i)) w->SetFontStyle(bits);
}

void CMessageWindowSet::OpenMessageWindow(int32_t i) {
  if (CMessageWindow* w = GetWindow(i)) w->OpenForText();
}

void CMessageWindowSet::OpenMessageWindowWithSlide(int32_t i, int32_t duration) {
  if (CMessageWindow* w = GetWindow(i)) w->OpenWithSlide(duration);
}

void CMessageWindowSet::CloseMessageWindow(int32_t i) {
  if (CMessageWindow* w = GetWindow(i)) w->CloseText();
}

void CMessageWindowSet::CloseMessageWindowWithSlide(int32_t i, int32_t duration) {
  if (CMessageWindow* w = GetWindow(i)) w->CloseWithSlide(duration);
}

void CMessageWindowSet::ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) {
  if (CMessageWindow* w = GetWindow(i)) w->ShowText(stream, length);
}

void CMessageWindowSet::SetMessageTextArea(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (CMessageWindow* w = GetWindow(i)) w->SetTextArea(left, top, right, bottom);
}

// Only stores the position; no drawing is asked for here.
void CMessageWindowSet::SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) {
  if (CMessageWindow* w = GetWindow(i)) {
    w->m_faceX = x;
    w->m_faceY = y;
  }
}

void CMessageWindowSet::CloseAllMessageWindows() {
  ForEach([](CMessageWindow& w) { w.CloseText(); });
}

void CMessageWindowSet::EndAllChoices() {
  ForEach([](CMessageWindow& w) { w.EndChoice(); });
}

void CMessageWindowSet::SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                        uint32_t c6) {
  if (CMessageWindow* w = GetWindow(i)) w->SetChoiceColors(c1, c2, c3, c4, c5, c6);
}

void CMessageWindowSet::SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                                      int32_t h) {
  if (CMessageWindow* win = GetWindow(i)) win->SetChoiceItem(item, text, x, y, w, h);
}

void CMessageWindowSet::ClearChoiceItems(int32_t i) {
  if (CMessageWindow* w = GetWindow(i)) w->ClearChoiceItems();
}

void CMessageWindowSet::ShuffleChoiceItems(int32_t i) {
  if (CMessageWindow* w = GetWindow(i)) w->ShuffleChoiceItems();
}

void CMessageWindowSet::AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                                       uint32_t colour1, uint32_t colour2) {
  if (CMessageWindow* win = GetWindow(i)) win->AddChoiceLabel(text, x, y, w, h, colour1, colour2);
}

// From here on keys go to this window. A number that names no window returns before m_keyWindow
// changes, so the previous window keeps the keys; the check also guarantees that the cast gets a
// value from 0 to 7.
void CMessageWindowSet::BeginChoice(int32_t i, int32_t count, uint32_t flags) {
  CMessageWindow* w = GetWindow(i);
  if (!w) return;
  m_keyWindow = static_cast<uint8_t>(i);
  w->BeginChoice(count, flags);
}

// m_keyWindow is left alone, so keys still go to this window after its choice has ended, until
// another BeginChoice names a different one.
void CMessageWindowSet::EndChoice(int32_t i) {
  if (CMessageWindow* w = GetWindow(i)) w->EndChoice();
}

void CMessageWindowSet::SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) {
  if (CMessageWindow* w = GetWindow(i)) w->SetChoiceInput(variable, mode);
}

void CMessageWindowSet::SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) {
  if (CMessageWindow* w = GetWindow(i)) w->SetItemText(stream, length, n);
}

void CMessageWindowSet::StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) {
  if (CMessageWindow* w = GetWindow(i)) w->StartItemText(stream, length);
}

void CMessageWindowSet::CancelAllMessageWindowWaits() {
  ForEach([](CMessageWindow& w) { w.CancelWait(); });
}

void CMessageWindowSet::RefreshMessageWindowFaces() {
  ForEach([](CMessageWindow& w) { w.RefreshFace(); });
}

bool CMessageWindowSet::IsAnyMessageWindowSliding() {
  bool any = false;
  ForEach([&](CMessageWindow& w) { any = any || w.IsSliding(); });
  return any;
}

// No hit test is done here: each window gets the click with the same coordinates and has to judge
// for itself whether it is meant. The same holds for the release and for mouse moves.
void CMessageWindowSet::MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) { w.OnLButtonDown(flags, x, y); });
}

void CMessageWindowSet::MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) { w.OnLButtonUp(flags, x, y); });
}

void CMessageWindowSet::MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) { w.OnMouseMove(flags, x, y); });
}

// Before the first BeginChoice this is window 0, the initial value of m_keyWindow.
void CMessageWindowSet::MessageWindowsKeyDown(uint32_t key) {
  if (CMessageWindow* w = GetWindow(m_keyWindow)) w->OnKeyDown(key);
}

void CMessageWindowSet::MessageWindowsKeyUp(uint32_t key) {
  if (CMessageWindow* w = GetWindow(m_keyWindow)) w->OnKeyUp(key);
}

// The pointer is passed on unchecked, null included.
void CMessageWindowSet::SetMessageWindowsPointer(const plat::Point* point) {
  ForEach([&](CMessageWindow& w) { w.ResetPointer(point); });
}

void CMessageWindowSet::AddMessageWindowVoicePrefix(int32_t list, const char* name) {
  if (CMessageWindow* w = GetWindow0()) w->AddVoicePrefix(list, name);
}

void CMessageWindowSet::SetLogSpeakerDefault(uint8_t speaker) {
  if (CMessageWindow* w = GetWindow0()) w->m_logSpeakerDefault = speaker;
}

bool CMessageWindowSet::HasLogHistory() {
  CMessageWindow* w = GetWindow0();
  return w && w->HasLogHistory();
}

void CMessageWindowSet::ClearTextLog() {
  if (CMessageWindow* w = GetWindow0()) w->ClearLog();
}

void CMessageWindowSet::RelayoutLog() {
  if (CMessageWindow* w = GetWindow0()) w->Relayout();
}

int32_t CMessageWindowSet::GetLogPageCount() {
  CMessageWindow* w = GetWindow0();
  return w ? w->GetPageCount() : 0;
}

bool CMessageWindowSet::GetLogVoiceName(int32_t page, std::string& out) {
  CMessageWindow* w = GetWindow0();
  return w && w->GetVoiceName(page, out);
}

// The line is read into a local first, so out is written only on success. Only the speaker and the
// face are handed over from it.
bool CMessageWindowSet::GetLogRecord(int32_t page, LogPageRecord& out) {
  CMessageWindow* w = GetWindow0();
  CTextLogLine line;
  if (!w || !w->GetLine(page, line)) return false;
  out = LogPageRecord{line.speaker, line.face};
  return true;
}

}  // namespace engine
