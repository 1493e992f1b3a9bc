/*
 * Shows the title picture with five buttons and reports the player's choice to the script.
 * OpenWith prepares what needs no pictures and keeps the variable number; OnOpening fades the
 * picture in, loads the button images and starts running at once. Items 0 and 2 finish the screen
 * with a choice, while the others put it into kAnimating, where OnAnimating decides on its next
 * frame whether to finish or to take input again. OnFinish writes m_choice into the script
 * variable.
 */
#include "branch2/screens/title_screen.h"

#include "branch2/screens/confirm_screen.h"
#include "branch2/screens/screen_manager.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

enum Slot : int32_t { kCanvas = 0, kPicture = 1, kParts1 = 2, kParts2 = 3, kLayer0 = 7, kCopy = 8, kWork = 9 };
enum ButtonState : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2 };

constexpr char kFirstPicture[] = "tit_b01.GGP";
constexpr char kPictureName[] = "tit_b.ggp";
constexpr char kLoadQuestion[] = "ロードしますか？";

// Per item: the image slot and the normal, highlighted and pressed parts.
constexpr int32_t kButtons[CTitleScreen::kItems][4] = {
    {kParts1, 1, 4, 7}, {kParts2, 1, 3, 5}, {kParts2, 2, 4, 6}, {kParts1, 2, 5, 8}, {kParts1, 3, 6, 9},
};
// Per item: Up, Down, Left, Right (the second set the same).
constexpr uint8_t kNav[CTitleScreen::kItems][4] = {{1, 4, 1, 4}, {2, 0, 2, 0}, {3, 1, 3, 1}, {4, 2, 4, 2}, {0, 3, 0, 3}};

}  // namespace

CTitleScreen::CTitleScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) { m_mode = kFirstShowing; }

bool CTitleScreen::OpenWith(int32_t variable) {
  CPanel::Open();
  if (!BindSurface(kCanvas, kSlotCanvas) || !LoadHitMask("tit_s.GGD") || !SetNavTable(*this, kNav, kItems)) {
    ReleaseSurfaces();
    return false;
  }
  SetDefaultFocus(0);
  for (int32_t i = 0; i < kItems; ++i) {
    const int32_t* b = kButtons[i];
    // The row gives the image slot and three parts; -1 fills the disabled place, as no title item
    // is ever drawn disabled.
    engine::SetButtonStateParts(&m_buttons[static_cast<size_t>(i)], kPicture, b[0], b[1], b[2], b[3], -1);
  }
  m_variable = variable;
  return true;
}

void CTitleScreen::FadeIn() {
  // With an effect speed of 40, keep is 60 and the two first-showing fades get 800 * 60 / 100 + 1
  // = 481 and 421. The added 1 keeps the duration above zero at speed 100.
  const uint32_t keep = static_cast<uint32_t>(100 - EffectSpeed());
  if (m_mode == kFirstShowing) {
    // Scaled here and once more by FadeBlit.
    if (LoadSurfaceImage(kPicture, kFirstPicture) && LoadSurfaceImage(kParts1, kPictureName)) {
      FadeBlit(kPicture, 0, 0, 640, 480, 0, 0, 800 * keep / 100 + 1, 0);
      FadeBlit(kParts1, 0, 0, 640, 480, 0, 0, 700 * keep / 100 + 1, 0);
    }
  } else if (LoadSurfaceImage(kPicture, kPictureName)) {
    FadeBlit(kPicture, 0, 0, 640, 480, 0, 0, 700, 0);
  }
}

bool CTitleScreen::BuildButtons() {
  if (!LoadSurfaceImage(kPicture, kPictureName) || !LoadSurfaceImage(kParts1, "tit_p01.GGP") ||
      !LoadSurfaceImage(kParts2, "tit_p02.GGP") || !LoadSurfaceImage(kCopy, kPictureName) ||
      !BindSurface(kLayer0, kSlotLayer0) || !CreateSurface(kWork, 950, 800))
    return false;
  for (CPanelButtonRecord& b : m_buttons)
    if (!ComposeButton(kWork, &b)) return false;
  return true;
}

bool CTitleScreen::OnOpening() {
  FadeIn();
  // Must follow FadeIn, which borrows kPicture and on the first showing kParts1 for its own
  // pictures; both slots are loaded anew here for the buttons.
  if (!BuildButtons()) {
    ReleaseSurfaces();
    return false;
  }
  HoldGame(*this);
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_state = kRunning;
  return true;
}

