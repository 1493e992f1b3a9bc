// The set's forwarders of the choices and click items: each to window n.
#include <cstring>

#include "games/trenk2/windows/message_window_set.h"
#include "windows/message_window_links.h"

namespace trenk2 {

namespace {

// Op 26 reaches windows 0 to 4.
constexpr int32_t kChoiceWindows = 5;

}  // namespace

void CMessageWindowSet::SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                        uint32_t c6) {
  With(i, [&](CMessageWindow& w) { w.SetChoiceColors(c1, c2, c3, c4, c5, c6); });
}

void CMessageWindowSet::SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                                      int32_t h) {
  With(i, [&](CMessageWindow& win) { win.SetChoiceItem(item, text, x, y, w, h); });
}

// Numbers of 5 and up are turned away here, so windows 5 to 7 keep their records; negative ones
// pass this test and are dropped by With.
void CMessageWindowSet::ClearChoiceItems(int32_t i) {
  if (i < kChoiceWindows) With(i, [](CMessageWindow& w) { w.ClearChoices(); });
}

void CMessageWindowSet::AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                                       uint32_t colour1, uint32_t colour2) {
  With(i, [&](CMessageWindow& win) { win.AddClickItem(text, x, y, w, h, colour1, colour2); });
}

void CMessageWindowSet::BeginChoice(int32_t i, int32_t count, uint32_t flags) {
  With(i, [&](CMessageWindow& w) { w.BeginChoice(count, flags); });
}

void CMessageWindowSet::EndChoice(int32_t i) {
  With(i, [](CMessageWindow& w) { w.EndChoice(); });
}

void CMessageWindowSet::EndAllChoices() {
  ForEach([](CMessageWindow& w) { w.EndChoice(); });
}

// The mode is masked as in the window's own method, so a mode of 4 also counts as 0. For a missing
// window only mode 0 needs an answer, as the script is waiting for a pick; mode 3 then leaves its
// variable unwritten.
void CMessageWindowSet::SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) {
  CMessageWindow* w = GetWindow(i);
  if (!w) {
    // A wait no window can end ends now.
    if ((mode & 3) == 0)
      if (engine::IMessageScript* s = engine::window_links::Script()) s->EndTextWait();
    return;
  }
  w->SetChoiceInput(variable, mode);
}

void CMessageWindowSet::SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) {
  CMessageWindow* w = GetWindow(i);
  // The stream needs no terminator, as the length goes along. An n of 0 turns into record -1,
  // which SetChoiceText refuses.
  if (!w || !w->m_open || (w->m_kind & CMessageWindow::kKindChoice) || !stream || length <= 0) return;
  // Indexes 1 to 32 name records 0 to 31 (0 is the text without an index).
  w->SetChoiceText(n - 1, reinterpret_cast<const char*>(stream), length);
}

// The window number is ignored, so the wait ends even when it names no window.
void CMessageWindowSet::StartMessageWindowItemText(int32_t, const uint8_t*, int32_t) {
  if (engine::IMessageScript* s = engine::window_links::Script()) s->EndTextWait();
}

// Each window gets the move and decides for itself: one that is closed, hidden or not picking
// drops it.
void CMessageWindowSet::MessageWindowsMouseMove(uint32_t, int32_t x, int32_t y) {
  ForEach([&](CMessageWindow& w) { w.OnMouseMove(x, y); });
}

// Keys carry no position, so with two windows picking at once both would act on the same key.
void CMessageWindowSet::MessageWindowsKeyDown(uint32_t key) {
  ForEach([&](CMessageWindow& w) { w.OnKeyDown(key); });
}

bool CMessageWindowSet::HoldsChoice(int32_t i) const {
  const CMessageWindow* w = GetWindow(i);
  return w && w->HoldsChoice();
}

}  // namespace trenk2
