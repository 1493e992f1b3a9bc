// The layer manager's forwarders of the message windows' choices and item
// texts: each passes the operation on to the window set (nothing without one).
#include "graphics/layer_manager.h"

namespace engine {

// Tests m_messageWindows anew on each call and hands the arguments over in their given order. A
// call made while there is no window set is dropped, not kept for later, and since every method
// here returns void the caller gets no sign of it. No state is held or changed in this code.
void CLayerManager::EndAllChoices() {
  if (m_messageWindows) m_messageWindows->EndAllChoices();
}

void CLayerManager::SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                    uint32_t c6) {
  if (m_messageWindows) m_messageWindows->SetChoiceColors(i, c1, c2, c3, c4, c5, c6);
}

// Neither the window index i, the item number nor the text pointer is checked at this level; they
// reach the window set exactly as the caller gave them.
void CLayerManager::SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w,
                                  int32_t h) {
  if (m_messageWindows) m_messageWindows->SetChoiceItem(i, item, text, x, y, w, h);
}

void CLayerManager::ClearChoiceItems(int32_t i) {
  if (m_messageWindows) m_messageWindows->ClearChoiceItems(i);
}

void CLayerManager::ShuffleChoiceItems(int32_t i) {
  if (m_messageWindows) m_messageWindows->ShuffleChoiceItems(i);
}

void CLayerManager::AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                                   uint32_t colour1, uint32_t colour2) {
  if (m_messageWindows) m_messageWindows->AddChoiceLabel(i, text, x, y, w, h, colour1, colour2);
}

void CLayerManager::BeginChoice(int32_t i, int32_t count, uint32_t flags) {
  if (m_messageWindows) m_messageWindows->BeginChoice(i, count, flags);
}

void CLayerManager::EndChoice(int32_t i) {
  if (m_messageWindows) m_messageWindows->EndChoice(i);
}

// The variable is passed on as its number; its value is not read here.
void CLayerManager::SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) {
  if (m_messageWindows) m_messageWindows->SetChoiceInput(i, variable, mode);
}

// The stream is handed on as a pointer with its byte length, without a copy, so the caller's
// buffer must stay valid at least for the call.
void CLayerManager::SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) {
  if (m_messageWindows) m_messageWindows->SetMessageWindowItemText(i, stream, length, n);
}

void CLayerManager::StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) {
  if (m_messageWindows) m_messageWindows->StartMessageWindowItemText(i, stream, length);
}

}  // namespace engine
