/*
 * Types a byte stream of text and control codes into a message window, a step per Update call, and
 * runs its waits, slides, voices, clicks and log. ShowText loads the stream and sets m_mode to
 * typing; Type then moves between codes, runs and inserted text through m_runState until a delay,
 * a wait or the end stops it. Drawn pieces collect in m_updateRegion, which Update repaints last.
 * m_openBits records whether text, a choice or both hold the window open, and a running slide
 * holds back the rest of Update. Script, sound and cursor are reached through m_links, which may
 * be null.
 */
#include "branch2/windows/message_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/idle_services.h"

#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/user_messages.h"
#include "engine/window_services.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/message_script_link.h"
#include "storage/save_file.h"
#include "windows/cursor_set.h"
#include "windows/typing_rules.h"

namespace branch2 {

namespace {

using engine::Ctx;

constexpr char kFullSpace[] = "\x81\x40";
const engine::OneByteTable& RunTable() { return engine::SecondBranchOneByteTable(); }

// The engine's links: the script context's parts through the shared
// message link, the main window's through the engine context.
class EngineLinks final : public IMessageWindowLinks {
 public:
  // Without a script there is no link_ either, and the queries below fall back to fixed answers
  // such as false or 0.
  explicit EngineLinks(CScriptContext* script) : script_(script) {
    if (script_) link_ = std::make_unique<engine::ScriptMessageLink>(*script_);
  }
  bool IsSkipping(bool strict) override { return link_ && link_->IsSkipping(strict); }
  bool CanSkipMessage() override { return link_ && link_->CanSkipMessage(); }
  uint8_t GetReadSkipFlags() override { return link_ ? link_->GetReadSkipFlags() : 0; }
  void SetReadSkipFlags(uint8_t bits) override {
    if (link_) link_->SetReadSkipFlags(bits);
  }
  // With no script to evaluate it, the operand itself serves as the value.
  int32_t EvalValue(uint32_t operand) override {
    return link_ ? link_->EvalValue(operand) : static_cast<int32_t>(operand);
  }
  bool IsMessageRead(int32_t n) override { return link_ && link_->IsMessageRead(n); }
  void MarkMessageRead(int32_t n) override {
    if (link_) link_->MarkMessageRead(n);
  }
  int32_t GetVariable(int32_t i) override { return link_ ? link_->GetVariable(i) : 0; }
  void EndTextWait() override {
    if (link_) link_->EndTextWait();
  }
  void SetSaveText(const char* text) override {
    if (link_) link_->SetSaveText(text);
  }
  void SetSaveTitle(const char* text) override {
    if (link_) link_->SetSaveTitle(text);
  }
  // The slide state becomes the script's permission to advance: false while a slide runs, true
  // once it has ended.
  void SetSlideDone(bool done) override {
    if (link_) link_->SetCanAdvance(done);
  }
  void StopVoice() override {
    if (script_) script_->FadeVoice(0);
  }
  bool LoadVoice(std::string_view name) override { return script_ && script_->LoadVoiceByName(name); }
  void PlayVoice() override {
    if (script_) script_->PlayVoice(1);
  }
  uint8_t VoiceOption(int32_t k) override {
    engine::ISaveFile* save = script_ ? script_->links().save : nullptr;
    // A negative k is refused before the cast, which would turn it into a huge unsigned index.
    return save && k >= 0 ? save->VoiceSwitch(static_cast<uint32_t>(k)) : 0;
  }
  bool VoicesOff() override { return Ctx().settings.m_voiceOn == 0; }
  int32_t EffectSpeed() override {
    engine::ISaveFile* save = script_ ? script_->links().save : nullptr;
    // The fallback of 100 makes StartSlide's duration 2 * (100 - 100) = 0, so without save data
    // the window moves in one step.
    return save ? save->EffectSpeed() : 100;
  }

  bool IsSystemScreenOpen() override { return Host() && Host()->IsSystemScreenOpen(); }
  bool CtrlHeld() override { return Ctx().platform && Ctx().platform->KeyHeld(plat::kVkControl); }
  bool LeftButtonHeld() override {
    engine::IPanelHost* h = Ctx().windows.host;
    return h && h->IsButtonHeld(0);
  }
  // The sound manager is asked for first, so the playing query is made only when there is one.
  bool IsVoicePlaying() override { return Host() && Host()->HasSoundManager() && Host()->IsVoicePlaying(); }
  bool IsWaitSoundPlaying() override {
    return Host() && Host()->HasSoundManager() && Host()->IsWaitSoundPlaying();
  }
  void SetMouseCapture(bool capture) override {
    if (Host()) Host()->SetMouseCapture(capture);
  }
  bool IsKeyClick() override { return Host() && Host()->IsKeyClick(); }
  void ClickEndedWait() override {
    if (Host()) Host()->CancelMediaWait();
  }
  void SetOverrideCursor(int32_t n) override {
    if (engine::CCursorSet* c = Cursors()) c->SetOverrideCursor(n);
  }
  void ClearOverrideCursor() override {
    if (engine::CCursorSet* c = Cursors()) c->ClearOverrideCursor();
  }
  void ShowCursor(int32_t n) override {
    if (engine::CCursorSet* c = Cursors()) c->ShowCursorNow(n);
  }
  void RestoreCursor() override {
    if (engine::CCursorSet* c = Cursors()) c->RestoreCursor();
  }
  // The window layer keeps the client area at the screen's origin.
  plat::Point ClientOrigin() override { return plat::Point{0, 0}; }
  plat::Point CursorPos() override { return Ctx().platform ? Ctx().platform->PointerPos() : plat::Point{}; }
  void SetVariable(int32_t i, int32_t value) override {
    if (link_) link_->SetVariable(i, value);
  }
  bool RightButtonHeld() override { return Ctx().platform && Ctx().platform->AsyncKeyHeld(plat::kVkRButton); }

 private:
  // Looked up on every call and not stored, so a host that is set or cleared later is noticed.
  static engine::IMessageWindowHost* Host() { return Ctx().windows.message_host; }
  static engine::CCursorSet* Cursors() {
    engine::IPanelHost* h = Ctx().windows.host;
    return h ? h->Cursors() : nullptr;
  }

