/*
 * Asks a yes/no question, or shows a timed notice, over a saved copy of the canvas. OpenQuestion
 * loads the mode's pictures and stores the caller's routine, and OnOpening builds the picture and
 * puts it on the canvas. A click, a key or the notice's timer ends in OnClick, which records
 * m_answer and marks the screen as finishing. OnFinish then restores the canvas, releases the
 * surfaces and calls the routine last.
 */
#include "branch2/screens/confirm_screen.h"

#include <cstring>

#include "branch2/screens/screen_manager.h"
#include "engine/engine_context.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

enum Item : int32_t { kYes = 0, kNo = 1 };
enum ButtonState : int32_t { kNormal = 0, kHighlighted = 1, kPressed = 2 };
// kWithBox holds the canvas with the question drawn on it, kWithoutBox the canvas as it was.
enum Slot : int32_t { kCanvas = 0, kQuestion = 1, kButtonImage = 2, kWithBox = 5, kWithoutBox = 6, kWork = 9 };

// OpenImages decides by the mode, not by a null pointer, so only the kModeNotice row may leave
// buttons and mask null.
struct ModeRow {
  const char* question;
  const char* buttons;  // null: a notice without buttons
  const char* mask;
};

// Rows 0-4; modes outside them have no pictures and never open.
constexpr ModeRow kModeRows[CConfirmScreen::kModes] = {
    {"end_k.ggp", "kakunin.ggp", "kak_mask.GGD"},
    {"end_k.ggp", "kakunin.ggp", "kak_mask.GGD"},
    {"tit_k.ggp", "kakunin.ggp", "kak_mask.GGD"},
    {"q_save.ggp", nullptr, nullptr},
    {"q_load.ggp", "kakunin.ggp", "kak_mask.GGD"},
};

}  // namespace

CConfirmScreen::CConfirmScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) {}

CConfirmScreen::~CConfirmScreen() { StopTimer(); }

void CConfirmScreen::StopTimer() {
  if (m_timer) m_timer->Kill();
  m_timer.reset();
}

// Clearing the token along with the timer makes OnNoticeExpired ignore an expiry message that is
// already in the queue.
void CConfirmScreen::ReleaseSurfaces() {
  StopTimer();
  m_noticeToken = 0;
  CPanel::ReleaseSurfaces();
}

bool CConfirmScreen::OpenImages() {
  // Checked before the mode is used as an index into kModeRows.
  if (m_mode < 0 || m_mode >= kModes) return false;
  const ModeRow& row = kModeRows[m_mode];
  if (!BindSurface(kCanvas, kSlotCanvas)) return false;
  if (IsNotice()) {
    return ClearHitMask() && LoadSurfaceImage(kQuestion, row.question) && CreateSurface(kWithoutBox, 640, 480) &&
           CreateSurface(kWithBox, 640, 480) && CreateSurface(kWork, 384, 64);
  }
  if (!LoadSurfaceImage(kQuestion, row.question) || !LoadSurfaceImage(kButtonImage, row.buttons) ||
      !CreateSurface(kWithoutBox, 640, 480) || !CreateSurface(kWithBox, 640, 480) || !CreateSurface(kWork, 384, 64) ||
      !LoadHitMask(row.mask))
    return false;
  // Every arrow moves between the two buttons.
  if (!SetNavLinks(kYes, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo) ||
      !SetNavLinks(kNo, kYes, kYes, kYes, kYes, kYes, kYes, kYes, kYes))
    return false;
  SetDefaultFocus(kYes);
  engine::SetButtonStateParts(&m_buttons[kYes], kQuestion, kButtonImage, 1, 2, 3, -1);
  engine::SetButtonStateParts(&m_buttons[kNo], kQuestion, kButtonImage, 4, 5, 6, -1);
  return true;
}

// The routine and its argument are stored only once the images are open, so a failed open does not
// take them over.
bool CConfirmScreen::OpenQuestion(const char* text, engine::ConfirmCallback callback, uintptr_t argument) {
  CPanel::Open();
  m_answer = 0;
  m_text.clear();
  if (!OpenImages()) {
    ReleaseSurfaces();
    return false;
  }
  // A text of 255 bytes or more is dropped whole, not cut. The screen still opens, with m_text
  // empty.
  if (text && std::strlen(text) < kTextLimit) m_text = text;
  if (IsNotice()) {
    // The timer thread only posts; yes is clicked when the main thread takes
    // the message, and only while this notice is still the one open.
    const uintptr_t token = m_noticeToken = ++m_lastToken;
    plat::Platform* platform = engine::Ctx().platform;
    if (platform) {
      // The timer is periodic, so this flag lets only its first tick post. The callback shares
      // ownership of the flag and captures no pointer to the screen.
      auto posted = std::make_shared<std::atomic<bool>>(false);
      plat::MessageQueue* queue = &platform->queue();
      m_timer = platform->clock().StartTimer(kNoticeMs, [queue, posted, token] {
        if (posted->exchange(true)) return;
        plat::Message m{plat::MsgKind::kPrivate};
        m.code = kMsgNoticeExpired;
        m.wparam = token;
        queue->Post(m);
      });
    }
  }
  m_callback = callback;
  m_argument = argument;
  return true;
}

