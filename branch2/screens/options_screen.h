// MASTOV's options screen (screen 0): display mode, automatic-reading and
// text speed, effect speed, skip kind, the three sound switches and volumes
// heard at once, the effect and voice tests, the character voice switches,
// two scenario switches and quick save and load without a question, with
// help, back to the title, quit, OK and cancel.
//
// The screen edits a working copy of the settings and keeps a second copy
// from its opening: OK writes what changed to the setup values, the save
// file's header and the script's variables; cancel puts back what the
// screen changed while open (the display mode, the text speed, the mutes
// and the volumes). The item under the cursor shows its explanation.
#pragma once
#include <array>
#include <cstdint>

#include "branch2/windows/panel.h"

namespace branch2 {

// The settings the screen edits, as its controls hold them.
struct COptionsSettings {
  uint8_t fullScreen = 0;
  int32_t textSpeed = 0;  // slider 0-128: 128 - the stored delay
  uint8_t voiceMuted = 0;
  uint8_t effectMuted = 0;
  uint8_t musicMuted = 0;
  int32_t voiceVolume = 0;
  int32_t effectVolume = 0;
  int32_t musicVolume = 0;
  int32_t autoSpeed = 0;  // slider 0-25: 26 - the stored wait factor
  int32_t effectSpeed = 0;
  uint8_t switchA = 0;
  int32_t skipKind = 0;
  uint8_t switchB = 0;
  uint8_t quickWithoutConfirm = 0;
  std::array<uint8_t, 255> voices{};  // bit 1: the character's voice on
};

class COptionsScreen : public CPanel {
 public:
  enum Item : int32_t {
    kHelp = 0, kBackToTitle = 1, kQuit = 2, kOk = 3, kCancel = 4, kFullScreen = 5, kWindow = 6,
    kSpeed100 = 7, kSpeed50 = 8, kSpeed0 = 9, kSkipAll = 10, kSkipRead = 11, kEffectTest = 12, kVoiceTest = 13,
    kSwitchA = 14, kMusicSwitch = 15, kEffectSwitch = 16, kVoiceSwitch = 17, kFirstCharacter = 18,
    kLastCharacter = 24, kAutoSlider = 26, kTextSlider = 27, kMusicSlider = 28, kEffectSlider = 29,
    kVoiceSlider = 30, kQuickSwitch = 31, kSwitchBOff = 32, kSwitchBOn = 33,
  };
  static constexpr int32_t kItems = 34;
  static constexpr int32_t kButtons = 50;
  static constexpr int32_t kTrackWidth = 232;
  static constexpr int32_t kNoExplanation = -1;

  // A composed button: the parts of "op_p.ggp" for normal, highlighted and
  // pressed (or selected) and the disabled part of "op_h.GGP" (-1 none).
  struct ButtonSpec {
    int16_t normal, highlighted, pressed, disabled;
  };
  static constexpr std::array<ButtonSpec, kButtons> kButtonSpecs{{
      // 0-13: items 0-13.
      {4, 5, 6, -1}, {7, 8, 9, -1}, {1, 2, 3, -1}, {71, 72, 73, -1}, {74, 75, 76, -1}, {10, 11, 12, -1},
      {13, 14, 15, -1}, {16, 17, 18, -1}, {19, 20, 21, -1}, {22, 23, 24, -1}, {25, 26, 27, -1}, {28, 29, 30, -1},
      {77, 78, 79, 2}, {80, 81, 82, 3},
      // 14-15: switch A on, off; 16-21: music, effects, voices on and muted.
      {33, 34, 34, -1}, {31, 32, 32, -1}, {85, 86, 86, 4}, {83, 84, 84, 4}, {89, 90, 90, 5}, {87, 88, 88, 5},
      {93, 94, 94, 6}, {91, 92, 92, 6},
      // 22-29: characters 1-4 on, off; 30-35: characters 5-7 on, off.
      {37, 38, 38, 13}, {35, 36, 36, 13}, {41, 42, 42, 14}, {39, 40, 40, 14}, {45, 46, 46, 15}, {43, 44, 44, 15},
      {49, 50, 50, 16}, {47, 48, 48, 16}, {53, 54, 54, -1}, {51, 52, 52, -1}, {57, 58, 58, -1}, {55, 56, 56, -1},
      {61, 62, 62, -1}, {59, 60, 60, -1},
      // 36-37: quick without a question on, off; 38-39: switch B off, on.
      {121, 122, 122, -1}, {123, 124, 124, -1}, {115, 116, 117, -1}, {118, 119, 120, -1},
      // 40-49: the sliders' fixed and fill pictures, 26 to 30.
      {99, 100, 100, 8}, {101, 102, 102, -1}, {95, 96, 96, 7}, {97, 98, 98, -1}, {103, 104, 104, 9},
      {105, 106, 106, -1}, {107, 108, 108, 10}, {109, 110, 110, -1}, {111, 112, 112, 11}, {113, 114, 114, -1},
  }};
  // The item button b shows.
  static constexpr int32_t ButtonItem(int32_t b) {
    if (b < 14) return b;
    if (b < 22) return 14 + (b - 14) / 2;
    if (b < 36) return kFirstCharacter + (b - 22) / 2;
    if (b < 38) return kQuickSwitch;
    if (b < 40) return kSwitchBOff + (b - 38);
    return kAutoSlider + (b - 40) / 2;
  }
  // The sliders' tracks (items 26-30) and their ranges; the knob is part
  // 135 + its state of "op_p.ggp".
  struct Track {
    int32_t x, y, range;
  };
  static constexpr std::array<Track, 5> kTracks{{{56, 356, 25}, {56, 296, 128}, {360, 112, 255}, {360, 168, 255},
                                                 {360, 224, 255}}};
  static constexpr int32_t kKnobPart = 135;
  // Part 1 of "op_h.GGP" is the panel, part 12 the empty explanation area.
  static constexpr int32_t kPanelPart = 1;
  static constexpr int32_t kExplanationCover = 12;

