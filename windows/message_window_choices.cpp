// The message window's choices: up to 32 records laid out by the script in
// the text area, drawn in a normal or a highlighted colour triple (text,
// shadow, box), picked with the mouse or the arrow keys and Enter; the index
// goes into a script variable. Labels are texts drawn beside them.
//
// Coordinates: record and label rectangles are window coordinates; the
// mouse operations get screen coordinates.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/text_helpers.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"
#include "windows/message_window.h"
#include "windows/message_window_links.h"

namespace engine {

namespace {

using window_links::Cursors;
using window_links::Host;
using window_links::Script;

// Rectangle arithmetic of script values (up to 30 bits each) kept in range.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// Tells the keys that move the highlight from Enter, which OnKeyDown handles before it gets here.
bool IsArrow(uint32_t key) {
  return key == plat::kVkLeft || key == plat::kVkUp || key == plat::kVkRight || key == plat::kVkDown;
}

}  // namespace

// DrawChoice reaches a triple by offset, 0 for normal and 3 for highlighted, so the argument order
// matters. Nothing is repainted here; records already drawn keep their old colours until they are
// drawn again.
void CMessageWindow::SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6) {
  m_choiceColors = {c1, c2, c3, c4, c5, c6};
}

// The text area's corner is added now, so the record holds window coordinates and does not follow
// m_textArea by itself. With the area's left at 16, x = 100 and w = 200 give left 116 and right
// 316.
void CMessageWindow::SetChoiceItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (i < 0 || i >= kChoices) return;
  CItemRecord& r = m_choices[static_cast<size_t>(i)];
  r.used = 1;
  r.text = text ? text : "";
  // The sums run in 64 bits and are clamped only when stored, so large script values cannot
  // overflow an int32_t.
  const int64_t left = int64_t{m_textArea.left} + x, top = int64_t{m_textArea.top} + y;
  r.rect = plat::Rect{Clamped(left), Clamped(top), Clamped(left + w), Clamped(top + h)};
}

// Only the used flag goes; text and rectangle stay behind. Code that walks the records therefore
// has to test used before it draws or hits one.
void CMessageWindow::ClearChoiceItems() {
  for (CItemRecord& r : m_choices) r.used = 0;
  ClearChoiceLabels();
}

void CMessageWindow::ClearChoiceLabels() {
  for (CTextRecord& l : m_choiceLabels) {
    l.text.clear();
    l.rect = plat::Rect{};
  }
  // AddChoiceLabel fills from this count, so the next label takes entry 0 again.
  m_labelCount = 0;
}

void CMessageWindow::ShuffleChoiceItems() { ShuffleChoicePlaces(m_choices.data(), m_choices.size(), Ctx().random); }

// Unlike SetChoiceItem, this does not add the text area's corner: x = 10 is stored as 10.
void CMessageWindow::AddChoiceLabel(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color1,
                                    uint32_t color2) {
  if (m_labelCount >= kChoices) return;
  CTextRecord& l = m_choiceLabels[static_cast<size_t>(m_labelCount++)];
  l.text = text ? text : "";
  l.rect = plat::Rect{x, y, Clamped(int64_t{x} + w), Clamped(int64_t{y} + h)};
  l.color = color1;
  l.shadow_color = color2;
}

// Takes the layout from the flag bits: 0x0A, for example, sets show and box and leaves centring
// off. Count and flags must be in place before DrawChoices reads them. Input stays off until
// SetChoiceInput turns it on.
int32_t CMessageWindow::BeginChoice(int32_t count, uint32_t flags) {
  m_textMode = kTextChoice;
  m_modeBits |= 2;
  m_choiceBox = (flags >> 3) & 1;
  m_choiceShow = (flags >> 1) & 1;
  m_choiceCentre = (flags >> 2) & 1;
  // There are 32 records: a larger count shows them all.
  m_choiceCount = static_cast<uint8_t>(std::clamp(count, 0, kChoices));
  ShowFace(0, false);
  ClearPage();
  DrawChoices();
  m_choiceInput = kInputNone;
  m_selection = kNoSelection;
  m_captured = 0;
  RedrawChoiceArea();
  CMessageFrameLayer::Show();
  return 1;
}

