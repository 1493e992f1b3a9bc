#include "platform/text.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Text, Cp932RoundTrip) {
  const std::string utf8 = "現在の環境では色数が少ないため";
  std::string sjis = Utf8ToCp932(utf8);
  EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x8C);  // 現 = 8C BB
  EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0xBB);
  EXPECT_EQ(Cp932ToUtf8(sjis), utf8);
  // Full-width letters of "ＭＳ ゴシック".
  EXPECT_EQ(Utf8ToCp932("ＭＳ ゴシック"), "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
}

TEST(Text, BadBytesBecomeQuestionMarks) {
  EXPECT_EQ(Cp932ToUtf8("a\x82"), "a?");  // a lead byte with nothing after it
  EXPECT_EQ(Cp932ToUtf8(""), "");
}

TEST(Text, StrictDecodingRefusesBadBytes) {
  std::u32string out;
  ASSERT_TRUE(DecodeCodePage("\x82\xA0" "A", 932, out));
  EXPECT_EQ(out, U"\u3042A");
  EXPECT_FALSE(DecodeCodePage("a\x82", 932, out));  // a lone lead byte
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(DecodeCodePage("\x85\x40", 932, out));  // not a character
  ASSERT_TRUE(DecodeCodePage("\xE9", 1252, out));
  EXPECT_EQ(out, U"\u00E9");
}

TEST(Text, LeadAndTrailBytes) {
  EXPECT_TRUE(IsSjisLeadByte(0x81));
  EXPECT_TRUE(IsSjisLeadByte(0xFC));
  EXPECT_FALSE(IsSjisLeadByte(0xA0));
  EXPECT_FALSE(IsSjisLeadByte(0x7F));
  EXPECT_TRUE(IsSjisTrailByte(0x40));
  EXPECT_FALSE(IsSjisTrailByte(0x7F));
}

}  // namespace
}  // namespace plat
