/*
 * Runs the menu, skip and auto buttons and the turning indicator drawn into a message window's
 * frame. Open binds the window's images to slots and looks up the button pictures, OnOpening draws
 * the first state, and OnRunning then compares the script's state, read through the links, with
 * what is shown and redraws the differences. Clicks only send commands; the pictures follow once
 * the state has changed. Drawing marks a dirty rectangle in window coordinates, which Invalidate
 * moves to the screen and passes to the host for repainting.
 */
#include "branch2/windows/message_buttons_layer.h"

#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/idle_services.h"
#include "engine/window_services.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

// The slots the buttons use: the frame, its second and third images, the two button images.
constexpr int32_t kFrameSlot = 0;
constexpr int32_t kSecondSlot = 2;
constexpr int32_t kIndicatorSlot = 3;
constexpr int32_t kFirstButtonSlot = 9;

// The engine's links: the script's state, the screens it is linked to and
// the main window's commands.
class EngineButtonsLinks final : public IMessageButtonsLinks {
 public:
  // A null script is allowed: the queries then answer off or 0, and the menu request does nothing.
  // The constructor of the layer starts with such links, until SetButtonsScript replaces them.
  explicit EngineButtonsLinks(engine::ScriptCore* script) : script_(script) {}
  bool HeldSkip() override { return script_ && script_->m_ctrlHeldSkip; }
  bool Skipping() override { return script_ && script_->IsSkipping(true); }
  uint8_t ReadSkipFlags() override { return script_ ? script_->GetReadSkipFlags() : 0; }
  bool AutoMode() override { return script_ && script_->IsAutoMode(); }
  int32_t WaitState() override { return script_ ? script_->GetWaitState() : 0; }
  uint32_t ReadSkipModeSetting() override {
    engine::ISaveFile* save = script_ ? script_->links().save : nullptr;
    return save ? save->SkipMode() : 0;
  }
  void OpenSystemMenu() override {
    if (script_) OpenSystemMenuScreen(SecondBranch(*script_), script_->links().screens);
  }
  void SendCommand(uint32_t command) override {
    if (engine::IPanelHost* h = engine::Ctx().windows.host) h->SendCommand(command);
  }
  void PlaySystemSound(std::string_view name) override { branch2::PlaySystemSound(name, false, -1); }

 private:
  engine::ScriptCore* script_;
};

plat::Rect PartRect(const CPanelPart& p) {
  return plat::Rect{p.dest_x, p.dest_y, p.dest_x + p.width, p.dest_y + p.height};
}

}  // namespace

bool OpenSystemMenuScreen(CScriptContext* script, engine::IScreenManager* screens) {
  // The save state is prepared before the menu opens, and even when there are no screens; the
  // result tells only whether the menu opened.
  if (script) script->PrepareSaveState();
  return screens && screens->OpenSystemMenu();
}

CMessageButtonsLayer::CMessageButtonsLayer(IPanelSurfaces* surfaces)
    : CPanel(surfaces), m_engineLinks(std::make_unique<EngineButtonsLinks>(nullptr)) {}

CMessageButtonsLayer::~CMessageButtonsLayer() = default;

void CMessageButtonsLayer::SetButtonImageNames(const char* first, const char* second) {
  m_buttonImageNames[0] = first ? first : "";
  m_buttonImageNames[1] = second ? second : "";
}

const std::string& CMessageButtonsLayer::ButtonImageName(int32_t i) const {
  // Static because a reference to it is returned for an index other than 0 or 1.
  static const std::string kNone;
  return i == 0 || i == 1 ? m_buttonImageNames[static_cast<size_t>(i)] : kNone;
}

// The links are borrowed, not owned: they must outlive their use here.
void CMessageButtonsLayer::SetButtonsLinks(IMessageButtonsLinks* links) { m_buttonLinks = links; }

void CMessageButtonsLayer::SetButtonsScript(engine::ScriptCore* script) {
  m_engineLinks = std::make_unique<EngineButtonsLinks>(script);
}

void CMessageButtonsLayer::PrepareButtons() {
  // OnOpening is called directly, so the buttons are drawn and the state is kRunning when this
  // returns. When Open fails it has already released the surfaces.
  if (Open()) OnOpening();
}

void CMessageButtonsLayer::ReleaseButtons() { ReleaseSurfaces(); }

bool CMessageButtonsLayer::Invalidate() {
  if (!m_isDirty) return false;
  // Taken before ResetDirty clears the area. With the origin at (100, 400), a dirty area from (10,
  // 5) to (30, 25) is repainted from (110, 405) to (130, 425).
  const plat::Rect r{m_dirty.left + m_originX, m_dirty.top + m_originY, m_dirty.right + m_originX,
                     m_dirty.bottom + m_originY};
  ResetDirty();
  if (engine::IHostWindow* host = engine::Ctx().host) host->RepaintRect(r.Intersect(plat::kScreenRect));
  return true;
}

