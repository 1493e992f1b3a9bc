#include "games/dorva/screens/name_entry_dialog.h"

#include <algorithm>

#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "platform/ui/edit_control.h"

namespace dorva {

namespace ui = plat::ui;

namespace {

ui::DialogTemplate NameEntryTemplate() {
  ui::DialogTemplate t;
  t.id = CNameEntryDialog::kTemplateId;
  t.caption = engine::Sjis("主人公名前登録");
  t.font_face = engine::Sjis("ＭＳ Ｐゴシック");
  t.font_points = 9;
  t.cx = 186;
  t.cy = 58;
  t.controls = {
      ui::EditText(CNameEntryDialog::kIdName, 7, 7, 172, 14),
      // Not in the game's template: the hint's line for languages 1 to 3.
      ui::LText(CNameEntryDialog::kIdHint, "", 7, 24, 172, 8),
      ui::DefPushButton(ui::kIdOk, "OK", 72, 37, 50, 14),
      ui::PushButton(ui::kIdCancel, engine::Sjis("ｷｬﾝｾﾙ"), 129, 37, 50, 14),
  };
  return t;
}

}  // namespace

std::string NameEntryHint(int32_t count) {
  std::string hint = engine::Sjis("　（入力最大文字数：%d文字）");
  const size_t at = hint.find("%d");
  if (at != std::string::npos) hint.replace(at, 2, std::to_string(count));
  return hint;
}

CNameEntryDialog::CNameEntryDialog(uint32_t language) : Dialog(NameEntryTemplate()), m_language(language) {}

bool CNameEntryDialog::SetText(std::string_view cp932) {
  if (cp932.size() > 2 * static_cast<size_t>(m_maxLength)) return false;
  m_text.assign(cp932);
  return true;
}

bool CNameEntryDialog::SetMaxLength(int32_t bytes) {
  m_maxLength = std::clamp(bytes, 0, kTextBytes);
  return m_maxLength != bytes;
}

void CNameEntryDialog::DoDataExchange() { m_edit = Edit(kIdName); }

bool CNameEntryDialog::OnInitDialog() {
  DoDataExchange();
  if (m_language == 0)
    SetCaption(dialog_template().caption + NameEntryHint(m_maxLength / 2));
  else
    SetItemText(kIdHint, NameEntryHint(m_maxLength));
  if (!m_edit) return true;
  // A limit of 0 is no limit, as the platform's own field has it.
  m_edit->SetLimitText(static_cast<uint32_t>(m_maxLength));
  // The input method opens with the focus on the field; a preset is
  // selected whole (the caret, at its end, scrolled into view).
  GotoControl(m_edit);
  if (!m_text.empty()) {
    m_edit->SetText(m_text);
    m_edit->SetSel(0, -1);
  }
  return false;
}

std::string CNameEntryDialog::FieldText() {
  std::string text = GetItemText(kIdName);
  if (text.size() > static_cast<size_t>(kTextBytes)) text.resize(kTextBytes);
  return text;
}

// The input method closes with the field's focus when the dialog ends.
void CNameEntryDialog::OnOK() {
  m_text = FieldText();
  EndDialog(ui::kIdOk);
}

void CNameEntryDialog::OnCancel() { EndDialog(ui::kIdCancel); }

void CNameEntryDialog::OnClose() {
  m_text = FieldText();
  Dialog::OnClose();
}

void CNameEntryRunner::Begin() { m_dialog = std::make_unique<CNameEntryDialog>(m_language); }

bool CNameEntryRunner::SetText(std::string_view cp932) {
  if (!m_dialog) Begin();
  return m_dialog->SetText(cp932);
}

bool CNameEntryRunner::SetMaxLength(int32_t bytes) {
  if (!m_dialog) Begin();
  return m_dialog->SetMaxLength(bytes);
}

bool CNameEntryRunner::Run(std::string& text) {
  if (!m_dialog) Begin();
  if (!m_host || m_host->RunModalDialog(*m_dialog) != ui::kIdOk) return false;
  text = m_dialog->Text();
  return true;
}

}  // namespace dorva
