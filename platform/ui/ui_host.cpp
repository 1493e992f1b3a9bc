/*
 * Runs modals nested on a stack over a copy of the game picture: input goes to the top one, and
 * painting goes from the bottom one up. Run pushes a modal, lets a callback act on it, loops until
 * it has ended or the program quits, and pops it. Drawing is deferred: changes set a dirty flag,
 * and Flush rebuilds and presents just the affected area. Dialogs, message boxes and menus all go
 * through Run, where automation gets its chance before the loop waits for input.
 */
#include "platform/ui/ui_host.h"

#include <cstdio>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/message_box_dialog.h"

namespace plat::ui {

namespace {

// Double clicks: the second press within this time and distance of the first.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickDistance = 2;

}  // namespace

UiLabels UiLabels::Japanese() {
  UiLabels l;
  l.ok = "OK";
  l.cancel = Utf8ToCp932("キャンセル");
  l.yes = Utf8ToCp932("はい(&Y)");
  l.no = Utf8ToCp932("いいえ(&N)");
  l.apply = Utf8ToCp932("適用(&A)");
  l.abort = Utf8ToCp932("中止(&A)");
  l.retry = Utf8ToCp932("再試行(&R)");
  l.ignore = Utf8ToCp932("無視(&I)");
  l.message_font_face = Utf8ToCp932("ＭＳ Ｐゴシック");
  return l;
}

UiLabels UiLabels::English() {
  // Starting from the Japanese set keeps its OK text and message font, which are not replaced
  // below.
  UiLabels l = Japanese();
  l.cancel = "Cancel";
  l.yes = "&Yes";
  l.no = "&No";
  l.apply = "&Apply";
  l.abort = "&Abort";
  l.retry = "&Retry";
  l.ignore = "&Ignore";
  return l;
}

UiHost::UiHost(Platform& platform) : platform_(platform), labels_(UiLabels::Japanese()) {}

UiHost::~UiHost() { EndTextInput(nullptr); }

void UiHost::SetLanguage(uint32_t language) { labels_ = language == 0 ? UiLabels::Japanese() : UiLabels::English(); }

Font* UiHost::CaptionFont() { return fonts_.Get(DialogFontRequest(labels_.message_font_face, 9, 128, 700)); }
Font* UiHost::MessageFont() { return fonts_.Get(DialogFontRequest(labels_.message_font_face, 9, 128, 400)); }

// PumpLoop holds back the kinds not listed here until the modal ends, so a new input kind has to
// be added here to reach a modal.
bool UiHost::IsModalInput(const Message& m) {
  switch (m.kind) {
    case MsgKind::kKeyDown:
    case MsgKind::kKeyUp:
    case MsgKind::kSysKeyDown:
    case MsgKind::kSysKeyUp:
    case MsgKind::kMouseMove:
    case MsgKind::kButtonDown:
    case MsgKind::kButtonUp:
    case MsgKind::kWheel:
    case MsgKind::kTextInput:
    case MsgKind::kTextEditing:
    case MsgKind::kClose:
    case MsgKind::kControl:
      return true;
    default:
      return false;
  }
}

// Follows modifiers and the left button from the messages themselves, so the state passed on
// belongs to the message being handled and not to whatever is held down by now.
void UiHost::Track(const Message& m, InputInfo& info) {
  auto set_mod = [&](uint32_t vk, bool down) {
    if (vk == kVkShift) mods_.shift = down;
    else if (vk == kVkControl) mods_.ctrl = down;
    else if (vk == kVkMenu) mods_.alt = down;
  };
  switch (m.kind) {
    case MsgKind::kKeyDown:
    case MsgKind::kSysKeyDown:
      set_mod(m.code, true);
      break;
    case MsgKind::kKeyUp:
    case MsgKind::kSysKeyUp:
      set_mod(m.code, false);
      break;
    case MsgKind::kButtonDown:
      if (m.code != kVkLButton) break;
      left_held_ = true;
      {
        uint32_t now = platform_.clock().Now();
        int32_t dx = m.x - last_down_.x, dy = m.y - last_down_.y;
        // The unsigned difference stays right when the clock wraps: a press at 4294967040 and one
        // at 100 are 356 ms apart, which still counts as a double click.
        info.twice = last_down_valid_ && static_cast<uint32_t>(now - last_down_time_) <= kDoubleClickMs &&
                     dx >= -kDoubleClickDistance && dx <= kDoubleClickDistance && dy >= -kDoubleClickDistance &&
                     dy <= kDoubleClickDistance;
        // A third press starts over.
        last_down_valid_ = !info.twice;
        last_down_time_ = now;
        last_down_ = Point{m.x, m.y};
      }
      break;
    case MsgKind::kButtonUp:
      if (m.code == kVkLButton) left_held_ = false;
      break;
    default:
      break;
  }
  info.mods = mods_;
}

void UiHost::HandleMessage(const Message& m) {
  if (stack_.empty()) return;
  if (m.kind == MsgKind::kControl) {
    // A scripted action, as a player would do it on the control.
    Driver d(*this, *stack_.back());
    // The code is the first argument of all three actions; only "pos" also uses param. These
    // actions go past the input filter and Track.
    const auto id = static_cast<int32_t>(m.code);
    bool done = false;
    if (m.text == "click") done = d.Click(id);
    else if (m.text == "pos") done = d.SetPos(id, m.param);
    else if (m.text == "tab") done = d.SelectTab(id);
    if (!done) std::fprintf(stderr, "[dialog %d] no control for: %s %d\n", stack_.back()->ModalId(), m.text.c_str(), id);
    return;
  }
  Message copy = m;
  if (filter_ && filter_(copy, *stack_.back())) {
    // What the filter did may show.
    Invalidate();
    Flush();
    return;
  }
  InputInfo info;
  // Works on the filtered copy: a key the filter turned into another counts as the new one, and a
  // consumed message leaves the tracked state untouched.
  Track(copy, info);
  stack_.back()->InputModal(copy, info);
  Flush();
}

void UiHost::Idle() {
  if (stack_.empty()) return;
  Modal* top = stack_.back();
  // Cancels only once the platform says its input is exhausted; until then an idle modal simply
  // keeps waiting.
  if (top->ModalEnded() || !platform_.InputExhausted()) return;
  std::fprintf(stderr, "[dialog %d] no input left to answer it: cancelled\n", top->ModalId());
  top->CancelModal();
  Flush();
}

void UiHost::BeginTextInput(EditControl* who, const Rect& screen_area) {
  text_owner_ = who;
  platform_.StartTextInput(screen_area);
}

void UiHost::EndTextInput(EditControl* who) {
  // A control that has already lost text input to another cannot stop the new owner's; null stops
  // it for whoever has it.
  if (!text_owner_ || (who && who != text_owner_)) return;
  text_owner_ = nullptr;
  platform_.StopTextInput();
}

void UiHost::Compose(std::vector<uint32_t>& out) {
  out = backdrop_;
  // Before a first modal has opened the backdrop is empty, and this fills the frame with zero
  // pixels.
  out.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  Canvas c(out.data(), kScreenWidth, kScreenHeight, kScreenWidth);
  for (Modal* m : stack_) {
    // Saved and restored around each modal so canvas state set by one does not carry over to the
    // next.
    Canvas::State s = c.Save();
    m->PaintModal(c);
    c.Restore(s);
  }
}

// Only what the modals cover now or covered before (and what the game
// repainted) is drawn again and presented.
void UiHost::Flush() {
  if (!dirty_) return;
  // Cleared before painting, so an Invalidate made while a modal paints is kept for the next
  // Flush.
  dirty_ = false;
  Rect now;
  for (Modal* m : stack_) now = now.Union(m->ModalBounds());
  // Takes in the old bounds as well as the new, so what a modal uncovers is restored. One that
  // moved from x 100..300 to 120..320 gives 100..320, and the strip 100..120 gets the game picture
  // back.
  Rect area = painted_.Union(now).Union(exposed_).Intersect(kScreenRect);
  painted_ = now;
  exposed_ = Rect{};
  if (area.Empty()) return;
  const size_t size = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  backdrop_.resize(size, 0);
  composed_.resize(size, 0);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    size_t at = static_cast<size_t>(y) * kScreenWidth + area.left;
    std::copy_n(backdrop_.begin() + static_cast<ptrdiff_t>(at), area.Width(),
                composed_.begin() + static_cast<ptrdiff_t>(at));
  }
  Canvas c(composed_.data(), kScreenWidth, kScreenHeight, kScreenWidth);
  // Outside the area composed_ still holds the earlier picture with its modals, and painting them
  // again there would draw over pixels that were not reset from the backdrop.
  c.ClipTo(area);
  for (Modal* m : stack_) {
    Canvas::State s = c.Save();
    m->PaintModal(c);
    c.Restore(s);
  }
  Window& w = platform_.window();
  if (w.Exists()) w.Present(composed_.data(), kScreenWidth, area);
}

