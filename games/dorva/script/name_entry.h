// The player's name entry as the script reaches it: op 176 runs a dialog
// through INameEntry (the screens library's dialog runner, handed to the
// context by the main window), so the script library needs no dialog; the
// check of the entered text is a pure function of its own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dorva {

class INameEntry {
 public:
  virtual ~INameEntry() = default;
  // A dialog made anew: a maximum of 4 bytes, no text.
  virtual void Begin() = 0;
  // The text put into the field when it opens; refused (false, nothing
  // preset) when longer than twice the maximum.
  virtual bool SetText(std::string_view cp932) = 0;
  // The field's limit in bytes, clamped to 256 (true when it had to clamp).
  virtual bool SetMaxLength(int32_t bytes) = 0;
  // Shows the dialog modally: true when it ended with OK, its text in `text`.
  virtual bool Run(std::string& text) = 0;
};

// What a context with a name entry holds: the main window gives it the
// runner (null: op 176 ends at once and changes nothing).
class CNameEntryLink {
 public:
  virtual ~CNameEntryLink() = default;
  void SetNameEntry(INameEntry* entry) { m_nameEntry = entry; }
  INameEntry* NameEntry() const { return m_nameEntry; }

 private:
  INameEntry* m_nameEntry = nullptr;
};

// An entered name (CP932) checked for the language's character width and
// for `maximum` bytes: empty when it is accepted, else the message (CP932)
// to show. Language 0 takes double-byte characters only and needs one that
// is not the full-width space; languages 1 to 3 take single-byte characters
// only and any character fills.
std::string CheckNameInput(std::string_view text, uint32_t language, int32_t maximum);

}  // namespace dorva
