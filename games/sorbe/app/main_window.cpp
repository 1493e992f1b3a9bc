#include "games/sorbe/app/main_window.h"
#include "games/sorbe/popups/log_wnd.h"

#include <algorithm>

#include "app/file_functions.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "games/sorbe/screens/system_settings_page.h"
#include "games/sorbe/script/choice_windows.h"
#include "games/sorbe/script/script_context.h"
#include "games/sorbe/script/text_windows.h"
#include "engine/keyboard_state.h"
#include "engine/message_window_host.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "popups/log_wnd.h"
#include "popups/popup_overlays.h"
#include "sound/cd_audio_player.h"
#include "windows/cursor_set.h"

namespace sorbe {

namespace {

// SORBE's two questions of the sound system's start.
constexpr const char* kNoAdpcm =
    "この環境ではADPCM形式のファイルが使用できないため、効果音が再生できない場合があります。続行しますか？";
constexpr const char* kNoSoundDevice = "この環境ではDirectSoundの使用ができないため、効果音が再生できません。続行しますか？";

bool Contains(const plat::Rect& r, plat::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A colour reference (red in the low byte) as 0xRRGGBB.
uint32_t RgbOfRef(uint32_t ref) { return (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF); }

// The message windows as the script reaches them: the child windows, the
// status word text window 0's script value. Window n is text window n for 0
// to 4 and the item window for 5 or more.
class ChildWindowMessages final : public engine::IMessageWindowService, public IChoiceWindows, public ITextWindows {
 public:
  explicit ChildWindowMessages(CMainWnd& w) : w_(w) {}
  void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override {
    if (IChildWindow* c = Window(i))
      c->SetChoiceColors(RgbOfRef(c1), RgbOfRef(c2), RgbOfRef(c3), RgbOfRef(c4), RgbOfRef(c5), RgbOfRef(c6));
  }
  void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                     int32_t h) override {
    if (IChildWindow* c = Window(i)) c->SetTextItem(item, text, x, y, w, h);
  }
  void BeginChoice(int32_t i, int32_t count, uint32_t flags) override {
    if (IChildWindow* c = Window(i)) c->EnterSelection(count, static_cast<uint8_t>(flags));
  }
  void EndChoice(int32_t i) override {
    if (IChildWindow* c = Window(i)) c->EndSelection();
  }
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override {
    SelectChoice(i, static_cast<int32_t>(variable), mode);
  }
  bool SelectChoice(int32_t i, int32_t variable, int32_t mode) override {
    IChildWindow* c = Window(i);
    return c && c->SelectChoice(variable, mode);
  }
  void HideAllMessageWindows(bool hide) override { w_.SetChildWindowsShown(hide ? 2 : 1); }
  int32_t GetMessageWindowsState() override { return w_.GetChildWindowsState(); }
  uint32_t GetMessageWindowStatus() override {
    const IChildWindow* c = w_.child(0);
    return c ? c->ScriptValue() : 0;
  }
  void SetMessageWindowStatus(uint32_t value) override {
    if (IChildWindow* c = w_.child(0)) c->SetScriptValue(value);
  }
  // Ops 248 and 249: the style flag (the last of the three rebuilds the
  // font) and the colour slot (0x00BBGGRR) of window n.
  void SetMessageWindowStyleFlag(int32_t i, int32_t which, bool value, bool) override {
    if (CVNQWnd* p = Popup(i)) p->SetFontFlag(which, value ? 1 : 0, which == 2);
  }
  void SetMessageWindowTextColor(int32_t i, int32_t slot, uint32_t c) override {
    if (CVNQWnd* p = Popup(i))
      p->SetColor(slot, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
  }
  int32_t MessageWindowCount() override { return CMainWnd::kChildWindows; }

  // Ops 43 and 44: text window n types; windows 5 and up never end a text
  // wait, so the script goes on at once.
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override {
    if (CTextPopupWnd* t = Text(i)) t->StartText(stream, length);
    else if (w_.script()) w_.script()->EndWait();
  }
  // Op 37: the slot's line with the length as its byte.
  void SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) override {
    if (CTextPopupWnd* t = Text(i))
      t->SetItemText(slot, std::string(text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0).c_str(),
                     static_cast<uint8_t>(length));
  }
  void SetMessageWindowFontSize(int32_t i, int32_t size) override {
    if (CVNQWnd* p = Popup(i)) p->SetFontSize(size);
  }
  // Op 40: bold, italic and the third flag of text window n, the font rebuilt.
  void SetMessageWindowFontStyle(int32_t i, uint32_t bits) override {
    if (CTextPopupWnd* t = Text(i)) {
      t->SetFontFlag(0, bits & 1, false);
      t->SetFontFlag(1, (bits >> 1) & 1, false);
      t->SetFontFlag(2, (bits >> 2) & 1, true);
    }
  }
  // Ops 45 and 46: a text window that has its window.
  void HideMessageWindow(int32_t i, bool hide) override {
    if (CTextPopupWnd* t = Text(i); t && t->IsShown()) t->SetHidden(hide);
  }
  void CancelAllMessageWindowWaits() override {
    for (int32_t i = 0; i < CScriptContext::kTextWindows; ++i)
      if (CTextPopupWnd* t = Text(i)) t->CancelWait();
  }

  // ITextWindows.
  void PlaceTextWindow(int32_t n, int32_t x, int32_t y, bool move) override {
    if (CTextPopupWnd* t = Text(n)) {
      t->SetPosition(x, y);
      if (move) t->MoveTo(x, y);
    }
  }
  void ResizeTextWindow(int32_t n, int32_t width, int32_t height) override {
    if (CTextPopupWnd* t = Text(n)) t->Resize(width, height);
  }
  void SetTextWindowHideable(int32_t n, bool hideable) override {
    if (CTextPopupWnd* t = Text(n)) t->m_hideable = hideable ? 1 : 0;
  }
  bool LoadTextWindowSkin(int32_t n, uint8_t kind, const char* const (&names)[6]) override {
    CTextPopupWnd* t = Text(n);
    return !t || t->LoadSkin(kind, names[0]);
  }
  void SetTextWindowDelay(int32_t n, int32_t delay) override {
    if (CTextPopupWnd* t = Text(n)) t->SetTypingDelay(delay);
  }
  void OpenTextWindow(int32_t n) override {
    if (CTextPopupWnd* t = Text(n)) t->EnterTextMode();
  }
  void CloseTextWindow(int32_t n) override {
    if (CTextPopupWnd* t = Text(n)) t->LeaveCurrentMode();
  }

 private:
  CTextPopupWnd* Text(int32_t i) const {
    return i >= 0 && i < CMainWnd::kItemWindow ? dynamic_cast<CTextPopupWnd*>(w_.child(i)) : nullptr;
  }
  CVNQWnd* Popup(int32_t i) const { return dynamic_cast<CVNQWnd*>(Window(i)); }

  IChildWindow* Window(int32_t i) const {
    if (i < 0) return nullptr;
    return w_.child(i < CMainWnd::kItemWindow ? i : CMainWnd::kItemWindow);
  }

  CMainWnd& w_;
};

// A new scenario told to the layer manager and to the text windows, whose
// waits (and the text they point into) belong to the old one.
class ScenarioNotices final : public engine::IScenarioNotice {
 public:
  ScenarioNotices(engine::IScenarioNotice* first, engine::IScenarioNotice* second) : first_(first), second_(second) {}
  void OnNewScenario() override {
    if (first_) first_->OnNewScenario();
    if (second_) second_->OnNewScenario();
  }

