// TRENK2's choices and click items: up to 32 records laid out by the script
// in the text area and up to 32 texts beside them, drawn on the window's
// text surface; the hover follows the pointer, the arrow keys move it by the
// item popups' search, Enter or a release over the lit record picks it and
// the answer goes into a script variable (the index; 254 when nothing was
// picked, 255 when the right button was held at the release).
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "games/trenk2/windows/message_window.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "popups/item_selection.h"
#include "windows/cursor_set.h"
#include "windows/message_window_links.h"

namespace trenk2 {

namespace {

using engine::window_links::Cursors;
using engine::window_links::Host;

// Rectangle arithmetic of script values kept in range.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// A plain range check, so it relies on the four arrow key codes lying side by side from left to
// down.
bool IsArrow(uint32_t key) { return key >= plat::kVkLeft && key <= plat::kVkDown; }

// Asks for the button's state at the moment of the call, so a release handler sees whether the
// button is down right then. Without a platform the answer is no.
bool RightButtonHeld() {
  plat::Platform* p = engine::Ctx().platform;
  return p && p->AsyncKeyHeld(plat::kVkRButton);
}

}  // namespace

void CMessageWindow::SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6) {
  m_choiceColors = {c1, c2, c3, c4, c5, c6};
}

// The script gives x and y from the corner of the inner area; the record keeps them in window
// coordinates, which the drawing and the hit test share. With the area's left edge at 20, x = 30
// and w = 100 give a rectangle from 50 to 150. The sums are made in 64 bits and then clamped, so
// extreme script values cannot overflow. The area is read once here: a record set earlier does not
// follow a later change of it.
void CMessageWindow::SetChoiceItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (i < 0 || i >= kChoices) return;
  engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
  r.used = 1;
  r.state = engine::CItemRecord::kNormal;
  r.text = text ? text : "";
  const plat::Rect area = InnerRect();
  const int64_t left = int64_t{area.left} + x, top = int64_t{area.top} + y;
  r.x = Clamped(left);
  r.y = Clamped(top);
  r.rect = plat::Rect{Clamped(left), Clamped(top), Clamped(left + w), Clamped(top + h)};
}

// Swaps the text alone: the rectangle, the state and the used mark stay, and nothing is redrawn
// until the record is next drawn. A null text or a length of 0 or less leaves the record empty.
void CMessageWindow::SetChoiceText(int32_t i, const char* text, int32_t value) {
  if (i < 0 || i >= kChoices) return;
  engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
  r.text.clear();
  // The length is only an upper bound: the copy stops at an earlier zero byte, and the text needs
  // no terminator within it.
  if (text && value > 0) r.text.assign(text, strnlen(text, static_cast<size_t>(value)));
}

// Resets the stored records only. The pixels already drawn and m_choiceCount stay until
// DrawChoices, BeginChoice or EndChoice deals with them.
void CMessageWindow::ClearChoices() {
  for (engine::CItemRecord& r : m_choices) r = engine::CItemRecord{};
  for (engine::CTextRecord& t : m_clickItems) t = engine::CTextRecord{};
  m_clickItemCount = 0;
}

void CMessageWindow::AddClickItem(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1,
                                  uint32_t colour2) {
  // Items are appended in call order, and once the table is full further ones are dropped without
  // notice. ClearChoices starts the count again.
  if (m_clickItemCount < 0 || m_clickItemCount >= kClickItems) return;
  engine::CTextRecord& t = m_clickItems[static_cast<size_t>(m_clickItemCount++)];
  t.text = text ? text : "";
  t.rect = plat::Rect{x, y, Clamped(int64_t{x} + w), Clamped(int64_t{y} + h)};
  t.color = colour1;
  t.shadow_color = colour2;
}

// The records and click items must be set before this call, as it draws them at once. Bits 1, 2
// and 3 of flags switch the drawing, the centring and the box form: flags = 6 draws centred
// records without the box form. Bit 0 is not read here.
void CMessageWindow::BeginChoice(int32_t count, uint32_t flags) {
  if (!m_configured) return;
  if (!m_open) Open();
  m_kind |= kKindChoice;
  m_choiceShow = (flags >> 1) & 1;
  m_choiceCentre = (flags >> 2) & 1;
  m_choiceBox = (flags >> 3) & 1;
  // There are 32 records: a larger count shows them all.
  m_choiceCount = static_cast<uint8_t>(std::clamp(count, 0, kChoices));
  m_selected = m_hovered = kNotYet;
  m_choiceInput = kInputNone;
  // The choice is on view but takes no input yet: the pointer and key handlers return early until
  // SetChoiceInput moves the mode on to kChoicePick.
  m_mode = kChoiceWait;
  m_runState = kCodes;
  ReleaseChoiceCapture();
  DrawChoices();
  Redraw();
}

