/*
 * Shows the message log as a scrolling list and runs it from open to close. Open makes the
 * surfaces and pauses looping effects, OnOpening composes the picture and starts taking input, and
 * OnFinish fades the old picture back and resumes the effects. Buttons, knob, wheel and keys all
 * work by changing m_top, the index of the page on the first line, after which DrawLines redraws
 * the whole panel from it. Close only marks the screen as finishing, so the surfaces stay usable
 * until OnFinish releases them.
 */
#include "branch2/screens/backlog_screen.h"

#include <algorithm>
#include <string>

#include "branch2/screens/screen_manager.h"
#include "engine/engine_context.h"

namespace branch2 {

namespace {

// Slots: 0 the canvas, 1 the panel, 2 the buttons, knob and icons, 3 the
// screen being built, 4 the panel without text, 5 the buttons' states, 6
// the canvas at the open.
enum Slot : int32_t { kCanvas = 0, kPanelImage = 1, kParts = 2, kBuilt = 3, kClean = 4, kButtons = 5, kBefore = 6 };
enum ButtonState : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2 };

constexpr int32_t kKnobNormal = 1;
constexpr int32_t kKnobHighlighted = 2;
constexpr int32_t kKnobDragged = 3;
constexpr int32_t kFirstIconPart = 10;
constexpr int32_t kPageStep = 5;
constexpr int32_t kEffectChannels = 32;
constexpr uint32_t kFade = 200;

// Null both without a sound object and without a sound manager behind it, so callers need to test
// only one pointer.
engine::IPanelSound* Sound() {
  engine::IPanelSound* s = engine::Ctx().windows.sound;
  return s && s->HasSoundManager() ? s : nullptr;
}

}  // namespace

bool CBacklogScreen::Open() {
  IPanelSurfaces* surfaces = Surfaces();
  if (surfaces) surfaces->RelayoutLog();
  m_top = 0;
  m_count = surfaces ? std::max(surfaces->LogPageCount(), 0) : 0;
  m_knobDrag = 0;
  m_upButton = m_downButton = CPanelButtonRecord{};
  m_paused = 0;
  CPanel::Open();
  CPanelPart panel;
  // The order matters: kButtons takes its size from the panel part, so the panel image must be
  // loaded and its part read before that surface is created. The first failure ends the chain.
  if (!BindSurface(kCanvas, kSlotCanvas) || !LoadSurfaceImage(kPanelImage, "blog_b.ggp") ||
      !LoadSurfaceImage(kParts, "blog_p.ggp") || !CreateSurface(kBuilt, 640, 480) || !CreateSurface(kClean, 640, 480) ||
      !GetImagePart(&panel, kPanelImage, 1) || !CreateSurface(kButtons, panel.width, panel.height) ||
      !CreateSurface(kBefore, 640, 480) || !LoadHitMask("bl_s.GGD")) {
    ReleaseSurfaces();
    return false;
  }
  engine::SetButtonStateParts(&m_upButton, kBuilt, kParts, 4, 5, 6, -1);
  engine::SetButtonStateParts(&m_downButton, kBuilt, kParts, 7, 8, 9, -1);
  // Pausing comes after every step of this method that can fail, so a false return from here
  // leaves no channel paused.
  if (engine::IPanelSound* sound = Sound()) {
    // Only what loops and plays now pauses, so that the close plays on no
    // loop the script had stopped.
    for (int32_t c = 0; c < kEffectChannels; ++c) {
      if (!sound->IsChannelLooping(c) || !sound->IsChannelPlaying(c)) continue;
      sound->PauseChannel(c);
      // Bit c stands for channel c: channels 2 and 5 paused give 0x24. The 32 channels exactly
      // fill the mask.
      m_paused |= 1u << c;
    }
  }
  return true;
}