  explicit COptionsScreen(IPanelSurfaces* surfaces);

  // The settings taken, the images, surfaces and hit plane loaded; false
  // (the surfaces let go) when one cannot be had.
  bool Open() override;
  // Scenario switch A into variable 21, B into variable 19.
  bool Commit() override;
  void ReleaseSurfaces() override;
  bool OnOpening() override;
  void OnAnimating() override;
  void OnFinish() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnLButtonUp(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnLeftKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnRightKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEnterKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnTabKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnHomeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEndKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;

  // The working copy to the settings, in their order (OK).
  void Apply();
  // What the screen changed while open put back (cancel, back to the title).
  void Restore();
  // The display mode and text speed where `to` differs from `from`, the
  // effect and voice mutes likewise, the music mute and the three volumes
  // always: to the main window, the channels and the setup values.
  void WriteLive(const COptionsSettings& to, const COptionsSettings& from);
  // The slider's value at x (clamped to the track, cut toward zero).
  static int32_t SliderValueAt(int32_t item, int32_t x);
  // The slider's knob x for a value.
  static int32_t KnobX(int32_t item, int32_t value);
  // The Tab (or Shift+Tab) target from `item`: on along the second set's
  // Down (Up) neighbour past items that cannot be chosen, 64 steps at most.
  int32_t TabTarget(int32_t item, bool back);
  // The confirmation's answer to "back to the title"; `screen` is this one.
  static uint32_t BackToTitleAnswer(int32_t yes, uintptr_t screen);

  std::array<CPanelButtonRecord, kButtons> m_buttons{};
  COptionsSettings m_work;
  COptionsSettings m_opened;  // as at the opening
  uint8_t m_canSwitchDisplay = 0;
  std::array<uint8_t, 3> m_soundAvailable{};
  int32_t m_dragSlider = kNoItem;
  uint8_t m_okPressed = 0;
  // Set when the player chose to go back to the title; the screen manager
  // clears it when the last screen has closed.
  uint8_t m_backToTitle = 0;
  int32_t m_explanation = kNoExplanation;

 private:
  struct Slider;
  static const Slider* SliderOf(int32_t item);
  int32_t& SliderValue(const Slider& s);
  bool HasSound() const { return m_soundAvailable[0] != 0; }
  // Selectable but for the OK press, the chosen radio items and 22-25.
  bool ItemEnabled(int32_t item) const;
  bool IsChosen(int32_t item) const;
  // The button showing the item now (switches by their value); -1 none.
  int32_t ButtonOf(int32_t item) const;
  // The item's picture for `state` (0-2) into `slot`: true when one was drawn.
  bool DrawItemInto(int32_t slot, int32_t item, int32_t state);
  bool DrawSliderInto(int32_t slot, const Slider& s, int32_t state);
  void DrawState(int32_t item, int32_t state, int32_t sound);
  void ShowExplanation(int32_t n);
  void HideExplanation();
  void SetNavigation();
  // The keys on the focus item's slider: by `delta` (Left, Right, the
  // page keys), else to 0 (Home) or the maximum (End); clamped, redrawn
  // and the volume heard at once.
  enum class SliderKey { kStep, kPage, kHome, kEnd };
  void KeyOnSlider(SliderKey key, int32_t sign);
  void SetSliderValue(int32_t item, int32_t value, int32_t state);
  void ApplyLiveVolume(int32_t item);
  // Home, End and the page keys act on the hover item when nothing has the focus.
  void TakeHoverAsFocus();
  void ApplyOnRelease();
  void PlayClick();
  void PlayCancel();
  // Both radio items of a pair, or all three, redrawn after a click on `item`.
  void RedrawGroup(int32_t first, int32_t last, int32_t clicked);

  std::array<std::array<uint8_t, 2>, kItems> m_tabLinks{};  // Tab, Shift+Tab
};

}  // namespace branch2
