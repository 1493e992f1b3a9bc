/*
 * Builds a message box whose size follows its text, icon, buttons and caption. The constructor
 * turns the flags into a list of button ids, and that list then drives everything else: the close
 * box, the layout, which commands end the dialog and what Cancel means. BuildControls measures in
 * pixels and stores the icon and text rectangles that PaintClient later draws into. The icons are
 * computed pixel by pixel, without image data.
 */
#include "platform/ui/message_box_dialog.h"

#include <algorithm>

#include "platform/message_box.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

namespace {

constexpr int32_t kIcon = 32;
constexpr int32_t kMargin = 12;
constexpr int32_t kMaxTextWidth = 400;

// The four icons, drawn from simple shapes in a 32 x 32 square at (x, y).
void DrawIcon(Canvas& c, int32_t x, int32_t y, uint32_t icon) {
  // Coordinates are doubled so the centre can lie between pixels 15 and 16; r2 is therefore a
  // squared diameter. On row 15 the limit 31 * 31 admits columns 1 to 30, and 27 * 27 admits 3 to
  // 28, which leaves a ring two pixels thick.
  auto in_circle = [](int32_t px, int32_t py, int32_t r2) {
    int32_t dx = 2 * px - 31, dy = 2 * py - 31;
    return dx * dx + dy * dy <= r2;
  };
  for (int32_t py = 0; py < kIcon; ++py) {
    for (int32_t px = 0; px < kIcon; ++px) {
      uint32_t v = 0;
      bool set = false;
      switch (icon) {
        case kBoxIconStop:
        case kBoxIconQuestion:
        case kBoxIconInformation: {
          if (!in_circle(px, py, 31 * 31)) break;
          set = true;
          bool ring = !in_circle(px, py, 27 * 27);
          uint32_t fill = icon == kBoxIconStop ? 0xFF0000u : 0xFFFFFFu;
          v = ring ? 0x000000u : fill;
          if (icon == kBoxIconStop && !ring) {
            // A white cross.
            int32_t a = px - py, b = px + py - 31;
            // a is 0 on one diagonal and b on the other, so (9, 9) and (9, 22) are both on the
            // cross; the range -1 to 1 makes each arm three pixels wide.
            if (px >= 9 && px <= 22 && py >= 9 && py <= 22 && ((a >= -1 && a <= 1) || (b >= -1 && b <= 1))) v = 0xFFFFFFu;
          } else if (icon == kBoxIconInformation && !ring) {
            if ((px >= 14 && px <= 17 && py >= 6 && py <= 9) || (px >= 14 && px <= 17 && py >= 12 && py <= 24) ||
                (px >= 12 && px <= 19 && py >= 23 && py <= 24))
              v = 0x0000FFu;
          } else if (icon == kBoxIconQuestion && !ring) {
            // A question mark: an arc, a stem and a dot.
            int32_t dx = px - 16, dy = py - 11;
            int32_t d2 = dx * dx + dy * dy;
            // A band around (16, 11) with its lower left quarter cut away, which leaves the hook
            // open; its lowest part meets the stem at row 16.
            bool arc = d2 >= 16 && d2 <= 42 && !(dx < 0 && dy > 0);
            bool stem = px >= 15 && px <= 17 && py >= 16 && py <= 20;
            bool dot = px >= 15 && px <= 17 && py >= 23 && py <= 25;
            if (arc || stem || dot) v = 0x0000FFu;
          }
          break;
        }
        case kBoxIconExclamation: {
          // A yellow triangle with a black edge and a black '!'.
          int32_t half = py / 2 + 1;
          // The triangle widens by a pixel on each side every two rows: row 1 covers columns 15
          // and 16, row 30 covers 0 to 31.
          if (py < 1 || py > 30 || px < 16 - half || px > 15 + half) break;
          set = true;
          bool edge = py == 30 || px <= 16 - half + 1 || px >= 15 + half - 1;
          v = edge ? 0x000000u : 0xFFFF00u;
          if ((px >= 15 && px <= 16 && py >= 10 && py <= 22) || (px >= 15 && px <= 16 && py >= 25 && py <= 27))
            v = 0x000000u;
          break;
        }
        default:
          break;
      }
      if (set) c.Pixel(x + px, y + py, v);
    }
  }
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(std::string_view text, std::string_view caption, uint32_t flags)
    : text_(text), flags_(flags) {
  caption_ = std::string(caption);
  switch (flags & kBoxButtonMask) {
    case kBoxOkCancel: buttons_ = {kIdOk, kIdCancel}; break;
    case kBoxYesNo: buttons_ = {kIdYes, kIdNo}; break;
    case kBoxYesNoCancel: buttons_ = {kIdYes, kIdNo, kIdCancel}; break;
    case kBoxRetryCancel: buttons_ = {kIdRetry, kIdCancel}; break;
    case kBoxAbortRetryIgnore: buttons_ = {kIdAbort, kIdRetry, kIdIgnore}; break;
    default: buttons_ = {kIdOk}; break;
  }
  bool has_cancel = std::find(buttons_.begin(), buttons_.end(), kIdCancel) != buttons_.end();
  // A single button can also be dismissed, because OnCancel answers with it. This condition and
  // OnCancel must stay in step, or the close box would be enabled without effect.
  bool ok_only = buttons_.size() == 1;
  SetCloseBox(true, has_cancel || ok_only);
}

void MessageBoxDialog::BuildControls() {
  const UiLabels& labels = host_->labels();
  Font* f = font_;
  const bool icon = (flags_ & kBoxIconMask) != 0;
  const int32_t lh = f ? f->Metrics().height : 12;
  int32_t text_w = 0;
  std::vector<TextLine> lines;
  if (f) {
    lines = BreakLines(*f, text_, kMaxTextWidth, kWordBreak);
    for (const TextLine& l : lines)
      text_w = std::max(text_w, TextWidth(*f, std::string_view(text_).substr(l.begin, l.end - l.begin)));
  }
  const int32_t text_h = lh * static_cast<int32_t>(lines.size());
  const int32_t icon_w = icon ? kIcon + kMargin : 0;
  // The taller of text and icon sets the body height, and both are centred in it: beside the
  // 32-pixel icon, a 12-pixel line starts 10 pixels lower.
  const int32_t body_h = std::max(text_h, icon ? kIcon : 0);

  auto label_of = [&](int32_t id) -> const std::string& {
    switch (id) {
      case kIdCancel: return labels.cancel;
      case kIdYes: return labels.yes;
      case kIdNo: return labels.no;
      case kIdAbort: return labels.abort;
      case kIdRetry: return labels.retry;
      case kIdIgnore: return labels.ignore;
      default: return labels.ok;
    }
  };
  int32_t bw = 75;
  for (int32_t id : buttons_)
    if (f) bw = std::max(bw, TextWidth(*f, ParseMnemonic(label_of(id)).shown) + 16);
  const int32_t bh = 23, gap = 6;
  const int32_t n = static_cast<int32_t>(buttons_.size());
  const int32_t row = n * bw + (n - 1) * gap;
  int32_t caption_w = 0;
  if (Font* cf = host_->CaptionFont()) caption_w = TextWidth(*cf, caption_) + 40;
  // Three buttons of 75 make a row of 3 * 75 + 2 * 6 = 237, so at least 261 with margins, however
  // short the text.
  client_w_ = std::max({kMargin + icon_w + text_w + kMargin, row + 2 * kMargin, caption_w});
  client_h_ = kMargin + body_h + kMargin + bh + kMargin;
  icon_ = Rect{kMargin, kMargin + (body_h - kIcon) / 2, kMargin + kIcon, kMargin + (body_h - kIcon) / 2 + kIcon};
  // The text is broken again when painted, so this must not be narrower than the widest line
  // measured above.
  text_rect_ = Rect{kMargin + icon_w, kMargin + (body_h - text_h) / 2, kMargin + icon_w + text_w + 1,
                    kMargin + (body_h - text_h) / 2 + text_h};
  int32_t x = (client_w_ - row) / 2;
  const int32_t y = kMargin + body_h + kMargin;
  for (int32_t i = 0; i < n; ++i) {
    Control* b = CreateControl(PushButton(buttons_[static_cast<size_t>(i)], label_of(buttons_[static_cast<size_t>(i)]),
                                          0, 0, 0, 0, i == 0 ? uint32_t{kDefault} : 0u),
                               true);
    // The template sizes are zero because the layout is already in pixels; Move gives the real
    // rectangle.
    b->Move(Rect{x, y, x + bw, y + bh});
    x += bw + gap;
  }
}

bool MessageBoxDialog::OnInitDialog() {
  // buttons_ has at least one entry for any flags. The false result goes with having placed the
  // focus here.
  GotoControl(buttons_.front());
  return false;
}

bool MessageBoxDialog::OnCommand(int32_t id, uint32_t code) {
  if (code != kBnClicked) return false;
  // Passed on before the search, since a box without a Cancel button may still have an answer for
  // it, as OK-only does.
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  if (std::find(buttons_.begin(), buttons_.end(), id) != buttons_.end()) EndDialog(id);
  return true;
}

void MessageBoxDialog::OnCancel() {
  // With several buttons and no Cancel among them nothing happens, and the box stays open until
  // one is chosen.
  if (std::find(buttons_.begin(), buttons_.end(), kIdCancel) != buttons_.end()) EndDialog(kIdCancel);
  else if (buttons_.size() == 1) EndDialog(buttons_.front());
}

void MessageBoxDialog::PaintClient(Canvas& c) {
  Dialog::PaintClient(c);
  if (uint32_t icon = flags_ & kBoxIconMask) DrawIcon(c, icon_.left, icon_.top, icon);
  if (font_) c.DrawTextBox(*font_, text_, text_rect_, kWordBreak, colour::kText);
}

}  // namespace plat::ui
