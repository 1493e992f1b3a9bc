/*
 * Runs the options panel drawn over the paused game, turning clicks, drags and keys into edits of
 * a working copy, m_work. Open fills m_work and the snapshot m_opened and loads the surfaces;
 * OnOpening then composes the pictures and fades the panel in. Input handlers pass through
 * FilterItem, which decides what can be chosen, and end in OnClick or SetSliderValue, which change
 * m_work first and redraw from it afterwards. Leaving goes through Apply or Restore, both built on
 * WriteLive, while m_state moves to kFinishing; OnFinish then fades out or hands over to the title
 * and frees the surfaces.
 */
#include "branch2/screens/options_screen.h"

#include <algorithm>

#include "branch2/screens/confirm_screen.h"
#include "branch2/screens/screen_manager.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

// kOpenCanvas keeps the picture from before the panel appeared, for the fade out. kBuilt holds
// that picture with the panel on top, and kWork receives the composed button states.
enum Slot : int32_t { kCanvas = 0, kPanel = 1, kParts = 2, kTexts = 3, kBuilt = 5, kOpenCanvas = 6, kLayer0 = 7, kWork = 9 };
// The values index the four parts of a button record and are added to kKnobPart for the slider
// knob, so their order must match both.
enum State : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2, kDisabled = 3 };

constexpr int32_t kWorkWidth = 1600;
constexpr int32_t kWorkHeight = 2904;
constexpr uint32_t kFadeMs = 400;
// Larger than kItems: records 34 to 39 have no row in kNav and are set with all links zero.
constexpr int32_t kNavRecords = 40;
constexpr int32_t kTabSteps = 64;
constexpr uint32_t kCmdHelp = 32776;
constexpr uint32_t kCmdReadTextSkip = 32811;
constexpr int32_t kMessageSkipKind = 0;
constexpr int32_t kReadSkipOn = 2;
constexpr uint8_t kVoiceOnBit = 2;
// Only the first four voice switches are copied back to the header in Apply.
constexpr int32_t kWrittenCharacters = 4;
constexpr char kBackToTitleText[] = "タイトルに戻ります";

// The explanation part of "set_txt.ggp" of each item.
constexpr int8_t kExplanations[COptionsScreen::kItems] = {
    33, 34, 32, 30, 31, 1, 2, 3, 4, 5, 6, 7, 18, 21, 8, 14, 16, 19, 22, 23, 24, 25, 26, 27, 28, -1, 9, 10, 15, 17, 20,
    11, 12, 13};

// Up, Down, Left, Right, Tab, Shift+Tab, then the second set (Up, Down,
// Left, Right; 255: as the first).
constexpr uint8_t N = 255;
// Rows follow the Item numbers. Sliders 26 to 30 name themselves as Left and Right neighbour,
// because those keys change their value. Row 0 has no second set of its own, so it reuses 3, 5, 2,
// 1; row 20 differs from its first set in Down alone, 24 instead of 23.
constexpr uint8_t kNav[COptionsScreen::kItems][10] = {
    {3, 5, 2, 1, 5, 3, N, N, N, N},       {3, 5, 0, 2, 5, 3, N, N, N, N},       {3, 5, 1, 0, 5, 3, N, N, N, N},
    {22, 2, 4, 4, 2, 18, N, N, N, N},     {22, 2, 3, 3, 2, 18, N, N, N, N},     {2, 7, 6, 6, 7, 2, 6, 6, 6, 6},
    {2, 7, 5, 5, 7, 2, 5, 5, 5, 5},       {5, 10, 9, 8, 10, 5, 8, 8, 9, 8},     {5, 10, 7, 9, 10, 5, 7, 7, 7, 9},
    {5, 10, 8, 7, 10, 5, 7, 7, 8, 7},     {7, 14, 11, 11, 14, 7, 11, 11, 11, 11}, {7, 14, 10, 10, 14, 7, 10, 10, 10, 10},
    {15, 17, 16, 29, 17, 15, 16, 16, 16, 16}, {16, 18, 17, 30, 18, 16, 17, 17, 17, 17}, {10, 26, 14, 14, 26, 10, N, N, N, N},
    {32, 16, 28, 28, 16, 32, N, N, N, N}, {15, 17, 29, 12, 17, 15, N, N, N, N}, {16, 18, 30, 13, 18, 16, N, N, N, N},
    {17, 22, 25, 19, 3, 17, N, N, N, N},  {17, 23, 18, 20, 3, 17, N, N, N, N},  {17, 23, 19, 21, 3, 17, 17, 24, 19, 21},
    {17, 23, 20, 22, 3, 17, 17, 25, 20, 22}, {18, 3, 21, 23, 3, 17, N, N, N, N}, {19, 3, 22, 24, 3, 17, N, N, N, N},
    {20, 3, 23, 25, 3, 17, N, N, N, N},   {21, 3, 24, 18, 3, 17, N, N, N, N},   {14, 27, 26, 26, 27, 14, N, N, N, N},
    {26, 31, 27, 27, 31, 26, N, N, N, N}, {15, 16, 28, 28, 16, 32, 15, 15, 15, 15}, {16, 17, 29, 29, 17, 15, 16, 16, 16, 16},
    {17, 18, 30, 30, 18, 16, 17, 17, 17, 17}, {27, 32, 31, 31, 32, 27, N, N, N, N}, {0, 0, 0, 0, 15, 31, 31, 15, 31, 15},
    {0, 0, 0, 0, 15, 31, 31, 15, 31, 15},
};