bool CBacklogScreen::OnOpening() {
  // Taken before anything is drawn, because OnFinish fades back to this copy.
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kBefore, 0, 0);
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kBuilt, 0, 0);
  CPanelPart panel;
  GetImagePart(&panel, kPanelImage, 1);
  CopySurfaceRect(1, kPanelImage, panel.src_x, panel.src_y, panel.width, panel.height, kBuilt, panel.dest_x,
                  panel.dest_y);
  if (!ComposeButton(kButtons, &m_upButton) || !ComposeButton(kButtons, &m_downButton)) {
    ReleaseSurfaces();
    return false;
  }
  // The panel is kept here while it has no text yet. DrawLines, DrawIcon and DrawNormal wipe old
  // drawing with pieces of this copy.
  CopySurfaceRect(0, kBuilt, panel.dest_x, panel.dest_y, panel.width, panel.height, kClean, panel.dest_x,
                  panel.dest_y);
  engine::SetPartRecord(&m_panel, 0, kClean, panel.dest_x, panel.dest_y, panel.width, panel.height, panel.dest_x,
                        panel.dest_y);
  for (int32_t i = 0; i < kLines; ++i) {
    // Rows 20, 112, 204, 296 and 388. Source and destination are the same because kClean keeps the
    // panel at its screen position.
    const int32_t y = kIconTop + kLineStep * i;
    engine::SetPartRecord(&m_icons[static_cast<size_t>(i)], 0, kClean, kIconX, y, kIconWidth, kIconHeight, kIconX, y);
  }
  // The newest page on the first line.
  m_top = LastTop();
  // With 12 pages m_top is 11 here, so only the newest page is drawn and the four lines below it
  // stay empty.
  DrawLines(kBuilt, kKnobNormal, kNormal, kNormal);
  HoldGame(*this);
  FadeBlit(kBuilt, 0, 0, 640, 480, 0, 0, kFade, 0);
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_state = kRunning;
  return true;
}

void CBacklogScreen::OnFinish() {
  ReleaseGame(*this);
  StopScreenChannel(5);
  FadeBlit(kBefore, 0, 0, 640, 480, 0, 0, kFade, 0);
  // A channel is resumed only if this screen paused it and it is not playing by now, so a sound
  // started on it in the meantime is left alone.
  if (engine::IPanelSound* sound = Sound())
    for (int32_t c = 0; c < kEffectChannels; ++c)
      if ((m_paused & (1u << c)) && !sound->IsChannelPlaying(c)) sound->ResumeChannel(c);
  m_paused = 0;
  ReleaseSurfaces();
}

// ---------------------------------------------------------------------------
// Lines.

bool CBacklogScreen::HasVoice(int32_t page) const {
  // The range test comes first, so callers may pass m_top plus a line number that runs past the
  // end of the log.
  std::string name;
  return page >= 0 && page < m_count && Sound() && engine::App().m_voiceAvailable && Surfaces() &&
         Surfaces()->LogPageVoice(page, name) && !name.empty();
}

// The clean background goes down before the icon, so that one state does not show through another.
// A line without a voice is left untouched.
void CBacklogScreen::DrawIcon(int32_t slot, int32_t line, int32_t state) {
  const int32_t page = m_top + line;
  if (line < 0 || line >= kLines || !HasVoice(page)) return;
  DrawPart(slot, &m_icons[static_cast<size_t>(line)]);
  // The mask keeps kind within 0-7. Each kind has three parts in a row, one per button state: kind
  // 2 highlighted is 10 + 3 * 2 + 1 = 17.
  const int32_t kind = Surfaces()->LogPageSpeaker(page) & 7;
  CPanelPart icon;
  if (GetImagePart(&icon, kParts, kFirstIconPart + 3 * kind + state)) {
    icon.mode = 1;
    DrawPartAt(&icon, slot, kIconX, kIconTop + kLineStep * line);
  }
}

void CBacklogScreen::DrawKnob(int32_t slot, int32_t part) {
  CPanelPart knob;
  // Fewer than two pages leave nothing to scroll, and a single page would make the division below
  // divide by zero.
  if (m_count < 2 || !GetImagePart(&knob, kParts, part)) return;
  knob.mode = 1;
  // The first page puts the knob at row 26 and the last at 362. With 11 pages and m_top 5 it is 5
  // * 336 / 10 + 26 = 194.
  DrawPartAt(&knob, slot, kKnobX, m_top * kKnobTravel / (m_count - 1) + kKnobTop);
}

