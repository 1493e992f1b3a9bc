// SORBE's child windows as the main frame sees them: the five text popups
// and the item popup, each with its place (client coordinates), visibility,
// busy byte, paint mode, text mode and the value byte. The main frame hides,
// records and puts them back around display changes, enables them around
// modal dialogs and asks them whether they hold the script.
#pragma once
#include <cstdint>

#include "engine/engine_objects.h"
#include "platform/types.h"

namespace sorbe {

class IChildWindow : public engine::IItemPopup {
 public:
  // Moves the window to `rect` without changing its order or activating it.
  virtual void Place(const plat::Rect& rect) = 0;
  // The top-left corner moved to `at` by the main window itself: the size
  // and order kept, and also for a window the player may not drag, whose
  // requested place stays what it was.
  virtual void MoveCorner(plat::Point at) {
    const plat::Rect r = ScreenRect();
    Place(plat::Rect{at.x, at.y, at.x + r.Width(), at.y + r.Height()});
  }
  // The place the window was asked to stand at (client coordinates; by
  // default where it stands).
  virtual plat::Point StoredPosition() const {
    const plat::Rect r = ScreenRect();
    return plat::Point{r.left, r.top};
  }
  // Shown (false: hidden, the window kept, as the middle button hides it).
  virtual void SetShown(bool shown) = 0;
  // The window closed: an item popup's items and its selection dropped
  // with it; false when it had none.
  virtual bool Hide() = 0;
  virtual void SetPaintMode(int32_t mode) = 0;
  virtual int32_t PaintMode() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  // The window works modally (a choice or a drag): the main loop waits.
  virtual bool IsBusy() const = 0;
  // Made by the script and shown by it (a text window that is in use).
  virtual bool IsScriptShown() const = 0;
  // The text mode: 0 none, 1 typing, 2 waiting for a click.
  virtual int32_t Mode() const = 0;
  virtual void LeaveMode() = 0;
  // The per-frame step of a text window.
  virtual void FrameStep() = 0;
  // How many of the coming frame ticks would only count down in the window
  // (0: the next one has work; kNoFrameWork: none has any), for the loop to
  // sleep through; SkipFrames(n) then counts up to that many of them, all at
  // once, before the next FrameStep.
  static constexpr uint32_t kNoFrameWork = 0xFFFFFFFFu;
  virtual uint32_t IdleFrames() { return 0; }
  virtual void SkipFrames(uint32_t n) {}
  // The script's value a text window holds for the scenario (opcodes 76
  // and 75 through text window 0).
  virtual void SetScriptValue(uint32_t value) { script_value_ = value; }
  virtual uint32_t ScriptValue() const { return script_value_; }

  // The script's choice commands (nothing by default). Colours are
  // 0xRRGGBB: text, background, shadow, then the same highlighted.
  virtual void SetChoiceColors(uint32_t text, uint32_t background, uint32_t shadow, uint32_t hl_text,
                               uint32_t hl_background, uint32_t hl_shadow) {}
  // Item i (below 32; any other is ignored) in use with `text` in
  // (x, y)-(x + width, y + height).
  virtual void SetTextItem(int32_t i, const char* text, int32_t x, int32_t y, int32_t width, int32_t height) {}
  // The window enters its selection with `count` items and the flag bits.
  virtual bool EnterSelection(int32_t count, uint8_t flags) { return false; }
  // The selection's mode with its variable; true when the window ends the
  // script's wait itself (a selection awaited).
  virtual bool SelectChoice(int32_t variable, int32_t mode) { return false; }
  // The window leaves its selection.
  virtual void EndSelection() {}

  // A text window's per-character delay in frame steps: the settings' text
  // speed (0-3) from the settings sheet and op 38 (0 or less types at once;
  // nothing for the item window, which answers -1).
  virtual void SetTypingDelay(int32_t delay) {}
  virtual int32_t TypingDelay() const { return -1; }
  // A text window waiting for a click goes on (skip switched on); the
  // mode's end where a window has no click wait of its own.
  virtual void LeaveClickWait() { LeaveMode(); }
  // The main frame's mouse as a text window takes it (client points;
  // nothing by default), its pending drag ended (or cancelled), and whether
  // it holds a click target (its state bit 1 with targets counted).
  virtual void OnFrameLButtonDown(plat::Point point) {}
  virtual void OnFrameLButtonUp(plat::Point point) {}
  virtual void EndDrag(bool cancel) {}
  virtual bool HasClickTarget() const { return false; }

 private:
  uint32_t script_value_ = 0;
};

}  // namespace sorbe
