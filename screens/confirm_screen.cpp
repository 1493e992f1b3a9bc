/*
 * Asks a yes-or-no question in a small text box or over a full picture and hands the answer to a
 * callback. OpenWithText loads the art for m_variant, and OnStateOpening saves the screen under
 * the question before drawing on it. An answer goes through OnItemClick, which records it and
 * switches to the closing state; OnStateClosing then puts the screen, cursor and input back and
 * calls the callback last. The button images in m_itemParts are set up at opening, and DrawItem
 * picks one by state and button.
 */
#include "screens/confirm_screen.h"

#include <cstring>

#include "engine/engine_context.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace engine {

namespace {

constexpr const char* kYesSound = "TITLE01.WAV";
constexpr const char* kNoSound = "TITLE02.WAV";
constexpr const char* kHighlightSound = "TITLE03.WAV";

// Slots: 0 the screen, 1 the art, 2 the button images, 3 the screen under
// the message box, 4 the whole screen at opening (the pictures).
constexpr int32_t kScreen = 0;
constexpr int32_t kArt = 1;
constexpr int32_t kButtons = 2;
constexpr int32_t kUnderBox = 3;
constexpr int32_t kUnderPicture = 4;

// The message box: its place in the art and on the screen, and its buttons.
constexpr plat::Point kBoxInArt{0, 64};
constexpr int32_t kBoxWidth = 336;
constexpr int32_t kBoxHeight = 226;
constexpr plat::Point kBoxAt{154, 122};
struct BoxButton {
  plat::Point background;  // in the art
  int32_t width;
  int32_t row;             // y of its strip, in the art and in slot 2
  plat::Point on_screen;
};
// Each on_screen place is kBoxAt plus the button's offset within the box: x 154 + 108 = 262, y 122
// + 208 - 64 = 266. If the box moves, these have to move with it, or the buttons no longer match
// the art around them.
constexpr BoxButton kBoxButtons[2] = {
    {{108, 208}, 48, 0, {262, 266}},
    {{184, 208}, 44, 32, {338, 266}},
};
constexpr int32_t kBoxButtonHeight = 32;
constexpr int32_t kTextY = 220;
constexpr int32_t kTextHeight = 18;
constexpr int32_t kTextByteWidth = 9;

// The pictures' buttons: yes, and no for items 1 and 2.
constexpr plat::Rect kPictureButtons[2] = {{192, 254, 320, 286}, {328, 254, 456, 286}};

// Items 1 and 2 share the no button, so a cancel is drawn there too.
int32_t ButtonOf(int32_t item) { return item == CConfirmScreen::kYes ? 0 : 1; }

}  // namespace

bool CConfirmScreen::OpenWithText(const char* text, ConfirmCallback callback, uintptr_t argument) {
  const bool ok = Open();
  switch (m_variant) {
    case kMessageBox: SetupMessageBox(); break;
    case kQuit: SetupQuestionPicture("end_k.gg3"); break;
    case kBackToTitle: SetupQuestionPicture("tit_k.gg3"); break;
    default: break;
  }
  // A failed opening stores neither the text nor the callback, so the caller has just the false
  // result to go by.
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  std::memset(m_text, 0, sizeof m_text);
  if (text) {
    // The count includes the terminator, so 254 bytes of text are the most that fit. A longer text
    // is dropped whole rather than cut, and the box then shows none.
    const size_t n = std::strlen(text) + 1;
    if (n >= 1 && n <= sizeof m_text) std::memcpy(m_text, text, n);
  }
  m_callback = callback;
  m_callbackArg = argument;
  return true;
}

void CConfirmScreen::SetupMessageBox() {
  BindSurface(kScreen, kSlotBackBuffer);
  LoadSurfaceImage(kArt, "MBox.GG3");
  // Three states of the wider button, 3 * 48 = 144, by two rows of 32.
  CreateSlotSurface(kButtons, 144, 64);
  CreateSlotSurface(kUnderBox, kBoxWidth, kBoxHeight);
  LoadHitMask("MBoxGl.GGD");
}

void CConfirmScreen::SetupQuestionPicture(std::string_view picture) {
  BindSurface(kScreen, kSlotBackBuffer);
  LoadSurfaceImage(kArt, picture);
  LoadSurfaceImage(kButtons, "kakunin.gg3");
  CreateSlotSurface(kUnderPicture, 640, 480);
  LoadHitMask("kak_mask.GGD");
}