void CBacklogScreen::DrawLines(int32_t slot, int32_t knob, int32_t up, int32_t down) {
  // Lines that have a page to show: with 12 pages and m_top 10 it is min(5, 12, 2) = 2. An empty
  // log gives 0.
  const int32_t n = std::max(std::min({int32_t{kLines}, m_count, m_count - m_top}), 0);
  // The textless panel wipes the former lines, buttons and knob, so it has to be drawn first.
  DrawPart(slot, &m_panel);
  CAlphaSurface* target = SlotSurface(slot);
  for (int32_t i = 0; i < n && target; ++i) {
    Surfaces()->DrawLogPage(m_top + i, kTextX, kLineTop + kLineStep * i, *target, kTextColour, kShadowColour);
    DrawIcon(slot, i, kNormal);
  }
  if (m_count >= 2) {
    DrawPart(slot, &m_upButton.parts[static_cast<size_t>(up)]);
    DrawPart(slot, &m_downButton.parts[static_cast<size_t>(down)]);
    DrawKnob(slot, knob);
  }
}

// Takes any page number and clamps it, so the page keys can add or subtract a step without
// checking the ends.
void CBacklogScreen::ShowTop(int32_t top) {
  m_top = std::clamp(top, 0, LastTop());
  DrawLines(kCanvas, kKnobNormal, kNormal, kNormal);
  Invalidate();
}

int32_t CBacklogScreen::TrackTop(int32_t y) const {
  // Turns a cursor row back into a page, the reverse of DrawKnob. With 11 pages, row 218 gives at
  // = 194 and 10 * 168 / 336 = page 5. The range runs 2 rows past the travel, so the quotient can
  // pass the last page: 199 * 338 / 336 is 200 with 200 pages, which the outer clamp brings back
  // to 199.
  const int32_t at = std::clamp(y - 24, kKnobTop, kKnobTop + kKnobTravel + 2);
  return std::clamp((m_count - 1) * (at - kKnobTop) / kKnobTravel, 0, LastTop());
}

void CBacklogScreen::Close() {
  PlayCancelSound();
  m_state = kFinishing;
}

// ---------------------------------------------------------------------------
// Items.

int32_t CBacklogScreen::FilterItem(int32_t item) {
  // Lines without a voice are no items at all, so they can be neither hovered nor clicked.
  if (item >= 0 && item < kLines) return HasVoice(m_top + item) ? item : kNoItem;
  if (item >= kUp && item <= kDown) return m_count >= 1 ? item : kNoItem;
  return item;
}

// A scroll step leaves its button drawn pressed and does not invalidate; PressAndClick does the
// rest.
void CBacklogScreen::OnClick(int32_t item) {
  if (item >= 0 && item < kLines) {
    std::string name;
    if (HasVoice(m_top + item) && Surfaces()->LogPageVoice(m_top + item, name)) PlayVoiceTest(name, false, -1);
    return;
  }
  if (item == kUp && m_count > 1) {
    m_top = std::max(m_top - 1, 0);
    DrawLines(kCanvas, kKnobNormal, kPressed, kNormal);
  } else if (item == kDown && m_count >= 2) {
    m_top = std::min(m_top + 1, m_count - 1);
    DrawLines(kCanvas, kKnobNormal, kNormal, kPressed);
  }
}

void CBacklogScreen::DrawNormal(int32_t item, int32_t) {
  if (item >= 0 && item < kLines) {
    DrawIcon(kCanvas, item, kNormal);
  } else if (m_count >= 2 && (item == kUp || item == kDown)) {
    DrawPart(kCanvas, &(item == kUp ? m_upButton : m_downButton).parts[kNormal]);
  } else if (m_count >= 2 && item == kKnob) {
    CPanelPart knob;
    // The whole track is restored, travel plus knob height, so the old knob is wiped wherever it
    // stood.
    if (GetImagePart(&knob, kParts, kKnobNormal))
      CopySurfaceRect(0, kClean, kKnobX, kKnobTop, knob.width, kKnobTravel + knob.height, kCanvas, kKnobX, kKnobTop);
    DrawKnob(kCanvas, kKnobNormal);
  }
}

void CBacklogScreen::DrawHighlighted(int32_t item, int32_t sound) {
  if (item >= 0 && item < kLines) {
    if (!HasVoice(m_top + item)) return;
    DrawIcon(kCanvas, item, kHighlighted);
  } else if (m_count >= 2 && (item == kUp || item == kDown)) {
    DrawPart(kCanvas, &(item == kUp ? m_upButton : m_downButton).parts[kHighlighted]);
  } else if (m_count >= 2 && item == kKnob) {
    // The knob returns before the hover sound, so only voiced lines and the two buttons make it.
    DrawKnob(kCanvas, kKnobHighlighted);
    return;
  } else {
    return;
  }
  if (sound) PlayHoverSound();
}

