/*
 * Owns the game's full-screen panels and runs them as a stack of screen numbers. Init makes one
 * panel per number and the thumbnail strip; OpenScreen opens a panel and pushes its number, and
 * each Frame call runs just the top one, popping it when its Frame returns false. The screen
 * picture is captured when the first panel opens and serves the whole stack. Load and
 * back-to-title results stay in their panels as flags until the last one closes. The free
 * functions at the end let panels reach the manager through the engine context and hold or release
 * the game.
 */
#include "branch2/screens/screen_manager.h"

#include <algorithm>

#include "branch2/screens/backlog_screen.h"
#include "branch2/screens/confirm_screen.h"
#include "branch2/screens/options_screen.h"
#include "branch2/screens/save_load_screens.h"
#include "branch2/screens/system_menu_screen.h"
#include "branch2/screens/title_screen.h"
#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "platform/platform.h"
#include "screens/screen_manager.h"
#include "windows/panel.h"

namespace branch2 {

namespace {

constexpr int32_t kCursorShape = 3;

// A number without a screen gives null, which the lookups below treat as a missing screen.
std::unique_ptr<CPanel> MakeMastovScreen(int32_t n, IPanelSurfaces* s) {
  switch (n) {
    case CScreenManager::kOptions: return std::make_unique<COptionsScreen>(s);
    case CScreenManager::kSave: return std::make_unique<CSaveScreen>(s);
    case CScreenManager::kLoad: return std::make_unique<CLoadScreen>(s);
    case CScreenManager::kConfirm: return std::make_unique<CConfirmScreen>(s);
    case CScreenManager::kSystemMenu: return std::make_unique<CSystemMenuScreen>(s);
    case CScreenManager::kBacklog: return std::make_unique<CBacklogScreen>(s);
    case CScreenManager::kTitle: return std::make_unique<CTitleScreen>(s);
    default: return nullptr;
  }
}

}  // namespace

CScreenManager::CScreenManager(engine::EngineContext& ctx, IPanelSurfaces* surfaces, ScreenMaker maker)
    : ctx_(ctx), m_maker(maker ? std::move(maker) : ScreenMaker(MakeMastovScreen)), m_surfaces(*this, surfaces) {
  m_stack.fill(-1);
  // Registers this manager in the engine context, which is where ScreenManager() looks for it.
  ctx_.windows.screens = &m_panelSide;
}

CScreenManager::~CScreenManager() {
  // The screens go first, while the surfaces they were given through m_surfaces still exist.
  for (auto& s : m_screens) s.reset();
  m_captured.reset();
  m_strip.reset();
  // Cleared only if it still points here, so another manager registered since then is left in
  // place.
  if (ctx_.windows.screens == &m_panelSide) ctx_.windows.screens = nullptr;
}

bool CScreenManager::Init() {
  for (int32_t n : {kOptions, kSave, kLoad, kConfirm, kSystemMenu, kBacklog, kTitle})
    m_screens[static_cast<size_t>(n)] = m_maker(n, &m_surfaces);
  auto strip = std::make_unique<CAlphaSurface>();
  // The strip is handed to m_strip only once it has been created and cleared; on failure the
  // member keeps what it had.
  if (!strip->Create(kStripWidth, kStripHeight, 0)) return false;
  strip->Fill(0, 0, 0, 0);
  m_strip = std::move(strip);
  // Without a window the strip stays blank and Init still succeeds.
  if (m_window) m_window->ReadThumbnails(*m_strip);
  // The probe only asks whether a joystick is there; nothing is held.
  m_joystickPresent = ctx_.platform && ctx_.platform->JoystickAvailable() ? 1 : 0;
  return true;
}

// Returns null for a number out of range as well as for an empty place, so callers need just one
// test.
CPanel* CScreenManager::Screen(int32_t n) const {
  return n >= 0 && n < kScreens ? m_screens[static_cast<size_t>(n)].get() : nullptr;
}

CPanel* CScreenManager::TopScreen() const {
  if (m_top < 0 || m_top >= kScreens) return nullptr;
  return Screen(m_stack[static_cast<size_t>(m_top)]);
}

bool CScreenManager::IsOpen(int32_t n) {
  const CPanel* s = Screen(n);
  return s && s->m_open;
}

bool CScreenManager::IsLoadDone() const {
  // The maker can be replaced, so the type is checked; a screen of another type counts as no load
  // done.
  const auto* load = dynamic_cast<const CLoadScreen*>(Screen(kLoad));
  return load && load->m_slotLoaded;
}

bool CScreenManager::IsTitleRequested() const {
  const auto* options = dynamic_cast<const COptionsScreen*>(Screen(kOptions));
  return options && options->m_backToTitle;
}

bool CScreenManager::AllScreensAllowUpdate() const {
  // One screen that holds the game is enough to stop updates: HoldGame clears this flag and
  // ReleaseGame sets it again.
  for (const auto& s : m_screens)
    if (s && !s->m_allowUpdate) return false;
  return true;
}

void CScreenManager::SetScreenMode(int32_t n, int32_t value) {
  // The mode is stored whether or not the screen is open; the save and load screens read it when
  // they lay out a slot's texts.
  if (CPanel* s = Screen(n)) s->m_mode = value;
}

void CScreenManager::SetScreenString(int32_t n, int32_t i, const std::string& text) {
  if (CPanel* s = Screen(n)) s->SetStringSlot(i, text.c_str());
}

void CScreenManager::ReleaseScreen(int32_t n) {
  if (CPanel* s = Screen(n)) s->ReleaseSurfaces();
}

void CScreenManager::CommitAll() {
  // Goes in order of screen number and stops at the first one that fails, so the screens after it
  // are not committed.
  for (const auto& s : m_screens)
    if (s && !s->Commit()) return;
}

bool CScreenManager::PlaySystemSound(std::string_view name, bool skip_if_busy, int32_t volume) {
  // System sounds need the options screen to exist. The namespace is spelled out because the plain
  // name would find this member again and recurse.
  return Screen(kOptions) && branch2::PlaySystemSound(name, skip_if_busy, volume);
}

void CScreenManager::PaintCaptured(plat::Window& window, const plat::Rect& area) {
  if (!m_captured || m_captured->m_bitsPerPixel != 32) return;
  const engine::PixelPlane p = m_captured->ColorPlane();
  // Clipped to both the screen and the captured plane, so a repaint area reaching outside reads no
  // pixels beyond the picture.
  const plat::Rect r = area.Intersect(plat::kScreenRect).Intersect(plat::Rect{0, 0, p.width, p.height});
  if (r.Empty() || !p.bits) return;
  // The stride is passed in pixels: at four bytes each, 2560 bytes become 640.
  window.Present(reinterpret_cast<const uint32_t*>(p.bits), static_cast<int32_t>(p.stride / 4), r);
}

// ---------------------------------------------------------------------------
// Opening and frames.

bool CScreenManager::OpenScreen(int32_t n, const std::function<bool(CPanel&)>& open) {
  // Eight entries at most: one more is refused before anything is written.
  if (m_top >= kScreens - 1) {
    if (m_host) m_host->ScreenStackOverflow();
    return false;
  }
  // Captured for the first screen only. One opened on top of another keeps the existing picture,
  // which shows the game and not the screen below.
  if (m_top < 0) {
    m_captured.reset();
    m_captured = m_surfaces.CaptureScreen();
    if (!m_captured) return false;
  }
  // A number whose screen is missing or already open is still pushed without calling open; with no
  // screen behind it, the next Frame pops it again.
  CPanel* s = Screen(n);
  if (s && !s->m_open) {
    s->SetCursorPoint(&m_cursor);
    // A screen that refuses to open leaves the stack unchanged.
    if (!open(*s)) return false;
  }
  m_stack[static_cast<size_t>(++m_top)] = n;
  return true;
}

bool CScreenManager::OpenConfirm(const char* text, engine::ConfirmCallback callback, uintptr_t argument) {
  return OpenScreen(kConfirm, [&](CPanel& s) {
    // Needs the confirm type for its question, so a different screen under this number makes the
    // opening fail.
    auto* confirm = dynamic_cast<CConfirmScreen*>(&s);
    return confirm && confirm->OpenQuestion(text, callback, argument);
  });
}

bool CScreenManager::OpenTitle(int32_t variable) {
  return OpenScreen(kTitle, [variable](CPanel& s) { return s.OpenWith(variable); });
}

bool CScreenManager::Frame(uint32_t time) {
  // The pointer is read before the screen runs, so hover and hit tests in this frame use its
  // present place.
  if (ctx_.platform) m_cursor = ctx_.platform->PointerPos();
  if (m_top < 0) {
    ReleaseEndedSystemSounds();
    return false;
  }
  CPanel* top = TopScreen();
  if (top && top->Frame(time, &m_cursor)) return true;
  // The top screen has ended, or there is none for this number. The one below is given the shared
  // pointer again and runs from the next call.
  m_stack[static_cast<size_t>(m_top)] = -1;
  --m_top;
  if (m_top >= 0) {
    if (CPanel* now_top = TopScreen()) now_top->SetCursorPoint(&m_cursor);
    return true;
  }
  AfterLastClose();
  return false;
}

void CScreenManager::AfterLastClose() {
  // The flags are cleared only when the stack is empty, so IsLoadDone and IsTitleRequested can
  // still be asked while lower screens are closing.
  if (auto* load = dynamic_cast<CLoadScreen*>(Screen(kLoad))) load->m_slotLoaded = 0;
  if (auto* options = dynamic_cast<COptionsScreen*>(Screen(kOptions))) options->m_backToTitle = 0;
  engine::AfterLastScreenClosed(ctx_, m_host, m_cursor);
}

void CScreenManager::ReleaseEndedSystemSounds() {
  engine::ReleaseEndedScreenSounds(m_host ? m_host->SoundChannels() : nullptr, m_soundPlaying);
}

uint32_t CScreenManager::IdleDue() {
  // Checked before the empty stack, because sounds can outlast the last screen and Frame has to
  // keep releasing them.
  for (uint8_t playing : m_soundPlaying)
    if (playing) return engine::kIdleEveryCall;
  if (m_top < 0) return engine::kIdleNothingDue;
  // A screen that only waits on the player (no fade, no slide) is looked at
  // once a frame: its hover and drags follow the pointer the frame reads,
  // and input wakes the loop at once. Every call would keep a core busy on
  // a screen the player is only looking at.
  const CPanel* top = TopScreen();
  if (top && top->m_state == CPanel::kRunning && !top->m_spritesMoving) return kWaitingScreenDueMs;
  return engine::kIdleEveryCall;
}

void CScreenManager::RestoreTopScreenCursor() {
  if (CPanel* top = TopScreen()) top->SetCursorPoint(&m_cursor);
}

void CScreenManager::OnNoticeExpired(uintptr_t token) {
  // The token is passed on unchecked; the confirm screen decides whether it still applies.
  if (auto* confirm = dynamic_cast<CConfirmScreen*>(Screen(kConfirm))) confirm->OnNoticeExpired(token);
}

// ---------------------------------------------------------------------------
// Input for the top screen.

void CScreenManager::OnLButtonDown(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnLButtonDown(f, p); }); }
void CScreenManager::OnLButtonUp(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnLButtonUp(f, p); }); }
void CScreenManager::OnRButtonDown(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnRButtonDown(f, p); }); }
void CScreenManager::OnRButtonUp(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnRButtonUp(f, p); }); }
void CScreenManager::OnMButtonDown(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnMButtonDown(f, p); }); }
void CScreenManager::OnMButtonUp(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnMButtonUp(f, p); }); }
void CScreenManager::OnMouseMove(uint32_t f, const plat::Point* p) { ToTop([&](CPanel& s) { s.OnMouseMove(f, p); }); }
void CScreenManager::OnMouseWheel(uint32_t f, int32_t d, const plat::Point* p) {
  ToTop([&](CPanel& s) { s.OnMouseWheel(f, d, p); });
}
void CScreenManager::OnKeyDown(uint32_t k, uint32_t r, uint32_t f) { ToTop([&](CPanel& s) { s.OnKeyDown(k, r, f); }); }
void CScreenManager::OnKeyUp(uint32_t k, uint32_t r, uint32_t f) { ToTop([&](CPanel& s) { s.OnKeyUp(k, r, f); }); }