int32_t CMessageButtonsLayer::HitTest(const plat::Point* point) {
  if (!point) return CPanel::HitTest(point);
  // The reverse of the shift in Invalidate: hit rectangles are kept in window coordinates, while
  // the point comes in on the screen's.
  const plat::Point in_window{point->x - m_originX, point->y - m_originY};
  return CPanel::HitTest(&in_window);
}

int32_t CMessageButtonsLayer::FilterItem(int32_t item) {
  return item == kMenuButton || item == kSkipButton || item == kAutoButton ? item : kNoItem;
}

bool CMessageButtonsLayer::DrawSlotPart(const CPanelPart& part) {
  if (part.width <= 0 || part.height <= 0 || !DrawPart(kFrameSlot, &part)) return false;
  // The frame is the window's own surface, not one of the screen's: its
  // rectangle is marked here.
  const plat::Rect r = PartRect(part);
  AddDirtyRect(r.left, r.top, r.right, r.bottom);
  return true;
}

bool CMessageButtonsLayer::DrawButton(int32_t item, int32_t picture) {
  // The items from kMenuButton to kAutoButton index the part table, so their numbers must stay
  // consecutive. `picture` is not checked and has to be 0 to 3.
  if (item < kMenuButton || item > kAutoButton) return false;
  return DrawSlotPart(m_buttonParts[static_cast<size_t>(item - kMenuButton)][static_cast<size_t>(picture)]);
}

bool CMessageButtonsLayer::DrawIndicator(int32_t n) {
  CPanelPart part;
  return GetImagePart(&part, kIndicatorSlot, n) && DrawSlotPart(part);
}

bool CMessageButtonsLayer::SkipOn() {
  IMessageButtonsLinks& l = Links();
  if (l.HeldSkip() || l.Skipping()) return true;
  // Reached with neither held nor plain skipping on: a non-zero read-skip setting then lets flag 2
  // count as skipping.
  return m_readSkipSetting ? (l.ReadSkipFlags() & 2) != 0 : l.Skipping();
}

uint32_t CMessageButtonsLayer::IdleDue(uint32_t time) {
  if (m_spritesMoving) return engine::kIdleEveryCall;
  if (m_state == kClosed) return engine::kIdleNothingDue;
  if (m_state != kRunning) return engine::kIdleEveryCall;
  // The same condition under which OnRunning steps the indicator, so the two must change together.
  // Without it a running panel has no timed work.
  const bool turning = Links().WaitState() == kClickWaitState || SkipOn();
  return turning ? engine::IdleDueAt(time, m_indicatorNext) : engine::kIdleNothingDue;
}

bool CMessageButtonsLayer::Open() {
  m_lastWaitState = 0;
  // On a reopening the indicator goes back to its resting part before the base panel opens again
  // and the slots are bound anew.
  if (m_open) DrawIndicator(1);
  if (!CPanel::Open()) {
    ReleaseSurfaces();
    return false;
  }
  bool ok = BindExternalSurface(kFrameSlot, ButtonTarget());
  // The second and third images are optional and skipped when null; the frame in the first slot
  // must bind, or the opening fails.
  if (ok && ButtonSecondImage()) ok = BindExternalSurface(kSecondSlot, ButtonSecondImage());
  if (ok && ButtonThirdImage()) ok = BindExternalSurface(kIndicatorSlot, ButtonThirdImage());
  for (int32_t i = 0; ok && i < 2; ++i) {
    const std::string& name = m_buttonImageNames[static_cast<size_t>(i)];
    if (!name.empty()) ok = LoadSurfaceImage(kFirstButtonSlot + i, name);
  }
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  // Each button's four state pictures, and its place (the normal
  // picture's) as its hit rectangle.
  const int32_t slots[3] = {kSecondSlot, kFirstButtonSlot, kFirstButtonSlot + 1};
  for (int32_t b = 0; b < 3; ++b) {
    std::array<CPanelPart, 4>& parts = m_buttonParts[static_cast<size_t>(b)];
    // Parts 1 to 4 of the slot's image are the pictures 0 to 3. One that is not found is stored
    // empty: DrawSlotPart refuses to draw it, and an empty first picture means no hit rectangle is
    // set for the button.
    for (int32_t s = 0; s < 4; ++s)
      if (!GetImagePart(&parts[static_cast<size_t>(s)], slots[b], 1 + s)) parts[static_cast<size_t>(s)] = CPanelPart{};
    if (parts[0].width > 0 && parts[0].height > 0) SetHitRect(kMenuButton + b, PartRect(parts[0]));
  }
  return true;
}

