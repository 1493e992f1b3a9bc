// A message box drawn by the toolkit: an icon, the text broken to fit, and
// the buttons of the box's flags (BoxFlags), whose ids are the answers
// (kIdOk, kIdCancel, kIdYes, kIdNo, kIdAbort, kIdRetry, kIdIgnore). The
// first button is the default; Escape and the close box answer Cancel, an
// OK-only box answers OK, and the Yes/No and Abort/Retry/Ignore boxes have
// neither.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"

namespace plat::ui {

class MessageBoxDialog final : public Dialog {
 public:
  MessageBoxDialog(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags);

  const std::string& text() const { return text_; }
  uint32_t flags() const { return flags_; }
  // The button ids, in their order.
  const std::vector<int32_t>& buttons() const { return buttons_; }

  bool OnInitDialog() override;
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnCancel() override;
  Kind ModalKind() const override { return Kind::kMessageBox; }
  int32_t ModalId() const override { return 0; }

 protected:
  void BuildControls() override;
  void PaintClient(Canvas& c) override;

 private:
  std::string text_;
  uint32_t flags_;
  std::vector<int32_t> buttons_;
  Rect icon_;
  Rect text_rect_;
};

}  // namespace plat::ui
