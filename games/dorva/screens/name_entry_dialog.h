// DORVA's name-entry dialog (template 192, "主人公名前登録"): one edit
// field for the hero's name, OK and "ｷｬﾝｾﾙ", and under the field a line
// that shows the length hint in languages 1 to 3 (language 0 puts it into
// the caption). The field's limit is the maximum in bytes; the input method
// is on while the field has the focus, which it gets when the dialog opens
// and loses on every way out (OK, Cancel, the close box).
//
// CNameEntryRunner is the script's INameEntry over it: the main window
// runs the dialog modally over the game picture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "games/dorva/script/name_entry.h"
#include "platform/ui/dialog.h"

namespace engine {
class IHostWindow;
}

namespace plat::ui {
class EditControl;
}

namespace dorva {

class CNameEntryDialog final : public plat::ui::Dialog {
 public:
  enum : int32_t {
    kTemplateId = 192,
    kIdName = 1086,
    kIdHint = 1106,
  };
  static constexpr int32_t kTextBytes = 256;
  static constexpr int32_t kDefaultMaxLength = 4;

  // `language` 0 Japanese, 1 to 3 the others (the hint's place).
  explicit CNameEntryDialog(uint32_t language);

  // Refused (false, nothing preset) when longer than twice the maximum.
  bool SetText(std::string_view cp932);
  // Clamped to 0-256; true when it had to clamp.
  bool SetMaxLength(int32_t bytes);
  const std::string& Text() const { return m_text; }
  int32_t MaxLength() const { return m_maxLength; }
  plat::ui::EditControl* edit() const { return m_edit; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override;
  // Binds the edit member to control 1086.
  void DoDataExchange();

 private:
  // The field's text, at most 256 bytes.
  std::string FieldText();

  uint32_t m_language;
  plat::ui::EditControl* m_edit = nullptr;
  std::string m_text;
  int32_t m_maxLength = kDefaultMaxLength;
};

// The length hint: "　（入力最大文字数：%d文字）" with `count`.
std::string NameEntryHint(int32_t count);

class CNameEntryRunner final : public INameEntry {
 public:
  // The dialogs run on `host` (null: every run ends as a cancel).
  CNameEntryRunner(engine::IHostWindow* host, uint32_t language) : m_host(host), m_language(language) {}

  void Begin() override;
  bool SetText(std::string_view cp932) override;
  bool SetMaxLength(int32_t bytes) override;
  bool Run(std::string& text) override;
  CNameEntryDialog* dialog() const { return m_dialog.get(); }

 private:
  engine::IHostWindow* m_host;
  uint32_t m_language;
  std::unique_ptr<CNameEntryDialog> m_dialog;
};

}  // namespace dorva
