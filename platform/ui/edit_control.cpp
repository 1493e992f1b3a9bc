/*
 * Keeps one line of text as bytes with a caret, an anchor and a horizontal scroll, and turns keys,
 * mouse and typed text into changes of them. The selection is whatever lies between anchor and
 * caret, so equal values mean there is none. Typed text is converted and goes through ReplaceSel,
 * while Backspace and Delete stretch the selection over one character and erase it; both ways end
 * in Changed, which scrolls, repaints and notifies. The composition is kept apart from the stored
 * text and only drawn at the caret.
 */
#include "platform/ui/edit_control.h"

#include <vector>

#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

std::string TypedTextToCp932(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the sequence: 0x41 gives 1 and 0xE3 gives 3, while a stray
    // continuation byte such as 0x80 gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > utf8.size()) {
      ++i;  // not UTF-8: dropped
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) ok = ok && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    std::string_view one = utf8.substr(i, n);
    // A broken sequence advances by one byte only, so a valid character right behind the bad lead
    // byte is still found.
    i += ok ? n : 1;
    if (!ok || (n == 1 && (b < 0x20 || b == 0x7F))) continue;
    std::string conv = Utf8ToCp932(one);
    // A '?' that was not typed as '?' is taken as the converter's substitute for a character
    // without a code.
    if (conv.empty() || (one != "?" && conv.find('?') != std::string::npos)) continue;
    out += conv;
  }
  return out;
}

EditControl::EditControl(Dialog& owner, const ControlTemplate& t, const Rect& pixels) : Control(owner, t, pixels) {}

int EditControl::CodePage() const { return font() ? CodePageOfCharset(font()->Request().charset) : 932; }

// Decodes from the start of the text, because a CP932 trail byte can look like a character of its
// own when read backwards. With characters at 0, 1 and 3, an `at` of 3 gives 1, and an `at` of 1
// or 0 gives 0.
uint32_t EditControl::PrevBoundary(uint32_t at) const {
  std::vector<TextUnit> units;
  DecodeUnits(text_, CodePage(), units);
  uint32_t prev = 0;
  for (const TextUnit& u : units) {
    if (u.offset >= at) break;
    prev = u.offset;
  }
  return prev;
}

uint32_t EditControl::NextBoundary(uint32_t at) const {
  if (at >= text_.size()) return static_cast<uint32_t>(text_.size());
  uint32_t n = CharBytesAt(text_, at, CodePage());
  // Advances by at least one byte, even if the length comes back as 0.
  return at + (n ? n : 1);
}

Rect EditControl::Inner() const { return Rect{rect_.left + 3, rect_.top + 2, rect_.right - 3, rect_.bottom - 2}; }

int32_t EditControl::XOf(uint32_t at) const {
  if (!font()) return 0;
  return TextWidth(*font(), std::string_view(text_).substr(0, at < text_.size() ? at : text_.size()));
}

uint32_t EditControl::OffsetAt(int32_t x) const {
  if (!font()) return 0;
  std::vector<TextUnit> units;
  DecodeUnits(text_, CodePage(), units);
  int32_t pen = 0;
  for (const TextUnit& u : units) {
    int32_t adv = font()->GlyphFor(u.c).advance;
    // The left half of a character gives its own offset, the right half the next: with a first
    // advance of 12, x 5 gives 0 and x 6 the second character.
    if (x < pen + adv / 2) return u.offset;
    pen += adv;
  }
  return static_cast<uint32_t>(text_.size());
}

void EditControl::ScrollToCaret() {
  Rect in = Inner();
  int32_t x = XOf(caret_);
  int32_t w = in.Width();
  if (w <= 0) return;
  // Keeps one pixel for the caret: with w 100, scroll_ 0 and the caret at 150, scroll_ becomes 51
  // and the caret lands on column 99.
  if (x - scroll_ > w - 1) scroll_ = x - w + 1;
  if (x < scroll_) scroll_ = x;
  if (scroll_ < 0) scroll_ = 0;
}

void EditControl::Changed() {
  ScrollToCaret();
  Invalidate();
  Notify(kEnChange);
}

