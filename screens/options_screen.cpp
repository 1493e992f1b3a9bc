/*
 * Runs the settings screen: draws its items, lets mouse and keys change a working copy of the
 * settings, and applies or drops that copy at the end. Open fills m_work from the engine settings
 * and the header and keeps a second copy in m_saved; clicks, drags and keys change m_work, and
 * sound changes are heard at once. OK takes two steps: the click sets m_applyPending, and the
 * release of the button or of Enter runs ApplySettings. Cancel runs RevertSettings, which undoes
 * from m_saved what was already heard. Item numbers tie it together: FilterItem says whether an
 * item can be used, ButtonOf which image it has.
 */
#include "screens/options_screen.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/screen_host.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/screen_manager.h"

namespace engine {

namespace {

constexpr const char* kChooseSound = "TITLE01.WAV";
constexpr const char* kReturnSound = "TITLE02.WAV";
constexpr const char* kHighlightSound = "TITLE03.WAV";
constexpr const char* kBackToTitleQuestion = "タイトルに戻ります";
constexpr const char* kEffectTestName = "EFCTEST";
constexpr const char* kVoiceTestPrefix = "VTEST";
constexpr uint32_t kHelpCommand = 32776;

// Slots: 0 the screen, 1 the background, 2 the parts, 3 the button
// compositions, 4 the work surface, 5 the screen at opening, 6 layer 0.
constexpr int32_t kScreen = 0;
constexpr int32_t kBackground = 1;
constexpr int32_t kParts = 2;
constexpr int32_t kCompositions = 3;
constexpr int32_t kWork = 4;
constexpr int32_t kUnder = 5;
constexpr int32_t kLayer0 = 6;

constexpr uint32_t kFadeMs = 400;
// A held arrow waits 500 ms after the click for its first repeat, then 30 ms between repeats, with
// at most one step for each call of OnStateActive.
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 30;

// The keyboard's links: item, then up, down, left, right, and the second set.
struct NavRow {
  uint8_t item;
  uint8_t links[8];
};
// Item 3 reads: up 0, down 28, left 2, right 4, and in the second set down 4. The slider bars (6,
// 11, 15, 20, 32, 35) link left and right to themselves, because those keys change the bar's value
// and the focus should stay. The arrows beside the bars have no row.
constexpr NavRow kNavigation[] = {
    {0, {35, 3, 35, 1, 35, 3, 35, 1}},     {1, {35, 3, 0, 2, 35, 3, 0, 2}},
    {2, {35, 3, 1, 3, 35, 3, 1, 3}},       {3, {0, 28, 2, 4, 0, 4, 2, 4}},
    {4, {0, 28, 3, 28, 3, 28, 3, 28}},     {6, {37, 8, 6, 6, 37, 8, 6, 6}},
    {8, {6, 11, 6, 9, 6, 11, 6, 9}},       {9, {6, 11, 8, 11, 6, 11, 8, 11}},
    {11, {8, 13, 11, 11, 8, 13, 11, 11}},  {13, {11, 15, 11, 15, 11, 15, 11, 15}},
    {15, {13, 17, 15, 15, 13, 17, 15, 15}}, {17, {15, 20, 15, 18, 15, 20, 15, 18}},
    {18, {15, 20, 17, 20, 15, 20, 17, 20}}, {20, {17, 22, 20, 20, 17, 22, 20, 20}},
    {22, {20, 25, 20, 23, 20, 25, 20, 23}}, {23, {20, 26, 22, 24, 20, 26, 22, 24}},
    {24, {20, 27, 23, 25, 20, 27, 23, 25}}, {25, {22, 32, 24, 26, 22, 32, 24, 26}},
    {26, {23, 32, 25, 27, 23, 32, 25, 27}}, {27, {24, 32, 26, 32, 24, 32, 26, 32}},
    {28, {4, 30, 4, 29, 4, 29, 4, 29}},    {29, {4, 30, 28, 30, 28, 30, 28, 30}},
    {30, {29, 37, 29, 37, 29, 37, 29, 37}}, {32, {25, 35, 32, 32, 25, 35, 32, 32}},
    {35, {32, 0, 35, 35, 0, 32, 35, 35}},  {37, {30, 6, 30, 38, 30, 6, 30, 38}},
    {38, {30, 6, 37, 6, 30, 6, 37, 6}},
};

// The message is queued, so the calling handler finishes, its change of m_state included, before
// the message is taken up.
void PostToMainWindow(plat::Message m) { Ctx().platform->queue().Post(m); }

IPanelSound* Sound() { return Ctx().windows.sound; }

// Null when there is no panel host; callers test for it.
IMixerVolume* Mixer() {
  IPanelHost* host = Ctx().windows.host;
  return host ? host->Mixer() : nullptr;
}

bool LeftButtonHeld() {
  IPanelHost* host = Ctx().windows.host;
  return host && host->IsButtonHeld(0);
}

// Clamps before narrowing: 256 becomes 255 and -1 becomes 0, where a plain cast would wrap them to
// 0 and 255.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// A slider: its items, its buttons, its track row, range and steps.
struct COptionsScreen::Slider {
  // Items are what the pointer and the keys select; the buttons below are indexes into m_buttons,
  // which number things differently (see ButtonOf).
  int32_t left, bar, right;
  int32_t left_button, bar_button, right_button;
  int32_t y;
  // The value runs from 0 to range, both ends included.
  int32_t range;
  // Steps for a held arrow, for the left and right keys, and for the page keys. The first click on
  // an arrow moves by 1 whatever these say.
  int32_t repeat_step, key_step, page_step;
};

namespace {

constexpr int32_t kSliderCount = 6;

}  // namespace

// Finds the slider from its bar or either arrow; null for an item that belongs to no slider. Much
// of the screen uses that null to tell sliders from plain buttons.
const COptionsScreen::Slider* COptionsScreen::SliderOfItem(int32_t item) {
  static constexpr Slider kSliders[kSliderCount] = {
      {kSpeedLeft, kSpeedBar, kSpeedRight, 5, 6, 7, 84, 128, 1, 1, 2},
      {kEffectLeft, kEffectBar, kEffectRight, 11, 12, 13, 158, 255, 8, 8, 64},
      {kMusicLeft, kMusicBar, kMusicRight, 16, 17, 18, 210, 255, 8, 8, 64},
      {kVoiceLeft, kVoiceBar, kVoiceRight, 22, 23, 24, 264, 255, 8, 8, 64},
      {kWaitLeft, kWaitBar, kWaitRight, 41, 42, 43, 366, 25, 1, 1, 3},
      {kFadeLeft, kFadeBar, kFadeRight, 44, 45, 46, 422, 100, 1, 2, 25},
  };
  for (const Slider& s : kSliders)
    if (item == s.left || item == s.bar || item == s.right) return &s;
  return nullptr;
}

// Null for the arrows too: dragging and the value keys work on the bar alone.
const COptionsScreen::Slider* COptionsScreen::SliderOfBar(int32_t item) {
  const Slider* s = SliderOfItem(item);
  return s && s->bar == item ? s : nullptr;
}

// Gives a reference into m_work, so writing through it changes the working copy directly. The
// default case is the kFadeBar slider; a new slider needs its own case.
int32_t& COptionsScreen::Value(const Slider& s) {
  switch (s.bar) {
    case kSpeedBar: return m_work.speedSlider;
    case kEffectBar: return m_work.effectVolume;
    case kMusicBar: return m_work.musicVolume;
    case kVoiceBar: return m_work.voiceVolume;
    case kWaitBar: return m_work.autoWait;
    default: return m_work.effectSpeed;
  }
}

// The result stays within 0..range: a volume of 250 stepped by 8 stops at 255.
void COptionsScreen::StepValue(const Slider& s, int32_t delta) {
  int32_t& v = Value(s);
  v = std::clamp(v + delta, 0, s.range);
}

IScreenManager* COptionsScreen::Manager() {
  IPanelScreens* s = Ctx().windows.screens;
  return s ? s->Manager() : nullptr;
}

IScreenManagerHost* COptionsScreen::Host() {
  IPanelScreens* s = Ctx().windows.screens;
  return s ? s->ManagerHost() : nullptr;
}

// ---------------------------------------------------------------------------
// Opening and closing.

void COptionsScreen::ReleaseSurfaces() {
  // Open calls this first, and again when it fails, so no old value, drag or pending OK is carried
  // into the next opening.
  m_buttons = {};
  m_dragItem = m_repeatItem = kNoItem;
  m_returnedToTitle = m_applyPending = 0;
  m_repeatTime = 0;
  m_canSwitchDisplay = m_effectAvailable = m_musicAvailable = m_voiceAvailable = 0;
  m_work = m_saved = COptionValues{};
  CPanel::ReleaseSurfaces();
}

// The engine:: prefix is needed: without it the member would call itself without end.
bool COptionsScreen::CanSwitchDisplayMode() const { return engine::CanSwitchDisplayMode(); }

// Loads the values first, then the surfaces. Any failure releases everything and returns false, so
// the screen is not left half open.
bool COptionsScreen::Open() {
  ReleaseSurfaces();
  bool ok = CPanel::Open();
  if (ok) {
    m_canSwitchDisplay = CanSwitchDisplayMode() ? 1 : 0;
    IPanelSound* sound = Sound();
    // One test sets all three flags, so effects, music and voice are available or missing
    // together.
    m_effectAvailable = m_musicAvailable = m_voiceAvailable = sound && sound->HasSoundManager() ? 1 : 0;
    const EngineSettings& es = Settings();
    HeaderSettings header;
    // Without a host the header keeps its initial values, and the fields below are filled from
    // those.
    if (IScreenManagerHost* host = Host()) host->ReadHeaderSettings(header);
    m_work.fullScreen = es.m_fullScreen != 0;
    // The slider runs against the stored speed: a stored 28 shows as 100. ApplySettings turns it
    // back with the same subtraction.
    m_work.speedSlider = 128 - es.m_messageSpeed;
    // Just the value 1 counts as on; the same goes for music and voice below.
    m_work.effectsOff = es.m_effectsOn != 1;
    m_work.effectVolume = es.m_effectVolume;
    m_work.musicOff = es.m_musicOn != 1;
    m_work.musicVolume = es.m_musicVolume;
    m_work.voiceOff = es.m_voiceOn != 1;
    m_work.voiceVolume = es.m_voiceVolume;
    m_work.skipMode = header.skipMode;
    m_work.scenarioSwitch = header.scenarioSwitch != 0;
    // The stored wait is one higher than the slider value, so slider 0..25 stands for 1..26.
    m_work.autoWait = header.autoModeWait - 1;
    m_work.effectSpeed = header.effectSpeed;
    m_work.switches = header.voiceSwitches;
    // Taken once all values are in place. OK and Cancel compare with this copy to find what the
    // player changed.
    m_saved = m_work;
    // The chain stops at the first step that fails, and the steps after it are not tried.
    ok = BindSurface(kScreen, kSlotBackBuffer) && LoadSurfaceImage(kBackground, "opt_b.gg1") &&
         LoadSurfaceImage(kParts, "opt_p.gg3") && CreateSlotSurface(kCompositions, 1312, 2796) &&
         CreateSlotSurface(kWork, 640, 480) && CreateSlotSurface(kUnder, 640, 480) &&
         BindSurface(kLayer0, kSlotLayer0) && LoadHitMask("opt_s.GGD");
    if (ok) {
      SetNavigation();
      SetDefaultFocus(0);
    }
  }
  FillButtonRecords();
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  m_repeatTime = 0;
  m_dragItem = m_repeatItem = kNoItem;
  return true;
}

void COptionsScreen::SetNavigation() {
  for (const NavRow& r : kNavigation) {
    const uint8_t* l = r.links;
    SetNavLinks(r.item, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
  }
}

void COptionsScreen::FillButtonRecords() {
  for (int32_t b = 0; b < kButtons; ++b) {
    const int32_t* p = kButtonParts[b].data();
    SetButtonStateParts(&m_buttons[static_cast<size_t>(b)], kBackground, kParts, p[0], p[1], p[2], p[3]);
  }
}

// False for a number outside the button table, so nothing is read past its end.
bool COptionsScreen::ComposeButton(int32_t work_slot, int32_t button) {
  if (button < 0 || button >= kButtons) return false;
  return ComposeButtonStates(work_slot, &m_buttons[static_cast<size_t>(button)]);
}

void COptionsScreen::DrawScreen() {
  // Must come before anything is drawn: CloseScreen fades back to this picture.
  Blit(0, kScreen, 0, 0, 640, 480, kUnder, 0, 0);
  for (int32_t b = 0; b < kButtons; ++b) ComposeButton(kCompositions, b);
  Blit(0, kBackground, 0, 0, 640, 480, kWork, 0, 0);
  // Everything is put together on the work surface and then faded in as one picture. A slider is
  // drawn when its bar comes up; its arrows are passed over, since DrawSlider draws them with the
  // bar.
  for (int32_t item = 0; item < kItems; ++item) {
    const Slider* s = SliderOfItem(item);
    if (!s)
      DrawItemImage(kWork, item, 0);
    else if (s->bar == item)
      DrawSliderImage(kWork, item, kKnobNormal, 0, 0);
  }
  SetDefaultCursor(3);
  SetGameInputActive(false);
  m_inTransition = 0;
  FadeBlit(kWork, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
}

// The base handler runs before the state is set, so the screen ends up active whatever state the
// base leaves.
void COptionsScreen::OnStateOpening() {
  DrawScreen();
  CPanel::OnStateOpening();
  m_state = kActive;
}

// Back on top after a question or a posted command: the hover follows the
// pointer again.
void COptionsScreen::OnStateResuming() {
  // If the pointer has moved off the item last clicked, that item returns to its normal image and
  // the one under the pointer lights up. The flag 0 keeps the highlight silent.
  const int32_t item = HitTest(&m_lastPointer);
  if (item != m_lastClicked) {
    DrawItemHighlight(item, 0);
    DrawItemNormal(m_lastClicked, 0);
    m_hoverItem = item;
  } else {
    DrawItemHighlight(m_lastClicked, 0);
    m_hoverItem = m_lastClicked;
  }
  Invalidate();
  m_state = kActive;
}

void COptionsScreen::CloseScreen() {
  m_inTransition = 1;
  // Normally the picture from before the opening fades back in, and the input state and cursor
  // saved earlier are restored. After a return to the title neither applies, as the old scene is
  // gone.
  if (!m_returnedToTitle) {
    FadeBlit(kUnder, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
    SetGameInputActive(m_savedInputActive != 0);
    SetDefaultCursor(m_savedCursor);
  } else {
    // The title's first picture is under way: what the screen shows now
    // stays as the game's picture.
    Blit(0, kScreen, 0, 0, 640, 480, kLayer0, 0, 0);
    SetGameInputActive(false);
  }
}

void COptionsScreen::OnStateClosing() {
  CloseScreen();
  CPanel::OnStateClosing();
}

// ---------------------------------------------------------------------------
// The repeat of a held arrow.

void COptionsScreen::OnStateActive() {
  // When neither the key nor the left button is held, the repeat is forgotten, so a later press
  // starts again with the long delay.
  if (!IsHeld(kHeldKey) && !IsHeld(kHeldLeft)) {
    m_repeatItem = kNoItem;
    m_repeatTime = 0;
    return;
  }
  const Slider* s = SliderOfItem(m_repeatItem);
  // Bars do not repeat, and nothing happens until the frame time has passed the due time.
  if (!s || s->bar == m_repeatItem || plat::TimeDiff(m_frameTime, m_repeatTime) <= 0) return;
  const bool left = m_repeatItem == s->left;
  StepValue(*s, left ? -s->repeat_step : s->repeat_step);
  DrawSliderImage(kScreen, s->bar, kKnobNormal, left ? 2 : 0, left ? 0 : 2);
  ApplyVolumeLive(s->bar);
  // Counted from this frame and not from the old due time, so a slow frame causes one step and no
  // burst to catch up.
  m_repeatTime = m_frameTime + kRepeatMs;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Items and their images.

int32_t COptionsScreen::ButtonOf(int32_t item) const {
  // Each voice switch has two buttons, on then off: switch k = 2 uses 29 when on and 30 when off.
  // Bit 2 of the switch byte is the on flag.
  if (item >= kFirstVoiceSwitch && item <= kLastVoiceSwitch) {
    const int32_t k = item - kFirstVoiceSwitch;
    const bool on = (m_work.switches[static_cast<size_t>(k)] & 2) != 0;
    return (on ? 25 : 26) + 2 * k;
  }
  // Toggles choose between two buttons by their state in m_work, so a redraw after a change of
  // state is enough to change the picture.
  switch (item) {
    case kEffectToggle: return m_work.effectsOff ? 9 : 8;
    case kEffectTest: return 10;
    case kMusicToggle: return m_work.musicOff ? 15 : 14;
    case kVoiceToggle: return m_work.voiceOff ? 20 : 19;
    case kVoiceTest: return 21;
    case kSkipAll: return 37;
    case kSkipRead: return 38;
    case kScenarioToggle: return m_work.scenarioSwitch ? 39 : 40;
    case kOk: return 47;
    case kCancel: return 48;
    default: break;
  }
  // Each toggle is one item but two buttons, so the distance grows by one with each toggle passed:
  // 1 for effects, 2 for music, 3 for voice. By the last two sliders it is 10: three toggles, six
  // voice switches and the scenario toggle.
  if (item >= 0 && item <= kSpeedRight) return item;
  if (item >= kEffectLeft && item <= kEffectRight) return item + 1;
  if (item >= kMusicLeft && item <= kMusicRight) return item + 2;
  if (item >= kVoiceLeft && item <= kVoiceRight) return item + 3;
  if (item >= kWaitLeft && item <= kFadeRight) return item + 10;
  // Negative means no image; DrawItemImage then draws nothing.
  return -1;
}

bool COptionsScreen::IsSelectedRadio(int32_t item) const {
  switch (item) {
    case kFullScreen: return m_work.fullScreen == 1;
    case kWindow: return m_work.fullScreen == 0;
    case kSkipAll: return m_work.skipMode == 0;
    case kSkipRead: return m_work.skipMode == 1;
    default: return false;
  }
}

// The other sliders do not depend on sound, so they stay usable.
bool COptionsScreen::SliderDisabled(int32_t bar) const {
  switch (bar) {
    case kEffectBar: return !m_effectAvailable || m_work.effectsOff;
    case kMusicBar: return !m_musicAvailable || m_work.musicOff;
    case kVoiceBar: return !m_voiceAvailable || m_work.voiceOff;
    default: return false;
  }
}

bool COptionsScreen::ItemDisabled(int32_t item) const {
  if (item >= kFirstVoiceSwitch && item <= kLastVoiceSwitch) return !m_voiceAvailable || m_work.voiceOff;
  if (const Slider* s = SliderOfItem(item)) return SliderDisabled(s->bar);
  switch (item) {
    case kFullScreen:
    // When the display mode cannot change, just the radio that is not chosen is greyed; the chosen
    // one still shows the current mode.
    case kWindow: return !m_canSwitchDisplay && !IsSelectedRadio(item);
    case kEffectToggle: return !m_effectAvailable;
    case kEffectTest: return !m_effectAvailable || m_work.effectsOff;
    case kMusicToggle: return !m_musicAvailable;
    case kVoiceToggle: return !m_voiceAvailable;
    case kVoiceTest: return !m_voiceAvailable || m_work.voiceOff;
    default: return false;
  }
}

// Records are 0 normal, 1 highlighted, 2 pressed, 3 disabled. The record asked for gives way to
// the item's state: disabled comes first, then pressed for a chosen radio or a pending OK.
void COptionsScreen::DrawItemImage(int32_t slot, int32_t item, int32_t record) {
  const int32_t button = ButtonOf(item);
  if (button < 0) return;
  if (ItemDisabled(item))
    record = 3;
  else if (IsSelectedRadio(item) || (item == kOk && m_applyPending))
    record = 2;
  DrawPart(slot, &m_buttons[static_cast<size_t>(button)].parts[static_cast<size_t>(record)]);
}

// Draws the whole slider: background, both arrows, the filled gauge and the knob. Nothing is drawn
// if `bar` is not a bar or the knob's image cannot be had.
void COptionsScreen::DrawSlider(int32_t slot, int32_t bar, int32_t knob_part, int32_t left_state,
                                int32_t right_state) {
  const Slider* s = SliderOfBar(bar);
  CPanelPart knob;
  if (!s || !GetImagePartWithMode(&knob, kParts, knob_part, 1)) return;
  // Returns a copy, so the gauge's width can be changed below without spoiling the stored button.
  auto record = [&](int32_t button, int32_t state) {
    return m_buttons[static_cast<size_t>(button)].parts[static_cast<size_t>(std::clamp(state, 0, 3))];
  };
  // Wipes the old knob. The strip is one knob wider than the track, because at full value the
  // knob's left edge stands at the track's end.
  Blit(0, kBackground, kTrackX, s->y, knob.width + kTrackWidth, knob.height, slot, kTrackX, s->y);
  const CPanelPart left = record(s->left_button, left_state), right = record(s->right_button, right_state);
  DrawPart(slot, &left);
  DrawPart(slot, &right);
  CPanelPart gauge = record(s->bar_button, knob_part == kKnobDisabled ? 3 : 0);
  // Value 0 puts the knob at kTrackX and the full range at kTrackX + kTrackWidth; the division
  // rounds down in between.
  const int32_t knob_x = kTrackX + Value(*s) * kTrackWidth / s->range;
  // The gauge reaches the middle of the knob: with a knob 20 wide at x 150 and a gauge starting at
  // 100, the width is 10 - 100 + 150 = 60.
  gauge.width = knob.width / 2 - gauge.dest_x + knob_x;
  if (gauge.width > 0) DrawPart(slot, &gauge);
  // Drawn last, so that the knob covers the end of the gauge.
  DrawPartAt(&knob, slot, knob_x, s->y);
}

// Puts the disabled look in place of whatever was asked for. Callers can therefore ask for a
// normal or pressed slider without testing its state.
void COptionsScreen::DrawSliderImage(int32_t slot, int32_t bar, int32_t knob_part, int32_t left_state,
                                     int32_t right_state) {
  if (SliderDisabled(bar))
    DrawSlider(slot, bar, kKnobDisabled, 3, 3);
  else
    DrawSlider(slot, bar, knob_part, left_state, right_state);
}


// An arrow has no separate redraw: going back to normal redraws its whole slider with both arrows
// at rest.
void COptionsScreen::DrawItemNormal(int32_t item, int32_t) {
  if (const Slider* s = SliderOfItem(item))
    DrawSliderImage(kScreen, s->bar, kKnobNormal, 0, 0);
  else
    DrawItemImage(kScreen, item, 0);
}

// Does nothing for an item that cannot be used now. A nonzero flag adds the highlight sound.
void COptionsScreen::DrawItemHighlight(int32_t item, int32_t flag) {
  if (FilterItem(item) == kNoItem) return;
  if (const Slider* s = SliderOfItem(item)) {
    if (item == s->bar)
      DrawSliderImage(kScreen, item, kKnobHighlighted, 0, 0);
    else
      DrawSliderImage(kScreen, s->bar, kKnobNormal, item == s->left ? 1 : 0, item == s->right ? 1 : 0);
  } else {
    DrawItemImage(kScreen, item, 1);
    // A chosen radio and a pressed OK keep their pressed image, silently.
    if (IsSelectedRadio(item) || (item == kOk && m_applyPending)) return;
  }
  if (flag) PlayPanelSound(1, kHighlightSound, true, m_work.effectVolume);
}

void COptionsScreen::DrawItemPressed(int32_t item, int32_t) {
  if (FilterItem(item) == kNoItem) return;
  if (const Slider* s = SliderOfItem(item)) {
    if (item == s->bar)
      DrawSliderImage(kScreen, item, kKnobPressed, 0, 0);
    else
      DrawSliderImage(kScreen, s->bar, kKnobNormal, item == s->left ? 2 : 0, item == s->right ? 2 : 0);
  } else {
    DrawItemImage(kScreen, item, 2);
  }
}

// Gives the item back if it can be used now, else kNoItem. A chosen radio is turned away as well,
// since choosing it again would change nothing. While an OK is pending the answer is kNoItem for
// whatever item is asked.
int32_t COptionsScreen::FilterItem(int32_t item) {
  if (m_applyPending) return kNoItem;
  // The effects flag answers for all sound; Open sets the three flags to the same value.
  const bool no_sound = !m_effectAvailable;
  switch (item) {
    case kFullScreen: return !m_canSwitchDisplay || m_work.fullScreen == 1 ? kNoItem : item;
    case kWindow: return !m_canSwitchDisplay || m_work.fullScreen == 0 ? kNoItem : item;
    case kEffectToggle:
    case kMusicToggle:
    case kVoiceToggle: return no_sound ? kNoItem : item;
    case kSkipAll: return m_work.skipMode == 0 ? kNoItem : item;
    case kSkipRead: return m_work.skipMode == 1 ? kNoItem : item;
    default: break;
  }
  // These tests use item ranges, so the test button, the slider and (for voice) the switches must
  // keep neighbouring numbers. The toggles were answered above, otherwise a muted sound could not
  // be turned on again.
  if (item >= kEffectTest && item <= kEffectRight) return no_sound || m_work.effectsOff ? kNoItem : item;
  if (item >= kMusicLeft && item <= kMusicRight) return no_sound || m_work.musicOff ? kNoItem : item;
  if (item >= kVoiceTest && item <= kLastVoiceSwitch) return no_sound || m_work.voiceOff ? kNoItem : item;
  return item;
}

// ---------------------------------------------------------------------------
// Sounds.

void COptionsScreen::PlayClick() { PlayPanelSound(2, kChooseSound, true, m_work.effectVolume); }

void COptionsScreen::SetEffectMuteLive(bool mute) {
  if (IPanelSound* s = Sound(); s && SoundPresent()) s->SetEffectMute(mute);
}

// Music may also play as MIDI through the mixer, which is muted here apart from the sound manager
// and even when that is missing.
void COptionsScreen::SetMusicMuteLive(bool mute) {
  if (IPanelSound* s = Sound(); s && SoundPresent()) s->SetBgmMute(mute);
  if (IMixerVolume* m = Mixer()) m->SetMidiMute(mute ? 1 : 0);
}

void COptionsScreen::SetVoiceMuteLive(bool mute) {
  if (IPanelSound* s = Sound(); s && SoundPresent()) s->SetVoiceMute(mute);
}

// Makes a volume in m_work audible before OK. Bars that are not volumes fall through, so callers
// pass whichever bar moved.
void COptionsScreen::ApplyVolumeLive(int32_t bar) {
  if (!SoundPresent()) return;
  switch (bar) {
    case kEffectBar: SetEffectVolume(Byte(m_work.effectVolume)); break;
    case kMusicBar: SetBgmVolume(Byte(m_work.musicVolume)); break;
    case kVoiceBar: SetVoiceVolume(Byte(m_work.voiceVolume)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Clicks.

void COptionsScreen::OnItemClick(int32_t item) {
  if (const Slider* s = SliderOfItem(item)) {
    // The value is not changed here: a pointer press set it in OnLButtonDown, and an arrow set it
    // just before calling back into this case.
    if (item == s->bar) {
      DrawSliderImage(kScreen, item, kKnobPressed, 0, 0);
      ApplyVolumeLive(item);
      PlayClick();
      return;
    }
    const bool left = item == s->left;
    // The click itself moves by 1 for fine setting; a held arrow then goes on by repeat_step, so a
    // volume moves by 1 first and by 8 after the delay.
    StepValue(*s, left ? -1 : 1);
    const bool volume = item >= kEffectLeft && item <= kVoiceRight;
    if (volume) {
      // The volume arrows act as a click on their bar.
      OnItemClick(s->bar);
    } else {
      DrawSliderImage(kScreen, s->bar, kKnobNormal, left ? 2 : 0, left ? 0 : 2);
      PlayClick();
    }
    // Arms the repeat that OnStateActive carries on.
    m_repeatItem = item;
    m_repeatTime = m_frameTime + kFirstRepeatMs;
    return;
  }
  if (item >= kFirstVoiceSwitch && item <= kLastVoiceSwitch) {
    // Flips the on flag and leaves the byte's other bits, which go back to the header on OK.
    m_work.switches[static_cast<size_t>(item - kFirstVoiceSwitch)] ^= 2;
    DrawItemImage(kScreen, item, 2);
    PlayClick();
    return;
  }
  switch (item) {
    case kHelp:
      PostToMainWindow(plat::Message{plat::MsgKind::kCommand, kHelpCommand});
      PlayClick();
      // The state changes before the queued command is handled; OnStateResuming then sets the
      // hover right when the screen is back on top. Quit below does the same.
      m_state = kResuming;
      break;
    case kBackToTitle:
      if (IScreenManager* m = Manager()) {
        // The variant is set before the question opens. The state changes only if it did open;
        // otherwise this screen simply stays active.
        m->SetScreenVariant(CScreenManager::kConfirm, 2);
        if (m->OpenConfirm(Sjis(kBackToTitleQuestion).c_str(), &ReturnToTitleCallback,
                           reinterpret_cast<uintptr_t>(this))) {
          m_state = kResuming;
          PlayClick();
        }
      }
      break;
    case kQuit:
      PostToMainWindow(plat::Message{plat::MsgKind::kClose});
      PlayClick();
      m_state = kResuming;
      break;
    case kFullScreen:
    case kWindow:
      PlayClick();
      // Only the working copy changes; the display itself switches on OK. Both radios are redrawn,
      // because one loses its pressed image as the other gains it.
      m_work.fullScreen = item == kFullScreen ? 1 : 0;
      DrawItemImage(kScreen, kFullScreen, 0);
      DrawItemImage(kScreen, kWindow, 0);
      break;
    case kEffectToggle:
      m_work.effectsOff = !m_work.effectsOff;
      // The click is heard before the mute, and after the unmute.
      if (m_work.effectsOff) {
        PlayClick();
        SetEffectMuteLive(true);
      } else {
        SetEffectMuteLive(false);
        PlayClick();
      }
      DrawItemImage(kScreen, kEffectToggle, 2);
      // The toggle decides whether the slider and the test button are greyed, so both are redrawn
      // with it.
      DrawSliderImage(kScreen, kEffectBar, kKnobNormal, 0, 0);
      DrawItemImage(kScreen, kEffectTest, 0);
      break;
    case kEffectTest: PlayEffectTestSound(kEffectTestName, false, m_work.effectVolume); break;
    case kMusicToggle:
      m_work.musicOff = !m_work.musicOff;
      SetMusicMuteLive(m_work.musicOff);
      PlayClick();
      DrawItemImage(kScreen, kMusicToggle, 2);
      DrawSliderImage(kScreen, kMusicBar, kKnobNormal, 0, 0);
      break;
    case kVoiceToggle:
      m_work.voiceOff = !m_work.voiceOff;
      SetVoiceMuteLive(m_work.voiceOff);
      PlayClick();
      DrawItemImage(kScreen, kVoiceToggle, 2);
      DrawSliderImage(kScreen, kVoiceBar, kKnobNormal, 0, 0);
      DrawItemImage(kScreen, kVoiceTest, 0);
      // The voice switches are greyed together with the voice, so all of them are redrawn.
      for (int32_t k = kFirstVoiceSwitch; k <= kLastVoiceSwitch; ++k) DrawItemImage(kScreen, k, 0);
      break;
    case kVoiceTest: PlayVoiceTestSound(kVoiceTestPrefix, false, m_work.voiceVolume); break;
    case kSkipAll:
    case kSkipRead:
      m_work.skipMode = item == kSkipAll ? 0 : 1;
      DrawItemImage(kScreen, kSkipAll, 0);
      DrawItemImage(kScreen, kSkipRead, 0);
      PlayClick();
      break;
    case kScenarioToggle:
      m_work.scenarioSwitch = !m_work.scenarioSwitch;
      DrawItemImage(kScreen, kScenarioToggle, 2);
      PlayClick();
      break;
    // Nothing is applied yet. Until the release the button keeps its pressed image and FilterItem
    // turns every item away.
    case kOk: m_applyPending = 1; break;
    case kCancel:
      // Comes before the sound, which is then played at the restored effect volume.
      RevertSettings();
      m_state = kClosing;
      PlayPanelSound(3, kReturnSound, true, m_work.effectVolume);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Mouse.

namespace {

// Turns a pointer position into a slider value, the reverse of the knob position in DrawSlider.
// The 5 is taken off first: x = kTrackX + 5 gives 0, and kTrackWidth further right gives the full
// range. Positions beyond either end give the end's value.
int32_t PointerValue(int32_t x, int32_t range) {
  const int32_t at = x - 5;
  if (at < COptionsScreen::kTrackX) return 0;
  return (std::min(at, COptionsScreen::kTrackX + COptionsScreen::kTrackWidth) - COptionsScreen::kTrackX) * range /
         COptionsScreen::kTrackWidth;
}

}  // namespace

void COptionsScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  // A press is ignored while the right button or a key is held, so two inputs do not act at once.
  if (!AcceptsInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = HitTest(point);
  // The value is set before the base handler runs, because a click on a bar uses the value it
  // finds.
  if (const Slider* s = SliderOfBar(item); s && point) {
    Value(*s) = PointerValue(point->x, s->range);
    DrawSliderImage(kScreen, item, kKnobPressed, 0, 0);
    m_dragItem = item;
  } else {
    m_dragItem = kNoItem;
  }
  CPanel::OnLButtonDown(flags, point);
  Invalidate();
}

void COptionsScreen::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight)) return;
  const bool left = LeftButtonHeld();
  // While dragging, the pointer's x alone counts, so it may leave the bar up or down. The base
  // handler is not called, and the hover stays as it is.
  if (const Slider* s = SliderOfBar(m_dragItem); left && s) {
    if (!point) return;
    Value(*s) = PointerValue(point->x, s->range);
    ApplyVolumeLive(s->bar);
    DrawSliderImage(kScreen, s->bar, kKnobPressed, 0, 0);
    Invalidate();
    return;
  }
  CPanel::OnMouseMove(flags, point);
  // If the button was let go without a release arriving here, this ends the drag.
  if (!left) m_dragItem = kNoItem;
}

// The second half of OK, reached from the release of the left button or of Enter.
void COptionsScreen::FinishOk() {
  m_state = kClosing;
  PlayClick();
  ApplySettings();
}

void COptionsScreen::OnLButtonUp(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldKey)) return;
  // A pending OK is finished wherever the pointer is by now; moving off the button does not call
  // it back.
  if (m_applyPending) {
    FinishOk();
    return;
  }
  m_dragItem = kNoItem;
  CPanel::OnLButtonUp(flags, point);
}

void COptionsScreen::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  CPanel::OnRButtonDown(flags, point);
  // The right button means Cancel whatever lies under the pointer, so the Cancel button is shown
  // pressed and clicked in code.
  DrawItemPressed(kCancel, 1);
  OnItemClick(kCancel);
  m_lastClicked = kCancel;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Keys.

void COptionsScreen::OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // Makes Esc stand for Cancel; it is set before the base handler deals with the key.
  m_keyItem = kCancel;
  CPanel::OnEscKeyDown(key, repeat, flags);
}

void COptionsScreen::OnEnterKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!AcceptsInput() || IsHeld(kHeldLeft)) return;
  if (m_applyPending) {
    FinishOk();
    return;
  }
  CPanel::OnEnterKeyUp(key, repeat, flags);
}

void COptionsScreen::OnLeftKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // The key acts on a bar that has the focus and can be used; otherwise just the base handler
  // runs. It works the same way for the right key below.
  if (const Slider* s = SliderOfBar(m_focusItem); s && FilterItem(s->bar) != kNoItem) {
    StepValue(*s, -s->key_step);
    DrawSliderImage(kScreen, s->bar, kKnobHighlighted, 0, 0);
    ApplyVolumeLive(s->bar);
    Invalidate();
  }
  CPanel::OnLeftKeyDown(key, repeat, flags);
}

void COptionsScreen::OnRightKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (const Slider* s = SliderOfBar(m_focusItem); s && FilterItem(s->bar) != kNoItem) {
    StepValue(*s, s->key_step);
    DrawSliderImage(kScreen, s->bar, kKnobHighlighted, 0, 0);
    ApplyVolumeLive(s->bar);
    Invalidate();
  }
  CPanel::OnRightKeyDown(key, repeat, flags);
}

void COptionsScreen::OnBarKey(BarKey key) {
  // With no focus yet, the item under the pointer takes it, so these keys work on a bar the mouse
  // points at.
  if (m_focusItem == kNoItem) m_focusItem = m_hoverItem;
  const Slider* s = SliderOfBar(m_focusItem);
  if (!s || FilterItem(s->bar) == kNoItem) return;
  switch (key) {
    // Page up lowers the value and page down raises it, as Home goes to 0 and End to the full
    // range.
    case BarKey::kPageUp: StepValue(*s, -s->page_step); break;
    case BarKey::kPageDown: StepValue(*s, s->page_step); break;
    case BarKey::kHome: Value(*s) = 0; break;
    case BarKey::kEnd: Value(*s) = s->range; break;
  }
  DrawSliderImage(kScreen, s->bar, kKnobHighlighted, 0, 0);
  ApplyVolumeLive(s->bar);
  Invalidate();
}

void COptionsScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) { OnBarKey(BarKey::kPageUp); }
void COptionsScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) { OnBarKey(BarKey::kPageDown); }
void COptionsScreen::OnHomeKeyDown(uint32_t, uint32_t, uint32_t) { OnBarKey(BarKey::kHome); }
void COptionsScreen::OnEndKeyDown(uint32_t, uint32_t, uint32_t) { OnBarKey(BarKey::kEnd); }