  CScriptContext* script_;
  std::unique_ptr<engine::ScriptMessageLink> link_;
};

// A face number names its image: 0 to 4095, anything else 0.
std::string FaceName(int32_t n, uint8_t letter) {
  if (n < 0 || n > 4095) n = 0;
  char name[16];
  if (letter) {
    // Number 7 with letter 2 gives "FW007B", since 64 + 2 is the code of B. The field is padded to
    // three digits but not cut, so 4095 keeps its four and the name still fits the buffer.
    std::snprintf(name, sizeof name, "FW%03d%c", n, static_cast<char>(64 + letter % 26));
  } else {
    std::snprintf(name, sizeof name, "FW%03d", n);
  }
  return name;
}

// The length of the character at `ch`, judged by where the first zero byte stands. A one-byte
// character therefore needs a terminator straight after it.
size_t CharBytes(const char* ch) { return ch[0] == 0 ? 0 : ch[1] == 0 ? 1 : 2; }

}  // namespace

std::unique_ptr<IMessageWindowLinks> MakeEngineMessageWindowLinks(CScriptContext* script) {
  return std::make_unique<EngineLinks>(script);
}

CMessageWindow::CMessageWindow(IPanelSurfaces* surfaces) : CMessageLogLayer(surfaces) {
  m_charDelay = Ctx().settings.m_messageSpeed / 2;
  // m_width and m_height are still 0 here, so max() keeps the right and bottom edges at 16 and the
  // area is empty, not inverted.
  m_defaultArea = plat::Rect{16, 16, std::max(m_width - 16, 16), std::max(m_height - 16, 16)};
}

CMessageWindow::~CMessageWindow() = default;

void CMessageWindow::SetScript(CScriptContext* script) {
  // Assigning m_ownLinks destroys the previous links, so m_links has to be pointed at the new ones
  // before anything uses it.
  m_ownLinks = MakeEngineMessageWindowLinks(script);
  m_links = m_ownLinks.get();
}

uint32_t CMessageWindow::Clock() const { return Ctx().app.GameClock(); }

// The common test for hurrying through waits and pages. It asks for the strict form of skipping,
// while DelayApplies asks for the loose one; without links nothing is skipped.
bool CMessageWindow::SkipRequested() {
  if (!m_links) return false;
  return m_links->IsSkipping(true) || m_links->CtrlHeld() || m_links->CanSkipMessage();
}

bool CMessageWindow::DelayApplies() {
  if (!m_links) return engine::DelayApplies(m_charDelay, m_delayEnabled != 0, nullptr);
  // The queries capture `this` and live only for this call, and they are built only after the null
  // test because they use m_links unchecked.
  const engine::TypingSkipQueries skip{[this] { return m_links->IsSkipping(false); },
                                       [this] { return m_links->CanSkipMessage(); },
                                       [this] { return m_links->CtrlHeld(); }};
  return engine::DelayApplies(m_charDelay, m_delayEnabled != 0, &skip);
}

// Clamps the default area to the frame and puts the pen at its top left. A default right edge of
// 616 in a window 600 wide becomes 600, while m_defaultArea itself keeps 616.
void CMessageWindow::ResetTextArea() {
  m_textArea = plat::Rect{m_defaultArea.left, m_defaultArea.top, std::min(m_defaultArea.right, m_width),
                          std::min(m_defaultArea.bottom, m_height)};
  m_penX = m_textArea.left;
  m_penY = m_textArea.top;
  m_lineStartX = m_textArea.left;
}

// ---------------------------------------------------------------------------
// Frame images, opening and closing.

bool CMessageWindow::LoadFrameImages(const char* frame, const char* second, const char* third,
                                     const char* button_first, const char* button_second) {
  // The old images and the loaded flag go first, so each early return below leaves a window that
  // counts as having no frame.
  DeleteFrameImages();
  m_frameLoaded = 0;
  auto load = [&](const char* name) -> std::unique_ptr<CAlphaSurface> {
    std::unique_ptr<CAlphaSurface> s = Surfaces() ? Surfaces()->LoadImage(name) : nullptr;
    if (!s) engine::ShowEngineMessage(engine::FormatResourceString(engine::kStrCannotOpen, name), plat::kBoxOk);
    return s;
  };
  auto given = [](const char* name) { return name && *name; };
  if (!given(frame)) return false;
  std::unique_ptr<CAlphaSurface> f = load(frame);
  if (!f) return false;
  std::unique_ptr<CAlphaSurface> s2, s3;
  // An image that is not named may be missing, but one that is named and fails to load ends the
  // whole call.
  if (given(second) && !(s2 = load(second))) return false;
  if (given(third) && !(s3 = load(third))) return false;
  const bool was_shown = m_shown != 0;
  // The old rectangle is kept before the position is zeroed, or the repaint further down would
  // cover the wrong place.
  const plat::Rect old = WindowRect();
  m_shown = 0;
  m_active = 0;
  m_posX = m_posY = m_homeX = m_homeY = 0;
  SetWindowOrigin(0, 0);
  const plat::Point size = f->GetSize();
  auto text = std::make_unique<CAlphaSurface>();
  // The text surface gets the frame's size so that one source rectangle serves both in DrawOnto,
  // and an alpha plane because text is drawn through it.
  if (!text->Create(size.x, size.y, 0) || !text->AllocAlphaPlane(size.x, size.y, true)) return false;
  // m_shown is already 0, so DrawOnto adds nothing of this window to the place it leaves.
  if (was_shown) RepaintScreen(old);
  ComposeFrame(frame, std::move(f), size.x, size.y, std::move(s2), given(second) ? second : "", std::move(s3));
  m_textSurface = std::move(text);
  SetButtonImageNames(button_first, button_second);
  // Set only when the frame, its side images and the text surface are all in place, since other
  // methods take the flag as proof of them.
  m_frameLoaded = 1;
  // An area given through SetTextArea outlives a change of frame; otherwise the default follows
  // the new size.
  if (!m_textAreaSet) m_defaultArea = plat::Rect{16, 16, m_width + 16, m_height + 16};
  SetDefaultLogArea(m_defaultArea);
  return true;
}

void CMessageWindow::ClearTextSurface() {
  if (m_textSurface) m_textSurface->Fill(0, 0, 0, 0);
}

void CMessageWindow::ClearPage() {
  ClearTextSurface();
  // A negative number means no face code has run since the window opened, so face 0 is drawn
  // again. It need not invalidate, as the whole window is repainted next when shown.
  if (m_faceNumber < 0) DrawFace(0, false);
  if (m_shown) InvalidateWindow();
}

// Starts a fresh text use of the window. Bit 0 of m_openBits stands for text and bit 1 for a
// choice; Close and EndChoice clear their own bit, and the window goes away when both are off.
void CMessageWindow::OpenForText() {
  m_use = kUseText;
  m_openBits |= 1;
  ResetTextArea();
  m_faceNumber = -1;
  // A show without a hide before it comes back here.
  m_slide.returnX = m_posX;
  m_slide.returnY = m_posY;
  PrepareButtons();
  ClearTextSurface();
  DrawFace(0, false);
  // Shown last, after the surface is cleared and face 0 drawn, so the first repaint holds no
  // earlier text.
  Show();
}

bool CMessageWindow::OpenWindow() {
  if (!m_frameLoaded || m_shown) return true;
  OpenForText();
  return true;
}

// Opens a hidden window, or wakes one that is shown but inactive, then slides it up from the
// bottom edge to where it stands. m_posY is read as the target before BeginSlide moves it to the
// start.
void CMessageWindow::OpenWithSlide(int32_t duration) {
  if (!m_frameLoaded) return;
  if (!m_shown) {
    OpenForText();
  } else if (!m_active) {
    m_active = 1;
    PrepareButtons();
  }
  BeginSlide(kScreenHeight, m_posY, duration);
}

void CMessageWindow::CloseWithSlide(int32_t duration) {
  if (m_use == kUseClosed) return;
  // A shown but inactive window has been slid away already, so it is closed without a second
  // slide.
  if (m_frameLoaded && m_shown && !m_active) {
    Close();
    return;
  }
  BeginSlide(m_posY, kScreenHeight, duration);
  // Must follow BeginSlide, which clears this flag.
  m_slide.closeAfter = 1;
}

void CMessageWindow::CloseNow() {
  m_shown = 0;
  m_active = 0;
  ReleaseButtons();
  // Repaints the place being left, so it has to come before the position goes back home below, and
  // after m_shown is cleared.
  InvalidateWindow();
  m_faceNumber = -1;
  m_use = kUseClosed;
  m_choiceInput = kInputNone;
  m_choiceCount = 0;
  m_posX = m_homeX;
  m_posY = m_homeY;
  SetWindowOrigin(m_posX, m_posY);
}

// Gives up the text's hold on the window. With m_openBits at 3 it drops to 2, the window stays up
// for the choice and the choices are drawn; from 1 it drops to 0 and the window closes.
void CMessageWindow::Close() {
  m_openBits &= static_cast<uint8_t>(~1u);
  if (!m_openBits) {
    CloseNow();
  } else {
    m_use = kUseChoice;
    DrawChoices();
  }
}

// The counterpart of Close for the choice: 3 drops to 1 and the window returns to text on a
// cleared surface, while 2 drops to 0 and closes it.
void CMessageWindow::EndChoice() {
  m_openBits &= static_cast<uint8_t>(~2u);
  if (!m_openBits) {
    CloseNow();
  } else {
    m_use = kUseText;
    ClearTextSurface();
  }
}

// 0 hidden, 1 shown and active, 2 shown but inactive, as after a finished hide slide.
int32_t CMessageWindow::IsActive() const {
  if (!m_shown) return 0;
  return m_active ? 1 : 2;
}

void CMessageWindow::SetTextArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_defaultArea = plat::Rect{left, top, right, bottom};
  // Only the working area is clamped to the frame. The pen stays where it is until ResetTextArea
  // or a page step moves it.
  m_textArea = plat::Rect{left, top, std::min(right, m_width), std::min(bottom, m_height)};
  m_lineStartX = left;
  m_textAreaSet = 1;
}