bool CMessageButtonsLayer::OnOpening() {
  CPanel::OnOpening();
  IMessageButtonsLinks& l = Links();
  // SkipOn and OnClick go by this copy rather than asking for the setting again.
  m_readSkipSetting = l.ReadSkipModeSetting();
  // Held skipping is left out here; OnRunning compares the result with SkipOn, which includes it,
  // and redraws the button if they differ.
  m_skipShown = (m_readSkipSetting ? (l.ReadSkipFlags() & 2) != 0 : l.Skipping()) ? 1 : 0;
  DrawButton(kSkipButton, m_skipShown ? kPressed : kNormal);
  m_autoShown = l.AutoMode() ? 1 : 0;
  DrawButton(kAutoButton, m_autoShown ? kPressed : kNormal);
  DrawButton(kMenuButton, kNormal);
  Invalidate();
  m_state = kRunning;
  return true;
}

void CMessageButtonsLayer::OnRunning() {
  IMessageButtonsLinks& l = Links();
  bool drawn = false;
  auto follow = [&](int32_t item, bool on, uint8_t& shown) {
    if (on == (shown != 0)) return;
    shown = on ? 1 : 0;
    const plat::Point at = m_lastPointer;
    // A button that goes off under the pointer returns to its highlighted picture, otherwise to
    // the normal one. The |= keeps an earlier button's redraw on record for the Invalidate at the
    // end.
    drawn |= DrawButton(item, on ? kPressed : HitTest(&at) == item ? kHighlighted : kNormal);
  };
  const bool skip = SkipOn();
  follow(kSkipButton, skip, m_skipShown);
  follow(kAutoButton, l.AutoMode(), m_autoShown);
  const int32_t wait = l.WaitState();
  if (wait == kClickWaitState || skip) {
    // The signed difference survives a wrap of the time count: frame time 5 against a due time of
    // 4294967290 gives 11, so the step is due.
    if (static_cast<int32_t>(m_frameTime - m_indicatorNext) >= 0) {
      if (m_indicatorFrame < 0 || m_indicatorFrame > 5) m_indicatorFrame = 0;
      // Frames 0 to 5 are parts 2 to 7 of the indicator image, part 1 being the resting picture.
      drawn |= DrawIndicator(2 + m_indicatorFrame);
      m_indicatorFrame = m_indicatorFrame >= 5 ? 0 : m_indicatorFrame + 1;
      // Counted from this frame's time, not from the missed due time, so a late frame causes no
      // burst of catching-up steps.
      m_indicatorNext = m_frameTime + (skip ? kIndicatorSkipStepMs : kIndicatorStepMs);
    }
  } else {
    // The frame number is left alone, so the next turn goes on from where this one stopped.
    drawn |= DrawIndicator(1);
  }
  m_lastWaitState = wait;
  // The pointer's moves reach the hover handling through the panel's frame.
  if (drawn) Invalidate();
}

void CMessageButtonsLayer::OnFinish() {
  DrawIndicator(1);
  CPanel::OnFinish();
}

void CMessageButtonsLayer::OnClick(int32_t item) {
  IMessageButtonsLinks& l = Links();
  l.PlaySystemSound(kClickSound);
  switch (item) {
    case kMenuButton: l.OpenSystemMenu(); break;
    case kSkipButton:
      // The button is not redrawn here: OnRunning does that once the links report the changed
      // state.
      l.SendCommand(m_readSkipSetting ? engine::kCommandReadSkip : engine::kCommandMessageSkip);
      break;
    case kAutoButton: l.SendCommand(engine::kCommandAutoRead); break;
    default: break;
  }
}

void CMessageButtonsLayer::DrawNormal(int32_t item, int32_t sound) {
  // A button whose mode is on keeps its pressed picture when the pointer leaves; DrawHighlighted
  // applies the same rule when it enters.
  const bool on = (item == kSkipButton && m_skipShown) || (item == kAutoButton && m_autoShown);
  DrawButton(item, on ? kPressed : kNormal);
}

void CMessageButtonsLayer::DrawHighlighted(int32_t item, int32_t sound) {
  const bool on = (item == kSkipButton && m_skipShown) || (item == kAutoButton && m_autoShown);
  // The sound depends on the drawing, so an item without a picture stays silent.
  if (DrawButton(item, on ? kPressed : kHighlighted) && sound) Links().PlaySystemSound(kHoverSound);
}

void CMessageButtonsLayer::DrawPressed(int32_t item, int32_t sound) { DrawButton(item, kPressed); }

}  // namespace branch2