// With the count at 0, ChoiceAnswer gives kAnswerNone whatever m_selected still holds, so the
// script has to fetch an answer before the choice ends.
void CMessageWindow::EndChoice() {
  m_kind &= static_cast<uint8_t>(~kKindChoice);
  ReleaseChoiceCapture();
  m_choiceInput = kInputNone;
  // Only the two choice modes are reset; a window busy with something else, such as typing, keeps
  // its mode.
  if (m_mode == kChoiceWait || m_mode == kChoicePick) m_mode = kNone;
  m_choiceCount = 0;
  m_hovered = kNotYet;
  if (m_textSurface) {
    // Colour and coverage are stored apart, so both planes have to be wiped for the text to
    // vanish.
    m_textSurface->Fill(0, 0, 0);
    if (m_textSurface->m_alphaPlane)
      std::memset(m_textSurface->m_alphaPlane, 0,
                  static_cast<size_t>(m_textSurface->m_alphaWidth) * static_cast<size_t>(m_textSurface->m_alphaHeight));
  }
  if (m_open) Redraw();
}

// A remembered pick comes first. Failing that, the right button counts only while input is on and
// the pointer is over the part of the window that hit-tests as 2, and it is looked up live, not
// remembered.
int32_t CMessageWindow::ChoiceAnswer() const {
  if (m_selected >= 0 && m_selected < m_choiceCount) return m_selected;
  if (m_choiceInput != kInputNone && engine::Ctx().platform) {
    const plat::Point p = engine::Ctx().platform->PointerPos();
    if (HitTestPoint(p.x, p.y) == 2 && RightButtonHeld()) return kAnswerRight;
  }
  return kAnswerNone;
}

// Only the low two bits of mode count. 0 lets a pick write the variable and end the script's wait;
// 1 only remembers the pick, which the script fetches later with 3; 2 stops the input and forgets
// the pick; 3 writes the current answer at once.
void CMessageWindow::SetChoiceInput(uint32_t variable, int32_t mode) {
  switch (mode & 3) {
    case 0: {
      m_choiceInput = kInputFinish;
      m_choiceVariable = variable;
      m_mode = kChoicePick;
      // The record under the pointer lights up at once.
      const plat::Point p = engine::Ctx().platform ? engine::Ctx().platform->PointerPos() : plat::Point{-1, -1};
      // Must come after the mode and the input kind are set, as OnMouseMove ignores the pointer
      // without them.
      OnMouseMove(p.x, p.y);
      break;
    }
    case 1:
      m_choiceInput = kInputSelect;
      m_choiceVariable = variable;
      m_selected = kNotYet;
      m_mode = kChoicePick;
      break;
    case 2:
      m_choiceInput = kInputNone;
      m_selected = kNotYet;
      ReleaseChoiceCapture();
      if (m_mode == kChoicePick) m_mode = kChoiceWait;
      break;
    default:
      if (engine::IMessageScript* s = Script()) s->SetVariable(static_cast<int32_t>(variable), ChoiceAnswer());
      break;
  }
}

// DrawChoice fills this rectangle and SetChoiceHover presents the same one, so what changed and
// what reaches the screen agree. The index is not checked here.
plat::Rect CMessageWindow::ChoiceBox(int32_t i) const {
  return engine::ChoiceBackgroundRect(m_choices[static_cast<size_t>(i)].rect, m_fontHeight, m_width,
                                      m_choiceBox != 0);
}

// Needs a text surface; DrawChoice checks for it before calling.
void CMessageWindow::FillBox(const plat::Rect& box, uint32_t colour) {
  engine::CSurface& s = *m_textSurface;
  s.FillRectColor(box, colour);
  engine::SetBackgroundAlpha(s.m_alphaPlane, s.m_alphaWidth, s.m_alphaHeight, box, colour);
}

