// The world of the popup tests: the panels' test world (headless platform,
// an image archive over fixture pictures, a recording main window) with the
// popup set on it, and the fixture pictures the popups load: a frame skin
// whose nine cells have colours of their own, a plain skin, an icon sheet
// whose cells have colours of their own and a wait mark.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../windows/window_world.h"
#include "fixtures/image_writer.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "popups/item_popup_wnd.h"
#include "popups/log_wnd.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"

namespace engine::testing {

// A surface filled with one 0xRRGGBB colour, and a surface's pixels as
// 0xRRGGBB, row by row.
inline std::unique_ptr<CSurface> Flat(int32_t w, int32_t h, uint32_t rgb) {
  auto s = std::make_unique<CSurface>();
  s->Create(w, h, 0);
  s->Fill(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  return s;
}
inline std::vector<uint32_t> Pixels(const CSurface& s) {
  const PixelPlane p = s.ColorPlane();
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const uint8_t* px = p.At32(x, y);
      out.push_back(static_cast<uint32_t>(px[0] | px[1] << 8 | px[2] << 16));
    }
  return out;
}

// The colour of frame cell (column, row); the middle cell is black, so the
// middle of a framed popup is transparent.
inline uint32_t FrameCellColor(int32_t col, int32_t row) {
  if (col == 1 && row == 1) return 0x000000;
  return 0x200000u * static_cast<uint32_t>(col + 1) + 0x002000u * static_cast<uint32_t>(row + 1) + 0x40;
}
// Icon sheet cell (column, row), 16x16 cells, 3 columns, 2 rows.
inline uint32_t IconCellColor(int32_t col, int32_t row) {
  return 0x100000u * static_cast<uint32_t>(col + 2) + 0x000010u * static_cast<uint32_t>(row + 2) + 0x800;
}

inline fixtures::Picture FramePicture() {
  fixtures::Picture p = fixtures::FlatPicture(48, 40, 0);
  const int32_t rows[4] = {0, 10, 30, 40};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t y = rows[r]; y < rows[r + 1]; ++y)
      for (int32_t x = 0; x < 48; ++x) p.At(x, y) = FrameCellColor(x / 16, r);
  return p;
}

inline fixtures::Picture IconPicture() {
  fixtures::Picture p = fixtures::FlatPicture(48, 32, 0);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 48; ++x) p.At(x, y) = IconCellColor(x / 16, y / 16);
  return p;
}

constexpr uint32_t kPlainColor = 0x4080C0;
constexpr uint32_t kGameColor = 0x123456;

struct PopupWorld {
  PopupWorld() {
    w.AddImages({{"FRAME.GGD", fixtures::EncodeFull(FramePicture())},
                 {"PLAIN.GGD", fixtures::EncodeFull(fixtures::FlatPicture(96, 60, kPlainColor))},
                 {"ICONS.GGD", fixtures::EncodeFull(IconPicture())},
                 {"MARK.GGD", fixtures::EncodeFull(fixtures::FlatPicture(48, 16, 0xF0F0F0))}});
    w.ClearFrame(kGameColor);
    set.host().SetParent(&parent);
  }
  uint32_t Frame(int32_t x, int32_t y) { return w.Frame(x, y) & 0xFFFFFF; }
  plat::HeadlessPlatform& platform() { return *w.platform(); }
  // Input as the main window hands it to the popups.
  bool Send(plat::MsgKind kind, int32_t x, int32_t y, uint32_t code = plat::kVkLButton, int32_t param = 0) {
    plat::Message m;
    m.kind = kind;
    m.code = code;
    m.x = x;
    m.y = y;
    m.param = param;
    if (kind == plat::MsgKind::kButtonDown) platform().input().SetSync(static_cast<uint8_t>(code), true);
    if (kind == plat::MsgKind::kButtonUp) platform().input().SetSync(static_cast<uint8_t>(code), false);
    return set.host().HandleInput(m);
  }

  // What the popups hand on to the main window.
  struct Parent : IPopupParent {
    void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { log.push_back("key " + std::to_string(key)); }
    void OnWheelOpenHistory(int32_t delta) override { log.push_back("wheel " + std::to_string(delta)); }
    void CancelMediaWait() override { log.push_back("cancel media wait"); }
    std::vector<std::string> log;
  };

  WindowWorld w;
  Parent parent;
  CPopupSet set{w.platform()};
};

}  // namespace engine::testing
