/*
 * Tests helpers whose results hang on Shift-JIS bytes, on the language set in the context, or on a
 * fixed number sequence.
 */
#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include "engine/app_state.h"
#include "engine/engine_context.h"
#include "engine/random.h"

namespace engine {
namespace {

// A lead byte makes a pair only with a valid second byte: 0x82 0xA0 counts 2, while 0x81 0x7F and
// a lone 0x82 count 1.
TEST(SjisCharByteCount, Table) {
  struct Case {
    const char* text;
    int want;
  } cases[] = {{"\x82\xA0", 2}, {"\x82", 1}, {"\x81\x7F", 1}, {"\xE0\x40", 2}, {"\xA0", 1}, {"a", 1}, {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(GetSjisCharByteCount(c.text), c.want) << c.text;
  RestoreMbcsCodePage();
  EXPECT_FALSE(MbcsCodePageSwitched());
  GetCharByteCount("a");
  EXPECT_TRUE(MbcsCodePageSwitched());
}

TEST(StringBuffer, AssignAppendFind) {
  CStringBuffer b;
  EXPECT_FALSE(b.Assign(nullptr));
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(b.Append("ab"));  // empty: assigned
  EXPECT_TRUE(b.Append("c\\d"));
  EXPECT_EQ(b.view(), "abc\\d");
  EXPECT_EQ(b.FindChar('\\', 0), 3);
  EXPECT_EQ(b.FindChar('a', 1), -1);
  // The text has five characters, so a search from 5 starts at its end.
  EXPECT_EQ(b.FindChar('a', 5), -1);
  EXPECT_TRUE(b.Assign("hello", 3));
  EXPECT_EQ(b.view(), "hel");
  EXPECT_EQ(b.c_str()[3], '\0');
  CStringBuffer c = b;
  EXPECT_EQ(c.view(), "hel");
}

TEST(FontSlots, ByLanguage) {
  AppState a;
  EXPECT_EQ(a.FontSlot(4), nullptr);
  EXPECT_STREQ(a.FontSlot(2)->face, "GulimChe");
  EXPECT_EQ(a.FontSlot(2)->charset, 129u);
  EXPECT_EQ(a.FontSlot(0)->charset, 128u);
  EXPECT_EQ(std::string(a.FontSlot(0)->face), Sjis("ＭＳ ゴシック"));
  EngineContext ctx(nullptr, ProgramProfile::Kolven());
  ctx.language = 2;
  EXPECT_STREQ(CurrentFontSlot()->face, "GulimChe");
  // The setter gives back the previous value: 0 at first, then the 1 just set.
  EXPECT_EQ(SetFixedPitchMetrics(1), 0u);
  EXPECT_EQ(SetFixedPitchMetrics(0), 1u);
}

TEST(RuntimeRandom, MatchesTheRuntimeSequence) {
  RuntimeRandom r;
  // The sequence is that of Microsoft's C runtime rand after seed 1: 214013 + 2531011 = 2745024,
  // and shifted right by 16 bits that is 41.
  r.SetState(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  EXPECT_EQ(r.Next(), 26500);
}

}  // namespace
}  // namespace engine
