/*
 * Runs a five-item menu drawn over the captured screen. Open binds the surfaces and describes the
 * buttons; OnOpening then composes them, starts the slide in and takes hold of the game. m_slide
 * tells OnAnimating what the end of the movement means: after a slide in the menu starts to take
 * choices, after a slide out it finishes. OnClick either starts the slide out or opens another
 * screen on the manager's stack and leaves this one to finish. OnFinish gives the game back and
 * drops the surfaces.
 */
#include "branch2/screens/system_menu_screen.h"

#include "branch2/screens/screen_manager.h"
#include "engine/engine_context.h"

namespace branch2 {

namespace {

enum Slot : int32_t { kCanvas = 0, kImages = 2, kCapture = 7, kWork = 9 };
// These values index a button's parts, so they must keep the order in which Open hands the part
// numbers to SetButtonStateParts.
enum ButtonState : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2, kDisabled = 3 };
enum Item : int32_t { kSaveItem = 0, kLoadItem = 1, kOptionsItem = 2, kBacklogItem = 3 };

constexpr uint32_t kDelays[4] = {66, 33, 66, 99};
// Per item: Up, Down, Left, Right (the second set the same).
constexpr uint8_t kNav[CSystemMenuScreen::kItems][4] = {{4, 1, 4, 1}, {0, 2, 0, 2}, {1, 3, 1, 3}, {2, 4, 2, 4}, {3, 0, 3, 0}};

}  // namespace

CSystemMenuScreen::CSystemMenuScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) {
  SetStringSlot(0, "MENU.ggp");
  SetStringSlot(1, "menu_s.GGD");
}

bool CSystemMenuScreen::Open() {
  CPanel::Open();
  if (!BindSurface(kCanvas, kSlotCanvas) || !LoadSurfaceImage(kImages, StringSlot(0)) ||
      !BindSurface(kCapture, kSlotCapture) || !CreateSurface(kWork, 512, 480) || !LoadHitMask(StringSlot(1)) ||
      !SetNavTable(*this, kNav, kItems)) {
    ReleaseSurfaces();
    return false;
  }
  SetDefaultFocus(0);
  // Each item owns four consecutive image parts in ButtonState order: item 2 has 9 normal, 10
  // highlighted, 11 pressed and 12 disabled.
  for (int32_t i = 0; i < kItems; ++i)
    engine::SetButtonStateParts(&m_buttons[static_cast<size_t>(i)], kCanvas, kImages, 4 * i + 1, 4 * i + 2, 4 * i + 3,
                                4 * i + 4);
  m_slide = kNotSlid;
  return true;
}

// Asked afresh at each draw, slide and choice, so a permission that changes while the menu is open
// counts from the next of these. Without a host, save and load are disabled.
bool CSystemMenuScreen::IsEnabled(int32_t item) const {
  engine::IPanelHost* host = engine::Ctx().windows.host;
  switch (item) {
    case kSaveItem: return host && host->IsSaveEnabled();
    case kLoadItem: return host && host->IsLoadEnabled();
    case kBacklogItem: return Surfaces() && Surfaces()->HasLogHistory();
    default: return item >= 0 && item < kItems;
  }
}

int32_t CSystemMenuScreen::FilterItem(int32_t item) {
  // Refusing everything here also keeps a second close from starting the slide out again.
  if (m_slide == kSlidingOut) return kNoItem;
  if ((item == kSaveItem || item == kLoadItem || item == kBacklogItem) && !IsEnabled(item)) return kNoItem;
  return item;
}

bool CSystemMenuScreen::Slide(bool out) {
  for (int32_t i = 0; i < 4; ++i) {
    CPanelPart part;
    // A disabled entry slides with its disabled picture: the backlog (i = 3) without log history
    // moves part 16 instead of 13.
    const int32_t n = IsEnabled(i) ? 4 * i + 1 : 4 * i + 4;
    if (!GetImagePart(&part, kImages, n)) return false;
    const int32_t from_x = out ? part.dest_x : 640, to_x = out ? 640 : part.dest_x;
    StartSpriteMove(kImages, part.src_x, part.src_y, part.width, part.height, from_x, part.dest_y, to_x, part.dest_y,
                    kSlideMs, kDelays[i]);
  }
  return true;
}