int32_t CMessageWindow::EndChoice() {
  // With no mode active only the bits are cleared; the window itself is not touched.
  if (m_textMode == kTextNone) {
    m_modeBits = 0;
    return 1;
  }
  m_modeBits &= static_cast<uint8_t>(~2u);
  // Bit 0 tells whether text lies under the choice. Mode bits 3 become 1 and the window returns to
  // text on a cleared page; 2 becomes 0 and the window closes.
  if (m_modeBits & 1) {
    m_choiceCount = 0;
    m_textMode = kTextOn;
    ClearPage();
    InvalidateWindow();
  } else {
    CloseNow();
  }
  return 1;
}

void CMessageWindow::ResetChoiceInput() {
  m_choiceInput = kInputNone;
  m_selection = kNoSelection;
  m_pressed = -1;
  ReleaseChoiceCapture();
}

void CMessageWindow::ReleaseChoiceCapture() {
  // The host is asked only when this window noted a capture, so the call does nothing there when
  // none is held.
  if (m_captured) {
    if (IMessageWindowHost* h = Host()) h->SetMouseCapture(false);
  }
  m_captured = 0;
}

// Only the low two bits count, so 7 acts as 3. Mode 1 leaves a pick in m_selection, and mode 3
// reads it from there without changing the input mode, so a script can ask repeatedly.
void CMessageWindow::SetChoiceInput(uint32_t variable, int32_t mode) {
  switch (mode & 3) {
    case 0: {
      m_choiceInput = kInputFinish;
      m_resultVariable = variable;
      // The record under the pointer lights up at once.
      const plat::Point p = Ctx().platform ? Ctx().platform->PointerPos() : plat::Point{-1, -1};
      // m_choiceInput must be set before this, because the move handler returns early while it is
      // kInputNone. Flags 0 stand for no button held.
      OnChoiceMouseMove(0, p.x, p.y);
      break;
    }
    case 1:
      m_choiceInput = kInputSelect;
      m_selection = kNoSelection;
      m_resultVariable = variable;
      break;
    case 2: ResetChoiceInput(); break;
    default: {
      int32_t answer = kNoSelection;
      // A valid pick wins over the right button, which is looked at only while input is on.
      if (m_selection >= 0 && m_selection < m_choiceCount) {
        answer = m_selection;
      } else if (m_choiceInput > kInputNone && Ctx().platform) {
        const plat::Point p = Ctx().platform->PointerPos();
        if (IsPointInWindow(p.x, p.y) && Ctx().platform->AsyncKeyHeld(plat::kVkRButton)) answer = -1;
      }
      if (IMessageScript* s = Script()) s->SetVariable(static_cast<int32_t>(variable), answer);
      break;
    }
  }
}

// Both the fill and the repaint of a highlight change use this box, so they cover the same pixels.
// Hit tests use the record's own rectangle instead.
plat::Rect CMessageWindow::ChoiceBox(int32_t i) const {
  return ChoiceBackgroundRect(m_choices[static_cast<size_t>(i)].rect, m_fontSize, m_width, m_choiceBox != 0);
}

plat::Point CMessageWindow::ChoiceTextAt(const plat::Rect& r, size_t bytes) const {
  // The engine:: prefix is needed, since the member of the same name hides the free function.
  return engine::ChoiceTextAt(r, bytes, m_fontSize, m_choiceCentre != 0);
}

// The box colour on the text surface. The surface shows through its alpha
// plane, so the box is made opaque there; a black box is see-through and
// clears what was under it.
void CMessageWindow::FillChoiceBox(const plat::Rect& box, uint32_t color) {
  // There is no null test here: DrawChoice checks m_textSurface before calling.
  CSurface& s = *m_textSurface;
  s.FillRectColor(box, color);
  SetBackgroundAlpha(s.m_alphaPlane, s.m_alphaWidth, s.m_alphaHeight, box, color);
}

void CMessageWindow::DrawChoiceText(int32_t x, int32_t y, const char* text, uint32_t color, uint32_t shadow_color) {
  m_textSurface->DrawStringAlpha(x, y, color, shadow_color, m_font.get(), m_fontSize, text, m_shadow != 0);
}