 private:
  engine::IScenarioNotice* first_;
  engine::IScenarioNotice* second_;
};

// The popups' side of this window: the right button at the same screen
// place, the keys to its key handling, F1's help.
class PopupParent final : public engine::IPopupParent {
 public:
  explicit PopupParent(CMainWnd& w) : w_(w) {}
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override { w_.OnKeyDown(key, repeat, flags); }
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override { w_.OnKeyUp(key, repeat, flags); }
  void OnRButtonDown(uint32_t flags, plat::Point point) override { w_.OnRButtonDown(flags, point); }
  void OnRButtonUp(uint32_t flags, plat::Point point) override { w_.OnRButtonUp(flags, point); }
  // The wheel turned over a popup opens the backlog as it does over the
  // picture.
  void OnWheelOpenHistory(int32_t delta) override { w_.OnWheelOpenHistory(delta); }
  void ShowHelp() override { w_.OpenHelp(); }
  bool IsEnabled() override { return w_.IsWindowEnabled(); }

 private:
  CMainWnd& w_;
};

// The sprite animations' frames go into the script's variables; after a
// frame each visible child window is repainted, text popups 0-4, then the
// item popup, so that windows over the picture stay on top.
class SpriteAnimHost final : public ISpriteAnimHost {
 public:
  explicit SpriteAnimHost(CMainWnd& w) : w_(w) {}
  void SetVariable(int32_t index, int32_t value) override {
    if (auto* script = dynamic_cast<engine::ScriptCore*>(w_.script())) script->SetVariable(index, value);
  }
  void RepaintPopups() override {
    for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i)
      if (IChildWindow* c = w_.child(i); c && c->HasWindow() && c->IsVisible()) c->SetPaintMode(0);
  }