// ---------------------------------------------------------------------------
// OK, Cancel and the script's variables.

void COptionsScreen::ApplySettings() {
  EngineSettings& es = Settings();
  IScreenManagerHost* host = Host();
  // Null when no sound is present; the settings below are still stored, and just the calls to the
  // sound manager are left out.
  IPanelSound* sound = SoundPresent() ? Sound() : nullptr;
  const COptionValues& w = m_work;
  // Compared with the engine's present setting and not with m_saved, so no switch is asked for
  // when the display is already in the wanted mode.
  if (w.fullScreen != (es.m_fullScreen != 0) && host) host->SwitchDisplayMode(w.fullScreen);
  if (w.speedSlider != m_saved.speedSlider) {
    // Slider 100 gives a speed of 28, and the message window gets twice that, 56.
    es.m_messageSpeed = Byte(128 - w.speedSlider);
    if (host && host->UsesUserTextSpeed()) host->SetMessageWindowTextSpeed(0, 2 * es.m_messageSpeed);
  }
  if (w.effectsOff != m_saved.effectsOff) {
    if (sound) sound->SetEffectMute(w.effectsOff);
    es.m_effectsOn = !w.effectsOff;
  }
  // Channels 0 to 31 get the effect volume, 32 the voice volume and 33 the music volume.
  if (sound)
    for (int32_t c = 0; c < 32; ++c) sound->SetChannelVolume(c, Byte(w.effectVolume));
  es.m_effectVolume = Byte(w.effectVolume);
  if (sound) sound->SetBgmMute(w.musicOff);
  es.m_musicOn = !w.musicOff;
  if (IMixerVolume* m = Mixer()) m->SetVolume(1, Byte(w.musicVolume));
  if (sound) sound->SetChannelVolume(33, Byte(w.musicVolume));
  es.m_musicVolume = Byte(w.musicVolume);
  if (w.voiceOff != m_saved.voiceOff) {
    if (sound) sound->SetVoiceMute(w.voiceOff);
    es.m_voiceOn = !w.voiceOff;
  }
  if (sound) sound->SetChannelVolume(32, Byte(w.voiceVolume));
  es.m_voiceVolume = Byte(w.voiceVolume);

  // What follows lives in the header and the script variables, both reached through the host. The
  // engine settings above are stored even without one.
  if (!host) return;
  HeaderSettings header;
  // Read afresh, so that fields this screen does not edit are written back as they are now.
  host->ReadHeaderSettings(header);
  if (w.scenarioSwitch != m_saved.scenarioSwitch) {
    header.scenarioSwitch = w.scenarioSwitch;
    host->SetScriptVariable(21, w.scenarioSwitch);
  }
  if (w.skipMode != m_saved.skipMode) {
    header.skipMode = Byte(w.skipMode);
    // A running skip of the old kind goes on as a skip of the new kind.
    const bool running = m_saved.skipMode == 0 ? host->IsSkipping(false) : (host->GetReadSkipFlags() & 2) != 0;
    if (running)
      PostToMainWindow(
          plat::Message{plat::MsgKind::kCommand, w.skipMode == 0 ? kCommandMessageSkip : kCommandReadSkip});
  }
  // Puts back the 1 that Open took off: slider 25 is stored as 26.
  if (w.autoWait != m_saved.autoWait) header.autoModeWait = Byte(w.autoWait + 1);
  if (w.effectSpeed != m_saved.effectSpeed) {
    header.effectSpeed = Byte(w.effectSpeed);
    host->SetScriptVariable(22, w.effectSpeed);
  }
  // Written whether changed or not. The header gets the whole byte, while script variables 101 to
  // 106 get just 0 or 1 from the on flag.
  for (size_t k = 0; k < 6; ++k) {
    header.voiceSwitches[k] = w.switches[k];
    host->SetScriptVariable(101 + static_cast<int32_t>(k), (w.switches[k] & 2) != 0);
  }
  host->WriteHeaderSettings(header);
}