void CMessageWindow::AddSpeakerWord(int32_t list, const char* text) {
  if (list < 0 || list >= engine::kSpeakerLists || !text) return;
  m_speakers[static_cast<size_t>(list)].emplace_back(text);
}

// Stops whatever mode is running, typing included, and not just a wait. Unread bytes stay in
// m_text but are not typed, because Update does nothing in idle mode.
void CMessageWindow::CancelWait() {
  if (m_mode == kIdle) return;
  m_mode = kIdle;
  m_delayEnabled = 1;
  if (m_links) m_links->ClearOverrideCursor();
}

// ---------------------------------------------------------------------------
// Text.

int32_t CMessageWindow::ShowText(const uint8_t* stream, int32_t length) {
  // Each text starts from the code state with delay and click waits switched on again, whatever
  // clicks did to the previous one.
  m_text.Assign(stream, length);
  m_delayCountdown = 0;
  m_delayEnabled = 1;
  m_runState = kCodes;
  m_mode = kTyping;
  m_clickWaitsEnabled = 1;
  m_columns = 0;
  m_insertPos = 0;
  m_insert.fill(0);
  // The pen is reset only when no area has been set up yet; otherwise the new text goes on where
  // the last one stopped.
  if (m_textArea.Empty()) ResetTextArea();
  m_lineBuffer.clear();
  std::memset(m_voiceName, 0, sizeof m_voiceName);
  return 0;
}

