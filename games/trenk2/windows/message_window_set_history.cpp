// The set's side of the history view: its settings per window, window 0's
// page count and history test, and the open view's pages, keys and wheel.
#include "games/trenk2/windows/message_window_set.h"

namespace trenk2 {

void CMessageWindowSet::SetHistoryColors(int32_t i, uint32_t text, uint32_t shadow) {
  With(i, [&](CMessageWindow& w) {
    w.m_history.text = text;
    w.m_history.text_shadow = shadow;
  });
}

void CMessageWindowSet::SetHistoryPageNumber(int32_t i, uint32_t colour, uint32_t shadow, int32_t x, int32_t y,
                                             int32_t size, bool show) {
  With(i, [&](CMessageWindow& w) {
    w.m_history.page = colour;
    w.m_history.page_shadow = shadow;
    w.m_history.page_x = x;
    w.m_history.page_y = y;
    w.m_history.page_size = size;
    w.m_history.show_page = show ? 1 : 0;
  });
}

void CMessageWindowSet::SetHistoryValue(int32_t i, int32_t value) {
  With(i, [&](CMessageWindow& w) { w.m_history.stored = value; });
}

void CMessageWindowSet::SetHistoryLineGap(int32_t i, int32_t gap) {
  With(i, [&](CMessageWindow& w) { w.m_history.line_gap = gap; });
}

int32_t CMessageWindowSet::GetLogPageCount() {
  CMessageWindow* w = GetWindow(0);
  return w ? w->LayoutHistory() : 0;
}

bool CMessageWindowSet::HasLogHistory() {
  CMessageWindow* w = GetWindow(0);
  return w && w->HasHistory();
}

bool CMessageWindowSet::OpenHistory(int32_t i, int32_t page) {
  CMessageWindow* w = GetWindow(i);
  return w && HistoryWindow() < 0 && w->OpenHistory(page);
}

void CMessageWindowSet::CloseHistory() {
  ForEach([](CMessageWindow& w) { w.CloseHistory(); });
}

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

bool CMessageWindowSet::HistoryWheel(int32_t delta) {
  CMessageWindow* w = GetWindow(HistoryWindow());
  if (!w) return false;
  if (delta > 0) w->HistoryPageBack();
  else if (delta < 0) w->HistoryPageForward();
  return true;
}

}  // namespace trenk2
