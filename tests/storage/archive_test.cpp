/*
 * Checks how packed archives and plain folders are found, parsed and read through one set
 * interface. The disk tests build files with the fixture writers, open a CArchiveSet or a
 * CArchiveFile on a base name and compare what a lookup gives back; the parser tests hand bytes in
 * memory straight to ParseArchiveDirectory. The test fixture starts a headless engine first, and
 * the message boxes it records show which failures reach the user. Probe counts describe the
 * latest lookup, so a test reads them directly after the call they belong to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/temp_folder.h"
#include "storage/archive_format.h"
#include "storage/archive_set.h"

namespace engine {
namespace {

using fixtures::ArchiveItem;
using fixtures::Bytes;
using fixtures::BytesOf;

// Selects the builder that Write uses. The first two are packed in different layouts, kFolder
// becomes a directory of loose files, and kRaw puts the given bytes on disk unchanged.
enum class Form { kSm2, kOlder, kFolder, kRaw };

struct ArchiveSpec {
  std::string name;  // file or folder name in the data folder
  Form form;
  std::vector<ArchiveItem> items;  // kRaw: items[0].data is the whole file
};

// Takes the content as text so that tables stay readable; BytesOf turns it into the bytes an
// ArchiveItem holds.
ArchiveItem Item(const std::string& name, const std::string& content) { return {name, BytesOf(content)}; }

class ArchiveTest : public ::testing::Test {
 protected:
  // Writes one archive under folder_, wherever that points at the moment. The ASSERT macros need a
  // void function, and a failure here returns from Write alone, so the calling test still runs on
  // and fails again at its own checks.
  void Write(const ArchiveSpec& a) {
    fs::path p = folder_ / a.name;
    switch (a.form) {
      case Form::kSm2: ASSERT_TRUE(fixtures::WriteBytes(p, fixtures::Sm2Archive(a.items))); break;
      case Form::kOlder: ASSERT_TRUE(fixtures::WriteBytes(p, fixtures::OlderArchive(a.items))); break;
      case Form::kFolder: ASSERT_TRUE(fixtures::WriteFolder(p, a.items)); break;
      case Form::kRaw: ASSERT_TRUE(fixtures::WriteBytes(p, a.items.at(0).data)); break;
    }
  }

  // The whole entry `name` as the set reads it, or "<none>".
  static std::string Load(IDataSet& set, const std::string& name) {
    std::vector<uint8_t> out;
    if (!set.LoadFile(name, true, out)) return "<none>";
    return std::string(out.begin(), out.end());
  }

  // Declaration order matters: members are initialised from top to bottom, so the engine must
  // exist before its platform and context are fetched, and temp_ before folder_ takes its path.
  fixtures::HeadlessEngine engine_;
  plat::HeadlessPlatform* platform_ = engine_.platform();
  EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder temp_{"vn_archive"};
  // A copy of the path, so a test can point Write at another folder, as LookupTable does for each
  // of its cases.
  fs::path folder_ = temp_.path();
};

TEST_F(ArchiveTest, LookupTable) {
  // One row holds the archives to write, the arguments for Open, the name to ask for and the
  // expected content. Content differs between competing entries, so the result tells which archive
  // answered.
  struct Case {
    const char* what;
    std::vector<ArchiveSpec> archives;
    const char* base;
    const char* ext;
    uint32_t language;
    const char* name;
    const char* want;
  };
  // Later archives in a series win: with ISF and ISF1 both holding START.ISF, "isf1" comes back.
  // An archive with the language's suffix wins over numbered ones without it. A series stops at
  // the first missing number, so SE2 without SE1 is left out and X still reads "base". When a stem
  // fits several loose files, folded order decides: "B.a" comes before "b.z", so "b" gives "a".
  const Case cases[] = {
      {"default extension added", {{"SE", Form::kSm2, {Item("SE001.WAV", "wav"), Item("SE001.OGG", "ogg")}}},
       "SE", "WAV", 0, "SE001", "wav"},
      {"a name with its extension is compared whole", {{"SE", Form::kSm2, {Item("SE001.WAV", "wav"), Item("SE001.OGG", "ogg")}}},
       "SE", "WAV", 0, "se001.ogg", "ogg"},
      {"no default extension: the stem finds the entry", {{"DATA", Form::kSm2, {Item("CUR01.ANI", "ani")}}},
       "DATA", "", 0, "cur01", "ani"},
      {"older form: stem", {{"GGD", Form::kOlder, {Item("BG00.GG1", "0"), Item("BG01.GG1", "bg")}}},
       "GGD", "", 0, "BG01", "bg"},
      {"older form: whole name", {{"GGD", Form::kOlder, {Item("BG00.GG1", "0"), Item("BG01.GG1", "bg")}}},
       "GGD", "", 0, "bg01.gg1", "bg"},
      {"older form: wrong extension", {{"GGD", Form::kOlder, {Item("BG01.GG1", "bg")}}},
       "GGD", "", 0, "BG01.GG2", "<none>"},
      {"numbered archive overrides the base",
       {{"ISF", Form::kSm2, {Item("START.ISF", "isf0")}}, {"ISF1", Form::kSm2, {Item("START.ISF", "isf1")}}},
       "ISF", "ISF", 0, "START", "isf1"},
      {"language archive overrides numbered ones",
       {{"ISF", Form::kSm2, {Item("START.ISF", "isf0")}}, {"ISF1", Form::kSm2, {Item("START.ISF", "isf1")}},
        {"ISF.US", Form::kSm2, {Item("START.ISF", "us")}}},
       "ISF", "ISF", 1, "START", "us"},
      {"another language's archive is not used",
       {{"ISF", Form::kSm2, {Item("START.ISF", "isf0")}}, {"ISF.US", Form::kSm2, {Item("START.ISF", "us")}}},
       "ISF", "ISF", 0, "START", "isf0"},
      {"numbered language archive beats the plain language one",
       {{"ISF.JP", Form::kSm2, {Item("START.ISF", "jp0")}}, {"ISF1.JP", Form::kSm2, {Item("START.ISF", "jp1")}},
        {"ISF3", Form::kSm2, {Item("START.ISF", "plain")}}},
       "ISF", "ISF", 0, "START", "jp1"},
      {"an entry only in an earlier archive is still found",
       {{"ISF", Form::kSm2, {Item("A.ISF", "a")}}, {"ISF1", Form::kSm2, {Item("B.ISF", "b")}}},
       "ISF", "ISF", 0, "A", "a"},
      {"a gap ends the numbered series",
       {{"SE", Form::kSm2, {Item("X.OGG", "base")}}, {"SE2", Form::kSm2, {Item("X.OGG", "two")}}},
       "SE", "ogg", 0, "X", "base"},
      {"a folder in place of an archive", {{"VOICE", Form::kFolder, {Item("V001.ogg", "v1"), Item("V002.ogg", "v2")}}},
       "VOICE", "ogg", 0, "V002", "v2"},
      {"a folder copied with other case", {{"ggd", Form::kFolder, {Item("Tit_B.GGP", "title")}}},
       "GGD", "GGD", 0, "tit_b.ggp", "title"},
      {"folder: stem search without a default extension", {{"DATA", Form::kFolder, {Item("Tit_B.GGP", "title")}}},
       "DATA", "", 0, "TIT_B", "title"},
      {"folder: the first of several files in folded order",
       {{"DATA", Form::kFolder, {Item("b.z", "z"), Item("B.a", "a"), Item("Bc.a", "bc")}}},
       "DATA", "", 0, "b", "a"},
      {"folder: a file without extension matches the stem search", {{"DATA", Form::kFolder, {Item("readme", "r")}}},
       "DATA", "", 0, "README", "r"},
      {"folder: a name's characters are not wildcards", {{"DATA", Form::kFolder, {Item("AB.TXT", "ab")}}},
       "DATA", "", 0, "A?", "<none>"},
      {"folder: a longer name with the same start is another file", {{"DATA", Form::kFolder, {Item("ABC.TXT", "abc")}}},
       "DATA", "", 0, "AB", "<none>"},
      {"folder beside a packed archive", {{"GGD", Form::kSm2, {Item("A.GGD", "packed")}}, {"GGD1", Form::kFolder, {Item("A.GGD", "loose")}}},
       "GGD", "GGD", 0, "A", "loose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because an ISF1 or ISF.US left by an earlier row would override
    // the base archive of a later one.
    fixtures::TempFolder t("vn_lookup");
    folder_ = t.path();
    for (const ArchiveSpec& a : c.archives) Write(a);
    CArchiveSet set;
    // The language is passed explicitly here, so the result does not depend on the engine
    // context's setting.
    ASSERT_TRUE(set.Open(folder_, c.base, c.ext, c.language));
    EXPECT_EQ(Load(set, c.name), c.want);
  }
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ArchiveTest, FolderNamesAreOnePlainComponent) {
  fixtures::WriteFolder(folder_ / "DATA", {Item("Tit_B.GGP", "t")});
  // Placed beside DATA rather than in it, so "..\\secret.txt" would reach a real file if the
  // folder part were followed. A miss then shows that the name was refused and not just absent.
  fixtures::WriteBytes(folder_ / "secret.txt", BytesOf("secret"));
  CArchiveSet set;
  set.Open(folder_, "DATA", "");
  // Both slash directions, absolute paths, a drive prefix and wildcards are covered. "Tit_?.GGP"
  // would match the existing Tit_B.GGP if it were used as a pattern.
  for (const char* bad : {"..\\secret.txt", "../secret.txt", "/etc/passwd", "\\etc\\passwd", "*.*", "*", "Tit_?.GGP",
                          "..", "c:secret.txt", "sub\\Tit_B.GGP"}) {
    EXPECT_EQ(Load(set, bad), "<none>") << bad;
    EXPECT_FALSE(set.Locate(bad)) << bad;
  }
  // Shows that the set does hold the folder, so the misses above come from the names and not from
  // an empty set.
  EXPECT_EQ(Load(set, "tit_b.ggp"), "t");
  // A base name with a folder part never leaves the data folder.
  CArchiveSet escape;
  // Seen from inside DATA, "..\\DATA" leads back to a folder that exists, so the set can be empty
  // only because the base name was refused.
  escape.Open(folder_ / "DATA", "..\\DATA", "");
  EXPECT_TRUE(escape.IsEmpty());
}

// The sizes lie around powers of two, such as 7, 16 and 17, where a bisection's bounds tend to be
// off by one. The largest, 2000, needs about 11 halvings since 2^11 is 2048, well within the limit
// of 18 probes.
TEST_F(ArchiveTest, BisectionFindsEveryEntryWithinItsBudget) {
  for (size_t n : {1u, 2u, 3u, 7u, 16u, 17u, 100u, 1000u, 2000u}) {
    fixtures::TempFolder t("vn_bisect");
    fixtures::WriteBytes(t / "A", fixtures::Sm2Archive(fixtures::NumberedItems(n)));
    CArchiveFile a;
    ASSERT_TRUE(a.Open(t.path(), "A", ""));
    ASSERT_EQ(a.m_kind, kArchiveSm2);
    for (size_t i = 0; i < n; ++i) {
      ArchiveEntry e;
      // The result must be the entry's own position in the directory, so a hit on a neighbour
      // fails too.
      ASSERT_EQ(a.FindEntry(std::string(a.m_directory.entries[i].Name()), e), static_cast<int32_t>(i)) << n;
      ASSERT_LE(LastArchiveProbeCount(), 18u);
    }
    ArchiveEntry e;
    // Sorts after names that begin with E, so the search runs to the upper end of the directory
    // before it gives up.
    EXPECT_EQ(a.FindEntry("ZZZ.DAT", e), -1);
    EXPECT_LE(LastArchiveProbeCount(), 18u) << "a miss in a sorted directory is final";
    // The smallest directory: a stem without extension must hit at the first probe.
    if (n == 1) {
      EXPECT_EQ(a.FindEntry("E000000", e), 0);
      EXPECT_EQ(LastArchiveProbeCount(), 1u);
    }
  }
}

TEST_F(ArchiveTest, LargeSortedDirectoryFirstAndLast) {
  // 100000 lies below 2^17 = 131072, so 17 halvings narrow the directory to one entry and the
  // limit of 18 leaves one to spare.
  const size_t n = 100000;
  fixtures::WriteBytes(folder_ / "BIG", fixtures::Sm2Archive(fixtures::NumberedItems(n, "e", ".d")));
  CArchiveSet set;
  set.Open(folder_, "BIG", "d");
  ASSERT_FALSE(set.IsEmpty());
  for (const char* name : {"E000000", "e000001.D", "E050000", "e099998", "E099999.d"}) {
    // The content expected is the lower-case numbered name with its extension. Cutting at seven
    // characters drops an extension given in the query: "e000001.D" becomes "e000001" and then
    // "e000001.d".
    std::string want = std::string(name).substr(0, 7) + ".d";
    for (char& ch : want) ch = static_cast<char>(std::tolower(ch));
    EXPECT_EQ(Load(set, name), want) << name;
    EXPECT_LE(LastArchiveProbeCount(), 18u) << name;
  }
  // Numbering starts at 0, so E099999 is the last entry and this is the first number past it.
  EXPECT_EQ(Load(set, "E100000"), "<none>");
}

TEST_F(ArchiveTest, UnsortedDirectoryFallsBackToAScan) {
  // Sorted under upper-case folding, which differs from ours for "_".
  std::vector<ArchiveItem> items = {Item("AA.X", "aa"), Item("AB.X", "ab"), Item("A_1.X", "underscore"),
                                    Item("Z.X", "z")};
  // With lower-case folding '_' (0x5F) comes before 'b' (0x62), so A_1.X would belong ahead of
  // AB.X. In the order written here it follows, and a bisection could turn away from it.
  fixtures::WriteBytes(folder_ / "A", fixtures::Sm2Archive(items, true));
  CArchiveSet set;
  set.Open(folder_, "A", "");
  // The parser has to notice the order by itself, because this flag decides whether a miss may be
  // taken as final.
  ASSERT_FALSE(set.m_archives[0]->m_directory.sorted_by_name);
  for (const ArchiveItem& it : items) EXPECT_EQ(Load(set, it.name), std::string(it.data.begin(), it.data.end()));
  EXPECT_EQ(Load(set, "NONE.X"), "<none>");
  EXPECT_GT(LastArchiveProbeCount(), 18u) << "the miss was checked by a scan";
  // Stems out of the order of whole names ('-' sorts before '.').
  fixtures::WriteBytes(folder_ / "B", fixtures::Sm2Archive({Item("K-1.X", "k1"), Item("K.X", "k")}));
  // The whole names are in order, yet the stem "K" sorts before "K-1". A search that compares
  // stems and starts at K-1.X would go left, away from K.X at position 1, so the stem lookup has
  // to find it another way.
  CArchiveSet b;
  b.Open(folder_, "B", "");
  EXPECT_EQ(Load(b, "K"), "k");
  EXPECT_EQ(Load(b, "K-1"), "k1");
}

TEST_F(ArchiveTest, DamagedArchivesFailAndTheSetGoesOn) {
  const std::vector<ArchiveItem> good = {Item("A.DAT", "0123456789"), Item("B.DAT", "bb")};
  Bytes sm2 = fixtures::Sm2Archive(good);
  Bytes older = fixtures::OlderArchive(good);
  // Takes the bytes by value, so sm2 and older stay intact for the other cases, and calls can be
  // nested to change two fields of one image.
  auto patched = [](Bytes b, size_t at, uint32_t v) {
    fixtures::PutU32(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each image breaks one rule of its format. In the wrap case 0xFFFFFFF0 + 0x20 gives 0x10 in 32
  // bits, so a check on the plain sum would let it pass. The older form starts with a two-byte
  // little-endian directory length: "\xF0\xFF" claims 65520 bytes in a file of 42. Those strings
  // are built with an explicit length because "\x10\x00" contains a zero byte.
  const Case cases[] = {
      {"empty file", {}},
      {"shorter than the magic", BytesOf("SM2MP")},
      {"header cut short", Bytes(sm2.begin(), sm2.begin() + 20)},
      {"directory cut short", Bytes(sm2.begin(), sm2.begin() + 50)},
      {"count 0", patched(sm2, fixtures::kSm2CountAt, 0)},
      {"negative count", patched(sm2, fixtures::kSm2CountAt, 0xFFFFFFFFu)},
      {"huge count", patched(sm2, fixtures::kSm2CountAt, 0x10000000u)},
      {"count one past the directory", patched(sm2, fixtures::kSm2CountAt, 3)},
      {"entry past the end", patched(sm2, fixtures::Sm2EntryOffsetAt(1), static_cast<uint32_t>(sm2.size()))},
      {"entry size past the end", patched(sm2, fixtures::Sm2EntrySizeAt(0), 1000)},
      {"offset and size wrap around", patched(patched(sm2, fixtures::Sm2EntryOffsetAt(0), 0xFFFFFFF0u),
                                              fixtures::Sm2EntrySizeAt(0), 0x20)},
      {"data cut short", Bytes(sm2.begin(), sm2.end() - 1)},
      {"older: only the terminator", BytesOf(std::string("\x10\x00", 2) + std::string(16, '\0'))},
      {"older: directory longer than the file", BytesOf(std::string("\xF0\xFF", 2) + std::string(40, 'x'))},
      {"older: descending offsets", patched(older, fixtures::OlderRecordOffsetAt(1), 3)},
      {"older: terminator past the end", patched(older, fixtures::OlderRecordOffsetAt(2), 5000)},
      {"older: data cut short", Bytes(older.begin(), older.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempFolder t("vn_damaged");
    // The intact base also holds A.DAT, with other content, so "base" proves that nothing was
    // taken from the damaged SE1.
    fixtures::WriteBytes(t / "SE", fixtures::Sm2Archive({Item("A.DAT", "base"), Item("C.DAT", "c")}));
    fixtures::WriteBytes(t / "SE1", c.bytes);
    CArchiveFile direct;
    EXPECT_FALSE(direct.Open(t.path(), "SE1", ""));
    // After a failed Open the count is -1, which keeps a failure apart from an archive with no
    // entries.
    EXPECT_EQ(direct.m_count, -1);
    CArchiveSet set;
    set.Open(t.path(), "SE", "");
    // The damaged archive still takes its place in the series, but as a null pointer, so code that
    // walks m_archives up to m_archiveCount must test each element.
    EXPECT_EQ(set.m_archiveCount, 2);
    EXPECT_FALSE(set.m_archives[1]);
    EXPECT_EQ(Load(set, "A"), "base");
    EXPECT_EQ(Load(set, "C"), "c");
  }
}

TEST_F(ArchiveTest, ReadsStayInsideTheEntry) {
  // B.X lies between two others, so a read that ran past its six bytes would bring in the "cc" of
  // C.X, and a wrong start would show "aaaa".
  fixtures::WriteBytes(folder_ / "D", fixtures::Sm2Archive({Item("A.X", "aaaa"), Item("B.X", "bbbbbb"), Item("C.X", "cc")}));
  fixtures::WriteFolder(folder_ / "F", {Item("B.X", "folder")});
  // A packed entry and a loose file must behave alike, so the same steps run on both.
  for (const char* archive : {"D", "F"}) {
    SCOPED_TRACE(archive);
    CArchiveSet set;
    set.Open(folder_, archive, "X");
    ASSERT_TRUE(set.OpenFile("B", false));
    std::string want = archive[0] == 'D' ? "bbbbbb" : "folder";
    const int32_t size = static_cast<int32_t>(want.size());
    EXPECT_EQ(set.GetFileSize(), size);
    char buf[64] = {};
    EXPECT_EQ(set.Read(buf, 2), 2);
    // Skip returns the new position, so Skip(0) asks where the reader stands without moving it.
    EXPECT_EQ(set.Skip(0), 2);
    // The request for 64 bytes is cut to what is left: 6 - 2 = 4.
    EXPECT_EQ(set.Read(buf, 64), size - 2);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(size - 2)), want.substr(2));
    EXPECT_EQ(set.Read(buf, 64), 0);
    // Going past the end stops at the end and returns 6. Going before the start returns -1 and
    // leaves the position alone, which is why Skip(-6) afterwards lands exactly on 0.
    EXPECT_EQ(set.Skip(100), size);
    EXPECT_EQ(set.Skip(-size - 1), -1);
    EXPECT_EQ(set.Skip(-size), 0);
    EXPECT_EQ(set.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], want[0]);
    set.CloseFile();
    // Without an open entry Read gives 0, as it does at the end of one, while Skip and GetFileSize
    // give -1.
    EXPECT_EQ(set.Read(buf, 1), 0);
    EXPECT_EQ(set.Skip(0), -1);
    EXPECT_EQ(set.GetFileSize(), -1);

    // The caller owns the stream. ReadAt takes its offset with every call, so unlike Read it does
    // not depend on an earlier position.
    std::unique_ptr<IEntryStream> s = set.Locate("B.X");
    ASSERT_TRUE(s);
    EXPECT_EQ(set.GetLocatedSize(), size);
    EXPECT_EQ(s->Size(), static_cast<uint32_t>(size));
    EXPECT_EQ(s->ReadAt(0, buf, 64), static_cast<size_t>(size));
    // From the last byte just one byte can come, whatever the buffer holds; an offset equal to the
    // size gives 0.
    EXPECT_EQ(s->ReadAt(static_cast<uint32_t>(size) - 1, buf, 64), 1u);
    EXPECT_EQ(s->ReadAt(static_cast<uint32_t>(size), buf, 64), 0u);
    // The located stream has a file of its own: the set may go on.
    ASSERT_TRUE(set.OpenFile("B", true));
    set.CloseFile();
    EXPECT_EQ(s->ReadAt(0, buf, 1), 1u);
  }
  CArchiveSet set;
  set.Open(folder_, "D", "X");
  EXPECT_FALSE(set.Locate("B")  == nullptr) << "Locate compares the stem of a name without a dot";
  EXPECT_FALSE(set.Locate("Q"));
  EXPECT_EQ(set.GetLocatedSize(), 6) << "a failed Locate keeps the last found";
}

TEST_F(ArchiveTest, MissingEntriesAreReported) {
  fixtures::WriteBytes(folder_ / "SE", fixtures::Sm2Archive({Item("A.OGG", "a")}));
  fixtures::WriteFolder(folder_ / "VOICE", {Item("A.OGG", "a")});
  CArchiveSet set;
  set.Open(folder_, "SE", "ogg");
  // The second argument silences the report: true leaves the list of boxes empty, false adds one.
  EXPECT_FALSE(set.OpenFile("MISSING", true));
  EXPECT_TRUE(platform_->boxes().empty());
  EXPECT_FALSE(set.OpenFile("MISSING", false));
  // An ASSERT, since the next lines index into the list and must not run if it is empty.
  ASSERT_EQ(platform_->boxes().size(), 1u);
  EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis("MISSING がオープンできません。"));
  // The mask limits the check to these four bits, so the other bits of the flags may vary.
  EXPECT_EQ(platform_->boxes()[0].flags & 0xF0u, 0x10u);

  // One archive alone reports the name with the extension it looked for.
  CArchiveFile voice;
  ASSERT_TRUE(voice.Open(folder_, "VOICE", "ogg"));
  EXPECT_TRUE(voice.IsFolder());
  EXPECT_FALSE(voice.OpenEntry("NONE", false));
  ASSERT_EQ(platform_->boxes().size(), 2u);
  EXPECT_EQ(platform_->boxes()[1].text_cp932, Sjis("NONE.ogg がオープンできません。"));

  // A "%s" in a name is text, not a format.
  EXPECT_FALSE(set.OpenFile("%s%n", false));
  EXPECT_EQ(platform_->boxes().back().text_cp932, Sjis("%s%n がオープンできません。"));
}

TEST_F(ArchiveTest, EmptySets) {
  CArchiveSet none;
  // Having no archive at all is not an error: Open succeeds and the set is simply empty, so
  // callers learn of it from IsEmpty or from a failed lookup.
  EXPECT_TRUE(none.Open(folder_, "ISF", "ISF"));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.m_archiveCount, 0);
  EXPECT_FALSE(none.OpenFile("START", true));
  EXPECT_FALSE(none.Locate("START"));
  EXPECT_EQ(none.GetLocatedSize(), 0);
  // A set whose only archive is damaged holds no usable archive.
  fixtures::WriteBytes(folder_ / "ISF", BytesOf("SM2MPX10"));
  CArchiveSet damaged;
  damaged.Open(folder_, "ISF", "ISF");
  // The count includes the archive that failed to open, so it cannot tell whether the set is
  // usable; IsEmpty can.
  EXPECT_EQ(damaged.m_archiveCount, 1);
  EXPECT_TRUE(damaged.IsEmpty());
}

TEST_F(ArchiveTest, ParserRefusesWhatTheFileCannotHold) {
  // The parser checks against the source's own length, wherever it comes from.
  Bytes sm2 = fixtures::Sm2Archive({Item("A", "abc")});
  ArchiveDirectory dir;
  ASSERT_TRUE(ParseArchiveDirectory(MemoryByteSource(sm2.data(), sm2.size()), dir));
  EXPECT_EQ(dir.form, kArchiveSm2);
  ASSERT_EQ(dir.entries.size(), 1u);
  EXPECT_EQ(dir.entries[0].Name(), "A");
  EXPECT_EQ(dir.entries[0].size, 3u);
  // One byte less and the three data bytes of the entry no longer fit. The failed parse also
  // clears dir, so the entry from the successful parse above does not linger.
  EXPECT_FALSE(ParseArchiveDirectory(MemoryByteSource(sm2.data(), sm2.size() - 1), dir));
  EXPECT_TRUE(dir.entries.empty());
  // A name filling all 12 bytes has no terminator.
  Bytes full = fixtures::Sm2Archive({Item("ABCDEFGH.IJK", "x")});
  ASSERT_TRUE(ParseArchiveDirectory(MemoryByteSource(full.data(), full.size()), dir));
  EXPECT_EQ(dir.entries[0].Name(), "ABCDEFGH.IJK");
  EXPECT_EQ(FindArchiveEntry(dir, "abcdefgh.ijk"), 0);
  EXPECT_EQ(FindArchiveEntry(dir, "ABCDEFGH"), 0);
  // The query has 13 characters, and its first 12 equal the stored name. A comparison limited to
  // the field's width would wrongly report a match.
  EXPECT_EQ(FindArchiveEntry(dir, "ABCDEFGH.IJKL"), -1);
}

TEST_F(ArchiveTest, PackedFormIsTheCallersChoice) {
  // Runs one image through the parser under the headerless rules named by the caller, since the
  // bytes alone do not tell the two forms apart.
  auto parse = [](const Bytes& b, ArchiveForm headerless, ArchiveDirectory& dir) {
    return ParseArchiveDirectory(MemoryByteSource(b.data(), b.size()), dir, headerless);
  };
  ArchiveDirectory dir;
  // The same bytes in the two headerless forms: the older one ends its list
  // with the last record, the packed one runs that record to the file's end.
  Bytes packed = fixtures::PackedArchive({Item("A.DAT", "aaa"), Item("B.DAT", "bb")});
  ASSERT_TRUE(parse(packed, kArchivePacked, dir));
  EXPECT_EQ(dir.form, kArchivePacked);
  ASSERT_EQ(dir.entries.size(), 2u);
  EXPECT_EQ(dir.entries[0].size, 3u);
  EXPECT_EQ(dir.entries[1].Name(), "B.DAT");
  EXPECT_EQ(dir.entries[1].size, 2u);
  EXPECT_EQ(FindArchiveEntry(dir, "b"), 1);
  // Now the record of B.DAT merely closes the list. Its offset still gives A.DAT its size, 3, as
  // the distance between the two offsets.
  ASSERT_TRUE(parse(packed, kArchiveOlder, dir));
  EXPECT_EQ(dir.form, kArchiveOlder);
  ASSERT_EQ(dir.entries.size(), 1u);
  EXPECT_EQ(dir.entries[0].size, 3u);
  Bytes older = fixtures::OlderArchive({Item("A.DAT", "aaa")});
  ASSERT_TRUE(parse(older, kArchivePacked, dir));
  ASSERT_EQ(dir.entries.size(), 2u) << "the older form's closing record is an empty entry here";
  EXPECT_EQ(dir.entries[1].size, 0u);

  // Empty directories: archives in the packed form's rules, refused in the older form's.
  const Bytes empty_tables[] = {{0, 0}, {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                fixtures::PackedArchive({}), fixtures::Sm2Archive({})};
  for (const Bytes& b : empty_tables) {
    EXPECT_TRUE(parse(b, kArchivePacked, dir)) << b.size();
    EXPECT_TRUE(dir.entries.empty());
    EXPECT_EQ(FindArchiveEntry(dir, "A"), -1);
    EXPECT_FALSE(parse(b, kArchiveOlder, dir)) << b.size();
  }
  // The packed form's table must lie in the file; its offsets only grow and
  // stay inside the file.
  Bytes too_big = packed;
  // The length field itself takes two bytes, so a table of size - 1 bytes ends at size + 1, one
  // byte past the file.
  fixtures::PutU16(too_big, 0, static_cast<uint32_t>(packed.size()) - 1);
  Bytes descending = packed;
  fixtures::PutU32(descending, fixtures::OlderRecordOffsetAt(1), 2);
  Bytes past_end = packed;
  // One past the end is the first offset refused. An offset equal to the file size is still valid:
  // it is the empty closing entry seen above.
  fixtures::PutU32(past_end, fixtures::OlderRecordOffsetAt(1), static_cast<uint32_t>(packed.size()) + 1);
  // The single byte 7 is too short even for the two-byte length field.
  for (const Bytes& b : {too_big, descending, past_end, Bytes{7}}) {
    EXPECT_FALSE(parse(b, kArchivePacked, dir));
    EXPECT_TRUE(dir.entries.empty());
  }
}

TEST_F(ArchiveTest, FolderLinksLeadingOutAreNotFollowed) {
  fixtures::WriteFolder(folder_ / "DATA", {Item("A.TXT", "a")});
  fixtures::WriteBytes(folder_ / "secret.txt", BytesOf("secret"));
  std::error_code ec;
  // The error_code overload reports failure without throwing. The assertion after it matters,
  // because without a link the misses below would prove nothing.
  fs::create_symlink(folder_ / "secret.txt", folder_ / "DATA" / "LINK.TXT", ec);
  ASSERT_FALSE(ec);
  CArchiveSet set;
  set.Open(folder_, "DATA", "TXT");
  // Three ways to the same link: the exact name, a name that needs case folding, and a stem
  // completed with the default extension.
  for (const char* name : {"LINK.TXT", "link.txt", "LINK"}) {
    EXPECT_EQ(Load(set, name), "<none>") << name;
    EXPECT_FALSE(set.Locate(name)) << name;
  }
  EXPECT_EQ(Load(set, "A"), "a");
}

TEST_F(ArchiveTest, DataFoldersAndTheContextsLanguage) {
  // The data folder is stored relative to the program folder, with backslashes and a capital D,
  // while the directory on disk is "data". ResolveDataFolder has to bridge both differences.
  ctx_->app.m_programFolder = folder_;
  ctx_->app.m_dataFolders[1] = ".\\Data\\";
  fixtures::WriteBytes(folder_ / "data" / "GGD", fixtures::Sm2Archive({Item("A.GGD", "plain")}));
  fixtures::WriteBytes(folder_ / "data" / "ggd.kr", fixtures::Sm2Archive({Item("A.GGD", "korean")}));
  std::optional<fs::path> images = ResolveDataFolder(1);
  ASSERT_TRUE(images);
  EXPECT_FALSE(ResolveDataFolder(7));
  ctx_->language = 2;
  CArchiveSet set;
  // With no language argument, Open takes the one in the context, here 2, whose archive is ggd.kr.
  set.Open(*images, "GGD", "GGD");
  EXPECT_EQ(Load(set, "A"), "korean");
  ctx_->language = 0;
  // Opening again replaces what the set held; if the Korean archive stayed, it would still answer
  // for A.
  set.Open(*images, "GGD", "GGD");
  EXPECT_EQ(Load(set, "A"), "plain");
}

TEST(ArchiveNames, FoldedOrderAndPlainNames) {
  EXPECT_EQ(CompareFoldedNames("abc", "ABC"), 0);
  EXPECT_LT(CompareFoldedNames("a_", "AB"), 0) << "'_' (0x5F) sorts before folded letters";
  EXPECT_LT(CompareFoldedNames("A", "A.X"), 0);
  // 0x83 is 131 as an unsigned byte but -125 as a signed char, which would put it before 'A'.
  EXPECT_GT(CompareFoldedNames("\x83\x41", "A"), 0) << "bytes compare unsigned";
  EXPECT_TRUE(IsPlainDataName("START.ISF"));
  // In CP932, 0x83 0x5C is one double-byte character. Its second byte equals a backslash, so a
  // check byte by byte would take a valid name for a path.
  EXPECT_TRUE(IsPlainDataName("\x83\x5C.GGD"));
  for (const char* bad : {"", "..", "*.*", "A?", "a\\b", "a/b", "c:x"}) EXPECT_FALSE(IsPlainDataName(bad)) << bad;
  EXPECT_EQ(LanguageSuffix(0), ".JP");
  EXPECT_EQ(LanguageSuffix(3), ".TW");
  // An index outside the known languages falls back to the suffix of language 0.
  EXPECT_EQ(LanguageSuffix(9), ".JP");
}

}  // namespace
}  // namespace engine