void UiHost::GamePainted(const Rect& area) {
  // With no modal open there is nothing to maintain, as Run takes a fresh copy of the frame for
  // the next one. With one open, Run has already given backdrop_ its full size for the copy below.
  if (stack_.empty()) return;
  Rect r = area.Intersect(kScreenRect);
  const std::vector<uint32_t>& frame = platform_.window().Frame();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    size_t at = static_cast<size_t>(y) * kScreenWidth + r.left;
    std::copy(frame.begin() + static_cast<ptrdiff_t>(at), frame.begin() + static_cast<ptrdiff_t>(at + r.Width()),
              backdrop_.begin() + static_cast<ptrdiff_t>(at));
  }
  exposed_ = exposed_.Union(r);
  dirty_ = true;
  Flush();
}

// The messages that are not the modal's (the window's activation, the
// program's own) wait for the program: once the modal ends they are back at
// the head of the queue, in their order.
bool UiHost::PumpLoop(const std::function<bool()>& done) {
  std::vector<Message> held;
  // Empties the queue behind the held messages before posting them all, which keeps the arrival
  // order: with A held and B, C still queued, the queue ends up as A, B, C.
  auto give_back = [&] {
    MessageQueue& q = platform_.queue();
    Message m;
    while (q.Take(m)) held.push_back(m);
    for (const Message& h : held) q.Post(h);
  };
  while (!done()) {
    platform_.PumpEvents();
    Message m;
    bool any = false;
    // The end is tested before each take, so input that arrives after the modal has ended stays
    // queued for the program.
    while (!done() && platform_.TakeMessage(m)) {
      any = true;
      // The quit message goes back too, so the loops outside this one and the program still find
      // it.
      if (m.kind == MsgKind::kQuit) {
        held.push_back(m);
        give_back();
        return false;
      }
      if (IsModalInput(m)) HandleMessage(m);
      else held.push_back(m);
    }
    if (done()) break;
    if (!any) {
      Idle();
      // Idle may just have cancelled the modal, so this is tested again before waiting.
      if (done()) break;
      platform_.WaitForEvents(1);
    }
  }
  give_back();
  return true;
}