CScreenManager* Manager() { return ScreenManager(); }
// Null while there is no screen manager, so callers test the result before using it.
engine::IScreenManagerHost* Host() {
  CScreenManager* m = Manager();
  return m ? m->Host() : nullptr;
}
void Post(const plat::Message& m) {
  if (plat::Platform* p = engine::Ctx().platform) p->queue().Post(m);
}
// Clamps instead of wrapping: 300 becomes 255 and -5 becomes 0.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Describes one slider. The member pointer picks the field of COptionsSettings it edits, which
// lets the five sliders share the same drawing, mouse and key code.
struct COptionsScreen::Slider {
  int32_t item, step, page, fixed_button, fill_button;
  int32_t COptionsSettings::*value;
  const Track& track() const { return kTracks[static_cast<size_t>(item - kAutoSlider)]; }
};

const COptionsScreen::Slider* COptionsScreen::SliderOf(int32_t item) {
  // Steps of Left and Right, of the page keys; the fixed and fill buttons.
  static const Slider kSliders[] = {
      {kAutoSlider, 1, 8, 40, 41, &COptionsSettings::autoSpeed},
      {kTextSlider, 1, 32, 42, 43, &COptionsSettings::textSpeed},
      {kMusicSlider, 8, 64, 44, 45, &COptionsSettings::musicVolume},
      {kEffectSlider, 8, 64, 46, 47, &COptionsSettings::effectVolume},
      {kVoiceSlider, 8, 64, 48, 49, &COptionsSettings::voiceVolume},
  };
  // The table is indexed by item - kAutoSlider, so its rows must stay in item order, as must
  // kTracks. Callers also use the null result as the test for "not a slider".
  if (item < kAutoSlider || item > kVoiceSlider) return nullptr;
  return &kSliders[item - kAutoSlider];
}

// Refers into m_work, so an assignment through it leaves the m_opened snapshot untouched.
int32_t& COptionsScreen::SliderValue(const Slider& s) { return m_work.*(s.value); }

int32_t COptionsScreen::SliderValueAt(int32_t item, int32_t x) {
  const Slider* s = SliderOf(item);
  if (!s) return 0;
  const Track& t = s->track();
  // Clamping first lets a drag run past either end. On the text slider, x = 172 is 116 along the
  // track and gives 116 * 128 / 232 = 64; x = 400 is taken as 288 and gives 128.
  const int32_t along = std::clamp(x, t.x, t.x + kTrackWidth) - t.x;
  return along * t.range / kTrackWidth;
}

// The inverse of SliderValueAt, also cut toward zero. Text speed 64 gives 56 + 64 * 232 / 128 =
// 172. With a range of 255 the two do not always round-trip: volume 127 puts the knob at 475,
// which reads back as 126.
int32_t COptionsScreen::KnobX(int32_t item, int32_t value) {
  const Slider* s = SliderOf(item);
  return s ? s->track().x + value * kTrackWidth / s->track().range : 0;
}

COptionsScreen::COptionsScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) {
  // The screen stays running after a click, so a click leaves the item the
  // focus the arrow keys move on from (the key-item rule would leave them
  // dead until Enter or Escape was released).
  SetPressRule(PressRule::kHoverAndFocus);
}

// ---------------------------------------------------------------------------
// Opening and closing.

void COptionsScreen::ReleaseSurfaces() {
  // The settings go together with the surfaces, so nothing may read m_work or m_opened after this.
  // m_backToTitle is left as it is.
  m_work = m_opened = COptionsSettings{};
  m_buttons = {};
  m_dragSlider = kNoItem;
  m_explanation = kNoExplanation;
  CPanel::ReleaseSurfaces();
}