// The six colours are two sets of three, text, shadow and box: a normal record uses the first to
// third, a lit one the fourth to sixth.
void CMessageWindow::DrawChoice(int32_t i, bool hover) {
  if (!m_textSurface || !m_font || i < 0 || i >= kChoices) return;
  const engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
  if (!r.used) return;
  const size_t base = hover ? 3 : 0;
  // The box goes down first because it also covers the text drawn in the former state.
  FillBox(ChoiceBox(i), m_choiceColors[base + 2]);
  plat::Point at{r.rect.left, r.rect.top};
  if (m_choiceCentre) {
    // Centred both ways by the text's drawn width.
    const int64_t w = Width(r.text.c_str());
    // A rectangle from 100 to 300 and a text 80 wide start at (100 + 300 - 80) / 2 = 160. A text
    // wider than the rectangle sticks out equally on both sides.
    at = plat::Point{Clamped((int64_t{r.rect.left} + r.rect.right - w) / 2),
                     Clamped((int64_t{r.rect.top} + r.rect.bottom - m_fontHeight) / 2)};
  }
  m_textSurface->DrawStringAlpha(at.x, at.y, m_choiceColors[base], m_choiceColors[base + 1], m_font.get(),
                                 m_font->Request().height, r.text.c_str(), false);
}

// Click items share the choices' centring flag but carry their own colours and have no box. They
// have no hover state either.
void CMessageWindow::DrawClickItem(int32_t k) {
  if (!m_textSurface || !m_font || k < 0 || k >= m_clickItemCount) return;
  const engine::CTextRecord& t = m_clickItems[static_cast<size_t>(k)];
  plat::Point at{t.rect.left, t.rect.top};
  if (m_choiceCentre) {
    const int64_t w = Width(t.text.c_str());
    at = plat::Point{Clamped((int64_t{t.rect.left} + t.rect.right - w) / 2),
                     Clamped((int64_t{t.rect.top} + t.rect.bottom - m_fontHeight) / 2)};
  }
  m_textSurface->DrawStringAlpha(at.x, at.y, t.color, t.shadow_color, m_font.get(), m_font->Request().height,
                                 t.text.c_str(), false);
}

void CMessageWindow::DrawChoices() {
  if (!m_textSurface) return;
  engine::CSurface& s = *m_textSurface;
  s.Fill(0, 0, 0);
  if (s.m_alphaPlane)
    std::memset(s.m_alphaPlane, 0, static_cast<size_t>(s.m_alphaWidth) * static_cast<size_t>(s.m_alphaHeight));
  // The surface has just been wiped, so no record may still count as lit: SetChoiceHover would
  // take it as already drawn and skip it. This holds for undrawn records too, which the hover can
  // still light.
  for (int32_t i = 0; i < m_choiceCount; ++i) m_choices[static_cast<size_t>(i)].state = engine::CItemRecord::kNormal;
  if (!m_choiceShow) return;
  for (int32_t i = 0; i < m_choiceCount; ++i) DrawChoice(i, false);
  for (int32_t k = 0; k < m_clickItemCount; ++k) DrawClickItem(k);
}

// Takes a point in window coordinates. A miss is reported as m_choiceCount, not -1, so callers
// compare the result with the count.
int32_t CMessageWindow::HitTestChoice(plat::Point p) const {
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    const engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
    if (r.used && r.rect.Contains(p)) return i;
  }
  return m_choiceCount;
}

void CMessageWindow::SetChoiceHover(int32_t i, bool on) {
  engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
  // Called for each used record on every pointer move, so it draws and presents only when the
  // state really changes.
  if ((r.state != engine::CItemRecord::kNormal) == on) return;
  r.state = on ? engine::CItemRecord::kHighlighted : engine::CItemRecord::kNormal;
  DrawChoice(i, on);
  Present(ChoiceBox(i));
}

void CMessageWindow::ReleaseChoiceCapture() {
  // Lets go only of a capture this window took itself, which makes repeated calls harmless.
  if (!m_captured) return;
  m_captured = 0;
  if (engine::IMessageWindowHost* h = Host()) h->SetMouseCapture(false);
}

