// The message window's choices: up to 32 items and 32 free text areas on
// its text surface, drawn in a normal or a highlighted colour triple (text,
// second colour, background), the item under the mouse highlighted, and the
// clicked item reported to a script variable.
//
// Item and area rectangles are window coordinates; buttons arrive in
// main-window client coordinates, the mouse move in screen coordinates.
#include <algorithm>

#include "branch2/windows/message_window.h"
#include "engine/engine_context.h"
#include "platform/keys.h"

namespace branch2 {

namespace {

// Rectangle arithmetic of script values kept in range.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// The edges are added in 64 bits and each is clamped on its own, so script values cannot overflow.
// A left of 2,000,000,000 with width 10 puts both edges at 1,073,741,823, which leaves a rectangle
// of no width.
plat::Rect RectOf(int64_t left, int64_t top, int64_t width, int64_t height) {
  return plat::Rect{Clamped(left), Clamped(top), Clamped(left + width), Clamped(top + height)};
}

bool IsArrow(uint32_t key) {
  return key == plat::kVkLeft || key == plat::kVkUp || key == plat::kVkRight || key == plat::kVkDown;
}

}  // namespace

// Here x and y count from the corner of m_defaultArea: with its left at 20, an x of 5 and a width
// of 100 give edges 25 and 125. A number outside 0 to 31 is ignored, and a null text becomes an
// empty one. Nothing is drawn until DrawChoices or a highlight change.
void CMessageWindow::SetChoiceItem(int32_t k, const char* text, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  if (k < 0 || k >= kChoices) return;
  engine::CItemRecord& r = m_choices[static_cast<size_t>(k)];
  r.used = 1;
  r.text = text ? text : "";
  r.rect = RectOf(int64_t{m_defaultArea.left} + x, int64_t{m_defaultArea.top} + y, width, height);
}

void CMessageWindow::ClearChoiceItems() {
  // Clearing the used flag is enough to keep an item from being drawn or highlighted; its old text
  // and rectangle stay in the record.
  for (engine::CItemRecord& r : m_choices) r.used = 0;
  for (engine::CTextRecord& a : m_areas) a = engine::CTextRecord{};
  m_areaCount = 0;
}

// Works on the whole array, not just the first m_choiceCount records, and redraws nothing, so it
// belongs before BeginChoice.
void CMessageWindow::ShuffleChoices() {
  engine::ShuffleChoicePlaces(m_choices.data(), m_choices.size(), engine::Ctx().random);
}

// Unlike SetChoiceItem, x and y are window coordinates with no default area added. Areas fill up
// in call order until ClearChoiceItems resets the count; one past the 32nd is dropped.
void CMessageWindow::AddChoiceArea(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t colour1, uint32_t colour2) {
  if (m_areaCount >= kChoices) return;
  engine::CTextRecord& a = m_areas[m_areaCount++];
  a.text = text ? text : "";
  a.rect = RectOf(x, y, width, height);
  a.color = colour1;
  a.shadow_color = colour2;
}

void CMessageWindow::SetChoiceColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t c6) {
  m_choiceColors = {c1, c2, c3, c4, c5, c6};
}

// Flag bit 1 draws the items, bit 2 centres their text and bit 3 sets the bar, so 10 means items
// with a bar. The count is masked before it is limited: 40 becomes 32, but 256 becomes 0. These
// fields must be set before DrawChoices, which reads them.
void CMessageWindow::BeginChoice(int32_t count, uint32_t flags) {
  m_use = kUseChoice;
  m_openBits |= 2;
  m_bar = (flags >> 3) & 1;
  m_drawItems = (flags >> 1) & 1;
  m_centre = (flags >> 2) & 1;
  // The count is a byte; there are 32 items.
  m_choiceCount = static_cast<uint8_t>(std::min<int32_t>(count & 0xFF, kChoices));
  DrawFace(0, false);
  DrawChoices();
  // The choice is visible but takes no clicks or keys until SetInputMode selects mode 0 or 1.
  m_choiceInput = kInputNone;
  m_selected = kNoSelection;
  m_captured = 0;
  if (m_shown) InvalidateWindow();
  Show();
}

void CMessageWindow::ReleaseChoiceCapture() {
  if (m_captured && m_links) m_links->SetMouseCapture(false);
  m_captured = 0;
}