bool COptionsScreen::Open() {
  CPanel::Open();
  m_canSwitchDisplay = engine::CanSwitchDisplayMode() ? 1 : 0;
  engine::IPanelSound* sound = engine::Ctx().windows.sound;
  // All three entries get the same answer; HasSound reads the first.
  m_soundAvailable.fill(sound && sound->HasSoundManager() ? 1 : 0);

  const engine::EngineSettings& es = engine::Settings();
  COptionsSettings& w = m_work;
  w = COptionsSettings{};
  w.fullScreen = es.m_fullScreen != 0 ? 1 : 0;
  // Stored values outside a slider's range are taken at its nearest end.
  w.textSpeed = std::clamp(128 - int32_t{es.m_messageSpeed}, 0, 128);
  // Any stored value other than 1 counts as muted, here and for the next two switches.
  w.voiceMuted = es.m_voiceOn != 1;
  w.effectMuted = es.m_effectsOn != 1;
  w.musicMuted = es.m_musicOn != 1;
  w.voiceVolume = es.m_voiceVolume;
  w.effectVolume = es.m_effectVolume;
  w.musicVolume = es.m_musicVolume;
  engine::HeaderSettings h;
  // Without a host, the fields below come from a default-constructed HeaderSettings.
  if (engine::IScreenManagerHost* host = Host()) host->ReadHeaderSettings(h);
  // A longer wait is a slower setting, so the scale is reversed: wait 1 gives 25 and wait 26 gives
  // 0. A stored wait of 0 would give 26 and is clamped to 25.
  w.autoSpeed = std::clamp(26 - int32_t{h.autoModeWait}, 0, 25);
  w.effectSpeed = h.effectSpeed;
  w.switchA = h.scenarioSwitch;
  w.skipKind = h.skipMode;
  w.switchB = h.scenarioSwitchB;
  w.quickWithoutConfirm = h.quickWithoutConfirm;
  w.voices = h.voiceSwitches;
  // Must follow the last read above, because Apply and Restore find what was changed by comparing
  // m_work with this copy.
  m_opened = w;

  // The chain stops at the first failure, and ReleaseSurfaces then lets go of what had been
  // obtained.
  const bool ok = BindSurface(kCanvas, kSlotCanvas) && LoadSurfaceImage(kPanel, "op_h.GGP") &&
                  LoadSurfaceImage(kParts, "op_p.ggp") && LoadSurfaceImage(kTexts, "set_txt.ggp") &&
                  CreateSurface(kBuilt, 640, 480) && CreateSurface(kOpenCanvas, 640, 480) &&
                  BindSurface(kLayer0, kSlotLayer0) && CreateSurface(kWork, kWorkWidth, kWorkHeight) &&
                  LoadHitMask("op_s.GGD");
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  SetNavigation();
  SetDefaultFocus(0);
  // This only records which parts make up each state. The composing waits for OnOpening, since
  // kBuilt has no panel picture yet.
  for (int32_t b = 0; b < kButtons; ++b) {
    const ButtonSpec& p = kButtonSpecs[static_cast<size_t>(b)];
    // The composed states lie over the panel as it lies over the game.
    SetButtonStateParts4(&m_buttons[static_cast<size_t>(b)],
                         {kBuilt, kParts, p.normal, kBuilt, kParts, p.highlighted, kBuilt, kParts, p.pressed, kBuilt,
                          kPanel, p.disabled});
  }
  m_dragSlider = m_hoverItem = m_focusItem = kNoItem;
  m_okPressed = m_backToTitle = 0;
  m_explanation = kNoExplanation;
  return true;
}

// Expands kNav into the panel's link records and keeps columns 4 and 5, Tab and Shift+Tab, in
// m_tabLinks for TabTarget.
void COptionsScreen::SetNavigation() {
  for (int32_t i = 0; i < kNavRecords; ++i) {
    uint8_t r[10] = {};
    if (i < kItems) std::copy(std::begin(kNav[i]), std::end(kNav[i]), r);
    // Columns 6 to 9 match columns 0 to 3, so an N entry takes the value six places before it.
    for (int k = 6; k < 10; ++k)
      if (r[k] == N) r[k] = r[k - 6];
    SetNavLinks(i, r[0], r[1], r[2], r[3], r[6], r[7], r[8], r[9]);
    if (i < kItems) m_tabLinks[static_cast<size_t>(i)] = {r[4], r[5]};
  }
}

// The order matters: save the clean canvas, put the panel into kBuilt, compose the button states
// over it, and only then draw the items into kBuilt. Drawing the items earlier would put them into
// the background of the composed buttons.
bool COptionsScreen::OnOpening() {
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kOpenCanvas, 0, 0);
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kBuilt, 0, 0);
  DrawImagePart(kBuilt, 1, kPanel, kPanelPart);
  bool ok = true;
  // After one failure the remaining buttons are skipped.
  for (CPanelButtonRecord& b : m_buttons) ok = ok && ComposeButton(kWork, &b);
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  // Chosen and disabled items still get their own look, because DrawItemInto overrides the normal
  // state.
  for (int32_t item = 0; item < kItems; ++item) DrawItemInto(kBuilt, item, kNormal);
  FadeBlit(kBuilt, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
  HoldGame(*this);
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_state = kRunning;
  return true;
}

// OnClick sets kAnimating when it opens the confirmation or asks to quit; this puts the screen
// back to running. The cursor may have moved meanwhile, so the hover item is found afresh.
void COptionsScreen::OnAnimating() {
  m_state = kRunning;
  CScreenManager* manager = Manager();
  const plat::Point at = manager ? manager->m_cursor : m_lastPointer;
  const int32_t item = HitTest(&at);
  // The clicked item is still drawn pressed. If the cursor remains on it, the highlight below
  // replaces that picture directly.
  if (m_lastClicked != item) DrawNormal(m_lastClicked, 0);
  DrawHighlighted(item, 0);
  m_hoverItem = item;
  m_keyItem = kNoItem;
  Invalidate();
}

// Two ways out: toward the title the current canvas is kept in layer 0, otherwise the picture
// saved at the opening fades back and the hold from OnOpening is released. The surfaces must go
// last, since the fade reads kOpenCanvas.
void COptionsScreen::OnFinish() {
  m_allowUpdate = m_allowUpdate2 = 1;
  if (m_backToTitle) {
    // The title's scenario draws over what was on the screen.
    CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kLayer0, 0, 0);
    SetGameInputActive(false);
  } else {
    FadeBlit(kOpenCanvas, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
    ReleaseGame(*this);
  }
  ReleaseSurfaces();
}

// ---------------------------------------------------------------------------
// What can be chosen.