// Draws in the colours asked for but does not store the state; the caller keeps that in step. The
// box goes first, as it covers the old text. Highlighted uses colours 3 (text), 4 (shadow) and 5
// (box).
void CMessageWindow::DrawChoice(int32_t i, bool highlighted) {
  if (!m_textSurface || i < 0 || i >= kChoices) return;
  const CItemRecord& r = m_choices[static_cast<size_t>(i)];
  if (!r.used) return;
  const size_t base = highlighted ? 3 : 0;
  FillChoiceBox(ChoiceBox(i), m_choiceColors[base + 2]);
  const plat::Point at = ChoiceTextAt(r.rect, r.text.size());
  DrawChoiceText(at.x, at.y, r.text.c_str(), m_choiceColors[base], m_choiceColors[base + 1]);
}

void CMessageWindow::DrawChoiceLabel(int32_t i) {
  if (!m_textSurface || i < 0 || i >= m_labelCount) return;
  const CTextRecord& l = m_choiceLabels[static_cast<size_t>(i)];
  const plat::Point at = ChoiceTextAt(l.rect, l.text.size());
  DrawChoiceText(at.x, at.y, l.text.c_str(), l.color, l.shadow_color);
}

// With m_choiceShow at 0 the page stays blank, yet the records still answer the mouse, and one is
// drawn as soon as its highlight changes.
void CMessageWindow::DrawChoices() {
  if (!m_textSurface) return;
  ClearPage();
  if (m_choiceShow) {
    for (int32_t i = 0; i < m_choiceCount; ++i) DrawChoice(i, false);
    for (int32_t j = 0; j < m_labelCount; ++j) DrawChoiceLabel(j);
  }
  // The states must match what was just drawn; a stale highlight would make SetChoiceHighlight
  // return early and leave the record in normal colours.
  for (int32_t i = 0; i < m_choiceCount; ++i) m_choices[static_cast<size_t>(i)].state = CItemRecord::kNormal;
}

void CMessageWindow::RedrawChoiceArea() {
  if (!m_windowOpen) return;
  DrawChoices();
  InvalidateRect(m_textArea.left, m_textArea.top, m_textArea.right, m_textArea.bottom);
}

// Subtracts the window position: at m_posY 300, screen y 350 tests as 50. Where rectangles
// overlap, the lowest index wins.
int32_t CMessageWindow::HitTestChoice(int32_t x, int32_t y) const {
  const plat::Point p{Clamped(int64_t{x} - m_posX), Clamped(int64_t{y} - m_posY)};
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    const CItemRecord& r = m_choices[static_cast<size_t>(i)];
    if (r.used && r.rect.Contains(p)) return i;
  }
  return m_choiceCount;
}

int32_t CMessageWindow::FirstHighlighted() const {
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (m_choices[static_cast<size_t>(i)].state != CItemRecord::kNormal) return i;
  }
  return -1;
}

void CMessageWindow::SetChoiceHighlight(int32_t i, bool on) {
  CItemRecord& r = m_choices[static_cast<size_t>(i)];
  // Redraws happen only on a real change, so repeated mouse moves inside one record cost nothing.
  if ((r.state != CItemRecord::kNormal) == on) return;
  r.state = on ? CItemRecord::kHighlighted : CItemRecord::kNormal;
  DrawChoice(i, on);
  const plat::Rect box = ChoiceBox(i);
  InvalidateRect(box.left, box.top, box.right, box.bottom);
}

int32_t CMessageWindow::FindChoiceByArrow(int32_t current, uint32_t key) const {
  return engine::FindChoiceByArrow(m_choices.data(), m_choices.size(), m_choiceCount, current, key);
}

void CMessageWindow::OnChoiceButtonDown(uint32_t, int32_t x, int32_t y) {
  // A press beside all records stores m_choiceCount, not -1: -1 means no press at all, and the
  // release handler tells the two apart.
  if (m_choiceInput > kInputNone) m_pressed = HitTestChoice(x, y);
}

