/*
 * Pages through the message log over a saved copy of the game picture, where a page is one logged
 * message and up to five are shown from m_firstPage down. Opening composes the view offscreen and
 * fades it in; closing fades the saved picture back and resumes the sound channels that were
 * paused. Arrows, wheel, keys and thumb drags move m_firstPage, kept between 0 and LastPage(), and
 * redraw. DrawPage erases with the clean copy in slot 4, so that copy has to be taken before any
 * text is drawn.
 */
#include "screens/backlog_screen.h"

#include <algorithm>
#include <string>

#include "engine/engine_context.h"
#include "engine/message_window_service.h"

namespace engine {

namespace {

// Slots: 0 the screen, 1 the background (part 1 the frame), 2 the parts,
// 3 the page being composed, 4 the clean frame area, 5 the buttons' states,
// 6 the game picture at opening.
constexpr int32_t kScreen = 0;
constexpr int32_t kBackground = 1;
constexpr int32_t kParts = 2;
constexpr int32_t kPage = 3;
constexpr int32_t kClean = 4;
constexpr int32_t kButtonStates = 5;
constexpr int32_t kUnder = 6;

constexpr int32_t kTextX = 150;
constexpr int32_t kTextY = 38;
// Text and icons share this pitch: the fifth icon starts at y 30 + 84 * 4 = 366. It exceeds the
// icon cell's height of 82, so restoring one cell leaves its neighbours untouched.
constexpr int32_t kRowHeight = 84;
constexpr int32_t kIconX = 76;
constexpr int32_t kIconY = 30;
constexpr int32_t kIconWidth = 52;
constexpr int32_t kIconHeight = 82;
constexpr int32_t kThumbX = 557;
constexpr int32_t kThumbTop = 26;
constexpr int32_t kThumbTravel = 336;
// Icons come in threes, one per state, for each speaker style: style 2 highlighted is part 10 + 3
// * 2 + 1 = 17.
constexpr int32_t kFirstIconPart = 10;
constexpr int32_t kThumbNormal = 1;
constexpr int32_t kThumbHighlighted = 2;
constexpr int32_t kThumbPressed = 3;
constexpr int32_t kVoiceChannel = 40;
constexpr uint32_t kFadeMs = 400;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

constexpr const char* kChooseSound = "TITLE01.WAV";
constexpr const char* kReturnSound = "TITLE02.WAV";
constexpr const char* kHighlightSound = "TITLE03.WAV";

IPanelLayers* Layers() { return Ctx().windows.layers; }

// Null both when there is no sound object and when it has no sound manager, so callers need a
// single test.
IPanelSound* SoundManager() {
  IPanelSound* s = Ctx().windows.sound;
  return s && s->HasSoundManager() ? s : nullptr;
}

bool LeftButtonHeld() {
  IPanelHost* host = Ctx().windows.host;
  return host && host->IsButtonHeld(0);
}

}  // namespace

bool CBacklogScreen::Open() {
  IPanelLayers* layers = Layers();
  if (layers) layers->RelayoutLog();
  m_firstPage = 0;
  m_pageCount = layers ? std::max(layers->GetLogPageCount(), 0) : 0;
  m_thumbDrag = 0;
  m_upButton = m_downButton = CPanelButtonRecord{};
  m_pausedChannels = 0;
  bool ok = CPanel::Open() && BindSurface(kScreen, kSlotBackBuffer) &&
            LoadSurfaceImage(kBackground, "blog_bg.gg3") && LoadSurfaceImage(kParts, "blog_p.gg3") &&
            CreateSlotSurface(kPage, 640, 480) && CreateSlotSurface(kClean, 640, 480) &&
            CreateSlotSurface(kUnder, 640, 480);
  CPanelPart frame;
  // Slot 5 takes the frame's size, which is known only once the background image is loaded above.
  ok = ok && GetImagePart(&frame, kBackground, 1) && CreateSlotSurface(kButtonStates, frame.width, frame.height) &&
       LoadHitMask("blog_s.GGD");
  SetButtonStateParts(&m_upButton, kPage, kParts, 4, 5, 6, -1);
  SetButtonStateParts(&m_downButton, kPage, kParts, 7, 8, 9, -1);
  if (!ok) {
    // A screen that did not open is not left marked open.
    ReleaseSurfaces();
    return false;
  }
  // Pausing comes after the last way to fail, so a screen that did not open has silenced nothing.
  // The mask has one bit per channel, hence the 32 channels.
  if (IPanelSound* sound = SoundManager()) {
    // Only what loops and plays now pauses, so that closing plays on no
    // loop the script had stopped.
    for (int32_t c = 0; c < 32; ++c) {
      if (!sound->IsChannelLooping(c) || !sound->IsChannelPlaying(c)) continue;
      sound->PauseChannel(c);
      m_pausedChannels |= 1u << c;
    }
  }
  return true;
}

void CBacklogScreen::OnStateOpening() {
  // The game picture is saved first, while the screen still shows it; closing fades back to this
  // copy. The page starts as the same picture with the frame drawn over it.
  Blit(0, kScreen, 0, 0, 640, 480, kUnder, 0, 0);
  Blit(0, kScreen, 0, 0, 640, 480, kPage, 0, 0);
  DrawImagePart(kPage, 1, kBackground, 1);
  ComposeButtonStates(kButtonStates, &m_upButton);
  ComposeButtonStates(kButtonStates, &m_downButton);
  CPanelPart frame;
  GetImagePart(&frame, kBackground, 1);
  // Taken after the frame is drawn and before any row is, so the copy holds no text, icons or
  // thumb and can erase them later.
  Blit(0, kPage, frame.dest_x, frame.dest_y, frame.width, frame.height, kClean, 0, 0);
  m_areaOrigin = plat::Point{frame.dest_x, frame.dest_y};
  SetPartRecord(&m_textArea, 0, kClean, 0, 0, frame.width, frame.height, frame.dest_x, frame.dest_y);
  for (int32_t i = 0; i < kRows; ++i) {
    const int32_t y = kIconY + kRowHeight * i;
    // The source is relative to the frame, because slot 4 holds just the frame's area; the
    // destination stays in screen coordinates.
    SetPartRecord(&m_iconCells[static_cast<size_t>(i)], 0, kClean, kIconX - frame.dest_x, y - frame.dest_y,
                  kIconWidth, kIconHeight, kIconX, y);
  }
  // Starts on the newest message, so at most the top row is filled until the player scrolls up.
  m_firstPage = LastPage();
  // Composed in slot 3, so that the fade below brings in a finished page.
  DrawPage(kPage, kThumbNormal, 0, 0);
  SetDefaultCursor(3);
  SetGameInputActive(false);
  m_inTransition = 0;
  FadeBlit(kPage, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
  CPanel::OnStateOpening();
  m_state = kActive;
}

void CBacklogScreen::OnStateClosing() {
  m_inTransition = 1;
  SetGameInputActive(m_savedInputActive != 0);
  SetDefaultCursor(m_savedCursor);
  IPanelSound* sound = SoundManager();
  if (sound) sound->StopChannel(kVoiceChannel);
  FadeBlit(kUnder, 0, 0, 640, 480, 0, 0, kFadeMs, 0);
  if (sound) {
    // Resumes only what this screen paused and what is still silent; a channel that plays again by
    // now is left alone.
    for (int32_t c = 0; c < 32; ++c)
      if ((m_pausedChannels & (1u << c)) && !sound->IsChannelPlaying(c)) sound->ResumeChannel(c);
  }
  m_pausedChannels = 0;
  CPanel::OnStateClosing();
}

// ---------------------------------------------------------------------------
// Pages.

int32_t CBacklogScreen::RowPage(int32_t row) const {
  // With 8 messages and m_firstPage at 6, rows 0 and 1 give pages 6 and 7, and rows 2 to 4 give
  // -1.
  if (row < kFirstRow || row > kLastRow) return -1;
  const int32_t page = m_firstPage + row;
  return page >= 0 && page < m_pageCount ? page : -1;
}

// Without a sound manager every row counts as voiceless, whatever the log holds, so no icon is
// drawn and FilterItem turns the row down.
bool CBacklogScreen::HasVoice(int32_t page) {
  IPanelLayers* layers = Layers();
  std::string name;
  return SoundManager() && layers && layers->GetLogVoiceName(page, name) && !name.empty();
}

int32_t CBacklogScreen::SpeakerStyle(int32_t page) const {
  LogPageRecord record;
  IPanelLayers* layers = Layers();
  if (!layers || !layers->GetLogRecord(page, record)) return 0;
  return record.speaker % 6;
}

void CBacklogScreen::DrawRowIcon(int32_t slot, int32_t row, int32_t state) {
  const int32_t page = RowPage(row);
  if (page < 0 || !HasVoice(page)) return;
  // The clean cell goes down first, so that an icon replaces the former state instead of being
  // drawn over it.
  DrawPart(slot, &m_iconCells[static_cast<size_t>(row)]);
  CPanelPart icon;
  if (GetImagePartWithMode(&icon, kParts, kFirstIconPart + 3 * SpeakerStyle(page) + state, 1))
    DrawPartAt(&icon, slot, kIconX, kIconY + kRowHeight * row);
}

void CBacklogScreen::DrawThumb(int32_t slot, int32_t part) {
  CPanelPart thumb;
  // With fewer than two messages there is no thumb, which also keeps the divisor below from being
  // zero.
  if (!GetImagePartWithMode(&thumb, kParts, part, 1) || m_pageCount < 2) return;
  // Multiplying before dividing keeps the integer position fine: page 5 of 11 messages gives 26 +
  // 336 * 5 / 10 = 194.
  DrawPartAt(&thumb, slot, kThumbX, kThumbTop + kThumbTravel * m_firstPage / (m_pageCount - 1));
}

// Repaints the whole frame each time, erasing old rows and thumb with a single draw of the clean
// copy. The slot is the offscreen page at opening and the screen afterwards. It does not call
// Invalidate itself.
void CBacklogScreen::DrawPage(int32_t slot, int32_t thumb_part, int32_t up_state, int32_t down_state) {
  DrawPart(slot, &m_textArea);
  // Stops early near the end of the log, leaving the rows below the newest message blank.
  for (int32_t i = 0; i < kRows && m_firstPage + i < m_pageCount; ++i) {
    DrawLogLine(m_firstPage + i, kTextX, kTextY + kRowHeight * i, slot, 12, kWhite, kBlack, 1, 2);
    DrawRowIcon(slot, i, 0);
  }
  if (m_pageCount > 1) {
    DrawPart(slot, &m_upButton.parts[static_cast<size_t>(std::clamp(up_state, 0, 2))]);
    DrawPart(slot, &m_downButton.parts[static_cast<size_t>(std::clamp(down_state, 0, 2))]);
    DrawThumb(slot, thumb_part);
  }
}

// The track runs from y 50 to 362 of the pointer; its lowest points would
// give a page past the last one when there are many, so the page stops at
// the last.
int32_t CBacklogScreen::TrackPosition(int32_t y) const {
  // Taking off 24 puts the thumb's top 24 above the pointer, and 26 is kThumbTop. At y 218 t is
  // 168, so 11 messages give page 10 * 168 / 336 = 5, for which DrawThumb draws at 194. With 169
  // messages the largest t, 338, would give page 169, and the clamp makes it 168.
  const int32_t t = std::max(std::min(y - 24, 364) - 26, 0);
  const int32_t page = (m_pageCount - 1) * t / kThumbTravel;
  return std::clamp(page, 0, LastPage());
}

// Callers may ask for a page out of range: page-up from 3 asks for -2 and gets 0.
void CBacklogScreen::ShowPage(int32_t first) {
  m_firstPage = std::clamp(first, 0, LastPage());
  DrawPage(kScreen, kThumbNormal, 0, 0);
  Invalidate();
}

// Only the state changes here; putting the game picture back is left to OnStateClosing.
void CBacklogScreen::CloseWithSound() {
  PlayEffectSound(kReturnSound, true, -1);
  m_state = kClosing;
}

// ---------------------------------------------------------------------------
// Items.

int32_t CBacklogScreen::FilterItem(int32_t item) {
  // A row counts as an item only while it shows a message that has a voice.
  if (item >= kFirstRow && item <= kLastRow) {
    const int32_t page = RowPage(item);
    return page >= 0 && HasVoice(page) ? item : kNoItem;
  }
  if (item >= kUpButton && item <= kDownButton) return m_pageCount >= 1 ? item : kNoItem;
  return item;
}

// A click on a row plays its voice and leaves the page as it is. An arrow moves by one message and
// passes its own pressed state to DrawPage, since the full redraw would otherwise show it as
// normal.
void CBacklogScreen::OnItemClick(int32_t item) {
  if (item >= kFirstRow && item <= kLastRow) {
    std::string name;
    IPanelLayers* layers = Layers();
    const int32_t page = RowPage(item);
    if (page >= 0 && layers && layers->GetLogVoiceName(page, name)) PlayVoiceFile(name, false, -1);
    return;
  }
  if (m_pageCount <= 1) return;
  if (item == kUpButton) {
    m_firstPage = std::max(m_firstPage - 1, 0);
    DrawPage(kScreen, kThumbNormal, 2, 0);
  } else if (item == kDownButton) {
    m_firstPage = std::min(m_firstPage + 1, m_pageCount - 1);
    DrawPage(kScreen, kThumbNormal, 0, 2);
  }
}

void CBacklogScreen::DrawItemNormal(int32_t item, int32_t) {
  if (item >= kFirstRow && item <= kLastRow) {
    DrawRowIcon(kScreen, item, 0);
  } else if (m_pageCount >= 2 && (item == kUpButton || item == kDownButton)) {
    DrawPart(kScreen, &(item == kUpButton ? m_upButton : m_downButton).parts[0]);
  } else if (m_pageCount >= 2 && item == kTrack) {
    CPanelPart thumb;
    // Clears the thumb's whole path, its travel plus one thumb height, because the thumb may have
    // been drawn anywhere along it.
    if (GetImagePart(&thumb, kParts, kThumbNormal))
      Blit(0, kClean, kThumbX - m_areaOrigin.x, kThumbTop - m_areaOrigin.y, thumb.width, kThumbTravel + thumb.height,
           kScreen, kThumbX, kThumbTop);
    DrawThumb(kScreen, kThumbNormal);
  }
}

void CBacklogScreen::DrawItemHighlight(int32_t item, int32_t flag) {
  if (item >= kFirstRow && item <= kLastRow) {
    if (RowPage(item) < 0 || !HasVoice(RowPage(item))) return;
    DrawRowIcon(kScreen, item, 1);
  } else if (m_pageCount >= 2 && (item == kUpButton || item == kDownButton)) {
    DrawPart(kScreen, &(item == kUpButton ? m_upButton : m_downButton).parts[1]);
  } else if (m_pageCount >= 2 && item == kTrack) {
    // The track returns before the sound below, so its thumb is highlighted silently.
    DrawThumb(kScreen, kThumbHighlighted);
    return;
  } else {
    return;
  }
  if (flag) PlayEffectSound(kHighlightSound, true, -1);
}

void CBacklogScreen::DrawItemPressed(int32_t item, int32_t flag) {
  if (item >= kFirstRow && item <= kLastRow) {
    DrawRowIcon(kScreen, item, 2);
  } else if (m_pageCount >= 2 && (item == kUpButton || item == kDownButton)) {
    DrawPart(kScreen, &(item == kUpButton ? m_upButton : m_downButton).parts[2]);
    if (flag) PlayEffectSound(kChooseSound, true, -1);
  } else if (m_pageCount >= 2 && item == kTrack) {
    DrawThumb(kScreen, kThumbPressed);
  }
}

// ---------------------------------------------------------------------------
// Mouse.

void CBacklogScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  // A press on the track moves the page at once and begins a drag, which OnMouseMove carries on.
  if (point && HitTest(point) == kTrack) {
    m_firstPage = TrackPosition(point->y);
    DrawPage(kScreen, kThumbPressed, 0, 0);
    m_thumbDrag = 1;
  } else {
    m_thumbDrag = 0;
  }
  CPanel::OnLButtonDown(flags, point);
  Invalidate();
}

void CBacklogScreen::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight)) return;
  // The button's state is asked of the host, so a drag ends at the first move with the button up.
  if (!LeftButtonHeld()) {
    CPanel::OnMouseMove(flags, point);
    m_thumbDrag = 0;
  } else if (m_thumbDrag) {
    if (!point) return;
    // Only the height counts, so the pointer may leave the track sideways and the page still
    // follows.
    m_firstPage = TrackPosition(point->y);
    DrawPage(kScreen, kThumbPressed, 0, 0);
    Invalidate();
  } else {
    CPanel::OnMouseMove(flags, point);
  }
}