// One step of the window. An open system screen freezes everything, a slide runs alone, and a
// shown but inactive window stops after that. A hidden window passes these tests, so its text
// still runs, only without a repaint.
void CMessageWindow::Update() {
  if (m_links && m_links->IsSystemScreenOpen()) return;
  if (m_slide.running) {
    SlideStep();
    return;
  }
  if (m_shown && m_active) {
    const plat::Point p = m_links ? m_links->CursorPos() : plat::Point{};
    Frame(Clock(), &p);
  }
  if (m_shown && !m_active) return;
  // The region holds what this one call draws, and the repaint at the end is a single bounding
  // box.
  m_updateRegion.Clear();
  switch (m_mode) {
    case kTyping: Type(); break;
    case kClickWait: ClickWaitStep(); break;
    case kLineTyping: LineSetStep(); break;
    case kLineWait:
      if (m_links && m_links->CtrlHeld()) ReleaseLineWait();
      break;
    default: break;
  }
  if (m_shown) InvalidateRegion(m_updateRegion);
}

// Mirrors the order of tests in Update and has to change with it: if this reports nothing due
// where Update has work, that work may be left waiting.
uint32_t CMessageWindow::IdleDue() {
  if (m_links && m_links->IsSystemScreenOpen()) return engine::kIdleNothingDue;
  if (m_slide.running) return engine::kIdleEveryCall;
  uint32_t due = engine::kIdleNothingDue;
  if (m_shown && m_active) due = CMessageButtonsLayer::IdleDue(Clock());
  else if (m_shown) return due;
  switch (m_mode) {
    case kTyping:
    case kLineTyping: return engine::kIdleEveryCall;
    // ClickWaitStep acts only on a skip request, so without one just the buttons' own next step
    // counts.
    case kClickWait: return SkipRequested() ? engine::kIdleEveryCall : due;
    case kLineWait: return m_links && m_links->CtrlHeld() ? engine::kIdleEveryCall : due;
    default: return due;
  }
}

// Waits out the delay between characters, then runs the states until one of them stops. The call
// in which the countdown runs out only returns: from 30, with 16 passing per call, it goes to 14,
// then -2, and the next call types.
void CMessageWindow::Type() {
  if (m_delayCountdown > 0) {
    const uint32_t t = Clock();
    // The signed difference survives a wrap of the clock, and a clock that went back does not
    // lengthen the delay.
    const int32_t ahead = static_cast<int32_t>(t - m_rememberedTime);
    if (ahead > 0) m_delayCountdown -= ahead;
    m_rememberedTime = t;
    return;
  }
  // Set before the states run, because ReadState may override it for the message that follows.
  m_delayCountdown = SkipRequested() ? 0 : m_charDelay;
  for (;;) {
    Step step = Step::kGoOn;
    switch (m_runState) {
      case kRun: step = TypeRun(); break;
      case kInsert: step = TypeInsert(); break;
      default: step = RunCodes(); break;
    }
    if (step == Step::kStop) return;
  }
}

CMessageWindow::Step CMessageWindow::RunCodes() {
  // An operand cut by the stream's end ends the stream there.
  auto operand = [&](size_t n) {
    // Skipping everything left makes the next pass of the loop below see an empty stream and call
    // FinishText.
    if (m_text.Left() >= n) return true;
    m_text.Skip(m_text.Left());
    return false;
  };
  for (;;) {
    if (m_text.Left() == 0) {
      FinishText();
      return Step::kStop;
    }
    const uint8_t code = m_text.At(0);
    m_text.Skip(1);
    switch (code) {
      // From here the stream holds typed characters until a zero byte, where TypeRun hands control
      // back to the codes.
      case 0xFF:
        m_runState = kRun;
        return Step::kGoOn;
      case 0: EndNameIndent(); break;
      case 1:
        if (operand(4)) SetColourSlot();
        break;
      case 2:
        // The wait is passed over during a skip, or when a click during a playing voice has
        // switched click waits off for this text.
        if (m_clickWaitsEnabled && !SkipRequested()) {
          BeginClickWait();
          return Step::kStop;
        }
        break;
      case 3: PageStep(); break;
      case 4:
        if (operand(1)) {
          const uint8_t k = m_text.At(0);
          m_text.Skip(1);
          PrintStringSlot(k);
        }
        break;
      case 5:
        // Hides the window and ends the script's wait at once, even with bytes left. Unlike
        // CloseNow it leaves position, m_use and m_openBits alone.
        m_shown = 0;
        m_active = 0;
        ReleaseButtons();
        InvalidateWindow();
        if (m_links) m_links->EndTextWait();
        m_mode = kIdle;
        return Step::kStop;
      case 6:
        // True means the page was full, and the rest has to wait for a later Update.
        if (NewLine()) return Step::kStop;
        break;
      case 7:
        if (operand(1)) m_text.Skip(1);
        break;
      case 8:
        if (operand(4)) ReadState(m_text.TakeU32());
        break;
      case 9:
        if (operand(1)) {
          const uint8_t k = m_text.At(0);
          m_text.Skip(1);
          InsertStringSlot(k);
          // Goes back to Type, which now finds kInsert in m_runState and types the inserted text
          // before the next code.
          return Step::kGoOn;
        }
        break;
      case 10:
        if (operand(4)) {
          // The variable's number comes low byte first: bytes 0x2C and 0x01 mean 300.
          const int32_t variable = m_text.At(0) | m_text.At(1) << 8;
          const int32_t width = m_text.At(2), style = m_text.At(3);
          m_text.Skip(4);
          InsertNumber(variable, width, style);
          return Step::kGoOn;
        }
        break;
      case 17:
        if (operand(4)) {
          const int32_t n = static_cast<int32_t>(m_text.TakeU32());
          DrawFace(n, true);
          // Stored as given, even when FaceName falls back to 0 for it. The log records this
          // number, and a value of 0 or more keeps ClearPage from drawing face 0.
          m_faceNumber = n;
        }
        break;
      case 19: Voice(); break;
      default: break;  // codes without effect or operands
    }
  }
}

void CMessageWindow::FinishText() {
  if (m_links) m_links->EndTextWait();
  m_mode = kIdle;
  // A text that typed nothing leaves the save text alone. The buffer is filled from runs only, so
  // inserted strings and numbers are not in it.
  if (m_lineBuffer.empty() || !m_links) return;
  m_links->SetSaveText(m_lineBuffer.c_str());
  if (Ctx().app.m_lineToSaveTitle) m_links->SetSaveTitle(m_lineBuffer.c_str());
}

