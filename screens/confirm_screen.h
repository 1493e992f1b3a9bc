// The yes-or-no question over the current screen (screen 3 of the screen
// manager). Its variant is the kind: 0 a message box with the given text and
// two small buttons, 1 the quit picture, 2 the back-to-the-title picture;
// any other kind shows nothing but still answers Enter (yes, the focus),
// Escape and the right button (no). The answer goes once to the opener's
// callback, after the screen under the question has been put back.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/engine_objects.h"
#include "windows/panel.h"

namespace engine {

class CConfirmScreen : public CPanel {
 public:
  enum Kind : int32_t { kMessageBox = 0, kQuit = 1, kBackToTitle = 2 };
  enum Item : int32_t { kYes = 0, kNo = 1, kNoByCancel = 2 };

  void OnStateOpening() override;
  void OnStateClosing() override;
  void MoveFocus(uint32_t key) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnItemClick(int32_t item) override;
  void DrawItemNormal(int32_t item, int32_t flag) override;
  void DrawItemHighlight(int32_t item, int32_t flag) override;
  void DrawItemPressed(int32_t item, int32_t flag) override;
  // Opens instead of Open: the picture of the kind, the text (kept only when
  // it is 1 to 254 bytes), the callback and its argument.
  virtual bool OpenWithText(const char* text, ConfirmCallback callback, uintptr_t argument);

  char m_text[255] = {};
  ConfirmCallback m_callback = nullptr;
  uintptr_t m_callbackArg = 0;
  int32_t m_answer = 0;
  // The items' images: normal at 0, highlighted at 3, pressed at 6 (and a
  // fourth state at 9), yes at +0 and no at +1.
  std::array<CPanelPart, 12> m_itemParts{};

 private:
  void SetupMessageBox();
  void SetupQuestionPicture(std::string_view picture);
  void DrawMessageBox();
  void DrawQuestionPicture();
  void CloseMessageBox();
  void ClosePicture(bool wait_for_yes);
  // Draws `item` in state 0 normal, 1 highlighted, 2 pressed.
  void DrawItem(int32_t item, int32_t state);
  void RestoreCursorAndInput();
};

}  // namespace engine
