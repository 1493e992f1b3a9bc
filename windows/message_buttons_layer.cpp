/*
 * Runs the six buttons and the turning indicator on top of the panel base class. Open binds the
 * surfaces and reads the button images, OnStateOpening draws them and notes the conditions shown,
 * and OnStateActive then compares the game's state with those notes and redraws what differs.
 * Drawing goes to surface 0, and Invalidate repaints the dirty rectangle at the window's place.
 * ConditionOf decides how a button looks, and clicks are passed on to the host or the screens
 * service.
 */
#include "windows/message_buttons_layer.h"

#include "engine/engine_context.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace engine {

namespace {

constexpr const char* kChooseSound = "TITLE01.WAV";
constexpr const char* kHighlightSound = "TITLE03.WAV";
constexpr int32_t kSkipWaitState = -10;

WindowServices& Services() { return Ctx().windows; }

// No host counts as not enabled, so the button is drawn disabled and FilterItem refuses it.
bool SaveEnabled() {
  IPanelHost* h = Services().host;
  return h && h->IsSaveEnabled();
}
bool LoadEnabled() {
  IPanelHost* h = Services().host;
  return h && h->IsLoadEnabled();
}
bool AutoOn() {
  IPanelGame* g = Services().game;
  return g && g->IsAutoMode();
}
uint32_t SkipCommand(uint8_t kind) { return kind == 1 ? kCommandReadSkip : kCommandMessageSkip; }

}  // namespace

CMessageButtonsLayer::CMessageButtonsLayer() {
  m_statePartBase = {kNormalBase, kHighlightBase, kPressedBase, kDisabledBase};
}

CMessageButtonsLayer::~CMessageButtonsLayer() = default;

void CMessageButtonsLayer::SetImages(CSurface* buttons, const char* hit_mask_name, CSurface* indicator) {
  m_buttonsImage = buttons;
  m_hitMaskName = hit_mask_name ? hit_mask_name : "";
  m_indicatorImage = indicator;
}

// Shift is tested last and so wins when both keys count as held. Without a game the answer is 0.
uint8_t CMessageButtonsLayer::CurrentSkipKind() {
  IPanelGame* g = Services().game;
  if (!g) return 0;
  uint8_t kind = g->SkipMode();
  if (g->IsCtrlHeldSkip()) kind = 0;
  if (g->IsShiftHeldSkip()) kind = 1;
  return kind;
}

// Kind 0 asks the game directly, other kinds look at bit 1 of the read-skip flags: flags 2 or 3
// mean running, 1 does not.
bool CMessageButtonsLayer::IsSkipRunning(uint8_t kind) {
  IPanelGame* g = Services().game;
  if (!g) return false;
  return kind == 0 ? g->IsSkipping(false) : (g->GetReadSkipFlags() & 2) != 0;
}

CMessageButtonsLayer::Condition CMessageButtonsLayer::ConditionOf(int32_t item) {
  switch (item) {
    case kSave: return SaveEnabled() ? kNormal : kDisabled;
    case kLoad: return LoadEnabled() ? kNormal : kDisabled;
    case kSkip: return IsSkipRunning(CurrentSkipKind()) ? kOn : kNormal;
    case kAuto: return AutoOn() ? kOn : kNormal;
    case kBacklog: return HasLogHistory() ? kNormal : kDisabled;
    default: return kNormal;
  }
}

// Seven records are set aside per state for six buttons, so skip (2) in its pressed state (14) is
// record 16.
void CMessageButtonsLayer::DrawButtonRecord(int32_t base, int32_t item) {
  DrawPart(0, &m_buttonParts[static_cast<size_t>(base + item)]);
}

// A button's four images lie next to each other in the order normal, highlight, pressed, disabled.
// For load, with first part 5, parts 5, 6, 7 and 8 go to records 1, 8, 15 and 22.
void CMessageButtonsLayer::ReadButtonParts(int32_t button, int32_t first_part) {
  const int32_t bases[4] = {kNormalBase, kHighlightBase, kPressedBase, kDisabledBase};
  for (int32_t s = 0; s < 4; ++s)
    GetImagePartWithMode(&m_buttonParts[static_cast<size_t>(bases[s] + button)], 1, first_part + s, 0);
}

void CMessageButtonsLayer::RestoreIndicatorBackground() {
  Blit(0, 3, 0, 0, kIndicatorSize, kIndicatorSize, 0, kIndicatorAt.x, kIndicatorAt.y);
  m_indicatorShown = false;
}

