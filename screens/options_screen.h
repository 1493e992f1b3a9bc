// The settings screen the engine draws itself (screen 0 of the screen
// manager): display mode, message speed, the three sound groups with their
// switches, volumes and tests, six voice switches, the skip kind, the
// scenario's own switch, the automatic-reading wait and the effect speed,
// with help, back to the title, quit, OK and Cancel.
//
// The screen edits a working copy of the values. The volumes and the three
// sound switches act on the channels at once so the player hears them;
// everything else reaches the settings, the save file's header and the
// script's variables only with OK, and Cancel puts the live sound back as it
// was at opening. Commit mirrors the header's values into the variables (after
// a load and at the start of the game).
#pragma once
#include <array>
#include <cstdint>

#include "windows/panel.h"

namespace engine {

class IScreenManager;
class IScreenManagerHost;

struct COptionValues {
  uint8_t fullScreen = 0;
  int32_t speedSlider = 0;  // 0..128, the message speed reversed
  uint8_t effectsOff = 0;
  int32_t effectVolume = 0;
  uint8_t musicOff = 0;
  int32_t musicVolume = 0;
  uint8_t voiceOff = 0;
  int32_t voiceVolume = 0;
  int32_t skipMode = 0;
  uint8_t scenarioSwitch = 0;
  int32_t autoWait = 0;  // 0..25, the header's wait factor minus 1
  int32_t effectSpeed = 0;
  std::array<uint8_t, 255> switches{};
};

class COptionsScreen : public CPanel {
 public:
  enum Item : int32_t {
    kHelp = 0, kBackToTitle = 1, kQuit = 2, kFullScreen = 3, kWindow = 4,
    kSpeedLeft = 5, kSpeedBar = 6, kSpeedRight = 7,
    kEffectToggle = 8, kEffectTest = 9, kEffectLeft = 10, kEffectBar = 11, kEffectRight = 12,
    kMusicToggle = 13, kMusicLeft = 14, kMusicBar = 15, kMusicRight = 16,
    kVoiceToggle = 17, kVoiceTest = 18, kVoiceLeft = 19, kVoiceBar = 20, kVoiceRight = 21,
    kFirstVoiceSwitch = 22, kLastVoiceSwitch = 27,
    kSkipAll = 28, kSkipRead = 29, kScenarioToggle = 30,
    kWaitLeft = 31, kWaitBar = 32, kWaitRight = 33,
    kFadeLeft = 34, kFadeBar = 35, kFadeRight = 36,
    kOk = 37, kCancel = 38,
  };
  static constexpr int32_t kItems = 39;
  static constexpr int32_t kButtons = 49;
  // The parts of the parts image for each button's four records (-1: none).
  static constexpr std::array<std::array<int32_t, 4>, kButtons> kButtonParts{{
    {{73, 74, 75, -1}},     {{76, 77, 78, -1}},     {{79, 80, 81, -1}},     {{82, 83, 84, 85}},
    {{86, 87, 88, 89}},     {{116, 117, 118, 119}}, {{120, -1, -1, 120}},   {{126, 127, 128, 129}},
    {{5, 6, 7, 8}},         {{1, 2, 3, 4}},         {{108, 109, 110, 111}}, {{130, 131, 132, 133}},
    {{134, -1, -1, 135}},   {{140, 141, 142, 143}}, {{13, 14, 15, 16}},     {{9, 10, 11, 12}},
    {{144, 145, 146, 147}}, {{148, -1, -1, 149}},   {{154, 155, 156, 157}}, {{21, 22, 23, 24}},
    {{17, 18, 19, 20}},     {{112, 113, 114, 115}}, {{158, 159, 160, 161}}, {{162, -1, -1, 163}},
    {{168, 169, 170, 171}}, {{29, 30, 31, 32}},     {{25, 26, 27, 28}},     {{37, 38, 39, 40}},
    {{33, 34, 35, 36}},     {{45, 46, 47, 48}},     {{41, 42, 43, 44}},     {{53, 54, 55, 56}},
    {{49, 50, 51, 52}},     {{61, 62, 63, 64}},     {{57, 58, 59, 60}},     {{69, 70, 71, 72}},
    {{65, 66, 67, 68}},     {{90, 91, 92, -1}},     {{93, 94, 95, -1}},     {{99, 100, 101, -1}},
    {{96, 97, 98, -1}},     {{172, 173, 174, 175}}, {{176, -1, -1, 177}},   {{182, 183, 184, 185}},
    {{186, 187, 188, 189}}, {{190, -1, -1, 191}},   {{196, 197, 198, 199}}, {{102, 103, 104, -1}},
    {{105, 106, 107, -1}},
  }};
  // Knob parts of the parts image.
  static constexpr int32_t kKnobNormal = 150;
  static constexpr int32_t kKnobHighlighted = 151;
  static constexpr int32_t kKnobPressed = 152;
  static constexpr int32_t kKnobDisabled = 153;
  // Where every slider's track starts and how wide it is.
  static constexpr int32_t kTrackX = 360;
  static constexpr int32_t kTrackWidth = 189;