// How far the pen moves for one character. Outside language 1 it is the font height; in language 1
// it is the measured width, or half the height with fixed pitch or no font, so 8 at height 16.
int32_t CMessageWindow::CharWidth(const char* ch) const {
  if (Ctx().language != 1) return m_fontHeight;
  if (Ctx().app.m_fixedPitchMetrics || !m_font) return m_fontHeight / 2;
  return engine::MeasureTextWithFont(m_font.get(), ch, static_cast<int32_t>(CharBytes(ch)), m_fontHeight);
}

// With the right edge at 600 and a width of 16, a pen at 584 still fits and one at 585 wraps.
bool CMessageWindow::WrapsBefore(const char* ch) {
  // A line with nothing on it takes its first character whatever its width,
  // so a character wider than the area cannot make new lines for ever.
  return m_penX > m_lineStartX && m_penX + CharWidth(ch) > m_textArea.right;
}

// In language 1 lines break at spaces only. At a space it adds up the space and the word after it,
// up to the next space or the run's end: pen 560, six characters of 8 and an edge of 600 give 608,
// so the line breaks here.
bool CMessageWindow::WordWraps() {
  if (!(m_text.At(0) == 0x7F && m_text.At(1) == ' ' && m_text.Left() >= 2)) return false;
  int32_t width = CharWidth(" ");
  for (size_t k = 2; k + 1 < m_text.Left() && m_text.At(k) == 0x7F; k += 2) {
    const uint8_t c = m_text.At(k + 1);
    if (c == ' ' || c == 0) break;
    const char one[2] = {static_cast<char>(c), 0};
    width += CharWidth(one);
  }
  return m_penX > m_lineStartX && m_penX + width > m_textArea.right;
}

// Types a run and gathers neighbouring characters into one piece, drawn at the place where the
// piece began. While the delay applies it stops after one character; otherwise the run goes on
// until it ends or the page is full.
CMessageWindow::Step CMessageWindow::TypeRun() {
  const bool words = Ctx().language == 1;
  std::string piece;
  int32_t piece_x = m_penX;
  int32_t taken = 0;
  const bool hidden = !m_shown;
  auto flush = [&] {
    if (!piece.empty()) {
      DrawPiece(piece_x, m_penY, piece);
      AppendLineBuffer(piece);
      piece.clear();
    }
    // m_penX has already moved past the drawn piece, so this is where the next one starts.
    piece_x = m_penX;
  };
  for (;;) {
    if (m_text.Left() == 0 || m_text.At(0) == 0) {
      // A run the stream's end cuts ends there.
      if (m_text.Left() > 0) m_text.Skip(1);
      flush();
      m_runState = kCodes;
      return Step::kGoOn;
    }
    // At least one character is taken per call, so typing moves on however long the delay. A
    // hidden window has no delay to show.
    if (!hidden && taken >= 1 && DelayApplies()) {
      flush();
      return Step::kStop;
    }
    bool wrap;
    if (words) {
      wrap = WordWraps();
    } else {
      char next[3];
      engine::PeekRunChar(m_text, next, RunTable());
      wrap = next[0] != 0 && WrapsBefore(next);
    }
    if (wrap) {
      flush();
      // The character was only looked at and not taken, so it is still in the stream when typing
      // goes on.
      if (NewLine()) return Step::kStop;
      // The spaces the line broke at are dropped, or the new line would start with a gap.
      if (words) {
        while (m_text.Left() >= 2 && m_text.At(0) == 0x7F && m_text.At(1) == ' ') m_text.Skip(2);
      }
      piece_x = m_penX;
      continue;
    }
    char ch[3];
    bool escape = false;
    if (!engine::TakeRunChar(m_text, ch, escape, RunTable())) continue;
    const size_t bytes = CharBytes(ch);
    // Flushed before the new character is added and the pen moved, so the next piece starts at
    // that character's place.
    if (piece.size() + bytes > kPieceBytes) flush();  // drawn early, before it passes its bytes
    piece.append(ch, bytes);
    m_penX += CharWidth(ch);
    ++taken;
    if (hidden) flush();
  }
}

// Types the buffer filled by InsertStringSlot or InsertNumber, two bytes per character, at the
// same pace as a run.
CMessageWindow::Step CMessageWindow::TypeInsert() {
  for (int32_t taken = 0;; ++taken) {
    if (m_insertPos + 1 >= m_insert.size() || m_insert[m_insertPos] == 0 || m_insert[m_insertPos + 1] == 0) {
      // The end of the text, or a last single byte, which makes no character.
      m_runState = kCodes;
      return Step::kGoOn;
    }
    if (taken >= 1 && DelayApplies()) return Step::kStop;
    const char ch[3] = {m_insert[m_insertPos], m_insert[m_insertPos + 1], 0};
    // m_insertPos has not moved yet, so a character that meets a full page is typed after the page
    // turns. In language 1 inserted text does not wrap.
    if (Ctx().language != 1 && WrapsBefore(ch) && NewLine()) return Step::kStop;
    const int32_t x = m_penX;
    m_penX += CharWidth(ch);
    DrawPiece(x, m_penY, std::string(ch, 2));
    m_insertPos += 2;
  }
}

void CMessageWindow::CountColumns(const std::string& piece) {
  m_columns += engine::CountTextColumns(piece, Ctx().language);
}

void CMessageWindow::AddToRegion(const plat::Rect& r) { m_updateRegion.Add(r); }

// Draws a piece, logs it and notes the area to repaint. The pen must already stand past the piece,
// since the right edge of that area comes from m_penX.
void CMessageWindow::DrawPiece(int32_t x, int32_t y, const std::string& piece) {
  CountColumns(piece);
  if (Ctx().app.m_textLogEnabled) LogPiece(piece);
  if (Ctx().language == 1) {
    // Characters are placed one by one by CharWidth, so the picture agrees with the pen and with
    // the wrap tests.
    int32_t at = x;
    for (char c : piece) {
      const char one[2] = {c, 0};
      DrawText(at, y + 2, one);
      at += CharWidth(one);
    }
  } else {
    DrawText(x, y + 2, piece.c_str());
  }
  // A page step during a skip clears the surface without a repaint; the first piece after it
  // repaints the whole area, or old text would stay on the screen around it.
  if (m_wholeAreaDirty) {
    m_wholeAreaDirty = 0;
    AddToRegion(plat::Rect{m_textArea.left, m_textArea.top, m_textArea.right + 5, m_textArea.bottom});
  } else {
    // Three characters of 16 from x 100 put the pen at 148, and the area reaches to 164 and 21
    // down, one font height wider than the text.
    AddToRegion(plat::Rect{x, y, m_penX + m_fontHeight, y + m_fontHeight + 5});
  }
}

