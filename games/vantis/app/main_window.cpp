/*
 * Runs VANTIS's main window on top of SORBE's, handling the few messages that differ and passing
 * the rest to the base class. A movie's end arrives in two hops: kMsgMovieWndEvent makes the movie
 * window drain its events, and the kMsgMciWndNotifyMode it then posts ends the movie.
 * DropSoundManager and SlowTick are two halves of one cycle: the first leaves the script without a
 * sound manager, the second starts one again once no movie plays. The anchors exist only after
 * LinkProgramObjects, so code that places windows by them tests for null first.
 */
#include "games/vantis/app/main_window.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/message_window_host.h"
#include "engine/private_messages.h"
#include "engine/script_links.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/vantis/app/engine_app.h"
#include "games/vantis/app/movie_wnd.h"
#include "games/vantis/app/vantis_popup_menu.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/sheets/data_sheet.h"
#include "games/vantis/sheets/settings_page.h"
#include "games/vantis/script/window_anchors.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screens/system_settings_page.h"
#include "script/script_core.h"
#include "sound/sound_system.h"
#include "windows/cursor_set.h"

namespace vantis {

namespace {

using R = CMainWnd::Route;

constexpr uint32_t kCmdMessageSkip = 32802;
constexpr uint32_t kVoiceChannel = 32;
constexpr uint32_t kMusicChannel = 33;
// Where op 211 tracks the menu.
constexpr plat::Point kScriptMenuAt{320, 200};

// VANTIS's routes are SORBE's with its differences, as its opcode table is
// SORBE's with its own. SORBE's rows it has not: the wheel with its
// registered message, 0x411, the CD's fade-out notice, the read-message
// skip and the read messages shown again.
constexpr std::string_view kSorbeRowsVantisLacks[] = {"registered wheel message", "WM_MOUSEWHEEL", "answers 0",
                                                      "CD fade-out done", "read-message skip",
                                                      "show read messages again"};
// SORBE's rows VANTIS routes otherwise. The activation, the cursor and the
// double click stay the shared handlers', as SORBE's: VANTIS's activation is
// theirs through its own steps (the media resumed by SuspendOnDeactivate,
// the children put back by RestoreChildWindows), the cursor set's shape
// stands over the client area, and a double click comes as a second press.
constexpr std::pair<std::string_view, R> kVantisRoutes[] = {{"MM_MCINOTIFY", R::kNothing}};
// In SORBE's movie event's place: the movie window's notice.
constexpr std::string_view kSorbeMovieEvent = "movie event";
// Replaces SORBE's row whole, name, code and route, so the table keeps its length.
constexpr CMainWnd::MessageRoute kMovieWindowMode{"movie window mode", kMsgMciWndNotifyMode, R::kOwn};
// After SORBE's rows: KOLVEN's script items.
constexpr CMainWnd::MessageRoute kScriptItems[] = {{"script item 1", 2005, R::kShared},
                                                   {"script item 2", 2006, R::kShared}};

// Copies SORBE's rows in order, leaving out, replacing or rerouting some, then appends the script
// items. The row count must match kMessageRoutes: add ignores a row past the end, and too few rows
// would leave empty ones at the tail. A change to SORBE's table therefore needs that constant
// checked.
std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes> BuildMessageMap() {
  std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes> map{};
  size_t n = 0;
  auto add = [&](const CMainWnd::MessageRoute& r) {
    if (n < map.size()) map[n++] = r;
  };
  // r is a copy, so changing it leaves SORBE's own table as it was.
  for (CMainWnd::MessageRoute r : sorbe::CMainWnd::MessageMap()) {
    const std::string_view message = r.message;
    if (std::ranges::find(kSorbeRowsVantisLacks, message) != std::end(kSorbeRowsVantisLacks)) continue;
    if (message == kSorbeMovieEvent) r = kMovieWindowMode;
    // message still holds SORBE's name for the row, even after the movie row was swapped, so
    // kVantisRoutes must list SORBE's names.
    for (const auto& [name, route] : kVantisRoutes)
      if (message == name) r.route = route;
    add(r);
  }
  for (const CMainWnd::MessageRoute& r : kScriptItems) add(r);
  return map;
}

// What VANTIS's text popups ask of the game: no read-text skip, no log;
// the one held key that passes the waits is Ctrl (as of the last message)
// and it never shortens the typing.
class VantisTextPopupHost final : public sorbe::ITextPopupHost {
 public:
  explicit VantisTextPopupHost(CMainWnd& w) : w_(w) {}
  bool IsSkipping() override { return w_.script() && w_.script()->IsSkipping(false); }
  bool CanSkipMessage() override { return false; }
  // The skip key.
  bool ShiftHeld() override {
    engine::EngineContext* ctx = engine::EngineContext::Current();
    return ctx && ctx->keyboard && ctx->keyboard->IsDown(plat::kVkControl);
  }
  // Ctrl is reported through ShiftHeld instead, so this stays false even while Ctrl is down.
  bool CtrlHeld() override { return false; }
  // The variables belong to ScriptCore and not to the script interface, hence the cast; without a
  // script or its variables the answer is 0.
  int32_t GetVariable(int32_t i) override {
    auto* s = dynamic_cast<engine::ScriptCore*>(w_.script());
    return s && s->m_variables ? s->m_variables->Get(i) : 0;
  }
  void EndWait() override {
    if (w_.script()) w_.script()->EndWait();
  }
  sorbe::ISpriteAnimations* Sprites() override {
    sorbe::CLayerManager* layers = w_.sorbeLayers();
    return layers ? layers->sprite_animations() : nullptr;
  }
  bool IsWaitSoundPlaying() override {
    engine::EngineContext* ctx = engine::EngineContext::Current();
    engine::IMessageWindowHost* h = ctx ? ctx->windows.message_host : nullptr;
    return h && h->HasSoundManager() && h->IsWaitSoundPlaying();
  }
  bool IsVoicePlaying() override {
    engine::ISoundManager* sm = w_.sound();
    return sm && sm->IsChannelPlaying(kVoiceChannel);
  }
  // The skip alone ends, unless the press closes a menu chosen while skipping.
  void CancelSkipAndAutoMode() override {
    if (!w_.GetKeepSkip()) w_.CancelSkip();
  }
  bool LogEnabled() override { return false; }
  // The cursor override goes with the click wait; a voice, a waited effect
  // or a movie stop with any release.
  void TextModeRelease(bool ended_wait) override {
    if (ended_wait && w_.cursors()) w_.cursors()->ClearOverrideCursor();
    w_.CancelMediaWait();
  }