void CConfirmScreen::OnStateOpening() {
  switch (m_variant) {
    case kMessageBox: DrawMessageBox(); break;
    case kQuit:
    case kBackToTitle: DrawQuestionPicture(); break;
    default: break;
  }
  CPanel::OnStateOpening();
  // Matches the yes button, which both drawing methods show highlighted.
  m_focusItem = kYes;
  m_state = kActive;
}

void CConfirmScreen::DrawMessageBox() {
  // Saved before anything is drawn, because CloseMessageBox copies this area back.
  Blit(0, kScreen, kBoxAt.x, kBoxAt.y, kBoxWidth, kBoxHeight, kUnderBox, 0, 0);
  // Each button's three state images side by side in its row of slot 2: the
  // screen under the button, its background from the art, its state overlay.
  for (int32_t b = 0; b < 2; ++b) {
    const BoxButton& k = kBoxButtons[b];
    const int32_t w = k.width, h = kBoxButtonHeight;
    // Reads the bare screen, so it has to come before the box is drawn over it below.
    Blit(0, kScreen, k.on_screen.x, k.on_screen.y, w, h, kButtons, 0, k.row);
    Blit(1, kArt, k.background.x, k.background.y, w, h, kButtons, 0, k.row);
    // The shared base goes into the other two columns before any overlay is added; otherwise the
    // normal state's overlay would lie under the other states too.
    Blit(0, kButtons, 0, k.row, w, h, kButtons, w, k.row);
    Blit(0, kButtons, 0, k.row, w, h, kButtons, 2 * w, k.row);
    for (int32_t s = 0; s < 3; ++s) {
      Blit(1, kArt, s * w, k.row, w, h, kButtons, s * w, k.row);
      // For the no button, 44 wide, the highlighted image lies at x 44, y 32 of slot 2 and becomes
      // m_itemParts[3 * 1 + 1], entry 4.
      SetPartRecord(&m_itemParts[static_cast<size_t>(3 * s + b)], 0, kButtons, s * w, k.row, w, h, k.on_screen.x,
                    k.on_screen.y);
    }
  }
  Blit(1, kArt, kBoxInArt.x, kBoxInArt.y, kBoxWidth, kBoxHeight, kScreen, kBoxAt.x, kBoxAt.y);
  DrawItem(kYes, 1);
  DrawItem(kNo, 0);
  if (m_text[0]) {
    const int32_t length = static_cast<int32_t>(std::strlen(m_text));
    // Centred by byte count at 9 pixels a byte: 20 bytes take 180, so x is 154 + (336 - 180) / 2 =
    // 232.
    DrawTextPlain(kScreen, kBoxAt.x + (kBoxWidth - kTextByteWidth * length) / 2, kTextY, m_text, true,
                  kTextHeight);
  }
  SetDefaultCursor(3);
  SetGameInputActive(false);
  m_inTransition = 0;
  Invalidate();
}

void CConfirmScreen::DrawQuestionPicture() {
  Blit(0, kScreen, 0, 0, 640, 480, kUnderPicture, 0, 0);
  for (int32_t s = 0; s < 3; ++s) {
    // Parts 1 to 3 are yes and 4 to 6 are no, each in the order normal, highlighted, pressed.
    GetImagePartWithMode(&m_itemParts[static_cast<size_t>(3 * s)], kButtons, 1 + s, 1);
    GetImagePartWithMode(&m_itemParts[static_cast<size_t>(3 * s + 1)], kButtons, 4 + s, 1);
  }
  DrawImagePart(kScreen, 1, kArt, 1);
  DrawItem(kYes, 1);
  DrawItem(kNo, 0);
  SetDefaultCursor(3);
  SetGameInputActive(false);
  m_inTransition = 0;
  Invalidate();
}

void CConfirmScreen::DrawItem(int32_t item, int32_t state) {
  if (item < kYes || item > kNoByCancel) return;
  const int32_t button = ButtonOf(item);
  const CPanelPart* image = &m_itemParts[static_cast<size_t>(3 * state + button)];
  if (m_variant == kQuit || m_variant == kBackToTitle) {
    const plat::Rect& r = kPictureButtons[button];
    // The saved screen and the picture's art are laid down again first, to erase the button's
    // former state. The message box's images already contain both layers and need a single draw.
    Blit(0, kUnderPicture, r.left, r.top, r.Width(), r.Height(), kScreen, r.left, r.top);
    Blit(1, kArt, r.left, r.top, r.Width(), r.Height(), kScreen, r.left, r.top);
    DrawPart(kScreen, image);
  } else if (m_variant == kMessageBox) {
    DrawPart(kScreen, image);
  }
}

