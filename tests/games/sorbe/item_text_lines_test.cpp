// The script's string variables as every program's popup set answers them:
// the same case table on the shared text popups (KOLVEN's, TRENK2's,
// DORVA's and PELIM's form, op 36's 2 x count string slots as 256 lines of
// that width) and on SORBE's (its item text table of the same width).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../popups/popup_world.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"

namespace sorbe::testing {
namespace {

using engine::IScriptPopups;

// A set with text popups 0-4 and the item popup; `width` bytes a line for
// popups 0 and 2 (popup 1 has no table).
struct Sets {
  engine::testing::PopupWorld world;
  std::vector<std::unique_ptr<engine::CTextPopupWnd>> shared_text;
  std::unique_ptr<engine::CItemPopupWnd> shared_item;
  sorbe::CPopupSet sorbe_set{world.w.platform()};
  std::vector<std::unique_ptr<sorbe::CTextPopupWnd>> sorbe_text;
  std::unique_ptr<sorbe::CItemPopupWnd> sorbe_item;

  Sets() {
    for (int32_t n = 0; n < 5; ++n) {
      shared_text.push_back(world.set.MakeTextPopup(n));
      sorbe_text.push_back(sorbe_set.MakeTextPopup(n));
    }
    shared_item = world.set.MakeItemPopup();
    sorbe_item = sorbe_set.MakeItemPopup();
  }
  std::vector<IScriptPopups*> Both() { return {&world.set, &sorbe_set}; }
};

TEST(ItemTextLines, TheSharedAndSorbesPopupsKeepTheSameTable) {
  const std::string kana = "\x82\xe4\x82\xa4\x82\xab";  // three double-byte characters
  struct Case {
    const char* what;
    std::function<void(IScriptPopups&)> act;
    int32_t popup, line;
    std::string text;
    uint8_t byte;
  } cases[] = {
      {"a short text reads back as it was written", [&](IScriptPopups& p) { p.SetItemText(0, 3, kana, 1); }, 0, 3,
       kana, 1},
      {"a text is cut at the width", [](IScriptPopups& p) { p.SetItemText(2, 7, "ABCDEFGHIJ", 9); }, 2, 7, "ABCDEFGH",
       9},
      {"a write pads with 0 bytes", [](IScriptPopups& p) {
         p.SetItemText(0, 4, "ABCDEFGH", 2);
         p.SetItemText(0, 4, "xy", 3);
       }, 0, 4, "xy", 3},
      {"a text stops at its first 0 byte", [](IScriptPopups& p) { p.SetItemText(0, 5, std::string("ab\0cd", 5), 4); },
       0, 5, "ab", 4},
      {"a full line reads its whole width", [](IScriptPopups& p) { p.SetItemText(0, 255, "12345678", 5); }, 0, 255,
       "12345678", 5},
      {"line 300 is ignored", [](IScriptPopups& p) { p.SetItemText(0, 300, "X", 6); }, 0, 300, "", 0},
      {"line -1 is ignored", [](IScriptPopups& p) { p.SetItemText(0, -1, "X", 6); }, 0, -1, "", 0},
      {"a popup without a table keeps the byte and reads empty",
       [](IScriptPopups& p) { p.SetItemText(1, 2, "X", 7); }, 1, 2, "", 7},
      {"the item popup has no lines", [](IScriptPopups& p) { p.SetItemText(5, 2, "X", 7); }, 5, 2, "", 0},
  };
  for (const Case& c : cases) {
    Sets sets;
    for (IScriptPopups* p : sets.Both()) {
      SCOPED_TRACE(std::string(c.what) + (p == &sets.sorbe_set ? " (SORBE)" : " (shared)"));
      ASSERT_TRUE(p->SetStringSlots(0, 8));
      ASSERT_TRUE(p->SetStringSlots(2, 8));
      c.act(*p);
      EXPECT_EQ(p->GetItemText(c.popup, c.line), c.text);
      EXPECT_EQ(p->ItemTextByte(c.popup, c.line), c.byte);
    }
  }
}

TEST(ItemTextLines, TheWidthIsTheStringSlotsAndLinesSitSideBySide) {
  Sets sets;
  for (IScriptPopups* p : sets.Both()) {
    SCOPED_TRACE(p == &sets.sorbe_set ? "SORBE" : "shared");
    EXPECT_EQ(p->ItemTextWidth(0), 0) << "no table yet";
    ASSERT_TRUE(p->SetStringSlots(0, 6));
    EXPECT_EQ(p->ItemTextWidth(0), 6);
    EXPECT_EQ(p->ItemTextWidth(1), 0);
    EXPECT_EQ(p->ItemTextWidth(5), 0) << "the item popup";
    EXPECT_EQ(p->ItemTextWidth(-1), 0);
    p->SetItemText(0, 1, "ABCDEF", 1);
    p->SetItemText(0, 2, "GH", 1);
    EXPECT_EQ(p->GetItemText(0, 1), "ABCDEF") << "a full line does not run into the next";
    EXPECT_EQ(p->GetItemText(0, 0), "");
  }
  // The shared popup's block: line n at n x width.
  const engine::CTextPopupWnd& t = *sets.shared_text[0];
  EXPECT_EQ(t.m_strings[6], 'A');
  EXPECT_EQ(t.m_strings[12], 'G');
  EXPECT_EQ(t.m_strings[14], 0);
}

}  // namespace
}  // namespace sorbe::testing