bool CMessageButtonsLayer::Open() {
  m_indicatorFrame = 1;
  m_indicatorNext = 0;
  m_indicatorShown = false;
  // On a reopening the indicator has to leave surface 0 first, or the copy taken at the end of
  // this method would save it as background.
  if (m_open) RestoreIndicatorBackground();
  if (!CPanel::Open()) {
    ReleaseSurfaces();
    return false;
  }
  BindSurface(0, kSlotMessageWindow0);
  // Image and hit mask are needed together; with either lacking, the panel opens without binding
  // buttons.
  if (m_buttonsImage && !m_hitMaskName.empty()) {
    if (!BindExternalSurface(1, m_buttonsImage) || !LoadHitMask(m_hitMaskName)) {
      ReleaseSurfaces();
      return false;
    }
  }
  if (m_indicatorImage && !BindExternalSurface(2, m_indicatorImage)) {
    ReleaseSurfaces();
    return false;
  }
  if (!CreateSlotSurface(3, kIndicatorSize, kIndicatorSize)) {
    ReleaseSurfaces();
    return false;
  }
  ReadButtonParts(kSave, 1);
  ReadButtonParts(kLoad, 5);
  IPanelGame* g = Services().game;
  // Skip owns two sets of four parts, 9 to 12 for kind 1 and 13 to 16 otherwise, which is why
  // automatic reading starts at 17.
  ReadSkipParts(g ? g->SkipMode() : 0);
  ReadButtonParts(kAuto, 17);
  ReadButtonParts(kOptions, 21);
  ReadButtonParts(kBacklog, 25);
  // What lies under the indicator, to put back when it stops.
  Blit(0, 0, kIndicatorAt.x, kIndicatorAt.y, kIndicatorSize, kIndicatorSize, 3, 0, 0);
  return true;
}

void CMessageButtonsLayer::OnStateOpening() {
  for (int32_t b = 0; b < kButtons; ++b) DrawItemNormal(b, 0);
  m_shownSave = SaveEnabled();
  m_shownLoad = LoadEnabled();
  m_shownSkipKind = CurrentSkipKind();
  m_shownSkipRunning = IsSkipRunning(static_cast<uint8_t>(m_shownSkipKind));
  m_shownBacklog = HasLogHistory();
  CPanel::OnStateOpening();
  m_state = kActive;
}

void CMessageButtonsLayer::OnStateActive() {
  const uint8_t kind = CurrentSkipKind();
  const uint8_t save = SaveEnabled(), load = LoadEnabled(), backlog = HasLogHistory();
  const uint8_t running = IsSkipRunning(kind);
  // A button is drawn again when the condition it shows has changed.
  auto follow = [this](uint8_t now, uint8_t& shown, int32_t button) {
    if (now == shown) return;
    DrawItemNormal(button, 0);
    shown = now;
  };
  follow(save, m_shownSave, kSave);
  follow(load, m_shownLoad, kLoad);
  // The new kind's images must be read before the skip button is drawn, as both kinds share the
  // same four records.
  if (kind != m_shownSkipKind) {
    ReadSkipParts(kind);
    DrawItemNormal(kSkip, 0);
    m_shownSkipKind = kind;
  }
  follow(running, m_shownSkipRunning, kSkip);
  follow(backlog, m_shownBacklog, kBacklog);

  IPanelGame* g = Services().game;
  if ((g && g->GetWaitState() == kSkipWaitState) || running) {
    const int32_t frames = GetImagePartCount(2);
    // Part 0 is not used and the step is two: with 8 parts the frames run 1, 3, 5, 7, and 9 goes
    // back to 1.
    if (m_indicatorFrame < 1 || m_indicatorFrame > frames - 1) m_indicatorFrame = 1;
    const uint32_t now = App().GameClock();
    if (m_indicatorNext == 0 || plat::TimeDiff(now, m_indicatorNext) >= 0) {
      DrawImagePart(0, 0, 2, m_indicatorFrame);
      m_indicatorShown = true;
      // The indicator's frames are every second part of its image.
      m_indicatorFrame += 2;
      m_indicatorNext = now + (running ? 50 : 100);
    }
  } else if (m_indicatorShown) {
    RestoreIndicatorBackground();
  }

  // The position is not noted while the right hold lasts, so a move made meanwhile is delivered to
  // OnMouseMove afterwards.
  if (!IsHeld(kHeldRight)) {
    plat::Point p = Ctx().platform->PointerPos();
    if (p.x != m_lastPointerX || p.y != m_lastPointerY) OnMouseMove(0, &p);
    m_lastPointerX = p.x;
    m_lastPointerY = p.y;
  }
  Invalidate();
}

// The test for a turning indicator must match the one in OnStateActive. If it were narrower, the
// indicator would stall until something else woke the panel.
uint32_t CMessageButtonsLayer::IdleDue(uint32_t time) {
  if (m_motionsRunning || m_state != kActive) return CPanel::IdleDue(time);
  IPanelGame* g = Services().game;
  if ((g && g->GetWaitState() == kSkipWaitState) || IsSkipRunning(CurrentSkipKind()))
    return m_indicatorNext == 0 ? kIdleEveryCall : IdleDueAt(time, m_indicatorNext);
  // A shown indicator is put away by the next frame.
  return m_indicatorShown ? kIdleEveryCall : kIdleNothingDue;
}