void CMessageWindow::AppendLineBuffer(const std::string& piece) {
  for (size_t i = 0; i < piece.size();) {
    // A byte above 0x80 takes the next byte with it; as the last byte of a piece it counts alone.
    const size_t bytes = static_cast<uint8_t>(piece[i]) > 0x80 && i + 1 < piece.size() ? 2 : 1;
    if (m_lineBuffer.size() + bytes > kLineBufferBytes) return;  // whole characters only
    m_lineBuffer.append(piece, i, bytes);
    i += bytes;
  }
}

// True when the page is full and the caller must stop. With height 16 and the area's bottom at
// 136, a pen at 100 moves to 120, and 120 + 18 is not below 136, so the page ends. The pen stays
// there through a click wait.
bool CMessageWindow::NewLine() {
  m_penX = m_lineStartX;
  m_penY += m_fontHeight + 4;
  if (m_penY + m_fontHeight + 2 < m_textArea.bottom) {
    LogLineBreak();
    return false;
  }
  if (!SkipRequested()) {
    BeginClickWait();
  } else {
    PageStep();
  }
  return true;
}

// Starts an empty page, with the typing delay on again even if a click had switched it off. While
// skipping, the repaint is left to the next drawn piece, so pages that fly past cost less drawing.
void CMessageWindow::PageStep() {
  m_delayEnabled = 1;
  if (SkipRequested()) {
    ClearTextSurface();
    m_wholeAreaDirty = 1;
  } else {
    ClearPage();
  }
  m_penX = m_lineStartX;
  m_penY = m_textArea.top;
  m_columns = 0;
  LogPageEnd();
  if (m_links) m_links->StopVoice();
}

void CMessageWindow::BeginClickWait() {
  m_mode = kClickWait;
  if (!m_links) return;
  // The wait cursor is set only when neither a wait sound nor a voice is playing.
  if (!m_links->IsWaitSoundPlaying() && !m_links->IsVoicePlaying()) m_links->SetOverrideCursor(0);
}

// Only skipping ends the wait here; a click ends it through OnLButtonUp.
void CMessageWindow::ClickWaitStep() {
  if (SkipRequested()) ContinueAfterWait();
}

void CMessageWindow::ContinueAfterWait() {
  m_mode = kTyping;
  // The same limit as in NewLine tells the two kinds of wait apart: one from a full page turns the
  // page, while one from a code in mid-page goes on where it stopped.
  if (m_penY + m_fontHeight + 2 >= m_textArea.bottom) PageStep();
}

// ---------------------------------------------------------------------------
// The codes.

void CMessageWindow::EndNameIndent() {
  // A pen still at the indented start goes back to the left edge. Further along a line it stays,
  // and only the following lines lose the indent.
  if (m_penX == m_lineStartX) m_penX = m_textArea.left;
  m_lineStartX = m_textArea.left;
  m_logIndentPending = 0;
}

void CMessageWindow::SetColourSlot() {
  const uint8_t slot = m_text.At(0);
  // The colour comes low byte first: slot 1 with bytes 0x10, 0x20, 0x30 gets 0x302010. A slot out
  // of range is read past here and ignored by SetFrameColor.
  const uint32_t colour = static_cast<uint32_t>(m_text.At(1)) | static_cast<uint32_t>(m_text.At(2)) << 8 |
                          static_cast<uint32_t>(m_text.At(3)) << 16;
  m_text.Skip(4);
  SetFrameColor(slot, colour);
}

void CMessageWindow::PrintStringSlot(int32_t slot) {
  if (const char* s = WindowString(slot)) {
    const int32_t x = m_textArea.left;
    const int32_t width = DrawText(x, m_penY + 2, s);
    AddToRegion(plat::Rect{x, m_penY, x + width + m_fontHeight, m_penY + m_fontHeight + 5});
    m_penX += width;
  }
  // Later lines start where the printed string ends. With the left edge at 16 and a string 64
  // wide, they are indented to 80.
  m_lineStartX = m_penX;
}

void CMessageWindow::InsertStringSlot(int32_t slot) {
  m_insert.fill(0);
  // At most 256 bytes, so the buffer always keeps its terminator.
  if (const char* s = WindowString(slot)) std::memcpy(m_insert.data(), s, strnlen(s, kInsertBytes));
  m_insertPos = 0;
  m_runState = kInsert;
}

void CMessageWindow::InsertNumber(int32_t variable, int32_t width, int32_t style) {
  const std::string text = engine::FullWidthNumber(m_links ? m_links->GetVariable(variable) : 0, width, style);
  m_insert.fill(0);
  // The zero fill above supplies the end mark that TypeInsert looks for after the copied bytes.
  std::memcpy(m_insert.data(), text.data(), std::min(text.size(), kInsertBytes));
  m_insertPos = 0;
  m_runState = kInsert;
}

// Adjusts the typing pace to whether the message was read. With bit 1 of the flags set, a read
// message gets 3 and no delay, and an unread one gets 2 and the normal delay back.
void CMessageWindow::ReadState(uint32_t operand) {
  if (!m_links) return;
  const int32_t n = m_links->EvalValue(operand);
  if (m_links->IsMessageRead(n)) {
    m_links->SetReadSkipFlags(static_cast<uint8_t>(m_links->GetReadSkipFlags() | 1));
    if (m_links->GetReadSkipFlags() & 2) {
      m_links->SetReadSkipFlags(3);
      m_delayCountdown = 0;
    }
  } else {
    if (m_links->GetReadSkipFlags() & 2) {
      m_links->SetReadSkipFlags(2);
      m_delayCountdown = m_charDelay;
    }
    // Marked only after the test above, or a message would count as read on its first showing.
    m_links->MarkMessageRead(n);
  }
}