void CBacklogScreen::DrawPressed(int32_t item, int32_t) {
  if (item >= 0 && item < kLines) {
    DrawIcon(kCanvas, item, kPressed);
  } else if (m_count >= 2 && (item == kUp || item == kDown)) {
    DrawPart(kCanvas, &(item == kUp ? m_upButton : m_downButton).parts[kPressed]);
  } else if (m_count >= 2 && item == kKnob) {
    DrawKnob(kCanvas, kKnobDragged);
  }
}

// OnClick redraws everything with the button pressed, so DrawNormal must come after it to show the
// button released.
void CBacklogScreen::PressAndClick(int32_t item) {
  DrawPressed(item, 0);
  OnClick(item);
  DrawNormal(item, 0);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Mouse.

void CBacklogScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (!TakesInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  if (point && HitTest(point) == kKnob && m_count >= 1) {
    // A press anywhere on the track moves the knob there at once, and the drag goes on from that
    // row.
    m_top = TrackTop(point->y);
    DrawLines(kCanvas, kKnobDragged, kNormal, kNormal);
    m_knobDrag = 1;
  } else {
    m_knobDrag = 0;
  }
  CPanel::OnLButtonDown(flags, point);
  Invalidate();
}

void CBacklogScreen::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (!TakesInput() || IsHeld(kHeldRight)) return;
  if (!IsHeld(kHeldLeft)) {
    CPanel::OnMouseMove(flags, point);
    m_knobDrag = 0;
  } else if (m_knobDrag) {
    if (!point) return;
    // Only the row counts during a drag, so the cursor may leave the track sideways without losing
    // the knob.
    m_top = TrackTop(point->y);
    DrawLines(kCanvas, kKnobDragged, kNormal, kNormal);
    Invalidate();
  } else {
    CPanel::OnMouseMove(flags, point);
  }
}

void CBacklogScreen::OnMouseWheel(uint32_t, int32_t delta, const plat::Point*) {
  if (!TakesInput() || IsHeld(kHeldLeft) || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  if (delta < 0) {
    // A downward notch on the last page closes the screen instead of scrolling, as the down and
    // page down keys do.
    if (AtLastPage()) {
      Close();
      return;
    }
    PressAndClick(kDown);
  } else if (delta > 0 && m_top > 0) {
    PressAndClick(kUp);
  }
  CScreenManager* manager = ScreenManager();
  const plat::Point at = manager ? manager->m_cursor : m_lastPointer;
  // Scrolling puts another page under a resting pointer, perhaps one without a voice, so the
  // hovered item is looked up again and drawn without its sound.
  m_hoverItem = HitTest(&at);
  DrawHighlighted(m_hoverItem, 0);
  Invalidate();
}

void CBacklogScreen::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (!TakesInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  CPanel::OnRButtonDown(flags, point);
  Close();
}

// ---------------------------------------------------------------------------
// Keys.

void CBacklogScreen::OnEscapeKeyDown(uint32_t, uint32_t, uint32_t) {
  if (TakesInput()) Close();
}

void CBacklogScreen::OnUpKeyDown(uint32_t, uint32_t, uint32_t) {
  if (TakesInput() && m_top > 0) PressAndClick(kUp);
}

void CBacklogScreen::OnDownKeyDown(uint32_t, uint32_t, uint32_t) {
  if (!TakesInput()) return;
  if (AtLastPage())
    Close();
  else
    PressAndClick(kDown);
}

void CBacklogScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) {
  if (TakesInput()) ShowTop(m_top - kPageStep);
}

void CBacklogScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) {
  if (!TakesInput()) return;
  // The step is clamped before the screen closes: with 12 pages and m_top 9, one press shows page
  // 11 and the next one closes.
  if (AtLastPage())
    Close();
  else
    ShowTop(m_top + kPageStep);
}

void CBacklogScreen::OnHomeKeyUp(uint32_t, uint32_t, uint32_t) {
  if (TakesInput()) ShowTop(0);
}

// An empty log keeps its top at 0.
void CBacklogScreen::OnEndKeyUp(uint32_t, uint32_t, uint32_t) {
  if (TakesInput()) ShowTop(LastTop());
}

}  // namespace branch2
