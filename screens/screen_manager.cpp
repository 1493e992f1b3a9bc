/*
 * Keeps the engine's screens and a stack of the open ones, and passes frames and input to the
 * screen on top. OpenScreen captures the game picture for the first screen and pushes; OnFrame
 * steps the top screen and pops it once it reports that it has ended. When the stack empties, the
 * script's input state is cleared and the game window repainted. Joystick input is turned into key
 * messages on the platform queue, so it takes the same way as the keyboard. Init must run before
 * screens are opened, because it makes them.
 */
#include "screens/screen_manager.h"

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screens/confirm_screen.h"

namespace engine {

namespace {

// The first of six consecutive channels, 35 to 40, one for each entry of the marks array.
constexpr int32_t kFirstSystemChannel = 35;
constexpr uint32_t kJoystickFirstRepeat = 500;
constexpr uint32_t kJoystickRepeat = 30;
// The keys of joystick bits 0..6: up, down, left, right, then buttons 0..2.
constexpr uint32_t kJoystickKeys[7] = {plat::kVkUp,     plat::kVkDown,   plat::kVkLeft, plat::kVkRight,
                                       plat::kVkReturn, plat::kVkEscape, plat::kVkSpace};
// Bit 4 is joystick button 0, which kJoystickKeys maps to Return.
constexpr int32_t kEnterBit = 4;

std::unique_ptr<CPanel> MakeEngineScreen(int32_t n) {
  // The options, save, load and backlog screens come with their own classes.
  if (n == CScreenManager::kConfirm) return std::make_unique<CConfirmScreen>();
  // A null entry is allowed: Screen() passes it on and its users check for it.
  return nullptr;
}

}  // namespace

CScreenManager::CScreenManager(EngineContext& ctx, ScreenMaker maker)
    : ctx_(ctx), m_maker(maker ? std::move(maker) : ScreenMaker(MakeEngineScreen)) {
  // -1 marks a free stack place, as screen numbers start at 0.
  m_stack.fill(-1);
  ctx_.windows.screens = &m_panelSide;
}

CScreenManager::~CScreenManager() {
  for (auto& s : m_screens) s.reset();
  m_backBuffer.reset();
  m_thumbnails.reset();
  // Cleared only if it still points to this manager, so a registration made by another one since
  // then survives.
  if (ctx_.windows.screens == &m_panelSide) ctx_.windows.screens = nullptr;
}

bool CScreenManager::Init() {
  for (int32_t n : {kOptions, kSave, kLoad, kConfirm, kBacklog}) m_screens[static_cast<size_t>(n)] = m_maker(n);
  auto strip = std::make_unique<CSurface>();
  // One surface holds the thumbnails of all slots, one below the other. It is filled with black
  // first, so without a host the strip has defined contents.
  if (!strip->Create(kThumbnailWidth, kThumbnailHeight * kThumbnailSlots, 0)) return false;
  strip->Fill(0, 0, 0);
  m_thumbnails = std::move(strip);
  if (m_host) m_host->ReadSlotThumbnails(*m_thumbnails);
  m_joystickPresent = JoystickAvailable() ? 1 : 0;
  return true;
}

CPanel* CScreenManager::Screen(int32_t n) const {
  return n >= 0 && n < kScreens ? m_screens[static_cast<size_t>(n)].get() : nullptr;
}

CPanel* CScreenManager::GetTopScreen() {
  // m_depth is the index of the top entry, not a count; it is -1 while nothing is open.
  if (m_depth < 0 || m_depth >= kScreens) return nullptr;
  return Screen(m_stack[static_cast<size_t>(m_depth)]);
}

bool CScreenManager::IsOpen(int32_t n) {
  CPanel* s = Screen(n);
  return s && s->m_open;
}

bool CScreenManager::IsAnyOpen() {
  for (int32_t n = 0; n < kScreens; ++n)
    if (IsOpen(n)) return true;
  return false;
}

// An open screen forbids hiding only while it is not in transition; one that is opening or closing
// does not count.
bool CScreenManager::AllowsHideWindows() {
  for (const auto& s : m_screens)
    if (s && s->m_open && !s->m_inTransition) return false;
  return true;
}

void CScreenManager::SetScreenVariant(int32_t n, int32_t value) {
  if (CPanel* s = Screen(n)) s->m_variant = value;
}

void CScreenManager::SetScreenString(int32_t n, int32_t i, const std::string& text) {
  if (CPanel* s = Screen(n)) s->SetStringSlot(i, text.c_str());
}

// Stops at the first screen that refuses; those before it stay committed.
void CScreenManager::CommitAll() {
  for (const auto& s : m_screens)
    if (s && !s->Commit()) return;
}

// ---------------------------------------------------------------------------
// Opening and stepping.

bool CScreenManager::OpenScreen(int32_t n, const char* text, ConfirmCallback callback, uintptr_t argument) {
  // The stack holds eight screens; one more is refused as a stack overflow.
  if (m_depth >= kScreens - 1) {
    if (m_host) m_host->ScreenStackOverflow();
    return false;
  }
  // The picture is taken only for the first screen, so screens stacked on it keep the game's
  // picture without the screens below. If the capture fails, nothing opens.
  if (m_depth < 0 && !GrabBackBuffer()) return false;
  bool ok = true;
  // A number without a screen, or one already open, skips the opening but is still pushed. An
  // entry without a screen is popped by the next OnFrame.
  CPanel* s = Screen(n);
  if (s && !s->m_open) {
    s->ResetPointer(&m_cursor);
    // A maker may supply another class for the confirm number; that one is opened plainly, and the
    // text and callback are not used.
    auto* confirm = n == kConfirm ? dynamic_cast<CConfirmScreen*>(s) : nullptr;
    ok = confirm ? confirm->OpenWithText(text, callback, argument) : s->Open();
  }
  if (!ok) return false;
  // Pushed only after a successful opening, so a refused screen leaves the stack as it was.
  m_stack[static_cast<size_t>(++m_depth)] = n;
  return true;
}

bool CScreenManager::OnFrame(uint32_t time) {
  m_cursor = ctx_.platform->PointerPos();
  // Polled before the stack is looked at, so the joystick also works while no screen is open.
  if (m_joystickPresent) PollJoystick(time);
  if (m_depth < 0) {
    ReleaseEndedSystemSounds();
    return false;
  }
  CPanel* top = GetTopScreen();
  // True means the screen goes on. A missing or finished screen falls through and is popped.
  if (top && top->OnFrame(time, &m_cursor)) return true;
  m_stack[static_cast<size_t>(m_depth)] = -1;
  --m_depth;
  if (m_depth >= 0) {
    // The uncovered screen gets the current pointer position, as the pointer may have moved while
    // another screen lay on top. It is stepped from the next frame on.
    if (CPanel* now_top = GetTopScreen()) now_top->ResetPointer(&m_cursor);
    return true;
  }
  AfterLastClose();
  return false;
}

// With no screen open, calls are still needed while a joystick has to be polled or a marked
// channel awaits its release; otherwise the idle loop may rest.
uint32_t CScreenManager::IdleDue() {
  if (m_depth >= 0 || m_joystickPresent) return kIdleEveryCall;
  for (uint8_t mark : m_soundMarks)
    if (mark) return kIdleEveryCall;
  return kIdleNothingDue;
}

void AfterLastScreenClosed(EngineContext& ctx, IScreenManagerHost* host, plat::Point cursor) {
  if (host) host->ClearScriptInputState();
  if (ctx.platform) {
    // The pointer may have moved while the screens took the input, so a mouse move with its
    // present position is queued for the game.
    plat::Message move{plat::MsgKind::kMouseMove};
    move.x = cursor.x;
    move.y = cursor.y;
    ctx.platform->queue().Post(move);
  }
  if (host) host->SetMessageWindowsPointer(&cursor);
  if (ctx.host) ctx.host->RepaintRect(plat::kScreenRect);
}

void ReleaseEndedScreenSounds(ISoundManager* sound, std::array<uint8_t, 6>& playing) {
  if (!sound) return;
  for (size_t i = 0; i < playing.size(); ++i) {
    const int32_t channel = kFirstSystemChannel + static_cast<int32_t>(i);
    if (sound->IsChannelPlaying(channel)) {
      // The mark remembers that the channel was seen playing. The first call that finds it silent
      // stops it and clears the mark, so each ended sound is released once and a channel never
      // marked is left alone.
      playing[i] = 1;
    } else if (playing[i]) {
      sound->StopChannel(channel, true);
      playing[i] = 0;
    }
  }
}

void CScreenManager::AfterLastClose() { AfterLastScreenClosed(ctx_, m_host, m_cursor); }

void CScreenManager::ReleaseEndedSystemSounds() {
  ReleaseEndedScreenSounds(m_host ? m_host->SoundChannels() : nullptr, m_soundMarks);
}

void CScreenManager::RestoreTopScreenCursor() {
  if (CPanel* top = GetTopScreen()) top->ResetPointer(nullptr);
}

// ---------------------------------------------------------------------------
// Input for the top screen.

void CScreenManager::OnLButtonDown(uint32_t flags, const plat::Point* point) {
  // Like the other input handlers below, this reaches only the top screen, and input is dropped
  // when none is open.
  if (CPanel* s = GetTopScreen()) s->OnLButtonDown(flags, point);
}
void CScreenManager::OnLButtonUp(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnLButtonUp(flags, point);
}
void CScreenManager::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnRButtonDown(flags, point);
}
void CScreenManager::OnRButtonUp(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnRButtonUp(flags, point);
}
void CScreenManager::OnMButtonDown(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnMButtonDown(flags, point);
}
void CScreenManager::OnMButtonUp(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnMButtonUp(flags, point);
}
void CScreenManager::OnMouseMove(uint32_t flags, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnMouseMove(flags, point);
}
void CScreenManager::OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) {
  if (CPanel* s = GetTopScreen()) s->OnMouseWheel(flags, delta, point);
}
void CScreenManager::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (CPanel* s = GetTopScreen()) s->OnKeyDown(key, repeat, flags);
}
void CScreenManager::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (CPanel* s = GetTopScreen()) s->OnKeyUp(key, repeat, flags);
}

