// Numbers shared by the dialog toolkit and the engine code that uses it:
// command ids, notification codes, control kinds and style bits. The values
// are those the game code was written against, so a handler ported from it
// compares the same numbers.
#pragma once
#include <cstdint>

namespace plat::ui {

// Command ids of the standard buttons; a message box answers with the id of
// the button pressed (the same numbers as BoxAnswer).
enum CommandId : int32_t {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
  kIdApply = 0x3021,     // a property sheet's Apply button
  kIdSheetTabs = 0x3020,  // a property sheet's tab strip
  kIdStatic = -1,        // controls nobody addresses
};

// Notification codes a control sends with its id to its dialog's OnCommand.
enum Notify : uint32_t {
  kBnClicked = 0,
  kBnDoubleClicked = 5,
  kBnSetFocus = 6,
  kBnKillFocus = 7,
  kEnSetFocus = 0x100,
  kEnKillFocus = 0x200,
  kEnChange = 0x300,
  kEnMaxText = 0x501,
  kLbnSelChange = 1,
  kLbnDblClk = 2,
  kCbnSelChange = 1,
  kCbnDropDown = 7,
  kCbnCloseUp = 8,
};

// What a track bar reports with OnHScroll.
enum TrackCode : int32_t {
  kTbLineUp = 0,
  kTbLineDown = 1,
  kTbPageUp = 2,
  kTbPageDown = 3,
  kTbThumbPosition = 4,
  kTbThumbTrack = 5,
  kTbTop = 6,
  kTbBottom = 7,
  kTbEndTrack = 8,
};

enum class ControlKind : uint8_t {
  kStatic,          // text, or a frame (style kEtchedFrame)
  kGroupBox,
  kPushButton,
  kOwnerDrawButton,  // drawn by the dialog's OnDrawItem
  kCheckBox,        // automatic check box
  kRadioButton,     // automatic radio button
  kTrackBar,
  kEdit,            // single line
  kListBox,
  kComboBox,        // drop-down list
  kTabStrip,
};

// Style bits of a control (kinds ignore the bits that do not concern them).
enum Style : uint32_t {
  kTabStop = 1u << 0,
  kGroup = 1u << 1,      // starts a group (radio exclusivity, arrow-key moves)
  kDisabled = 1u << 2,
  kHidden = 1u << 3,
  kDefault = 1u << 4,    // the default push button
  kTextCentre = 1u << 5,  // static and button text alignment
  kTextRight = 1u << 6,
  kNoWordWrap = 1u << 7,  // static: one line, cut at the right edge
  kTextVCentre = 1u << 8,  // static: text centred vertically
  kEtchedFrame = 1u << 9,  // static: an etched rectangle, no text
  kSunken = 1u << 10,    // static: a sunken border
  kAutoTicks = 1u << 11,  // track bar: a tick at every tick-frequency step
  kNoTicks = 1u << 12,
  kReadOnly = 1u << 13,  // edit
  kNoPrefix = 1u << 14,  // '&' is shown as it is, not as a mnemonic
  kNotify = 1u << 15,    // static: clicks reach it
};

// State bits an owner-drawn button is drawn in.
enum DrawState : uint32_t {
  kDrawSelected = 1u << 0,  // pressed
  kDrawFocus = 1u << 1,
  kDrawDisabled = 1u << 2,
};

}  // namespace plat::ui
