// Dialog templates as C++ data: the dialog's id, caption, font and size, and
// each control's kind, id, text and rectangle, all in dialog units, as the
// game's resources lay them out. Texts are CP932. The builders give each kind
// the styles a resource script gives it by default (push buttons, check
// boxes, radio buttons, edits, lists and track bars are tab stops).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

namespace plat::ui {

struct ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int32_t id = kIdStatic;
  std::string text;  // CP932
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t style = 0;
};

struct DialogTemplate {
  int32_t id = 0;
  std::string caption;    // CP932
  std::string font_face;  // CP932; empty: the message font
  int32_t font_points = 9;
  int16_t cx = 0, cy = 0;  // client size in dialog units
  std::vector<ControlTemplate> controls;
};

// Builders: (id, text, x, y, width, height, extra style bits).
ControlTemplate LText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style = 0);
ControlTemplate CText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style = 0);
ControlTemplate RText(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                      uint32_t style = 0);
ControlTemplate EtchedFrame(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate GroupBox(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         uint32_t style = 0);
ControlTemplate PushButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                           uint32_t style = 0);
ControlTemplate DefPushButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              uint32_t style = 0);
ControlTemplate OwnerDrawButton(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate AutoCheckBox(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                             uint32_t style = 0);
ControlTemplate AutoRadioButton(int32_t id, std::string_view text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                                uint32_t style = 0);
ControlTemplate TrackBar(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate EditText(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
ControlTemplate ListBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);
// A drop-down list; `cy` is its height with the list dropped.
ControlTemplate ComboBox(int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = 0);

}  // namespace plat::ui
