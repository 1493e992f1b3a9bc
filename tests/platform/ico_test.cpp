/*
 * Builds a one-image icon file in memory, byte by byte, and checks that DecodeIcon gives back its
 * colours and mask and refuses cut or altered files. Both tests start from the same 32-pixel
 * MakeIcon output, so the sizes and positions they use follow from the layout written there:
 * directory, bitmap header, colour rows, mask rows.
 */
#include "platform/ico.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One 24-bit entry: left half red, right half blue, top-left 4x4 masked out.
std::vector<uint8_t> MakeIcon(int size) {
  std::vector<uint8_t> dib;
  Put32(dib, 40);
  Put32(dib, static_cast<uint32_t>(size));
  // The height is doubled because an icon's bitmap header counts the colour rows and the mask rows
  // together.
  Put32(dib, static_cast<uint32_t>(size * 2));
  Put16(dib, 1);
  Put16(dib, 24);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  // Rows are padded to whole 4-byte units: 32 pixels give 768 bits, so 96 bytes.
  size_t row = ((static_cast<size_t>(size) * 24 + 31) / 32) * 4;
  // Rows are stored bottom-up, so y runs down to 0.
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> r(row, 0);
    for (int x = 0; x < size; ++x) {
      if (x < size / 2) r[3 * x + 2] = 0xFF;
      else r[3 * x] = 0xFF;
    }
    dib.insert(dib.end(), r.begin(), r.end());
  }
  size_t and_row = ((static_cast<size_t>(size) + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> r(and_row, 0);
    if (y < 4) r[0] = 0xF0;
    dib.insert(dib.end(), r.begin(), r.end());
  }
  std::vector<uint8_t> f;
  Put16(f, 0);
  Put16(f, 1);
  Put16(f, 1);
  f.push_back(static_cast<uint8_t>(size));
  f.push_back(static_cast<uint8_t>(size));
  f.push_back(0);
  f.push_back(0);
  Put16(f, 1);
  Put16(f, 24);
  Put32(f, static_cast<uint32_t>(dib.size()));
  Put32(f, 22);
  f.insert(f.end(), dib.begin(), dib.end());
  return f;
}

TEST(Icon, DecodesTheEntryWithItsMask) {
  std::vector<uint8_t> f = MakeIcon(32);
  IconImage img;
  ASSERT_TRUE(DecodeIcon(f.data(), f.size(), 32, img));
  ASSERT_EQ(img.width, 32);
  EXPECT_EQ(img.argb[0] >> 24, 0u) << "masked corner is transparent";
  EXPECT_EQ(img.argb[5 * 32 + 5], 0xFFFF0000u);
  EXPECT_EQ(img.argb[5 * 32 + 20], 0xFF0000FFu);
}

TEST(Icon, RefusesDamagedFiles) {
  std::vector<uint8_t> f = MakeIcon(32);
  IconImage img;
  // The cuts fall inside the 6-byte header, one byte short of the 22-byte directory, inside the
  // bitmap header, and at the last mask byte.
  for (size_t cut : {size_t{0}, size_t{5}, size_t{21}, size_t{60}, f.size() - 1}) {
    EXPECT_FALSE(DecodeIcon(f.data(), cut, 32, img)) << cut;
  }
  std::vector<uint8_t> bad = f;
  bad[18] = 0xFF;  // entry offset far past the end
  EXPECT_FALSE(DecodeIcon(bad.data(), bad.size(), 32, img));
  EXPECT_EQ(DefaultIcon().argb.size(), 32u * 32u);
}

}  // namespace
}  // namespace plat