bool COptionsScreen::ItemEnabled(int32_t item) const {
  const COptionsSettings& w = m_work;
  switch (item) {
    case kEffectTest:
    case kEffectSlider: return HasSound() && !w.effectMuted;
    case kVoiceTest:
    case kVoiceSlider: return HasSound() && !w.voiceMuted;
    case kMusicSwitch:
    case kEffectSwitch:
    case kVoiceSwitch: return HasSound();
    case kMusicSlider: return HasSound() && !w.musicMuted;
    default:
      // Items 18 to 21 follow the voice mute. Items 22 to 24 count as enabled here, and FilterItem
      // shuts them out.
      if (item >= kFirstCharacter && item < kFirstCharacter + 4) return HasSound() && !w.voiceMuted;
      return true;
  }
}

// Tells which radio items are the current choice. An effect speed other than 100, 50 or 0 leaves
// none of its three items chosen.
bool COptionsScreen::IsChosen(int32_t item) const {
  const COptionsSettings& w = m_work;
  switch (item) {
    case kFullScreen: return w.fullScreen != 0;
    case kWindow: return w.fullScreen == 0;
    case kSpeed100: return w.effectSpeed == 100;
    case kSpeed50: return w.effectSpeed == 50;
    case kSpeed0: return w.effectSpeed == 0;
    case kSkipAll: return w.skipKind == 0;
    case kSkipRead: return w.skipKind == 1;
    case kSwitchBOff: return w.switchB == 0;
    case kSwitchBOn: return w.switchB != 0;
    default: return false;
  }
}

// Returns the item itself when it can be chosen now, otherwise kNoItem. The answer depends on
// m_work, so it can change after a click.
int32_t COptionsScreen::FilterItem(int32_t item) {
  if (item < 0 || item >= kItems) return kNoItem;
  // Between pressing OK and releasing it nothing else can be picked, so the settings cannot change
  // before Apply.
  if (m_okPressed && item != kOk) return kNoItem;
  if ((item == kFullScreen || item == kWindow) && !m_canSwitchDisplay) return kNoItem;
  if (item >= kFirstCharacter + 4 && item <= 25) return kNoItem;
  // A radio item already chosen is refused, so a group always changes to a different value.
  if (IsChosen(item) || !ItemEnabled(item)) return kNoItem;
  return item;
}

// ---------------------------------------------------------------------------
// Drawing.

int32_t COptionsScreen::ButtonOf(int32_t item) const {
  const COptionsSettings& w = m_work;
  // The "on" picture comes first and "off" follows it. Item 19 has k = 1, so it uses button 24
  // with the voice on and 25 with it off.
  auto pair = [](int32_t on_button, bool on) { return on ? on_button : on_button + 1; };
  if (item >= 0 && item <= kVoiceTest) return item;
  if (item >= kFirstCharacter && item <= kLastCharacter) {
    const int32_t k = item - kFirstCharacter;
    return pair(22 + 2 * k, (w.voices[static_cast<size_t>(k)] & kVoiceOnBit) != 0);
  }
  switch (item) {
    case kSwitchA: return pair(14, w.switchA != 0);
    case kMusicSwitch: return pair(16, !w.musicMuted);
    case kEffectSwitch: return pair(18, !w.effectMuted);
    case kVoiceSwitch: return pair(20, !w.voiceMuted);
    case kQuickSwitch: return pair(36, w.quickWithoutConfirm != 0);
    case kSwitchBOff: return 38;
    case kSwitchBOn: return 39;
    default: return -1;
  }
}

// Draws the fixed picture, then the fill, then the knob, so the knob lies on top. The result is
// true if at least one of them was drawn.
bool COptionsScreen::DrawSliderInto(int32_t slot, const Slider& s, int32_t state) {
  const bool disabled = !ItemEnabled(s.item);
  if (disabled) state = kDisabled;
  // The volumes are taken from the settings without a clamp, so the value is bounded here before
  // it places the knob.
  const int32_t value = std::clamp(SliderValue(s), 0, s.track().range);
  const int32_t knob_x = KnobX(s.item, value);
  CPanelPart knob;
  const bool has_knob = GetImagePart(&knob, kParts, kKnobPart + state);
  const CPanelPart& fixed = m_buttons[static_cast<size_t>(s.fixed_button)].parts[static_cast<size_t>(state)];
  bool drew = fixed.width > 0 && DrawPart(slot, &fixed);
  if (!disabled) {
    // The fill reaches from its left edge to the knob's centre.
    CPanelPart fill = m_buttons[static_cast<size_t>(s.fill_button)].parts[static_cast<size_t>(state)];
    const int32_t centre = knob_x + (has_knob ? knob.width / 2 : 0);
    // The fill is cut, not scaled. With its left edge at 56 and a knob centre at 178, at most 122
    // pixels are drawn; a width of zero or less draws nothing.
    fill.width = std::min(fill.width, centre - fill.dest_x);
    if (fill.width > 0) drew = DrawPart(slot, &fill) || drew;
  }
  if (has_knob && knob.width > 0)
    drew = CopySurfaceRect(1, kParts, knob.src_x, knob.src_y, knob.width, knob.height, slot, knob_x, s.track().y) || drew;
  return drew;
}

