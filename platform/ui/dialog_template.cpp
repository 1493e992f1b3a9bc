/*
 * Turns the short argument lists of a dialog description into filled-in ControlTemplate values.
 * Each builder picks a control kind, adds the style bits that go with it and passes the rest to
 * one shared helper, so the builders differ only in kind, fixed bits and whether they take a text.
 * They keep no state and check nothing: ids, rectangles and extra bits are stored as given, still
 * in dialog units.
 */
#include "platform/ui/dialog_template.h"

namespace plat::ui {

namespace {

// Sets every field, so none of the struct's defaults survives. The text is copied into the
// template's own string, so the caller's view need only last for the call.
ControlTemplate Make(ControlKind kind, int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx,
                     int16_t cy, uint32_t style) {
  ControlTemplate t;
  t.kind = kind;
  t.id = id;
  t.text = std::string(text);
  t.x = x;
  t.y = y;
  t.cx = cx;
  t.cy = cy;
  t.style = style;
  return t;
}

}  // namespace

ControlTemplate LText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style) {
  return Make(ControlKind::kStatic, id, text, x, y, cx, cy, style);
}
ControlTemplate CText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style) {
  // The fixed bit is ORed onto the caller's bits, so a caller can add styles but cannot take this
  // one away.
  return Make(ControlKind::kStatic, id, text, x, y, cx, cy, style | kTextCentre);
}
ControlTemplate RText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style) {
  return Make(ControlKind::kStatic, id, text, x, y, cx, cy, style | kTextRight);
}
ControlTemplate EtchedFrame(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  // An etched frame is no kind of its own but a static control with a style bit and no text.
  return Make(ControlKind::kStatic, id, "", x, y, cx, cy, style | kEtchedFrame);
}
ControlTemplate GroupBox(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         uint32_t style) {
  return Make(ControlKind::kGroupBox, id, text, x, y, cx, cy, style);
}
ControlTemplate PushButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                           uint32_t style) {
  return Make(ControlKind::kPushButton, id, text, x, y, cx, cy, style | kTabStop);
}
ControlTemplate DefPushButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              uint32_t style) {
  // The kind is the same as PushButton's; only kDefault tells the two apart.
  return Make(ControlKind::kPushButton, id, text, x, y, cx, cy, style | kTabStop | kDefault);
}
ControlTemplate OwnerDrawButton(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  return Make(ControlKind::kOwnerDrawButton, id, "", x, y, cx, cy, style | kTabStop);
}
ControlTemplate AutoCheckBox(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                             uint32_t style) {
  return Make(ControlKind::kCheckBox, id, text, x, y, cx, cy, style | kTabStop);
}
ControlTemplate AutoRadioButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                uint32_t style) {
  return Make(ControlKind::kRadioButton, id, text, x, y, cx, cy, style | kTabStop);
}
ControlTemplate TrackBar(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  return Make(ControlKind::kTrackBar, id, "", x, y, cx, cy, style | kTabStop);
}
ControlTemplate EditText(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  return Make(ControlKind::kEdit, id, "", x, y, cx, cy, style | kTabStop);
}
ControlTemplate ListBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  return Make(ControlKind::kListBox, id, "", x, y, cx, cy, style | kTabStop);
}
ControlTemplate ComboBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style) {
  return Make(ControlKind::kComboBox, id, "", x, y, cx, cy, style | kTabStop);
}

}  // namespace plat::ui