void CMessageWindow::OnChoiceButtonUp(uint32_t, int32_t x, int32_t y) {
  IMessageWindowHost* h = Host();
  if (m_choiceInput < kInputFinish) {
    if (h) h->CancelMediaWait();
    return;
  }
  const int32_t windows_state = h ? h->GetMessageWindowsState() : WindowState();
  if (m_pressed < 0 || windows_state != 1) return;
  ReleaseChoiceCapture();
  if (m_pressed < m_choiceCount) {
    // A click made from Enter confirms the record Enter's release selected.
    const int32_t released = h && h->IsKeyClick() ? m_selection : HitTestChoice(x, y);
    if (released == m_pressed) {
      m_selection = m_pressed;
      // In kInputSelect the pick just stays in m_selection and the input remains on; kInputFinish
      // writes the variable and lets the script go on.
      if (m_choiceInput == kInputFinish) {
        if (IMessageScript* s = Script()) {
          s->SetVariable(static_cast<int32_t>(m_resultVariable), m_pressed);
          s->EndTextWait();
        }
        // Input goes off so that a further click cannot write the variable again.
        m_choiceInput = kInputNone;
      }
    }
  }
  m_pressed = -1;
}

void CMessageWindow::OnChoiceMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (CCursorSet* c = Cursors()) c->RestoreCursor();
  // Runs before the input test, so a capture is given up even when input is off. A pointer outside
  // the 640x480 screen keeps it.
  if (m_captured && !ScreenRect().Contains(plat::Point{x, y}) && IsPointOnScreen(x, y)) ReleaseChoiceCapture();
  if (m_choiceInput == kInputNone) return;
  // A left button held without a noted press belongs to a drag begun elsewhere, which must not
  // light records.
  if (m_pressed < 0 && (flags & 1)) return;
  const plat::Point p{Clamped(int64_t{x} - m_posX), Clamped(int64_t{y} - m_posY)};
  // Net number of records lit: entering one from outside gives 1 and takes the capture, leaving
  // gives -1 and drops it unless a press is held, and going straight from one to another gives 0
  // and changes nothing.
  int32_t change = 0;
  int32_t under = m_choiceCount;
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    const CItemRecord& r = m_choices[static_cast<size_t>(i)];
    if (!r.used) continue;
    const bool inside = r.rect.Contains(p);
    if (inside) under = i;
    const bool lit = r.state != CItemRecord::kNormal;
    if (inside != lit) {
      SetChoiceHighlight(i, inside);
      change += inside ? 1 : -1;
    }
  }
  // A held press follows the pointer: pressed on record 0 and moved to 2, it becomes 2, so
  // releasing there picks 2. Off the records it becomes m_choiceCount, which picks nothing.
  if (m_pressed >= 0) m_pressed = under;
  IMessageWindowHost* h = Host();
  if (change >= 1) {
    if (h) h->SetMouseCapture(true);
    m_captured = 1;
  } else if (change < 0 && m_pressed < 0) {
    ReleaseChoiceCapture();
  }
}

void CMessageWindow::OnKeyDown(uint32_t key) {
  if (key == plat::kVkReturn) {
    if (m_textMode != kTextChoice && m_windowOpen && m_windowShown &&
        (m_waitState == kClickWait || m_waitState == kItemWait)) {
      // Enter's stand-in click never reaches the window's button-down (the
      // main window lets only a real press through), so the press is noted
      // here: the key's release then ends the wait as a click does.
      m_captured = 1;
      return;
    }
    const int32_t lit = FirstHighlighted();
    // First half of a pick by Enter: the press is noted here, OnKeyUp copies the lit record to
    // m_selection, and the click's release compares the two.
    if (m_choiceInput > kInputNone && lit >= 0) m_pressed = lit;
    return;
  }
  if (!IsArrow(key)) return;
  int32_t current = -1;
  // Overlapping records can be lit together by the mouse; the last one is the starting point.
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (m_choices[static_cast<size_t>(i)].state != CItemRecord::kNormal) current = i;
  }
  const int32_t target = FindChoiceByArrow(current, key);
  // Leaves at most the target lit; a target that is no used record darkens them all.
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (m_choices[static_cast<size_t>(i)].used) SetChoiceHighlight(i, i == target);
  }
}

void CMessageWindow::OnKeyUp(uint32_t key) {
  CPanel::OnKeyUp(key, 0, 0);
  // Outside an active choice, Enter's release must leave m_selection alone.
  if (key != plat::kVkReturn || m_textMode != kTextChoice || m_choiceInput < kInputFinish || m_choiceCount < 1) return;
  const int32_t lit = FirstHighlighted();
  if (lit >= 0) m_selection = lit;
}

}  // namespace engine
