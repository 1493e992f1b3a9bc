/*
 * Plays a script of timed input against a virtual clock and records what the program does with its
 * window, cursors and message boxes. ParseInputScript turns text into ScriptedEvents, and the
 * constructor and AddEvents keep them sorted by time. PumpEvents applies the ones that are due,
 * and WaitForEvents moves the clock on when no message is queued, so a run does not depend on real
 * time for its input. Apply turns an event into live key and pointer state, window state and
 * queued messages, which the program then reads as from a real desktop. next_event_ marks the
 * first event not yet played, and both the pump and AddEvents rely on it.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/bmp.h"
#include "platform/keys.h"
#include "platform/midi_synth.h"
#include "platform/text.h"

namespace plat {

DisplayInfo HeadlessOptions::DefaultDisplay() {
  DisplayInfo d;
  d.desktop = DisplayMode{1024, 768, 32, 60};
  d.modes = {DisplayMode{640, 480, 32, 60}, DisplayMode{800, 600, 32, 60}, DisplayMode{1024, 768, 32, 60}};
  return d;
}

// The window starts hidden and posts nothing; activation messages wait for Show. focused_ is left
// as it is, so a focus event played before the window was created still counts.
bool HeadlessWindow::Create(std::string_view title_cp932, bool full_screen, Point position) {
  exists_ = true;
  visible_ = false;
  minimized_ = false;
  full_screen_ = full_screen;
  title_ = std::string(title_cp932);
  position_ = position;
  Note(std::string("window create ") + (full_screen ? "full" : "windowed"));
  return true;
}

void HeadlessWindow::Destroy() {
  if (exists_) Note("window destroy");
  exists_ = visible_ = false;
}

// Only the change from hidden to shown posts activation, and only while the script leaves the
// window focused. The program's activation comes before the window's, in the same order as for a
// focus event.
void HeadlessWindow::Show() {
  if (!exists_ || visible_) return;
  visible_ = true;
  Note("window show");
  if (focused_ && queue_) {
    queue_->Post(Message{MsgKind::kAppActivate});
    queue_->Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 1});
  }
}

void HeadlessWindow::Hide() {
  if (!exists_ || !visible_) return;
  visible_ = false;
  Note("window hide");
}

// The early return keeps a repeated minimize from posting twice. The state and the note change
// even with no window, but the message needs one.
void HeadlessWindow::Minimize() {
  if (minimized_) return;
  minimized_ = true;
  Note("window minimize");
  if (exists_ && queue_) queue_->Post(Message{MsgKind::kMinimized});
}

void HeadlessWindow::Restore() {
  if (!minimized_) return;
  minimized_ = false;
  Note("window restore");
  if (exists_ && queue_) queue_->Post(Message{MsgKind::kRestored});
}

void HeadlessWindow::Raise() {
  ++raise_count_;
  Note("window raise");
}

void HeadlessWindow::SetFullScreen(bool full) {
  full_screen_ = full;
  Note(std::string("window ") + (full ? "full" : "windowed"));
}

void HeadlessWindow::SetTopmost(bool t) {
  topmost_ = t;
  Note(std::string("window topmost ") + (t ? "1" : "0"));
}

void HeadlessWindow::Move(Point p) {
  position_ = p;
  Note("window move " + std::to_string(p.x) + "," + std::to_string(p.y));
}

// A hidden or minimized window still takes and counts frames; only one that does not exist drops
// them.
void HeadlessWindow::Present(const uint32_t* pixels, int32_t pitch, const Rect& area) {
  if (!exists_) return;
  CopyIntoFrame(pixels, pitch, area);
  ++present_count_;
}

// Returns 0 for an unusable image. The pixels are copied, so the caller may free them, and rows
// must be packed with exactly w pixels each.
uint32_t HeadlessWindow::CreateCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) {
  if (!argb || w <= 0 || h <= 0) return 0;
  CursorImage c;
  c.width = w;
  c.height = h;
  c.hot = hot;
  c.argb.assign(argb, argb + static_cast<size_t>(w) * static_cast<size_t>(h));
  uint32_t handle = next_cursor_++;
  cursors_[handle] = std::move(c);
  return handle;
}

uint32_t HeadlessWindow::CreateAnimatedCursor(const std::vector<CursorPicture>& frames,
                                              const std::vector<CursorStep>& steps) {
  // This check has to come first: the code below uses the first step and its frame index with no
  // test of its own.
  if (!IsCursorAnimation(frames, steps)) return 0;
  Animation a;
  for (const CursorPicture& f : frames) {
    CursorImage c;
    c.width = f.width;
    c.height = f.height;
    c.hot = f.hot;
    c.argb = f.argb;
    a.frames.push_back(std::move(c));
  }
  a.timeline = CursorTimeline(steps);
  uint32_t handle = next_cursor_++;
  // Registered in both maps: SetCursor accepts only handles found in cursors_, while ShownCursor
  // takes the moving picture from animations_.
  cursors_[handle] = a.frames[static_cast<size_t>(steps.front().frame)];
  animations_[handle] = std::move(a);
  return handle;
}

// Holds a shape and no pixels, which is why a cursor shot skips it.
uint32_t HeadlessWindow::CreateSystemCursor(SystemCursor shape) {
  if (shape == SystemCursor::kNone) return 0;
  CursorImage c;
  c.system = true;
  c.shape = shape;
  uint32_t handle = next_cursor_++;
  cursors_[handle] = std::move(c);
  return handle;
}

// An unknown handle is ignored and the previous cursor stays. Setting the current handle again
// restarts its animation and counts as a change.
void HeadlessWindow::SetCursor(uint32_t handle) {
  if (!cursors_.count(handle)) return;
  cursor_ = handle;
  shown_at_ = clock_ ? clock_->Now() : 0;
  ++cursor_changes_;
}

// Animations are looked up first, because an animated handle also has an entry in cursors_ that
// holds only its first picture. The result is null while no known cursor is set.
const CursorImage* HeadlessWindow::ShownCursor() const {
  auto anim = animations_.find(cursor_);
  if (anim != animations_.end()) {
    // Unsigned subtraction, so the elapsed time stays right when the millisecond clock wraps
    // around. Without a clock the animation stands at its start.
    uint32_t elapsed = clock_ ? clock_->Now() - shown_at_ : 0;
    return &anim->second.frames[static_cast<size_t>(anim->second.timeline.FrameAt(elapsed))];
  }
  auto it = cursors_.find(cursor_);
  return it == cursors_.end() ? nullptr : &it->second;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), clock_(options_.start_ms), audio_out_(std::make_unique<HeadlessAudio>(clock_)) {
  audio_out_->SetCapture(options_.audio_capture);
  // Stable, so events given for the same millisecond are played in the order they were written.
  std::stable_sort(options_.events.begin(), options_.events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) {
                     return TimeDiff(a.at, b.at) < 0;
                   });
  // A fixed starting place inside the window gives a script without any move the same pointer
  // position on every run.
  input_.pointer_in_window = true;
  input_.pointer = Point{320, 240};
  // The window keeps pointers into this object: it posts its messages to this queue and times
  // animated cursors by this clock.
  window_.queue_ = &queue_;
  window_.shell_ = &desktop_;
  window_.clock_ = &clock_;
  desktop_.tracing = options_.trace_desktop;
  // A headless run opens nothing on the desktop; companion programs do run.
  processes_.record_only = true;
  wallpaper_.record_only = true;
}

// When the wait brings no exit, the virtual clock is moved by the same ms, so a caller that polls
// up to a deadline on that clock does reach it. After an exit the clock is left alone.
bool HeadlessPlatform::WaitForChild(pid_t pid, uint32_t ms, int* code) {
  if (processes_.WaitForExit(pid, ms, code)) return true;
  clock_.Advance(ms);
  return false;
}

// Null when MIDI is switched off, or when the synthesizer is asked for but cannot be had.
// Otherwise the result is a recorder, with the synthesizer behind it or nothing at all.
std::unique_ptr<MidiOut> HeadlessPlatform::OpenMidiOut() {
  if (!options_.midi_available) return nullptr;
  std::unique_ptr<MidiOut> synth_out;
  if (options_.midi_synth) {
    MidiSynth* synth = MidiSynth::Get();
    if (!synth) return nullptr;
    // The output and the mixer's gain are set before the synthesizer is opened, so its first note
    // is already heard at the right level.
    synth->Attach(audio_out_.get());
    synth->SetLineGain(mixer_.Gain(SoftMixer::kSynthLine));
    synth_out = synth->Open();
  }
  return std::make_unique<RecordingMidiOut>(clock_, midi_log_, std::move(synth_out));
}

// Creates nothing: the device exists from the constructor on and mixes as the clock moves. Opening
// hands out that same device and applies the wave line's volume.
AudioDevice* HeadlessPlatform::OpenAudio() {
  if (!options_.audio_available) return nullptr;
  audio_ = audio_out_.get();
  ApplyMixerLine(SoftMixer::kWaveLine);
  return audio_;
}

// Drops the events already played and merges the new ones into the rest. With five events and
// next_event_ at 3, adding two leaves a list of four that starts again at 0. At equal times the
// older events go first, and new events whose time has passed are played by the next pump.
void HeadlessPlatform::AddEvents(const std::vector<ScriptedEvent>& events) {
  std::vector<ScriptedEvent> rest(options_.events.begin() + static_cast<ptrdiff_t>(next_event_),
                                  options_.events.end());
  rest.insert(rest.end(), events.begin(), events.end());
  std::stable_sort(rest.begin(), rest.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) {
    return TimeDiff(a.at, b.at) < 0;
  });
  options_.events = std::move(rest);
  next_event_ = 0;
}

void HeadlessPlatform::Apply(const ScriptedEvent& e) {
  using T = ScriptedEvent::Type;
  Message m;
  auto key_message = [&](bool down) {
    // Alt's own press and release count as system keys, and so does any other key while Alt is
    // held.
    bool alt = input_.LiveHeld(kVkMenu) || e.vk == kVkMenu;
    if (down) {
      m.kind = alt ? MsgKind::kSysKeyDown : MsgKind::kKeyDown;
      // Marks a repeat, so it must be read before SetLive below; afterwards the key would look
      // held on every press.
      m.param = input_.LiveHeld(e.vk) ? 1 : 0;
    } else {
      m.kind = alt ? MsgKind::kSysKeyUp : MsgKind::kKeyUp;
    }
    m.code = e.vk;
    input_.SetLive(e.vk, down);
    if (down) input_.NotePress(e.vk);
    queue_.Post(m);
  };
  switch (e.type) {
    case T::kMove:
      input_.pointer = Point{e.x, e.y};
      input_.pointer_in_window = true;
      m.kind = MsgKind::kMouseMove;
      m.x = e.x;
      m.y = e.y;
      // The pointer state follows the move even outside the screen, but only a position inside it
      // gives a message.
      if (kScreenRect.Contains(input_.pointer)) queue_.Post(m);
      break;
    case T::kButtonDown:
    case T::kButtonUp: {
      input_.pointer = Point{e.x, e.y};
      input_.pointer_in_window = true;
      bool down = e.type == T::kButtonDown;
      // Done before the test of the position, so a button released outside the client area does
      // not stay held in the live state.
      input_.SetLive(e.vk, down);
      // Outside the client area (the bars of a scaled full screen) the window sees no button.
      if (!kScreenRect.Contains(input_.pointer)) break;
      if (down) input_.NotePress(e.vk);
      m.kind = down ? MsgKind::kButtonDown : MsgKind::kButtonUp;
      m.code = e.vk;
      m.x = e.x;
      m.y = e.y;
      queue_.Post(m);
      break;
    }
    case T::kKeyDown:
      key_message(true);
      break;
    case T::kKeyUp:
      key_message(false);
      break;
    case T::kHold:
      // No message and no noted press: only code that reads the live state sees this key. A
      // keydown that follows is marked as a repeat.
      input_.SetLive(e.vk, true);
      break;
    case T::kRelease:
      input_.LetGo(e.vk);
      break;
    case T::kWheel:
      m.kind = MsgKind::kWheel;
      m.param = e.delta;
      m.x = e.x;
      m.y = e.y;
      queue_.Post(m);
      break;
    case T::kFocusLost:
      // Remembered in the window too, so a Show while focus is away posts no activation. Keys held
      // at this moment stay held.
      window_.focused_ = false;
      queue_.Post(Message{MsgKind::kAppDeactivate});
      queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 0});
      break;
    case T::kFocusGained:
      window_.focused_ = true;
      queue_.Post(Message{MsgKind::kAppActivate});
      queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 1});
      break;
    case T::kMinimize:
      // Goes through the window's own method, so minimizing twice in a script gives one message.
      window_.Minimize();
      break;
    case T::kRestore:
      window_.Restore();
      break;
    case T::kWindowMoved:
      // The player's move, not the program's: it sets the position directly and posts kMoved,
      // where Move would write a note and post nothing.
      window_.position_ = Point{e.x, e.y};
      queue_.Post(Message{MsgKind::kMoved, 0, e.x, e.y});
      break;
    case T::kClose:
      queue_.Post(Message{MsgKind::kClose});
      break;
    case T::kJoystick:
      // The mask stands until the next joystick event; ReadJoystick decodes it.
      joystick_state_ = static_cast<uint16_t>(e.delta);
      break;
    case T::kLeave:
      // No message is posted. The next move or button event puts the pointer back in the window.
      input_.pointer_in_window = false;
      input_.pointer = Point{-1, -1};
      break;
    case T::kCursorShot:
      // With no cursor set, or a system shape that has no pixels, nothing is written and nothing
      // is reported.
      if (const CursorImage* c = window_.ShownCursor(); c && !c->system) {
        if (!WriteBmp24(e.text, c->argb.data(), c->width, c->height, c->width))
          std::fprintf(stderr, "could not write the cursor shot %s\n", e.text.c_str());
      }
      break;
    case T::kCommand:
      queue_.Post(Message{MsgKind::kCommand, static_cast<uint32_t>(e.delta)});
      break;
    case T::kControl: {
      // The id travels as the code, the action word as the text, and the position of a "pos"
      // action as param.
      Message m{MsgKind::kControl, static_cast<uint32_t>(e.delta)};
      m.param = e.x;
      m.text = e.text;
      queue_.Post(m);
      break;
    }
    case T::kShot:
      // What the player would see now: the frame with any overlay drawn in.
      window_.FlushOverlay();
      if (!WriteBmp24(e.text, window_.Frame().data(), kScreenWidth, kScreenHeight, kScreenWidth))
        std::fprintf(stderr, "could not write the shot %s\n", e.text.c_str());
      break;
    case T::kText:
    case T::kCompose:
      // As on a desktop: typed text reaches the program only while it takes text.
      if (!TextInputActive()) break;
      m.kind = e.type == T::kText ? MsgKind::kTextInput : MsgKind::kTextEditing;
      m.text = e.text;
      // The length is in bytes, not characters: one character of three UTF-8 bytes gives 3.
      if (e.type == T::kCompose) m.param = static_cast<int32_t>(e.text.size());
      queue_.Post(m);
      break;
  }
}

// A joystick event still ahead in the list is enough, so a program that looks for a stick once at
// its start finds the one the script will move later.
bool HeadlessPlatform::JoystickAvailable() {
  if (options_.joystick) return true;
  for (const ScriptedEvent& e : options_.events)
    if (e.type == ScriptedEvent::Type::kJoystick) return true;
  return false;
}

// The stick stands at the end of its range in each direction held (up and
// down together: up; left and right: left), else in the middle.
bool HeadlessPlatform::ReadJoystick(JoystickReading& out) {
  out = JoystickReading{};
  if (!JoystickAvailable()) return false;
  // Bits 0 to 3 are up, down, left and right, and the buttons start at bit 4. State 0x14 is
  // therefore the first button with the stick held left: buttons 1, x at its minimum, y in the
  // middle.
  const uint16_t s = joystick_state_;
  out.buttons_ok = out.position_ok = true;
  out.buttons = static_cast<uint8_t>(s >> 4);
  out.x_min = out.y_min = kJoystickMin;
  out.x_max = out.y_max = kJoystickMax;
  out.y = (s & 1) ? kJoystickMin : (s & 2) ? kJoystickMax : kJoystickCentre;
  out.x = (s & 4) ? kJoystickMin : (s & 8) ? kJoystickMax : kJoystickCentre;
  return true;
}

// The clock is read once, and all events up to and including that moment are played in one call.
void HeadlessPlatform::PumpEvents() {
  window_.FlushOverlay();
  uint32_t now = clock_.Now();
  while (next_event_ < options_.events.size() &&
         TimeDiff(options_.events[next_event_].at, now) <= 0) {
    Apply(options_.events[next_event_++]);
  }
}

// Passes virtual time instead of sleeping. At time 1000 with ms 50 and the next event at 1020, the
// clock moves 20 and the second pump plays that event. If the first pump leaves a message waiting,
// no time passes. An event without a message, such as a hold, also ends the wait, so the queue may
// still be empty on return.
void HeadlessPlatform::WaitForEvents(uint32_t ms) {
  PumpEvents();
  if (!queue_.Empty()) return;
  uint32_t step = ms;
  if (next_event_ < options_.events.size()) {
    int32_t until = TimeDiff(options_.events[next_event_].at, clock_.Now());
    if (until >= 0 && static_cast<uint32_t>(until) < step) step = static_cast<uint32_t>(until);
  }
  clock_.Advance(step);
  PumpEvents();
}

int32_t HeadlessPlatform::AnswerAndRecord(std::string_view text_cp932, std::string_view caption_cp932,
                                          uint32_t flags) {
  // Each listed answer serves one box, in order. With two answers in the list, the third box and
  // those after it get default_answer.
  int32_t wished = next_answer_ < options_.answers.size() ? options_.answers[next_answer_++]
                                                          : options_.default_answer;
  int32_t answer = FitAnswer(flags, wished);
  if (options_.log_boxes) {
    std::string line = "[";
    line.append(Cp932ToUtf8(caption_cp932)).append("] ").append(Cp932ToUtf8(text_cp932)).append("\n");
    std::fputs(line.c_str(), stderr);
  }
  // Keeps the answer after FitAnswer, the one the program really receives, and is filled before
  // on_box runs so that the callback is given the finished record.
  boxes_.push_back(BoxRecord{std::string(text_cp932), std::string(caption_cp932), flags, answer});
  if (options_.on_box) options_.on_box(boxes_.back());
  return answer;
}

bool HeadlessPlatform::ScriptedBoxAnswer(std::string_view text_cp932, std::string_view caption_cp932,
                                         uint32_t flags, int32_t& answer) {
  answer = AnswerAndRecord(text_cp932, caption_cp932, flags);
  return true;
}

void HeadlessPlatform::StartTextInput(const Rect& area) {
  Platform::StartTextInput(area);
  text_input_area_ = area;
  ++text_input_starts_;
}

bool HeadlessPlatform::ShowSystemMessageBox(std::string_view text_cp932, std::string_view caption_cp932,
                                            uint32_t flags, int32_t& answer) {
  // Tested before an answer is taken, so a refused box does not use up an entry of the script's
  // list.
  if (!options_.system_boxes) return false;
  answer = AnswerAndRecord(text_cp932, caption_cp932, flags);
  // A box drawn over the game window takes the window's activation while it
  // is up and gives it back, without the program losing its own.
  if (window_.Exists() && window_.IsVisible()) {
    queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 0});
    queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 1});
  }
  return true;
}

bool HeadlessPlatform::SetCurrentThreadPriority(int32_t level) {
  // Noted before the verdict, so refused requests are in the list as well.
  priorities_.push_back(level);
  // As for a normal user: lowering is allowed, raising is refused.
  return level < 3 || level > 4;
}

// ---------------------------------------------------------------------------
// Input scripts.

namespace {

// Names must be in lower case; on false, vk is left unchanged.
bool ParseButton(const std::string& s, uint8_t& vk) {
  if (s == "left") vk = kVkLButton;
  else if (s == "right") vk = kVkRButton;
  else if (s == "middle") vk = kVkMButton;
  else return false;
  return true;
}

}  // namespace

// Reads one event per line: a time in milliseconds, a word and its arguments. Events are appended
// to out unsorted, since the platform sorts them when it takes them. The first bad line stops the
// parse with false, and events from the lines before it remain in out.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>& out, std::string* error) {
  using T = ScriptedEvent::Type;
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "input script line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_no;
    // Cuts from the first '#' wherever it stands, so text to type and file names cannot contain
    // one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string at_s;
    // Blank and comment lines are skipped but were already counted, so the number in an error
    // matches the script.
    if (!(ls >> at_s)) continue;
    char* end = nullptr;
    unsigned long at = std::strtoul(at_s.c_str(), &end, 10);
    // The whole word has to be digits up to its end, so "100ms" is refused rather than read as
    // 100.
    if (!end || *end != 0) return fail("time '" + at_s + "' is not a number of milliseconds");
    std::string what;
    if (!(ls >> what)) return fail("event missing");
    ScriptedEvent e;
    e.at = static_cast<uint32_t>(at);
    auto read_xy = [&]() { return static_cast<bool>(ls >> e.x >> e.y); };
    // The rest of the line without the blanks around it.
    auto rest_of_line = [&]() {
      std::string rest;
      std::getline(ls, rest);
      size_t b = rest.find_first_not_of(" \t");
      size_t e2 = rest.find_last_not_of(" \t\r");
      return b == std::string::npos ? std::string() : rest.substr(b, e2 - b + 1);
    };
    auto read_key = [&]() {
      std::string k;
      return (ls >> k) && ParseVkName(k, e.vk);
    };
    if (what == "move") {
      e.type = T::kMove;
      if (!read_xy()) return fail("move needs X Y");
      out.push_back(e);
    } else if (what == "down" || what == "up") {
      std::string b;
      if (!(ls >> b) || !ParseButton(b, e.vk)) return fail("button must be left, right or middle");
      if (!read_xy()) return fail(what + " needs a button and X Y");
      e.type = what == "down" ? T::kButtonDown : T::kButtonUp;
      out.push_back(e);
    } else if (what == "click" || what == "rclick") {
      if (!read_xy()) return fail(what + " needs X Y");
      // One line becomes two events: "500 click 10 20" is a left button down at 500 and up at 501,
      // both at 10,20.
      e.vk = what == "click" ? kVkLButton : kVkRButton;
      e.type = T::kButtonDown;
      out.push_back(e);
      // Released a millisecond later: the engine's loop sees the button held
      // for one turn, as it sees any real click.
      e.type = T::kButtonUp;
      ++e.at;
      out.push_back(e);
    } else if (what == "keydown" || what == "keyup" || what == "key" || what == "hold" ||
               what == "release") {
      if (!read_key()) return fail(what + " needs a key name or number");
      if (what == "key") {
        e.type = T::kKeyDown;
        out.push_back(e);
        e.type = T::kKeyUp;
        ++e.at;  // held for one turn of the loop, as for a click
      } else {
        e.type = what == "keydown" ? T::kKeyDown
                 : what == "keyup" ? T::kKeyUp
                 : what == "hold"  ? T::kHold
                                   : T::kRelease;
      }
      out.push_back(e);
    } else if (what == "wheel") {
      if (!(ls >> e.delta)) return fail("wheel needs a delta");
      // The position is optional. If either number is missing, both are replaced, so a lone X is
      // not kept.
      if (!read_xy()) e.x = 320, e.y = 240;
      e.type = T::kWheel;
      out.push_back(e);
    } else if (what == "focus") {
      std::string s;
      ls >> s;
      if (s == "lost") e.type = T::kFocusLost;
      else if (s == "gained") e.type = T::kFocusGained;
      else return fail("focus must be lost or gained");
      out.push_back(e);
    } else if (what == "minimize") {
      e.type = T::kMinimize;
      out.push_back(e);
    } else if (what == "restore") {
      e.type = T::kRestore;
      out.push_back(e);
    } else if (what == "close") {
      e.type = T::kClose;
      out.push_back(e);
    } else if (what == "leave") {
      e.type = T::kLeave;
      out.push_back(e);
    } else if (what == "shot") {
      e.text = rest_of_line();
      if (e.text.empty()) return fail("shot needs a file");
      e.type = T::kShot;
      out.push_back(e);
    } else if (what == "cursorshot") {
      e.text = rest_of_line();
      if (e.text.empty()) return fail("cursorshot needs a file");
      e.type = T::kCursorShot;
      out.push_back(e);
    } else if (what == "command") {
      unsigned long id = 0;
      std::string v;
      char* vend = nullptr;
      // With no word on the line vend stays null, and the test below refuses that together with
      // trailing characters and id 0.
      if (ls >> v) id = std::strtoul(v.c_str(), &vend, 10);
      if (!vend || *vend != 0 || id == 0 || id > 0xFFFF) return fail("command needs a number from 1 to 65535");
      e.type = T::kCommand;
      e.delta = static_cast<int32_t>(id);
      out.push_back(e);
    } else if (what == "control") {
      std::string action;
      long id = -1;
      if (!(ls >> action) || (action != "click" && action != "pos" && action != "tab"))
        return fail("control needs click, pos or tab");
      if (!(ls >> id) || id < 0 || id > 0xFFFF) return fail("control " + action + " needs a number from 0 to 65535");
      if (action == "pos" && !(ls >> e.x)) return fail("control pos needs an id and a position");
      e.type = T::kControl;
      e.delta = static_cast<int32_t>(id);
      e.text = action;
      out.push_back(e);
    } else if (what == "text" || what == "compose") {
      e.text = rest_of_line();
      // Only typed text must not be empty. An empty composition is allowed and gives a message
      // with empty text and param 0.
      if (what == "text" && e.text.empty()) return fail("text needs the text to type");
      e.type = what == "text" ? T::kText : T::kCompose;
      out.push_back(e);
    } else if (what == "joystick") {
      std::string v;
      if (!(ls >> v)) return fail("joystick needs a state");
      char* vend = nullptr;
      // Base 0 takes the usual C prefixes, so 0x14, 20 and 024 are the same state. The limit of
      // twelve bits covers the four directions and eight buttons of ReadJoystick.
      unsigned long mask = std::strtoul(v.c_str(), &vend, 0);
      if (!vend || *vend != 0 || mask > 0xFFF) return fail("joystick state must be a number below 0x1000");
      e.type = T::kJoystick;
      e.delta = static_cast<int32_t>(mask);
      out.push_back(e);
    } else if (what == "moveto") {
      // Moves the window, whereas "move" moves the pointer.
      e.type = T::kWindowMoved;
      if (!read_xy()) return fail("moveto needs X Y");
      out.push_back(e);
    } else {
      return fail("unknown event '" + what + "'");
    }
  }
  return true;
}

}  // namespace plat