// Undoes what the player could already hear and puts the old values back into m_work. Skip mode,
// scenario switch, waits and voice switches are left out: they reach the header and the script
// only through ApplySettings.
void COptionsScreen::RevertSettings() {
  EngineSettings& es = Settings();
  IPanelSound* sound = SoundPresent() ? Sound() : nullptr;
  const COptionValues& s = m_saved;
  if (m_work.effectsOff != s.effectsOff) {
    if (sound) sound->SetEffectMute(s.effectsOff);
    es.m_effectsOn = !s.effectsOff;
  }
  // Volumes are set back without a test, since dragging a bar has already changed them live.
  if (sound)
    for (int32_t c = 0; c < 32; ++c) sound->SetChannelVolume(c, Byte(s.effectVolume));
  es.m_effectVolume = Byte(s.effectVolume);
  if (sound) sound->SetBgmMute(s.musicOff);
  // The live mute also went to the mixer's MIDI, so it is undone there too.
  if (IMixerVolume* m = Mixer()) m->SetMidiMute(s.musicOff);
  es.m_musicOn = !s.musicOff;
  if (IMixerVolume* m = Mixer()) m->SetVolume(1, Byte(s.musicVolume));
  if (sound) sound->SetChannelVolume(33, Byte(s.musicVolume));
  es.m_musicVolume = Byte(s.musicVolume);
  if (m_work.voiceOff != s.voiceOff) {
    if (sound) sound->SetVoiceMute(s.voiceOff);
    es.m_voiceOn = !s.voiceOff;
  }
  if (sound) sound->SetChannelVolume(32, Byte(s.voiceVolume));
  es.m_voiceVolume = Byte(s.voiceVolume);
  // Both comparisons must be made before m_work is overwritten below; afterwards the two copies
  // would look the same.
  const bool display_changed = m_work.fullScreen != s.fullScreen;
  const bool speed_changed = m_work.speedSlider != s.speedSlider;
  m_work.effectsOff = s.effectsOff;
  m_work.effectVolume = s.effectVolume;
  m_work.musicOff = s.musicOff;
  m_work.musicVolume = s.musicVolume;
  m_work.voiceOff = s.voiceOff;
  m_work.voiceVolume = s.voiceVolume;
  m_work.fullScreen = s.fullScreen;
  m_work.speedSlider = s.speedSlider;
  IScreenManagerHost* host = Host();
  if (display_changed && host) host->SwitchDisplayMode(s.fullScreen);
  if (speed_changed) {
    es.m_messageSpeed = Byte(128 - s.speedSlider);
    if (host && host->UsesUserTextSpeed()) host->SetMessageWindowTextSpeed(0, 2 * es.m_messageSpeed);
  }
}