void CMessageButtonsLayer::OnStateClosing() {
  RestoreIndicatorBackground();
  CPanel::OnStateClosing();
}

// The dirty rectangle is in window coordinates: with the origin at x 20, a left edge of 606 is
// repainted at 626.
bool CMessageButtonsLayer::Invalidate() {
  if (!m_isDirty) return false;
  RepaintOnHost(plat::Rect{m_dirty.left + m_originX, m_dirty.top + m_originY, m_dirty.right + m_originX,
                           m_dirty.bottom + m_originY});
  ResetDirty();
  return true;
}

// Turns a disabled button into kNoItem by the same tests as ConditionOf, so that look and response
// agree.
int32_t CMessageButtonsLayer::FilterItem(int32_t item) {
  if (item == kSave && !SaveEnabled()) return kNoItem;
  if (item == kLoad && !LoadEnabled()) return kNoItem;
  if (item == kBacklog && !HasLogHistory()) return kNoItem;
  return item;
}

void CMessageButtonsLayer::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  const int32_t item = HitTest(point);
  IPanelGame* g = Services().game;
  // A click beside the buttons stops a running skip if the setting asks for it. The mode is read
  // straight from SkipMode here, so a held Ctrl or Shift does not choose the command.
  if (item == kNoItem && Settings().m_clickCancelsSkip && g) {
    const uint8_t mode = g->SkipMode();
    const bool skipping = mode == 1 ? (g->GetReadSkipFlags() & 3) == 3 : g->IsSkipping(false);
    // The main window's skip command toggles it off before the click reaches the text.
    if (skipping)
      if (IPanelHost* h = Services().host) h->SendCommand(SkipCommand(mode));
  }
  CPanel::OnLButtonDown(flags, point);
}

void CMessageButtonsLayer::OnItemClick(int32_t item) {
  // Puts pending button drawing on screen before the command runs, which may open another screen.
  Invalidate();
  if (item < 0 || item >= kButtons) return;
  PlayEffectSound(kChooseSound, true, -1);
  const WindowServices& sv = Services();
  switch (item) {
    case kSave:
      if (sv.screens) sv.screens->OpenSave();
      break;
    case kLoad:
      if (sv.screens) sv.screens->OpenLoad();
      break;
    case kSkip:
      if (sv.host) sv.host->SendCommand(SkipCommand(CurrentSkipKind()));
      break;
    case kAuto:
      if (sv.host) sv.host->SendCommand(kCommandAutoRead);
      break;
    case kOptions:
      if (sv.screens) sv.screens->OpenOptions();
      break;
    case kBacklog:
      if (sv.screens) sv.screens->OpenBacklog();
      break;
    default:
      break;
  }
}

void CMessageButtonsLayer::DrawItemNormal(int32_t item, int32_t) {
  if (item < 0 || item >= kButtons) return;
  switch (ConditionOf(item)) {
    case kNormal: DrawButtonRecord(kNormalBase, item); break;
    case kOn: DrawButtonRecord(kPressedBase, item); break;
    case kDisabled: DrawButtonRecord(kDisabledBase, item); break;
  }
}

// A running skip or automatic reading keeps its pressed image here, so its on state stays visible.
// A disabled button returns before the sound.
void CMessageButtonsLayer::DrawItemHighlight(int32_t item, int32_t flag) {
  if (item < 0 || item >= kButtons) return;
  const Condition c = ConditionOf(item);
  if (c == kDisabled) {
    DrawButtonRecord(kDisabledBase, item);
    return;
  }
  DrawButtonRecord(c == kOn ? kPressedBase : kHighlightBase, item);
  if (flag != 0) PlayEffectSound(kHighlightSound, true, -1);
}

void CMessageButtonsLayer::DrawItemPressed(int32_t item, int32_t) {
  if (item < 0 || item >= kButtons) return;
  DrawButtonRecord(ConditionOf(item) == kDisabled ? kDisabledBase : kPressedBase, item);
}

void CMessageButtonsLayer::RefreshItems() {
  for (int32_t b : {kSave, kLoad, kAuto, kSkip, kOptions, kBacklog}) DrawItemNormal(b, 0);
  Invalidate();
}

void CMessageButtonsLayer::RefreshItemsAndPointer() {
  for (int32_t b : {kSave, kLoad, kAuto, kSkip, kOptions, kBacklog}) DrawItemNormal(b, 0);
  Invalidate();
  RefreshPointer();
  // Shows whatever RefreshPointer has drawn; if nothing is dirty this returns at once.
  Invalidate();
}

}  // namespace engine