// ---------------------------------------------------------------------------
// What the screens share.

CScreenManager* ScreenManager() {
  // Null before a manager is registered, after it is gone, or when the registered one is of
  // another type.
  engine::IPanelScreens* side = engine::Ctx().windows.screens;
  return side ? dynamic_cast<CScreenManager*>(side->Manager()) : nullptr;
}

void HoldGame(CPanel& screen) {
  // Changes the cursor and input for the whole game, so each call needs a matching ReleaseGame.
  engine::SetDefaultCursor(kCursorShape);
  SetGameInputActive(false);
  screen.m_allowUpdate = screen.m_allowUpdate2 = 0;
}

void ReleaseGame(CPanel& screen) {
  screen.m_allowUpdate = screen.m_allowUpdate2 = 1;
  // Restores what the screen saved, so m_savedCursor and m_savedInputActive must hold the values
  // from before HoldGame.
  engine::SetDefaultCursor(screen.m_savedCursor);
  SetGameInputActive(screen.m_savedInputActive != 0);
}

bool SetNavTable(CPanel& screen, const uint8_t (*rows)[4], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* r = rows[i];
    // Each row is passed twice, for the first and second set of links. The first refused row ends
    // the setup with false, and the save and load screens then fail to open.
    if (!screen.SetNavLinks(i, r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3])) return false;
  }
  return true;
}

// These three go to the free function directly, without the manager's test for an options screen.
void PlayClickSound() { PlaySystemSound("SE001", true, -1); }
void PlayCancelSound() { PlaySystemSound("SE002", true, -1); }
void PlayHoverSound() { PlaySystemSound("SE003", true, -1); }

}  // namespace branch2