// Passes the stored header values on to the script variables that ApplySettings also sets. It uses
// neither m_work nor m_saved, and returns true even when there is no host or no header to read.
bool COptionsScreen::Commit() {
  IScreenManagerHost* host = Host();
  HeaderSettings header;
  if (!host || !host->ReadHeaderSettings(header)) return true;
  host->SetScriptVariable(21, header.scenarioSwitch != 0);
  host->SetScriptVariable(22, header.effectSpeed);
  for (size_t k = 0; k < 6; ++k)
    host->SetScriptVariable(101 + static_cast<int32_t>(k), (header.voiceSwitches[k] & 2) != 0);
  return true;
}

// ---------------------------------------------------------------------------
// Back to the title.

uint32_t COptionsScreen::ReturnToTitleCallback(int32_t answer, uintptr_t screen) {
  // `screen` is the pointer handed to OpenConfirm, so the screen must still exist when the
  // question is answered.
  if (auto* self = reinterpret_cast<COptionsScreen*>(screen)) self->OnReturnToTitleAnswer(answer);
  return 1;
}

void COptionsScreen::OnReturnToTitleAnswer(int32_t answer) {
  // An answer of 0 leaves everything as it was, and the screen goes on.
  if (!answer) return;
  if (IScreenManagerHost* host = Host()) host->GoToTitle();
  // Tells CloseScreen to keep the title's picture and not fade back to the old one.
  m_returnedToTitle = 1;
  m_state = kClosing;
}

}  // namespace engine