void CConfirmScreen::DrawItemNormal(int32_t item, int32_t) { DrawItem(item, 0); }

void CConfirmScreen::DrawItemHighlight(int32_t item, int32_t flag) {
  DrawItem(item, 1);
  if (flag) PlayEffectSound(kHighlightSound, true, -1);
}

void CConfirmScreen::DrawItemPressed(int32_t item, int32_t) { DrawItem(item, 2); }

// Two buttons: any arrow moves to the other one; from nowhere, right and
// down go to yes, left and up to no.
void CConfirmScreen::MoveFocus(uint32_t key) {
  const bool next = key == plat::kVkRight || key == plat::kVkDown;
  const bool previous = key == plat::kVkLeft || key == plat::kVkUp;
  if (!next && !previous) return;
  // A hovered item hands over to the keyboard: with the pointer on no, the right arrow moves from
  // no to yes. Clearing m_hoverItem leaves a single highlight.
  if (m_hoverItem != kNoItem) {
    DrawItemNormal(m_hoverItem, 0);
    m_focusItem = m_hoverItem;
    m_hoverItem = kNoItem;
  }
  if (m_focusItem != kNoItem) DrawItemNormal(m_focusItem, 0);
  // Wraps at both ends: from no, 1 + 1 reaches 2 and gives yes; from yes, 0 - 1 is negative and
  // gives no.
  if (next)
    m_focusItem = m_focusItem == kNoItem || m_focusItem + 1 >= 2 ? kYes : m_focusItem + 1;
  else
    m_focusItem = m_focusItem == kNoItem || m_focusItem - 1 < 0 ? kNo : m_focusItem - 1;
  DrawItemHighlight(m_focusItem, 1);
  Invalidate();
}

// Answers no on the press itself, without waiting for the button's release.
void CConfirmScreen::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  CPanel::OnRButtonDown(flags, point);
  DrawItemPressed(kNoByCancel, 1);
  OnItemClick(kNoByCancel);
  m_lastClicked = kNoByCancel;
}

void CConfirmScreen::OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  m_keyItem = kNoByCancel;
  CPanel::OnEscKeyDown(key, repeat, flags);
}

// Only records the answer; the callback waits for OnStateClosing. Any other item leaves the
// question open.
void CConfirmScreen::OnItemClick(int32_t item) {
  if (item == kYes) {
    m_answer = 1;
    PlayEffectSound(kYesSound, true, -1);
    m_state = kClosing;
  } else if (item == kNo || item == kNoByCancel) {
    m_answer = 0;
    PlayEffectSound(kNoSound, true, -1);
    m_state = kClosing;
  }
}

void CConfirmScreen::OnStateClosing() {
  switch (m_variant) {
    case kMessageBox: CloseMessageBox(); break;
    case kQuit: ClosePicture(true); break;
    case kBackToTitle: ClosePicture(false); break;
    default: break;
  }
  CPanel::OnStateClosing();
  // Called last, with the screen, cursor and input already put back, so that this closing does not
  // undo what the callback changes.
  if (m_callback) m_callback(m_answer, m_callbackArg);
}

// Undoes the cursor and input changes that both drawing methods make at opening.
void CConfirmScreen::RestoreCursorAndInput() {
  SetDefaultCursor(m_savedCursor);
  SetGameInputActive(m_savedInputActive != 0);
}

void CConfirmScreen::CloseMessageBox() {
  Blit(0, kUnderBox, 0, 0, kBoxWidth, kBoxHeight, kScreen, kBoxAt.x, kBoxAt.y);
  Invalidate();
  m_inTransition = 1;
  RestoreCursorAndInput();
}

// A yes to the quit lets its sound be heard before the program ends.
void CConfirmScreen::ClosePicture(bool wait_for_yes) {
  // The wait comes before the picture is taken away, so the question stays up for those 300 ms.
  // Without a sound object there is nothing to hear and no wait.
  if (wait_for_yes && m_answer == 1 && Ctx().windows.sound) Ctx().platform->clock().Sleep(300);
  Blit(0, kUnderPicture, 0, 0, 640, 480, kScreen, 0, 0);
  Invalidate();
  m_inTransition = 1;
  RestoreCursorAndInput();
}

}  // namespace engine