bool COptionsScreen::DrawItemInto(int32_t slot, int32_t item, int32_t state) {
  if (const Slider* s = SliderOf(item)) return DrawSliderInto(slot, *s, state);
  const int32_t b = ButtonOf(item);
  if (b < 0) return false;
  // The value in m_work outranks the requested state: a chosen radio item stays pressed even when
  // asked for normal. Callers must therefore store the new value before redrawing.
  if (IsChosen(item)) {
    state = kPressed;
  } else if (!ItemEnabled(item) && kButtonSpecs[static_cast<size_t>(b)].disabled >= 0) {
    state = kDisabled;
  }
  const CPanelPart& part = m_buttons[static_cast<size_t>(b)].parts[static_cast<size_t>(state)];
  return part.width > 0 && part.height > 0 && DrawPart(slot, &part);
}

void COptionsScreen::ShowExplanation(int32_t n) {
  // The texts are drawn over the canvas, so the old one has to be covered first or both would
  // show.
  if (m_explanation != kNoExplanation && m_explanation != n) HideExplanation();
  DrawImagePart(kCanvas, 1, kTexts, n);
  m_explanation = n;
}

void COptionsScreen::HideExplanation() {
  DrawImagePart(kCanvas, 0, kPanel, kExplanationCover);
  m_explanation = kNoExplanation;
}

// All item drawing on the visible canvas passes through here, and nothing is drawn once m_state is
// kFinishing. The sound flag has an effect for the highlighted state alone.
void COptionsScreen::DrawState(int32_t item, int32_t state, int32_t sound) {
  if (!m_open || (m_state != kRunning && m_state != kAnimating) || item < 0 || item >= kItems) return;
  const bool drew = DrawItemInto(kCanvas, item, state);
  if (state == kHighlighted && sound) PlayScreenSound(1, "SE003", true, m_work.effectVolume);
  const int32_t n = kExplanations[item];
  if (n < 0) return;
  if (state == kNormal) {
    // An item going back to normal removes only its own text, so redrawing a neighbour does not
    // wipe the explanation of the item in use.
    if (m_explanation == n) HideExplanation();
  } else if (drew || (state == kHighlighted && m_explanation != n)) {
    ShowExplanation(n);
  }
}

void COptionsScreen::DrawNormal(int32_t item, int32_t sound) { DrawState(item, kNormal, sound); }
void COptionsScreen::DrawHighlighted(int32_t item, int32_t sound) { DrawState(item, kHighlighted, sound); }
void COptionsScreen::DrawPressed(int32_t item, int32_t sound) { DrawState(item, kPressed, sound); }

// ---------------------------------------------------------------------------
// Clicks.

void COptionsScreen::PlayClick() { PlayScreenSound(2, "SE001", true, m_work.effectVolume); }
void COptionsScreen::PlayCancel() { PlayScreenSound(3, "SE002", true, m_work.effectVolume); }

// Call it after the new value is stored. RedrawGroup(7, 9, 8) draws 7 and 9 normal and 8 pressed;
// with the old value still in m_work, the previous choice would be drawn pressed again.
void COptionsScreen::RedrawGroup(int32_t first, int32_t last, int32_t clicked) {
  for (int32_t i = first; i <= last; ++i) DrawState(i, i == clicked ? kPressed : kNormal, 0);
}

// OnClick passes this function and the screen's address to the confirmation. "No" returns 0 and
// changes nothing; "yes" undoes the live changes and sets m_backToTitle before finishing, so that
// OnFinish takes the title path.
uint32_t COptionsScreen::BackToTitleAnswer(int32_t yes, uintptr_t screen) {
  auto* self = reinterpret_cast<COptionsScreen*>(screen);
  if (!self || !yes) return 0;
  self->Restore();
  if (engine::IScreenManagerHost* host = Host()) host->GoToTitle();
  self->m_backToTitle = 1;
  self->m_state = kFinishing;
  return 1;
}

