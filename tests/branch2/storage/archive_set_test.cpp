/*
 * Builds small data folders on disk and checks how an archive set finds, opens and reads files in
 * them. A set holds a base source, its numbered continuations and, when a capacity is given, a
 * cache at the end of the list; a lookup prefers the later sources. Select makes a file current
 * for Read, Seek and Skip, while handles from OpenFile and Locate stand apart from that current
 * file. Tests write the sources first, then call Build, and some alter the files afterwards to
 * tell cached bytes from fresh ones.
 */
#include "branch2/storage/archive_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "branch2/storage/archive_source.h"
#include "branch2/storage/cache_source.h"
#include "branch2/storage/folder_source.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/temp_folder.h"
#include "platform/message_box.h"

namespace branch2 {
namespace {

using fixtures::ArchiveItem;
using fixtures::Bytes;
using fixtures::BytesOf;

// The first three name the source types a set can hold. kRaw is for files whose bytes a test lays
// out itself, such as a broken table.
enum class Kind { kFolder, kPacked, kSm2, kRaw };

// One folder or file of a fixture game's data folder.
struct Source {
  std::string name;  // relative to the data folder
  Kind kind;
  std::vector<ArchiveItem> items;  // kRaw: items[0].data is the whole file
};

ArchiveItem Item(const std::string& name, const std::string& content) { return {name, BytesOf(content)}; }
ArchiveItem Raw(const Bytes& bytes) { return {"", bytes}; }

// Folders have no single byte image: both callers handle kFolder before they come here, so the
// default branch serves kRaw alone. A kRaw source without an item makes at(0) throw.
Bytes FileBytes(const Source& s) {
  switch (s.kind) {
    case Kind::kPacked: return fixtures::PackedArchive(s.items);
    case Kind::kSm2: return fixtures::Sm2Archive(s.items);
    default: return s.items.at(0).data;
  }
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper only; the
// calling test goes on and fails later at its own checks.
void WriteSource(const fs::path& folder, const Source& s) {
  if (s.kind == Kind::kFolder) {
    ASSERT_TRUE(fixtures::WriteFolder(folder / s.name, s.items));
  } else {
    ASSERT_TRUE(fixtures::WriteBytes(folder / s.name, FileBytes(s)));
  }
}

// Writes the source again with its entries' letters in upper case: the same
// sizes and offsets, other bytes. Archive files are written over in place,
// so the handle a set keeps open sees the new bytes.
void ChangeSource(const fs::path& folder, Source s) {
  // The source came in by value, so the caller's list keeps its lower-case text and can still be
  // compared with. Only data is changed, not names: "a1" becomes "A1", and digits stay.
  for (ArchiveItem& it : s.items)
    for (uint8_t& b : it.data)
      if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
  if (s.kind == Kind::kFolder) {
    ASSERT_TRUE(fixtures::WriteFolder(folder / s.name, s.items));
    return;
  }
  Bytes bytes = FileBytes(s);
  // Opening for both reading and writing needs an existing file and does not truncate it. The new
  // image has the same length, so it covers the old one exactly.
  std::fstream f(folder / s.name, std::ios::in | std::ios::out | std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good());
}

// `n` bytes that differ from place to place.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Stays within the printable characters 32 to 126. Stepping by 31 visits all 95 of them before
  // one repeats, and i / 95 shifts each further run by one: position 0 is a space, position 95 is
  // '!'. A read from a wrong position therefore gives other text, which a plain repeated alphabet
  // could hide.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(' ' + (i * 31 + i / 95) % 95);
  return s;
}

// The whole file `name` as the set selects and reads it, or "<none>".
std::string ReadWhole(CArchiveSet& set, const std::string& name) {
  if (!set.Select(name)) return "<none>";
  std::string out(static_cast<size_t>(set.GetFileSize()), '\0');
  set.Read(out.data(), static_cast<int32_t>(out.size()));
  set.CloseFile();
  return out;
}

class ArchiveSetTest : public ::testing::Test {
 protected:
  fixtures::HeadlessEngine engine_;
  // Taken from engine_, so it must stay declared after it; in the same way folder_ must follow
  // temp_. Members are initialised in the order of their declaration.
  plat::HeadlessPlatform* platform_ = engine_.platform();
  fixtures::TempFolder temp_{"vn_b2set"};
  fs::path folder_ = temp_.path();
};

TEST_F(ArchiveSetTest, EdgeCases) {
  enum class Probe {
    kWhole,  // the whole file, "<none>" when no source has it
    kSeek,   // Seek 14, Read 40, Seek 1024: "position:" and the 4 bytes there
  };
  // Long enough for both possible ends of the seek probe, 1024 and 1078, with four bytes to read
  // at each.
  const std::string big = Pattern(2000);
  const std::vector<ArchiveItem> abcd = {Item("A.GGP", "a1"), Item("B.GGP", "b1"), Item("C.GGP", "c1"),
                                         Item("D.GGP", "d1")};
  const std::vector<ArchiveItem> with_big = {Item("A.DAT", "small"), Item("BIG.DAT", big)};
  // Seek 14 and Read 40 leave the position at 54. A Seek of 1024 that counts from there lands on
  // 1078; one that counts from the start of the file lands on 1024. The expected text carries both
  // position and bytes, so the two must agree.
  const std::string at1078 = "1078:" + big.substr(1078, 4);
  const std::string at1024 = "1024:" + big.substr(1024, 4);
  // Two bytes are added behind the finished archive without touching its table. The last entry has
  // no successor to mark its end, so it takes them in: "bb" is read as "bbcc".
  Bytes run_on = fixtures::PackedArchive({Item("A.DAT", "aaa"), Item("B.DAT", "bb")});
  for (char c : std::string("cc")) run_on.push_back(static_cast<uint8_t>(c));
  Bytes table_too_big = fixtures::PackedArchive({Item("A.DAT", "aaa")});
  // The first two bytes hold the size of the table, here set one larger than the whole file.
  fixtures::PutU16(table_too_big, 0, static_cast<uint32_t>(table_too_big.size()) + 1);
  // These are stems: with ".OGG" added they make names of 63 and 64 characters, one on each side
  // of the longest name the cache takes.
  const std::string long63(59, 'n'), long64(60, 'n');

  // One row is one fresh data folder and one question to the set built over it. The steps run in
  // the order of the fields: write the sources, build, read the files of `before`, change the
  // bytes on disk, then probe.
  struct Case {
    const char* what;
    std::vector<Source> sources;
    const char* base;
    // The number of files the cache may hold; 0 builds the set without a cache, which also changes
    // what Seek means.
    uint32_t cache;
    std::vector<std::string> before;  // files read whole first, in this order
    bool change;                      // then every source's bytes change (same sizes)
    std::string name;
    Probe probe;
    std::string want;  // "<no build>" when the build fails
  };
  // In the rows that change the bytes, the letter case of the answer tells where it came from:
  // "a1" was kept by the cache, "A1" was read from the source again. With room for three, reading
  // A B C A D makes A recent again before D arrives, so B is the oldest and is dropped. For names
  // without an extension in a folder, the first match in name order decides: BG01.BMP comes before
  // bg01.png though it is listed second, and BG011.AAA has another stem.
  const Case cases[] = {
      {"a folder GGD and an archive GGD1 beside it: the archive's file wins",
       {{"GGD", Kind::kFolder, {Item("BG01.GGP", "loose"), Item("BG02.GGP", "only loose")}},
        {"GGD1", Kind::kPacked, {Item("BG01.GGP", "packed")}}},
       "GGD", 10, {}, false, "BG01.GGP", Probe::kWhole, "packed"},
      {"... and a file only in the folder is still found",
       {{"GGD", Kind::kFolder, {Item("BG01.GGP", "loose"), Item("BG02.GGP", "only loose")}},
        {"GGD1", Kind::kPacked, {Item("BG01.GGP", "packed")}}},
       "GGD", 10, {}, false, "bg02.ggp", Probe::kWhole, "only loose"},
      {"a later continuation overrides the earlier ones",
       {{"GGD", Kind::kSm2, {Item("A.GGP", "base")}}, {"GGD1", Kind::kPacked, {Item("A.GGP", "one")}},
        {"GGD2", Kind::kFolder, {Item("A.GGP", "two")}}},
       "GGD", 0, {}, false, "A.GGP", Probe::kWhole, "two"},
      {"counting stops at the first missing continuation",
       {{"GGD", Kind::kSm2, {Item("A.GGP", "base")}}, {"GGD2", Kind::kSm2, {Item("A.GGP", "two")}}},
       "GGD", 0, {}, false, "A.GGP", Probe::kWhole, "base"},
      {"a base with an extension is numbered before it",
       {{"DATA.PAK", Kind::kSm2, {Item("A.DAT", "base")}}, {"DATA1.PAK", Kind::kSm2, {Item("A.DAT", "one")}}},
       "DATA.PAK", 3, {}, false, "A.DAT", Probe::kWhole, "one"},
      {"no base fails the build", {{"GGD1", Kind::kSm2, {Item("A.GGP", "one")}}},
       "GGD", 10, {}, false, "A.GGP", Probe::kWhole, "<no build>"},
      {"a name without extension: the first file of that stem in a folder",
       {{"GGD", Kind::kFolder, {Item("bg01.png", "png"), Item("BG01.BMP", "bmp"), Item("BG011.AAA", "longer")}}},
       "GGD", 10, {}, false, "BG01", Probe::kWhole, "bmp"},
      {"... fails when that first match is a folder",
       {{"GGD", Kind::kFolder, {Item("BG01.B", "file")}}, {"GGD/BG01.A", Kind::kFolder, {Item("X", "x")}}},
       "GGD", 10, {}, false, "BG01", Probe::kWhole, "<none>"},
      {"... and a folder after the first match is no matter",
       {{"GGD", Kind::kFolder, {Item("BG01.A", "file")}}, {"GGD/BG01.B", Kind::kFolder, {Item("X", "x")}}},
       "GGD", 10, {}, false, "BG01", Probe::kWhole, "file"},
      {"a folder named with its extension is no file",
       {{"GGD", Kind::kFolder, {Item("A", "a")}}, {"GGD/BG01.A", Kind::kFolder, {Item("X", "x")}}},
       "GGD", 10, {}, false, "BG01.A", Probe::kWhole, "<none>"},
      {"the stem entry in a packed archive",
       {{"GGD", Kind::kPacked, {Item("BG00.GGP", "zero"), Item("BG01.GGP", "one")}}},
       "GGD", 10, {}, false, "bg01", Probe::kWhole, "one"},
      {"the stem entry in an SM2MPX10 archive",
       {{"GGD", Kind::kSm2, {Item("BG00.GGP", "zero"), Item("BG01.GGP", "one"), Item("BG02.GGP", "two")}}},
       "GGD", 10, {}, false, "BG02", Probe::kWhole, "two"},
      {"a packed archive's last entry runs to the end of the file", {{"DATA", Kind::kRaw, {Raw(run_on)}}},
       "DATA", 3, {}, false, "B.DAT", Probe::kWhole, "bbcc"},
      {"a packed archive whose table size exceeds the file fails the build",
       {{"DATA", Kind::kRaw, {Raw(table_too_big)}}}, "DATA", 3, {}, false, "A.DAT", Probe::kWhole, "<no build>"},
      {"... also as a continuation beside a sound base",
       {{"DATA", Kind::kSm2, {Item("A.DAT", "good")}}, {"DATA1", Kind::kRaw, {Raw(table_too_big)}}},
       "DATA", 3, {}, false, "A.DAT", Probe::kWhole, "<no build>"},
      {"an empty packed table and an SM2MPX10 count of 0 are archives without entries",
       {{"DATA", Kind::kRaw, {Raw({0, 0})}}, {"DATA1", Kind::kSm2, {}}, {"DATA2", Kind::kPacked, {}}},
       "DATA", 3, {}, false, "A.DAT", Probe::kWhole, "<none>"},
      {"cache of 3: four files read, then the first comes from its archive again",
       {{"GGD", Kind::kPacked, abcd}}, "GGD", 3, {"A", "B", "C", "D"}, true, "A", Probe::kWhole, "A1"},
      {"cache of 3: three files read, then the first comes from the cache",
       {{"GGD", Kind::kPacked, abcd}}, "GGD", 3, {"A", "B", "C"}, true, "A", Probe::kWhole, "a1"},
      {"cache of 3: a file read again is recent, so A B C A D drops B",
       {{"GGD", Kind::kSm2, abcd}}, "GGD", 3, {"A", "B", "C", "A", "D"}, true, "B", Probe::kWhole, "B1"},
      {"... and keeps A", {{"GGD", Kind::kSm2, abcd}}, "GGD", 3, {"A", "B", "C", "A", "D"}, true, "a", Probe::kWhole,
       "a1"},
      {"without a cache every read comes from the archive", {{"GGD", Kind::kPacked, abcd}}, "GGD", 0, {"A"}, true, "A",
       Probe::kWhole, "A1"},
      {"a folder's file is cached too",
       {{"SE", Kind::kFolder, {Item("S1.OGG", "s1")}}}, "SE", 3, {"S1"}, true,
       "s1", Probe::kWhole, "s1"},
      {"a name of 63 characters is cached",
       {{"SE", Kind::kFolder, {Item(long63 + ".OGG", "sixty-three")}}}, "SE", 3, {long63 + ".OGG"}, true,
       long63 + ".OGG", Probe::kWhole, "sixty-three"},
      {"a longer name is read from its source each time",
       {{"SE", Kind::kFolder, {Item(long64 + ".OGG", "sixty-four")}}}, "SE", 3, {long64 + ".OGG"}, true,
       long64 + ".OGG", Probe::kWhole, "SIXTY-FOUR"},
      {"in a set with a cache Seek moves on from the read position", {{"DATA", Kind::kPacked, with_big}}, "DATA", 3,
       {}, false, "BIG.DAT", Probe::kSeek, at1078},
      {"... also for a file of a folder", {{"DATA", Kind::kFolder, with_big}}, "DATA", 3, {}, false, "BIG.DAT",
       Probe::kSeek, at1078},
      {"a packed archive without a cache seeks to the absolute position", {{"DATA", Kind::kPacked, with_big}}, "DATA",
       0, {}, false, "BIG.DAT", Probe::kSeek, at1024},
      {"an SM2MPX10 archive without a cache seeks to the absolute position", {{"DATA", Kind::kSm2, with_big}}, "DATA",
       0, {}, false, "BIG.DAT", Probe::kSeek, at1024},
      {"a folder without a cache seeks to the absolute position", {{"DATA", Kind::kFolder, with_big}}, "DATA", 0, {},
       false, "BIG.DAT", Probe::kSeek, at1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, since a GGD1 left by an earlier row would be picked up as a
    // continuation of the next one's GGD.
    fixtures::TempFolder t("vn_b2edge");
    for (const Source& s : c.sources) WriteSource(t.path(), s);
    CPlainSet set;
    // A failed build must leave no sources behind, even when the base was sound and only a
    // continuation was bad. If a build succeeds where "<no build>" is wanted, the comparison at
    // the end of the loop fails instead.
    if (!set.Build(t.path(), c.base, c.cache, false)) {
      EXPECT_TRUE(set.IsEmpty());
      EXPECT_EQ("<no build>", c.want);
      continue;
    }
    // Each of these must be found, or the cache would not hold what the row assumes.
    for (const std::string& n : c.before) ASSERT_NE(ReadWhole(set, n), "<none>") << n;
    if (c.change)
      for (const Source& s : c.sources) ChangeSource(t.path(), s);
    std::string got;
    if (c.probe == Probe::kWhole) {
      got = ReadWhole(set, c.name);
    } else {
      ASSERT_TRUE(set.Select(c.name));
      char buf[40];
      // From a fresh Select the position is 0, so this first Seek means 14 under either rule. The
      // Read after it moves the position and makes the second Seek tell the rules apart.
      set.Seek(14);
      set.Read(buf, sizeof buf);
      EXPECT_EQ(std::string(buf, sizeof buf), big.substr(14, 40));
      set.Seek(1024);
      // Skip(0) moves nothing and returns the current position.
      got = std::to_string(set.Skip(0)) + ":";
      char four[4];
      set.Read(four, 4);
      got += std::string(four, 4);
    }
    EXPECT_EQ(got, c.want);
  }
  // Neither a failed Build nor a failed Select shows a message by itself; that is left to the
  // callers.
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ArchiveSetTest, SourcesAndTheirOrder) {
  fixtures::WriteFolder(folder_ / "GGD", {Item("A.GGP", "a")});
  fixtures::WriteBytes(folder_ / "GGD1", fixtures::Sm2Archive({Item("A.GGP", "1")}));
  // An archive without entries still counts as a source. It takes its place in the order and does
  // not stop the numbering.
  fixtures::WriteBytes(folder_ / "GGD2", fixtures::PackedArchive({}));
  CImageSet set;
  ASSERT_TRUE(set.Build(folder_, "GGD", 10, false));
  // Three sources in the order of their numbers, then the cache. The checks below use these
  // indexes, so the cache has to be the last one.
  ASSERT_EQ(set.SourceCount(), 4);
  EXPECT_TRUE(dynamic_cast<CFolderSource*>(set.m_sources[0].get()));
  EXPECT_TRUE(dynamic_cast<CMpxArchive*>(set.m_sources[1].get()));
  EXPECT_TRUE(dynamic_cast<CPackedArchive*>(set.m_sources[2].get()));
  EXPECT_TRUE(dynamic_cast<CCacheSource*>(set.m_sources[3].get()));
  EXPECT_EQ(set.Cache(), set.m_sources[3].get());
  EXPECT_EQ(static_cast<CCacheSource*>(set.Cache())->m_capacity, 10u);
  // GGD2 has no entries, so the lookup falls back to GGD1, which wins over the base folder with
  // its "a".
  EXPECT_EQ(ReadWhole(set, "A"), "1");

  CPlainSet no_cache;
  ASSERT_TRUE(no_cache.Build(folder_, "GGD", 0, true));
  EXPECT_EQ(no_cache.SourceCount(), 3);
  EXPECT_FALSE(no_cache.Cache());
  // The last argument of Build reaches the folder source as its access hint: true asks for
  // sequential reading.
  EXPECT_EQ(static_cast<CFolderSource*>(no_cache.m_sources[0].get())->m_hint, plat::AccessHint::kSequential);

  // Building again starts over; Clear empties.
  ASSERT_FALSE(set.Build(folder_, "NONE", 10, false));
  // The earlier successful build is gone too: a failed Build does not fall back to the sources it
  // had before.
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.Cache(), nullptr);
  no_cache.Clear();
  EXPECT_TRUE(no_cache.IsEmpty());
  EXPECT_FALSE(no_cache.Select("A"));
}

TEST_F(ArchiveSetTest, NamesStayInsideTheFolder) {
  // A folder copied from Windows: the case of its names is anyone's.
  const fs::path game = folder_ / "game", outside = folder_ / "outside";
  // On disk the folder is "Ggd" and the set is asked for "GGD", so base, continuation and file
  // names must all match without regard to case, also on a file system that tells them apart.
  fixtures::WriteFolder(game / "Ggd", {Item("Tit_B.GGP", "title"), Item("BG01.Png", "bg"), Item("a:b", "colon")});
  fixtures::WriteFolder(game / "ggd1", {Item("Mixed.Dat", "mixed")});
  fixtures::WriteFolder(game / "Ggd" / "sub", {Item("x", "sub")});
  // Gives "..\x" a real target, as the files in "sub" and "outside" do for other names in the
  // lists. A refusal then comes from the form of the name and not from a file that isn't there.
  fixtures::WriteBytes(game / "x", BytesOf("beside"));
  fixtures::WriteFolder(outside, {Item("secret.txt", "secret"), Item("x", "outside")});
  fixtures::WriteBytes(outside / "GGD9", fixtures::Sm2Archive({Item("A", "a")}));
  std::error_code ec;
  fs::create_symlink(outside / "secret.txt", game / "Ggd" / "LINK.TXT", ec);
  ASSERT_FALSE(ec);
  // The counterpart of LINK.TXT: this link ends inside the same folder, so it has to work, also
  // when asked for by its stem.
  fs::create_symlink(game / "Ggd" / "Tit_B.GGP", game / "Ggd" / "INNER.GGP", ec);
  ASSERT_FALSE(ec);
  // A continuation that leads out of the data folder is not one.
  fs::create_symlink(outside, game / "GGD2", ec);
  ASSERT_FALSE(ec);
  // Counting stops at GGD2, which is a link out of the data folder, so this file is never reached.
  // If GGD2 were merely passed over, "tit_b.ggp" would read "three" and not "title".
  fixtures::WriteFolder(game / "GGD3", {Item("Tit_B.GGP", "three")});

  CImageSet set;
  ASSERT_TRUE(set.Build(game, "GGD", 3, false));
  EXPECT_EQ(set.SourceCount(), 3) << "Ggd, ggd1 and the cache";
  EXPECT_EQ(ReadWhole(set, "tit_b.ggp"), "title");
  EXPECT_EQ(ReadWhole(set, "tit_b"), "title");
  EXPECT_EQ(ReadWhole(set, "bg01.png"), "bg");
  EXPECT_EQ(ReadWhole(set, "mixed.dat"), "mixed");
  EXPECT_EQ(ReadWhole(set, "inner"), "title") << "a link within the folder is followed";

  // Absolute paths, parent steps, both kinds of separator, wildcards, the empty name and the
  // outward link by full name, stem and other case. "a:b" is refused although a file of that name
  // lies in the folder.
  for (const char* bad : {"..\\x", "../x", "/etc/passwd", "\\etc\\passwd", "a:b", "*.*", "*", "Tit_?.GGP", "sub\\x",
                          "sub/x", "..", ".", "", "LINK.TXT", "LINK", "link.txt"}) {
    SCOPED_TRACE(bad);
    // Every way to a file is tried, because each could look names up on its own. The `true` only
    // keeps OpenFile from showing a message, so the box count at the end stays at zero.
    EXPECT_FALSE(set.Select(bad));
    EXPECT_FALSE(set.OpenFile(std::string_view(bad), true));
    EXPECT_FALSE(set.OpenFile(std::string_view(bad)));
    EXPECT_FALSE(set.LoadFile(bad));
    EXPECT_FALSE(set.Locate(bad));
  }
  // The base name follows the same rules as file names. "Ggd\sub" is refused though it stays
  // inside the data folder: a base is a single name, not a path.
  for (const char* bad : {"..\\outside\\GGD9", "../outside", "/etc", "Ggd\\sub", "GG?", "*", "..", "."}) {
    CPlainSet escape;
    EXPECT_FALSE(escape.Build(game, bad, 3, false)) << bad;
    EXPECT_TRUE(escape.IsEmpty());
  }
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ArchiveSetTest, MalformedArchivesFailTheBuild) {
  const std::vector<ArchiveItem> good = {Item("A.DAT", "0123456789"), Item("B.DAT", "bb"), Item("C.DAT", "ccc")};
  const Bytes packed = fixtures::PackedArchive(good);
  const Bytes sm2 = fixtures::Sm2Archive(good);
  // Takes the bytes by value and returns the patched copy, so every row starts from the same sound
  // archive and has only the fault it names. The calls can be nested to change two fields.
  auto u32 = [](Bytes b, size_t at, uint32_t v) {
    fixtures::PutU32(b, at, v);
    return b;
  };
  auto u16 = [](Bytes b, size_t at, uint32_t v) {
    fixtures::PutU16(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The sound SM2MPX10 file has a header of 32 bytes and three entries of 20, so its directory
  // ends at 92; cutting at 20 and at 60 hits the header and the directory. In the wrap-around row
  // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which looks like a place inside the file, so a check of
  // the plain sum would let it through. A packed table of size() - 1 bytes starts after its 2-byte
  // size and so ends one byte too late.
  const Case cases[] = {
      {"packed: table past the end", u16(packed, 0, static_cast<uint32_t>(packed.size()))},
      {"packed: table one byte past the end", u16(packed, 0, static_cast<uint32_t>(packed.size()) - 1)},
      {"packed: decreasing offsets", u32(packed, fixtures::OlderRecordOffsetAt(1), 3)},
      {"packed: an offset past the end", u32(packed, fixtures::OlderRecordOffsetAt(1), 0x7FFFFFF0u)},
      {"packed: the last offset past the end", u32(packed, fixtures::OlderRecordOffsetAt(2),
                                                   static_cast<uint32_t>(packed.size()) + 1)},
      {"packed: a table of one byte", {1, 0}},
      {"packed: only the table size's first byte", {0}},
      {"SM2MPX10: a huge count", u32(sm2, fixtures::kSm2CountAt, 0x10000000u)},
      {"SM2MPX10: a count of -1", u32(sm2, fixtures::kSm2CountAt, 0xFFFFFFFFu)},
      {"SM2MPX10: a count one past the directory", u32(sm2, fixtures::kSm2CountAt, 4)},
      {"SM2MPX10: an offset past the end", u32(sm2, fixtures::Sm2EntryOffsetAt(1), static_cast<uint32_t>(sm2.size()))},
      {"SM2MPX10: an entry past the end", u32(sm2, fixtures::Sm2EntrySizeAt(2), 1000)},
      {"SM2MPX10: offset and size wrap around",
       u32(u32(sm2, fixtures::Sm2EntryOffsetAt(0), 0xFFFFFFF0u), fixtures::Sm2EntrySizeAt(0), 0x20)},
      {"SM2MPX10: header cut short", Bytes(sm2.begin(), sm2.begin() + 20)},
      {"SM2MPX10: directory cut short", Bytes(sm2.begin(), sm2.begin() + 60)},
      {"SM2MPX10: data cut short", Bytes(sm2.begin(), sm2.end() - 1)},
  };
  // What the owners of "GGD" and "ISF" do with a set that holds no source.
  auto owner_builds = [this](CArchiveSet& set, const fs::path& folder) {
    // The message needs both a failed build and an empty set, so it would be missing if a failed
    // Build kept some of its sources.
    if (!set.Build(folder, "GGD", 10, false) && set.IsEmpty())
      engine::ShowEngineMessage(engine::FormatResourceString(engine::kStrLinkedFileUnusable, "GGD"),
                                plat::kBoxIconStop);
    return !set.IsEmpty();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every broken file is tried alone and then as GGD1 behind a sound GGD. In the second round
    // A.DAT exists in the base, yet the set must still come out empty: one bad continuation spoils
    // the whole build.
    for (bool as_continuation : {false, true}) {
      fixtures::TempFolder t("vn_b2bad");
      if (as_continuation) {
        fixtures::WriteContinuations(t.path(), "GGD", {fixtures::Sm2Archive({Item("A.DAT", "base")}), c.bytes});
      } else {
        fixtures::WriteBytes(t / "GGD", c.bytes);
      }
      // The platform is shared by all rows and keeps every box, so each round counts from here and
      // expects exactly one more.
      const size_t shown = platform_->boxes().size();
      CImageSet set;
      EXPECT_FALSE(owner_builds(set, t.path()));
      EXPECT_EQ(set.SourceCount(), 0);
      EXPECT_FALSE(set.Select("A.DAT"));
      ASSERT_EQ(platform_->boxes().size(), shown + 1);
      EXPECT_EQ(platform_->boxes().back().text_cp932, engine::Sjis("連結ファイル GGD が使用できません。"));
    }
  }
}

TEST_F(ArchiveSetTest, AFileCutShortReadsAsItsBytesThenZeros) {
  const std::string content = Pattern(300);
  const std::vector<ArchiveItem> items = {Item("A.DAT", content), Item("B.DAT", "neighbour")};
  // `real` and `count` differ when a cache is present. Without one, Read reports just the bytes
  // still in the file; with one, the cached copy has its full 300 bytes, so Read reports 300
  // though only the first 7 are real in the row that keeps 34 + 7.
  struct Case {
    const char* what;
    Source source;
    uint32_t cache;
    fs::path file;  // the file cut short
    uint64_t keep;  // its bytes kept
    size_t real;    // the entry's bytes still there
    int32_t count;  // what Read answers
  };
  // In the packed archive A's data starts after the 2 + 32 bytes of table.
  const Case cases[] = {
      {"packed archive", {"DATA", Kind::kPacked, items}, 0, "DATA", 34 + 100, 100, 100},
      {"SM2MPX10 archive", {"DATA", Kind::kSm2, items}, 0, "DATA", 32 + 40 + 120, 120, 120},
      {"folder", {"DATA", Kind::kFolder, items}, 0, "DATA/A.DAT", 50, 50, 50},
      // The cache copies what the archive gives, zeros and all.
      {"packed archive through the cache", {"DATA", Kind::kPacked, items}, 3, "DATA", 34 + 7, 7, 300},
      {"SM2MPX10 archive through the cache", {"DATA", Kind::kSm2, items}, 3, "DATA", 72, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempFolder t("vn_b2cut");
    WriteSource(t.path(), c.source);
    CPlainSet set;
    ASSERT_TRUE(set.Build(t.path(), "DATA", c.cache, false));
    // Without a cache the file is cut under the selected entry; with one,
    // before the cache copies it in.
    if (c.cache == 0) {
      // The length is already fixed by this Select when the file shrinks, so the later Read meets
      // an end it did not expect.
      ASSERT_TRUE(set.Select("A.DAT"));
    }
    fs::resize_file(t.path() / c.file, c.keep);
    if (c.cache != 0) {
      ASSERT_TRUE(set.Select("A.DAT"));
    }
    ASSERT_EQ(set.GetFileSize(), 300) << "the length is the one taken at opening";
    // A heap buffer of exactly the asked size: a write past it is an ASan error.
    std::vector<char> buf(400, '\x55');
    // Asks for more than the entry's 300 bytes. The buffer was filled with 0x55, so zeros found in
    // it afterwards were written by Read, which clears everything it could not fill.
    EXPECT_EQ(set.Read(buf.data(), 400), c.count);
    EXPECT_EQ(std::string(buf.data(), c.real), content.substr(0, c.real));
    // For the cached packed row this covers 393 zeros: 293 that came with the cached copy and 100
    // that Read added past the entry's end.
    EXPECT_EQ(std::string(buf.begin() + static_cast<long>(c.real), buf.end()), std::string(400 - c.real, '\0'));
  }
}

TEST_F(ArchiveSetTest, ReadsStayInsideTheFile) {
  const std::vector<ArchiveItem> items = {Item("A.DAT", "before"), Item("B.DAT", "0123456789"), Item("C.DAT", "after")};
  for (Kind kind : {Kind::kPacked, Kind::kSm2, Kind::kFolder}) {
    // With a cache Seek counts from the current position, without one from the start. The seeks
    // below are chosen so that both give the same result, and one list of checks serves all six
    // combinations.
    for (uint32_t cache : {0u, 2u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " cache " + std::to_string(cache));
      fixtures::TempFolder t("vn_b2inside");
      WriteSource(t.path(), {"DATA", kind, items});
      CPlainSet set;
      ASSERT_TRUE(set.Build(t.path(), "DATA", cache, false));
      // The middle entry, so a read that ran over either end would bring in "before" or "after".
      ASSERT_TRUE(set.Select("B"));
      std::vector<char> buf(16, 'x');
      EXPECT_EQ(set.Read(buf.data(), 16), 10);
      EXPECT_EQ(std::string(buf.data(), 16), std::string("0123456789") + std::string(6, '\0'));
      EXPECT_EQ(set.Skip(0), 10);
      EXPECT_EQ(set.Read(buf.data(), 4), 0);
      EXPECT_EQ(std::string(buf.data(), 4), std::string(4, '\0'));
      // 10 - 11 is below 0, so Skip answers -1. The next line shows that the position was still
      // 10, since -4 leads to 6.
      EXPECT_EQ(set.Skip(-11), -1) << "before the start nothing moves";
      EXPECT_EQ(set.Skip(-4), 6);
      EXPECT_EQ(set.Skip(100), 10) << "kept at the end";
      // Seeks far past the end, relative or absolute, stop at the end.
      set.Seek(0x7FFFFFFF);
      // In a cached set each of these adds to position 10, and 10 + 0x7FFFFFFF does not fit a
      // signed 32-bit number. The sum must not wrap to a negative position, which would end at the
      // start and not at 10.
      set.Seek(0x7FFFFFFF);
      EXPECT_EQ(set.Skip(0), 10);
      EXPECT_EQ(set.Read(buf.data(), 16), 0);
      EXPECT_EQ(set.Skip(-10), 0);
      // Seek stops at 0 here, whereas Skip refuses such a move and leaves the position alone.
      set.Seek(-5);
      EXPECT_EQ(set.Skip(0), 0) << "a seek before the start stays at the start";
      EXPECT_EQ(set.Read(buf.data(), 1), 1);
      EXPECT_EQ(buf[0], '0');
      set.CloseFile();
      EXPECT_EQ(set.GetFileSize(), -1);
      EXPECT_EQ(set.Skip(0), -1);
      buf.assign(16, 'x');
      EXPECT_EQ(set.Read(buf.data(), 16), 0);
      EXPECT_EQ(std::string(buf.data(), 16), std::string(16, '\0')) << "no file reads as zeros";
      // A negative size counts as nothing to read; taken as an unsigned length it would clear
      // memory far beyond the buffer.
      EXPECT_EQ(set.Read(buf.data(), -1), 0);
    }
  }
}

TEST_F(ArchiveSetTest, LoadFileNeverFillsTheCache) {
  fixtures::WriteBytes(folder_ / "GGD", fixtures::PackedArchive({Item("A.GGP", "alpha"), Item("B.GGP", "bravo!")}));
  CImageSet set;
  ASSERT_TRUE(set.Build(folder_, "GGD", 2, false));
  auto* cache = static_cast<CCacheSource*>(set.Cache());

  // B is not cached, so the set opens it on a handle and keeps the file object in m_file. The
  // returned pointer is only borrowed: the set owns the object, and CloseFile ends it.
  CDataFile* f = set.LoadFile("B");
  ASSERT_TRUE(f);
  EXPECT_EQ(f, set.m_file.get()) << "on a new handle";
  EXPECT_EQ(cache->EntryCount(), 0u);
  EXPECT_EQ(f->GetLength(), 6u);
  char buf[8] = {};
  EXPECT_EQ(f->Read(buf, 3), 3u);
  EXPECT_EQ(f->GetPosition(), 3u);
  // Three of the six bytes are left, so asking for 8 gives 3.
  EXPECT_EQ(f->Read(buf + 3, 8), 3u);
  EXPECT_EQ(std::string(buf, 6), "bravo!");
  f->Seek(100);
  EXPECT_EQ(f->GetPosition(), 6u);
  EXPECT_EQ(f->Read(buf, 1), 0u);
  // This Seek counts from the start of the file even though the set has a cache: from position 6
  // it goes back to 1, and "ra" follows the 'b' of "bravo!".
  f->Seek(1);
  EXPECT_EQ(f->Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "ra");

  // IDataSet's whole-file helper goes through Select and so fills it.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(set.LoadFile("A", true, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "alpha");
  EXPECT_EQ(cache->EntryCount(), 1u);
  CDataFile* m = set.LoadFile("a");
  ASSERT_TRUE(m);
  EXPECT_EQ(m, set.m_memoryFile.get()) << "a memory file over the cached bytes";
  EXPECT_EQ(m->GetLength(), 5u);
  EXPECT_EQ(m->Read(buf, 8), 5u);
  EXPECT_EQ(std::string(buf, 5), "alpha");
  EXPECT_EQ(cache->EntryCount(), 1u);
  // The file object stays until CloseFile (or the next Select).
  set.CloseFile();
  EXPECT_FALSE(set.m_file);
  // Unlike m_file, the memory file object remains after CloseFile, but it shows no bytes any more.
  EXPECT_EQ(set.m_memoryFile->GetLength(), 0u);
  EXPECT_FALSE(set.LoadFile("Z"));
  // A name with an extension must match in full: "A.GG" does not find A.GGP, though "A" does.
  EXPECT_FALSE(set.LoadFile("A.GG"));

  // With a capacity of 1 a Select evicts what the memory file showed: the
  // Select has detached it first.
  CImageSet one;
  ASSERT_TRUE(one.Build(folder_, "GGD", 1, false));
  ASSERT_EQ(ReadWhole(one, "A"), "alpha");
  ASSERT_TRUE(one.LoadFile("A"));
  ASSERT_TRUE(one.Select("B"));
  // Length 0 means the memory file no longer points at A's bytes, which left the cache when B came
  // in. A pointer from LoadFile must therefore not be relied on past the next Select.
  EXPECT_EQ(one.m_memoryFile->GetLength(), 0u);
  EXPECT_EQ(one.m_memoryFile->Read(buf, 8), 0u);
}

TEST_F(ArchiveSetTest, HandlesOfTheirOwn) {
  fixtures::WriteFolder(folder_ / "SE", {Item("BASE.OGG", "base"), Item("BOTH.OGG", "folder")});
  fixtures::WriteBytes(folder_ / "SE1", fixtures::Sm2Archive({Item("BOTH.OGG", "archive"), Item("X.OGG", "xx")}));
  CPlainSet set;
  ASSERT_TRUE(set.Build(folder_, "SE", 3, false));
  ASSERT_EQ(ReadWhole(set, "X"), "xx");  // now in the cache as well

  // The handle comes from the last source that has the file; the cache never
  // gives one. The source becomes current, with no file selected.
  std::unique_ptr<engine::IEntryStream> h = set.OpenFile(std::string_view("both"));
  ASSERT_TRUE(h);
  // Both sources have BOTH.OGG and the later one, SE1, supplies it. For BASE.OGG below only the
  // folder has the file, so the current source moves back to index 0.
  EXPECT_EQ(set.m_current, set.m_sources[1].get());
  EXPECT_EQ(set.GetFileSize(), -1);
  char buf[16] = {};
  // ReadAt takes its offset from the start of the entry on each call and gives at most what the
  // entry holds: 7 of the 16 bytes asked for.
  EXPECT_EQ(h->ReadAt(0, buf, 16), 7u);
  EXPECT_EQ(std::string(buf, 7), "archive");
  EXPECT_EQ(h->ReadAt(7, buf, 16), 0u) << "bounded to the entry";
  std::unique_ptr<engine::IEntryStream> b = set.OpenFile(std::string_view("BASE.OGG"));
  ASSERT_TRUE(b);
  EXPECT_EQ(set.m_current, set.m_sources[0].get());
  EXPECT_FALSE(set.OpenFile(std::string_view("NONE")));

  // Locate gives the same handle and leaves the current file to its reader.
  ASSERT_TRUE(set.OpenFile("BOTH", true));
  EXPECT_EQ(set.Read(buf, 3), 3);
  std::unique_ptr<engine::IEntryStream> located = set.Locate("x.ogg");
  ASSERT_TRUE(located);
  EXPECT_EQ(set.GetLocatedSize(), 2);
  // The three bytes read before Locate were "arc", and the rest of "archive" follows. Locate on
  // x.ogg has moved neither the selection nor its position.
  EXPECT_EQ(set.Read(buf, 16), 4);
  EXPECT_EQ(std::string(buf, 4), "hive");
  EXPECT_FALSE(set.Locate("NONE"));
  EXPECT_EQ(set.GetLocatedSize(), 2) << "a failed Locate keeps the last found";
  // The handles outlive the set's own file and the set itself.
  set.Clear();
  // Each handle must keep what it needs to read on its own, since Clear has dropped the sources it
  // came from.
  EXPECT_EQ(h->ReadAt(0, buf, 3), 3u);
  EXPECT_EQ(located->ReadAt(0, buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "xx");
}

TEST_F(ArchiveSetTest, OpenFileReportsAMissingName) {
  fixtures::WriteBytes(folder_ / "DATA", fixtures::PackedArchive({Item("A.DAT", "a")}));
  CPlainSet set;
  ASSERT_TRUE(set.Build(folder_, "DATA", 3, false));
  // The second argument asks for silence: with true a missing name only makes the call fail, with
  // false it also shows a stop box that names the file.
  EXPECT_FALSE(set.OpenFile("MISSING", true));
  EXPECT_TRUE(platform_->boxes().empty());
  EXPECT_FALSE(set.OpenFile("MISSING", false));
  ASSERT_EQ(platform_->boxes().size(), 1u);
  EXPECT_EQ(platform_->boxes()[0].text_cp932, engine::Sjis("MISSING がオープンできません。"));
  EXPECT_EQ(platform_->boxes()[0].flags & plat::kBoxIconMask, static_cast<uint32_t>(plat::kBoxIconStop));
  EXPECT_TRUE(set.OpenFile("a", false));
  EXPECT_EQ(set.GetFileSize(), 1);
  // Still the one box from the missing name; a successful open adds none even when messages are
  // allowed.
  EXPECT_EQ(platform_->boxes().size(), 1u);
}

TEST_F(ArchiveSetTest, ReleaseFreesTheBlockAndClosesTheFile) {
  fixtures::WriteBytes(folder_ / "DATA", fixtures::Sm2Archive({Item("A.DAT", "a")}));
  CPlainSet set;
  ASSERT_TRUE(set.Build(folder_, "DATA", 3, false));
  // Filled by hand so that Release has something to free; the build itself is not relied on to
  // allocate it.
  set.m_block.assign(4096, 1);
  ASSERT_TRUE(set.Select("A"));
  set.Release();
  EXPECT_TRUE(set.m_block.empty());
  EXPECT_EQ(set.GetFileSize(), -1);
  EXPECT_FALSE(set.IsEmpty()) << "the sources stay";
  // Release is not Clear: a file can be selected again without another Build.
  EXPECT_TRUE(set.Select("A"));
}

}  // namespace
}  // namespace branch2