void CTitleScreen::OnClick(int32_t item) {
  if (item < 0 || item >= kItems) return;
  PlayClickSound();
  CScreenManager* manager = ScreenManager();
  switch (item) {
    case 0:
    case 2:
      m_choice = item;
      m_state = kFinishing;
      break;
    case 1:
      if (manager) manager->OpenLoad();
      // kAnimating marks the title as waiting beneath the opened screen; DrawState paints nothing
      // in this state.
      m_state = kAnimating;
      break;
    case 3:
      if (manager) manager->OpenOptions();
      m_state = kAnimating;
      break;
    default:
      // The main window decides (it asks first).
      if (plat::Platform* p = engine::Ctx().platform) p->queue().Post(plat::Message{plat::MsgKind::kClose});
      m_state = kAnimating;
      break;
  }
}

void CTitleScreen::OnAnimating() {
  CScreenManager* manager = ScreenManager();
  // A loaded slot or a request for the title from the options screen ends this one without a
  // click, and m_choice stays as it was.
  if (manager && (manager->IsLoadDone() || manager->IsTitleRequested())) {
    m_state = kFinishing;
    return;
  }
  // Set before the drawing below, because DrawState ignores calls in any other state.
  m_state = kRunning;
  const plat::Point at = manager ? manager->m_cursor : m_lastPointer;
  const int32_t item = HitTest(&at);
  DrawHighlighted(item, 0);
  // The button clicked last may still look pressed, so it goes back to normal unless the cursor is
  // on it.
  if (m_lastClicked != item) DrawNormal(m_lastClicked, 0);
  m_hoverItem = item;
  m_keyItem = kNoItem;
  Invalidate();
}

void CTitleScreen::OnF4KeyUp(uint32_t, uint32_t, uint32_t) {
  CScreenManager* manager = ScreenManager();
  IScreenWindow* window = manager ? manager->Window() : nullptr;
  if (!window || !window->HasQuickSave() || manager->IsOpen(CScreenManager::kConfirm)) return;
  PlayClickSound();
  if (window->QuickWithoutConfirm()) {
    window->LoadNewestQuickSave();
    m_state = kFinishing;
    window->ClearQuickPermissions();
    return;
  }
  // The mode is set before the question opens. The title's own state stays unchanged while the
  // question is shown.
  manager->SetScreenMode(CScreenManager::kConfirm, CConfirmScreen::kModeQuickLoad);
  uintptr_t argument = 0;
  // Called in a statement of its own because it also fills `argument`; inside the OpenConfirm
  // call, the argument could be read before it was filled.
  const engine::ConfirmCallback answer = window->QuickLoadAnswer(&argument);
  manager->OpenConfirm(engine::Sjis(kLoadQuestion).c_str(), answer, argument);
}

void CTitleScreen::DrawState(int32_t item, int32_t state) {
  if (m_state != kRunning || item < 0 || item >= kItems) return;
  const CPanelPart& part = m_buttons[static_cast<size_t>(item)].parts[static_cast<size_t>(state)];
  DrawPart(kCanvas, &part);
  DrawPart(kCopy, &part);
}

void CTitleScreen::DrawNormal(int32_t item, int32_t) { DrawState(item, kNormal); }
void CTitleScreen::DrawPressed(int32_t item, int32_t) { DrawState(item, kPressed); }
void CTitleScreen::DrawHighlighted(int32_t item, int32_t sound) {
  DrawState(item, kHighlighted);
  // DrawState does not tell whether it drew, so its conditions are repeated to keep the sound from
  // playing for nothing.
  if (sound && m_state == kRunning && item >= 0 && item < kItems) PlayScreenSound(1, "SE003", true, -1);
}

void CTitleScreen::OnFinish() {
  m_allowUpdate = m_allowUpdate2 = 1;
  // The copy needs the canvas and layer 0 still bound, so it comes before ReleaseSurfaces.
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kLayer0, 0, 0);
  CScreenManager* manager = ScreenManager();
  if (engine::IScreenManagerHost* host = manager ? manager->Host() : nullptr) host->SetScriptVariable(m_variable, m_choice);
  ReleaseSurfaces();
}

}  // namespace branch2