// The point arrives in the coordinates the window is placed in and is made relative to the window:
// with the window at (100, 400), a pointer at (130, 420) becomes (30, 20).
void CMessageWindow::OnMouseMove(int32_t x, int32_t y) {
  if (!m_open || !m_shown || m_mode != kChoicePick || m_choiceInput == kInputNone) return;
  if (engine::CCursorSet* c = Cursors()) c->RestoreCursor();
  const plat::Point p{Clamped(int64_t{x} - m_posX), Clamped(int64_t{y} - m_posY)};
  int32_t under = -1;
  // The loop goes over all the shown records and not just the hit one, so the record left behind
  // goes dark in the same pass.
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    const engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
    if (!r.used) continue;
    const bool inside = r.rect.Contains(p);
    if (inside) under = i;
    SetChoiceHover(i, inside);
  }
  // The pointer overrules the arrow keys: a move outside the records puts out one that was lit by
  // a key.
  m_hovered = under;
  // The window holds the pointer while a record is lit.
  engine::IMessageWindowHost* h = Host();
  if (under >= 0 && !m_captured) {
    m_captured = 1;
    if (h) h->SetMouseCapture(true);
  } else if (under < 0) {
    ReleaseChoiceCapture();
  }
}

// Both Enter and the button release end here. Leaving kChoicePick keeps a second event from
// picking again. In select mode the script is not called; the pick waits in m_selected for
// ChoiceAnswer.
void CMessageWindow::ChooseChoice(int32_t i) {
  m_selected = i;
  m_mode = kChoiceWait;
  ReleaseChoiceCapture();
  if (m_choiceInput == kInputFinish) {
    m_choiceInput = kInputNone;
    if (engine::IMessageScript* s = Script()) {
      // The variable is written before the wait ends, so the script finds the answer when it goes
      // on.
      s->SetVariable(static_cast<int32_t>(m_choiceVariable), i);
      s->EndTextWait();
    }
  }
}

bool CMessageWindow::OnChoiceButtonUp(int32_t x, int32_t y) {
  if (!m_open || !m_shown || m_mode != kChoicePick || m_choiceInput == kInputNone) return false;
  engine::IMessageWindowHost* h = Host();
  if (h && h->IsKeyClick()) return false;  // Enter picks on its press
  if (HitTestPoint(x, y) == 2 && RightButtonHeld()) {
    ChooseChoice(kAnswerRight);
    // The right-button answer names no record, so it must not stay behind as the selected one.
    m_selected = kNotYet;
    return true;
  }
  // The hover follows the pointer to the release's point first.
  OnMouseMove(x, y);
  const plat::Point p{Clamped(int64_t{x} - m_posX), Clamped(int64_t{y} - m_posY)};
  const int32_t hit = HitTestChoice(p);
  if (hit < m_choiceCount && hit == m_hovered) {
    ChooseChoice(hit);
    return true;
  }
  return false;
}

void CMessageWindow::OnKeyDown(uint32_t key) {
  if (!m_open || !m_shown || m_mode != kChoicePick || m_choiceInput == kInputNone) return;
  if (key == plat::kVkReturn) {
    // Enter goes by the records' state, so it takes a record lit by the pointer or by an arrow key
    // alike, and does nothing when none is lit.
    for (int32_t i = 0; i < m_choiceCount; ++i) {
      if (m_choices[static_cast<size_t>(i)].state != engine::CItemRecord::kNormal) {
        ChooseChoice(i);
        return;
      }
    }
    return;
  }
  if (!IsArrow(key)) return;
  std::array<engine::ArrowTarget, kChoices> targets;
  int32_t current = -1;
  for (int32_t i = 0; i < kChoices; ++i) {
    const engine::CItemRecord& r = m_choices[static_cast<size_t>(i)];
    targets[static_cast<size_t>(i)] = engine::ArrowTarget{plat::Point{r.rect.left, r.rect.top}, r.used != 0};
    if (i < m_choiceCount && r.used && r.state != engine::CItemRecord::kNormal) current = i;
  }
  // With nothing lit, the first press of whichever arrow lights the record nearest the top left;
  // only later presses search in the key's direction.
  const int32_t target = current < 0 ? engine::FindItemNearestTopLeft(targets.data(), targets.size(), m_choiceCount)
                                     : engine::FindItemByArrow(targets.data(), targets.size(), m_choiceCount,
                                                               current, key);
  for (int32_t i = 0; i < m_choiceCount; ++i) {
    if (m_choices[static_cast<size_t>(i)].used) SetChoiceHover(i, i == target);
  }
  if (target >= 0) m_hovered = target;
}

}  // namespace trenk2
