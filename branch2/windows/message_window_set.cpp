/*
 * Passes each call on to the single CMessageWindow in m_window, after testing that there is one.
 * Calls made before Create are therefore dropped or get a fixed answer: mostly 0 or false, but
 * null for the frame surface, -1 for the log page and the idle constant for IdleDue. The script
 * pointer is the one setting kept here, so a window made later still gets it. Text, images, log
 * and choices live in the window and must be set again after another Create.
 */
#include "branch2/windows/message_window_set.h"

#include <algorithm>

#include "branch2/script/script_context.h"
#include "engine/idle_services.h"

namespace branch2 {

// Destroys the window with the holder. The surfaces and the script are plain pointers that the
// holder does not own, so they are left alone.
CMessageWindowSet::~CMessageWindowSet() = default;

bool CMessageWindowSet::Create() {
  // The old window is destroyed before the new one is built. With the assignment alone, the new
  // window would be constructed while the old one still existed.
  m_window.reset();
  m_window = std::make_unique<CMessageWindow>(surfaces_);
  // A window without a script is not told so through SetScript, while the buttons get the pointer
  // even when it is null. The holder's own SetScript hands null to both.
  if (script_) m_window->SetScript(script_);
  m_window->SetButtonsScript(script_);
  return true;
}

// Stores the pointer first, so the order of SetScript and Create does not matter: with no window
// yet, Create reads script_ later. Passing null disconnects an existing window and its buttons.
void CMessageWindowSet::SetScript(CScriptContext* script) {
  script_ = script;
  if (m_window) {
    m_window->SetScript(script);
    m_window->SetButtonsScript(script);
  }
}

// ---------------------------------------------------------------------------
// The holder's own operations.

void CMessageWindowSet::DrawWindow(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) {
  if (m_window) m_window->DrawOnto(target, dest, src);
}

// IsActive answers a number with three states and not a bool, so a test for non-zero also accepts
// a window that is shown but not active. IsAnyMessageWindowBusy compares with 1 for this reason.
int32_t CMessageWindowSet::GetState() { return m_window ? m_window->IsActive() : 0; }

int32_t CMessageWindowSet::GetColumnCount() { return m_window ? m_window->GetColumnCount() : 0; }

// Also reached through SetMessageWindowStatus, which casts its unsigned value to int32_t.
// GetMessageWindowStatus casts back, so a saved value returns unchanged in width.
void CMessageWindowSet::SetColumnCount(int32_t n) {
  if (m_window) m_window->SetColumnCount(n);
}

void CMessageWindowSet::CancelWait() {
  if (m_window) m_window->CancelWait();
}

// Null without a window, so the caller has to test the result before drawing.
CAlphaSurface* CMessageWindowSet::GetFrameSurface() { return m_window ? m_window->FrameSurface() : nullptr; }

void CMessageWindowSet::SetCursorPoint(const plat::Point* point) {
  if (m_window) m_window->SetCursorPoint(point);
}

void CMessageWindowSet::OnKeyDown(uint32_t key) {
  // The holder's key calls carry the key code alone; the window's two further arguments are filled
  // with 0, here and in OnKeyUp.
  if (m_window) m_window->OnKeyDown(key, 0, 0);
}

void CMessageWindowSet::OnKeyUp(uint32_t key) {
  if (m_window) m_window->OnKeyUp(key, 0, 0);
}

// ---------------------------------------------------------------------------
// What the layer manager forwards.

void CMessageWindowSet::SlideMessageWindow(bool out) {
  // HideMessageWindow and HideAllMessageWindows end here too. Hiding is `out` = true and starts
  // slide 1; showing again starts slide 0.
  if (m_window) m_window->StartSlide(out ? 1 : 0);
}

void CMessageWindowSet::OnLButtonDown(uint32_t flags, plat::Point point) {
  if (m_window) m_window->OnLButtonDown(flags, point.x, point.y);
}

void CMessageWindowSet::OnLButtonUp(uint32_t flags, plat::Point point) {
  if (m_window) m_window->OnLButtonUp(flags, point.x, point.y);
}

void CMessageWindowSet::OnMouseMove(uint32_t flags, plat::Point point) {
  if (m_window) m_window->OnMouseMove(flags, point.x, point.y);
}

void CMessageWindowSet::CloseMessageWindow() {
  if (m_window) m_window->Close();
}

void CMessageWindowSet::ShowMessageText(const uint8_t* stream, int32_t length) {
  if (m_window) m_window->ShowText(stream, length);
}

void CMessageWindowSet::Update() {
  if (m_window) m_window->Update();
}

bool CMessageWindowSet::IsInClickWait() { return m_window && m_window->IsInClickWait(); }

bool CMessageWindowSet::IsSliding() { return m_window && m_window->IsSliding(); }

// Without a window the answer is the idle services' own constant for nothing due, so an empty
// holder asks for no work.
uint32_t CMessageWindowSet::IdleDue() { return m_window ? m_window->IdleDue() : engine::kIdleNothingDue; }

// ---------------------------------------------------------------------------
// The script's operations.

void CMessageWindowSet::SetMessageWindowStyleFlag(int32_t, int32_t which, bool value, bool recreate) {
  if (m_window) m_window->SetFrameFlag(which, value ? 1 : 0, recreate);
}

void CMessageWindowSet::SetMessageWindowTextColor(int32_t, int32_t slot, uint32_t colour) {
  if (m_window) m_window->SetFrameColor(slot, colour);
}

void CMessageWindowSet::MoveMessageWindow(int32_t, int32_t x, int32_t y) {
  if (m_window) m_window->MoveWindow(x, y);
}

bool CMessageWindowSet::LoadMessageWindowImages(int32_t, const char* frame, const char* second, const char* third,
                                                const char* button) {
  // This form has one button name, so the fifth name goes in as null. LoadMessageWindowImageSet
  // fills both button names.
  return m_window && m_window->LoadFrameImages(frame, second, third, button, nullptr);
}

bool CMessageWindowSet::LoadMessageWindowImageSet(int32_t, const char* const (&names)[6]) {
  return m_window && m_window->LoadFrameImages(names[0], names[1], names[2], names[3], names[4]);
}

// The text comes with a length and need not end in a zero, but SetStringSlot takes a C string, so
// a terminated copy is made. Text "abcdef" with length 3 arrives as "abc".
void CMessageWindowSet::SetMessageWindowString(int32_t, int32_t slot, const char* text, int32_t length) {
  // A null text leaves the slot as it was; an empty text with length 0 still reaches the window.
  if (!m_window || !text) return;
  // A negative length becomes 0; cast directly to size_t it would ask for a huge string. The
  // temporary string lives only until the call returns, so the pointer is good just for that long.
  m_window->SetStringSlot(slot, std::string(text, static_cast<size_t>(std::max(length, 0))).c_str());
}

void CMessageWindowSet::SetMessageWindowTextSpeed(int32_t, int32_t delay) {
  if (m_window) m_window->SetCharacterDelay(delay);
}

void CMessageWindowSet::SetMessageWindowFontSize(int32_t, int32_t size) {
  if (m_window) m_window->SetFontHeight(size);
}

// Hands over a whole word of bits in one call, where SetMessageWindowStyleFlag passes one flag by
// its index.
void CMessageWindowSet::SetMessageWindowFontStyle(int32_t, uint32_t bits) {
  if (m_window) m_window->SetFrameFlags(bits);
}

void CMessageWindowSet::OpenMessageWindow(int32_t) {
  if (m_window) m_window->OpenWindow();
}

void CMessageWindowSet::OpenMessageWindowWithSlide(int32_t, int32_t duration) {
  if (m_window) m_window->OpenWithSlide(duration);
}

void CMessageWindowSet::CloseMessageWindowWithSlide(int32_t, int32_t duration) {
  if (m_window) m_window->CloseWithSlide(duration);
}

void CMessageWindowSet::SetMessageTextArea(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (m_window) m_window->SetTextArea(left, top, right, bottom);
}

void CMessageWindowSet::SetMessageWindowFacePosition(int32_t, int32_t x, int32_t y) {
  if (m_window) m_window->SetFacePosition(x, y);
}

void CMessageWindowSet::SetChoiceColors(int32_t, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                        uint32_t c6) {
  if (m_window) m_window->SetChoiceColors(c1, c2, c3, c4, c5, c6);
}

void CMessageWindowSet::SetChoiceItem(int32_t, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                                      int32_t h) {
  if (m_window) m_window->SetChoiceItem(item, text, x, y, w, h);
}

void CMessageWindowSet::ClearChoiceItems(int32_t) {
  if (m_window) m_window->ClearChoiceItems();
}

void CMessageWindowSet::ShuffleChoiceItems(int32_t) {
  if (m_window) m_window->ShuffleChoices();
}

void CMessageWindowSet::AddChoiceLabel(int32_t, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                                       uint32_t colour1, uint32_t colour2) {
  if (m_window) m_window->AddChoiceArea(text, x, y, w, h, colour1, colour2);
}

void CMessageWindowSet::BeginChoice(int32_t, int32_t count, uint32_t flags) {
  if (m_window) m_window->BeginChoice(count, flags);
}

void CMessageWindowSet::EndChoice(int32_t) {
  if (m_window) m_window->EndChoice();
}

void CMessageWindowSet::SetChoiceInput(int32_t, uint32_t variable, int32_t mode) {
  if (m_window) m_window->SetInputMode(variable, mode);
}

void CMessageWindowSet::SetMessageWindowItemText(int32_t, const uint8_t* stream, int32_t length, int32_t n) {
  // The line number comes last in the service call but first in the window's, so keep the order in
  // mind when changing either side.
  if (m_window) m_window->SetLineStream(n, stream, length);
}

void CMessageWindowSet::StartMessageWindowItemText(int32_t, const uint8_t* stream, int32_t length) {
  if (m_window) m_window->BeginLineSet(stream, length);
}

bool CMessageWindowSet::IsAnyMessageWindowBusy() {
  // Typing counts by itself, while a choice counts only in state 1. A choice in a window that is
  // shown but not active (state 2) therefore does not make it busy.
  return m_window && (m_window->IsTypingShown() || (m_window->IsActive() == 1 && m_window->IsChoiceTakingInput()));
}

bool CMessageWindowSet::IsMessageWindowBusy() { return m_window && m_window->HasContentShown(); }

// ---------------------------------------------------------------------------
// The log.

void CMessageWindowSet::AddMessageWindowVoicePrefix(int32_t list, const char* name) {
  if (m_window) m_window->AddSpeakerWord(list, name);
}

void CMessageWindowSet::SetLogSpeakerDefault(uint8_t speaker) {
  if (m_window) m_window->SetDefaultSpeaker(speaker);
}

bool CMessageWindowSet::HasLogHistory() { return m_window && m_window->HasLogHistory(); }

void CMessageWindowSet::ClearTextLog() {
  if (m_window) m_window->ClearLog();
}

void CMessageWindowSet::RelayoutLog() {
  if (m_window) m_window->Relayout();
}

int32_t CMessageWindowSet::GetLogPageCount() { return m_window ? m_window->GetPageCount() : 0; }

// Without a window `out` is not touched, so the caller should read it only after true.
bool CMessageWindowSet::GetLogVoiceName(int32_t page, std::string& out) {
  return m_window && m_window->GetPageVoiceName(page, out);
}

// Translates the window's own log entry into the engine's record. Only the face and the speaker
// are carried over, and on false `out` keeps what it held.
bool CMessageWindowSet::GetLogRecord(int32_t page, engine::LogPageRecord& out) {
  CLogPageEntry entry;
  if (!m_window || !m_window->GetPageEntry(page, entry)) return false;
  out.face = entry.face;
  out.speaker = entry.speaker;
  return true;
}

// The service's SetMessageWindowLogArea comes through here with `set` fixed at 1; a direct caller
// picks the value.
void CMessageWindowSet::SetLogArea(const plat::Rect& area, uint8_t set) {
  if (m_window) m_window->SetLogArea(area, set);
}

void CMessageWindowSet::SetLogSpacing(int32_t a, int32_t b) {
  if (m_window) m_window->SetLogSpacing(a, b);
}

bool CMessageWindowSet::DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface* target,
                                    const CLogPageStyle& style, plat::Rect* bounds) {
  return m_window && m_window->DrawPage(page, x, y, target, style, bounds);
}

// The -1 keeps a missing window apart from page 0.
int32_t CMessageWindowSet::SetLogPage(int32_t page) { return m_window ? m_window->SetCurrentPage(page) : -1; }

}  // namespace branch2