  ~COptionsScreen() override = default;

  void ReleaseSurfaces() override;
  bool Open() override;
  bool Commit() override;
  void OnStateOpening() override;
  void OnStateActive() override;
  void OnStateResuming() override;
  void OnStateClosing() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnLButtonUp(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnLeftKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnRightKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEnterKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnHomeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEndKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnItemClick(int32_t item) override;
  void DrawItemNormal(int32_t item, int32_t flag) override;
  void DrawItemHighlight(int32_t item, int32_t flag) override;
  void DrawItemPressed(int32_t item, int32_t flag) override;

  void DrawScreen();
  void CloseScreen();
  // The slider of bar item `bar` into `slot`: its track cleared from the
  // background, both arrows in their states, the gauge up to the knob's
  // centre and the knob part.
  void DrawSlider(int32_t slot, int32_t bar, int32_t knob_part, int32_t left_state, int32_t right_state);
  bool ComposeButton(int32_t work_slot, int32_t button);
  bool CanSwitchDisplayMode() const;
  void ApplySettings();
  void RevertSettings();
  void OnReturnToTitleAnswer(int32_t answer);
  // The confirmation screen's callback; `screen` is this screen.
  static uint32_t ReturnToTitleCallback(int32_t answer, uintptr_t screen);

  std::array<CPanelButtonRecord, kButtons> m_buttons{};
  uint8_t m_returnedToTitle = 0;
  uint8_t m_applyPending = 0;
  int32_t m_dragItem = kNoItem;
  int32_t m_repeatItem = kNoItem;
  uint32_t m_repeatTime = 0;
  uint8_t m_canSwitchDisplay = 0;
  uint8_t m_effectAvailable = 0;
  uint8_t m_musicAvailable = 0;
  uint8_t m_voiceAvailable = 0;
  COptionValues m_work;
  COptionValues m_saved;

 private:
  struct Slider;
  static const Slider* SliderOfItem(int32_t item);
  static const Slider* SliderOfBar(int32_t item);
  int32_t& Value(const Slider& s);
  void StepValue(const Slider& s, int32_t delta);
  bool SliderDisabled(int32_t bar) const;
  // The slider as the rule gives it: disabled (knob 153, both arrows in
  // their fourth state) or with the given knob and arrow states.
  void DrawSliderImage(int32_t slot, int32_t bar, int32_t knob_part, int32_t left_state, int32_t right_state);
  // The volume of a volume slider goes to its channels.
  void ApplyVolumeLive(int32_t bar);
  // The button that shows `item` now (toggles by their value).
  int32_t ButtonOf(int32_t item) const;
  bool ItemDisabled(int32_t item) const;
  bool IsSelectedRadio(int32_t item) const;
  // Item `item` into `slot` with record `record` (0 normal, 1 highlighted,
  // 2 pressed) as the image rule turns it.
  void DrawItemImage(int32_t slot, int32_t item, int32_t record);
  void FillButtonRecords();
  void SetNavigation();
  // Keys on a focused (or hovered) bar: Page Up, Page Down, Home, End.
  enum class BarKey { kPageUp, kPageDown, kHome, kEnd };
  void OnBarKey(BarKey key);
  // OK's release: the screen closes and the values are applied.
  void FinishOk();
  void PlayClick();
  void SetEffectMuteLive(bool mute);
  void SetMusicMuteLive(bool mute);
  void SetVoiceMuteLive(bool mute);
  bool SoundPresent() const { return m_effectAvailable != 0; }
  static IScreenManager* Manager();
  static IScreenManagerHost* Host();
};

}  // namespace engine
