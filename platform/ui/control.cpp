/*
 * Implements the behaviour and look of dialog controls: the shared base, static texts with frames
 * and group boxes, and the button family. A change is stored in the control and followed by
 * Invalidate on the owner; Paint draws from the stored state through Canvas. A mouse press runs
 * from OnMouseDown, which takes the capture, through OnMouseMove to OnMouseUp, which releases it
 * and calls Click; the space key takes a parallel path through OnKeyDown and OnKeyUp. Click
 * updates the check marks and then reports to the owner.
 */
#include "platform/ui/control.h"

#include "platform/keys.h"
#include "platform/ui/dialog.h"

namespace plat::ui {

// Keeps a reference to the owner, which must therefore outlive the control.
Control::Control(Dialog& owner, const ControlTemplate& t, const Rect& pixels)
    : owner_(owner), id_(t.id), kind_(t.kind), style_(t.style), rect_(pixels), text_(t.text) {}

void Control::SetStyle(uint32_t bits, bool on) {
  uint32_t before = style_;
  style_ = on ? (style_ | bits) : (style_ & ~bits);
  // Setting bits that are already set, or clearing absent ones, causes no repaint.
  if (style_ != before) Invalidate();
}

void Control::Move(const Rect& r) {
  rect_ = r;
  Invalidate();
}

Rect Control::ScreenRect() const {
  Point o = owner_.client_origin();
  return Rect{rect_.left + o.x, rect_.top + o.y, rect_.right + o.x, rect_.bottom + o.y};
}

void Control::Enable(bool enable) {
  // The style changes first, so IsEnabled is already false when OnWithdrawn and the focus move
  // run.
  SetStyle(kDisabled, !enable);
  // A control that can no longer take input gives up the focus and the mouse.
  if (!enable && owner_.IsCreated()) {
    // Runs on each Enable(false) of a created dialog, even if the control was disabled before, so
    // overrides must bear repeated calls.
    OnWithdrawn();
    if (HasCapture()) ReleaseCapture();
    if (HasFocus()) owner_.Top().NextControl();
  }
}

void Control::Show(bool show) {
  SetStyle(kHidden, !show);
  if (!show && owner_.IsCreated()) {
    // Same order as in Enable: the hidden bit is set before the capture and the focus are given
    // up.
    OnWithdrawn();
    if (HasCapture()) ReleaseCapture();
    if (HasFocus()) owner_.Top().NextControl();
  }
}

bool Control::HasFocus() const { return owner_.IsCreated() && owner_.Focus() == this; }

void Control::SetText(std::string_view cp932) {
  // The temporary copy is made before text_ changes, so the view may point into text_ itself.
  text_ = std::string(cp932);
  Invalidate();
}

Font* Control::font() const { return font_ ? font_ : owner_.font(); }

void Control::SetFont(Font* f) {
  // Only the pointer is kept, so the font must outlive its use here; null goes back to the owner's
  // font.
  font_ = f;
  Invalidate();
}

void Control::OnMnemonic() { owner_.Top().SetFocusTo(this, true); }

char Control::MnemonicKey() const {
  // With kNoPrefix a '&' is ordinary text, so it must not yield a key either.
  if (style_ & kNoPrefix) return 0;
  return ParseMnemonic(text_).key;
}

void Control::Notify(uint32_t code) { owner_.DispatchCommand(id_, code); }
void Control::Invalidate() { owner_.Invalidate(); }
void Control::TakeCapture() { owner_.SetCapture(this); }
void Control::ReleaseCapture() {
  // The test keeps a control from ending a capture that another one holds.
  if (HasCapture()) owner_.SetCapture(nullptr);
}
bool Control::HasCapture() const { return owner_.IsCreated() && owner_.capture() == this; }

void Control::DrawLabel(Canvas& c, const Rect& r, uint32_t flags) {
  Font* f = font();
  // Without a font of its own or from the owner, no text is drawn.
  if (!f) return;
  if (!(style_ & kNoPrefix)) flags |= kPrefix;
  if (!IsEnabled()) flags |= kEmboss;
  c.DrawTextBox(*f, text_, r, flags, colour::kText);
}

// ---------------------------------------------------------------------------

void StaticControl::Paint(Canvas& c) {
  if (kind_ == ControlKind::kGroupBox) {
    Font* f = font();
    int32_t h = f ? f->Metrics().height : 12;
    // The top edge is lowered by half the text height so that it runs through the middle of the
    // title: with h = 12 it lies 6 pixels down.
    c.DrawEdge(Rect{rect_.left, rect_.top + h / 2, rect_.right, rect_.bottom}, Edge::kEtched);
    if (!text_.empty() && f) {
      Mnemonic mn = ParseMnemonic(text_);
      int32_t w = TextWidth(*f, (style_ & kNoPrefix) ? text_ : mn.shown);
      Rect label{rect_.left + 8, rect_.top, rect_.left + 8 + w + 4, rect_.top + h};
      // Wipes the edge behind the title, so it must come after DrawEdge and before the text. A
      // title 30 wide clears 8 to 42 from the left and is drawn from 10, which leaves 2 pixels on
      // both sides.
      c.Fill(label, colour::kFace);
      DrawLabel(c, Rect{label.left + 2, label.top, label.right, label.bottom}, kSingleLine);
    }
    return;
  }
  if (style_ & kEtchedFrame) {
    c.DrawEdge(rect_, Edge::kEtched);
    return;
  }
  Rect r = rect_;
  if (style_ & kSunken) {
    c.DrawEdge(r, Edge::kThinSunken);
    r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  uint32_t flags = (style_ & kTextCentre) ? kAlignCentre : (style_ & kTextRight) ? kAlignRight : kAlignLeft;
  // Vertical centring implies a single line, so such a text is not wrapped even without
  // kNoWordWrap.
  if (style_ & kTextVCentre) flags |= kVCentre | kSingleLine;
  else if (style_ & kNoWordWrap) flags |= kSingleLine;
  else flags |= kWordBreak;
  DrawLabel(c, r, flags);
}

// A static's mnemonic moves the focus to the next control that takes it.
void StaticControl::OnMnemonic() {
  std::vector<Control*> order;
  owner_.Top().CollectControls(order);
  bool after = false;
  // Only controls after this one in the collected order count. The search does not wrap round, so
  // a static with nothing focusable behind it does nothing.
  for (Control* k : order) {
    if (k == this) {
      after = true;
      continue;
    }
    if (after && k->CanFocus()) {
      // Calls the target's own mnemonic action, so a check box after the label is toggled as well
      // as focused, and a push button is clicked.
      k->OnMnemonic();
      return;
    }
  }
}

void StaticControl::OnMouseUp(Point p) {
  if (rect_.Contains(p)) Notify(kBnClicked);
}

// ---------------------------------------------------------------------------

void ButtonControl::SetCheck(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  Invalidate();
}

void ButtonControl::Click() {
  if (kind_ == ControlKind::kCheckBox) {
    SetCheck(!checked_);
  } else if (kind_ == ControlKind::kRadioButton) {
    for (Control* k : owner_.GroupOf(this)) {
      // The cast relies on controls of the radio kind being ButtonControl objects.
      if (k != this && k->kind() == ControlKind::kRadioButton) static_cast<ButtonControl*>(k)->SetCheck(false);
    }
    SetCheck(true);
  }
  // Sent after the marks are settled, so the owner's handler reads the new state. A radio button
  // that was already checked still reports the click.
  Notify(kBnClicked);
}

bool ButtonControl::DrawnAsDefault() const {
  if (kind_ != ControlKind::kPushButton) return false;
  Control* f = owner_.Focus();
  // A focused push button takes the default look from the one with kDefault. Focus on another
  // kind, an owner-drawn button included, leaves it there.
  if (f && f->kind() == ControlKind::kPushButton) return f == this;
  return (style_ & kDefault) != 0;
}

void ButtonControl::OnMouseDown(Point p, bool twice, Mods m) {
  // The second press of a double click on a radio or an owner-drawn button
  // reports the double click instead of pressing it again.
  if (twice && (kind_ == ControlKind::kRadioButton || kind_ == ControlKind::kOwnerDrawButton)) {
    // Tracking is not started, so the release that follows does not click. Push buttons and check
    // boxes skip this branch and treat the second press as a new one.
    Notify(kBnDoubleClicked);
    return;
  }
  pressed_ = tracking_ = true;
  TakeCapture();
  Invalidate();
}

void ButtonControl::OnMouseMove(Point p, bool left_held) {
  if (!tracking_) return;
  // Dragging off the button lifts it and dragging back presses it again; tracking_ stays set
  // throughout.
  bool in = rect_.Contains(p);
  if (in != pressed_) {
    pressed_ = in;
    Invalidate();
  }
}

void ButtonControl::OnMouseUp(Point p) {
  if (!tracking_) return;
  tracking_ = false;
  // Saved before pressed_ is cleared and the capture released, because OnCaptureLost clears
  // pressed_ too.
  bool was = pressed_;
  pressed_ = false;
  ReleaseCapture();
  Invalidate();
  // Comes last so that the owner's handler finds the button up and the capture released.
  if (was && rect_.Contains(p)) Click();
}

void ButtonControl::OnCaptureLost() {
  tracking_ = false;
  // A press held by the space key does not depend on the mouse and survives.
  if (!space_) pressed_ = false;
  Invalidate();
}

bool ButtonControl::OnKeyDown(uint8_t vk, Mods m) {
  if (vk != kVkSpace) return false;
  space_ = pressed_ = true;
  Invalidate();
  return true;
}

bool ButtonControl::OnKeyUp(uint8_t vk, Mods m) {
  // A release counts only if the press was seen here, so a space pressed before the focus arrived
  // does not click.
  if (vk != kVkSpace || !space_) return false;
  space_ = pressed_ = false;
  Invalidate();
  Click();
  return true;
}

void ButtonControl::OnFocus(bool gained, bool by_key) {
  // Losing the focus cancels a space press; with space_ cleared, a later key release does nothing.
  if (!gained && space_) space_ = pressed_ = false;
  Invalidate();
}

void ButtonControl::OnMnemonic() {
  // Check boxes and radio buttons take the focus before the click; the other buttons are clicked
  // and leave it where it was.
  if (kind_ == ControlKind::kCheckBox || kind_ == ControlKind::kRadioButton) owner_.Top().SetFocusTo(this, true);
  Click();
}

void ButtonControl::Paint(Canvas& c) {
  switch (kind_) {
    case ControlKind::kOwnerDrawButton: {
      uint32_t state = 0;
      if (pressed_) state |= kDrawSelected;
      if (HasFocus()) state |= kDrawFocus;
      if (!IsEnabled()) state |= kDrawDisabled;
      owner_.DispatchDrawItem(c, *this, state);
      break;
    }
    case ControlKind::kCheckBox:
      PaintCheck(c, false);
      break;
    case ControlKind::kRadioButton:
      PaintCheck(c, true);
      break;
    default:
      PaintPush(c);
      break;
  }
}

void ButtonControl::PaintPush(Canvas& c) {
  Rect r = rect_;
  c.Fill(r, colour::kFace);
  if (DrawnAsDefault()) {
    c.Frame(r, colour::kDarkShadow);
    r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  // Measured from r after the default frame has shrunk it. A default button 75 x 23 at (0, 0) has
  // r = 1, 1, 74, 22 and a label of 3, 3, 72, 20; pressed, the label moves to 4, 4, 73, 21.
  Rect label{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (pressed_) {
    c.Frame(r, colour::kShadow);
    label = Rect{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
  } else {
    c.DrawEdge(r, Edge::kRaised);
  }
  DrawLabel(c, label, kAlignCentre | kVCentre | kSingleLine);
  if (HasFocus()) c.DottedFrame(Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, colour::kText);
}

namespace {

// The classic radio button, 12 x 12: S shadow, D dark, H highlight, L light,
// W inside, '.' not drawn.
constexpr const char* kRadio[12] = {
    "....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDH.", ".SDWWWWWWLH.", "SDWWWWWWWWLH", "SDWWWWWWWWLH",
    "SDWWWWWWWWLH", "SDWWWWWWWWLH", ".SDWWWWWWLH.", ".SLLWWWWLLH.", "..HHLLLLHH..", "....HHHH....",
};
// Drawn 4 pixels in from the left and top, which centres it in the 12 x 12 button.
constexpr const char* kRadioDot[4] = {".XX.", "XXXX", "XXXX", ".XX."};
// Drawn 3 pixels in, which centres the 7 x 7 mark in the 13 x 13 box.
constexpr const char* kCheckMark[7] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

}  // namespace

void ButtonControl::PaintCheck(Canvas& c, bool radio) {
  const int32_t box = radio ? 12 : 13;
  const int32_t bx = rect_.left;
  // Centres the box in the control's height: 13 in a height of 20 starts 3 pixels down.
  const int32_t by = rect_.top + (rect_.Height() - box) / 2;
  const uint32_t inside = (!IsEnabled() || pressed_) ? colour::kFace : colour::kWindow;
  const uint32_t mark = IsEnabled() ? colour::kText : colour::kGrayText;
  if (radio) {
    for (int32_t y = 0; y < 12; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        uint32_t v;
        switch (kRadio[y][x]) {
          case 'S': v = colour::kShadow; break;
          case 'D': v = colour::kDarkShadow; break;
          case 'H': v = colour::kHighlight; break;
          case 'L': v = colour::kLight; break;
          case 'W': v = inside; break;
          // This continues the x loop, so the background stays visible around the round shape.
          default: continue;
        }
        c.Pixel(bx + x, by + y, v);
      }
    }
    if (checked_) {
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
          if (kRadioDot[y][x] == 'X') c.Pixel(bx + 4 + x, by + 4 + y, mark);
    }
  } else {
    Rect b{bx, by, bx + box, by + box};
    c.DrawEdge(b, Edge::kSunken);
    // Starts 2 pixels in, to leave both rings of the sunken edge standing.
    c.Fill(Rect{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, inside);
    if (checked_) {
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
          if (kCheckMark[y][x] == 'X') c.Pixel(bx + 3 + x, by + 3 + y, mark);
    }
  }
  Rect label{rect_.left + box + 4, rect_.top, rect_.right, rect_.bottom};
  uint32_t align = (style_ & kTextRight) ? kAlignRight : (style_ & kTextCentre) ? kAlignCentre : kAlignLeft;
  DrawLabel(c, label, align | kVCentre | kSingleLine);
  if (HasFocus() && font()) {
    // The width is taken from the shown text, so that the '&' of a mnemonic does not lengthen the
    // focus frame.
    Mnemonic mn = ParseMnemonic(text_);
    int32_t w = TextWidth(*font(), (style_ & kNoPrefix) ? text_ : mn.shown);
    int32_t h = font()->Metrics().height;
    int32_t ty = rect_.top + (rect_.Height() - h) / 2;
    Rect fr{label.left - 1, ty - 1, label.left + w + 1, ty + h + 1};
    // The frame reaches one pixel beyond the text's height and width, so it is cut to the
    // control's rectangle.
    c.DottedFrame(fr.Intersect(rect_), colour::kText);
  }
}

}  // namespace plat::ui