bool CConfirmScreen::BuildPicture() {
  // The buttons have to be composed before their parts are drawn below. A notice has none.
  if (!IsNotice() && (!ComposeButton(kWork, &m_buttons[kYes]) || !ComposeButton(kWork, &m_buttons[kNo])))
    return false;
  if (!CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kWithBox, 0, 0) ||
      !CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kWithoutBox, 0, 0) || !DrawImagePart(kWithBox, 1, kQuestion, 1))
    return false;
  if (IsNotice()) return true;
  // Yes starts highlighted to match the focus that OnOpening sets.
  return DrawPart(kWithBox, &m_buttons[kYes].parts[kHighlighted]) &&
         DrawPart(kWithBox, &m_buttons[kNo].parts[kNormal]);
}

bool CConfirmScreen::OnOpening() {
  if (!BuildPicture() || !CopySurfaceRect(0, kWithBox, 0, 0, 640, 480, kCanvas, 0, 0)) {
    ReleaseSurfaces();
    return false;
  }
  Invalidate();
  m_hoverItem = m_keyItem = kNoItem;
  m_focusItem = kYes;
  m_state = kRunning;
  return true;
}

void CConfirmScreen::OnNoticeExpired(uintptr_t token) {
  // The token tells notices apart: if notice 1 has closed and notice 2 is open, a late message
  // carrying 1 is ignored.
  if (!m_open || !IsNotice() || token == 0 || token != m_noticeToken || m_state != kRunning) return;
  StopTimer();
  OnClick(kYes);
  m_lastClicked = kYes;
}

void CConfirmScreen::OnClick(int32_t item) {
  if (item != kYes && item != kNo) return;
  // Only records the answer; the caller's routine hears of it in OnFinish.
  m_answer = item == kYes ? 1 : 0;
  item == kYes ? PlayClickSound() : PlayCancelSound();
  m_state = kFinishing;
}

void CConfirmScreen::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  if (!IsNotice()) CPanel::OnLButtonDown(flags, point);
}

// The right button answers no: the no button is drawn pressed and then clicked in code, wherever
// the pointer is.
void CConfirmScreen::OnRButtonDown(uint32_t, const plat::Point*) {
  if (IsNotice() || !TakesInput()) return;
  DrawPressed(kNo, 1);
  OnClick(kNo);
  m_lastClicked = kNo;
  Invalidate();
}

void CConfirmScreen::OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (IsNotice()) return;
  // Set before the base handler runs, so that it finds no as the key item.
  m_keyItem = kNo;
  CPanel::OnEscapeKeyDown(key, repeat, flags);
}

void CConfirmScreen::OnEnterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!IsNotice()) CPanel::OnEnterKeyDown(key, repeat, flags);
}

void CConfirmScreen::DrawState(int32_t item, int32_t state, int32_t) {
  // Keeps other item numbers from indexing m_buttons, which has only two entries.
  if (IsNotice() || (item != kYes && item != kNo)) return;
  DrawPart(kCanvas, &m_buttons[static_cast<size_t>(item)].parts[static_cast<size_t>(state)]);
}

void CConfirmScreen::DrawNormal(int32_t item, int32_t sound) { DrawState(item, kNormal, sound); }
void CConfirmScreen::DrawPressed(int32_t item, int32_t sound) { DrawState(item, kPressed, sound); }
void CConfirmScreen::DrawHighlighted(int32_t item, int32_t sound) {
  DrawState(item, kHighlighted, sound);
  if (sound && !IsNotice() && (item == kYes || item == kNo)) PlayHoverSound();
}

void CConfirmScreen::OnFinish() {
  const bool yes = m_answer == 1;
  CScreenManager* manager = ScreenManager();
  if (yes && m_mode == kModeQuit) {
    // "SE001" is heard before the program goes.
    engine::IScreenManagerHost* host = manager ? manager->Host() : nullptr;
    plat::Platform* platform = engine::Ctx().platform;
    // This blocks the calling thread for 300 ms, and only after a yes to quitting with sound
    // channels present.
    if (host && host->SoundChannels() && platform) platform->clock().Sleep(kQuitPauseMs);
  }
  if (yes && m_mode == kModeQuickLoad && manager && manager->Window()) manager->Window()->ClearQuickPermissions();
  // Must come before ReleaseSurfaces, which lets go of the saved picture.
  CopySurfaceRect(0, kWithoutBox, 0, 0, 640, 480, kCanvas, 0, 0);
  Invalidate();
  ReleaseGame(*this);
  ReleaseSurfaces();
  // A yes releases the title screen in every mode, the notice included.
  if (yes && manager) manager->ReleaseScreen(CScreenManager::kTitle);
  // Once: the routine may open this screen again.
  const engine::ConfirmCallback callback = m_callback;
  const uintptr_t argument = m_argument;
  m_callback = nullptr;
  // Called for both answers, with 1 for yes and 0 for no. It comes last because the routine may
  // change this screen's state.
  if (callback) callback(m_answer, argument);
}

}  // namespace branch2
