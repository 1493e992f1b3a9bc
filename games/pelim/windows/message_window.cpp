#include "games/pelim/windows/message_window.h"

#include "engine/idle_services.h"
#include "engine/message_window_host.h"
#include "windows/cursor_set.h"
#include "windows/message_window_links.h"

namespace pelim {

namespace {

using engine::window_links::Cursors;
using engine::window_links::Host;

}  // namespace

void CMessageWindow::BeginRun(const uint8_t* stream, int32_t length) {
  if (!m_open) {
    // Nothing shows it: the script goes on at once.
    m_clickByte = 1;
    if (engine::IMessageScript* s = Script()) s->EndTextWait();
    return;
  }
  m_clickByte = 0;
  dorva::CMessageWindow::BeginRun(stream, length);
}

bool CMessageWindow::Update() {
  if (!m_configured || !m_open || !m_shown) return false;
  m_dirty = plat::Rect{};
  if (m_clickByte) {
    m_clickByte = 0;
    if (m_mode == kClickWait) NextLine();
  }
  if (m_mode == kTyping) TypeStep();
  Present(m_dirty);
  return m_mode == kTyping;
}

uint32_t CMessageWindow::IdleDue() const {
  if (!m_configured || !m_open || !m_shown) return engine::kIdleNothingDue;
  return m_clickByte || m_mode == kTyping ? engine::kIdleEveryCall : engine::kIdleNothingDue;
}

int32_t CMessageWindow::ChoiceAt(int32_t x, int32_t y) const {
  const int32_t hit = HitTestChoice(plat::Point{x - m_posX, y - m_posY});
  return hit < m_choiceCount ? hit : -1;
}

void CMessageWindow::OnLButtonDown(int32_t x, int32_t y) {
  dorva::CMessageWindow::OnLButtonDown(x, y);
  m_pressedChoice = m_open && m_shown && m_mode == kChoicePick && m_choiceInput != kInputNone ? ChoiceAt(x, y) : -1;
}

void CMessageWindow::ReleaseCapture() {
  if (!m_captured) return;
  m_captured = 0;
  if (engine::IMessageWindowHost* h = Host()) h->SetMouseCapture(false);
}

bool CMessageWindow::OnChoiceButtonUp(int32_t x, int32_t y) {
  if (!m_open || !m_shown || m_mode != kChoicePick || m_choiceInput == kInputNone) return false;
  const int32_t pressed = m_pressedChoice;
  m_pressedChoice = -1;
  ReleaseCapture();
  const int32_t hit = ChoiceAt(x, y);
  if (pressed < 0 || hit != pressed) return false;
  // The choice state ends with the pick.
  m_selected = hit;
  m_mode = kNone;
  m_choiceInput = kInputNone;
  if (engine::IMessageScript* s = Script()) {
    s->SetVariable(static_cast<int32_t>(m_choiceVariable), hit);
    s->EndTextWait();
  }
  return true;
}

void CMessageWindow::OnLButtonUp(int32_t x, int32_t y) {
  if (m_mode == kChoiceWait || m_mode == kChoicePick) {
    // The choice release answers these.
    ReleaseCapture();
    return;
  }
  // A release counts when this window holds its capture and the point lies
  // in the client area, or when the main window holds the full-screen
  // capture: Enter's stand-in release comes without a press, so it has no
  // capture of the window's own.
  const bool inside = x >= 0 && y >= 0 && x < 640 && y < 480;
  engine::IMessageWindowHost* h = Host();
  if ((m_captured && inside) || (h && h->HoldsFullScreenCapture())) {
    if (m_open && m_shown) m_clickByte = 1;
    if (engine::CCursorSet* c = Cursors()) c->RestoreCursor();
  }
  ReleaseCapture();
}

void CMessageWindowSet::SetLogSpeakerDefault(uint8_t speaker) {
  if (trenk2::CMessageWindow* w = GetWindow(0)) w->m_value = speaker;
}

engine::CLayerManager::WindowSetMaker WindowSetMaker() {
  return [](engine::CLayerManager&) -> std::unique_ptr<engine::IMessageWindowSet> {
    return std::make_unique<CMessageWindowSet>();
  };
}

}  // namespace pelim
