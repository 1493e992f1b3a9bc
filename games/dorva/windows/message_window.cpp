/*
 * Brackets TRENK2's text runs with a text flag: BeginRun sets it, and EndRun lets the base finish
 * before LeaveMode clears it. LeaveMode then returns to a held choice or resets the choice state
 * and redraws the click items.
 */
#include "games/dorva/windows/message_window.h"

#include <algorithm>
#include <climits>

namespace dorva {

namespace {

// Half the int32 range, so that adding two results cannot overflow.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

}  // namespace

void CMessageWindow::BeginRun(const uint8_t* stream, int32_t length) {
  trenk2::CMessageWindow::BeginRun(stream, length);
  m_kind |= kKindText;
}

void CMessageWindow::EndRun() {
  trenk2::CMessageWindow::EndRun();
  LeaveMode();
}

// The choice flag is left set, so a later call returns to the choice again.
void CMessageWindow::LeaveMode() {
  if ((m_kind & (kKindText | kKindChoice)) == 0) return;
  m_kind &= static_cast<uint8_t>(~kKindText);
  if (m_kind & kKindChoice) {
    // The choice's own step: its pick when an input was asked for.
    m_mode = m_choiceInput != kInputNone ? kChoicePick : kChoiceWait;
    DrawChoices();
    Redraw();
    return;
  }
  m_hovered = kNotYet;
  m_choiceCount = 0;
  for (int32_t k = 0; k < m_clickItemCount; ++k) DrawClickItem(k);
  Redraw();
}

void CMessageWindow::DrawClickItem(int32_t k) {
  if (!m_textSurface || !m_font || k < 0 || k >= m_clickItemCount) return;
  const engine::CTextRecord& t = m_clickItems[static_cast<size_t>(k)];
  plat::Point at{t.rect.left, t.rect.top};
  if (m_choiceCentre == 1) {
    const int64_t w = Width(t.text.c_str());
    // Left and right of 100 and 300 with a text 80 wide give (400 - 80) / 2 = 160. A text wider
    // than its rectangle starts left of it.
    at = plat::Point{Clamped((int64_t{t.rect.left} + t.rect.right - w) / 2),
                     Clamped((int64_t{t.rect.top} + t.rect.bottom - m_fontHeight) / 2)};
  }
  m_textSurface->DrawStringAlpha(at.x, at.y, m_choiceColors[0], m_choiceColors[1], m_font.get(),
                                 m_font->Request().height, t.text.c_str(), false);
}

engine::CLayerManager::WindowSetMaker WindowSetMaker() {
  return [](engine::CLayerManager&) -> std::unique_ptr<engine::IMessageWindowSet> {
    return std::make_unique<CMessageWindowSet>();
  };
}

}  // namespace dorva
