// A single-line edit field. Its text is CP932 bytes, as everywhere inside the
// engine; what the player types arrives as UTF-8 from the platform's text
// input (the input method included) and is converted character by character,
// a character that CP932 cannot hold being refused. The caret and the
// selection move by whole characters, the length limit counts bytes and
// never splits a double-byte character. While the field has the focus and
// can be written, the platform's text input is on; the input method's
// composition is shown at the caret, underlined, until it is committed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace plat::ui {

class EditControl final : public Control {
 public:
  EditControl(Dialog& owner, const ControlTemplate& t, const Rect& pixels);

  // Replaces the text (caret at its start) and reports kEnChange.
  void SetText(std::string_view cp932) override;
  bool read_only() const { return (style_ & kReadOnly) != 0; }
  void SetReadOnly(bool on);
  // Bytes; 0 lifts the limit.
  void SetLimitText(uint32_t bytes) { limit_ = bytes == 0 ? 0x7FFFFFFE : bytes; }
  uint32_t limit() const { return limit_; }
  // Byte offsets; `end` -1 is the end of the text (SetSel(0, -1) selects all).
  void SetSel(int32_t start, int32_t end);
  uint32_t sel_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
  uint32_t sel_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
  uint32_t caret() const { return caret_; }
  // Puts `cp932` in place of the selection, as typing does (limit, change report).
  void ReplaceSel(std::string_view cp932);
  const std::string& composition() const { return composition_; }

  uint32_t Wants() const override { return kWantArrows | kWantChars; }
  void Paint(Canvas& c) override;
  void OnMouseDown(Point p, bool twice, Mods m) override;
  void OnMouseMove(Point p, bool left_held) override;
  void OnMouseUp(Point p) override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  void OnText(std::string_view utf8) override;
  void OnComposition(std::string_view utf8, int32_t cursor) override;
  void OnFocus(bool gained, bool by_key) override;

 private:
  int CodePage() const;
  uint32_t PrevBoundary(uint32_t at) const;
  uint32_t NextBoundary(uint32_t at) const;
  // x of a byte offset in the text (0 at the first character), and back.
  int32_t XOf(uint32_t at) const;
  uint32_t OffsetAt(int32_t x) const;
  Rect Inner() const;
  void ScrollToCaret();
  void Changed();
  void DeleteSelection();
  void StartInput();

  uint32_t caret_ = 0;
  uint32_t anchor_ = 0;
  uint32_t limit_ = 30000;
  int32_t scroll_ = 0;
  bool selecting_ = false;
  std::string composition_;
};

// UTF-8 text as CP932, dropping the characters CP932 has no code for and
// control characters.
std::string TypedTextToCp932(std::string_view utf8);

}  // namespace plat::ui