 private:
  CMainWnd& w_;
};

}  // namespace

// Built on the first call and kept for the rest of the run, so the span Routes() gives out stays
// valid.
const std::array<CMainWnd::MessageRoute, CMainWnd::kMessageRoutes>& CMainWnd::VantisMessageMap() {
  static const std::array<MessageRoute, kMessageRoutes> map = BuildMessageMap();
  return map;
}

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<sorbe::SorbeFactory> factory)
    : sorbe::CMainWnd(app, factory ? std::move(factory) : std::make_unique<VantisFactory>(app.ctx())) {}

// m_anchors is destroyed before the base class's members, m_script among them, so the script's raw
// pointer to it has to be cleared here.
CMainWnd::~CMainWnd() {
  if (CScriptContext* s = vantisScript()) s->m_anchors = nullptr;
}

// Null when there is no script or when the script is of another type.
CScriptContext* CMainWnd::vantisScript() { return dynamic_cast<CScriptContext*>(script()); }

std::unique_ptr<sorbe::ITextPopupHost> CMainWnd::MakeTextPopupHost() {
  return std::make_unique<VantisTextPopupHost>(*this);
}

// The anchors are made once and kept, while the script's pointer is set on every call, so a newly
// made script gets the same anchors. The lambda looks a child up when it is needed, so child
// windows may come and go afterwards.
void CMainWnd::LinkProgramObjects(engine::ScriptLinks& links) {
  sorbe::CMainWnd::LinkProgramObjects(links);
  if (!m_anchors) m_anchors = std::make_unique<CWindowAnchors>([this](int32_t i) { return child(i); });
  if (CScriptContext* s = vantisScript()) s->m_anchors = m_anchors.get();
}

void CMainWnd::OnDestroy() {
  ChangeDisplayMode(0, 0);
  // Channel 33 stops here, so the ring's timer, before any object goes.
  StopForDestroy();
  if (m_mixer) {
    m_mixer->RestoreLine(0, 0);
    if (m_mixer->HasLine(1)) m_mixer->RestoreLine(1, 0);
  }
}

int32_t CMainWnd::ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) {
  // A box over a sheet finds the windows disabled already: each gets back
  // the state it had.
  std::array<bool, kChildWindows> enabled{};
  for (int32_t i = 0; i < kChildWindows; ++i)
    if (sorbe::IChildWindow* c = child(i)) enabled[static_cast<size_t>(i)] = c->IsEnabled();
  // Saved and put back instead of set to 1, so boxes can nest: an inner box finds 0 and leaves 0,
  // and the outer one then restores its own value.
  const uint8_t updates = m_updatesEnabled;
  EnableChildWindows(false);
  m_updatesEnabled = 0;
  const int32_t answer = engine::CMainWndBase::ShowMessageWithCaption(text, caption, flags);
  m_updatesEnabled = updates;
  // Each child is looked up again, not held as a pointer across the box, so one that has gone
  // meanwhile is skipped.
  for (int32_t i = 0; i < kChildWindows; ++i)
    if (sorbe::IChildWindow* c = child(i)) c->SetEnabled(enabled[static_cast<size_t>(i)]);
  return answer;
}

