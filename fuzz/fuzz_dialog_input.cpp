// The dialog toolkit under any input: control texts, menu items and box
// texts from the data (they come from save files and scenarios in the game),
// then a run of keys, clicks, drags, typed text, compositions and text
// replacements, each drawn. Nothing may crash or read out of bounds, whatever
// the bytes (lone lead bytes, bad UTF-8, huge limits, controls hidden while
// they hold the focus or the mouse). Last, the rest of the bytes as an
// entered name under DORVA's check, in any language and for any maximum,
// which may read nothing outside the name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "games/dorva/script/name_entry.h"
#include "platform/headless/headless_platform.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"

namespace {

namespace ui = plat::ui;

// The input, read as a stream of bytes and byte-counted texts.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::string Text() {
    size_t len = Byte() % 40;
    if (len > n) len = n;
    std::string s(reinterpret_cast<const char*>(p), len);
    p += len;
    n -= len;
    return s;
  }
};

ui::DialogTemplate Template(Reader& r) {
  ui::DialogTemplate t;
  t.id = 1;
  t.caption = r.Text();
  t.font_face = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
  t.font_points = 8;
  t.cx = 200;
  t.cy = 140;
  t.controls = {
      ui::GroupBox(10, r.Text(), 7, 3, 186, 26),
      ui::AutoRadioButton(11, r.Text(), 14, 14, 54, 10, ui::kGroup),
      ui::AutoRadioButton(12, r.Text(), 72, 14, 50, 10),
      ui::AutoCheckBox(13, r.Text(), 14, 36, 60, 10, ui::kGroup),
      ui::TrackBar(14, 80, 33, 113, 19, ui::kAutoTicks),
      ui::LText(15, r.Text(), 14, 58, 40, 8, ui::kGroup),
      ui::EditText(16, 56, 56, 90, 12),
      ui::OwnerDrawButton(17, 14, 74, 60, 36),
      ui::ListBox(18, 80, 74, 60, 36),
      ui::ComboBox(19, 146, 74, 47, 50),
      ui::CText(20, r.Text(), 7, 113, 186, 9),
      ui::DefPushButton(ui::kIdOk, r.Text(), 86, 124, 50, 14),
      ui::PushButton(ui::kIdCancel, r.Text(), 142, 124, 50, 14),
  };
  return t;
}

class FuzzPage final : public ui::PropertyPage {
 public:
  explicit FuzzPage(ui::DialogTemplate t) : PropertyPage(std::move(t)) {}
  void OnDrawItem(const ui::DrawItem& item) override {
    static const uint32_t kPicture[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    item.canvas->StretchCopy(kPicture, 2, 2, 2, item.rect);
  }
};

void Drive(ui::Driver& d, ui::PropertySheet& sheet, Reader& r) {
  ui::Dialog* page = sheet.GetActivePage();
  for (int op = 0; op < 24 && r.n > 0 && !d.Ended(); ++op) {
    uint8_t what = r.Byte();
    plat::Point at{r.Byte() * 640 / 256, r.Byte() * 480 / 256};
    switch (what % 12) {
      case 0: d.Key(r.Byte()); break;
      case 1: d.ClickAt(at); break;
      case 2: d.MouseDown(at); break;
      case 3: d.MouseMove(at); break;
      case 4: d.MouseUp(at); break;
      case 5: d.Type(r.Text()); break;
      case 6: d.Compose(r.Text()); break;
      case 7: page->SetItemText(10 + r.Byte() % 12, r.Text()); break;
      case 8: page->ShowControl(10 + r.Byte() % 12, r.Byte() & 1); break;
      case 9: page->EnableControl(10 + r.Byte() % 12, r.Byte() & 1); break;
      case 10: {
        ui::EditControl* e = page->Edit(16);
        if (r.Byte() & 1) e->SetLimitText(r.Byte());
        else e->SetSel(static_cast<int8_t>(r.Byte()), static_cast<int8_t>(r.Byte()));
        break;
      }
      default: {
        uint8_t v = r.Byte();
        page->List(18)->AddString(r.Text());
        page->List(18)->SetCurSel(static_cast<int8_t>(v) % 8);
        page->TrackBar(14)->SetRange(static_cast<int8_t>(r.Byte()), static_cast<int8_t>(r.Byte()));
        d.SetPos(14, static_cast<int8_t>(v));
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::HeadlessOptions o;
  o.log_boxes = false;
  static plat::HeadlessPlatform platform(o);
  static ui::UiHost host(platform);
  Reader r{data, size};
  host.SetLanguage(r.Byte() & 1);
  FuzzPage page(Template(r));
  ui::PropertySheet sheet(r.Text());
  sheet.AddPage(&page);
  host.automation().Clear();
  host.automation().On(ui::Modal::Kind::kSheet, -1, [&](ui::Driver& d) {
    Drive(d, sheet, r);
    sheet.PressCancel();
  });
  host.DoModal(sheet);

  ui::Menu menu(2);
  for (int i = 0; i < 6 && r.n > 0; ++i) {
    uint8_t f = r.Byte();
    if (f & 0x80) menu.AppendSeparator();
    else menu.Append(100 + i, r.Text(), f & 3);
  }
  host.automation().On(ui::Modal::Kind::kMenu, -1, [&](ui::Driver& d) {
    for (int i = 0; i < 8 && r.n > 0 && !d.Ended(); ++i) d.Key(r.Byte());
    d.Key(0x1B);
  });
  host.TrackMenu(menu, plat::Point{r.Byte() * 3, r.Byte() * 2});
  std::string text = r.Text();
  host.ShowMessageBox(text, r.Text(), r.Byte());

  const uint32_t language = r.Byte() % 5;
  const int32_t maximum = static_cast<int8_t>(r.Byte()) * 3;
  // The name in a block of its own size, so that a read past it is seen.
  std::unique_ptr<char[]> name(new char[r.n ? r.n : 1]);
  std::memcpy(name.get(), r.p, r.n);
  dorva::CheckNameInput(std::string_view(name.get(), r.n), language, maximum);
  return 0;
}
