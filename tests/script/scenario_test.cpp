/*
 * Tests how scenario files are loaded: the byte layout, the three scramblings, the optional
 * cipher, the label table, and what a failed load shows and leaves behind. Programs come from
 * ScenarioWriter or are spelled out in bytes, go into an archive in the test's folder, and are
 * loaded through a new CScriptContext, whose code, labels, pc and message boxes are then compared
 * with what went in. The cipher tests at the end need no context and call ScenarioCipher and
 * ParseScenario directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scenario_notice.h"
#include "script/scenario_cipher.h"
#include "script/scenario_file.h"
#include "script_fixture.h"
#include "storage/archive_set.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::LengthForm;
using fixtures::Operands;
using fixtures::ScenarioOptions;
using fixtures::ScenarioWriter;

// A program with labels, every operand kind and both length forms.
ScenarioWriter SampleProgram() {
  // The labels are a start, a backward target that op 71 names, and one that no instruction uses.
  // Op 86 is written in the long length form although it is short, and the 300 raw bytes of op 200
  // are more than a one-byte length can state.
  ScenarioWriter w;
  int start = w.NewLabel(), loop = w.NewLabel(), spare = w.NewLabel();
  w.Bind(start);
  w.Op(65, Operands().U16(5).Val(7));
  w.Bind(loop);
  w.Op(43, Operands().U8(0).Text("\x82\xa0text"));
  w.Op(112, Operands().Name("BGM01").U8(1));
  w.Op(86, Operands().Var(3).Name("LONG_NAME_OF_A_PICTURE"), LengthForm::kLong);
  w.Op(71, Operands().Random(10).U8(0).RandomVar(4).U8(0).Label(loop));
  w.Op(200, Operands().Raw(Bytes(300, 0xA5)));
  w.Bind(spare);
  w.Op(0);
  return w;
}

// LoadStart leaves the result of LoadScenario unchecked because the failing cases use it too, so a
// test that needs a good load must look at m_stopped itself.
class ScenarioTest : public ScriptFixture {
 protected:
  // Loads START written as `bytes` into a new context.
  std::unique_ptr<CScriptContext> LoadStart(const Bytes& bytes) {
    // The archive has to exist before MakeContext, since a context built without one is stopped
    // from its construction on.
    WriteScenarios({{"START", bytes}});
    auto s = MakeContext();
    s->LoadScenario("START");
    return s;
  }
  // Cuts the buffer at m_codeSize: m_code is four zero bytes longer than the code, so the whole of
  // it would not compare equal to w.Code().
  static Bytes CodeOf(const CScriptContext& s) {
    return Bytes(s.m_code.begin(), s.m_code.begin() + s.m_codeSize);
  }
};

// Six loads, each tag once plain and once enciphered. w.Code() is the unscrambled program, so
// equality shows that both layers were undone.
TEST_F(ScenarioTest, EveryScramblingPlainAndEncipheredLoadsTheSameProgram) {
  const ScenarioWriter w = SampleProgram();
  ASSERT_GT(w.Code().size(), 300u);
  for (uint16_t tag : {kTagComplement, kTagRotate, kTagXor}) {
    for (bool encipher : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::hex << tag << (encipher ? " enciphered" : " plain"));
      ScenarioOptions o;
      o.tag = tag;
      o.key = 0xC3;
      o.encipher = encipher;
      auto s = LoadStart(w.Build(o));
      ASSERT_EQ(s->m_stopped, 0u);
      EXPECT_EQ(CodeOf(*s), w.Code());
      EXPECT_EQ(s->m_labels, w.LabelOffsets());
      EXPECT_EQ(s->m_code.size(), w.Code().size() + 4) << "four zero bytes after the code";
      EXPECT_EQ(s->m_pc, 0u);
      EXPECT_EQ(std::string(s->m_scenarioName), "START");
      EXPECT_TRUE(Boxes().empty());
    }
  }
}

// Each file is ten bytes: a little-endian table end of 8, which means no labels, two tag bytes,
// the key byte, a zero byte and two code bytes. Rotating by two bits turns 0x01 into 0x40 and 0x80
// into 0x20. The complement turns 0xFF into 0x00 and 0x0F into 0xF0. XOR with the key 0x3C turns
// 0x3C into 0x00 and 0x00 into 0x3C.
TEST_F(ScenarioTest, TheScramblingsByteForByte) {
  // Tag bytes are big-endian; the rotation is undone by rotating right.
  Bytes file = {8, 0, 0, 0, 0x95, 0x97, 0, 0, 0x01, 0x80};
  auto s = LoadStart(file);
  ASSERT_EQ(s->m_stopped, 0u);
  EXPECT_EQ(CodeOf(*s), (Bytes{0x40, 0x20}));
  file = {8, 0, 0, 0, 0x97, 0xD1, 0, 0, 0xFF, 0x0F};
  s = LoadStart(file);
  EXPECT_EQ(CodeOf(*s), (Bytes{0x00, 0xF0})) << "a 10-byte scenario loads";
  file = {8, 0, 0, 0, 0x89, 0xCE, 0x3C, 0, 0x3C, 0x00};
  s = LoadStart(file);
  EXPECT_EQ(CodeOf(*s), (Bytes{0x00, 0x3C}));
  // ScrambleByte goes the other way, left by two bits, so 0x40 becomes the 0x01 that the first
  // file above holds.
  EXPECT_EQ(ScrambleByte(kTagRotate, 0, 0x40), 0x01);
}

// Every case must stop the script, but not every one shows a box. A file under ten bytes or with
// an unknown tag stops silently, the debug form has its own message, and a table end past the file
// or below the 8-byte header reports that the scenario cannot run.
TEST_F(ScenarioTest, FailedLoads) {
  ScenarioWriter w = SampleProgram();
  auto bytes_with = [&](auto change) {
    Bytes b = w.Build();
    change(b);
    return b;
  };
  ScenarioOptions debug_tag;
  debug_tag.tag = kTagDebug;
  ScenarioOptions unknown_tag;
  unknown_tag.tag = 0xD197;  // the complement's bytes swapped
  ScenarioOptions debug_enciphered = debug_tag;
  debug_enciphered.encipher = true;
  ScenarioOptions bad_marker;
  bad_marker.encipher = true;
  const std::string cannot_run = Sjis("このシナリオは実行できません。");
  const std::string debug = Sjis("デバッグモードのシナリオは実行できません。");
  struct Case {
    const char* what;
    Bytes file;
    std::string box;  // empty: a silent stop
  };
  // One flipped bit in the marker at the file's end makes it count as plain, so its tag bytes are
  // read while still enciphered. The huge table end covers wrap-around: 0xFFFFFFF0 + 16 is 0 in 32
  // bits, so a check that adds to it could let it pass.
  const Case cases[] = {
      {"9 bytes", Bytes{8, 0, 0, 0, 0x97, 0xD1, 0, 0, 0xFF}, ""},
      {"empty", Bytes{}, ""},
      {"debug form", w.Build(debug_tag), debug},
      {"debug form, enciphered", w.Build(debug_enciphered), debug},
      {"unknown tag", w.Build(unknown_tag), ""},
      {"damaged marker: read as plain, then its tag is unknown",
       bytes_with([&](Bytes& b) { b = w.Build(bad_marker); b.back() ^= 1; }), ""},
      {"table end past the file", bytes_with([](Bytes& b) { fixtures::PutU32(b, 0, static_cast<uint32_t>(b.size() + 1)); }),
       cannot_run},
      {"table end below the header", bytes_with([](Bytes& b) { fixtures::PutU32(b, 0, 4); }), cannot_run},
      {"table end huge", bytes_with([](Bytes& b) { fixtures::PutU32(b, 0, 0xFFFFFFF0u); }), cannot_run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The platform keeps its boxes from case to case, so only those after this count belong to the
    // load under test.
    size_t before = platform_->boxes().size();
    auto s = LoadStart(c.file);
    EXPECT_EQ(s->m_stopped, 1u);
    std::vector<std::string> boxes = Boxes();
    std::vector<std::string> shown(boxes.begin() + static_cast<long>(before), boxes.end());
    std::vector<std::string> want;
    if (!c.box.empty()) want.push_back(c.box);
    EXPECT_EQ(shown, want);
    EXPECT_EQ(s->Step(), 0u) << "the next step reports the end";
  }
}

// The mark is set even though the load is refused, as the debug cases of FailedLoads show.
TEST_F(ScenarioTest, DebugFormMarksItsDepth) {
  ScenarioOptions o;
  o.tag = kTagDebug;
  auto s = LoadStart(SampleProgram().Build(o));
  EXPECT_EQ(s->m_debugByDepth[0], 1);
}

TEST_F(ScenarioTest, TheTableEndNeedNotBeAMultipleOfFour) {
  // Nine bytes of header and table: no label, the code starts at offset 8.
  ScenarioOptions o;
  // One byte of table is not a whole four-byte offset: (9 - 8) / 4 gives 0 labels.
  o.table_end = 9;
  ScenarioWriter w;
  w.Op(11).Op(0);
  auto s = LoadStart(w.Build(o));
  ASSERT_EQ(s->m_stopped, 0u);
  EXPECT_TRUE(s->m_labels.empty());
  EXPECT_EQ(CodeOf(*s), w.Code());
}

// Both instructions take two bytes, so `good` lies at 2 and the code ends at 4. `at_end` holds
// that 4, the first offset without an instruction, which a check for "greater than the size" would
// let through. Number 3 is one past the three labels made here.
TEST_F(ScenarioTest, LabelsAreCheckedWhenJumpedTo) {
  ScenarioWriter w;
  int good = w.NewLabel(), outside = w.NewLabel(), at_end = w.NewLabel();
  w.Op(11).Bind(good).Op(0);
  w.SetLabelOffset(outside, 0x7FFFFFF0u);
  w.SetLabelOffset(at_end, w.Offset());
  auto s = LoadStart(w.Build());
  ASSERT_EQ(s->m_stopped, 0u) << "unused bad labels do not stop the load";
  EXPECT_TRUE(s->JumpToLabel(static_cast<uint32_t>(good)));
  EXPECT_EQ(s->m_pc, 2u);
  EXPECT_EQ(s->m_stopped, 0u);
  for (uint32_t bad : {static_cast<uint32_t>(outside), static_cast<uint32_t>(at_end), 3u, 0xFFFFu}) {
    // Each bad label needs a fresh load because a refused jump leaves the script stopped.
    auto t = LoadStart(w.Build());
    size_t before = platform_->boxes().size();
    EXPECT_FALSE(t->JumpToLabel(bad)) << bad;
    EXPECT_EQ(t->m_stopped, 1u);
    EXPECT_EQ(t->m_pc, 0u) << "the pc stays";
    ASSERT_EQ(platform_->boxes().size(), before + 1);
    EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("このシナリオは実行できません。"));
  }
}

TEST_F(ScenarioTest, ScenarioNamesAndSets) {
  ScenarioWriter w;
  w.Op(0);
  WriteScenarios({{"ABCDEFGHIJ", w.Build()}, {"B", w.Build()}});
  auto s = MakeContext();
  // The lookup ignores case, and the stored name keeps the caller's spelling rather than the
  // archive's.
  ASSERT_TRUE(s->LoadScenario("abcdefghij"));
  EXPECT_EQ(std::string(s->m_scenarioName), "abcdefghi") << "the first 9 bytes";
  // A failed load shows the set's message, keeps the old code and stops.
  s->m_code[0] = 0x77;
  EXPECT_FALSE(s->LoadScenario("MISSING"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("MISSING がオープンできません。")});
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(s->m_code[0], 0x77);
}

// Both archives hold START.ISF, and the copy in ISF1 must win over the one in ISF. The first
// opcodes, 11 and 12, tell the two programs apart.
TEST_F(ScenarioTest, ScenariosFromAPackedArchive) {
  ScenarioWriter w;
  w.Op(11).Op(0);
  fixtures::WriteBytes(folder_.path() / "ISF", fixtures::Sm2Archive({{"START.ISF", w.Build()}}));
  ScenarioWriter newer;
  newer.Op(12).Op(0);
  fixtures::WriteBytes(folder_.path() / "ISF1", fixtures::OlderArchive({{"START.ISF", newer.Build()}}));
  auto s = MakeContext();
  ASSERT_TRUE(s->LoadScenario("START"));
  EXPECT_EQ(CodeOf(*s), newer.Code());
}

// ResumeWait still answers 1 on the stopped context; it is Step that reports the end with 0.
TEST_F(ScenarioTest, NoScenarioArchiveStopsAtConstruction) {
  auto s = MakeContext();
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("連結ファイル ISF が使用できません。")});
  EXPECT_EQ(s->ResumeWait(0), 1u);
  EXPECT_EQ(s->Step(), 0u);
}

class Notice : public IScenarioNotice {
 public:
  void OnNewScenario() override { ++count; }
  int count = 0;
};

TEST_F(ScenarioTest, TheMessageWindowsHearOfEachLoadedScenario) {
  ScenarioWriter w;
  w.Op(0);
  WriteScenarios({{"START", w.Build()}});
  auto s = MakeContext();
  Notice n;
  s->SetLinks(ScriptLinks{nullptr, nullptr, &n});
  ASSERT_TRUE(s->LoadScenario("START"));
  EXPECT_EQ(n.count, 1);
  // A failed load must not notify the windows, so the count stays at 1.
  s->LoadScenario("NONE");
  EXPECT_EQ(n.count, 1);
}

// --- The cipher -------------------------------------------------------------------

TEST(ScenarioCipherTest, BuildingBlocks) {
  const ScenarioCipher& c = ScenarioCipher::Kolven();
  const std::string_view alphabet = kKolvenCipherTables.alphabet;
  ASSERT_TRUE(c.Verify());
  EXPECT_EQ(c.DigitToChar(0), alphabet[0]);
  EXPECT_EQ(c.DigitToChar(-1), alphabet[35]) << "the modulo is mathematical";
  EXPECT_EQ(c.DigitToChar(37), alphabet[1]);
  // -73 + 3 * 36 is 35, while the % operator of C++ would give -1, an index outside the alphabet.
  EXPECT_EQ(c.DigitToChar(-73), alphabet[35]);
  for (int d = 0; d < 36; ++d) {
    char ch = alphabet[static_cast<size_t>(d)];
    EXPECT_EQ(c.CharToDigit(ch), d);
    if (ch >= 'A' && ch <= 'Z') {
      EXPECT_EQ(c.CharToDigit(static_cast<char>(ch + 32)), d) << ch;
    }
  }
  // These give 0, which is also the digit of alphabet[0], so the result alone does not reveal a
  // stray character.
  EXPECT_EQ(c.CharToDigit('-'), 0);
  EXPECT_EQ(c.CharToDigit('\0'), 0);
  // A length of 0 means up to the end of the string, and reading stops at a character that is no
  // digit, so "1-2" gives 1. Letters count on past F: "1G" is 1 * 16 + 16 = 32.
  struct Hex {
    const char* text;
    int len;
    int want;
  } hexes[] = {{"0D", 2, 13}, {"ff", 0, 255}, {"1G", 2, 32}, {"12", 1, 1}, {"1-2", 0, 1}, {"", 0, 0}, {"z", 0, 35}};
  for (const Hex& h : hexes) EXPECT_EQ(ScenarioCipher::ParseHex(h.text, h.len), h.want) << h.text;
  std::string key;
  ASSERT_TRUE(c.DeriveKey(key));
  EXPECT_GE(key.size(), 1u);
  EXPECT_LE(key.size(), 16u);
}

TEST(ScenarioCipherTest, TablesThatDoNotVerifyRefuseEncipheredScenarios) {
  const ScenarioCipherTables& good = kKolvenCipherTables;
  // One character of the key's part of the table changed, and a key length of 0.
  std::string wrong_key(good.key_table);
  // Choosing between two alphabet characters makes sure that the new one differs from the old.
  wrong_key[272 + 1024] = wrong_key[272 + 1024] == good.alphabet[0] ? good.alphabet[1] : good.alphabet[0];
  std::string zero_length(good.key_table);
  zero_length[256 + 1024] = zero_length[256];
  zero_length[257 + 1024] = zero_length[257];
  std::string stray(good.key_table);
  stray[5] = '#';
  for (const std::string* table : {&wrong_key, &zero_length, &stray}) {
    ScenarioCipherTables t = good;
    t.key_table = *table;
    ScenarioCipher broken(t);
    EXPECT_FALSE(broken.Verify());
    ScenarioWriter w;
    w.Op(0);
    ScenarioOptions o;
    o.encipher = true;
    Bytes file = w.Build(o);
    Bytes before = file;
    ScenarioImage image;
    EXPECT_EQ(ParseScenario(file, broken, image), ScenarioParse::kCannotRun);
    EXPECT_EQ(file, before) << "nothing deciphered";
  }
}

TEST(ScenarioCipherTest, EncipheringChangesTheBytesAndEndsWithTheMarker) {
  const ScenarioCipher& c = ScenarioCipher::Kolven();
  ScenarioWriter w = SampleProgram();
  ScenarioOptions plain, enciphered;
  enciphered.encipher = true;
  Bytes p = w.Build(plain), e = w.Build(enciphered);
  ASSERT_EQ(e.size(), p.size() + 16);
  EXPECT_TRUE(c.IsEnciphered(e.data(), e.size()));
  EXPECT_FALSE(c.IsEnciphered(p.data(), p.size()));
  size_t same = 0;
  for (size_t i = 0; i < p.size(); ++i) same += p[i] == e[i];
  // Random bytes would agree in about 1 of 256 places, so one in eight leaves room for chance but
  // still fails if a long stretch stayed plain.
  EXPECT_LT(same, p.size() / 8);
  // The length leaves out the 16 marker bytes, which have no counterpart in the plain file.
  EXPECT_TRUE(c.Apply(e.data(), p.size()));
  EXPECT_EQ(Bytes(e.begin(), e.begin() + static_cast<long>(p.size())), p);
}

}  // namespace
}  // namespace engine::testing