void CMainWnd::OnCommand(uint32_t command) {
  // The command is used up here even when the script is gone; with any other route it goes on to
  // SORBE's handler.
  if (command == kCmdMessageSkip && RouteIn(command) == Route::kOwn) {
    if (!ScriptGone()) ToggleSkipMode(0);
    return;
  }
  sorbe::CMainWnd::OnCommand(command);
}

void CMainWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  // Has to come before SORBE's step, which may open the menu. While updates are off, as during a
  // message box, the old return point is kept.
  if (m_script && m_updatesEnabled) m_script->RememberPopupReturn();
  sorbe::CMainWnd::OnRButtonDown(flags, point);
}

void CMainWnd::OnPrivateMessage(uint32_t code, uintptr_t wparam, intptr_t lparam) {
  if (code == engine::kMsgMciNotify) return;
  if (code == kMsgMciWndNotifyMode) {
    OnMciWndNotifyMode(wparam, lparam);
    return;
  }
  if (code == kMsgMovieWndEvent) {
    // DrainEvents only posts notices, so the movie is not closed while its events are still being
    // read. An event that finds no movie window is dropped.
    if (auto* w = dynamic_cast<CMovieWnd*>(m_movie.get())) w->DrainEvents();
    return;
  }
  sorbe::CMainWnd::OnPrivateMessage(code, wparam, lparam);
}

// Closing a movie posts a stop too, but by the time it arrives the window's id is 0 or a later
// one, so it is ignored. If movie 3 is closed and movie 4 opened, the notice with id 3 does not
// end movie 4.
int32_t CMainWnd::OnMciWndNotifyMode(uintptr_t id, intptr_t mode) {
  auto* w = dynamic_cast<CMovieWnd*>(m_movie.get());
  if (mode != CMovieWnd::kModeStop || !w || id == 0 || id != w->id()) return 0;
  EndMovie(true);
  return 0;
}

void CMainWnd::OnHideWindows() {
  if (ScriptGone()) return;
  sorbe::CMainWnd::OnHideWindows();
  // The state is read after SORBE's step, so it is the new one; in state 2 no window is moved.
  if (GetChildWindowsState() == 2 || !m_anchors) return;
  for (int32_t w = CWindowAnchors::kItemWindow; w >= 0; --w) m_anchors->PlaceByAnchor(w);
}

void CMainWnd::ToggleSkipMode(int32_t mode) {
  // Taken before the toggle, so that only a change from off to on stops the voice; a request that
  // finds skipping already on leaves it playing.
  const bool was = m_script && m_script->IsSkipping(true);
  ToggleSkip(mode);
  if (mode != 0 || was || !m_script || !m_script->IsSkipping(true)) return;
  engine::ISoundManager* sm = sound();
  if (sm && sm->IsChannelPlaying(kVoiceChannel)) sm->StopChannel(kVoiceChannel, false);
}

// Only the windows below kItemWindow count, and one that exists is enough, shown or not. Without
// one, neither the script's skip nor Ctrl matters.
bool CMainWnd::IsAnyTextWindowSkipping() {
  bool any = false;
  for (int32_t i = 0; i < kItemWindow; ++i)
    if (child(i) && child(i)->HasWindow()) any = true;
  if (!any) return false;
  if (m_script && m_script->IsSkipping(false)) return true;
  return ctx_.keyboard && ctx_.keyboard->IsDown(plat::kVkControl);
}

bool CMainWnd::CancelSkip() {
  CScriptContext* s = vantisScript();
  if (!s || !s->IsSkipping(false)) return false;
  s->CancelSkipOnClick();
  return true;
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  CScriptContext* s = vantisScript();
  const bool movie_plays = m_movie && m_movie->State() == 1;
  // The pending flag stays set until every condition holds, so the restore waits through a playing
  // movie or a minimized window.
  if (s && s->IsSoundRestorePending() && !movie_plays && m_sound) {
    uint32_t result = 0;
    m_sound->Init(&result);
    if (m_mixer) m_mixer->SetVolume(0, 255);
    s->SetSoundRestorePending(false);
    // DropSoundManager left the script's sound links empty, so they are set again before SORBE's
    // step runs.
    RelinkSound();
  }
  sorbe::CMainWnd::SlowTick(now);
}

// The links must be renewed straight after the drop, since the script would otherwise keep
// pointers to a manager that is gone.
void CMainWnd::DropSoundManager() {
  if (auto* system = dynamic_cast<engine::CSoundSystem*>(m_sound.get())) system->DropManager();
  RelinkSound();
}