void COptionsScreen::OnClick(int32_t item) {
  COptionsSettings& w = m_work;
  switch (item) {
    case kHelp:
      PlayClick();
      Post(plat::Message{plat::MsgKind::kCommand, kCmdHelp});
      break;
    case kBackToTitle: {
      CScreenManager* manager = Manager();
      if (!manager) break;
      manager->SetScreenMode(CScreenManager::kConfirm, CConfirmScreen::kModeTitle);
      if (manager->OpenConfirm(engine::Sjis(kBackToTitleText).c_str(), &COptionsScreen::BackToTitleAnswer,
                               reinterpret_cast<uintptr_t>(this))) {
        // The state changes only if the confirmation really opened; otherwise the screen just
        // stays running.
        m_state = kAnimating;
        PlayClick();
      }
      break;
    }
    case kQuit:
      // The main window asks its own question.
      Post(plat::Message{plat::MsgKind::kClose});
      PlayClick();
      m_state = kAnimating;
      break;
    case kOk:
      // OK only marks the press. The settings are applied by ApplyOnRelease, when the left button
      // or Enter is let go.
      m_okPressed = 1;
      break;
    case kCancel:
      // Restore comes first, so the cancel sound plays at the effect volume from the opening.
      Restore();
      PlayCancel();
      m_state = kFinishing;
      break;
    case kFullScreen:
    case kWindow:
      // Only the working copy changes here; the display itself is switched by WriteLive on OK.
      w.fullScreen = item == kFullScreen ? 1 : 0;
      PlayClick();
      RedrawGroup(kFullScreen, kWindow, item);
      break;
    case kSpeed100:
    case kSpeed50:
    case kSpeed0:
      w.effectSpeed = item == kSpeed100 ? 100 : item == kSpeed50 ? 50 : 0;
      RedrawGroup(kSpeed100, kSpeed0, item);
      PlayClick();
      break;
    case kSkipAll:
    case kSkipRead:
      w.skipKind = item - kSkipAll;
      RedrawGroup(kSkipAll, kSkipRead, item);
      PlayClick();
      break;
    case kEffectTest:
      PlayEffectTest("SETEST", false, w.effectVolume);
      break;
    case kVoiceTest:
      PlayRandomVoiceTest("VTEST", false, w.voiceVolume);
      break;
    case kSwitchA:
      w.switchA = !w.switchA;
      DrawState(item, kPressed, 0);
      PlayClick();
      break;
    case kMusicSwitch:
      w.musicMuted = !w.musicMuted;
      // The mute is heard at once, and Restore undoes it on cancel. The slider is redrawn below
      // because muting enables or disables it.
      MuteMusic(w.musicMuted != 0);
      PlayClick();
      DrawState(item, kPressed, 0);
      DrawState(kMusicSlider, kNormal, 0);
      break;
    case kEffectSwitch:
      w.effectMuted = !w.effectMuted;
      MuteEffects(w.effectMuted != 0);
      PlayClick();
      DrawState(item, kPressed, 0);
      DrawState(kEffectTest, kNormal, 0);
      DrawState(kEffectSlider, kNormal, 0);
      break;
    case kVoiceSwitch:
      w.voiceMuted = !w.voiceMuted;
      MuteVoices(w.voiceMuted != 0);
      PlayClick();
      DrawState(item, kPressed, 0);
      DrawState(kVoiceTest, kNormal, 0);
      DrawState(kVoiceSlider, kNormal, 0);
      // These four switches are usable only with voices on, so their look changes with the mute.
      for (int32_t i = kFirstCharacter; i < kFirstCharacter + 4; ++i) DrawState(i, kNormal, 0);
      break;
    case kQuickSwitch:
      w.quickWithoutConfirm = !w.quickWithoutConfirm;
      DrawState(item, kPressed, 0);
      PlayClick();
      break;
    case kSwitchBOff:
    case kSwitchBOn:
      w.switchB = item == kSwitchBOn ? 1 : 0;
      RedrawGroup(kSwitchBOff, kSwitchBOn, item);
      PlayClick();
      break;
    default:
      if (item >= kFirstCharacter && item <= kLastCharacter) {
        // Flips bit 1 and keeps the others: 3 becomes 1, and 1 becomes 3 again.
        w.voices[static_cast<size_t>(item - kFirstCharacter)] ^= kVoiceOnBit;
        DrawState(item, kPressed, 0);
        PlayClick();
      } else if (SliderOf(item)) {
        PlayClick();
        DrawState(item, kPressed, 0);
        // The value was stored by OnLButtonDown before the click arrived, so only the volume
        // remains to be set.
        ApplyLiveVolume(item);
      }
      break;
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void COptionsScreen::SetSliderValue(int32_t item, int32_t value, int32_t state) {
  const Slider* s = SliderOf(item);
  if (!s) return;
  SliderValue(*s) = std::clamp(value, 0, s->track().range);
  DrawState(item, state, 0);
  ApplyLiveVolume(item);
  Invalidate();
}

// The automatic-reading and text speeds have no immediate effect and wait for OK.
void COptionsScreen::ApplyLiveVolume(int32_t item) {
  switch (item) {
    case kMusicSlider: SetBgmVolume(Byte(m_work.musicVolume)); break;
    case kEffectSlider: SetEffectVolume(Byte(m_work.effectVolume)); break;
    case kVoiceSlider: SetVoiceVolume(Byte(m_work.voiceVolume)); break;
    default: break;
  }
}

// The value has to be stored before the base handler runs, since that handler triggers the drawing
// and the click.
void COptionsScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (TakesInput() && point && !IsHeld(kHeldRight) && !IsHeld(kHeldKey)) {
    const int32_t item = HitTest(point);
    if (SliderOf(item)) {
      SliderValue(*SliderOf(item)) = SliderValueAt(item, point->x);
      m_dragSlider = item;
    }
  }
  // The press draws the slider at its new value and clicks it.
  CPanel::OnLButtonDown(flags, point);
}

void COptionsScreen::OnMouseMove(uint32_t flags, const plat::Point* point) {
  // A drag lasts while the left button is held; one let go where no release
  // reached the screen (outside the window) ends it too.
  engine::CKeyboardState* keyboard = engine::Ctx().keyboard;
  if (m_dragSlider != kNoItem && keyboard && !keyboard->IsDown(plat::kVkLButton)) m_dragSlider = kNoItem;
  if (m_dragSlider != kNoItem && point && TakesInput()) {
    // The drag keeps its slider wherever the cursor goes, and the early return keeps other items
    // from being highlighted meanwhile.
    if (FilterItem(m_dragSlider) != kNoItem) SetSliderValue(m_dragSlider, SliderValueAt(m_dragSlider, point->x), kPressed);
    return;
  }
  CPanel::OnMouseMove(flags, point);
}

// Shared by the mouse and Enter releases. Clearing m_okPressed first means a second release does
// not apply the settings again.
void COptionsScreen::ApplyOnRelease() {
  m_okPressed = 0;
  PlayClick();
  m_state = kFinishing;
  Apply();
}

void COptionsScreen::OnLButtonUp(uint32_t flags, const plat::Point* point) {
  if (!TakesInput()) return;
  // A pending OK is completed by the release wherever the cursor is by then.
  if (m_okPressed) {
    ApplyOnRelease();
    return;
  }
  m_dragSlider = kNoItem;
  CPanel::OnLButtonUp(flags, point);
}

void COptionsScreen::OnEnterKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (m_okPressed) {
    ApplyOnRelease();
    return;
  }
  CPanel::OnEnterKeyUp(key, repeat, flags);
}