void EditControl::SetText(std::string_view cp932) {
  text_.clear();
  for (size_t i = 0; i < cp932.size();) {
    uint32_t n = CharBytesAt(cp932, i, CodePage());
    // Stops before the first character that would pass the limit; the rest is dropped without
    // kEnMaxText, unlike in ReplaceSel.
    if (text_.size() + n > limit_) break;
    text_.append(cp932.substr(i, n));
    i += n;
  }
  caret_ = anchor_ = 0;
  scroll_ = 0;
  composition_.clear();
  Changed();
}

void EditControl::SetReadOnly(bool on) {
  // The style must change first, since StartInput tests read_only().
  SetStyle(kReadOnly, on);
  if (HasFocus()) {
    if (on) owner_.host()->EndTextInput(this);
    else StartInput();
  }
}

void EditControl::SetSel(int32_t start, int32_t end) {
  // Negative or too large values become the end of the text; an offset inside a double-byte
  // character moves back to its lead byte.
  auto clamp = [&](int32_t v) {
    uint32_t n = static_cast<uint32_t>(text_.size());
    uint32_t u = v < 0 || static_cast<uint32_t>(v) > n ? n : static_cast<uint32_t>(v);
    // Onto a character boundary.
    return u == n ? n : (PrevBoundary(u + 1) == u ? u : PrevBoundary(u));
  };
  anchor_ = clamp(start);
  caret_ = clamp(end);
  ScrollToCaret();
  Invalidate();
}

// Neither repaints nor notifies; the caller follows it with Changed.
void EditControl::DeleteSelection() {
  uint32_t a = sel_start(), b = sel_end();
  text_.erase(a, b - a);
  caret_ = anchor_ = a;
}

void EditControl::ReplaceSel(std::string_view cp932) {
  uint32_t a = sel_start(), b = sel_end();
  // Bytes free once the selection is gone: a limit of 10 with 8 bytes stored and 3 of them
  // selected leaves 5.
  size_t room = limit_ - (text_.size() - (b - a));
  std::string fit;
  bool cut = false;
  for (size_t i = 0; i < cp932.size();) {
    uint32_t n = CharBytesAt(cp932, i, CodePage());
    if (fit.size() + n > room) {
      cut = true;
      break;
    }
    fit.append(cp932.substr(i, n));
    i += n;
  }
  // With no selection and nothing that fits, the text stays and no change is reported, though
  // kEnMaxText still goes out.
  if (b > a || !fit.empty()) {
    text_.replace(a, b - a, fit);
    caret_ = anchor_ = a + static_cast<uint32_t>(fit.size());
    Changed();
  }
  if (cut) Notify(kEnMaxText);
}

void EditControl::OnText(std::string_view utf8) {
  if (read_only() || !IsEnabled()) return;
  composition_.clear();
  std::string t = TypedTextToCp932(utf8);
  if (t.empty()) {
    Invalidate();
    return;
  }
  ReplaceSel(t);
}

// `cursor` is not used: Paint puts the caret behind the whole composition.
void EditControl::OnComposition(std::string_view utf8, int32_t cursor) {
  if (read_only() || !IsEnabled()) return;
  composition_ = TypedTextToCp932(utf8);
  Invalidate();
}

bool EditControl::OnKeyDown(uint8_t vk, Mods m) {
  // While the input method composes, it has the keys.
  if (!composition_.empty()) return true;
  uint32_t n = static_cast<uint32_t>(text_.size());
  // With Shift the anchor stays and the selection stretches; without it the anchor follows and the
  // selection collapses.
  auto move = [&](uint32_t to) {
    caret_ = to;
    if (!m.shift) anchor_ = to;
    ScrollToCaret();
    Invalidate();
  };
  switch (vk) {
    case kVkLeft:
      // Without Shift, a selection first collapses to its left end instead of the caret stepping
      // on.
      if (!m.shift && anchor_ != caret_) move(sel_start());
      else move(PrevBoundary(caret_));
      return true;
    case kVkRight:
      if (!m.shift && anchor_ != caret_) move(sel_end());
      else move(NextBoundary(caret_));
      return true;
    case kVkHome:
      move(0);
      return true;
    case kVkEnd:
      move(n);
      return true;
    case kVkUp:
    case kVkDown:
      return true;
    case kVkBack:
      if (read_only()) return true;
      if (anchor_ == caret_) {
        if (caret_ == 0) return true;
        // Makes the character before the caret the selection, so one erase serves both cases.
        anchor_ = PrevBoundary(caret_);
      }
      DeleteSelection();
      Changed();
      return true;
    case kVkDelete:
      if (read_only()) return true;
      if (anchor_ == caret_) {
        if (caret_ >= n) return true;
        anchor_ = NextBoundary(caret_);
      }
      DeleteSelection();
      Changed();
      return true;
    default:
      return false;
  }
}