// ---------------------------------------------------------------------------
// The screen copy.

bool CScreenManager::GrabBackBuffer() {
  // The old copy goes first, so a failed capture cannot leave an outdated picture in its place.
  m_backBuffer.reset();
  if (IPanelLayers* layers = ctx_.windows.layers) m_backBuffer = layers->CaptureScreen();
  return m_backBuffer != nullptr;
}

void CScreenManager::PaintBackBuffer(plat::Window& window, const plat::Rect* area) {
  if (!m_backBuffer || !area || !m_backBuffer->HasColorBitmap()) return;
  const PixelPlane p = m_backBuffer->ColorPlane();
  // The area is cut to both the screen and the bitmap, so the window never reads pixels outside
  // the copy.
  const plat::Rect r = area->Intersect(plat::kScreenRect).Intersect(plat::Rect{0, 0, p.width, p.height});
  if (r.Empty()) return;
  // The stride is in bytes while the window wants pixels: 3200 bytes are 800 pixels of 4 bytes.
  window.Present(reinterpret_cast<const uint32_t*>(p.bits), static_cast<int32_t>(p.stride / 4), r);
}

// ---------------------------------------------------------------------------
// Joystick.

bool CScreenManager::JoystickAvailable() { return ctx_.platform->JoystickAvailable(); }