 private:
  CMainWnd& w_;
};

// What the text popups ask of the game: the script's skips, variables and
// wait, the keys as of the last event, the sounds, the sprite animations.
class TextPopupHost final : public ITextPopupHost {
 public:
  explicit TextPopupHost(CMainWnd& w) : w_(w) {}
  bool IsSkipping() override { return Core() && Core()->IsSkipping(false); }
  bool CanSkipMessage() override { return Core() && Core()->CanSkipMessage(false); }
  bool ShiftHeld() override { return KeyDown(plat::kVkShift); }
  bool CtrlHeld() override { return KeyDown(plat::kVkControl); }
  int32_t GetVariable(int32_t i) override {
    engine::ScriptCore* s = Core();
    return s && s->m_variables ? s->m_variables->Get(i) : 0;
  }
  void EndWait() override {
    if (w_.script()) w_.script()->EndWait();
  }
  ISpriteAnimations* Sprites() override {
    CLayerManager* layers = w_.sorbeLayers();
    return layers ? layers->sprite_animations() : nullptr;
  }
  bool IsWaitSoundPlaying() override {
    engine::IMessageWindowHost* h = Host();
    return h && h->HasSoundManager() && h->IsWaitSoundPlaying();
  }
  bool IsVoicePlaying() override {
    engine::ISoundManager* sm = w_.sound();
    return sm && sm->IsChannelPlaying(32);
  }
  // Not while the press ends a popup menu chosen while skipping.
  void CancelSkipAndAutoMode() override {
    if (w_.GetKeepSkip()) return;
    w_.CancelSkipIfActive();
    if (w_.script()) w_.script()->SetAutoMode(0);
  }
  bool LogEnabled() override { return Ctx() && Ctx()->app.m_textLogEnabled; }

 private:
  static engine::EngineContext* Ctx() { return engine::EngineContext::Current(); }
  engine::ScriptCore* Core() const { return dynamic_cast<engine::ScriptCore*>(w_.script()); }
  static engine::IMessageWindowHost* Host() { return Ctx() ? Ctx()->windows.message_host : nullptr; }
  static bool KeyDown(uint32_t vk) { return Ctx() && Ctx()->keyboard && Ctx()->keyboard->IsDown(vk); }
  CMainWnd& w_;
};

}  // namespace