// Only the low two bits of mode count. 0 lets a click finish the choice and write the variable, 1
// lets clicks just record a selection, 2 stops input, and 3 writes the current answer to the
// variable without changing the state.
void CMessageWindow::SetInputMode(uint32_t variable, int32_t mode) {
  switch (mode & 3) {
    case 0: {
      // A choice no one can see cannot be picked: the script goes on.
      if (!m_shown) {
        if (m_links) m_links->EndTextWait();
        return;
      }
      m_choiceInput = kInputFinish;
      m_resultVariable = variable;
      const plat::Point client = m_links ? m_links->CursorPos() : plat::Point{-1, -1};
      const plat::Point origin = m_links ? m_links->ClientOrigin() : plat::Point{};
      // A made-up mouse move highlights the item already under the cursor, without waiting for a
      // real one. The origin is added because the handler expects screen coordinates and subtracts
      // it again.
      OnChoiceMouseMove(0, plat::Point{client.x + origin.x, client.y + origin.y});
      break;
    }
    case 1:
      m_choiceInput = kInputSelect;
      m_selected = kNoSelection;
      m_resultVariable = variable;
      break;
    case 2:
      m_choiceInput = kInputNone;
      m_selected = kNoSelection;
      m_pressed = -1;
      ReleaseChoiceCapture();
      break;
    default: {
      int32_t answer = kNoSelection;
      // A recorded selection comes before the right button, which answers -1 when held over the
      // window during input. Otherwise the script gets kNoSelection.
      if (m_selected >= 0 && m_selected < m_choiceCount) {
        answer = m_selected;
      } else if (m_choiceInput > kInputNone && m_links && m_links->RightButtonHeld() &&
                 WindowRect().Contains(m_links->CursorPos())) {
        answer = -1;
      }
      if (m_links) m_links->SetVariable(static_cast<int32_t>(variable), answer);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing.

plat::Rect CMessageWindow::ChoiceBackground(int32_t k) const {
  return engine::ChoiceBackgroundRect(m_choices[static_cast<size_t>(k & 31)].rect, m_fontHeight, m_width, m_bar != 0);
}

plat::Point CMessageWindow::ChoiceTextPosition(const plat::Rect& r, size_t bytes) const {
  return engine::ChoiceTextAt(r, bytes, m_fontHeight, m_centre != 0);
}

// The background on the text surface (opaque there through its alpha
// plane unless black).
void CMessageWindow::FillBackground(const plat::Rect& r, uint32_t colour) {
  CAlphaSurface& s = *m_textSurface;
  s.FillRectColor(r, colour);
  engine::SetBackgroundAlpha(s.m_alphaPlane, s.m_alphaWidth, s.m_alphaHeight, r, colour);
}

void CMessageWindow::DrawChoice(int32_t k, bool highlighted) {
  if (!m_textSurface || k < 0 || k >= kChoices) return;
  const engine::CItemRecord& r = m_choices[static_cast<size_t>(k)];
  if (!r.used) return;
  // The six colours are two triples: 0 to 2 normal, 3 to 5 highlighted. The background is filled
  // first, which also wipes the item's text in its former colours.
  const size_t base = highlighted ? 3 : 0;
  FillBackground(ChoiceBackground(k), m_choiceColors[base + 2]);
  const plat::Point at = ChoiceTextPosition(r.rect, r.text.size());
  m_textSurface->DrawStringAntialiased(at.x, at.y, m_choiceColors[base], m_choiceColors[base + 1], m_font.get(),
                                       m_fontHeight, r.text.c_str(), m_textDrawing != 0);
}

void CMessageWindow::DrawChoices() {
  if (!m_textSurface) return;
  ClearTextSurface();
  // m_drawItems governs this full drawing only. SetHighlight still draws an item when its state
  // changes, even if it was left out here.
  if (m_drawItems) {
    for (int32_t k = 0; k < m_choiceCount; ++k) DrawChoice(k, false);
    for (int32_t j = 0; j < m_areaCount; ++j) {
      const engine::CTextRecord& a = m_areas[static_cast<size_t>(j)];
      const plat::Point at = ChoiceTextPosition(a.rect, a.text.size());
      m_textSurface->DrawStringAntialiased(at.x, at.y, a.color, a.shadow_color, m_font.get(), m_fontHeight,
                                           a.text.c_str(), m_textDrawing != 0);
    }
  }
  // Every item now counts as normal, matching the freshly cleared surface; a stale state would
  // make SetHighlight skip a redraw that is needed.
  for (engine::CItemRecord& r : m_choices) r.state = engine::CItemRecord::kNormal;
}

// Does nothing if the state already fits, so repeated mouse moves cost no redraw. The index is not
// checked here; callers pass one below m_choiceCount.
void CMessageWindow::SetHighlight(int32_t k, bool on) {
  engine::CItemRecord& r = m_choices[static_cast<size_t>(k)];
  if ((r.state != engine::CItemRecord::kNormal) == on) return;
  r.state = on ? engine::CItemRecord::kHighlighted : engine::CItemRecord::kNormal;
  DrawChoice(k, on);
  const plat::Rect b = ChoiceBackground(k);
  InvalidateRect(b.left, b.top, b.right, b.bottom);
}

int32_t CMessageWindow::FirstHighlighted() const {
  for (int32_t k = 0; k < m_choiceCount; ++k) {
    if (m_choices[static_cast<size_t>(k)].state != engine::CItemRecord::kNormal) return k;
  }
  return -1;
}

// A miss returns m_choiceCount, not -1, because m_pressed uses -1 for no press at all. With 5
// items, a press on empty space gives 5. Where items overlap, the lowest index wins.
int32_t CMessageWindow::HitChoice(plat::Point p, bool used_only) const {
  for (int32_t k = 0; k < m_choiceCount; ++k) {
    const engine::CItemRecord& r = m_choices[static_cast<size_t>(k)];
    if ((r.used || !used_only) && r.rect.Contains(p)) return k;
  }
  return m_choiceCount;
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void CMessageWindow::OnChoiceMouseMove(uint32_t flags, plat::Point screen) {
  const plat::Point origin = m_links ? m_links->ClientOrigin() : plat::Point{};
  const plat::Point client{screen.x - origin.x, screen.y - origin.y};
  const bool over = WindowRect().Contains(client);
  if (m_links) {
    if (m_shown && m_hoverCursor && over) {
      m_links->ShowCursor(2);
    } else {
      m_links->RestoreCursor();
    }
  }
  // This comes before the input check so that capture is given up even when the choice no longer
  // takes input.
  if (m_captured && !over && plat::kScreenRect.Contains(client)) ReleaseChoiceCapture();
  if (m_choiceInput == kInputNone) return;
  // A drag that began without a press recorded here highlights nothing.
  if (m_pressed < 0 && ((flags & 1) || (m_links && m_links->LeftButtonHeld()))) return;
  const plat::Point p{Clamped(int64_t{client.x} - m_posX), Clamped(int64_t{client.y} - m_posY)};
  int32_t change = 0;
  int32_t under = m_choiceCount;
  for (int32_t k = 0; k < m_choiceCount; ++k) {
    const engine::CItemRecord& r = m_choices[static_cast<size_t>(k)];
    if (!r.used) continue;
    const bool inside = r.rect.Contains(p);
    if (inside) under = k;
    // The net change tells entering from leaving: going straight from one item to another gives +1
    // and -1, so 0, and the capture stays as it is.
    if (inside != (r.state != engine::CItemRecord::kNormal)) {
      SetHighlight(k, inside);
      change += inside ? 1 : -1;
    }
  }
  // The press follows the mouse: pressed on item 2 and dragged to 3, m_pressed becomes 3 and the
  // release picks 3. Dragged off the items it becomes m_choiceCount, which picks nothing.
  if (m_pressed >= 0) m_pressed = under;
  if (change > 0) {
    if (m_links) m_links->SetMouseCapture(true);
    m_captured = 1;
  } else if (change < 0 && m_pressed < 0) {
    ReleaseChoiceCapture();
  }
}

void CMessageWindow::OnChoiceButtonDown(plat::Point client) {
  if (m_choiceInput == kInputNone) return;
  // Every item below the count, used or not, is hit here.
  m_pressed = HitChoice(plat::Point{client.x - m_posX, client.y - m_posY}, false);
}

void CMessageWindow::OnChoiceButtonUp(plat::Point client) {
  if (m_choiceInput == kInputNone) {
    if (m_links) m_links->ClickEndedWait();
    return;
  }
  if (m_pressed < 0 || !m_shown || !m_active) return;
  ReleaseChoiceCapture();
  if (m_pressed < m_choiceCount) {
    // A click the main window makes from Enter confirms what Enter's
    // release selected; a release over an unused item picks nothing.
    const int32_t released = m_links && m_links->IsKeyClick()
                                 ? m_selected
                                 : HitChoice(plat::Point{client.x - m_posX, client.y - m_posY}, true);
    if (released == m_pressed) {
      m_selected = m_pressed;
      // In finishing mode the variable is written before the script's wait ends, so the script
      // resumes with its answer. In selecting mode m_selected simply stays for mode 3 to read, and
      // a later click may replace it.
      if (m_choiceInput == kInputFinish) {
        if (m_links) {
          m_links->SetVariable(static_cast<int32_t>(m_resultVariable), m_selected);
          m_links->EndTextWait();
        }
        m_choiceInput = kInputNone;
      }
    }
  }
  m_pressed = -1;
}

void CMessageWindow::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
  if (m_use != kUseChoice || m_choiceInput == kInputNone || m_choiceCount == 0) return;
  // Enter acts as a press on the highlighted item; OnKeyUp then records the same item as selected,
  // so OnChoiceButtonUp finds the two equal for a key click.
  if (key == plat::kVkReturn) {
    const int32_t lit = FirstHighlighted();
    if (lit >= 0) m_pressed = lit;
    return;
  }
  if (!IsArrow(key)) return;
  const int32_t target =
      engine::FindChoiceByArrow(m_choices.data(), m_choices.size(), m_choiceCount, FirstHighlighted(), key);
  // Walking all used items turns the old highlight off as the new one goes on, leaving at most one
  // lit.
  for (int32_t k = 0; k < m_choiceCount; ++k) {
    if (m_choices[static_cast<size_t>(k)].used) SetHighlight(k, k == target);
  }
}

void CMessageWindow::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  CMessageLogLayer::OnKeyUp(key, repeat, flags);
  if (key != plat::kVkReturn || m_use != kUseChoice || m_choiceInput == kInputNone || m_choiceCount == 0) return;
  const int32_t lit = FirstHighlighted();
  if (lit >= 0) m_selected = lit;
}

}  // namespace branch2