uint16_t CScreenManager::ReadJoystick() {
  plat::JoystickReading r;
  // A failed reading looks like everything released, so PollJoystick then posts the key-ups and no
  // key stays held.
  if (!ctx_.platform->ReadJoystick(r)) return 0;
  uint16_t mask = 0;
  // Buttons move up by four to leave bits 0 to 3 to the directions: button 0 becomes bit 4 and
  // button 2 bit 6.
  if (r.buttons_ok) mask = static_cast<uint16_t>(r.buttons << 4);
  if (r.position_ok) {
    // A direction counts only at the very end of the axis: with a range of 0 to 65535, y = 0 is up
    // and y = 1 is nothing. A diagonal sets two bits.
    if (r.y == r.y_min) mask |= 1u << 0;
    if (r.y == r.y_max) mask |= 1u << 1;
    if (r.x == r.x_min) mask |= 1u << 2;
    if (r.x == r.x_max) mask |= 1u << 3;
  }
  return mask;
}

// The mask keeps eight buttons in bits 4 to 11 and drops the directions; the bits are not shifted
// back.
uint32_t CScreenManager::JoystickButtons() { return m_joystickPresent ? ReadJoystick() & 0xFF0u : 0; }

void CScreenManager::PostKey(bool down, uint32_t key) {
  plat::Message m{down ? plat::MsgKind::kKeyDown : plat::MsgKind::kKeyUp};
  m.code = key;
  ctx_.platform->queue().Post(m);
}

// Held keys post at once, again after 500 ms and then at least 30 ms apart;
// letting everything go posts the key-ups of what was posted. Buttons 3 to 7
// post nothing, but they are part of the held set, so holding one does not
// make the others repeat at every step.
void CScreenManager::PollJoystick(uint32_t time) {
  const uint16_t mask = ReadJoystick();
  const bool same = mask == m_joystickPressed;
  if (same && plat::TimeDiff(m_nextJoystickPost, time) >= 0) return;
  // A key first seen at 1000 posts at once and sets 1500; a poll at 1510 posts it again and sets
  // 1540.
  m_nextJoystickPost = time + (same ? kJoystickRepeat : kJoystickFirstRepeat);
  // The loop ends at 7 because the key table has no entries for the higher buttons.
  for (int32_t bit = 0; bit < 7; ++bit)
    if (mask & (1u << bit)) PostKey(true, kJoystickKeys[bit]);
  // Bits are gathered until everything is released, so a key let go earlier than the others still
  // gets its key-up below.
  m_joystickPressed = static_cast<uint16_t>(m_joystickPressed | mask);
  if (mask != 0) return;
  for (int32_t bit = 0; bit < 7; ++bit) {
    if (!(m_joystickPressed & (1u << bit))) continue;
    PostKey(false, kJoystickKeys[bit]);
    if (bit == kEnterBit && m_host) m_host->CancelMediaWait();
  }
  // Back to 0, so the next press differs from the held set and posts without waiting.
  m_joystickPressed = 0;
}

}  // namespace engine