void CMainWnd::RelinkSound() {
  auto* core = dynamic_cast<engine::ScriptCore*>(m_script.get());
  if (!core) return;
  // Works on a copy of all the links and changes only the two for sound, so the others survive
  // SetLinks.
  engine::ScriptLinks links = core->links();
  links.sound = sound();
  links.sound_manager = sound();
  core->SetLinks(links);
}

void CMainWnd::ResumeMixerAndMedia(bool) {
  if (m_mixer && m_active) {
    m_mixer->SetVolume(0, 255);
    if (m_mixer->HasLine(1)) {
      // The present level is read before the game's own is set; in the other order the game's
      // level would be the one kept.
      m_mixer->ReadVolume(1);
      m_mixer->SetVolume(1, ctx_.settings.m_musicVolume);
    }
  }
  if (m_midi) m_midi->SetPaused(0);
  // A paused movie goes on where it stood.
  if (m_movie && m_movie->State() == 2) m_movie->Resume();
  if (m_cursorClip) ctx_.platform->window().ClipCursor(*m_cursorClip);
  if (m_script) m_script->PausePlayTimer(false);
}

void CMainWnd::SetDisplayMode(int32_t mode, int32_t force) {
  sorbe::CMainWnd::SetDisplayMode(mode, force);
  if (m_anchors) m_anchors->PlaceByAnchor(CWindowAnchors::kItemWindow);
}

void CMainWnd::RestoreChildWindows() {
  sorbe::CMainWnd::RestoreChildWindows();
  if (m_anchors) m_anchors->PlaceByAnchor(CWindowAnchors::kItemWindow);
}

void CMainWnd::OnMove(int32_t x, int32_t y) {
  sorbe::CMainWnd::OnMove(x, y);
  if (m_anchors) m_anchors->PlaceByAnchor(CWindowAnchors::kItemWindow);
}

void CMainWnd::ShowScriptPopupMenu() {
  auto* menu = dynamic_cast<VantisPopupMenu*>(m_popupMenu.get());
  // These checks come before anything is changed, so a menu that fails to load alters neither the
  // return point nor m_popupMenuOpen.
  if (!menu || !uiHost() || !menu->Load(engine::CPopupMenu::kMenuId)) return;
  if (m_script) m_script->RememberPopupReturn();
  UpdatePopupMenuItems();
  m_popupMenuOpen = 1;
  if (menu->popup()) TrackPopupMenu(*menu->popup(), kScriptMenuAt, true);
}

void CMainWnd::StopRunningMedia() {
  if (m_movie && m_movie->State() == 1) {
    m_movie->Stop();
    // Cleared only along with a movie stopped here, so an override cursor set for a click wait is
    // otherwise left alone.
    if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  }
  if (m_midi && m_midi->IsPlaying()) {
    m_midi->Stop();
    m_midi->ClearCurrentSong();
  }
  if (engine::ISoundManager* sm = sound()) sm->StopChannel(kMusicChannel, false);
}

int32_t CMainWnd::ShowSaveLoadSheet(int32_t mode) {
  const int32_t result = sorbe::CMainWnd::ShowSaveLoadSheet(mode);
  // Only a finished load leaves the running game; after a save or a cancel the music goes on.
  if (result == sorbe::CPPSaveLoadStr::kLoaded) StopRunningMedia();
  return result;
}

void CMainWnd::OpenLoadSaveSheet(int32_t kinds, int32_t, int32_t) {
  // Bit 2 of kinds chooses the save mode: 2 and 3 give mode 2, while 1 gives mode 1, load. The
  // other two arguments are not used.
  if (ShowSaveLoadSheetFromMenu(kinds & 2 ? 2 : 1) == sorbe::CPPSaveLoadStr::kLoaded) StopRunningMedia();
}

// The media stop first, so that nothing the title starts is cut off.
void CMainWnd::GoToTitle() {
  StopRunningMedia();
  ReturnToTitle();
}

std::unique_ptr<sorbe::CVNQPSData> CMainWnd::MakeDataSheet() {
  DataSheetObjects o;
  o.base = DataSheetBase();
  o.script = vantisScript();
  o.windows = &ChildPlaces();
  // The qualifier is needed, because the bare name would find this member function, which takes no
  // arguments.
  return vantis::MakeDataSheet(o);
}

std::unique_ptr<engine::CSystemSettingsPage> CMainWnd::MakeSettingsPage(const engine::SheetObjects& base) {
  // The lambda captures this, so whatever keeps it must not outlive the window.
  return MakeSystemPageMaker(vantisScript(), [this](int32_t n) { return child(n); })(base);
}

}  // namespace vantis