// Flag 0 keeps the drawing silent. The last step is needed because OnItemClick redraws the page
// with the arrow pressed, and it would stay that way.
void CBacklogScreen::PressAndClick(int32_t item) {
  DrawItemPressed(item, 0);
  Invalidate();
  OnItemClick(item);
  Invalidate();
  DrawItemNormal(item, 0);
  Invalidate();
}

void CBacklogScreen::OnMouseWheel(uint32_t, int32_t delta, const plat::Point*) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  // Rolling down at the newest message closes the screen; with an empty log that happens at once,
  // since m_firstPage and LastPage() are both 0. Rolling up at the oldest does nothing.
  if (delta < 0) {
    if (m_firstPage == LastPage())
      CloseWithSound();
    else
      PressAndClick(kDownButton);
  } else if (delta > 0 && m_firstPage != 0) {
    PressAndClick(kUpButton);
  }
  // The page redraw wiped any highlight, so the item under the pointer is looked up and
  // highlighted again, with flag 0 for no sound.
  m_hoverItem = HitTest(&m_lastPointer);
  DrawItemHighlight(m_hoverItem, 0);
  Invalidate();
}

void CBacklogScreen::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  CPanel::OnRButtonDown(flags, point);
  CloseWithSound();
}

// ---------------------------------------------------------------------------
// Keys.

void CBacklogScreen::OnEscKeyDown(uint32_t, uint32_t, uint32_t) { CloseWithSound(); }

void CBacklogScreen::OnUpKeyDown(uint32_t, uint32_t, uint32_t) {
  if (m_firstPage != 0) PressAndClick(kUpButton);
}

void CBacklogScreen::OnDownKeyDown(uint32_t, uint32_t, uint32_t) {
  if (m_firstPage == LastPage())
    CloseWithSound();
  else
    PressAndClick(kDownButton);
}

void CBacklogScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) { ShowPage(m_firstPage - kRows); }

// With 10 messages, page-down goes from 0 to 5 and then to 9, as 10 is clamped; the next press
// closes the screen.
void CBacklogScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) {
  if (m_firstPage == LastPage())
    CloseWithSound();
  else
    ShowPage(m_firstPage + kRows);
}

void CBacklogScreen::OnHomeKeyUp(uint32_t, uint32_t, uint32_t) { ShowPage(0); }

// Goes to the last message itself, not to the last full five, so it stands alone in the top row as
// at opening.
void CBacklogScreen::OnEndKeyUp(uint32_t, uint32_t, uint32_t) { ShowPage(LastPage()); }

}  // namespace engine