CMainWnd::CMainWnd(CEngineApp& app, std::unique_ptr<SorbeFactory> factory)
    : engine::CMainWnd(app, factory ? std::move(factory) : std::make_unique<SorbeFactory>(app.ctx())) {}

// The CD player goes before the drive its factory keeps; the popups, which
// outlive this part of the window, no longer hand anything to it.
CMainWnd::~CMainWnd() {
  m_cdAudio.reset();
  for (size_t i = 0; i < 5; ++i)
    if (auto* text = dynamic_cast<CTextPopupWnd*>(children_[i])) {
      text->SetTextHost(nullptr);
      text->SetLogWindow(nullptr);
    }
  if (auto* f = dynamic_cast<SorbeFactory*>(factory_.get())) f->SorbePopups()->host().SetParent(nullptr);
}

// The shared creation steps, with SORBE's CD player, its questions, the
// music file looked for, and its click areas that see the child windows.
bool CMainWnd::OnCreate() { return CreateInSteps(); }

void CMainWnd::MakeProgramObjects() {
  auto input = std::make_unique<engine::PlatformClickAreaInput>(
      *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  input->SetChildWindowTest([this](plat::Point p) { return OverChildWindow(p); });
  m_areaInput = std::move(input);
}

bool CMainWnd::CreateProgramSoundSystem() { return CreateSoundSystem(kNoAdpcm, kNoSoundDevice); }

std::unique_ptr<ITextPopupHost> CMainWnd::MakeTextPopupHost() { return std::make_unique<TextPopupHost>(*this); }

std::unique_ptr<engine::CLogWnd> CMainWnd::MakeLogWindow() { return std::make_unique<CLogWnd>(); }

void CMainWnd::CreateWindowObjects() {
  engine::CMainWnd::CreateWindowObjects();
  for (size_t i = 0; i < 5; ++i) children_[i] = dynamic_cast<IChildWindow*>(m_textPopups[i].get());
  children_[kItemWindow] = dynamic_cast<IChildWindow*>(m_itemPopup.get());
  if (!m_textHost) m_textHost = MakeTextPopupHost();
  if (!m_textLog) m_textLog = MakeLogWindow();
  if (CLogWnd* log = backlog()) log->AttachPopup(dynamic_cast<CVNQWnd*>(m_textPopups[0].get()));
  for (size_t i = 0; i < 5; ++i)
    if (auto* text = dynamic_cast<CTextPopupWnd*>(children_[i])) {
      text->SetTextHost(m_textHost.get());
      text->SetLogWindow(m_textLog.get());
    }
  // A pick (or a right click's cancel) goes into the script's variable and
  // ends its wait: in the item window and in a text window's selection.
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  for (IChildWindow* child : children_)
    if (auto* item = dynamic_cast<CItemPopupWnd*>(child); item && script)
      item->SetChoiceSink({[script](int32_t variable, int32_t value) { script->SetVariable(variable, value); },
                           [this] { FinishScriptInstruction(); }});
  if (auto* f = dynamic_cast<SorbeFactory*>(factory_.get())) {
    if (!m_popupParent) m_popupParent = std::make_unique<PopupParent>(*this);
    f->SorbePopups()->host().SetParent(m_popupParent.get());
  }
}

void CMainWnd::HandleMessage(const plat::Message& m) {
  engine::IPopupService* popups = factory_ ? factory_->Popups() : nullptr;
  if (popups && popups->HandleInput(m)) return;
  engine::CMainWnd::HandleMessage(m);
}

bool CMainWnd::PresentFrame(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) {
  engine::IPopupService* popups = factory_ ? factory_->Popups() : nullptr;
  if (!popups) return false;
  popups->PresentGamePicture(pixels, pitch, area);
  return true;
}

void CMainWnd::LinkProgramObjects(engine::ScriptLinks& links) {
  engine::CMainWnd::LinkProgramObjects(links);
  if (!m_childMessages) m_childMessages = std::make_unique<ChildWindowMessages>(*this);
  links.messages = m_childMessages.get();
  m_scenarioNotices = std::make_unique<ScenarioNotices>(links.windows, m_childMessages.get());
  links.windows = m_scenarioNotices.get();
  if (auto* script = dynamic_cast<CScriptContext*>(m_script.get())) script->SetCdAudio(m_cdAudio.get());
  if (CLayerManager* layers = sorbeLayers()) {
    if (!m_spriteHost) m_spriteHost = std::make_unique<SpriteAnimHost>(*this);
    layers->animations().SetHost(m_spriteHost.get());
    if (auto* script = dynamic_cast<CScriptContext*>(m_script.get()))
      script->m_spriteAnimations = layers->sprite_animations();
  }
}

CLayerManager* CMainWnd::sorbeLayers() const { return dynamic_cast<CLayerManager*>(m_layers.get()); }

bool CMainWnd::CreateSaveFile(const std::filesystem::path& path) {
  const uint64_t flag_bytes = m_script ? (static_cast<uint64_t>(m_script->FlagCount()) + 7) / 8 : 0;
  const uint64_t variables = m_script ? m_script->VariableCount() : 0;
  const OffsetFileLayout layout = OffsetFileLayout::Of(ctx_.profile);
  return sorbe::CreateSaveFile(path, layout.SlotSize(flag_bytes, variables), layout);
}

void CMainWnd::OnDestroy() {
  ChangeDisplayMode(0, 0);
  StopForDestroy();
  RestoreAllMixerLines();
  // The colour fade runs on the main thread: there is no worker to wait for.
}

void CMainWnd::OnClose() { CloseWithoutQuestion(); }

std::vector<CMainWnd::ChildRecord> CMainWnd::RecordAndHideChildren() {
  std::vector<ChildRecord> records;
  for (IChildWindow* c : children_) {
    if (!c || !c->HasWindow()) continue;
    records.push_back(ChildRecord{c, c->ScreenRect(), c->IsVisible()});
    c->SetShown(false);
  }
  return records;
}

void CMainWnd::PutBackChildren(const std::vector<ChildRecord>& records) {
  for (const ChildRecord& r : records) {
    r.window->Place(r.rect);
    r.window->SetShown(r.visible);
    r.window->SetPaintMode(0);
  }
}

void CMainWnd::SetDisplayMode(int32_t mode, int32_t force) {
  m_updatesEnabled = 0;
  const std::vector<ChildRecord> records = RecordAndHideChildren();
  engine::CMainWnd::SetDisplayMode(mode, force);
  PutBackChildren(records);
  RepaintRect(plat::kScreenRect);
  m_updatesEnabled = 1;
}

void CMainWnd::RestoreChildWindows() {
  auto restore = [this](size_t i) {
    IChildWindow* c = children_[i];
    if (!c || !c->HasWindow() || m_savedPopupRects[i].Empty()) return;
    c->Place(m_savedPopupRects[i]);
    if (m_savedPopupVisible[i]) c->SetShown(true);
    m_savedPopupRects[i] = plat::Rect{};
  };
  for (size_t i = 0; i < 5; ++i) restore(i);
  restore(kItemWindow);
}

void CMainWnd::SuspendOnDeactivate(int32_t active) {
  plat::Platform& p = *ctx_.platform;
  if (active) {
    m_suspendRequest = 1;
    if (m_wasPaused) m_reactivated = 1;
    if (m_soundSuspended) return;
    m_soundSuspended = 1;
    ResumeMedia(false);
    if (m_movie && m_movie->State() == 2) m_movie->Resume();
    return;
  }
  m_wasPaused = 1;
  if (!m_enabled) return;
  m_soundSuspended = 0;
  PauseWindowMedia();
  if (IChildWindow* item = children_[kItemWindow]) item->ClearHighlights();
  p.window().ClipCursor(plat::Rect{});
  if (m_script) m_script->PausePlayTimer(true);
}

void CMainWnd::ResumeMedia(bool play_again) {
  m_mediaResumed = 1;
  m_soundSuspended = 1;
  ResumeMixerAndMedia(play_again);
}

void CMainWnd::ResumeMixerAndMedia(bool play_again) { ResumeWindowMedia(play_again); }

void CMainWnd::OnMove(int32_t x, int32_t y) {
  const plat::Window& w = ctx_.platform->window();
  auto record = [this](int32_t px, int32_t py) { m_lastMovePoint = {px, py}; };
  if (m_lastMovePoint[0] == -1 && m_lastMovePoint[1] == -1) {
    record(x, y);
    if (!w.IsTopmost() && !FullScreen() && m_active && !w.IsMinimized()) {
      ctx_.app.m_windowX = x;
      ctx_.app.m_windowY = y;
    }
  }
  if (w.IsMinimized()) {
    record(x, y);
    return;
  }
  // The children are placed in client coordinates, so a move leaves them
  // where they are; they are hidden and put back all the same.
  const std::vector<ChildRecord> records = RecordAndHideChildren();
  PutBackChildren(records);
  if (!FullScreen() && m_active && !w.IsTopmost()) {
    ctx_.app.m_windowX = x;
    ctx_.app.m_windowY = y;
  }
  if (w.IsVisible()) record(x, y);
}

bool CMainWnd::IsOwnWindow(const void* window) const {
  if (!window) return false;
  if (window == static_cast<const void*>(this)) return true;
  for (IChildWindow* c : children_)
    if (c && window == static_cast<const void*>(c)) return true;
  return false;
}

bool CMainWnd::IsChildWindowBusy() const {
  return std::any_of(children_.begin(), children_.end(), [](IChildWindow* c) { return c && c->IsBusy(); });
}

void CMainWnd::SetChildWindowsShown(int32_t mode) {
  if (mode == 2) {
    if (children_[kItemWindow]) children_[kItemWindow]->SetShown(false);
    for (int32_t i = 4; i >= 0; --i)
      if (children_[static_cast<size_t>(i)]) children_[static_cast<size_t>(i)]->SetShown(false);
  } else {
    for (size_t i = 0; i < 5; ++i)
      if (children_[i]) children_[i]->SetShown(true);
    if (children_[kItemWindow]) children_[kItemWindow]->SetShown(true);
  }
  ctx_.platform->window().Raise();
}

int32_t CMainWnd::GetChildWindowsState() const {
  bool any = false;
  for (size_t i = 0; i < 5; ++i) {
    const IChildWindow* c = children_[i];
    if (!c || !c->HasWindow() || !c->IsScriptShown()) continue;
    if (c->IsVisible()) return 1;
    any = true;
  }
  if (any) return 2;
  const IChildWindow* item = children_[kItemWindow];
  if (item && item->HasWindow() && item->IsScriptShown()) return item->IsVisible() ? 1 : 2;
  return 0;
}

void CMainWnd::SetChildPaintMode(int32_t mode) {
  for (IChildWindow* c : children_)
    if (c) c->SetPaintMode(mode);
}

void CMainWnd::EnableChildWindows(bool enable) {
  // Hidden windows too: one the script shows meanwhile stays disabled.
  for (IChildWindow* c : children_)
    if (c) c->SetEnabled(enable);
}

void CMainWnd::UpdateCursorForChildWindows() {
  if (!m_cursorSet) return;
  bool waiting = false;
  for (size_t i = 0; i < 5; ++i)
    if (children_[i] && children_[i]->Mode() == 2) waiting = true;
  if (waiting) m_cursorSet->SetOverrideCursor(0);
  else m_cursorSet->ClearOverrideCursor();
}

bool CMainWnd::CheckVoiceEnd() {
  engine::ISoundManager* sm = sound();
  if (!sm || !m_script || sm->IsChannelPlaying(32)) return false;
  m_script->SetChannelState(32, 0);
  sm->StopChannel(32, true);
  if (m_script->GetVoiceState() == 2) FinishScriptInstruction();
  m_script->SetVoiceState(0);
  return true;
}

void CMainWnd::FrameTick(uint32_t frames, uint32_t now) {
  if (!IsShownNotMinimized()) return;
  // The button bytes and the key sets let go while the pointer is outside.
  engine::CMainWndBase::FrameTick(now);
  for (size_t i = 0; i < 5; ++i) {
    if (!children_[i]) continue;
    // The ticks the loop slept through, as far as the window said they only count down.
    if (frames > 1) children_[i]->SkipFrames(frames - 1);
    children_[i]->FrameStep();
  }
  if (CLayerManager* layers = sorbeLayers()) layers->TickAnimations(frames);
}

uint32_t CMainWnd::IdleFrameTicks() {
  // Every window is asked: what it answers is what it may skip at the next tick.
  uint32_t idle = IChildWindow::kNoFrameWork;
  for (size_t i = 0; i < 5; ++i)
    if (children_[i]) idle = std::min(idle, children_[i]->IdleFrames());
  if (!IsShownNotMinimized() || PointerCheckHasWork()) return 0;
  if (CLayerManager* layers = sorbeLayers(); layers && layers->animations().IsAnyPlaying()) return 0;
  return idle;
}

void CMainWnd::SlowTick(uint32_t now) {
  if (!IsShownNotMinimized()) return;
  engine::ISoundManager* sm = sound();
  if (m_layers) m_layers->UpdateScrollAndShake(now);
  if (m_cdAudio) m_cdAudio->UpdateFade(now);
  // The sequencer's fade moves on here; the script waits while it runs.
  if (m_midi) m_midi->FadeStep(now);
  if (sm) sm->UpdateFades(now);
  if (CheckChannelEnds()) UpdateCursorForChildWindows();
  if (m_musicStopPending == 1 && !m_fadeThreadRunning.load() && m_script) {
    const uint8_t kind = m_script->GetMusicKind();
    if (kind == 1 && m_midi && m_midi->IsPlaying()) {
      m_midi->Stop();
    } else if (kind == 2 && sm && sm->IsChannelPlaying(33)) {
      sm->StopChannel(33, true);
    } else if (kind == 4 && m_cdAudio && m_cdAudio->IsPlaying()) {
      m_cdAudio->Close();
    } else {
      FinishScriptInstruction();
      m_musicStopPending = 0;
      m_rightButtonActive = m_savedRightButton;
    }
  }
}

uint32_t CMainWnd::IdleDue(uint32_t now) {
  if (!IsShownNotMinimized()) return engine::kIdleNothingDue;
  if (m_cdAudio && m_cdAudio->IsFading()) return engine::kIdleEveryCall;
  return engine::CMainWnd::IdleDue(now);
}

void CMainWnd::ReturnToTitle() {
  if (CLayerManager* layers = sorbeLayers()) {
    if (layers->animations().IsAnyPlaying()) layers->Stop(1, 0, 15);
    layers->FreeAllAnimationLayers();
  }
  if (engine::ISoundManager* sm = sound())
    for (int32_t c = 0; c < 32; ++c) sm->StopChannel(c, false);
  if (m_cursorSet) m_cursorSet->ClearOverrideCursor();
  if (m_movie && m_movie->State() == 1) EndMovie(false);
  if (m_clickAreas) m_clickAreas->CancelWait();
  for (size_t i = 0; i < 5; ++i)
    if (children_[i]) children_[i]->LeaveMode();
  if (children_[kItemWindow]) children_[kItemWindow]->Hide();
  if (m_script) m_script->StartScenario("TITLE");
}

bool CMainWnd::OverChildWindow(plat::Point client) const {
  return std::any_of(children_.begin(), children_.end(), [client](IChildWindow* c) {
    return c && c->HasWindow() && c->IsVisible() && Contains(c->ScreenRect(), client);
  });
}

}  // namespace sorbe