bool UiHost::Run(Modal& m, const std::function<void()>& after_open) {
  // Only the first modal copies the game picture and resets the areas; nested ones share that
  // backdrop and the tracked input state.
  if (stack_.empty()) {
    backdrop_ = platform_.window().Frame();
    backdrop_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    composed_ = backdrop_;
    painted_ = exposed_ = Rect{};
    // Keys pressed before the modal opened sent their messages earlier, so the starting state is
    // read from the platform.
    mods_ = Mods{platform_.KeyHeld(kVkShift), platform_.KeyHeld(kVkControl), platform_.KeyHeld(kVkMenu)};
    left_held_ = platform_.KeyHeld(kVkLButton);
  }
  stack_.push_back(&m);
  dirty_ = true;
  Flush();
  after_open();
  Flush();
  auto done = [&m] { return m.ModalEnded(); };
  bool running = true;
  // The callback can already have ended the modal, for example through an automation handler, and
  // then no loop runs at all.
  if (!m.ModalEnded()) running = loop_ ? loop_->Run(done) : PumpLoop(done);
  // Popped before the last Flush so it is no longer painted, while painted_ still holds its bounds
  // and so gets them redrawn.
  stack_.pop_back();
  if (stack_.empty()) EndTextInput(nullptr);
  // The game picture comes back (with the modals still open under this one).
  dirty_ = true;
  Flush();
  return running;
}

int32_t UiHost::DoModal(Dialog& d) {
  d.Create(*this, nullptr);
  bool running = Run(d, [&] {
    // A dialog that ended while it was being created is not offered to automation.
    if (!d.Ended()) automation_.Opened(*this, d);
  });
  // Still open here means the loop stopped on a quit; the dialog is ended before it is destroyed.
  if (!d.Ended()) d.EndDialog(-1);
  int32_t result = running ? d.Result() : -1;
  d.Destroy();
  return result;
}

int32_t UiHost::ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  MessageBoxDialog box(text, caption, flags);
  box.Create(*this, nullptr);
  bool running = Run(box, [&] {
    if (automation_.Opened(*this, box)) return;
    int32_t answer = 0;
    if (platform_.ScriptedBoxAnswer(text, caption, flags, answer)) {
      Driver driver(*this, box);
      // When the box has no control for the scripted answer, the answer becomes its result
      // directly.
      if (!driver.Click(answer)) box.EndDialog(answer);
    }
  });
  // Fits the cancel answer to the box's flags when a quit leaves it open; the return below gives
  // the same answer after a quit.
  if (!box.Ended()) box.EndDialog(FitAnswer(flags, kAnswerCancel));
  int32_t result = box.Result();
  box.Destroy();
  return running ? result : FitAnswer(flags, kAnswerCancel);
}

int32_t UiHost::TrackMenu(Menu& menu, Point at) {
  MenuView view(*this, menu, at);
  // Run's quit flag is not needed here, since the result is read from the view either way.
  Run(view, [&] { automation_.Opened(*this, view); });
  return view.result();
}

}  // namespace plat::ui
