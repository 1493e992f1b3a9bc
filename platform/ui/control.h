// The controls of the toolkit's dialogs. A control belongs to one dialog
// (its owner), keeps its rectangle in the owner's client pixels and tells the
// owner what happened through OnCommand (with a Notify code) or OnHScroll.
// Focus, mouse capture and keyboard navigation belong to the dialog that is
// running (the owner itself, or the property sheet around a page).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fonts.h"
#include "platform/types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

class Dialog;

// Modifier keys held with a key or button.
struct Mods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Keys a focused control takes before the dialog's navigation sees them.
enum WantKeys : uint32_t {
  kWantArrows = 1u << 0,
  kWantChars = 1u << 1,   // letters and digits (no mnemonics without Alt)
  kWantEnter = 1u << 2,
  kWantEscape = 1u << 3,
  kWantTab = 1u << 4,
};

class Control {
 public:
  Control(Dialog& owner, const ControlTemplate& t, const Rect& pixels);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int32_t id() const { return id_; }
  ControlKind kind() const { return kind_; }
  Dialog& owner() const { return owner_; }
  uint32_t style() const { return style_; }
  void SetStyle(uint32_t bits, bool on);

  // In the owner's client pixels.
  const Rect& rect() const { return rect_; }
  void Move(const Rect& r);
  Rect ScreenRect() const;

  bool IsEnabled() const { return (style_ & kDisabled) == 0; }
  void Enable(bool enable);
  bool IsVisible() const { return (style_ & kHidden) == 0; }
  void Show(bool show);
  bool HasTabStop() const { return (style_ & kTabStop) != 0; }
  bool StartsGroup() const { return (style_ & kGroup) != 0; }
  bool HasFocus() const;

  const std::string& text() const { return text_; }
  virtual void SetText(std::string_view cp932);
  // The control's own font, else its owner's.
  Font* font() const;
  void SetFont(Font* f);

  // Behaviour the running dialog calls. Points are in the owner's client pixels.
  virtual bool CanFocus() const { return IsVisible() && IsEnabled(); }
  virtual uint32_t Wants() const { return 0; }
  virtual bool HitTest(Point p) const { return IsVisible() && rect_.Contains(p); }
  virtual void Paint(Canvas& c) = 0;
  // `twice`: the second press of a double click.
  virtual void OnMouseDown(Point p, bool twice, Mods m) {}
  virtual void OnMouseMove(Point p, bool left_held) {}
  virtual void OnMouseUp(Point p) {}
  virtual void OnWheel(int32_t delta) {}
  // True when the control used the key.
  virtual bool OnKeyDown(uint8_t vk, Mods m) { return false; }
  virtual bool OnKeyUp(uint8_t vk, Mods m) { return false; }
  virtual void OnText(std::string_view utf8) {}
  virtual void OnComposition(std::string_view utf8, int32_t cursor) {}
  // `by_key`: reached by Tab, a mnemonic or a focus move of the program.
  virtual void OnFocus(bool gained, bool by_key) {}
  virtual void OnCaptureLost() {}
  // The control's mnemonic was typed.
  virtual void OnMnemonic();
  // The mnemonic key of the text, 0 for none.
  char MnemonicKey() const;
  // The control was hidden or disabled.
  virtual void OnWithdrawn() {}

 protected:
  void Notify(uint32_t code);
  void Invalidate();
  void TakeCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // Draws the text of a control (with its mnemonic), grey when disabled.
  void DrawLabel(Canvas& c, const Rect& r, uint32_t flags);

  Dialog& owner_;
  const int32_t id_;
  const ControlKind kind_;
  uint32_t style_;
  Rect rect_;
  std::string text_;
  Font* font_ = nullptr;
};

// Static texts, etched frames and group boxes: drawn only, never focused,
// and clicks pass through them (unless kNotify).
class StaticControl final : public Control {
 public:
  using Control::Control;
  bool CanFocus() const override { return false; }
  bool HitTest(Point p) const override { return (style_ & kNotify) && Control::HitTest(p); }
  void Paint(Canvas& c) override;
  void OnMnemonic() override;
  void OnMouseUp(Point p) override;
};

// Push buttons, owner-drawn buttons, automatic check boxes and radio buttons.
class ButtonControl final : public Control {
 public:
  using Control::Control;
  bool IsChecked() const { return checked_; }
  void SetCheck(bool on);
  bool IsPressed() const { return pressed_; }
  // The player's click: an automatic check box toggles, a radio button is
  // checked and the others of its group cleared; then kBnClicked.
  void Click();

  void Paint(Canvas& c) override;
  void OnMouseDown(Point p, bool twice, Mods m) override;
  void OnMouseMove(Point p, bool left_held) override;
  void OnMouseUp(Point p) override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  bool OnKeyUp(uint8_t vk, Mods m) override;
  void OnFocus(bool gained, bool by_key) override;
  void OnCaptureLost() override;
  void OnMnemonic() override;
  // Drawn as the dialog's default (a push button with the focus, or the
  // default one while no push button has it).
  bool DrawnAsDefault() const;

 private:
  void PaintPush(Canvas& c);
  void PaintCheck(Canvas& c, bool radio);
  bool checked_ = false;
  bool pressed_ = false;   // the button is down (mouse or space)
  bool tracking_ = false;  // the mouse pressed it and still holds it
  bool space_ = false;
};

}  // namespace plat::ui