bool CSystemMenuScreen::OnOpening() {
  engine::SetPartRecord(&m_restore, 0, kCapture, 0, 0, 640, 480, 0, 0);
  bool ok = true;
  for (CPanelButtonRecord& b : m_buttons) ok = ok && ComposeButton(kWork, &b);
  if (!ok || !DrawPart(kCanvas, &m_buttons[kClose].parts[kNormal]) || !Slide(false)) {
    ReleaseSurfaces();
    return false;
  }
  m_slide = kSlidIn;
  // The game is held only after the steps that can fail, so the error return above leaves its
  // cursor and flags alone.
  HoldGame(*this);
  Invalidate();
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_state = kAnimating;
  return true;
}

void CSystemMenuScreen::OnAnimating() {
  if (m_spritesMoving) return;
  if (m_slide == kSlidIn) {
    m_state = kRunning;
    CScreenManager* manager = ScreenManager();
    // Mouse moves were ignored during the slide, so the item under the cursor is looked up once
    // now, and highlighted without a sound.
    const plat::Point at = manager ? manager->m_cursor : m_lastPointer;
    m_hoverItem = HitTest(&at);
    DrawHighlighted(m_hoverItem, 0);
  } else {
    m_state = kFinishing;
  }
  Invalidate();
}

void CSystemMenuScreen::OnClick(int32_t item) {
  if (item < 0 || item >= kItems || FilterItem(item) == kNoItem) return;
  PlayClickSound();
  // The capture drawn over the whole canvas wipes the buttons before the next screen opens or the
  // entries slide out.
  DrawPart(kCanvas, &m_restore);
  CScreenManager* manager = ScreenManager();
  switch (item) {
    case kSaveItem:
      if (manager) manager->OpenSave();
      break;
    case kLoadItem:
      if (manager) manager->OpenLoad();
      break;
    case kOptionsItem:
      if (manager) manager->OpenOptions();
      break;
    case kBacklogItem:
      if (manager) manager->OpenBacklog();
      break;
    default:
      Slide(true);
      m_slide = kSlidingOut;
      m_state = kAnimating;
      return;
  }
  // Finishes once the opened screen has closed and this one is on top again.
  m_state = kFinishing;
}

void CSystemMenuScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (m_spritesMoving) FinishSprites();
  CPanel::OnLButtonDown(flags, point);
}

void CSystemMenuScreen::OnRButtonDown(uint32_t, const plat::Point*) {
  // A right click during a slide only ends the movement; it takes another one to close the menu.
  if (m_spritesMoving) {
    FinishSprites();
    DropHoverAndFocus();
    Invalidate();
    return;
  }
  if (!m_open || (m_state != kRunning && m_state != kAnimating) || m_slide == kSlidingOut) return;
  if (IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  OnClick(kClose);
}

void CSystemMenuScreen::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (!m_spritesMoving) CPanel::OnMouseMove(flags, point);
}

void CSystemMenuScreen::OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (m_spritesMoving) {
    FinishSprites();
  } else if (m_slide != kSlidingOut) {
    m_keyItem = kClose;
  }
  CPanel::OnEscapeKeyDown(key, repeat, flags);
}

void CSystemMenuScreen::DrawState(int32_t item, int32_t state, int32_t sound) {
  if (m_slide == kSlidingOut || item < 0 || item >= kItems) return;
  // Replacing the state before the sound test also keeps a disabled item silent when the pointer
  // reaches it.
  if (!IsEnabled(item)) state = kDisabled;
  DrawPart(kCanvas, &m_buttons[static_cast<size_t>(item)].parts[static_cast<size_t>(state)]);
  if (sound && state == kHighlighted) PlayHoverSound();
}

void CSystemMenuScreen::DrawNormal(int32_t item, int32_t sound) { DrawState(item, kNormal, sound); }
void CSystemMenuScreen::DrawHighlighted(int32_t item, int32_t sound) { DrawState(item, kHighlighted, sound); }
void CSystemMenuScreen::DrawPressed(int32_t item, int32_t sound) { DrawState(item, kPressed, sound); }

void CSystemMenuScreen::OnFinish() {
  ReleaseGame(*this);
  ReleaseSurfaces();
}

}  // namespace branch2
