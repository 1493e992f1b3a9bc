// The set's side of the history view: window 0's page count and history
// test, and the open view's pages, keys and wheel.
#include "games/trenk2/windows/message_window_set.h"

namespace trenk2 {

// More than a plain getter: the count is the result of LayoutHistory, which runs on each call.
int32_t CMessageWindowSet::GetLogPageCount() {
  CMessageWindow* w = GetWindow(0);
  return w ? w->LayoutHistory() : 0;
}

bool CMessageWindowSet::HasLogHistory() {
  CMessageWindow* w = GetWindow(0);
  return w && w->HasHistory();
}

// Only one view may be open in the set; a second request fails, even for the same window.
bool CMessageWindowSet::OpenHistory(int32_t i, int32_t page) {
  CMessageWindow* w = GetWindow(i);
  return w && HistoryWindow() < 0 && w->OpenHistory(page);
}

void CMessageWindowSet::CloseHistory() {
  ForEach([](CMessageWindow& w) { w.CloseHistory(); });
}

// Found by asking the windows each time, so there is no separate record to keep in step. The -1
// may go straight into GetWindow, which turns it into null; the paging and key calls below rely on
// that.
int32_t CMessageWindowSet::HistoryWindow() const {
  for (int32_t i = 0; i < kWindows; ++i) {
    const CMessageWindow* w = GetWindow(i);
    if (w && w->IsHistoryOpen()) return i;
  }
  return -1;
}

bool CMessageWindowSet::HistoryPageForward() {
  CMessageWindow* w = GetWindow(HistoryWindow());
  return w && w->HistoryPageForward();
}

bool CMessageWindowSet::HistoryPageBack() {
  CMessageWindow* w = GetWindow(HistoryWindow());
  return w && w->HistoryPageBack();
}

bool CMessageWindowSet::HistoryKey(uint32_t key) {
  CMessageWindow* w = GetWindow(HistoryWindow());
  return w && w->HistoryKey(key);
}

// A positive delta pages back, a negative one forward; 0 turns nothing but still returns true
// while a view is open.
bool CMessageWindowSet::HistoryWheel(int32_t delta) {
  CMessageWindow* w = GetWindow(HistoryWindow());
  if (!w) return false;
  if (delta > 0) w->HistoryPageBack();
  else if (delta < 0) w->HistoryPageForward();
  return true;
}

}  // namespace trenk2