void COptionsScreen::OnRButtonDown(uint32_t, const plat::Point*) {
  if (!TakesInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  // Cancel is drawn before OnClick, because OnClick sets kFinishing and DrawState would then
  // ignore the call.
  DrawPressed(kCancel, 1);
  OnClick(kCancel);
  m_lastClicked = kCancel;
}

void COptionsScreen::OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  m_keyItem = kCancel;
  CPanel::OnEscapeKeyDown(key, repeat, flags);
}

// Acts on the focus item and does nothing if that is not a slider or is disabled. SetSliderValue
// clamps the result: music at 252 plus a step of 8 gives 260 and is stored as 255. Home and End
// ignore the sign.
void COptionsScreen::KeyOnSlider(SliderKey key, int32_t sign) {
  const Slider* s = SliderOf(m_focusItem);
  if (!s || FilterItem(s->item) == kNoItem) return;
  int32_t v = SliderValue(*s);
  switch (key) {
    case SliderKey::kStep: v += sign * s->step; break;
    case SliderKey::kPage: v += sign * s->page; break;
    case SliderKey::kHome: v = 0; break;
    case SliderKey::kEnd: v = s->track().range; break;
  }
  SetSliderValue(s->item, v, kHighlighted);
}

void COptionsScreen::OnLeftKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // On a slider this changes the value, and the base call then finds the slider as its own
  // neighbour. On other items it does nothing and the base moves the focus.
  KeyOnSlider(SliderKey::kStep, -1);
  CPanel::OnLeftKeyDown(key, repeat, flags);
}

void COptionsScreen::OnRightKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  KeyOnSlider(SliderKey::kStep, 1);
  CPanel::OnRightKeyDown(key, repeat, flags);
}

void COptionsScreen::TakeHoverAsFocus() {
  if (m_focusItem == kNoItem) m_focusItem = m_hoverItem;
}

void COptionsScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) {
  TakeHoverAsFocus();
  KeyOnSlider(SliderKey::kPage, -1);
}

void COptionsScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) {
  TakeHoverAsFocus();
  KeyOnSlider(SliderKey::kPage, 1);
}

void COptionsScreen::OnHomeKeyDown(uint32_t, uint32_t, uint32_t) {
  TakeHoverAsFocus();
  KeyOnSlider(SliderKey::kHome, 0);
}

void COptionsScreen::OnEndKeyDown(uint32_t, uint32_t, uint32_t) {
  TakeHoverAsFocus();
  KeyOnSlider(SliderKey::kEnd, 0);
}

// Returns an item that can be chosen or kNoItem. If the display cannot be switched, Tab from item
// 2 leads to 5, on to 6, whose Down link is 5 again; as 5 was seen, the Tab link of 6 gives 7. If
// 7 is already chosen, the search goes on to 8.
int32_t COptionsScreen::TabTarget(int32_t item, bool back) {
  auto tab = [&](int32_t i) {
    return i >= 0 && i < kItems ? int32_t{m_tabLinks[static_cast<size_t>(i)][back ? 1 : 0]} : int32_t{kNoItem};
  };
  const uint32_t along = back ? plat::kVkUp : plat::kVkDown;
  // With nothing focused, the search starts from the default item's Tab neighbour, not from the
  // default item itself.
  int32_t target = tab(item == kNoItem ? m_defaultFocus : item);
  std::array<bool, 256> seen{};
  for (int32_t steps = 0; FilterItem(target) == kNoItem && steps < kTabSteps; ++steps) {
    if (target < 0 || target > 255) return kNoItem;
    seen[static_cast<size_t>(target)] = true;
    int32_t next = NavLink(target, along, true);
    // Two items that lead to each other (the display pair when neither
    // can be chosen) are left by the Tab neighbour instead.
    if (next >= 0 && next < 256 && seen[static_cast<size_t>(next)]) next = tab(target);
    // Out of range, or seen by both routes: no new item can be reached, so the search gives up.
    if (next < 0 || next >= 256 || seen[static_cast<size_t>(next)]) return kNoItem;
    target = next;
  }
  return FilterItem(target);
}