void CMessageWindow::Voice() {
  char whole[engine::kVoiceOperandBytes + 1];
  const size_t n = engine::ReadVoiceOperand(m_text, whole);
  // The kept name is cleared and cut to its fixed size for the log, while loading and the speaker
  // check use the whole name.
  std::memset(m_voiceName, 0, sizeof m_voiceName);
  std::memcpy(m_voiceName, whole, std::min(n, engine::kVoiceNameBytes));
  if (!m_links) return;
  m_links->StopVoice();
  m_links->LoadVoice(std::string_view(whole, n));
  if (VoiceCheck(whole, n)) m_links->PlayVoice();
}

// Decides whether a loaded voice is played; m_links must not be null, which Voice has checked. A
// speaker list that matches decides by its own switch even when that is off, and the default
// speaker counts only when no list matches.
bool CMessageWindow::VoiceCheck(const char* name, size_t length) {
  if (SkipRequested() || m_links->VoicesOff()) return false;
  bool matched = false, on = false;
  engine::ForEachSpeakerMatch(m_speakers, name, length, [&](int32_t list) {
    matched = true;
    on = (m_links->VoiceOption(list % engine::kSpeakerLists) & 2) != 0;
    return on;
  });
  if (matched) return on;
  return (m_links->VoiceOption(m_defaultSpeaker % engine::kSpeakerLists) & 2) != 0;
}

bool CMessageWindow::DrawFace(int32_t n, bool invalidate) {
  if (!m_frameSurface || !Surfaces()) return false;
  std::unique_ptr<CAlphaSurface> face = Surfaces()->LoadImage(FaceName(n, Ctx().settings.m_frameImageVariant));
  // The face is loaded before anything is drawn, so a failure leaves the frame as it was.
  if (!face) return false;
  std::unique_ptr<CAlphaSurface> blank = Surfaces()->LoadImage("FW000");
  // Without the blank face the face keeps its own size.
  plat::Point size = face->GetSize();
  const plat::Point at{m_faceX, m_faceY};
  if (blank) {
    size = blank->GetSize();
    // The blank goes first to cover the previous face, and its size then bounds both the new face
    // and the repaint.
    m_frameSurface->Blit(at, *blank, plat::Rect{0, 0, size.x, size.y});
  }
  m_frameSurface->Blit(at, *face, plat::Rect{0, 0, size.x, size.y});
  if (invalidate) InvalidateArea(m_faceX, m_faceY, size.x, size.y);
  return true;
}

// ---------------------------------------------------------------------------
// The log.

void CMessageWindow::LogPiece(const std::string& piece) {
  // A line's indent is logged only once text follows the break.
  if (m_logIndentPending) LogIndent();
  const uint8_t speaker =
      engine::FindSpeaker(m_speakers, m_voiceName, strnlen(m_voiceName, engine::kVoiceNameBytes), m_defaultSpeaker);
  Append(piece, m_fontHeight, m_italic, m_faceNumber, speaker, m_voiceName);
}

void CMessageWindow::LogIndent() {
  // Cleared before the loop, because LogPiece calls back here while the flag is set and would not
  // come to an end.
  m_logIndentPending = 0;
  const int32_t indent = m_lineStartX - m_textArea.left;
  const int32_t step = CharWidth(kFullSpace);
  // A step of zero would keep the loop below from ending.
  if (step <= 0) return;
  // Rounds up to whole spaces: an indent of 40 with a step of 16 logs three.
  for (int32_t sum = 0; sum < indent; sum += step) LogPiece(kFullSpace);
}

void CMessageWindow::LogLineBreak() {
  if (Ctx().app.m_textLogEnabled) {
    Append(kLineBreak, m_fontHeight, m_italic, m_faceNumber, m_defaultSpeaker, m_voiceName);
  }
  m_logIndentPending = 1;
}

void CMessageWindow::LogPageEnd() {
  if (Ctx().app.m_textLogEnabled) {
    Append(kLineBreak, m_fontHeight, m_italic, m_faceNumber, m_defaultSpeaker, m_voiceName);
    // The break closes the line first; then the message ends, so the next text logged starts a new
    // page in the backlog.
    EndMessage();
  }
  m_logIndentPending = 0;
}

// ---------------------------------------------------------------------------
// Slides.

void CMessageWindow::BeginSlide(int32_t from_y, int32_t to_y, int32_t duration) {
  // Sets up a slide in y and puts the window at its start without a repaint, which SlideStep does.
  // It clears closeAfter, returnSlide and hiding, so a caller that wants one of them sets it
  // afterwards.
  m_slide.startX = m_slide.endX = m_posX;
  m_slide.startY = from_y;
  m_slide.endY = to_y;
  m_slide.distance = to_y - from_y;
  m_slide.duration = static_cast<uint32_t>(std::max(duration, 0));
  m_slide.startTime = Clock();
  m_slide.running = 1;
  m_slide.closeAfter = 0;
  m_slide.returnSlide = 0;
  m_slide.hiding = 0;
  m_posY = from_y;
  SetWindowOrigin(m_posX, m_posY);
  if (m_links) m_links->SetSlideDone(false);
}

void CMessageWindow::SlideStep() {
  const plat::Rect old = WindowRect();
  // Unsigned subtraction gives the right time even across a wrap of the clock.
  const uint32_t elapsed = Clock() - m_slide.startTime;
  // This test also keeps a duration of 0 away from the division below.
  const bool done = elapsed >= m_slide.duration;  // a slide of 0 ms ends at once
  if (done) {
    m_posY = m_slide.endY;
    m_slide.running = 0;
  } else {
    // Widened to 64 bits because distance times elapsed time can pass 32. From 480 to 340 in 200
    // ms, 50 ms make a step of 35 and a y of 445.
    const int64_t step = static_cast<int64_t>(std::abs(m_slide.distance)) * elapsed / m_slide.duration;
    m_posY = static_cast<int32_t>(m_slide.distance < 0 ? m_slide.startY - step : m_slide.startY + step);
  }
  SetWindowOrigin(m_posX, m_posY);
  RepaintMoved(old);
  if (!done) return;
  if (m_slide.closeAfter) {
    m_slide.closeAfter = 0;
    // Back home before Close, because a window kept open for a choice is drawn there and not below
    // the edge.
    m_posX = m_homeX;
    m_posY = m_homeY;
    Close();
  }
  // Told last, so the script advances only after the window has closed or arrived.
  if (m_links) m_links->SetSlideDone(true);
}

