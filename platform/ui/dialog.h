// A dialog of the toolkit: made from a template (dialog units) or in code,
// run modally by the UI host over the frozen game picture, with the
// overridable handlers of the class library the game code was written on
// (OnInitDialog, OnCommand, OnHScroll, OnDrawItem, OnOK, OnCancel, ...) and
// its keyboard navigation: Tab and Shift+Tab through the tab stops, the
// arrow keys inside a group (radio buttons are checked as they are reached),
// Enter for the default button, Escape for Cancel, Alt and a letter for a
// mnemonic. A dialog may hold child dialogs (property pages) whose controls
// take part in the navigation as if they were its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog_font.h"
#include "platform/ui/dialog_template.h"

namespace plat::ui {

class UiHost;
class ButtonControl;
class TrackBarControl;
class EditControl;
class ListBoxControl;
class ComboBoxControl;
class TabStripControl;

// What an owner-drawn button is to be drawn with.
struct DrawItem {
  int32_t id = 0;
  Canvas* canvas = nullptr;  // origin at the owner's client origin, clipped to the button
  Rect rect;                 // the button, owner's client pixels
  uint32_t state = 0;        // DrawState bits
};

// Per input message: a second press of a double click, and the modifiers.
struct InputInfo {
  bool twice = false;
  Mods mods;
};

// Something the host runs modally: a dialog, a property sheet, a popup menu.
class Modal {
 public:
  enum class Kind { kDialog, kSheet, kMessageBox, kMenu };
  virtual ~Modal() = default;
  virtual Kind ModalKind() const = 0;
  // The template or menu id, for automation.
  virtual int32_t ModalId() const = 0;
  virtual void PaintModal(Canvas& screen) = 0;
  // What PaintModal covers on the screen.
  virtual Rect ModalBounds() const = 0;
  virtual void InputModal(const Message& m, const InputInfo& info) = 0;
  virtual bool ModalEnded() const = 0;
  // Ends it as the player's cancel would (Escape, the close box).
  virtual void CancelModal() = 0;
};

class Dialog : public Modal {
 public:
  // A dialog made from a template (copied).
  explicit Dialog(DialogTemplate t);
  Dialog();
  ~Dialog() override;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // --- handlers to override -----------------------------------------------
  // After the controls exist. True: the focus goes to the first tab stop;
  // false: the handler has set the focus itself.
  virtual bool OnInitDialog() { return true; }
  // A control's notification (code: Notify); true when handled. The base
  // runs OnOK for kIdOk and OnCancel for kIdCancel.
  virtual bool OnCommand(int32_t id, uint32_t code);
  // A track bar moved (code: TrackCode; pos only for the thumb codes).
  virtual void OnHScroll(int32_t id, int32_t code, int32_t pos) {}
  virtual void OnDrawItem(const DrawItem& item) {}
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  // The caption's close box or the window's close: Cancel unless overridden.
  virtual void OnClose() { OnCancel(); }
  // When the dialog is taken down, its controls still there.
  virtual void OnDestroy() {}

  // --- running ---------------------------------------------------------------
  // Ends the running dialog (a page ends the sheet it is in) with `result`.
  virtual void EndDialog(int32_t result);
  bool Ended() const { return ended_; }
  int32_t Result() const { return result_; }
  bool IsCreated() const { return created_; }
  UiHost* host() const { return host_; }
  // The dialog that is run (itself, or the sheet around a page).
  Dialog& Top();
  const Dialog& Top() const;
  Dialog* parent() const { return parent_; }

  // --- controls ----------------------------------------------------------------
  // By id: own controls first, then those of the child dialogs shown; null when none.
  Control* GetControl(int32_t id);
  ButtonControl* Button(int32_t id);
  TrackBarControl* TrackBar(int32_t id);
  EditControl* Edit(int32_t id);
  ListBoxControl* List(int32_t id);
  ComboBoxControl* Combo(int32_t id);
  // A control made at run time (template rectangle in dialog units, or in
  // pixels with `pixels`); it takes part in navigation in the order made.
  Control* CreateControl(const ControlTemplate& t, bool pixels = false);
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  std::string GetItemText(int32_t id);
  void SetItemText(int32_t id, std::string_view cp932);
  void CheckButton(int32_t id, bool on);
  bool IsButtonChecked(int32_t id);
  // Checks `id` and clears the other radio buttons first..last.
  void CheckRadioButton(int32_t first, int32_t last, int32_t id);
  void EnableControl(int32_t id, bool enable);
  void ShowControl(int32_t id, bool show);
  void MoveControl(int32_t id, const Rect& pixels);