void COptionsScreen::OnTabKeyDown(uint32_t, uint32_t, uint32_t) {
  plat::Platform* p = engine::Ctx().platform;
  const bool back = p && p->KeyHeld(plat::kVkShift);
  if (m_focusItem != kNoItem) DrawNormal(m_focusItem, 0);
  // The item under the cursor takes over as the starting point, so Tab continues from where the
  // mouse was.
  if (m_hoverItem != kNoItem) {
    DrawNormal(m_hoverItem, 0);
    m_focusItem = m_hoverItem;
    m_hoverItem = kNoItem;
  }
  const int32_t target = TabTarget(m_focusItem, back);
  if (target != kNoItem) {
    DrawHighlighted(target, 1);
    m_focusItem = target;
  } else if (m_focusItem != kNoItem) {
    DrawHighlighted(m_focusItem, 0);
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// OK, cancel and the script's variables.

void COptionsScreen::WriteLive(const COptionsSettings& to, const COptionsSettings& from) {
  engine::EngineSettings& es = engine::Settings();
  engine::IScreenManagerHost* host = Host();
  if (to.fullScreen != from.fullScreen && host) host->SwitchDisplayMode(to.fullScreen);
  if (to.textSpeed != from.textSpeed) {
    es.m_messageSpeed = Byte(128 - to.textSpeed);
    // The setup value is the full delay and the message window gets half: slider 100 stores 28 and
    // sends 14.
    if (host && host->UsesUserTextSpeed()) host->SetMessageWindowTextSpeed(0, (128 - to.textSpeed) / 2);
  }
  if (to.effectMuted != from.effectMuted) {
    MuteEffects(to.effectMuted != 0);
    es.m_effectsOn = to.effectMuted ? 0 : 1;
  }
  SetEffectVolume(Byte(to.effectVolume));
  es.m_effectVolume = Byte(to.effectVolume);
  MuteMusic(to.musicMuted != 0);
  es.m_musicOn = to.musicMuted ? 0 : 1;
  SetBgmVolume(Byte(to.musicVolume));
  es.m_musicVolume = Byte(to.musicVolume);
  if (to.voiceMuted != from.voiceMuted) {
    MuteVoices(to.voiceMuted != 0);
    es.m_voiceOn = to.voiceMuted ? 0 : 1;
  }
  SetVoiceVolume(Byte(to.voiceVolume));
  es.m_voiceVolume = Byte(to.voiceVolume);
}

void COptionsScreen::Apply() {
  const COptionsSettings& w = m_work;
  const COptionsSettings& o = m_opened;
  // Runs before the host is checked, so the setup values are written even when there is no host
  // for the header.
  WriteLive(w, o);
  engine::IScreenManagerHost* host = Host();
  if (!host) return;
  engine::HeaderSettings h;
  // The header is read again and written back whole, so fields this screen did not change keep
  // their current values.
  host->ReadHeaderSettings(h);
  if (w.switchA != o.switchA) {
    h.scenarioSwitch = w.switchA;
    host->SetScriptVariable(21, w.switchA);
  }
  if (w.switchB != o.switchB) {
    h.scenarioSwitchB = w.switchB;
    host->SetScriptVariable(19, w.switchB);
  }
  if (w.quickWithoutConfirm != o.quickWithoutConfirm) h.quickWithoutConfirm = w.quickWithoutConfirm;
  if (w.skipKind != o.skipKind) {
    h.skipMode = Byte(w.skipKind);
    // A running skip of the old kind ends. The read-text skip's command
    // toggles it off; this program's message-skip command only ever starts
    // a skip, so that one is ended directly.
    if (o.skipKind == kMessageSkipKind && host->IsSkipping(true))
      host->EndMessageSkip();
    else if (o.skipKind == 1 && (host->GetReadSkipFlags() & kReadSkipOn))
      Post(plat::Message{plat::MsgKind::kCommand, kCmdReadTextSkip});
  }
  // Reverses the conversion in Open: slider 25 stores wait 1 and slider 0 stores 26.
  if (w.autoSpeed != o.autoSpeed) h.autoModeWait = Byte(26 - w.autoSpeed);
  if (w.effectSpeed != o.effectSpeed) {
    h.effectSpeed = Byte(w.effectSpeed);
    host->SetScriptVariable(22, w.effectSpeed);
  }
  std::copy_n(w.voices.begin(), kWrittenCharacters, h.voiceSwitches.begin());
  host->WriteHeaderSettings(h);
}

void COptionsScreen::Restore() {
  COptionsSettings& w = m_work;
  const COptionsSettings& o = m_opened;
  // Must run before the copies below; once both sides are equal, WriteLive would skip the display
  // mode, text speed and the effect and voice mutes.
  WriteLive(o, w);
  // Only fields with a live effect are copied back. The other edits stay in m_work, where they
  // have no effect unless Apply runs.
  w.fullScreen = o.fullScreen;
  w.textSpeed = o.textSpeed;
  w.effectMuted = o.effectMuted;
  w.musicMuted = o.musicMuted;
  w.voiceMuted = o.voiceMuted;
  w.effectVolume = o.effectVolume;
  w.musicVolume = o.musicVolume;
  w.voiceVolume = o.voiceVolume;
}

bool COptionsScreen::Commit() {
  engine::IScreenManagerHost* host = Host();
  engine::HeaderSettings h;
  // With no host or no readable header the variables are left alone, and the result is still true.
  if (!host || !host->ReadHeaderSettings(h)) return true;
  host->SetScriptVariable(21, h.scenarioSwitch);
  host->SetScriptVariable(19, h.scenarioSwitchB);
  return true;
}

}  // namespace branch2