// Hides the window downwards or brings it back. A slide begun by opening or closing is not
// interrupted, but a hide or show may turn round halfway.
void CMessageWindow::StartSlide(int32_t hide) {
  if ((m_slide.running && !m_slide.returnSlide) || !m_frameLoaded || !m_shown) return;
  const int32_t speed = std::clamp(m_links ? m_links->EffectSpeed() : 100, 0, 100);
  // Speed 40 gives 120 ms and speed 100 gives 0.
  const int32_t duration = 2 * (100 - speed);
  // Any other value slides back, and so does 1 on a window that is already inactive.
  if (hide == 1 && m_active) {
    if (m_captured) {
      if (m_links) m_links->SetMouseCapture(false);
      m_captured = 0;
    }
    // During a running slide the position is only a point on the way, so the return place kept
    // earlier must stand.
    if (!m_slide.running) {
      m_slide.returnX = m_posX;
      m_slide.returnY = m_posY;
    }
    SetActive(0, 0);
    BeginSlide(m_posY, kScreenHeight, duration);
    m_slide.hiding = 1;
  } else {
    SetActive(1, 0);
    BeginSlide(m_posY, m_slide.returnY, duration);
  }
  // Set after BeginSlide has cleared it; it is what lets the next call replace this slide.
  m_slide.returnSlide = 1;
}

// ---------------------------------------------------------------------------
// Input.

void CMessageWindow::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (!m_shown || !m_active || m_slide.running) return;
  const plat::Point p{x, y};
  // The panel's buttons see the press first, whatever the window is used for.
  CPanel::OnLButtonDown(flags, &p);
  if (m_use == kUseChoice) {
    OnChoiceButtonDown(p);
    return;
  }
  if (m_mode == kTyping || m_mode == kLineTyping) {
    // A click while a voice plays makes RunCodes pass over the click waits still to come in this
    // text.
    if (m_links && m_links->IsVoicePlaying()) m_clickWaitsEnabled = 0;
    return;
  }
  // The press only arms the click by capturing the mouse; the wait goes on at the release.
  if (m_mode == kClickWait || m_mode == kLineWait || (m_mode == kIdle && SkipRequested())) {
    if (m_links) m_links->SetMouseCapture(true);
    m_captured = 1;
  }
}

void CMessageWindow::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const plat::Point p{x, y};
  if (m_shown) CPanel::OnLButtonUp(flags, &p);
  if (m_use == kUseChoice) {
    OnChoiceButtonUp(p);
    return;
  }
  if (m_captured) {
    const bool inside = plat::kScreenRect.Contains(p);
    // Letting go outside the screen gives the click up, unless it came from a key, where the
    // pointer's place does not matter.
    if (inside || (m_links && m_links->IsKeyClick())) {
      if (m_mode == kLineWait) {
        ReleaseLineWait();
      } else if (m_mode != kIdle) {
        // A finished text stays finished: only a wait goes on.
        ContinueAfterWait();
      }
      if (m_links) {
        m_links->ClearOverrideCursor();
        m_links->ClickEndedWait();
      }
    }
    // The capture is released whether or not the click counted, so the mouse is not left bound to
    // the window.
    if (m_links) m_links->SetMouseCapture(false);
    m_captured = 0;
  }
  // The delay stays off until PageStep, ShowText or CancelWait switches it on.
  if (m_mode == kTyping || m_mode == kLineTyping) m_delayEnabled = 0;
}

void CMessageWindow::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  const plat::Point origin = m_links ? m_links->ClientOrigin() : plat::Point{};
  if (m_shown && m_active) {
    // The panel takes client points, so the client area's origin is subtracted here, while the
    // hover test below adds it to the window instead.
    const plat::Point client{x - origin.x, y - origin.y};
    CPanel::OnMouseMove(flags, &client);
  }
  if (m_use == kUseChoice) {
    OnChoiceMouseMove(flags, plat::Point{x, y});
    return;
  }
  // The cursor is left alone while the left button is down.
  if (!m_links || m_links->LeftButtonHeld()) return;
  const plat::Rect r = WindowRect();
  const plat::Rect on_screen{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  if (m_shown && m_hoverCursor && on_screen.Contains(plat::Point{x, y})) {
    m_links->ShowCursor(2);
  } else {
    m_links->RestoreCursor();
  }
}

// ---------------------------------------------------------------------------
// Drawing over a picture.

void CMessageWindow::DrawOnto(CAlphaSurface& target, plat::Point at, const plat::Rect& area) const {
  if (!m_frameLoaded || !m_shown) return;
  // A hidden-away window still has m_shown set, so this is what keeps it out of the picture once
  // its slide has ended.
  if (!m_active && !m_slide.running) return;
  const plat::Rect overlap = area.Intersect(WindowRect());
  if (overlap.Empty()) return;
  // For an area starting at (0, 300) drawn to (0, 0) and a window at (20, 340), the copy goes to
  // (20, 40) and starts at (0, 0) of the window's pictures.
  const plat::Point dest{at.x + overlap.left - area.left, at.y + overlap.top - area.top};
  const plat::Rect src{overlap.left - m_posX, overlap.top - m_posY, overlap.right - m_posX, overlap.bottom - m_posY};
  // The frame goes first, so the text lies over it.
  if (m_frameSurface) target.DrawTransparent(dest, *m_frameSurface, src);
  if (m_textSurface) target.DrawTransparent(dest, *m_textSurface, src);
}

}  // namespace branch2