void EditControl::OnMouseDown(Point p, bool twice, Mods m) {
  Rect in = Inner();
  uint32_t at = OffsetAt(p.x - in.left + scroll_);
  caret_ = at;
  if (!m.shift) anchor_ = at;
  // Overrides the clicked position: the anchor goes to 0 and the caret to the end.
  if (twice) SetSel(0, -1);
  selecting_ = true;
  TakeCapture();
  Invalidate();
}

void EditControl::OnMouseMove(Point p, bool left_held) {
  if (!selecting_) return;
  caret_ = OffsetAt(p.x - Inner().left + scroll_);
  ScrollToCaret();
  Invalidate();
}

void EditControl::OnMouseUp(Point p) {
  selecting_ = false;
  ReleaseCapture();
}

void EditControl::StartInput() {
  if (!read_only() && IsEnabled() && owner_.host()) owner_.host()->BeginTextInput(this, ScreenRect());
}

void EditControl::OnFocus(bool gained, bool by_key) {
  if (gained) {
    if (by_key) SetSel(0, -1);
    StartInput();
    Notify(kEnSetFocus);
  } else {
    // An unfinished composition is discarded, not added to the text.
    composition_.clear();
    if (owner_.host()) owner_.host()->EndTextInput(this);
    Notify(kEnKillFocus);
  }
  Invalidate();
}

void EditControl::Paint(Canvas& c) {
  const bool grey = read_only() || !IsEnabled();
  c.DrawEdge(rect_, Edge::kSunken);
  Rect in{rect_.left + 2, rect_.top + 2, rect_.right - 2, rect_.bottom - 2};
  c.Fill(in, grey ? colour::kFace : colour::kWindow);
  Font* f = font();
  if (!f) return;
  Rect tr = Inner();
  Canvas::State s = c.Save();
  c.ClipTo(tr);
  const int32_t h = f->Metrics().height;
  const int32_t y = tr.top + (tr.Height() - h) / 2;
  const int32_t x0 = tr.left - scroll_;
  const uint32_t ink = IsEnabled() ? colour::kText : colour::kGrayText;
  const bool focus = HasFocus();
  std::string_view t(text_);
  if (!composition_.empty()) {
    // Text before the caret, the composition underlined, the rest.
    int32_t x = c.DrawString(*f, x0, y, t.substr(0, caret_), ink);
    int32_t cx = x;
    x = c.DrawString(*f, x, y, composition_, ink);
    c.HLine(cx, x, y + h - 1, ink);
    if (focus) c.VLine(x, y, y + h, colour::kText);
    c.DrawString(*f, x, y, t.substr(caret_), ink);
  } else {
    uint32_t a = sel_start(), b = sel_end();
    int32_t x = c.DrawString(*f, x0, y, t.substr(0, a), ink);
    if (focus && b > a) {
      int32_t w = TextWidth(*f, t.substr(a, b - a));
      c.Fill(Rect{x, y, x + w, y + h}, colour::kSelection);
      x = c.DrawString(*f, x, y, t.substr(a, b - a), colour::kSelectionText);
    } else {
      x = c.DrawString(*f, x, y, t.substr(a, b - a), ink);
    }
    c.DrawString(*f, x, y, t.substr(b), ink);
    if (focus) {
      // Measured from caret_ and not taken from x, because the caret may stand at either end of
      // the selection.
      int32_t cx = x0 + XOf(caret_);
      c.VLine(cx, y, y + h, colour::kText);
    }
  }
  c.Restore(s);
}

}  // namespace plat::ui