  // --- focus -------------------------------------------------------------------
  Control* Focus() const;
  // Focus to a control, as a program's focus move (edit fields select all).
  void GotoControl(Control* c);
  void GotoControl(int32_t id);
  // The next (or previous) tab stop after the focus, as Tab would move.
  void NextControl(bool previous = false);

  // --- geometry, font, caption --------------------------------------------------
  Rect MapDialogRect(const Rect& du) const { return ui::MapDialogRect(du, units_); }
  BaseUnits base_units() const { return units_; }
  Font* font() const { return font_; }
  // The dialog's own font (controls made later take it; existing ones keep theirs).
  void SetFont(Font* f) { font_ = f; }
  const std::string& caption() const { return caption_; }
  void SetCaption(std::string_view cp932);
  const DialogTemplate& dialog_template() const { return template_; }
  // Client size in pixels.
  int32_t client_width() const { return client_w_; }
  int32_t client_height() const { return client_h_; }
  void SetClientSize(int32_t w, int32_t h);
  // The client area's top left on the screen.
  Point client_origin() const;
  // The whole window (frame included) on the screen; top-level dialogs only.
  Rect frame_rect() const;
  // Moves a top-level dialog's frame to (x, y), kept on the screen.
  void SetFramePosition(Point p);
  // A child dialog's client area inside its parent's client pixels.
  void PlaceInParent(const Rect& r);
  Rect place_in_parent() const { return placed_; }
  // Whether the caption has a close box, and whether it is usable.
  void SetCloseBox(bool shown, bool enabled);

  // Something changed: the host draws again.
  void Invalidate();

  // --- for the host and the controls ---------------------------------------------
  bool Create(UiHost& host, Dialog* parent);
  void Destroy();
  void DispatchCommand(int32_t id, uint32_t code);
  void DispatchScroll(int32_t id, int32_t code, int32_t pos);
  void DispatchDrawItem(Canvas& c, Control& button, uint32_t state);
  // Focus, capture and the dropped list belong to the top-level dialog.
  void SetFocusTo(Control* c, bool by_key);
  void SetCapture(Control* c);
  Control* capture() const { return Top().capture_; }
  void SetDropped(Control* c);
  Control* dropped() const { return Top().dropped_; }
  // The controls in navigation order (children included).
  void CollectControls(std::vector<Control*>& out) const;
  // Controls of the same group as `c` in its owner (focusable ones).
  std::vector<Control*> GroupOf(Control* c) const;
  // The dialog's default push button (visible), else null.
  ButtonControl* DefaultButton();

  // Modal
  Kind ModalKind() const override { return Kind::kDialog; }
  int32_t ModalId() const override { return template_.id; }
  void PaintModal(Canvas& screen) override;
  Rect ModalBounds() const override;
  void InputModal(const Message& m, const InputInfo& info) override;
  bool ModalEnded() const override { return Top().ended_; }
  void CancelModal() override { OnClose(); }

 protected:
  // A child dialog shown among the controls, after the first `after` own ones.
  void Embed(Dialog* child, size_t after);
  void Unembed(Dialog* child);
  // Builds the controls of the template. Overridden by dialogs made in code.
  virtual void BuildControls();
  // Paints the client area (origin at the client's top left).
  virtual void PaintClient(Canvas& c);
  // Keys before the dialog's own navigation (a sheet's Ctrl+Tab); true when used.
  virtual bool PreviewKey(uint8_t vk, const Mods& m) { return false; }
  virtual void OnFrameClose() { CancelModal(); }
  std::unique_ptr<Control> MakeControl(const ControlTemplate& t, const Rect& px);
  void HandleKeyDown(uint8_t vk, const InputInfo& info, bool sys);
  void PressDefault();
  bool Mnemonic(char key);
  Control* ControlAt(Point screen, Point& local) const;

  DialogTemplate template_;
  std::string caption_;
  std::vector<std::unique_ptr<Control>> controls_;
  struct Child {
    Dialog* dialog;
    size_t after;
  };
  std::vector<Child> children_;
  UiHost* host_ = nullptr;
  Dialog* parent_ = nullptr;
  Font* font_ = nullptr;
  BaseUnits units_;
  int32_t client_w_ = 0, client_h_ = 0;
  Point client_origin_;
  Rect placed_;
  bool created_ = false;
  bool ended_ = false;
  int32_t result_ = 0;
  bool positioned_ = false;
  bool close_shown_ = true;
  bool close_enabled_ = true;

  // Top-level state.
  Control* focus_ = nullptr;
  Control* capture_ = nullptr;
  Control* dropped_ = nullptr;
  bool dragging_ = false;
  Point drag_grab_;
  bool close_pressed_ = false;
  bool close_down_ = false;
};

// Frame metrics of a top-level dialog.
constexpr int32_t kFrameBorder = 3;
constexpr int32_t kCaptionHeight = 18;

}  // namespace plat::ui
